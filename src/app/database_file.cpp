#include "app/database_file.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/script_database.h"
#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>

using namespace Qt::StringLiterals;

namespace app {

namespace {

bool replaceUnencodable(const data::Cp932Encoded& encoded, ui::MessageBoxes& messages)
{
    const ui::Message question{
        .prompt = ui::texts::joinLines({
            u"コードページ932で保存出来ない文字が %1 文字あります"_s.arg(encoded.unencodable),
            u"最初の文字: %1 行目 %2 文字目「%3」"_s.arg(encoded.firstLine)
                .arg(encoded.firstColumn)
                .arg(encoded.firstCharacter),
            u"これらを「?」に置き換えて保存しますか？"_s,
        }),
        .title = u"保存確認"_s,
        .icon = ui::MessageIcon::Exclamation,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::No,
    };
    return messages.show(question) == ui::MessageAnswer::Yes;
}

// Another program (a text editor, a colleague's copy, a version-control checkout) may have
// written the file since it was read, up to the moment the save replaces it: this is asked at
// that moment. Only the metadata is asked at first; when it all agrees, the bytes are hashed as
// well, for a file rewritten at the same size within one tick of a coarse clock keeps its time.
// A file gone meanwhile takes the text as a new one, as ever.
bool changedSince(const data::FileIdentity& last, const QString& path)
{
    const data::FileIdentity now = data::statFile(path);
    if (!now.exists())
        return false;
    if (!now.sameMetadata(last))
        return true;
    // One that cannot be read cannot be shown unchanged either: the user decides.
    const std::optional<data::FileIdentity> read = data::identifyFile(path);
    return !read || *read != last;
}

bool overwriteChanged(ui::MessageBoxes& messages)
{
    const ui::Message question{
        .prompt = ui::texts::joinLines({
            u"special_db.txt は読み込んだ後に他のプログラムによって変更されています"_s,
            u"オリジナルエリアの内容で上書きしますか？"_s,
        }),
        .title = u"上書き確認"_s,
        .icon = ui::MessageIcon::Exclamation,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::No,
    };
    return messages.show(question) == ui::MessageAnswer::Yes;
}

// What went wrong, in the user's language, followed by the system's own words, which name
// the cause ("No space left on device") but come in the system's language.
QString failureReason(const data::SaveError& error)
{
    struct Reason {
        QFileDevice::FileError error;
        const char16_t* text;
    };
    static constexpr Reason reasons[] = {
        {QFileDevice::OpenError, u"保存先のファイルを開けませんでした"},
        {QFileDevice::PermissionsError, u"保存先への書き込みが許可されていません"},
        {QFileDevice::RenameError, u"書き込んだ内容で元のファイルを置き換えられませんでした"},
        {QFileDevice::ResourceError, u"ディスクの空き容量などが足りません"},
        {QFileDevice::ReadError, u"保存先のファイルの元の内容を読み出せませんでした"},
    };
    if (error.outOfMemory)
        return u"メモリが足りません"_s;
    QString what = u"ファイルへの書き込みに失敗しました"_s;
    for (const Reason& reason : reasons)
        if (reason.error == error.kind)
            what = QString::fromUtf16(reason.text);
    return error.system.isEmpty() ? what : u"%1（%2）"_s.arg(what, error.system);
}

// When the file is incomplete it lost its old bytes on the way, and only the area still holds
// the text.
void reportFailure(const data::SaveFailure& failure, ui::MessageBoxes& messages)
{
    QStringList lines = {u"special_db.txt を保存出来ませんでした"_s, failureReason(failure.error)};
    if (failure.incomplete)
        lines += {
            u"special_db.txt は途中までしか書き込まれていない可能性があります"_s,
            u"オリジナルエリアには全文が残っているので、原因を取り除いてから保存し直せば"
            u"全文が書き込まれます"_s,
        };
    else
        lines += u"オリジナルエリアの内容は保存前のまま残っています"_s;
    messages.show({
        .prompt = ui::texts::joinLines(lines),
        .title = u"保存エラー"_s,
        .icon = ui::MessageIcon::Error,
    });
}

} // namespace

std::optional<data::Failure> DatabaseFile::load(ui::OriginalArea& area,
                                                const std::function<void()>& opened)
{
    area.load(QString());
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // Straight into the original area's buffer, piece by piece as it is decoded.
    data::FileIdentity read;
    std::optional<data::Failure> failure = data::readScriptDatabase(
        m_programFolder,
        [&area](qsizetype sizeHint, const std::function<bool(QByteArray&)>& nextPiece) {
            area.loadUtf8(sizeHint, nextPiece);
        },
        opened, &read);
    if (!failure) {
        m_last = std::move(read);
        m_loadedUtf8 = data::decodedFromUtf8(area.utf8Text());
    }
    return failure;
}

DatabaseFile::DatabaseFile(QString programFolder) : m_programFolder(std::move(programFolder)) {}

DatabaseFile::~DatabaseFile() = default;

namespace {

// Held while the worker reads the area's buffer as it lies; the area's next change waits for its
// release.
class BufferHold {
public:
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_done.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_released; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_released = false;
};

} // namespace

// What the worker is given: the area's buffer to read until it has copied it, or the text
// encoded, and what it needs to write it; nothing of the area itself.
struct DatabaseFile::Prepared {
    QString programFolder;
    QString path;
    std::optional<data::FileIdentity> last;
    // The area's own buffer, as it was at the Ctrl+W, until the worker has copied it.
    QByteArray source;
    std::shared_ptr<BufferHold> hold;
    // The worker's copy of it, until encoded; kept after that for the listener that asked.
    QByteArray snapshot;
    bool keepSnapshot = false;
    bool isEncoded = false;
    data::Cp932Encoded encoded;
    // The user has answered "保存確認" and "上書き確認" with "はい".
    bool replaceAgreed = false;
    bool overwriteAgreed = false;
    SaveListener* listener = nullptr;
};

struct DatabaseFile::Outcome {
    enum class Kind { Written, Unencodable, NoRoomBeside, ChangedMeanwhile, Failed };
    Kind kind = Kind::Failed;
    data::FileIdentity written;
    std::optional<data::SaveFailure> failure;
    // After a failure: what the file is now.
    std::optional<data::FileIdentity> now;
};

// A save whose worker is at work.
struct DatabaseFile::Running {
    ui::OriginalArea& area;
    ui::MessageBoxes& messages;
    std::function<void(bool)> ended;
    bool wasModified = false;
    std::shared_ptr<Prepared> prepared;
};

namespace {

const data::SaveFailure kOutOfMemory{
    .error = {.kind = QFileDevice::ResourceError, .system = {}, .outOfMemory = true}};

void encodeInto(DatabaseFile::Prepared& prepared, QByteArrayView utf8)
{
    prepared.encoded = data::encodeCp932FromUtf8(utf8);
    prepared.isEncoded = true;
    prepared.replaceAgreed = prepared.encoded.unencodable == 0;
}

// The area's buffer copied, and let go at once: the area changes again only after this. Where
// there is no memory for the copy, the buffer itself is encoded, the area waiting the longer.
void takeText(DatabaseFile::Prepared& prepared)
{
    const auto release = qScopeGuard([&prepared] {
        prepared.source = QByteArray();
        std::exchange(prepared.hold, {})->release();
    });
    try {
        prepared.snapshot = QByteArray(prepared.source.constData(), prepared.source.size());
    } catch (const std::bad_alloc&) {
        prepared.snapshot = QByteArray();
        encodeInto(prepared, prepared.source);
    }
}

// The part of a save that needs no window, on the worker where there is one: the copy of the text
// and its encoding, then the write and its sync, and the look at the file just before the new bytes
// take its place. Stops where the user must be asked: a change by another program found then stops
// the save with the file as it was and nothing new beside it, and the whole save runs again once
// the user has agreed. Touches nothing but `prepared`.
DatabaseFile::Outcome work(DatabaseFile::Prepared& prepared)
{
    using Kind = DatabaseFile::Outcome::Kind;
    DatabaseFile::Outcome outcome;
    try {
        if (prepared.hold)
            takeText(prepared);
        if (!prepared.isEncoded) {
            try {
                encodeInto(prepared, prepared.snapshot);
            } catch (const std::bad_alloc&) {
                // No room for the encoded text beside the copy: the copy goes, and the window
                // thread encodes the area's own text, as it did before the save had a worker.
                prepared.snapshot = QByteArray();
                prepared.encoded = {};
                outcome.kind = Kind::NoRoomBeside;
                return outcome;
            }
            if (!prepared.keepSnapshot)
                prepared.snapshot = QByteArray();
        }
        if (!prepared.replaceAgreed) {
            outcome.kind = Kind::Unencodable;
            return outcome;
        }
        const auto unchanged = [&prepared] {
            return !prepared.last || prepared.overwriteAgreed ||
                   !changedSince(*prepared.last, prepared.path);
        };
        // The journal hears of the save before its first byte, so that a save in place cut off
        // is known for what it is at the next start.
        const auto writing = [&prepared](data::SaveWay way) {
            if (prepared.listener)
                prepared.listener->writing(way == data::SaveWay::InPlace, prepared.encoded.hash,
                                           prepared.last ? prepared.last->hash : QByteArray());
        };
        outcome.failure =
            data::writeScriptDatabase(prepared.programFolder, prepared.encoded.bytes,
                                      &outcome.written, prepared.encoded.hash, unchanged, writing);
        if (outcome.failure && outcome.failure->stopped) {
            // The encoded text stays, for the save that runs again once the user agrees.
            outcome.failure.reset();
            outcome.kind = Kind::ChangedMeanwhile;
            return outcome;
        }
        // Not needed any more, whatever came of the write: freed here, where the window does not
        // wait for it.
        prepared.encoded.bytes = QByteArray();
        if (!outcome.failure) {
            if (prepared.listener)
                prepared.listener->written();
            outcome.kind = Kind::Written;
            return outcome;
        }
        prepared.snapshot = QByteArray();
        outcome.now = data::identifyFile(prepared.path);
    } catch (const std::bad_alloc&) {
        if (!outcome.failure)
            outcome.failure = kOutOfMemory;
    }
    return outcome;
}

} // namespace

std::shared_ptr<DatabaseFile::Prepared> DatabaseFile::prepare() const
{
    auto prepared = std::make_shared<Prepared>();
    prepared->programFolder = m_programFolder;
    prepared->path = data::dataFilePath(m_programFolder, data::kScriptDatabaseFile);
    prepared->last = m_last;
    prepared->listener = m_listener;
    return prepared;
}

// The area's own UTF-8, read in place where it can be, with no copy of the text as a QString:
// the encoded text is all the memory the save needs beside the area's.
void DatabaseFile::encodeInPlace(Prepared& prepared, const ui::OriginalArea& area)
{
    prepared.snapshot = QByteArray();
    if (prepared.listener)
        prepared.listener->textTaken();
    encodeInto(prepared, area.utf8Text());
}

// What the window thread makes of the worker's outcome: the questions, asked in the order of
// the steps, "上書き確認" last, after the look at the file just before its overwriting, so
// that no time spent on another question lies between them; or "保存エラー". Returns whether
// the worker is to go on, the user having agreed.
bool DatabaseFile::take(Prepared& prepared, Outcome outcome, ui::MessageBoxes& messages)
{
    switch (outcome.kind) {
    case Outcome::Kind::Unencodable:
        prepared.replaceAgreed = replaceUnencodable(prepared.encoded, messages);
        return prepared.replaceAgreed;
    case Outcome::Kind::ChangedMeanwhile:
        prepared.overwriteAgreed = overwriteChanged(messages);
        return prepared.overwriteAgreed;
    case Outcome::Kind::Written:
        m_last = std::move(outcome.written);
        return false;
    case Outcome::Kind::NoRoomBeside:
        return false;
    case Outcome::Kind::Failed:
        // Whatever the failed save left on the disk (the old bytes put back under a new time,
        // a text cut short) is its own doing, not another program's: the next save asks
        // nothing for it.
        if (outcome.now)
            m_last = *outcome.now;
        reportFailure(*outcome.failure, messages);
        return false;
    }
    return false;
}

bool DatabaseFile::save(ui::OriginalArea& area, ui::MessageBoxes& messages)
{
    // The text is encoded whole, beside the area's own; a database of hundreds of megabytes may
    // not find that much memory. Then nothing is written and the area keeps its text.
    try {
        const std::shared_ptr<Prepared> prepared = prepare();
        encodeInPlace(*prepared, area);
        Outcome outcome;
        do
            outcome = work(*prepared);
        while (take(*prepared, outcome, messages));
        if (outcome.kind != Outcome::Kind::Written)
            return false;
        area.setModified(false);
        return true;
    } catch (const std::bad_alloc&) {
        reportFailure(kOutOfMemory, messages);
        return false;
    }
}

void DatabaseFile::startSave(ui::OriginalArea& area, ui::MessageBoxes& messages,
                             std::function<void(bool written)> ended)
{
    std::shared_ptr<Prepared> prepared;
    m_writtenText = QByteArray();
    try {
        prepared = prepare();
        // Even a copy of the text costs the window tens of milliseconds at tens of megabytes:
        // the worker makes it, from the area's buffer as it lies, and the area's next change
        // waits until it has. A user who types at once after Ctrl+W waits for the copy alone.
        prepared->hold = std::make_shared<BufferHold>();
        prepared->keepSnapshot = m_listener && m_listener->textTaken();
        area.beforeNextChange([hold = prepared->hold] { hold->wait(); });
        prepared->source = area.utf8Text();
    } catch (const std::bad_alloc&) {
        reportFailure(kOutOfMemory, messages);
        ended(false);
        return;
    }
    m_running.reset(new Running{area, messages, std::move(ended), area.isModified(), prepared});
    // Scintilla's save point moves to the text being written: an edit meanwhile, and only
    // that, leaves the area modified once the file is whole.
    area.setModified(false);
    runOnWorker(std::move(prepared));
}

void DatabaseFile::runOnWorker(std::shared_ptr<Prepared> prepared)
{
    waitForWorker();
    bool started = false;
    try {
        m_worker = std::jthread([this, prepared] {
            const Outcome outcome = work(*prepared);
            // Memory may run short just now, as it may have in the write; the outcome waits for
            // it rather than ending the editor.
            for (;;) {
                try {
                    QMetaObject::invokeMethod(
                        &m_receiver, [this, outcome] { workerDone(outcome); },
                        Qt::QueuedConnection);
                    return;
                } catch (const std::bad_alloc&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
        });
        started = true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (started)
        return;
    // No thread to be had (the user's limit of processes, no memory for its stack): done here,
    // as a save always was before it had a worker.
    const Outcome outcome = work(*prepared);
    prepared.reset();
    workerDone(outcome);
}

void DatabaseFile::waitForWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void DatabaseFile::workerDone(Outcome outcome)
{
    // The worker is ending, if it has not: its hold on the encoded text goes with it, before
    // what follows the save (the journal's new base) needs memory of its own.
    waitForWorker();
    Running& running = *m_running;
    bool again = false;
    try {
        if (outcome.kind == Outcome::Kind::NoRoomBeside) {
            // The area counts as saved up to the text encoded now.
            running.wasModified = running.wasModified || running.area.isModified();
            encodeInPlace(*running.prepared, running.area);
            running.area.setModified(false);
            again = true;
        } else {
            again = take(*running.prepared, outcome, running.messages);
        }
    } catch (const std::bad_alloc&) {
        outcome.kind = Outcome::Kind::Failed;
        reportFailure(kOutOfMemory, running.messages);
    }
    if (again) {
        runOnWorker(running.prepared);
        return;
    }
    const std::unique_ptr<Running> done = std::move(m_running);
    const bool written = outcome.kind == Outcome::Kind::Written;
    if (written && done->prepared->keepSnapshot)
        m_writtenText = std::move(done->prepared->snapshot);
    done->prepared.reset();
    if (!written && done->wasModified)
        done->area.setModified(true);
    done->ended(written);
}

} // namespace app
