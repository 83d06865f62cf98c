#include "data/data_file_p.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(data::DataFileOpen)

// The open of a data file on Windows, asked directly: a device's name (NUL, whatever folder it
// stands in, whatever extension it has) opens the device, which is no file of the disk; only a
// file on the disk stays open.
class DataFileOpenWinTest : public QObject {
    Q_OBJECT

private slots:
    void onlyAFileOfTheDiskIsOpened_data()
    {
        QTest::addColumn<QString>("name"); // in a folder of the test's own
        QTest::addColumn<data::DataFileOpen>("expected");
        QTest::newRow("a file") << u"special_db.txt"_s << data::DataFileOpen::Opened;
        QTest::newRow("the device NUL") << u"NUL"_s << data::DataFileOpen::NotAFile;
        QTest::newRow("the device NUL with an extension")
            << u"NUL.txt"_s << data::DataFileOpen::NotAFile;
    }
    void onlyAFileOfTheDiskIsOpened()
    {
        QFETCH(QString, name);
        QFETCH(data::DataFileOpen, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(name);
        if (expected == data::DataFileOpen::Opened) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("item 1\r\n"), 8);
        }
        QFile file;
        qint64 size = -1;
        QCOMPARE(data::openRegularFile(path, file, size), expected);
        QCOMPARE(file.isOpen(), expected == data::DataFileOpen::Opened);
        if (expected == data::DataFileOpen::Opened) {
            QCOMPARE(size, 8);
            QCOMPARE(file.readAll(), "item 1\r\n"_ba);
        }
    }
};

EDITOR_TEST(DataFileOpenWinTest)

#include "tst_data_file_win.moc"
