// Linux only: what a save keeps of the file (owner, group, mode, inode, hard and symbolic links)
// and how it fails (a full disk by RLIMIT_FSIZE, another user by seteuid) are asked of the
// system by POSIX calls. The cases any platform has stand in tst_script_database.cpp.

#include "app/database_file.h"
#include "app/test_files.h"
#include "support/memory_original_area.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Files written by this process stop growing at `bytes`, and the write then fails with EFBIG
// instead of the signal ending the process: a full disk, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The normal user the shared-folder cases save as when the test runs as root.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 65533;

// Root turned into the user nobody for the scope where `wanted`, by the effective ids alone,
// so that the scope's end gives root back. A process that is not root stays what it is.
class AsNobody {
public:
    explicit AsNobody(bool wanted)
    {
        if (!wanted || ::geteuid() != 0)
            return;
        m_switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        // Still root where the user could not be taken: the group back, and the case skips.
        if (!m_switched)
            (void)::setegid(0);
    }
    ~AsNobody()
    {
        if (m_switched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("could not become root again");
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    bool switched() const { return m_switched; }

private:
    bool m_switched = false;
};

struct FileStatus {
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

FileStatus fileStatus(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_ino, status.st_uid, status.st_gid, status.st_mode};
}

// `name` becomes another name of `file`.
void hardLink(const QString& file, const QString& name)
{
    QVERIFY2(::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0,
             qPrintable(name));
}

void changeOwner(const QString& path, uid_t owner, gid_t group)
{
    QVERIFY2(::chown(QFile::encodeName(path).constData(), owner, group) == 0, qPrintable(path));
}

void changeMode(const QString& path, mode_t mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode) == 0, qPrintable(path));
}

// Whose the saved file is and who saves it, beyond a plain file of the saver's own.
enum class Setting { Plain, OtherLink, FolderNotWritable, OtherUsersFileByRoot, OtherUsersFile };

} // namespace

class ScriptDatabaseSaveUnixTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder.emplace();
        m_path = m_folder->filePath(u"special_db.txt"_s);
        m_area.emplace();
        m_messages.emplace();
        m_database.emplace(m_folder->path());
    }

    // A folder a case made read-only is still removed with its files.
    void cleanup() { ::chmod(QFile::encodeName(m_folder->path()).constData(), 0700); }

    void keepsThePermissions_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::newRow("owner and group read, owner write")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QTest::newRow("everyone reads and writes")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                   QFile::ReadOther | QFile::WriteOther);
    }

    void keepsThePermissions()
    {
        QFETCH(int, permissions);
        writeFile(m_path, "old"_ba);
        QVERIFY(QFile::setPermissions(m_path, QFile::Permissions(permissions)));
        m_area->load(u"new"_s);
        QVERIFY(m_database->save(*m_area, *m_messages));
        QCOMPARE(readFile(m_path), "new"_ba);
        const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(m_path) & unixBits, QFile::Permissions(permissions));
    }

    // The text reaches every name of the file, and the file stays whose it was, with its mode;
    // only a plain file is replaced by a new one (another inode), and nothing is left beside it.
    void keepsTheFileWhatItWas_data()
    {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("plain file") << Setting::Plain << true;
        QTest::newRow("another hard link") << Setting::OtherLink << false;
        QTest::newRow("folder not writable, file writable") << Setting::FolderNotWritable << false;
        QTest::newRow("root saves another user's file") << Setting::OtherUsersFileByRoot << true;
        QTest::newRow("a user saves another user's file") << Setting::OtherUsersFile << false;
    }

    void keepsTheFileWhatItWas()
    {
        QFETCH(Setting, setting);
        QFETCH(bool, renamed);
        const bool root = ::geteuid() == 0;
        writeFile(m_path, "item 1\r\n\told\r\n"_ba);
        const QString otherLink = m_folder->filePath(u"other_name.txt"_s);
        bool asNobody = false;
        switch (setting) {
        case Setting::Plain:
            break;
        case Setting::OtherLink:
            hardLink(m_path, otherLink);
            break;
        case Setting::FolderNotWritable:
            // A shared data folder: the file made writable for its group, the folder not.
            if (root) {
                changeOwner(m_path, 0, kNobody);
                changeMode(m_path, 0664);
                asNobody = true;
            }
            changeMode(m_folder->path(), 0555);
            break;
        case Setting::OtherUsersFileByRoot:
            if (!root)
                QSKIP("only root can hand a file to another user");
            changeOwner(m_path, kNobody, kNobody);
            changeMode(m_path, 0640);
            break;
        case Setting::OtherUsersFile:
            // Writable for nobody through its group, in nobody's own folder: a new file could
            // be made there, but nobody cannot give it to the old file's owner.
            if (!root)
                QSKIP("needs root to set up a file of another user");
            changeOwner(m_folder->path(), kNobody, kNobody);
            changeOwner(m_path, kOtherUser, kNobody);
            changeMode(m_path, 0664);
            asNobody = true;
            break;
        }
        const FileStatus before = fileStatus(m_path);
        const QStringList names = entries(m_folder->path());
        m_area->load(u"item 1\r\n\tnew\r\n"_s);
        m_area->append(QString());

        bool saved = false;
        {
            const AsNobody nobody(asNobody);
            if (asNobody && !nobody.switched())
                QSKIP("cannot switch to the user nobody (65534) to save as a normal user");
            saved = m_database->save(*m_area, *m_messages);
        }
        QVERIFY(m_messages->shown.isEmpty());
        QVERIFY(saved);
        QVERIFY(!m_area->isModified());
        QCOMPARE(readFile(m_path), "item 1\r\n\tnew\r\n"_ba);
        if (setting == Setting::OtherLink)
            QCOMPARE(readFile(otherLink), "item 1\r\n\tnew\r\n"_ba);
        const FileStatus after = fileStatus(m_path);
        QCOMPARE(after.inode != before.inode, renamed);
        QCOMPARE(after.owner, before.owner);
        QCOMPARE(after.group, before.group);
        QCOMPARE(after.mode, before.mode);
        QCOMPARE(entries(m_folder->path()), names);
    }

    // The links stay links, and the text goes where they lead; a file with another hard link
    // is written in place, where the link leads as well. What a killed save left goes from
    // where it wrote, beside the file the links lead to; the same name beside the link is no
    // save's.
    void writesThroughASymbolicLink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("chain");
        QTest::addColumn<bool>("otherLink");
        QTest::newRow("to an existing file") << true << false << false;
        QTest::newRow("to a file not yet written") << false << false << false;
        QTest::newRow("through a chain to a file not yet written") << false << true << false;
        QTest::newRow("to a file with another hard link") << true << false << true;
    }

    void writesThroughASymbolicLink()
    {
        QFETCH(bool, targetExists);
        QFETCH(bool, chain);
        QFETCH(bool, otherLink);
        QVERIFY(QDir(m_folder->path()).mkdir(u"game"_s));
        const QString target = m_folder->filePath(u"game/real_db.txt"_s);
        const QString hop = m_folder->filePath(u"game/hop.txt"_s);
        const QString other = m_folder->filePath(u"game/other_name.txt"_s);
        if (targetExists)
            writeFile(target, "old"_ba);
        if (otherLink)
            hardLink(target, other);
        if (chain)
            QVERIFY(QFile::link(u"real_db.txt"_s, hop));
        QVERIFY(QFile::link(chain ? u"game/hop.txt"_s : u"game/real_db.txt"_s, m_path));
        const QString stray = m_folder->filePath(u"game/real_db.txt.LeFtOv"_s);
        const QString besideTheLink = m_folder->filePath(u"special_db.txt.LeFtOv"_s);
        writeFile(stray, "left"_ba);
        writeFile(besideTheLink, "left"_ba);
        m_area->load(u"new"_s);

        QVERIFY(m_database->save(*m_area, *m_messages));
        QVERIFY(!QFileInfo::exists(stray));
        QCOMPARE(readFile(besideTheLink), "left"_ba);
        QVERIFY(QFileInfo(m_path).isSymLink());
        QCOMPARE(QFileInfo(m_path).symLinkTarget(), chain ? hop : target);
        if (chain)
            QCOMPARE(QFileInfo(hop).symLinkTarget(), target);
        QCOMPARE(readFile(target), "new"_ba);
        if (otherLink)
            QCOMPARE(readFile(other), "new"_ba);
    }

    void failureKeepsEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("folder removed") << u"folder removed"_s;
        QTest::newRow("directory in the file's place") << u"directory"_s;
        QTest::newRow("disk full") << u"disk full"_s;
        // Written in place for another hard link: a longer text finds the disk full before the
        // first byte, a shorter one past the limit is cut short after thousands of them.
        QTest::newRow("disk full, in place") << u"disk full, in place"_s;
        QTest::newRow("cut short in the middle, in place") << u"cut short, in place"_s;
    }

    void failureKeepsEverythingAsItWas()
    {
        QFETCH(QString, way);
        const bool inPlace = way.endsWith(u", in place"_s);
        const bool cutShort = way.startsWith(u"cut short"_s);
        const QByteArray old = "item 1\r\n\told\r\n"_ba + QByteArray(cutShort ? 12000 : 0, 'o');
        writeFile(m_path, old);
        const QString otherLink = m_folder->filePath(u"other_name.txt"_s);
        if (inPlace)
            hardLink(m_path, otherLink);
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        if (cutShort) {
            m_area->setSelection(0, m_area->length());
            m_area->type(QString(8000, u'x'));
        } else {
            // Larger than any write buffer, so that the limit bites in the middle of the data.
            m_area->append(QString(40000, u'x'));
        }
        const QString text = m_area->text();

        bool saved = true;
        if (way == u"folder removed"_s) {
            QVERIFY(m_folder->remove());
            saved = m_database->save(*m_area, *m_messages);
            QVERIFY(!QFileInfo::exists(m_folder->path()));
        } else if (way == u"directory"_s) {
            QVERIFY(QFile::remove(m_path));
            QVERIFY(QDir(m_folder->path()).mkdir(u"special_db.txt"_s));
            saved = m_database->save(*m_area, *m_messages);
            QVERIFY(QFileInfo(m_path).isDir());
            QCOMPARE(entries(m_path), QStringList());
        } else {
            {
                const FileSizeLimit limit(4096);
                saved = m_database->save(*m_area, *m_messages);
            }
            QCOMPARE(readFile(m_path), old);
        }
        QVERIFY(!saved);
        if (inPlace) {
            QCOMPARE(readFile(otherLink), old);
            QCOMPARE(entries(m_folder->path()),
                     (QStringList{u"other_name.txt"_s, u"special_db.txt"_s}));
        } else if (QFileInfo::exists(m_folder->path())) {
            QCOMPARE(entries(m_folder->path()), QStringList{u"special_db.txt"_s});
        }

        QCOMPARE(m_messages->shown.size(), 1);
        const ui::Message& error = m_messages->shown.first();
        QCOMPARE(error.title, u"保存エラー"_s);
        QCOMPARE(error.icon, ui::MessageIcon::Error);
        QCOMPARE(error.buttons, ui::MessageButtons::Ok);
        const QStringList lines = error.prompt.split(u"\r\n"_s);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"special_db.txt を保存出来ませんでした"_s);
        // Said in Japanese, with the system's own words in brackets.
        QVERIFY2(lines[1].front().unicode() >= 0x3000 && lines[1].endsWith(u'）'),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], u"オリジナルエリアの内容は保存前のまま残っています"_s);

        QCOMPARE(m_area->text(), text);
        QVERIFY(m_area->isModified());
    }

    void readOnlyFileForANormalUser()
    {
        if (geteuid() == 0)
            QSKIP("root writes a read-only file; the other failures cover the dialog");
        writeFile(m_path, "old"_ba);
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner));
        m_area->load(u"new"_s);
        QVERIFY(!m_database->save(*m_area, *m_messages));
        QCOMPARE(readFile(m_path), "old"_ba);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().title, u"保存エラー"_s);
    }

    // A file made unreadable after the load cannot be shown unchanged: the save asks, as for a
    // changed one, rather than refusing without a word or overwriting without one.
    void unreadableFileStillAsks_data()
    {
        QTest::addColumn<ui::MessageAnswer>("answer");
        QTest::newRow("no") << ui::MessageAnswer::No;
        QTest::newRow("yes") << ui::MessageAnswer::Yes;
    }

    void unreadableFileStillAsks()
    {
        QFETCH(ui::MessageAnswer, answer);
        const bool root = ::geteuid() == 0;
        writeFile(m_path, "old"_ba);
        if (root) {
            changeOwner(m_folder->path(), kNobody, kNobody);
            changeOwner(m_path, kNobody, kNobody);
        }
        changeMode(m_path, 0600);
        {
            const AsNobody nobody(root);
            if (root && !nobody.switched())
                QSKIP("cannot switch to the user nobody (65534), whom the file stops");
            QCOMPARE(m_database->load(*m_area), std::nullopt);
        }
        // Neither the time nor the size changes with the mode.
        changeMode(m_path, 0);
        m_area->append(u"new"_s);
        m_messages->answers = {answer};
        bool saved = false;
        {
            const AsNobody nobody(root);
            saved = m_database->save(*m_area, *m_messages);
        }
        QCOMPARE(saved, answer == ui::MessageAnswer::Yes);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().title, u"上書き確認"_s);
        changeMode(m_path, 0600);
        QCOMPARE(readFile(m_path), saved ? "oldnew"_ba : "old"_ba);
        QCOMPARE(m_area->isModified(), !saved);
    }

private:
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
    std::optional<MemoryOriginalArea> m_area;
    std::optional<ScriptedMessageBoxes> m_messages;
    std::optional<app::DatabaseFile> m_database;
};
EDITOR_TEST(ScriptDatabaseSaveUnixTest)

#include "tst_script_database_unix.moc"
