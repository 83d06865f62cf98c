// Saving on an administrator's worst day: a full disk, a file-size limit, memory that runs out
// after start-up, a file with an access list, a save killed before its rename, another program
// writing the file while it is saved. The editor's classes in a process of their own
// (journal_child, set up as the program sets itself up), typed into and saved with Ctrl+W; then
// the bytes on the disk are compared and the process must still answer. Linux only: the disk is
// a small tmpfs the test mounts itself (as root), and the limits are the system's.

#include "faults/child_process.h"
#include "faults/editor_process.h"
#include "faults/syscall_hold.h"
#include "faults/tmpfs_folder.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// A made-up script database of exactly `size` bytes: comment lines, the last one cut off.
QByteArray database(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + 64);
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "// line " + QByteArray::number(line) + " of a made-up database\r\n";
    bytes.truncate(qsizetype(size));
    return bytes;
}

// A small disk for one case.
class SmallDisk : public TmpfsFolder {
public:
    explicit SmallDisk(qint64 bytes)
        : TmpfsFolder("size=" + QByteArray::number(bytes) + ",mode=0755")
    {
    }

    // Takes every byte that is left, down to the last one a write will still take.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(filePath(u"filler"_s)).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray zeros(int(kMiB), '\0');
        for (qsizetype piece = zeros.size(); piece > 0; piece /= 16) {
            while (::write(fd, zeros.constData(), size_t(piece)) > 0) {
            }
            if (errno != ENOSPC)
                break;
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
};

// The road's item and skill files and a special_db.txt of the case's own in `folder`.
bool makeDataFolder(const QString& folder, const QByteArray& databaseBytes)
{
    const QDir road(QStringLiteral(FIXTURE_DIR "/road"));
    for (const QString& name : road.entryList(QDir::Files))
        if (!name.startsWith(u"expected"_s) && name != u"special_db.txt"_s &&
            !QFile::copy(road.filePath(name), folder + u'/' + name))
            return false;
    return writeFile(folder + u"/special_db.txt"_s, databaseBytes);
}

// A second name for special_db.txt: a new file under the one name would leave the other on the
// old text, so the save writes the file in place.
bool forceInPlace(const QString& folder)
{
    return ::link(QFile::encodeName(folder + u"/special_db.txt"_s).constData(),
                  QFile::encodeName(folder + u"/special_db.link"_s).constData()) == 0;
}

// journal_child on a folder: commands in, what it says out.
class Child {
public:
    Child(const QString& folder, const QString& state, const std::function<void()>& inChild = {})
    {
        QProcessEnvironment environment = ChildProcess::environment(state);
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        m_process.start({folder, u"no"_s}, environment, inChild);
    }

    // The lines said up to the one that starts with `prefix`, that line last; "(gone)" or
    // "(no answer)" last when there is none.
    QStringList until(const QString& prefix, int timeoutMs = 60000)
    {
        QStringList said;
        const QDeadlineTimer deadline(timeoutMs);
        while (const std::optional<QString> line = m_process.nextLine(deadline)) {
            said << *line;
            if (line->startsWith(prefix))
                return said;
        }
        return said << (m_process.isRunning() ? u"(no answer)"_s : u"(gone)"_s);
    }

    // Runs a command; what was said meanwhile, "done COMMAND" last when it ran.
    QStringList run(const QString& command)
    {
        m_process.send(command);
        return until(u"done "_s + command.section(u' ', 0, 0));
    }

    // Once the window is shown, "x" typed at the end and Ctrl+W: what was said meanwhile,
    // "done save" last when every step ran.
    QStringList typeAtEndAndSave()
    {
        QStringList said = until(u"shown"_s);
        if (said.last() != u"shown"_s)
            return said;
        for (const QString& command : {u"end"_s, u"type x"_s}) {
            said = run(command);
            if (!said.last().startsWith(u"done"_s))
                return said;
        }
        return run(u"save"_s);
    }

    // A command whose end is not waited for.
    void send(const QString& command) { m_process.send(command); }
    void kill() { m_process.kill(); }

    // Whether it still answers, and whether its area holds unsaved edits.
    std::optional<bool> modified()
    {
        const QStringList said = run(u"modified"_s);
        const QStringList answer = said.filter(QRegularExpression(u"^modified [01]$"_s));
        if (answer.isEmpty() || !said.last().startsWith(u"done"_s))
            return std::nullopt;
        return answer.last().endsWith(u'1');
    }

    qint64 processId() const { return m_process.processId(); }

private:
    ChildProcess m_process;
};

QString messageOf(const QStringList& said, const QString& title)
{
    const QStringList found = said.filter(QRegularExpression(u"^question "_s + title + u" / "_s));
    return found.isEmpty() ? QString() : found.first();
}

// The process's address space now, in bytes.
qint64 addressSpace(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

enum class Way { Rename, InPlace };

// Every name in `folder`, hidden ones, folders and links among them.
QStringList everyName(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a save the rename way leaves beside the file when it is killed after the new file got
// its temporary name and before the rename: QSaveFile's name.
bool isTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(u"^special_db\\.txt\\.[A-Za-z]{6}$"_s);
    return pattern.match(name).hasMatch();
}

} // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        if (::geteuid() != 0)
            QSKIP("mounting a small disk of its own needs root, as CI runs");
    }

    // On a disk that is full to the last byte, a save that needs more room says so and leaves
    // every old byte, whichever way it writes; one that fits in the room the file already has
    // writes all of the new text. Sizes around the page and the buffer of a file.
    void fullDisk_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<Way>("way");
        const qint64 sizes[] = {0, 1, 4095, 4096, 16 * 1024, 64 * 1024, 8 * 1000 * 1000};
        for (const qint64 size : sizes) {
            QTest::addRow("%lld bytes, rename", size) << size << Way::Rename;
            QTest::addRow("%lld bytes, in place", size) << size << Way::InPlace;
        }
    }
    void fullDisk()
    {
        QFETCH(qint64, size);
        QFETCH(Way, way);
        SmallDisk disk(16 * kMiB);
        QVERIFY(disk.isMounted());
        const QByteArray old = database(size);
        QVERIFY(makeDataFolder(disk.path(), old));
        if (way == Way::InPlace)
            QVERIFY(forceInPlace(disk.path()));
        QStringList names = QDir(disk.path()).entryList(QDir::Files) << u"filler"_s;
        names.sort();
        QVERIFY(disk.fill());

        Child child(disk.path(), m_state.path());
        const QStringList said = child.typeAtEndAndSave();
        QCOMPARE(said.last(), u"done save"_s);
        // Written by the save's worker, whose failure the window still tells.
        QVERIFY(said.contains(u"saving"_s));
        const std::optional<bool> modified = child.modified();
        QVERIFY2(modified, "the editor no longer answers");

        const QByteArray now = readAll(disk.filePath(u"special_db.txt"_s));
        const QString error = messageOf(said, u"保存エラー"_s);
        // Only a text that stays within the pages the file already holds can be written.
        const bool fits = way == Way::InPlace && size % 4096 != 0;
        if (fits) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(now, old + "x");
            QCOMPARE(*modified, false);
        } else {
            QVERIFY2(error.contains(u"No space left on device"_s), qPrintable(said.join(u'\n')));
            QCOMPARE(now.size(), old.size());
            QVERIFY(now == old);
            QCOMPARE(*modified, true);
        }
        // Nothing half-written left beside it.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), names);
    }

    // Under the user's file-size limit (ulimit -f) below the database's size, writing past it
    // fails instead of ending the process: the journal says once that it cannot keep its
    // record, a save says why it failed, in the same words whichever way it writes, and the
    // file keeps its old bytes, also when the save wrote in place over the limit's first bytes
    // already.
    void fileSizeLimit_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("rename") << Way::Rename;
        QTest::newRow("in place") << Way::InPlace;
    }
    void fileSizeLimit()
    {
        QFETCH(Way, way);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray old = database(64 * 1024);
        QVERIFY(makeDataFolder(folder.path(), old));
        if (way == Way::InPlace)
            QVERIFY(forceInPlace(folder.path()));
        QTemporaryDir state;
        QVERIFY(state.isValid());

        Child child(folder.path(), state.path(), [] {
            const rlimit limit{16 * 1024, 16 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
        // At the start, the first byte changes: a write in place begins at once.
        QCOMPARE(child.run(u"delete"_s).last(), u"done delete"_s);
        // The journal's base is the whole file, past the limit.
        const QStringList notice = child.until(u"question 復元用の記録"_s);
        QVERIFY2(notice.last().contains(u"編集内容を復元するための記録を残せません"_s),
                 qPrintable(notice.join(u'\n')));
        const QStringList said = child.run(u"save"_s);
        QCOMPARE(said.last(), u"done save"_s);
        QVERIFY(said.contains(u"saving"_s));
        QVERIFY2(messageOf(said, u"保存エラー"_s)
                     .contains(u"ディスクの空き容量などが足りません（File too large）"_s),
                 qPrintable((notice + said).join(u'\n')));
        QCOMPARE(child.modified(), std::optional<bool>(true));
        QVERIFY(readAll(folder.filePath(u"special_db.txt"_s)) == old);
    }

    // Memory runs short after start-up (the limit of address space lowered under the running
    // editor, as a busy machine would leave it): the journal's base and the in-place save's
    // look at the old bytes take a piece at a time; where even the encoded text cannot be had,
    // the save says so and the area keeps the text.
    void memoryRunsShort_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("saves");
        QTest::newRow("room for half the file, rename") << Way::Rename << 0.5 << false;
        QTest::newRow("room for half the file, in place") << Way::InPlace << 0.5 << false;
        QTest::newRow("room for the encoded text, in place") << Way::InPlace << 1.6 << true;
    }
    void memoryRunsShort()
    {
        if (kAddressSanitizer)
            QSKIP("the address space cannot be limited under AddressSanitizer");
        QFETCH(Way, way);
        QFETCH(double, room);
        QFETCH(bool, saves);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const qint64 size = 32 * kMiB;
        const QByteArray old = database(size);
        QVERIFY(makeDataFolder(folder.path(), old));
        if (way == Way::InPlace)
            QVERIFY(forceInPlace(folder.path()));
        QTemporaryDir state;
        QVERIFY(state.isValid());

        Child child(folder.path(), state.path());
        QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
        const qint64 pid = child.processId();
        const qint64 limit = addressSpace(pid) + qint64(double(size) * room);
        const rlimit lowered{rlim_t(limit), rlim_t(limit)};
        QVERIFY(::prlimit(pid_t(pid), RLIMIT_AS, &lowered, nullptr) == 0);

        QCOMPARE(child.run(u"end"_s).last(), u"done end"_s);
        QCOMPARE(child.run(u"type x"_s).last(), u"done type"_s);
        const QStringList written = child.run(u"written"_s);
        QCOMPARE(written.last(), u"done written"_s);
        QVERIFY2(messageOf(written, u"復元用の記録"_s).isEmpty(), qPrintable(written.join(u'\n')));
        const QStringList said = child.run(u"save"_s);
        QCOMPARE(said.last(), u"done save"_s);
        const QString error = messageOf(said, u"保存エラー"_s);
        QCOMPARE(child.modified(), std::optional<bool>(!saves));
        const QByteArray now = readAll(folder.filePath(u"special_db.txt"_s));
        if (saves) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(now == old + "x");
        } else {
            QVERIFY2(error.contains(u"メモリが足りません"_s), qPrintable(said.join(u'\n')));
            QVERIFY(now == old);
        }
    }

    // A file with an access list and extended attributes, saved the rename way, keeps them: the
    // user the list names may still write, and the group keeps its own rights, not the mask.
    void accessListAndAttributesKept()
    {
        if (QStandardPaths::findExecutable(u"setfacl"_s).isEmpty())
            QSKIP("setfacl (Debian package acl) is not installed");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray old = database(1000);
        QVERIFY(makeDataFolder(folder.path(), old));
        const QString file = folder.filePath(u"special_db.txt"_s);
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(QProcess::execute(u"setfacl"_s, {u"-m"_s, u"u:nobody:rw"_s, file}), 0);
        const QByteArray name = QFile::encodeName(file);
        QVERIFY(::setxattr(name.constData(), "user.origin", "made-up", 7, 0) == 0);
        const auto accessList = [&file] {
            QProcess getfacl;
            getfacl.start(u"getfacl"_s, {u"-c"_s, file});
            getfacl.waitForFinished(10000);
            return QString::fromUtf8(getfacl.readAllStandardOutput());
        };
        const QString before = accessList();
        QVERIFY2(before.contains(u"user:nobody:rw-"_s) && before.contains(u"group::r--"_s),
                 qPrintable(before));

        Child child(folder.path(), m_state.path());
        const QStringList said = child.typeAtEndAndSave();
        QCOMPARE(said.last(), u"done save"_s);
        QVERIFY2(messageOf(said, u"保存エラー"_s).isEmpty(), qPrintable(said.join(u'\n')));
        QCOMPARE(readAll(file), old + "x");
        QCOMPARE(accessList(), before);
        char value[16] = {};
        QCOMPARE(::getxattr(name.constData(), "user.origin", value, sizeof value), ssize_t(7));
        QCOMPARE(QByteArray(value), "made-up"_ba);
    }

    // A save killed between QSaveFile's link of the new file under a temporary name and its
    // rename (held there by strace) leaves that name beside the database. The next save removes
    // it, and nothing else: not a name of another pattern, another user's file, a folder, a
    // link, a file with a second name.
    void strayOfAKilledSaveGoes()
    {
        if (!SyscallHold::available())
            QSKIP("strace (Debian package strace) is not installed");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray old = database(64 * 1024);
        QVERIFY(makeDataFolder(folder.path(), old));
        const auto path = [&folder](const char16_t* name) {
            return folder.filePath(QString::fromUtf16(name));
        };
        const QByteArray notOurs = "not the editor's\n"_ba;
        for (const char16_t* name :
             {u"special_db.txt.AbCdE", u"special_db.txt.AbCdEfG", u"special_db.txt.AbC1Ef",
              u"special_db.txt.AbC_Ef", u"special_db.txtAbCdEf", u"special_db.bak.AbCdEf",
              u"Special_db.txt.AbCdEf", u"special_db.txt.NoBoDy", u"kept.txt", u"two names.txt"})
            QVERIFY(writeFile(path(name), notOurs));
        const QByteArray nobody = QFile::encodeName(path(u"special_db.txt.NoBoDy"));
        QVERIFY(::chown(nobody.constData(), 65534, 65534) == 0);
        QVERIFY(QDir(folder.path()).mkdir(u"special_db.txt.FoLdEr"_s));
        QVERIFY(QFile::link(path(u"kept.txt"), path(u"special_db.txt.LiNkEd")));
        QVERIFY(::link(QFile::encodeName(path(u"two names.txt")).constData(),
                       QFile::encodeName(path(u"special_db.txt.TwOnMs")).constData()) == 0);
        const QStringList names = everyName(folder.path());
        QTemporaryDir state;
        QVERIFY(state.isValid());

        QStringList left;
        {
            Child child(folder.path(), state.path());
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QCOMPARE(child.run(u"end"_s).last(), u"done end"_s);
            QCOMPARE(child.run(u"type x"_s).last(), u"done type"_s);
            QCOMPARE(child.run(u"written"_s).last(), u"done written"_s);
            // The first link tries the database's own name, which is taken; the second makes
            // the temporary name, which the rename would then move over the database.
            SyscallHold hold;
            QVERIFY2(hold.attach(
                         child.processId(),
                         {.names = u"linkat"_s, .at = SyscallHold::At::Exit, .nth = 2, .path = {}}),
                     hold.said().constData());
            child.send(u"save"_s);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    left = everyName(folder.path());
                    for (const QString& name : names)
                        left.removeOne(name);
                    return !left.isEmpty();
                },
                30000));
            child.kill();
        }
        QCOMPARE(left.size(), 1);
        QVERIFY2(isTemporaryName(left.first()), qPrintable(left.first()));
        QVERIFY(readAll(path(u"special_db.txt")) == old);
        QStringList withStray = names + left;
        withStray.sort();
        QCOMPARE(everyName(folder.path()), withStray);

        Child again(folder.path(), state.path());
        const QStringList said = again.typeAtEndAndSave();
        QCOMPARE(said.last(), u"done save"_s);
        QVERIFY2(messageOf(said, u"保存エラー"_s).isEmpty(), qPrintable(said.join(u'\n')));
        QVERIFY(readAll(path(u"special_db.txt")) == old + "x");
        QCOMPARE(everyName(folder.path()), names);
        QCOMPARE(readAll(path(u"special_db.txt.NoBoDy")), notOurs);
        QCOMPARE(readAll(path(u"special_db.txt.LiNkEd")), notOurs);
        QCOMPARE(readAll(path(u"special_db.txt.TwOnMs")), notOurs);
    }

    // Another program writes special_db.txt while a save is on its way, after the look at the
    // file that starts the save (the save held by strace where it asks whether the folder can
    // take a new file): 上書き確認 still asks before the new text replaces the other program's,
    // and its いいえ keeps that program's bytes and nothing else beside them.
    void outsideWriteDuringTheSave_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("rename") << Way::Rename;
        QTest::newRow("in place") << Way::InPlace;
    }
    void outsideWriteDuringTheSave()
    {
        if (!SyscallHold::available())
            QSKIP("strace (Debian package strace) is not installed");
        QFETCH(Way, way);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray old = database(64 * 1024);
        QVERIFY(makeDataFolder(folder.path(), old));
        if (way == Way::InPlace)
            QVERIFY(forceInPlace(folder.path()));
        const QString file = folder.filePath(u"special_db.txt"_s);
        const QStringList names = everyName(folder.path());
        QTemporaryDir state;
        QVERIFY(state.isValid());

        Child child(folder.path(), state.path());
        QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
        QCOMPARE(child.run(u"end"_s).last(), u"done end"_s);
        QCOMPARE(child.run(u"type x"_s).last(), u"done type"_s);
        QCOMPARE(child.run(u"written"_s).last(), u"done written"_s);
        SyscallHold hold;
        QVERIFY2(
            hold.attach(child.processId(), {.names = u"faccessat,faccessat2"_s,
                                            .at = SyscallHold::At::Entry,
                                            .nth = 0,
                                            .path = QFileInfo(folder.path()).canonicalFilePath()}),
            hold.said().constData());
        child.send(u"save"_s);
        QVERIFY(hold.waitUntilHeld());
        const QByteArray outside = old + "// another program's line\r\n";
        QVERIFY(writeFile(file, outside));
        hold.release();
        const QStringList said = child.until(u"done save"_s);
        QCOMPARE(said.last(), u"done save"_s);
        QVERIFY2(!messageOf(said, u"上書き確認"_s).isEmpty(), qPrintable(said.join(u'\n')));
        QVERIFY(readAll(file) == outside);
        QCOMPARE(child.modified(), std::optional<bool>(true));
        QCOMPARE(everyName(folder.path()), names);
    }

private:
    QTemporaryDir m_state;
};

EDITOR_TEST(SaveFaultsTest)

#include "tst_save_faults_unix.moc"
