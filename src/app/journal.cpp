#include "app/journal.h"

#include "app/startup_trace.h"
#include "data/data_file.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace app {

namespace {

QString canonicalDatabasePath(const QString& programFolder)
{
    return data::databaseKeyPath(QDir(programFolder).filePath(QString(data::kScriptDatabaseFile)));
}

// Whether the file now holds other bytes than the one the journal was made from.
bool fileChangedSince(const std::optional<data::FileIdentity>& then,
                      const std::optional<data::FileIdentity>& now)
{
    return !then || !now || then->size != now->size || then->hash != now->hash;
}

// How long a save waits for the journal to record it: a journal on a disk that hangs holds up no
// save for longer.
constexpr std::chrono::seconds kSaveRecordWait(5);

QString localTime(qint64 ns)
{
    return QDateTime::fromMSecsSinceEpoch(ns / 1000000).toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why a folder of the editor's is not used.
QString whyNotOurs(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        return u"リンクになっているため使えません"_s;
    if (const QString owner = data::otherOwner(folder); !owner.isEmpty())
        return u"他のユーザー（%1）のものなので使えません"_s.arg(owner);
    if (!info.isDir())
        return u"フォルダではないため使えません"_s;
    return u"このユーザーだけのものに出来ないため使えません"_s;
}

// "…（why）", or the text alone when the system gave no reason.
QString because(const QString& text, int error)
{
    const QString why = data::describeFileError(error);
    return why.isEmpty() ? text : u"%1（%2）"_s.arg(text, why);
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
    m_starting = true;
    startUpSteps();
    m_starting = false;
    if (!m_held.isEmpty())
        QTimer::singleShot(0, this, [this, reason = std::exchange(m_held, {})] { tell(reason); });
}

void Journal::startUpSteps()
{
    const bool writable = takeFolder();
    // Another copy of the editor journals this database, or there is no folder to look in.
    if (m_journalPath.isEmpty())
        return;
    // No second thread to be had: a journal left behind is still offered (reading it needs
    // none), but no new one is kept; the editor works on as it did before journals, and the
    // old journal ends at the next save.
    m_active = writable && m_writer.start();
    if (writable && !m_active)
        tellOnce(u"記録を書き込む処理を始められません（新しいスレッドを作れません）"_s);
    // The area holds what start-up read from special_db.txt.
    m_baseInFile = true;
    offerLeftJournal(writable);
    if (!m_active)
        return;
    m_area.setEditListener(this);
    trace(u"journal on"_s);
}

// The folder, and the lock of this database's journal in it. False when no journal can be
// written; a journal left behind is still read where the folder is there to read.
bool Journal::takeFolder()
{
    const data::JournalFolder folder = data::makeJournalFolder();
    if (folder.state != data::JournalFolder::State::Ours) {
        const QString failed = native(folder.failed.isEmpty() ? folder.path : folder.failed);
        tellOnce(folder.state == data::JournalFolder::State::NotOurs
                     ? u"フォルダ %1 は%2"_s.arg(failed, whyNotOurs(folder.failed))
                     : because(u"フォルダ %1 を作れません"_s.arg(failed), folder.error));
        // Made nowhere, but a folder of ours that is only read-only still holds what to offer.
        if (data::journalFolder().state == data::JournalFolder::State::Ours)
            chooseNames(folder.path);
        return false;
    }
    chooseNames(folder.path);
    if (m_journalPath.isEmpty())
        return false;
    const QString lockPath = m_journalPath + u".lock"_s;
    switch (m_lock.lock(lockPath)) {
    case data::JournalFile::Open::Done:
        return true;
    case data::JournalFile::Open::Locked:
        tellOnce(u"同じ special_db.txt を別のエディタが開いています"_s);
        // Its journals are the other editor's to end, not this one's.
        m_journalPath.clear();
        m_names.clear();
        return false;
    case data::JournalFile::Open::NotOurs:
        tellOnce(u"ロック用のファイル %1 がリンクか、普通のファイルではありません"_s.arg(
            native(lockPath)));
        return false;
    default:
        tellOnce(
            because(u"ロック用のファイル %1 を作れません"_s.arg(native(lockPath)), m_lock.error()));
        return false;
    }
}

// A journal or lock of another user under the database's name is never read, moved or written
// over: this user journals under a name of its own beside it, and is told whose is whose.
void Journal::chooseNames(const QString& folder)
{
    const QString named = folder + u'/' + data::journalFileName(m_databasePath);
    const QString own = data::ownJournalPath(named);
    m_names = {named};
    if (own != named)
        m_names += own;
    QStringList lines;
    for (const QString& path : {named, named + u".lock"_s}) {
        const QString owner = data::otherOwner(path);
        if (!owner.isEmpty())
            lines += u"%1 は他のユーザー（%2）のファイルなので、読み込みも変更もしません"_s.arg(
                native(path), owner);
    }
    if (lines.isEmpty()) {
        m_journalPath = named;
        return;
    }
    if (!data::otherOwner(own).isEmpty() || !data::otherOwner(own + u".lock"_s).isEmpty()) {
        lines += u"このユーザーの記録の名前 %1 も他のユーザーのファイルです"_s.arg(native(own));
        tellOnce(ui::texts::joinLines(lines));
        return;
    }
    m_journalPath = own;
    lines += u"このユーザーの記録は %1 に残します"_s.arg(native(own));
    m_messages.show({
        .prompt = ui::texts::joinLines(lines),
        .title = u"復元用の記録"_s,
        .icon = ui::MessageIcon::Exclamation,
    });
}

void Journal::offerLeftJournal(bool writable)
{
    data::JournalFile file;
    data::JournalFile::Open opened = data::JournalFile::Open::Missing;
    // This editor's own name first: the newest journal it may have left.
    QStringList names = m_names;
    names.move(names.indexOf(m_journalPath), 0);
    for (const QString& name : std::as_const(names)) {
        if (!data::otherOwner(name).isEmpty())
            continue;
        opened = file.open(name);
        if (opened != data::JournalFile::Open::Missing)
            break;
    }
    // None under the database's path: one it left under the path it had before the program
    // folder was moved or renamed is found by the file itself.
    QString movedFrom;
    if (opened == data::JournalFile::Open::Missing) {
        const QString moved = findMovedJournal(&movedFrom);
        if (!moved.isEmpty())
            opened = file.open(moved);
        if (opened == data::JournalFile::Open::Done) {
            m_names += moved;
            // Under this database's name from now on, so that it ends as any other.
            if (!file.isReadOnly() && file.rename(m_journalPath))
                file.syncFolder();
        }
    }
    switch (opened) {
    case data::JournalFile::Open::Done:
        break;
    case data::JournalFile::Open::NotOurs:
        m_messages.show({
            .prompt = ui::texts::joinLines({
                u"前回保存されなかった編集内容の記録 %1 は、リンクか普通のファイルではないため"
                u"読み込みません"_s.arg(native(names.first())),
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
    writable = writable && !file.isReadOnly();

    // A journal whose edits came to nothing holds nothing to lose.
    const QString database = movedFrom.isEmpty() ? m_databasePath : movedFrom;
    if (recovered.hasText() && data::sameDatabasePath(recovered.database, database) &&
        recovered.text == m_area.utf8Text()) {
        file.remove();
        return;
    }
    if (!recovered.hasText() || !data::sameDatabasePath(recovered.database, database)) {
        const QString aside = native(file.path());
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

    bool olderText = false;
    QStringList lines = questionLines(recovered, file.path(), writable, &olderText);
    if (!movedFrom.isEmpty())
        lines.insert(1, u"この記録は、移動または名前の変更の前の %1 で書かれたものです"_s.arg(
                            native(movedFrom)));
    // Text saved after the edits were recorded is never written over by a Return.
    const ui::MessageAnswer answer = m_messages.show({
        .prompt = ui::texts::joinLines(lines),
        .title = u"復元確認"_s,
        .icon = ui::MessageIcon::Question,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = olderText ? ui::MessageAnswer::No : ui::MessageAnswer::Yes,
    });
    if (answer == ui::MessageAnswer::Yes) {
        restore(std::move(recovered));
        trace(u"journal restored"_s);
    } else {
        moveAside(file);
        trace(u"journal moved aside"_s);
    }
}

// A journal of this very special_db.txt (the same file, by device and file number or volume
// and file index) under the path it had before: the one whose database is no longer where it
// says. Journals whose database cannot be found at all are told once, in one notice, and kept
// aside, never deleted.
QString Journal::findMovedJournal(QString* movedFrom)
{
    const std::optional<data::FileIdentity> now = m_identity();
    const QString folder = QFileInfo(m_journalPath).path();
    QString found;
    QStringList lost;
    for (const QString& name : QDir(folder).entryList({u"*.journal"_s}, QDir::Files)) {
        const QString path = folder + u'/' + name;
        if (!data::isLiveJournalName(name) || m_names.contains(path) ||
            !data::otherOwner(path).isEmpty())
            continue;
        // The database and the identity stand first, ahead of the base.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const data::RecoveredJournal start = data::readJournal(file.read(64 * 1024));
        file.close();
        if (start.database.isEmpty() || QFileInfo::exists(start.database))
            continue;
        const std::optional<data::FileIdentity> then =
            data::FileIdentity::fromSerialized(start.identity);
        if (found.isEmpty() && now && then && !now->fileId.isEmpty() &&
            then->fileId == now->fileId) {
            found = path;
            *movedFrom = start.database;
            continue;
        }
        lost += path;
    }
    if (!lost.isEmpty()) {
        QStringList lines = {
            u"次の保存されなかった編集内容の記録は、その special_db.txt が見つからないため"
            u"復元出来ません"_s,
        };
        for (const QString& path : std::as_const(lost)) {
            QFile file(path);
            const data::RecoveredJournal start =
                data::readJournal(file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : "");
            lines += u"・%1"_s.arg(native(start.database));
            data::JournalFile journal;
            if (journal.open(path) == data::JournalFile::Open::Done && !journal.isReadOnly())
                moveAside(journal);
        }
        lines += u"記録は削除せず、フォルダ %1 に日時を付けて残してあります"_s.arg(native(folder));
        m_messages.show({
            .prompt = ui::texts::joinLines(lines),
            .title = u"復元確認"_s,
            .icon = ui::MessageIcon::Information,
        });
    }
    return found;
}

// The question's lines. `olderText`: special_db.txt holds a text at least as new as the
// journal's, which a journal that could not be removed at a save (a full or read-only disk)
// leaves behind; a Return then keeps the file. Decided by the bytes alone: the file's hash
// against the journal's base and the saves it recorded. A clock set back or ahead changes
// nothing.
QStringList Journal::questionLines(const data::RecoveredJournal& recovered, const QString& journal,
                                   bool writable, bool* olderText)
{
    QStringList lines = {
        u"前回エディタが終了した時、オリジナルエリアの編集内容が保存されていませんでした"_s,
    };
    if (recovered.state == data::RecoveredJournal::State::CutShort)
        lines += u"記録の最後の部分は読めなかったため、読めた所までを復元します"_s;
    const std::optional<data::FileIdentity> then =
        data::FileIdentity::fromSerialized(recovered.identity);
    const std::optional<data::FileIdentity> now = m_identity();
    const bool hashes =
        then && !then->hash.isEmpty() && now && now->exists() && !now->hash.isEmpty();
    const auto saved = [&](const data::journal::SaveNote& save) { return save.hash == now->hash; };
    const auto before = [&](const data::journal::SaveNote& save) {
        return !save.oldHash.isEmpty() && save.oldHash == now->hash;
    };
    const auto last = std::find_if(recovered.saves.crbegin(), recovered.saves.crend(), saved);
    *olderText = false;
    if (hashes && then->size == now->size && then->hash == now->hash) {
        // The file still holds the text the journal began from: every edit is newer.
    } else if (!hashes || recovered.version < 2) {
        // A journal of the first version knows no saves; one without a hash, no base.
        lines += standingByTimes(recovered, journal, olderText);
    } else if (last != recovered.saves.crend() && last->editsBefore == quint64(recovered.edits)) {
        *olderText = true;
        lines += {
            u"special_db.txt にはこの記録の最後までの内容が保存されています"_s,
            u"復元すると、保存した内容の代わりに記録の内容がオリジナルエリアに入ります"
            u"（上書き保存するまでファイルには何も書き込まれません）"_s,
        };
    } else if (last != recovered.saves.crend()) {
        lines += u"special_db.txt には記録の途中までの内容が保存されています（その後の編集内容は"
                 u"保存されていません）"_s;
    } else if (std::any_of(recovered.saves.cbegin(), recovered.saves.cend(), before)) {
        // A save began and wrote nothing: the file is as the editor last had it.
    } else if (std::any_of(recovered.saves.cbegin(), recovered.saves.cend(),
                           [](const data::journal::SaveNote& save) { return save.inPlace; })) {
        lines += {
            u"special_db.txt は上書き保存の途中で中断されたため、保存前の内容とも保存しようと"
            u"した内容とも違う、壊れた状態になっています"_s,
            u"「はい」で記録の内容をオリジナルエリアに復元します（上書き保存すると "
            u"special_db.txt が直ります）"_s,
        };
    } else {
        *olderText = true;
        lines += {
            u"special_db.txt はこの記録の後（%1）に保存または変更されています"_s.arg(
                localTime(now->modifiedNs)),
            u"その内容は記録にある保存のどれとも違います（他のプログラムによる変更か、記録を"
            u"残せなかった時の保存です）"_s,
            u"復元すると、その新しい内容の代わりに記録の古い内容がオリジナルエリアに入ります"
            u"（上書き保存するまでファイルには何も書き込まれません）"_s,
        };
    }
    if (!writable)
        lines += u"記録のフォルダに書き込めないため、この記録は削除出来るようになるまで"
                 u"残ります"_s;
    lines += u"保存されていなかった編集内容を復元しますか？"_s;
    return lines;
}

// As the first version decided, with nothing but the times to go by: a file whose time is later
// than the journal's last record was saved or changed after it.
QStringList Journal::standingByTimes(const data::RecoveredJournal& recovered,
                                     const QString& journal, bool* olderText)
{
    const std::optional<data::FileIdentity> then =
        data::FileIdentity::fromSerialized(recovered.identity);
    const std::optional<data::FileIdentity> now = m_identity();
    const qint64 lastRecordNs = data::statFile(journal).modifiedNs;
    *olderText = now && now->exists() && (!then || !then->sameMetadata(*now)) &&
                 now->modifiedNs > lastRecordNs;
    if (*olderText)
        return {
            u"special_db.txt はこの記録の後（%1）に保存または変更されています"_s.arg(
                localTime(now->modifiedNs)),
            u"復元すると、その新しい内容の代わりに記録の古い内容がオリジナルエリアに入ります"
            u"（上書き保存するまでファイルには何も書き込まれません）"_s,
        };
    if (fileChangedSince(then, now))
        return {
            u"special_db.txt はその記録の後に変更されています"_s,
            u"復元すると、読み込んだ special_db.txt の内容の代わりに復元した内容が"
            u"オリジナルエリアに入ります（上書き保存するまでファイルには何も書き込まれません）"_s,
        };
    return {};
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
    m_edits = 0;
    m_writer.begin(++m_generation, std::move(base));
}

// Never deleted: kept beside, under a name with the date and time.
void Journal::moveAside(data::JournalFile& file)
{
    if (file.rename(data::asideJournalPath(file.path())))
        file.syncFolder();
    file.close();
}

// Every journal of the database, not only the writer's: one left at its name would be offered
// over the text the user has just saved or chosen to drop.
void Journal::endAll()
{
    if (m_active) {
        m_writer.end(m_names);
        return;
    }
    for (const QString& name : std::as_const(m_names))
        data::endJournalAt(name);
}

// The next base is the text saved, as the save's worker copied it from the area. The file's
// bytes would do only where they decode to exactly that text (no "?" written, no character the
// code page writes as another), and proving so would cost every save a decode of the whole text
// (about 20 ms on 7 MB); a copy of the area's text here would cost the window tens of
// milliseconds at tens of megabytes. Edits made while the file was being written are in the
// area, in the journal that took them, which keeps its name until the new one replaces it, and
// here since the text was taken: journaled at once after the text saved, and nothing is
// removed before that new journal is in place.
void Journal::saved(QByteArray text)
{
    // An insert the area has not told yet goes to the journal it was made under, before that
    // ends: it is one of the edits since the text was taken, and must not be told after it.
    m_area.length();
    {
        const std::lock_guard lock(m_savePointMutex);
        m_savePoint = {};
    }
    const bool kept = std::exchange(m_keepingEdits, false) && !text.isNull();
    QByteArray edits = std::exchange(m_editsSinceTaken, {});
    const qint64 delta = std::exchange(m_deltaSinceTaken, 0);
    const quint64 count = std::exchange(m_countSinceTaken, 0);
    if (!m_active) {
        endAll();
        return;
    }
    m_writer.saveEnded();
    m_begun = false;
    m_baseInFile = false;
    if (kept) {
        m_savedText = std::move(text);
    } else {
        // No copy from the save (one that encoded the area's own buffer, short of memory).
        const QByteArray buffer = m_area.utf8Text();
        m_savedText = QByteArray(buffer.constData(), buffer.size());
    }
    if (!m_area.isModified()) {
        endAll();
        return;
    }
    JournalWriter::Base base = newBase();
    base.utf8 = std::exchange(m_savedText, {});
    for (const QString& name : std::as_const(m_names))
        if (name != m_journalPath)
            base.others += name;
    m_edits = 0;
    m_writer.begin(++m_generation, std::move(base));
    if (kept && count > 0) {
        m_edits = count;
        m_writer.replay(std::move(edits), delta, count);
    }
}

void Journal::saveFailed()
{
    {
        const std::lock_guard lock(m_savePointMutex);
        m_savePoint = {};
    }
    m_keepingEdits = false;
    m_editsSinceTaken = {};
    m_deltaSinceTaken = 0;
    m_countSinceTaken = 0;
    if (m_active)
        m_writer.saveEnded();
}

bool Journal::textTaken()
{
    // Settles an insert the area has not told yet: it is part of the text taken.
    m_area.length();
    m_keepingEdits = m_active;
    m_editsSinceTaken = {};
    m_deltaSinceTaken = 0;
    m_countSinceTaken = 0;
    const std::lock_guard lock(m_savePointMutex);
    m_savePoint = {.begun = m_active && m_begun, .generation = m_generation, .edits = m_edits};
    return m_active;
}

// Before the save's first byte: written and synced, so that a kill in the middle of a save in
// place finds the file's new hash in the journal. A text not journaled (unchanged since the
// load or the last save) is the file's own, which a save in place leaves as it is.
void Journal::writing(bool inPlace, const QByteArray& hash, const QByteArray& oldHash)
{
    SavePoint point;
    {
        const std::lock_guard lock(m_savePointMutex);
        point = m_savePoint;
    }
    if (!point.begun)
        return;
    m_writer.save(
        point.generation,
        {.editsBefore = point.edits, .inPlace = inPlace, .hash = hash, .oldHash = oldHash});
    m_writer.flush(kSaveRecordWait);
}

// The keys typed while the file was written reach the journal's disk before the window says the
// save has ended.
void Journal::written()
{
    if (m_active)
        m_writer.flush(kSaveRecordWait);
}

void Journal::discard()
{
    endAll();
    if (!m_active)
        return;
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
    m_edits = 0;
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
    ++m_edits;
    m_writer.insert(position, utf8, appended);
    if (m_keepingEdits) {
        data::journal::appendInsert(m_editsSinceTaken, position, utf8);
        m_deltaSinceTaken += utf8.size();
        ++m_countSinceTaken;
    }
}

void Journal::removing(qint64 position, qint64 length)
{
    ++m_edits;
    m_writer.remove(position, length);
    if (m_keepingEdits) {
        data::journal::appendRemove(m_editsSinceTaken, position, length);
        m_deltaSinceTaken -= length;
        ++m_countSinceTaken;
    }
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
    tellOnce(because(u"%1 に書き込めません"_s.arg(native(m_journalPath)), m_writer.lastError()));
}

// Written once the window is up, after its "shown": start-up's own lines keep their order.
void Journal::trace(const QString& line)
{
    QTimer::singleShot(0, this, [line] { traceLine(line); });
}

// Shown once the window is up, never in the middle of start-up or of the question before it
// (whose own event loop would run a timer set now).
void Journal::tellOnce(const QString& reason)
{
    trace(u"journal off: "_s + reason);
    if (m_told)
        return;
    m_told = true;
    if (m_starting)
        m_held = reason;
    else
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
