// The recovery journal against real deaths of the process: the editor killed (SIGKILL) at
// several moments of the user's work, then started again on the same folder. Linux only: the
// harness kills, reads /proc and links the program into each folder.

#include "data/cp932.h"
#include "data/journal_file.h"
#include "data/journal_format.h"
#include "faults/child_process.h"
#include "faults/editor_process.h"
#include "faults/tmpfs_folder.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A journal as the editor writes it for `database`, its text `base` and no edits after it.
QByteArray journalBytes(const QString& database, const QByteArray& base)
{
    namespace journal = data::journal;
    return journal::fileHeader() + journal::databaseRecord(database) +
           journal::record(journal::RecordType::Identity, {}) +
           journal::record(journal::RecordType::BaseUtf8, base);
}

// A program folder with the road's made-up data.
class DataFolder {
public:
    DataFolder()
    {
        const QDir road(QStringLiteral(FIXTURE_DIR "/road"));
        for (const QString& name : road.entryList(QDir::Files))
            if (!name.startsWith(u"expected"_s))
                QFile::copy(road.filePath(name), m_dir.filePath(name));
    }
    QString path() const { return m_dir.path(); }
    QString database() const
    {
        return QFileInfo(m_dir.filePath(u"special_db.txt"_s)).canonicalFilePath();
    }
    QByteArray bytes() const { return readAll(database()); }
    // A second name for special_db.txt, which a save then writes in place.
    bool giveSecondName() const
    {
        return ::link(QFile::encodeName(database()).constData(),
                      QFile::encodeName(m_dir.filePath(u"special_db.link"_s)).constData()) == 0;
    }

private:
    QTemporaryDir m_dir;
};

QByteArray fixture(const QString& name)
{
    return readAll(QStringLiteral(FIXTURE_DIR "/road/") + name);
}

// The editor's classes in a process of their own (journal_child), driven line by line.
class Child {
public:
    Child(const DataFolder& folder, const QString& state, const char* answer,
          const std::function<void()>& between = {})
        : Child(folder.path(), state, answer, between)
    {
    }
    // `between`: run in the child between fork and exec. `wrapper`: what starts the child
    // (strace holding a system call, see heldAt()).
    Child(const QString& folder, const QString& state, const char* answer,
          const std::function<void()>& between = {}, const QStringList& qtOptions = {},
          const QStringList& wrapper = {})
        : m_wrapped(!wrapper.isEmpty())
    {
        m_process.start(qtOptions + QStringList{folder, QString::fromLatin1(answer)},
                        ChildProcess::environment(state), between, wrapper);
    }
    ~Child() { kill(); }

    // Everything the child said up to the line that starts with `prefix`, that line last.
    QStringList until(const QString& prefix, int timeoutMs = 20000)
    {
        QStringList said;
        const QDeadlineTimer deadline(timeoutMs);
        while (const std::optional<QString> line = m_process.nextLine(deadline)) {
            said << *line;
            m_all << *line;
            if (line->startsWith(prefix))
                return said;
        }
        return said << u"(no %1)"_s.arg(prefix);
    }

    // The journal's line, said before or after the window was shown.
    QString journalLine()
    {
        // Not the failures told, which come as lines of their own.
        const QRegularExpression line(u"^journal (on|restored|moved aside)$"_s);
        for (;;) {
            const QStringList said = m_all.filter(line);
            if (!said.isEmpty())
                return said.first();
            const QString last = until(u"journal "_s).last();
            if (!last.startsWith(u"journal "_s))
                return last;
        }
    }

    // Every message box the child met so far, as "question TITLE / TEXT".
    QStringList boxes() const { return m_all.filter(QRegularExpression(u"^question "_s)); }
    // Waits until a box whose line holds `text` was shown.
    bool waitForBox(const QString& text, int timeoutMs = 10000)
    {
        if (!boxes().filter(text).isEmpty())
            return true;
        return until(u"question"_s, timeoutMs).last().contains(text) ||
               !boxes().filter(text).isEmpty();
    }
    // The editor's process: under a wrapper, the wrapper's child.
    qint64 pid() const
    {
        if (!m_wrapped)
            return m_process.processId();
        const QString children =
            QString::fromLatin1(readAll(u"/proc/%1/task/%1/children"_s.arg(m_process.processId())))
                .trimmed();
        return children.section(u' ', 0, 0).toLongLong();
    }

    // Whether a thread of the editor waits at the entry of one of `calls` (system call numbers).
    bool isHeldAt(const QList<long>& calls) const
    {
        const QString task = u"/proc/%1/task"_s.arg(pid());
        for (const QString& thread : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const long number =
                readAll(task + u'/' + thread + u"/syscall"_s).split(' ').value(0).toLong();
            if (calls.contains(number))
                return true;
        }
        return false;
    }

    void send(const QString& command) { m_process.send(command); }
    bool run(const QString& command)
    {
        send(command);
        return until(u"done "_s + command.section(u' ', 0, 0)).last().startsWith(u"done"_s);
    }

    void kill()
    {
        // strace lets its child go on when it is killed itself: the child goes first.
        if (const qint64 editor = m_wrapped && m_process.isRunning() ? pid() : 0; editor > 0)
            ::kill(pid_t(editor), SIGKILL);
        m_process.kill();
    }
    std::optional<int> waitForExit(int timeoutMs) { return m_process.waitForExit(timeoutMs); }

private:
    ChildProcess m_process;
    QStringList m_all;
    bool m_wrapped = false;
};

// strace as a child's wrapper, holding every call of `calls` on `path` from the `from`th on at
// its entry for a minute: long past any wait of a test, which kills the child meanwhile. strace
// 6.1 knows a rename by the path it renames, not by the one it renames to.
QStringList heldAt(const QString& calls, const QString& path, int from = 1)
{
    return {u"strace"_s,
            u"-f"_s,
            u"--seccomp-bpf"_s,
            u"-o"_s,
            u"/dev/null"_s,
            u"-P"_s,
            path,
            u"-e"_s,
            u"trace="_s + calls,
            u"-e"_s,
            u"inject=%1:delay_enter=60000000:when=%2+"_s.arg(calls).arg(from)};
}

bool haveStrace()
{
    return QProcess::execute(u"strace"_s, {u"-o"_s, u"/dev/null"_s, u"true"_s}) == 0;
}

// The system calls of a rename, as the C library may make it.
const QList<long> kRenameCalls = {
#ifdef SYS_rename
    SYS_rename,
#endif
    SYS_renameat,
#ifdef SYS_renameat2
    SYS_renameat2,
#endif
};

// A state folder on a small disk of its own (tmpfs), to be filled or made read-only while the
// editor runs. Root only: mounted here and unmounted when the test is done, however it ends.
class SmallDisk : public TmpfsFolder {
public:
    explicit SmallDisk(const char* size = "size=2m") : TmpfsFolder(size) {}

    bool setReadOnly(bool readOnly) { return remount(readOnly ? MS_RDONLY : 0); }
    // Writes a filler until the disk is full.
    void fill()
    {
        QFile filler(filePath(u"filler"_s));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void makeRoom() { QFile::remove(filePath(u"filler"_s)); }
};

// The user nobody, with `processes` as the limit of their processes (threads count as such).
std::function<void()> asNobody(rlim_t processes = RLIM_INFINITY)
{
    return [processes] {
        // Raw system calls: this runs between fork and exec.
        ::syscall(SYS_setgroups, 0, nullptr);
        ::syscall(SYS_setresgid, 65534, 65534, 65534);
        ::syscall(SYS_setresuid, 65534, 65534, 65534);
        const rlimit limit{processes, processes};
        ::setrlimit(RLIMIT_NPROC, &limit);
    };
}

bool giveToNobody(const QString& folder)
{
    bool given = ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        given = given &&
                ::chown(QFile::encodeName(folder + u'/' + name).constData(), 65534, 65534) == 0;
    return given;
}

// The lowest descriptor number a process has free: the next file it opens gets it.
// The descriptor limit that leaves the process `free` descriptors to open, however its open
// ones are spread.
int limitLeaving(qint64 pid, int free)
{
    const QStringList open = QDir(u"/proc/%1/fd"_s.arg(pid)).entryList(QDir::Files | QDir::System);
    int fd = 0;
    for (;; ++fd) {
        if (open.contains(QString::number(fd)))
            continue;
        if (free-- == 0)
            return fd;
    }
}

bool limitDescriptors(qint64 pid, int limit)
{
    // The soft limit alone: raising a hard one back needs a privilege that root may lack here.
    const QString value = u"%1:"_s.arg(limit);
    return QProcess::execute(u"prlimit"_s,
                             {u"--pid"_s, QString::number(pid), u"--nofile="_s + value}) == 0;
}

} // namespace

class JournalUnixTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_state;

    QString journals() const { return m_state.filePath(u"oskel-editor/journals"_s); }
    QString journalOf(const DataFolder& folder) const
    {
        return journals() + u'/' + data::journalFileName(folder.database());
    }
    QStringList journalFiles() const
    {
        return QDir(journals()).entryList({u"*.journal"_s}, QDir::Files);
    }

    // A run on the folder, "yes" its answer to any question, with `edit` made at the end of the
    // text and journaled; nothing when a step failed.
    std::unique_ptr<Child> editedAtEnd(const DataFolder& folder, const QString& edit)
    {
        auto child = std::make_unique<Child>(folder, m_state.path(), "yes");
        if (child->until(u"shown"_s).last() != u"shown"_s || !child->run(u"end"_s) ||
            !child->run(edit) || !child->run(u"written"_s))
            return nullptr;
        return child;
    }

    // Starts on the folder again, answers "はい" and saves.
    void restoreAndSave(const DataFolder& folder, QStringList* question = nullptr)
    {
        Child again(folder, m_state.path(), "yes");
        const QStringList said = again.until(u"shown"_s);
        QVERIFY2(said.last() == u"shown"_s, qPrintable(said.join(u'\n')));
        if (question)
            *question = said.filter(u"question"_s);
        QCOMPARE(again.journalLine(), u"journal restored"_s);
        QVERIFY(again.run(u"modified"_s));
        QVERIFY(again.run(u"save"_s));
        QVERIFY(again.run(u"written"_s));
        again.kill();
    }

    // A run on the folder that is killed once `commands` ran, "yes" its answer to any question.
    void runThenKill(const DataFolder& folder, const QStringList& commands, const QString& state,
                     const std::function<void()>& between = {})
    {
        Child child(folder, state, "yes", between);
        QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
        for (const QString& command : commands)
            QVERIFY2(child.run(command), qPrintable(command));
        child.kill();
    }

private slots:
    void init()
    {
        QVERIFY(m_state.isValid());
        QDir(journals()).removeRecursively();
    }

    void killedAfterIdleTyping()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        {
            Child child(folder, m_state.path(), "yes");
            const QStringList said = child.until(u"shown"_s);
            QVERIFY(said.filter(u"question"_s).isEmpty());
            QCOMPARE(child.journalLine(), u"journal on"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type abc"_s));
            QVERIFY(child.run(u"append"_s));
            // The append is taken back as a whole.
            QVERIFY(child.run(u"undo"_s));
            QVERIFY(child.run(u"type de"_s));
            // A second and a half without a key: what the user typed must be on the disk.
            QTest::qWait(1500);
            child.kill();
        }
        QCOMPARE(folder.bytes(), original);
        QVERIFY(QFileInfo::exists(journalOf(folder)));

        QStringList question;
        restoreAndSave(folder, &question);
        QCOMPARE(question.size(), 1);
        QVERIFY(question.first().startsWith(u"question 復元確認 / "_s));
        QVERIFY(question.first().contains(u"保存されていなかった編集内容を復元しますか？"_s));
        QVERIFY(!question.first().contains(u"変更されています"_s));
        QCOMPARE(folder.bytes(), original + "abcde");
        // Saved: nothing is left to offer.
        QCOMPARE(journalFiles(), QStringList());
    }

    void killedRightAfterAnAppend()
    {
        DataFolder folder;
        {
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"append"_s));
            // Handed to the writer at once, not gathered with other keys: the kill comes as
            // soon as it is on the disk.
            const QByteArray expected = fixture(u"expected_special_db.txt"_s);
            QByteArray utf8;
            data::decodeCp932ToUtf8(expected, utf8);
            QTRY_VERIFY_WITH_TIMEOUT(data::readJournal(readAll(journalOf(folder))).text == utf8,
                                     5000);
            child.kill();
        }
        restoreAndSave(folder);
        QCOMPARE(folder.bytes(), fixture(u"expected_special_db.txt"_s));
    }

    // The save may or may not have been done when the kill comes; either way the user's text
    // ends up in the file.
    void killedDuringASave_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("a little later") << 5;
    }

    void killedDuringASave()
    {
        QFETCH(int, delayMs);
        DataFolder folder;
        const QByteArray original = folder.bytes();
        {
            const std::unique_ptr<Child> child = editedAtEnd(folder, u"type xyz"_s);
            QVERIFY(child);
            child->send(u"save"_s);
            QTest::qWait(delayMs);
            child->kill();
        }
        if (folder.bytes() != original + "xyz")
            restoreAndSave(folder);
        QCOMPARE(folder.bytes(), original + "xyz");
    }

    // Typed while the save's worker writes: the file gets the text of the Ctrl+W, the area stays
    // modified with the later letters, and the journal keeps them should the editor die now.
    void typedDuringASaveIsKept()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        {
            const std::unique_ptr<Child> child = editedAtEnd(folder, u"type x"_s);
            QVERIFY(child);
            child->send(u"save yz"_s);
            const QStringList said = child->until(u"done save"_s);
            QVERIFY2(said.contains(u"saving"_s) && !said.contains(u"still saving"_s),
                     qPrintable(said.join(u'\n')));
            QCOMPARE(said.last(), u"done save"_s);
            QCOMPARE(folder.bytes(), original + "x");
            child->send(u"modified"_s);
            QVERIFY(child->until(u"done modified"_s).contains(u"modified 1"_s));
            QVERIFY(child->run(u"written"_s));
            child->kill();
        }
        restoreAndSave(folder);
        QCOMPARE(folder.bytes(), original + "xyz");
    }

    // Killed after a save while the journal of the text as saved (with the letters typed during
    // the save) is being put in place: its rename held by strace. The journal it replaces is
    // still under its name, holds every key, and says the file was saved from a text before
    // the last of them: offered with はい as the default, and a Return brings them back. The
    // same at 8 MB, where the journal of the saved text takes a while to write.
    void killedWhileTheJournalIsReplacedAfterASave_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("the road's database") << 0;
        QTest::newRow("8 MB") << (8 << 20);
    }

    void killedWhileTheJournalIsReplacedAfterASave()
    {
        QFETCH(int, size);
        if (!haveStrace())
            QSKIP("needs strace to hold the journal's rename");
        DataFolder folder;
        if (size > 0) {
            QFile database(folder.database());
            QVERIFY(database.open(QIODevice::Append));
            const QByteArray line = "// a made-up comment line to make the database large\r\n";
            QVERIFY(database.write(line.repeated(size / line.size())) > 0);
        }
        const QByteArray original = folder.bytes();
        {
            Child child(folder.path(), m_state.path(), "yes", {}, {},
                        heldAt(u"rename,renameat,renameat2"_s, journalOf(folder) + u".new"_s, 2));
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type x"_s));
            QVERIFY(child.run(u"written"_s));
            child.send(u"save yz"_s);
            const QStringList said = child.until(u"done save"_s);
            QVERIFY2(said.contains(u"saving"_s) && said.last() == u"done save"_s,
                     qPrintable(said.join(u'\n')));
            QCOMPARE(folder.bytes(), original + "x");
            QTRY_VERIFY_WITH_TIMEOUT(child.isHeldAt(kRenameCalls), 10000);
            child.kill();
        }
        QCOMPARE(folder.bytes(), original + "x");
        Child again(folder, m_state.path(), "default");
        const QStringList said = again.until(u"shown"_s);
        QCOMPARE(said.last(), u"shown"_s);
        const QStringList question = said.filter(u"question 復元確認"_s);
        QCOMPARE(question.size(), 1);
        QVERIFY2(question.first().contains(u"記録の途中までの内容が保存されています"_s),
                 qPrintable(question.first()));
        QCOMPARE(again.journalLine(), u"journal restored"_s);
        QVERIFY(again.run(u"save"_s));
        QVERIFY(again.run(u"written"_s));
        again.kill();
        QCOMPARE(folder.bytes(), original + "xyz");
    }

    // Killed in the middle of a save in place (the file has a second name): the new text is
    // shorter, and strace holds the cut to its length, so the file is the new bytes followed by
    // the old ones' last. The next start names the file as broken by the save, and a Return
    // brings the journal's text back; saved, the file is whole again.
    void killedDuringASaveInPlace()
    {
        if (!haveStrace())
            QSKIP("needs strace to hold the save in place");
        DataFolder folder;
        const QByteArray original = folder.bytes();
        QVERIFY(folder.giveSecondName());
        const QByteArray expected = original.sliced(1);
        {
            Child child(folder.path(), m_state.path(), "yes", {}, {},
                        heldAt(u"ftruncate"_s, folder.database()));
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"home"_s));
            QVERIFY(child.run(u"delete"_s));
            QVERIFY(child.run(u"written"_s));
            child.send(u"save"_s);
            QTRY_VERIFY_WITH_TIMEOUT(child.isHeldAt({SYS_ftruncate}), 10000);
            child.kill();
        }
        const QByteArray broken = folder.bytes();
        QCOMPARE(broken, expected + original.right(1));
        Child again(folder, m_state.path(), "default");
        const QStringList said = again.until(u"shown"_s);
        QCOMPARE(said.last(), u"shown"_s);
        const QStringList question = said.filter(u"question 復元確認"_s);
        QCOMPARE(question.size(), 1);
        QVERIFY2(question.first().contains(u"保存の途中で中断"_s), qPrintable(question.first()));
        QCOMPARE(again.journalLine(), u"journal restored"_s);
        QVERIFY(again.run(u"save"_s));
        QVERIFY(again.run(u"written"_s));
        again.kill();
        QCOMPARE(folder.bytes(), expected);
    }

    // A save in place that 上書き確認 stopped (another program wrote the file, and the user
    // kept its bytes) wrote nothing over the file: the next start names no save cut off.
    void aSaveInPlaceStoppedIsNoneCutOff()
    {
        DataFolder folder;
        QVERIFY(folder.giveSecondName());
        const QByteArray outside = folder.bytes() + "// another program's line\r\n";
        {
            Child child(folder.path(), m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"home"_s));
            QVERIFY(child.run(u"delete"_s));
            QVERIFY(child.run(u"written"_s));
            QFile file(folder.database());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(outside), outside.size());
            file.close();
            QVERIFY(child.run(u"save"_s));
            QCOMPARE(child.boxes().filter(u"question 上書き確認"_s).size(), 1);
            child.kill();
        }
        QCOMPARE(folder.bytes(), outside);
        Child again(folder, m_state.path(), "default");
        const QStringList said = again.until(u"shown"_s);
        QCOMPARE(said.last(), u"shown"_s);
        const QStringList question = said.filter(u"question 復元確認"_s);
        QCOMPARE(question.size(), 1);
        QVERIFY2(!question.first().contains(u"中断"_s), qPrintable(question.first()));
    }

    // Which text wins by a Return decides on the file's bytes, never on its times or the
    // journal's: `touch -d` gives either a time set back or ahead, as a wrong clock would.
    // A journal left behind by a save it could not follow (the state folder was read-only
    // then) loses to the saved file; a file only touched still holds the journal's base, and
    // the journal wins.
    void aLeftJournalIsJudgedByTheBytes_data()
    {
        QTest::addColumn<bool>("savedAfter");
        QTest::addColumn<QString>("fileTime");
        QTest::addColumn<QString>("journalTime");
        QTest::newRow("saved after, the file's time set back")
            << true << u"2001-01-01 00:00"_s << QString();
        QTest::newRow("saved after, the journal's time ahead") << true << QString() << u"+1 day"_s;
        QTest::newRow("not saved, the file touched ahead") << false << u"+1 day"_s << QString();
        QTest::newRow("not saved, the file touched back")
            << false << u"2001-01-01 00:00"_s << QString();
    }

    void aLeftJournalIsJudgedByTheBytes()
    {
        QFETCH(bool, savedAfter);
        QFETCH(QString, fileTime);
        QFETCH(QString, journalTime);
        DataFolder folder;
        const QByteArray original = folder.bytes();
        runThenKill(folder, {u"end"_s, u"type a"_s, u"written"_s}, m_state.path());
        if (QTest::currentTestFailed())
            return;
        const QByteArray left = readAll(journalOf(folder));
        QVERIFY(!left.isEmpty());
        if (savedAfter) {
            // Restored, typed on and saved, which ends the journal; put back as a save that
            // could not remove it leaves it.
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QCOMPARE(child.journalLine(), u"journal restored"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type b"_s));
            QVERIFY(child.run(u"save"_s));
            QVERIFY(child.run(u"written"_s));
            child.kill();
            QCOMPARE(folder.bytes(), original + "ab");
            QFile journal(journalOf(folder));
            QVERIFY(journal.open(QIODevice::WriteOnly) && journal.write(left) == left.size());
        }
        if (!fileTime.isEmpty())
            QCOMPARE(QProcess::execute(u"touch"_s, {u"-d"_s, fileTime, folder.database()}), 0);
        if (!journalTime.isEmpty())
            QCOMPARE(QProcess::execute(u"touch"_s, {u"-d"_s, journalTime, journalOf(folder)}), 0);

        Child again(folder, m_state.path(), "default");
        const QStringList said = again.until(u"shown"_s);
        QCOMPARE(said.last(), u"shown"_s);
        const QStringList question = said.filter(u"question 復元確認"_s);
        QCOMPARE(question.size(), 1);
        QCOMPARE(question.first().contains(u"に保存または変更されています"_s), savedAfter);
        QCOMPARE(again.journalLine(),
                 savedAfter ? u"journal moved aside"_s : u"journal restored"_s);
        QVERIFY(again.run(u"save"_s));
        QVERIFY(again.run(u"written"_s));
        again.kill();
        QCOMPARE(folder.bytes(), original + (savedAfter ? "ab" : "a"));
    }

    // The window closed during a save stays until the file is whole, then goes as after a
    // save: nothing asked, no journal left to offer.
    void closedDuringASaveWaitsForIt()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        {
            const std::unique_ptr<Child> child = editedAtEnd(folder, u"paste 4000000"_s);
            QVERIFY(child);
            child->send(u"saveandclose"_s);
            const QStringList said = child->until(u"done saveandclose"_s);
            QVERIFY2(said.contains(u"saving"_s) && said.contains(u"closed 0"_s),
                     qPrintable(said.join(u'\n')));
            QCOMPARE(child->waitForExit(60000), std::optional<int>(0));
            QCOMPARE(child->boxes(), QStringList());
        }
        QByteArray pasted = QByteArray("pasted line\r\n").repeated(4000000 / 13 + 1);
        pasted.truncate(4000000);
        QVERIFY(folder.bytes() == original + pasted);
        Child again(folder, m_state.path(), "yes");
        QCOMPARE(again.until(u"shown"_s).last(), u"shown"_s);
        QCOMPARE(again.journalLine(), u"journal on"_s);
        again.kill();
    }

    void answeredNoMovesTheJournalAside()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        runThenKill(folder, {u"type q"_s, u"written"_s}, m_state.path());
        if (QTest::currentTestFailed())
            return;
        const QByteArray journal = readAll(journalOf(folder));
        Child again(folder, m_state.path(), "no");
        QCOMPARE(again.until(u"shown"_s).last(), u"shown"_s);
        QCOMPARE(again.journalLine(), u"journal moved aside"_s);
        const QStringList said2 = (again.send(u"modified"_s), again.until(u"modified"_s));
        QCOMPARE(said2.last(), u"modified 0"_s);
        again.kill();

        QVERIFY(!QFileInfo::exists(journalOf(folder)));
        const QStringList aside = journalFiles();
        QCOMPARE(aside.size(), 1);
        QVERIFY(
            QRegularExpression(u"\\.\\d{8}-\\d{6}\\.journal$"_s).match(aside.first()).hasMatch());
        QCOMPARE(readAll(journals() + u'/' + aside.first()), journal);
        QCOMPARE(folder.bytes(), original);
    }

    // Cut in its last record: the edits before it are offered, and the question says so.
    void tornJournalGivesTheValidPrefix()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        runThenKill(folder, {u"end"_s, u"type abc"_s, u"written"_s}, m_state.path());
        if (QTest::currentTestFailed())
            return;
        QFile journal(journalOf(folder));
        QVERIFY(journal.resize(journal.size() - 2));

        QStringList question;
        restoreAndSave(folder, &question);
        QCOMPARE(question.size(), 1);
        QVERIFY(question.first().contains(u"読めた所まで"_s));
        QCOMPARE(folder.bytes(), original + "ab");
    }

    // Another program folder has a journal of its own; this one's is not offered there, and
    // stays as it was.
    void anotherDatabasesJournalIsNotOffered()
    {
        DataFolder first;
        runThenKill(first, {u"type q"_s, u"written"_s}, m_state.path());
        if (QTest::currentTestFailed())
            return;
        const QByteArray journal = readAll(journalOf(first));
        QVERIFY(!journal.isEmpty());

        DataFolder second;
        Child other(second, m_state.path(), "yes");
        const QStringList said = other.until(u"shown"_s);
        QCOMPARE(said.last(), u"shown"_s);
        QVERIFY(said.filter(u"question"_s).isEmpty());
        other.kill();
        QCOMPARE(readAll(journalOf(first)), journal);
    }

    // Two database folders edited at once, both killed: each start offers its own folder's
    // edits alone, and restores those.
    void eachFolderRestoresItsOwnEdits()
    {
        DataFolder first;
        DataFolder second;
        const QByteArray firstBytes = first.bytes();
        const QByteArray secondBytes = second.bytes();
        {
            const std::unique_ptr<Child> a = editedAtEnd(first, u"type aaa"_s);
            const std::unique_ptr<Child> b = editedAtEnd(second, u"type bbb"_s);
            QVERIFY(a && b);
            a->kill();
            b->kill();
        }
        for (const auto& [folder, before, typed] :
             {std::tuple{&first, firstBytes, QByteArray("aaa")},
              std::tuple{&second, secondBytes, QByteArray("bbb")}}) {
            QStringList question;
            restoreAndSave(*folder, &question);
            QCOMPARE(question.size(), 1);
            QVERIFY(question.first().startsWith(u"question 復元確認 / "_s));
            QCOMPARE(folder->bytes(), before + typed);
        }
        QCOMPARE(journalFiles(), QStringList());
    }

    // The real program: a second copy hands over and ends without reading the journal waiting
    // for its folder (it would ask about it, and not end by itself).
    void secondCopyLeavesTheJournalAlone()
    {
        QTemporaryDir runtime;
        QVERIFY(useOwnRuntimeFolder(runtime));
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        QTemporaryDir otherState;
        const QByteArray state = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        EditorProcess first;
        QVERIFY(first.start(folder));
        QVERIFY(first.waitForLine(u"shown"_s, 20000));
        QVERIFY(first.waitForLine(u"journal on"_s, 5000));

        // Where the second copy looks, a journal of this folder's database.
        const QString database =
            QFileInfo(folder.filePath(u"special_db.txt"_s)).canonicalFilePath();
        const QByteArray left = journalBytes(database, "left behind");
        const QString place = otherState.filePath(u"oskel-editor/journals"_s);
        QVERIFY(QDir().mkpath(place));
        QFile::setPermissions(otherState.filePath(u"oskel-editor"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString path = place + u'/' + data::journalFileName(database);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(left) == left.size());
        file.close();

        qputenv("XDG_STATE_HOME", QFile::encodeName(otherState.path()));
        const std::optional<int> second = runSecondCopy(folder);
        qputenv("XDG_STATE_HOME", state);
        QCOMPARE(second, std::optional<int>(0));
        QVERIFY(first.waitForLine(u"forward"_s, 5000));
        QCOMPARE(readAll(path), left);
        QCOMPARE(QDir(place).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }

    // A save ends the journal a restore came from even when no new one could be written in its
    // place; and where even that cannot be removed, the next start asks with いいえ as the
    // default, so that a Return keeps the text saved after it.
    void aSaveEndsTheJournalARestoreCameFrom_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("state disk full at the restore") << false;
        QTest::newRow("state disk read-only from the start") << true;
    }

    void aSaveEndsTheJournalARestoreCameFrom()
    {
        QFETCH(bool, readOnly);
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("needs root to mount a small disk for the state folder");
        DataFolder folder;
        const QByteArray original = folder.bytes();
        const QString journal =
            disk.path() + u"/oskel-editor/journals/"_s + data::journalFileName(folder.database());
        runThenKill(folder, {u"end"_s, u"type a"_s, u"written"_s}, disk.path());
        if (QTest::currentTestFailed())
            return;
        const QByteArray left = readAll(journal);
        if (readOnly)
            QVERIFY(disk.setReadOnly(true));
        else
            disk.fill();
        {
            Child child(folder, disk.path(), "yes");
            const QStringList said = child.until(u"shown"_s);
            QCOMPARE(said.last(), u"shown"_s);
            const QStringList question = said.filter(u"question 復元確認"_s);
            QCOMPARE(question.size(), 1);
            QCOMPARE(question.first().contains(u"削除出来るようになるまで残ります"_s), readOnly);
            QCOMPARE(child.journalLine(), u"journal restored"_s);
            QVERIFY(child.waitForBox(readOnly ? u"読み取り専用のディスクです"_s
                                              : u"ディスクに空きがありません"_s));
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type b"_s));
            QVERIFY(child.run(u"save"_s));
            QVERIFY(child.run(u"written"_s));
            child.kill();
        }
        QCOMPARE(folder.bytes(), original + "ab");
        if (readOnly) {
            // Still there: nothing could remove it.
            QCOMPARE(readAll(journal), left);
            QVERIFY(disk.setReadOnly(false));
        } else {
            QVERIFY(!QFileInfo::exists(journal));
            disk.makeRoom();
        }
        // The next start, answered by Return.
        Child again(folder, disk.path(), "default");
        const QStringList said = again.until(u"shown"_s);
        QCOMPARE(said.last(), u"shown"_s);
        const QStringList question = said.filter(u"question 復元確認"_s);
        QCOMPARE(question.size(), readOnly ? 1 : 0);
        if (readOnly) {
            QVERIFY2(question.first().contains(u"に保存または変更されています"_s),
                     qPrintable(question.first()));
            QCOMPARE(again.journalLine(), u"journal moved aside"_s);
        }
        QVERIFY(again.run(u"save"_s));
        QVERIFY(again.run(u"written"_s));
        again.kill();
        QCOMPARE(folder.bytes(), original + "ab");
    }

    // Removed while the editor runs, alone or with its folder: a new journal is begun from the
    // area's text before the next edits count as kept.
    void aJournalThatLosesItsNameIsBegunAgain_data()
    {
        QTest::addColumn<bool>("folderToo");
        QTest::newRow("the journal") << false;
        QTest::newRow("the journals folder") << true;
    }

    void aJournalThatLosesItsNameIsBegunAgain()
    {
        QFETCH(bool, folderToo);
        DataFolder folder;
        const QByteArray original = folder.bytes();
        QByteArray expected;
        data::decodeCp932ToUtf8(original + "abc", expected);
        {
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type a"_s));
            QVERIFY(child.run(u"written"_s));
            QVERIFY(folderToo ? QDir(journals()).removeRecursively()
                              : QFile::remove(journalOf(folder)));
            QVERIFY(child.run(u"type b"_s));
            QVERIFY(child.run(u"written"_s));
            QVERIFY(child.run(u"type c"_s));
            QTRY_COMPARE_WITH_TIMEOUT(data::readJournal(readAll(journalOf(folder))).text, expected,
                                      5000);
            QVERIFY(child.boxes().isEmpty());
            child.kill();
        }
        restoreAndSave(folder);
        QCOMPARE(folder.bytes(), original + "abc");
    }

    // The folder cannot be synced after the rename that put a new journal in place (no
    // descriptor left): the journal stays, takes the edits, and the failure is told once.
    void aFailedFolderSyncKeepsTheJournalInPlace()
    {
#ifdef __SANITIZE_ADDRESS__
        // Their check of memory before a report opens a pipe, and finds none to be had.
        QSKIP("the sanitizers need descriptors of their own in the child");
#endif
        DataFolder folder;
        const QByteArray original = folder.bytes();
        {
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type a"_s));
            QVERIFY(child.run(u"save"_s));
            // What the save's end left for the writer (the old journal closed, other names
            // removed) is done before the descriptors are counted.
            QVERIFY(child.run(u"written"_s));
            // The journal after a save starts from the area's text: one descriptor more for it,
            // none for its folder.
            QVERIFY(limitDescriptors(child.pid(), limitLeaving(child.pid(), 1)));
            QVERIFY(child.run(u"type b"_s));
            QVERIFY(child.run(u"written"_s));
            QVERIFY(child.waitForBox(u"開けるファイルの数が限度に達しています"_s));
            QVERIFY(limitDescriptors(child.pid(), 1024));
            QVERIFY(child.run(u"type c"_s));
            QVERIFY(child.run(u"written"_s));
            QCOMPARE(child.boxes().size(), 1);
            child.kill();
        }
        restoreAndSave(folder);
        QCOMPARE(folder.bytes(), original + "abc");
    }

    // Another user's journal or lock under this database's name: never read, moved or removed;
    // this user journals beside it, and is told whose file is whose.
    void anotherUsersJournalIsLeftAlone_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::addColumn<bool>("lock");
        QTest::newRow("journal") << true << false;
        QTest::newRow("lock") << false << true;
        QTest::newRow("both") << true << true;
    }

    void anotherUsersJournalIsLeftAlone()
    {
        QFETCH(bool, journal);
        QFETCH(bool, lock);
        if (::geteuid() != 0)
            QSKIP("needs root to give a file to the user nobody");
        DataFolder folder;
        const QByteArray original = folder.bytes();
        runThenKill(folder, {u"type q"_s, u"written"_s}, m_state.path());
        if (QTest::currentTestFailed())
            return;
        const QString named = journalOf(folder);
        QStringList theirs;
        if (journal)
            theirs += named;
        if (lock)
            theirs += named + u".lock"_s;
        QMap<QString, QByteArray> before;
        for (const QString& path : theirs) {
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            before[path] = readAll(path);
        }
        const QString own = data::ownJournalPath(named);
        for (int run = 0; run < 2; ++run) {
            Child child(folder, m_state.path(), "yes");
            const QStringList said = child.until(u"shown"_s);
            QCOMPARE(said.last(), u"shown"_s);
            const QStringList notice = said.filter(u"question 復元用の記録"_s);
            QCOMPARE(notice.size(), 1);
            for (const QString& path : theirs)
                QVERIFY2(notice.first().contains(path + u" は他のユーザー（nobody）のファイル"_s),
                         qPrintable(notice.first()));
            QVERIFY(notice.first().contains(u"このユーザーの記録は %1 に残します"_s.arg(own)));
            // The user's own journal is offered.
            const bool offered = run == 1 || !journal;
            QCOMPARE(said.filter(u"question 復元確認"_s).size(), int(offered));
            QCOMPARE(child.journalLine(), offered ? u"journal restored"_s : u"journal on"_s);
            if (run == 0) {
                QVERIFY(child.run(u"end"_s));
                QVERIFY(child.run(u"type a"_s));
                QVERIFY(child.run(u"written"_s));
                QVERIFY(QFileInfo::exists(own));
            } else {
                QVERIFY(child.run(u"save"_s));
                QVERIFY(child.run(u"written"_s));
                QVERIFY(!QFileInfo::exists(own));
            }
            child.kill();
            for (const QString& path : theirs) {
                QCOMPARE(readAll(path), before[path]);
                QCOMPARE(QFileInfo(path).ownerId(), 65534u);
            }
        }
        // The journal of the very first run, given away, is the other user's now; only a lock
        // given away leaves it this user's, to be offered.
        QCOMPARE(folder.bytes(), journal ? original + "a" : "q" + original + "a");
    }

    // Undo and redo of a large paste, over and over: the journal starts again from the text
    // instead of growing with every step.
    void theJournalStaysBounded()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        constexpr int kPaste = 2 << 20;
        qint64 largest = 0;
        const auto look = [&] { largest = qMax(largest, QFileInfo(journalOf(folder)).size()); };
        {
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"paste %1"_s.arg(kPaste)));
            for (int i = 0; i < 40; ++i) {
                QVERIFY(child.run(u"undo"_s));
                QVERIFY(child.run(u"written"_s));
                look();
                QVERIFY(child.run(u"redo"_s));
                QVERIFY(child.run(u"written"_s));
                look();
            }
            QVERIFY(child.run(u"type z"_s));
            QVERIFY(child.run(u"written"_s));
            look();
            QVERIFY(child.boxes().isEmpty());
            child.kill();
        }
        qInfo("largest journal: %lld bytes, for a text of %lld bytes", largest,
              qint64(original.size() + kPaste + 1));
        QVERIFY(largest < 4 * (original.size() + kPaste) + (16 << 20) + 2 * kPaste);
        restoreAndSave(folder);
        QByteArray pasted = QByteArray("pasted line\r\n").repeated(kPaste / 13 + 1);
        pasted.truncate(kPaste);
        QCOMPARE(folder.bytes(), original + pasted + "z");
    }

    // The program folder renamed after a crash: its journal is found by the file itself and
    // offered; a journal whose database is nowhere is told of and kept, never deleted.
    void aMovedProgramFoldersJournalIsFound()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        runThenKill(folder, {u"end"_s, u"type abc"_s, u"written"_s}, m_state.path());
        if (QTest::currentTestFailed())
            return;
        const QString before = folder.database();
        const QByteArray lostBytes = journalBytes(u"/nowhere/special_db.txt"_s, "lost");
        const QString lost = journals() + u'/' + data::journalFileName(u"/nowhere"_s);
        {
            QFile file(lost);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lostBytes) == lostBytes.size());
        }
        const QString moved = folder.path() + u"-moved"_s;
        QVERIFY(QDir().rename(folder.path(), moved));
        // Put back for the folder's own clean-up, whatever happens.
        const auto back = qScopeGuard([&] { QDir().rename(moved, folder.path()); });
        {
            Child child(moved, m_state.path(), "yes");
            const QStringList said = child.until(u"shown"_s);
            QCOMPARE(said.last(), u"shown"_s);
            const QStringList notice = said.filter(u"見つからないため"_s);
            QCOMPARE(notice.size(), 1);
            QVERIFY(notice.first().contains(u"/nowhere/special_db.txt"_s));
            const QStringList question = said.filter(u"question 復元確認 / 前回"_s);
            QCOMPARE(question.size(), 1);
            QVERIFY2(question.first().contains(u"移動または名前の変更の前の %1 で"_s.arg(before)),
                     qPrintable(question.first()));
            QCOMPARE(child.journalLine(), u"journal restored"_s);
            QVERIFY(child.run(u"save"_s));
            QVERIFY(child.run(u"written"_s));
            child.kill();
        }
        QCOMPARE(readAll(moved + u"/special_db.txt"_s), original + "abc");
        // Only the journal of nowhere is left, kept aside with its bytes.
        const QStringList left = journalFiles();
        QCOMPARE(left.size(), 1);
        QVERIFY(!data::isLiveJournalName(left.first()));
        QCOMPARE(readAll(journals() + u'/' + left.first()), lostBytes);
        // Told once: the next start says nothing of it.
        Child again(moved, m_state.path(), "yes");
        QVERIFY(again.until(u"shown"_s).filter(u"question"_s).isEmpty());
    }

    // No second thread to be had at the start after a crash (the user's limit of processes
    // reached): the journal is still offered, the user is told once that no new one is kept,
    // and the save still ends the old one.
    void noThreadStillOffersAndEnds()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the editor as nobody, whose limit holds");
        DataFolder folder;
        const QByteArray original = folder.bytes();
        QTemporaryDir state;
        QVERIFY(giveToNobody(folder.path()) && giveToNobody(state.path()));
        const QString journal =
            state.filePath(u"oskel-editor/journals/"_s) + data::journalFileName(folder.database());
        runThenKill(folder, {u"end"_s, u"type a"_s, u"written"_s}, state.path(), asNobody());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFileInfo::exists(journal));
        {
            // Qt 6.4's Fusion style scales its frames' pixmaps on a pool of threads and waits
            // for them forever when none can be had; the plain style paints in one.
            Child child(folder.path(), state.path(), "yes", asNobody(1),
                        {u"-style"_s, u"windows"_s});
            const QStringList said = child.until(u"shown"_s);
            QVERIFY2(said.last() == u"shown"_s, qPrintable(said.join(u'\n')));
            QCOMPARE(said.filter(u"question 復元確認"_s).size(), 1);
            QCOMPARE(child.journalLine(), u"journal restored"_s);
            QVERIFY(child.waitForBox(u"新しいスレッドを作れません"_s));
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type b"_s));
            QVERIFY(child.run(u"save"_s));
            QCOMPARE(child.boxes().size(), 2);
            child.kill();
        }
        QCOMPARE(folder.bytes(), original + "ab");
        QVERIFY(!QFileInfo::exists(journal));
    }
};
EDITOR_TEST(JournalUnixTest)

#include "tst_journal_unix.moc"
