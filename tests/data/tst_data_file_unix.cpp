/*
 * Puts a file, folder, pipe, socket or device where openRegularFile() is to open a data file and
 * checks what it answers. Each row names a kind and the expected result; the test makes that thing
 * in a temporary folder (the device is the system's own) and runs the open on a second thread with
 * a time limit, so that an open that blocks is a failed test and not a hung one. Only the regular
 * file must come back open, with its size and content.
 */
#include "data/data_file_p.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(data::DataFileOpen)

namespace {

enum class Kind { File, Folder, NamedPipe, Socket, Device };

} // namespace

// The open of a data file, asked directly: what stands in the file's place when it is opened,
// whatever it was when it was looked at before, decides. Nothing waits, and only a regular file
// stays open.
class DataFileOpenUnixTest : public QObject {
    Q_OBJECT

private slots:
    void onlyARegularFileIsOpened_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<data::DataFileOpen>("expected");
        QTest::newRow("a file") << Kind::File << data::DataFileOpen::Opened;
        QTest::newRow("a folder") << Kind::Folder << data::DataFileOpen::Directory;
        QTest::newRow("a named pipe, no writer") << Kind::NamedPipe << data::DataFileOpen::NotAFile;
        QTest::newRow("a socket") << Kind::Socket << data::DataFileOpen::NotAFile;
        QTest::newRow("/dev/zero") << Kind::Device << data::DataFileOpen::NotAFile;
    }
    void onlyARegularFileIsOpened()
    {
        QFETCH(Kind, kind);
        QFETCH(data::DataFileOpen, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString path = folder.filePath(u"special_db.txt"_s);
        const QByteArray name = QFile::encodeName(path);
        int socket = -1;
        // A failed QVERIFY returns from the test at once, so a guard closes the descriptor; -1
        // means that no socket was made.
        const auto closeSocket = qScopeGuard([&socket] {
            if (socket >= 0)
                ::close(socket);
        });
        switch (kind) {
        case Kind::File: {
            // Closed at the end of this block, which flushes the eight bytes to the disk before
            // the open below asks for the size.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("item 1\r\n"), 8);
            break;
        }
        case Kind::Folder:
            QVERIFY(QDir().mkdir(path));
            break;
        case Kind::NamedPipe:
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
            break;
        case Kind::Socket: {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Strictly less, because qstrcpy also writes the closing zero: a longer path would run
            // past sun_path.
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            qstrcpy(address.sun_path, name.constData());
            QVERIFY(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
            break;
        }
        case Kind::Device:
            path = u"/dev/zero"_s;
            break;
        }

        QFile file;
        qint64 size = -1;
        // The lambda holds path, file and size by reference, and a future from std::async waits in
        // its destructor. Declared after them, it is destroyed first, so the thread cannot touch a
        // variable that is gone.
        std::future<data::DataFileOpen> opened =
            std::async(std::launch::async, [&] { return data::openRegularFile(path, file, size); });
        if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            // It waits for a writer: one comes, so that the test ends.
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            opened.wait();
            ::close(writer);
            QFAIL("the open waited for a writer");
        }
        QCOMPARE(opened.get(), expected);
        QCOMPARE(file.isOpen(), expected == data::DataFileOpen::Opened);
        if (expected == data::DataFileOpen::Opened) {
            QCOMPARE(size, 8);
            QCOMPARE(file.readAll(), "item 1\r\n"_ba);
        }
    }
};

EDITOR_TEST(DataFileOpenUnixTest)

#include "tst_data_file_unix.moc"
