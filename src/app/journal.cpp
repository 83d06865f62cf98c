#include "app/journal.h"

#include "app/startup_trace.h"
#include "data/data_file.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace app {

namespace {

QString canonicalDatabasePath(const QString& programFolder)
{
    const QFileInfo file(QDir(programFolder).filePath(QString(data::kScriptDatabaseFile)));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

// Whether the file now holds other bytes than the one the journal was made from.
bool fileChangedSince(const QByteArray& journalIdentity,
                      const std::optional<data::FileIdentity>& now)
{
    const std::optional<data::FileIdentity> then =
        data::FileIdentity::fromSerialized(journalIdentity);
    return !then || !now || then->size != now->size || then->hash != now->hash;
}

} // namespace

Journal::Journal(const QString& programFolder, ui::OriginalArea& area, ui::MessageBoxes& messages,
                 std::function<std::optional<data::FileIdentity>()> identity)
    : m_databasePath(canonicalDatabasePath(programFolder)), m_area(area), m_messages(messages),
      m_identity(std::move(identity)),
      m_writer(
          [this](quint64 generation) {
              QMetaObject::invokeMethod(
                  this, [this, generation] { snapshotNeeded(generation); }, Qt::QueuedConnection);
          },
          [this] { QMetaObject::invokeMethod(this, &Journal::writeFailed, Qt::QueuedConnection); })
{
}

Journal::~Journal()
{
    m_area.setEditListener(nullptr);
}

void Journal::startUp()
{
    if (!takeFolder())
        return;
    // No second thread to be had: a journal left behind is still offered (reading it needs
    // none), but no new one is kept; the editor works on as it did before journals, and the
    // old journal stays until a start-up finds it holds nothing the file lacks.
    m_active = m_writer.start();
    // The area holds what start-up read from special_db.txt.
    m_baseInFile = true;
    offerLeftJournal();
    if (!m_active) {
        trace(u"journal off: no thread"_s);
        return;
    }
    m_area.setEditListener(this);
    trace(u"journal on"_s);
}

// The folder, and the lock of this database's journal in it.
bool Journal::takeFolder()
{
    const data::JournalFolder folder = data::makeJournalFolder();
    switch (folder.state) {
    case data::JournalFolder::State::Ours:
        break;
    case data::JournalFolder::State::NotOurs:
        tellOnce(u"フォルダ %1 が他のユーザーのものか、リンクになっています"_s.arg(
            QDir::toNativeSeparators(folder.path)));
        return false;
    default:
        tellOnce(u"フォルダ %1 を作れません"_s.arg(QDir::toNativeSeparators(folder.path)));
        return false;
    }
    m_journalPath = folder.path + u'/' + data::journalFileName(m_databasePath);
    switch (m_lock.lock(m_journalPath + u".lock"_s)) {
    case data::JournalFile::Open::Done:
        return true;
    case data::JournalFile::Open::Locked:
        tellOnce(u"同じ special_db.txt を別のエディタが開いています"_s);
        return false;
    default:
        tellOnce(u"%1 を作れません"_s.arg(QDir::toNativeSeparators(m_journalPath)));
        return false;
    }
}

void Journal::offerLeftJournal()
{
    data::JournalFile file;
    switch (file.open(m_journalPath)) {
    case data::JournalFile::Open::Done:
        break;
    case data::JournalFile::Open::Missing:
        return;
    case data::JournalFile::Open::NotOurs:
        // Not ours to read, nor to move: the next journal replaces the name, never the file.
        m_messages.show({
            .prompt = ui::texts::joinLines({
                u"前回保存されなかった編集内容の記録 %1 は、このユーザーのファイルではないため"
                u"読み込みません"_s.arg(QDir::toNativeSeparators(m_journalPath)),
            }),
            .title = u"復元確認"_s,
            .icon = ui::MessageIcon::Exclamation,
        });
        return;
    default:
        return;
    }
    QByteArray bytes;
    data::RecoveredJournal recovered;
    if (file.readAll(bytes))
        recovered = data::readJournal(bytes);
    bytes = {};

    // A journal whose edits came to nothing holds nothing to lose.
    if (recovered.hasText() && recovered.database == m_databasePath &&
        recovered.text == m_area.utf8Text()) {
        file.remove();
        return;
    }
    if (!recovered.hasText() || recovered.database != m_databasePath) {
        const QString aside = QDir::toNativeSeparators(m_journalPath);
        moveAside(file);
        m_messages.show({
            .prompt = ui::texts::joinLines({
                u"前回エディタが終了した時に保存されなかった編集内容の記録がありますが、"_s,
                recovered.state == data::RecoveredJournal::State::OtherVersion
                    ? u"別の版のエディタが書いたものなので復元出来ません"_s
                    : u"壊れているので復元出来ません"_s,
                u"記録は %1 と同じフォルダに日時を付けて残してあります"_s.arg(aside),
            }),
            .title = u"復元確認"_s,
            .icon = ui::MessageIcon::Exclamation,
        });
        return;
    }

    QStringList lines = {
        u"前回エディタが終了した時、オリジナルエリアの編集内容が保存されていませんでした"_s,
    };
    if (recovered.state == data::RecoveredJournal::State::CutShort)
        lines += u"記録の最後の部分は読めなかったため、読めた所までを復元します"_s;
    if (fileChangedSince(recovered.identity, m_identity()))
        lines += {
            u"special_db.txt はその記録の後に変更されています"_s,
            u"復元すると、読み込んだ special_db.txt の内容の代わりに復元した内容が"
            u"オリジナルエリアに入ります（上書き保存するまでファイルには何も書き込まれません）"_s,
        };
    lines += u"保存されていなかった編集内容を復元しますか？"_s;
    const ui::MessageAnswer answer = m_messages.show({
        .prompt = ui::texts::joinLines(lines),
        .title = u"復元確認"_s,
        .icon = ui::MessageIcon::Question,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::Yes,
    });
    if (answer == ui::MessageAnswer::Yes) {
        restore(std::move(recovered));
        trace(u"journal restored"_s);
    } else {
        moveAside(file);
        trace(u"journal moved aside"_s);
    }
}

// The recovered text goes in as a load, so there is no undo step back past it; it counts as
// modified, and a new journal with it as its base replaces the old one once on the disk.
void Journal::restore(data::RecoveredJournal recovered)
{
    bool given = false;
    m_area.loadUtf8(recovered.text.size(), [&](QByteArray& piece) {
        if (given)
            return false;
        piece = recovered.text;
        given = true;
        return true;
    });
    m_area.setModified(true);
    if (!m_active)
        return;
    JournalWriter::Base base = newBase();
    base.utf8 = std::move(recovered.text);
    m_writer.begin(++m_generation, std::move(base));
}

// Never deleted: kept beside, under a name with the date and time.
void Journal::moveAside(data::JournalFile& file)
{
    QString stem = m_journalPath;
    stem.chop(int(QStringView(u".journal").size()));
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = u"%1.%2.journal"_s.arg(stem, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = u"%1.%2-%3.journal"_s.arg(stem, stamp).arg(n);
    file.rename(aside);
    file.close();
}

// The next base is the area's text as saved. The file's bytes would do only where they decode
// to exactly that text (no "?" written, no character the code page writes as another), and
// proving so would cost every save a decode of the whole text (about 20 ms on 7 MB). A copy
// costs about 1 ms, taken here, inside the save, rather than at the first keystroke after it.
void Journal::saved()
{
    if (!m_active)
        return;
    m_writer.end();
    m_begun = false;
    m_baseInFile = false;
    const QByteArray buffer = m_area.utf8Text();
    m_savedText = QByteArray(buffer.constData(), buffer.size());
}

void Journal::discard()
{
    if (!m_active)
        return;
    m_writer.end();
    m_begun = false;
    m_savedText = {};
}

void Journal::loaded()
{
    m_begun = false;
    m_baseInFile = true;
    m_savedText = {};
}

// Where the next journal goes and what it is of; its text the caller gives. The journal counts
// as begun from here on.
JournalWriter::Base Journal::newBase()
{
    m_begun = true;
    return {
        .databasePath = m_databasePath,
        .journalPath = m_journalPath,
        .identity = m_identity().value_or(data::FileIdentity{}),
    };
}

void Journal::ensureBegun()
{
    if (m_begun)
        return;
    JournalWriter::Base base = newBase();
    base.fromFile = m_baseInFile;
    // Called before the change: the buffer still holds the text of the load or save.
    if (!m_baseInFile && !m_savedText.isNull()) {
        base.utf8 = std::exchange(m_savedText, {});
    } else if (!m_baseInFile) {
        const QByteArray buffer = m_area.utf8Text();
        base.utf8 = QByteArray(buffer.constData(), buffer.size());
    }
    m_writer.begin(++m_generation, std::move(base));
}

void Journal::changing()
{
    ensureBegun();
}

void Journal::inserted(qint64 position, QByteArrayView utf8, bool appended)
{
    m_writer.insert(position, utf8, appended);
}

void Journal::removing(qint64 position, qint64 length)
{
    m_writer.remove(position, length);
}

// The file no longer held the loaded text when the writer came to it: the area's text as it is
// now becomes the base, and the edits queued before now, which it holds, are dropped.
void Journal::snapshotNeeded(quint64 generation)
{
    if (generation != m_generation || !m_begun)
        return;
    // Asking for the length settles an insert the area has not told yet, so that it is part of
    // the snapshot and not told again after it.
    m_area.length();
    m_baseInFile = false;
    m_begun = false;
    ensureBegun();
}

void Journal::writeFailed()
{
    tellOnce(u"%1 に書き込めません"_s.arg(QDir::toNativeSeparators(m_journalPath)));
}

// Written once the window is up, after its "shown": start-up's own lines keep their order.
void Journal::trace(const QString& line)
{
    QTimer::singleShot(0, this, [line] { traceLine(line); });
}

// Shown once the window is up, never in the middle of start-up or of the question before it.
void Journal::tellOnce(const QString& reason)
{
    trace(u"journal off: "_s + reason);
    if (m_told)
        return;
    m_told = true;
    QTimer::singleShot(0, this, [this, reason] { tell(reason); });
}

void Journal::tell(const QString& reason)
{
    m_messages.show({
        .prompt = ui::texts::joinLines({
            u"編集内容を復元するための記録を残せません"_s,
            reason,
            u"記録なしで編集を続けられますが、こまめに上書き保存して下さい"_s,
        }),
        .title = u"復元用の記録"_s,
        .icon = ui::MessageIcon::Exclamation,
    });
}

} // namespace app
