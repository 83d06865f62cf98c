/*
 * Runs the journal folder and journal file functions against a real file system and checks what
 * they accept, refuse, lock and remove. init() clears the editor's folder inside one shared
 * temporary folder before each run and points XDG_STATE_HOME there, so the paths the tests build
 * match the ones the functions work out. A test then plants a link, another owner or an open
 * journal and compares the state it gets back. Tests that need a journal call makeJournalFolder()
 * first, since a file cannot be made in a missing folder.
 */
#include "data/journal_file.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The journals' folder and files as the system sees them: only what is this user's alone is
// used. Linux only: it plants links and other owners (root may give a file away; 65534 is
// nobody).
class JournalFileUnixTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_state;
    QString editorFolder() const { return m_state.filePath(u"oskel-editor"_s); }
    QString journals() const { return m_state.filePath(u"oskel-editor/journals"_s); }

private slots:
    void init()
    {
        // An invalid temporary folder gives empty paths, so the run must stop before anything is
        // removed or redirected by them.
        QVERIFY(m_state.isValid());
        QDir(editorFolder()).removeRecursively();
        // After the row that makes the editor's folder a link, the target is already gone and
        // removeRecursively() finds no folder to clear. The dangling link itself needs this call,
        // or the next run would start with it in place.
        QFile::remove(editorFolder());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }

    void foldersAreMadeOursAlone()
    {
        QCOMPARE(data::journalFolder().state, data::JournalFolder::State::Missing);
        const data::JournalFolder made = data::makeJournalFolder();
        QCOMPARE(made.state, data::JournalFolder::State::Ours);
        QCOMPARE(made.path, journals());
        for (const QString& folder : {editorFolder(), journals()}) {
            // lstat() does not follow a link, so a link in place of either folder would show its
            // own mode. The mask drops the file type bits, which st_mode holds as well.
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, 0700u);
        }
        // Opened up by someone: closed again, as it is ours.
        QCOMPARE(::chmod(QFile::encodeName(journals()).constData(), 0755), 0);
        QCOMPARE(data::journalFolder().state, data::JournalFolder::State::Ours);
    }

    void foldersNotOursAreRefused_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("journals is a link") << 0;
        QTest::newRow("the editor's folder is a link") << 1;
        QTest::newRow("another user's folder") << 2;
        QTest::newRow("a file in its place") << 3;
    }

    void foldersNotOursAreRefused()
    {
        QFETCH(int, how);
        QTemporaryDir elsewhere;
        const QByteArray target = QFile::encodeName(elsewhere.path());
        switch (how) {
        case 0:
            QVERIFY(QDir().mkpath(editorFolder()));
            QCOMPARE(::symlink(target.constData(), QFile::encodeName(journals()).constData()), 0);
            break;
        case 1:
            QCOMPARE(::symlink(target.constData(), QFile::encodeName(editorFolder()).constData()),
                     0);
            break;
        case 2:
            QVERIFY(QDir().mkpath(journals()));
            if (::chown(QFile::encodeName(journals()).constData(), 65534, 65534) != 0)
                QSKIP("giving a folder to another user needs root");
            break;
        default:
            QVERIFY(QDir().mkpath(editorFolder()));
            // Opening for writing is enough to make the file. It is declared under the last label,
            // as a jump to a later one could not cross its initialisation.
            QFile file(journals());
            QVERIFY(file.open(QIODevice::WriteOnly));
            break;
        }
        QCOMPARE(data::makeJournalFolder().state, data::JournalFolder::State::NotOurs);
        // A refusal must also leave the link's target untouched: with the editor's folder as a
        // link, following it would have made a journals folder in here.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // One process at a time: a second hold on the same file, even in this process, is refused.
    void aJournalIsHeldByOneAlone()
    {
        QCOMPARE(data::makeJournalFolder().state, data::JournalFolder::State::Ours);
        const QString path = journals() + u"/a.journal"_s;
        data::JournalFile first;
        QCOMPARE(first.create(path), data::JournalFile::Open::Done);
        QVERIFY(first.append("abc"));
        QVERIFY(first.sync());
        data::JournalFile second;
        QCOMPARE(second.open(path), data::JournalFile::Open::Locked);
        // create() must meet the lock before it empties anything, as the bytes read back further
        // down still have to be "abc".
        QCOMPARE(second.create(path), data::JournalFile::Open::Locked);
        QCOMPARE(second.lock(path), data::JournalFile::Open::Locked);
        first.close();
        QCOMPARE(second.open(path), data::JournalFile::Open::Done);
        QByteArray bytes;
        QVERIFY(second.readAll(bytes));
        QCOMPARE(bytes, "abc"_ba);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    void filesNotOursAreNotRead()
    {
        QCOMPARE(data::makeJournalFolder().state, data::JournalFolder::State::Ours);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(u"planted"_s);
        QFile planted(target);
        QVERIFY(planted.open(QIODevice::WriteOnly) && planted.write("x") == 1);
        planted.close();
        const QString link = journals() + u"/link.journal"_s;
        QCOMPARE(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);
        data::JournalFile file;
        QCOMPARE(file.open(link), data::JournalFile::Open::NotOurs);
        // Creating through the link would empty the file it points to; the size of 1 below shows
        // that it did not.
        QCOMPARE(file.create(link), data::JournalFile::Open::NotOurs);
        QCOMPARE(QFile(target).size(), 1);

        // The copy is a plain file, so its owner is the one reason left to refuse it. It comes
        // last because the skip would otherwise drop the link checks too.
        const QString given = journals() + u"/given.journal"_s;
        QVERIFY(QFile::copy(target, given));
        if (::chown(QFile::encodeName(given).constData(), 65534, 65534) != 0)
            QSKIP("giving a file to another user needs root");
        QCOMPARE(file.open(given), data::JournalFile::Open::NotOurs);
    }

    // Ending a journal by its name: a plain file of ours goes; another user's file and a link
    // stay as they are, and so does what the link points to.
    void endingByNameRemovesOnlyOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("gone");
        QTest::newRow("ours") << u"ours"_s << true;
        // Nothing to remove counts as success, so the same name can be ended twice.
        QTest::newRow("missing") << u"missing"_s << true;
        QTest::newRow("a link") << u"link"_s << false;
        QTest::newRow("another user's") << u"theirs"_s << false;
    }

    void endingByNameRemovesOnlyOurs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, gone);
        QCOMPARE(data::makeJournalFolder().state, data::JournalFolder::State::Ours);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(u"target"_s);
        QFile(target).open(QIODevice::WriteOnly);
        const QString path = journals() + u"/special_db-0.journal"_s;
        if (kind == u"ours" || kind == u"theirs")
            QVERIFY(QFile::copy(target, path));
        if (kind == u"link")
            QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(path).constData()),
                     0);
        if (kind == u"theirs" && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("giving a file to another user needs root");
        // Asked before endJournalAt(), which takes our own file away. A missing file and a link
        // made by this user give an empty answer too.
        QCOMPARE(data::otherOwner(path).isEmpty(), kind != u"theirs");
        QCOMPARE(data::endJournalAt(path), gone);
        // exists() follows a link and would say no if the target were gone, so the link itself is
        // asked about as well.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(),
                 kind == u"link" || kind == u"theirs");
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(QDir(journals()).entryList(QDir::Files | QDir::System).size(), gone ? 0 : 1);
    }

    // The open journal knows when its name no longer leads to it.
    void aLostNameIsNoticed_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("removed") << false;
        QTest::newRow("another file put in its place") << true;
    }

    void aLostNameIsNoticed()
    {
        QFETCH(bool, replaced);
        QCOMPARE(data::makeJournalFolder().state, data::JournalFolder::State::Ours);
        const QString path = journals() + u"/a.journal"_s;
        data::JournalFile file;
        QCOMPARE(file.create(path), data::JournalFile::Open::Done);
        QVERIFY(!file.hasLostName());
        QVERIFY(QFile::remove(path));
        // The open file keeps its inode in use after the removal, so the new file at this path
        // cannot share its number. A check that the path exists would not be enough for this row.
        if (replaced)
            QFile(path).open(QIODevice::WriteOnly);
        QVERIFY(file.hasLostName());
    }
};
EDITOR_TEST(JournalFileUnixTest)

#include "tst_journal_file_unix.moc"
