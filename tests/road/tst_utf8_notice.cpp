/*
 * Writes or takes a database, starts the editor on it and counts the boxes that the start-up
 * notices raise. A ModalAnswerer is armed before the notices are asked for, since a modal box
 * would otherwise wait for a user.
 */
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "road/road_folder.h"
#include "road/window_driver.h"

#include "app/editor.h"
#include "qtui/status_line.h"

#include <QLabel>

#include <QtTest>

using namespace Qt::StringLiterals;

// A special_db.txt that another editor saved in UTF-8: the editor opens it as it is, says so
// once, and a save writes its bytes back unchanged.
class Utf8NoticeTest : public QObject {
    Q_OBJECT

private slots:
    void aDatabaseInUtf8IsToldOnce()
    {
        RoadFolder folder;
        // The Japanese comment matters: plain ASCII has the same bytes in UTF-8 and code page 932.
        const QByteArray utf8 = u"// 赤ポーションの効果\r\nitem 501\r\n\tevent OnConsume:\r\n"
                                u"\tHealHP 10\r\nreturn\r\n"_s.toUtf8();
        {
            // The inner scope closes the file, so its bytes are flushed before the editor loads
            // it.
            QFile file(folder.path() + u"/special_db.txt"_s);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(utf8);
        }
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        editor.showStartupNotices();
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"文字コード確認"_s);
        QVERIFY(
            answerer.lastText().startsWith(u"special_db.txt は UTF-8 で書かれているようです"_s));
        // Giving the notice must not count as an edit.
        QVERIFY(!editor.window().originalArea().isModified());
        QCOMPARE(editor.window().statusLine()->field(u"encoding"_s)->text(),
                 u"UTF-8 (入力は CP932)"_s);

        QVERIFY(editor.saveAndWait());
        QCOMPARE(folder.bytes(u"special_db.txt"_s), utf8);
    }

    // The road's database is code page 932: nothing to tell.
    void aDatabaseInCodePage932IsNotTold()
    {
        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        ModalAnswerer answerer;
        // No box is expected, but one that came would be closed and counted instead of hanging the
        // test.
        answerer.answer(QMessageBox::Ok);
        editor.showStartupNotices();
        // Gives the answerer's zero-timer a turn, so a box still open would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.answered(), 0);
    }
};

EDITOR_TEST(Utf8NoticeTest)

#include "tst_utf8_notice.moc"
