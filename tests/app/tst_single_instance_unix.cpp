// Linux only: the second copy of these cases runs in the test's own process, beside the first;
// on Windows the first copy's mutex and the process's list of the names it holds make a second
// claim in the same process fail by another road than a second process takes.
// Where copies meet is a socket file in a folder of the user's own, and the peer's user comes
// from SO_PEERCRED; the other cases leave such files behind, hand them to another user (chown,
// fork and setuid) or start a second copy of the Linux program file. The Wine stage of
// `make test` hands over between two copies of the Windows package itself.

#include "app/single_instance.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 1.02(テスト版)"_s;

std::optional<sockaddr_un> socketAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), name.size());
    return address;
}

// What a copy that crashed leaves behind: a socket file that nobody listens on.
bool leaveDeadSocket(const QString& path)
{
    const std::optional<sockaddr_un> address = socketAddress(path);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::close(fd);
    return bound;
}

QByteArray header(const char* magic, quint32 length)
{
    QByteArray bytes(magic, 4);
    char size[4];
    qToBigEndian(length, size);
    return bytes.append(size, 4);
}

// What the editor's window does when asked: restore when minimised, raise, activate.
void comeForward(QWidget& window)
{
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
}

// A second copy of `program`, started in this process: it finds the first and asks it to come
// forward. False when it found no first copy. It asks from a thread of its own, as from a
// process of its own, while this thread's event loop, the first copy's, turns and can answer.
bool secondCopyAsks(const QString& program)
{
    app::SingleInstance second(program);
    if (second.claim())
        return false;
    std::atomic<bool> done = false;
    std::thread asking([&] {
        second.askToComeForward(kCaption);
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    asking.join();
    return true;
}

} // namespace

class SingleInstanceUnixTest : public QObject {
    Q_OBJECT

private slots:
    void secondCopyHandsOverTheCaption()
    {
        const QString program = m_folder.filePath(u"oskel_editor"_s);
        app::SingleInstance first(program);
        QVERIFY(first.claim());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);

        QVERIFY(secondCopyAsks(program));

        QTRY_COMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toString(), kCaption);
    }

    void aBusyFirstCopyAnswersAtOnce()
    {
        // This thread, the first copy's window thread, turns no events while the request goes
        // out, as while it loads a large database: the answer comes all the same, and the
        // request is acted on once the window thread is free.
        const QString program = m_folder.filePath(u"busy/oskel_editor"_s);
        app::SingleInstance first(program);
        QVERIFY(first.claim());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);
        const QByteArray caption = kCaption.toUtf8();
        const QByteArray bytes = header("DZAV", quint32(caption.size())).append(caption);
        QByteArray answer;
        std::thread asking([&] {
            QLocalSocket socket;
            socket.connectToServer(first.socketPath());
            if (!socket.waitForConnected(2000))
                return;
            socket.write(bytes);
            socket.waitForBytesWritten(2000);
            while (answer.size() < 4 && socket.waitForReadyRead(2000))
                answer += socket.readAll();
        });
        asking.join();
        QCOMPARE(answer, QByteArray("DZOK"));
        QCOMPARE(requests.size(), 0);
        QTRY_COMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toString(), kCaption);
    }

    void theNameIsFreeOnceTheFirstCopyEnds()
    {
        const QString program = m_folder.filePath(u"ends/oskel_editor"_s);
        {
            app::SingleInstance first(program);
            QVERIFY(first.claim());
        }
        app::SingleInstance next(program);
        QVERIFY(next.claim());
        QSignalSpy requests(&next, &app::SingleInstance::comeForwardRequested);
        QVERIFY(secondCopyAsks(program));
        QTRY_COMPARE(requests.size(), 1);
    }

    void anythingButTheRequestIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QStringList>("expected");

        const QStringList onlyTheRealOne{kCaption};
        QTest::newRow("not the request") << QByteArray("GET / HTTP/1.1\r\n\r\n") << onlyTheRealOne;
        QTest::newRow("length over the cap")
            << header("DZAV", 1u << 20).append("Oskel") << onlyTheRealOne;
        QTest::newRow("cut short, then silent")
            << header("DZAV", 64).append("Oskel") << onlyTheRealOne;
        QTest::newRow("silent") << QByteArray() << onlyTheRealOne;
        QTest::newRow("request, then more")
            << header("DZAV", 6).append("別窓").append(QByteArray(4096, '\xff'))
            << QStringList{u"別窓"_s, kCaption};
    }
    void anythingButTheRequestIsIgnored()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, expected);
        const QString program = m_folder.filePath(u"peer/oskel_editor"_s);
        app::SingleInstance first(program);
        QVERIFY(first.claim());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);

        QLocalSocket peer;
        peer.connectToServer(first.socketPath());
        QVERIFY(peer.waitForConnected(1000));
        peer.write(sent);
        QVERIFY(sent.isEmpty() || peer.waitForBytesWritten(1000));

        // The peer still holds its connection open: the real second copy gets through anyway.
        QVERIFY(secondCopyAsks(program));

        QTRY_COMPARE(requests.size(), int(expected.size()));
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QStringList received;
        for (const QList<QVariant>& request : requests)
            received << request.at(0).toString();
        QCOMPARE(received, expected);
    }

    void whatACrashLeftBehindIsRecovered_data()
    {
        QTest::addColumn<bool>("asSocket");
        QTest::newRow("socket nobody listens on") << true;
        QTest::newRow("plain file in the socket's place") << false;
    }
    void whatACrashLeftBehindIsRecovered()
    {
        QFETCH(bool, asSocket);
        const QString program = m_folder.filePath(u"crashed/%1/oskel_editor"_s.arg(asSocket));
        app::SingleInstance first(program);
        QVERIFY(!first.socketPath().isEmpty());
        if (asSocket) {
            QVERIFY(leaveDeadSocket(first.socketPath()));
        } else {
            QFile file(first.socketPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left over");
        }

        QVERIFY(first.claim());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);
        QVERIFY(secondCopyAsks(program));
        QTRY_COMPARE(requests.size(), 1);
    }

    void anotherUsersRequestIsDropped()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to send the request as another user");
        // A runtime folder of this test's own, opened for other users, so that only the check of
        // the peer stands between them and the first copy (the real folder keeps them out).
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        const bool hadPrevious = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            if (hadPrevious)
                qputenv("XDG_RUNTIME_DIR", previous);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

        app::SingleInstance first(m_folder.filePath(u"foreign/oskel_editor"_s));
        QVERIFY(first.claim());
        QCOMPARE(QFileInfo(first.socketPath()).path(), runtime.path());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);
        const std::optional<sockaddr_un> address = socketAddress(first.socketPath());
        QVERIFY(address);
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0711) == 0);
        QVERIFY(::chmod(QFile::encodeName(first.socketPath()).constData(), 0777) == 0);

        const QByteArray caption = kCaption.toUtf8();
        const QByteArray bytes = header("DZAV", quint32(caption.size())).append(caption);
        const pid_t child = ::fork();
        if (child == 0) {
            // Plain system calls only from here on, and never for long.
            ::alarm(5);
            ::signal(SIGPIPE, SIG_IGN);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
                ::_exit(3);
            [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), bytes.size());
            // Ends when the first copy hangs up.
            char byte = 0;
            ::_exit(::read(fd, &byte, 1) <= 0 ? 0 : 4);
        }
        QVERIFY(child > 0);
        int status = 0;
        bool reaped = false;
        QTRY_VERIFY((reaped = reaped || ::waitpid(child, &status, WNOHANG) == child));
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCoreApplication::processEvents();
        QCOMPARE(requests.size(), 0);
    }

    void aSocketOfAnotherUserIsNotTalkedTo()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to hand the socket file to another user");
        const QString program = m_folder.filePath(u"foreign-socket/oskel_editor"_s);
        app::SingleInstance first(program);
        QVERIFY(first.claim());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);
        QVERIFY(::chown(QFile::encodeName(first.socketPath()).constData(), 65534, 65534) == 0);

        QVERIFY(secondCopyAsks(program));
        QTest::qWait(50);
        QCOMPARE(requests.size(), 0);
    }

    void secondProcessRaisesTheFirst_data()
    {
        QTest::addColumn<QString>("windowCaption");
        QTest::addColumn<bool>("raised");
        QTest::newRow("its caption") << kCaption << true;
        QTest::newRow("another version's caption")
            << u"Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 1.01(テスト版)"_s << false;
    }
    void secondProcessRaisesTheFirst()
    {
        QFETCH(QString, windowCaption);
        QFETCH(bool, raised);

        // A copy of the real program in a folder of its own: its name is nobody else's, and it
        // has no data files, which a second copy never reads.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(u"oskel_editor"_s);
        QVERIFY(QFile::copy(QStringLiteral(EDITOR_BINARY), copy));
        QVERIFY(
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        app::SingleInstance first(QFileInfo(copy).canonicalFilePath());
        QVERIFY(first.claim());
        QSignalSpy requests(&first, &app::SingleInstance::comeForwardRequested);

        QWidget elsewhere;
        elsewhere.setWindowTitle(u"他の窓"_s);
        QWidget window;
        window.setWindowTitle(windowCaption);
        connect(&first, &app::SingleInstance::comeForwardRequested, &window,
                [&window](const QString& asked) {
                    if (asked == window.windowTitle())
                        comeForward(window);
                });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(window.isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);

        QProcess second;
        second.setProgram(copy);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy finished(&second, &QProcess::finished);
        second.start();
        QVERIFY(second.waitForStarted());
        QElapsedTimer running;
        running.start();
        // The spy's wait turns the event loop, so this copy answers while the second waits.
        QVERIFY(finished.wait(5000));
        QVERIFY2(running.elapsed() < 1000, qPrintable(u"%1 ms"_s.arg(running.elapsed())));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QTRY_COMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toString(), kCaption);
        QCOMPARE(window.isMinimized(), !raised);
        QTRY_COMPARE(QApplication::activeWindow(), raised ? &window : &elsewhere);
    }

private:
    QTemporaryDir m_folder;
};

EDITOR_TEST(SingleInstanceUnixTest)

#include "tst_single_instance_unix.moc"
