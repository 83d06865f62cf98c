#include "app/single_instance.h"
#include "faults/editor_process.h"
#include "support/test_registry.h"

#include <QLocalSocket>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 1.02(テスト版)"_s;

// Long enough for a start-up of the sanitizer build on a busy machine; a copy that has not
// shown its window by then has hung.
constexpr int kStartMs = 20000;
// How long a running copy may take to answer a request it was sent.
constexpr int kAnswerMs = 5000;

QByteArray request(const QByteArray& magic, const QByteArray& caption)
{
    char length[4];
    qToBigEndian(quint32(caption.size()), length);
    return magic + QByteArray(length, 4) + caption;
}

// What a client of the hand-over socket does to the running copy.
enum class Abuse { Silent, Garbage, Megabyte, OversizedLength, CutShort, OtherCaption, Thousand };

// The child of process `parent` that runs `program`, or 0 while there is none: strace starts
// short-lived children of its own as well, to learn what the system can trace.
pid_t childRunning(pid_t parent, const QString& program)
{
    QFile children(u"/proc/%1/task/%1/children"_s.arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& child : children.readAll().simplified().split(' ')) {
        if (QFileInfo(u"/proc/%1/exe"_s.arg(QString::fromLatin1(child))).canonicalFilePath() ==
            program)
            return pid_t(child.toInt());
    }
    return 0;
}

} // namespace

// The single-instance channel of the real program under abuse. One first copy serves all
// rows; after each abuse a real second copy still gets it to come forward, once.
class HandOverAbuseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(useOwnRuntimeFolder(m_runtime));
        // A client holding a hundred connections needs the descriptors for them.
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        ::signal(SIGPIPE, SIG_IGN);

        m_folder = std::make_unique<ProgramFolder>();
        QVERIFY(m_folder->isValid());
        m_first = std::make_unique<EditorProcess>();
        QVERIFY(m_first->start(*m_folder));
        QVERIFY(m_first->waitForLine(u"shown"_s, kStartMs));
        m_socketPath = app::SingleInstance(m_folder->program()).socketPath();
        QVERIFY(QFileInfo::exists(m_socketPath));
    }

    void cleanupTestCase()
    {
        if (m_first)
            QVERIFY(m_first->isRunning());
        m_first.reset();
    }

    void staysResponsiveAndComesForwardOnlyForTheRealRequest_data()
    {
        QTest::addColumn<Abuse>("abuse");
        QTest::newRow("connects and sends nothing") << Abuse::Silent;
        QTest::newRow("sends garbage") << Abuse::Garbage;
        QTest::newRow("sends a megabyte") << Abuse::Megabyte;
        QTest::newRow("announces a megabyte") << Abuse::OversizedLength;
        QTest::newRow("half a request, then silent") << Abuse::CutShort;
        QTest::newRow("a request for another caption") << Abuse::OtherCaption;
        QTest::newRow("connects a thousand times in a row") << Abuse::Thousand;
    }
    void staysResponsiveAndComesForwardOnlyForTheRealRequest()
    {
        QFETCH(Abuse, abuse);
        const int before = m_first->count(u"forward"_s);

        std::vector<std::unique_ptr<QLocalSocket>> clients;
        const auto connectOne = [&]() -> QLocalSocket* {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(m_socketPath);
            if (!socket->waitForConnected(kAnswerMs))
                return nullptr;
            clients.push_back(std::move(socket));
            return clients.back().get();
        };
        const auto send = [&](const QByteArray& bytes) {
            QLocalSocket* client = connectOne();
            QVERIFY(client);
            client->write(bytes);
            // The running copy may hang up before it has taken everything; that is its right.
            const QDeadlineTimer deadline(kAnswerMs);
            while (client->bytesToWrite() > 0 && !deadline.hasExpired() &&
                   client->waitForBytesWritten(int(deadline.remainingTime()))) {
            }
        };

        switch (abuse) {
        case Abuse::Silent:
            QVERIFY(connectOne());
            break;
        case Abuse::Garbage:
            send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n\x00\xff\xfe"_ba);
            break;
        case Abuse::Megabyte:
            send(QByteArray(1 << 20, 'D'));
            break;
        case Abuse::OversizedLength:
            send(request("DZAV", QByteArray(1 << 20, 'x')));
            break;
        case Abuse::CutShort:
            send(request("DZAV", kCaption.toUtf8()).left(20));
            break;
        case Abuse::OtherCaption:
            send(request("DZAV", "Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 9.09"));
            break;
        case Abuse::Thousand:
            for (int i = 0; i < 1000; ++i) {
                QLocalSocket* client = connectOne();
                QVERIFY2(client, qPrintable(u"connection %1"_s.arg(i)));
                client->abort();
                clients.clear();
            }
            // And a hundred held open at once, saying nothing.
            for (int i = 0; i < 100; ++i)
                QVERIFY(connectOne());
            break;
        }

        // The real second copy gets through while the abusers still hold their connections.
        QCOMPARE(runSecondCopy(*m_folder), std::optional<int>(0));
        QVERIFY(m_first->waitForLine(u"forward"_s, kAnswerMs));

        // Whatever the abusers did, the running copy hangs up on them by itself.
        for (const std::unique_ptr<QLocalSocket>& client : clients) {
            if (client->state() != QLocalSocket::UnconnectedState)
                QVERIFY(client->waitForDisconnected(kAnswerMs));
        }
        QVERIFY(m_first->isRunning());
        QCOMPARE(m_first->count(u"forward"_s), before + 1);
    }

    void twoSecondCopiesAtOnce()
    {
        const int before = m_first->count(u"forward"_s);
        QProcess one;
        QProcess two;
        for (QProcess* second : {&one, &two}) {
            second->setProgram(m_folder->program());
            second->setStandardOutputFile(QProcess::nullDevice());
            second->setStandardErrorFile(QProcess::nullDevice());
            second->start();
        }
        for (QProcess* second : {&one, &two}) {
            QVERIFY(second->waitForFinished(kAnswerMs));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
        }
        // Each asked once, and each is answered once.
        QVERIFY(m_first->waitForLine(u"forward"_s, kAnswerMs));
        QVERIFY(m_first->waitForLine(u"forward"_s, kAnswerMs));
        QCOMPARE(m_first->count(u"forward"_s), before + 2);
    }

    // A copy killed outright leaves its socket file behind; the next copy to start is the first
    // one and serves the hand-over itself.
    void socketLeftByAKilledCopy()
    {
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        const QString socketPath = app::SingleInstance(folder.program()).socketPath();
        {
            EditorProcess killed;
            QVERIFY(killed.start(folder));
            QVERIFY(killed.waitForLine(u"shown"_s, kStartMs));
            killed.kill();
        }
        QVERIFY(QFileInfo::exists(socketPath));

        EditorProcess next;
        QVERIFY(next.start(folder));
        QVERIFY(next.waitForLine(u"shown"_s, kStartMs));
        QCOMPARE(runSecondCopy(folder), std::optional<int>(0));
        QVERIFY(next.waitForLine(u"forward"_s, kAnswerMs));
        QCOMPARE(next.count(u"forward"_s), 1);
    }

    // The first copy is held inside its start-up: the system stops it at its open of the script
    // database (strace's fault injection sends it SIGSTOP there) until the test lets it go on.
    // A second copy started then ends within its bounded wait, and its request is answered once
    // the window is up, not lost.
    void secondCopyWhileTheFirstIsStarting()
    {
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (strace.isEmpty())
            QSKIP("strace is not installed (scripts/install-deps.sh)");
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        const QString database =
            QFileInfo(folder.filePath(u"special_db.txt"_s)).canonicalFilePath();
        QTemporaryDir traced;
        QVERIFY(traced.isValid());
        QFile said(traced.filePath(u"strace"_s));

        EditorProcess first;
        QVERIFY(first.start(folder, {strace, u"-f"_s, u"-qq"_s, u"-o"_s, said.fileName(), u"-e"_s,
                                     u"trace=openat"_s, u"-P"_s, database, u"-e"_s,
                                     u"inject=openat:signal=SIGSTOP:when=1"_s}));
        // The program is strace's child; it is ended here, before strace, whatever happens.
        pid_t program = 0;
        const auto endProgram = qScopeGuard([&program] {
            if (program > 0)
                ::kill(program, SIGKILL);
        });
        for (const QDeadlineTimer deadline(kStartMs); program == 0 && !deadline.hasExpired();) {
            // strace ends at once where the system lets nothing be traced (a container, say).
            if (!first.isRunning())
                QSKIP("strace cannot trace here");
            program = childRunning(pid_t(first.process().processId()), folder.program());
            QTest::qWait(10);
        }
        QVERIFY(program > 0);
        // strace says so once the stop has taken the program.
        const auto stopped = [&said] {
            return (said.isOpen() || said.open(QIODevice::ReadOnly)) && said.seek(0) &&
                   said.readAll().contains("--- stopped by SIGSTOP ---");
        };
        QTRY_VERIFY_WITH_TIMEOUT(stopped(), kStartMs);
        QVERIFY(QFileInfo::exists(app::SingleInstance(folder.program()).socketPath()));

        QCOMPARE(runSecondCopy(folder), std::optional<int>(0));
        QVERIFY(first.isRunning());
        QCOMPARE(first.count(u"shown"_s), 0);

        QVERIFY(::kill(program, SIGCONT) == 0);
        QVERIFY(first.waitForLine(u"shown"_s, kStartMs));
        QVERIFY(first.waitForLine(u"forward"_s, kAnswerMs));
        QCOMPARE(first.count(u"forward"_s), 1);
    }

    // Started twice at once, as by a double double-click: whichever copy ends is the second, and
    // the other must come forward for it, every time. OSKEL_DOUBLE_STARTS sets the rounds.
    void doubleStartsLoseNoHandOver()
    {
        const int rounds = qEnvironmentVariableIsSet("OSKEL_DOUBLE_STARTS")
                               ? qEnvironmentVariableIntValue("OSKEL_DOUBLE_STARTS")
                               : 20;
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        int lost = 0;
        for (int round = 0; round < rounds; ++round) {
            EditorProcess one;
            EditorProcess two;
            QVERIFY(one.start(folder));
            QVERIFY(two.start(folder));
            const QDeadlineTimer deadline(kStartMs);
            while (one.isRunning() && two.isRunning() && !deadline.hasExpired())
                QTest::qWait(5);
            QVERIFY2(one.isRunning() != two.isRunning(), "not exactly one copy ended");
            EditorProcess& first = one.isRunning() ? one : two;
            EditorProcess& second = one.isRunning() ? two : one;
            QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.process().exitCode(), 0);
            QCOMPARE(second.count(u"shown"_s), 0);
            if (!first.waitForLine(u"forward"_s, kAnswerMs))
                ++lost;
        }
        QVERIFY2(lost == 0, qPrintable(u"%1 of %2 hand-overs lost"_s.arg(lost).arg(rounds)));
    }

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<EditorProcess> m_first;
    QString m_socketPath;
};

EDITOR_TEST(HandOverAbuseTest)

#include "tst_hand_over_abuse.moc"
