// The recovery journal against real deaths of the process: the editor killed (SIGKILL) at
// several moments of the user's work, then started again on the same folder. Linux only: the
// harness kills, reads /proc and links the program into each folder.

#include "data/cp932.h"
#include "data/journal_file.h"
#include "data/journal_format.h"
#include "faults/editor_process.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    Child(const DataFolder& folder, const QString& state, const char* answer)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"OSKEL_EDITOR_TRACE"_s, u"1"_s);
        environment.insert(u"XDG_STATE_HOME"_s, state);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(JOURNAL_CHILD),
                        {folder.path(), QString::fromLatin1(answer)});
    }
    ~Child() { kill(); }

    // Everything the child said up to the line that starts with `prefix`, that line last.
    QStringList until(const QString& prefix, int timeoutMs = 20000)
    {
        QStringList said;
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_buffer.contains('\n')) {
                const qsizetype end = m_buffer.indexOf('\n');
                said << QString::fromUtf8(m_buffer.left(end));
                m_all << said.last();
                m_buffer.remove(0, end + 1);
                if (said.last().startsWith(prefix))
                    return said;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return said << u"(no %1)"_s.arg(prefix);
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            m_buffer += m_process.readAllStandardOutput();
        }
    }

    // The journal's line, said before or after the window was shown.
    QString journalLine()
    {
        const QStringList said = m_all.filter(QRegularExpression(u"^journal "_s));
        return said.isEmpty() ? until(u"journal "_s).last() : said.first();
    }

    void send(const QString& command) { m_process.write(command.toUtf8() + '\n'); }
    bool run(const QString& command)
    {
        send(command);
        return until(u"done "_s + command.section(u' ', 0, 0)).last().startsWith(u"done"_s);
    }

    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_all;
};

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
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type xyz"_s));
            QVERIFY(child.run(u"written"_s));
            child.send(u"save"_s);
            QTest::qWait(delayMs);
            child.kill();
        }
        if (folder.bytes() != original + "xyz")
            restoreAndSave(folder);
        QCOMPARE(folder.bytes(), original + "xyz");
    }

    void answeredNoMovesTheJournalAside()
    {
        DataFolder folder;
        const QByteArray original = folder.bytes();
        {
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"type q"_s));
            QVERIFY(child.run(u"written"_s));
            child.kill();
        }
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
        {
            Child child(folder, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"end"_s));
            QVERIFY(child.run(u"type abc"_s));
            QVERIFY(child.run(u"written"_s));
            child.kill();
        }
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
        {
            Child child(first, m_state.path(), "yes");
            QCOMPARE(child.until(u"shown"_s).last(), u"shown"_s);
            QVERIFY(child.run(u"type q"_s));
            QVERIFY(child.run(u"written"_s));
            child.kill();
        }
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
        namespace journal = data::journal;
        const QByteArray left = journal::fileHeader() + journal::databaseRecord(database) +
                                journal::record(journal::RecordType::Identity, {}) +
                                journal::record(journal::RecordType::BaseUtf8, "left behind");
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
};
EDITOR_TEST(JournalUnixTest)

#include "tst_journal_unix.moc"
