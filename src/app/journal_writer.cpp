#include "app/journal_writer.h"

#include "data/journal_file.h"
#include "data/journal_format.h"

#include <QFile>

#include <algorithm>
#include <new>
#include <system_error>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// How long the writer gathers keystrokes before one write and one sync: well inside the second
// a crash may cost, and few enough syncs that a disk is not kept busy by typing.
constexpr std::chrono::milliseconds kGather(200);

// A journal grows with every edit, undo and redo alike; past a few times the text (plus room
// for ordinary typing) a new base of the text as it is now is cheaper to keep than the edits.
constexpr qint64 kGrowthFactor = 4;
constexpr qint64 kGrowthRoom = 16 << 20;

} // namespace

struct JournalWriter::State {
    data::JournalFile file;
    // Whether edits go to `file`: not before a base is written, nor after a failure.
    bool writing = false;
    quint64 generation = 0;
    // The journal's bytes, and the length of the text its records lead to.
    qint64 journalBytes = 0;
    qint64 textBytes = 0;
    // Whether a new base has been asked for this generation already.
    bool renewing = false;
    // Whether the rename that put `file` in place is on the disk, and whether its failure to
    // get there has been told.
    bool folderSynced = true;
    bool folderFailureTold = false;
    // Edits appended since the last sync.
    bool unsynced = false;
    // The save under way, recorded again in each journal begun before it ends: a new base
    // taken during a save in place must still tell that the file may be half written.
    std::optional<data::journal::SaveNote> running;
};

JournalWriter::JournalWriter(std::function<void(quint64)> snapshotNeeded,
                             std::function<void()> failed)
    : m_snapshotNeeded(std::move(snapshotNeeded)), m_failed(std::move(failed)),
      m_state(std::make_unique<State>())
{
}

JournalWriter::~JournalWriter()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
}

bool JournalWriter::start()
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void JournalWriter::push(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_queued;
    }
    m_wake.notify_one();
}

void JournalWriter::save(quint64 generation, data::journal::SaveNote note)
{
    push({.kind = Job::Kind::Save, .generation = generation, .save = std::move(note)});
}

void JournalWriter::saveEnded()
{
    push({.kind = Job::Kind::SaveEnded});
}

bool JournalWriter::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        return true;
    const quint64 ticket = m_queued;
    m_urgent = true;
    m_wake.notify_one();
    return m_idle.wait_for(lock, timeout, [&] { return m_processed >= ticket; });
}

void JournalWriter::begin(quint64 generation, Base base)
{
    push({.kind = Job::Kind::Begin, .generation = generation, .base = std::move(base)});
}

void JournalWriter::end(QStringList names)
{
    push({.kind = Job::Kind::End, .names = std::move(names)});
}

// The records of the last job, to add to; called with the lock held.
QByteArray& JournalWriter::records()
{
    if (m_jobs.empty() || m_jobs.back().kind != Job::Kind::Records)
        m_jobs.push_back({.kind = Job::Kind::Records});
    return m_jobs.back().records;
}

// The writer is woken only when it waits for work or an urgent edit ends its gathering: waking
// it at every keystroke while it gathers would only have it wait again, and each wake costs the
// window thread a system call and the lock's contention (half a millisecond an append, measured).
void JournalWriter::insert(qint64 position, QByteArrayView utf8, bool urgent)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        wake = m_jobs.empty() || (urgent && !m_urgent);
        ++m_queued;
        data::journal::appendInsert(records(), position, utf8);
        m_jobs.back().textDelta += utf8.size();
        m_urgent = m_urgent || urgent;
    }
    if (wake)
        m_wake.notify_one();
}

void JournalWriter::remove(qint64 position, qint64 length)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        wake = m_jobs.empty();
        ++m_queued;
        data::journal::appendRemove(records(), position, length);
        m_jobs.back().textDelta -= length;
    }
    if (wake)
        m_wake.notify_one();
}

void JournalWriter::replay(QByteArray records, qint64 textDelta, quint64 count)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queued += count;
        m_jobs.push_back(
            {.kind = Job::Kind::Records, .records = std::move(records), .textDelta = textDelta});
    }
    m_wake.notify_one();
}

void JournalWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_urgent = true;
    m_wake.notify_one();
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty())
            return;
        // Stopping writes out what is queued without waiting.
        if (!m_urgent)
            m_wake.wait_for(lock, kGather, [this] { return m_urgent || m_stopping; });
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        const quint64 taken = m_queued;
        m_urgent = false;
        m_busy = true;
        lock.unlock();
        process(jobs);
        lock.lock();
        m_busy = false;
        m_processed = taken;
        m_idle.notify_all();
    }
}

void JournalWriter::process(std::deque<Job>& jobs)
{
    State& state = *m_state;
    bool appended = false;
    const auto fail = [&] {
        m_lastError = state.file.error();
        state.writing = false;
        appended = false;
        m_failed();
    };
    for (Job& job : jobs) {
        switch (job.kind) {
        case Job::Kind::Begin:
            // The journal it replaces keeps its name until the new one is in place: what it
            // holds is on the disk first.
            if (state.writing && state.unsynced && state.file.sync())
                state.unsynced = false;
            appended = false;
            switch (writeBase(*job.base)) {
            case BaseResult::Written:
                state.generation = job.generation;
                for (const QString& name : job.base->others)
                    data::endJournalAt(name);
                if (state.running) {
                    data::journal::SaveNote carried = *state.running;
                    carried.editsBefore = data::journal::SaveNote::kBeforeBase;
                    writeSave(carried);
                    appended = state.writing;
                }
                break;
            case BaseResult::FileChanged:
                // The window thread takes the text from the area instead.
                m_snapshotNeeded(job.generation);
                break;
            case BaseResult::Failed:
                fail();
                break;
            }
            break;
        case Job::Kind::Records:
            if (!state.writing)
                break;
            if (state.file.append(job.records)) {
                appended = true;
                state.unsynced = true;
                state.journalBytes += job.records.size();
                state.textBytes += job.textDelta;
            } else {
                fail();
            }
            break;
        case Job::Kind::Save: {
            data::journal::SaveNote note = *job.save;
            state.running = note;
            if (!state.writing || job.generation > state.generation)
                break;
            // A journal begun since the save took its text starts from a later one.
            if (job.generation < state.generation)
                note.editsBefore = data::journal::SaveNote::kBeforeBase;
            writeSave(note);
            if (!state.writing)
                fail();
            else
                appended = true;
            break;
        }
        case Job::Kind::SaveEnded:
            state.running.reset();
            break;
        case Job::Kind::End:
            // Every journal of the database ends, not only this one: one left behind (say, the
            // one a restore came from, when no new one could be written) would be offered over
            // the text just saved. One that cannot be removed is dated when the file is newer.
            state.file.close();
            for (const QString& name : job.names)
                data::endJournalAt(name);
            state.writing = false;
            appended = false;
            break;
        }
    }
    checkWritten(appended);
}

// Appended like an edit; `writing` ends when it cannot be.
void JournalWriter::writeSave(data::journal::SaveNote note)
{
    State& state = *m_state;
    const QByteArray record = data::journal::saveRecord(note);
    if (!state.file.append(record)) {
        state.writing = false;
        return;
    }
    state.unsynced = true;
    state.journalBytes += record.size();
}

void JournalWriter::checkWritten(bool appended)
{
    State& state = *m_state;
    if (!state.writing)
        return;
    // Removed or replaced under it (a cleaner, a tidy user): what it holds could never be found
    // again, so the area's text goes to a new one before the edits are taken as kept.
    if (appended && state.file.hasLostName()) {
        state.writing = false;
        m_snapshotNeeded(state.generation);
        return;
    }
    if (appended && !state.file.sync()) {
        m_lastError = state.file.error();
        state.writing = false;
        m_failed();
        return;
    }
    if (appended)
        state.unsynced = false;
    // The journal stands under its name; a rename that is not yet sure to last is retried, and
    // told once when it fails again. Nothing is removed for it: the journal holds the edits.
    if (!state.folderSynced) {
        state.folderSynced = state.file.syncFolder();
        if (!state.folderSynced && !state.folderFailureTold) {
            state.folderFailureTold = true;
            m_lastError = state.file.error();
            m_failed();
        }
    }
    if (!state.renewing &&
        state.journalBytes > kGrowthFactor * qMax<qint64>(0, state.textBytes) + kGrowthRoom) {
        state.renewing = true;
        m_snapshotNeeded(state.generation);
    }
}

namespace {

// How much of special_db.txt the writer holds at a time: the base of a database of hundreds of
// megabytes is copied through one piece, never read whole beside the original area.
constexpr qint64 kBasePiece = qint64(1) << 20;

// Hands the file's bytes, from its start, to `take` piece by piece. False when the file does not
// hold exactly `size` bytes or `take` refuses a piece.
bool eachPiece(QFile& file, qint64 size, QByteArray& piece,
               const std::function<bool(QByteArrayView)>& take)
{
    if (!file.seek(0))
        return false;
    for (qint64 done = 0; done < size;) {
        const qint64 got = file.read(piece.data(), std::min<qint64>(piece.size(), size - done));
        if (got <= 0 || !take(QByteArrayView(piece.constData(), got)))
            return false;
        done += got;
    }
    char more = 0;
    return file.read(&more, 1) == 0;
}

} // namespace

// Written under a name of its own and put in place once on the disk, so that the journal it
// replaces (the one a restore came from, say) stays whole until the new one is. Memory that
// cannot be had, like a full disk or a size limit, only means no journal: the editor goes on.
JournalWriter::BaseResult JournalWriter::writeBase(const Base& base)
{
    try {
        return writeBaseFile(base);
    } catch (const std::bad_alloc&) {
        State& state = *m_state;
        if (state.file.isOpen())
            state.file.remove();
        state.file.close();
        return BaseResult::Failed;
    }
}

JournalWriter::BaseResult JournalWriter::writeBaseFile(const Base& base)
{
    State& state = *m_state;
    state.writing = false;
    using data::journal::RecordType;
    const RecordType type = base.fromFile ? RecordType::BaseCp932 : RecordType::BaseUtf8;
    qint64 size = base.utf8.size();
    quint32 crc = 0;
    QFile file(base.databasePath);
    QByteArray piece;
    if (base.fromFile) {
        // Only a plain file of the size recorded is opened: a named pipe put in its place would
        // keep the writer waiting in its open.
        size = base.identity.size;
        if (!base.identity.exists() || data::statFile(base.databasePath).size != size ||
            !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return BaseResult::FileChanged;
        // Read twice: once for the checksum that heads the record, once to copy it. Both times
        // the bytes must be those the identity's hash was taken of.
        piece.resize(qsizetype(std::min(kBasePiece, size)));
        data::ContentHasher hasher;
        crc = data::journal::recordCrcStart(type, quint32(size));
        if (!eachPiece(file, size, piece,
                       [&](QByteArrayView bytes) {
                           hasher.add(bytes);
                           crc = data::journal::crc32(bytes, crc);
                           return true;
                       }) ||
            hasher.result() != base.identity.hash)
            return BaseResult::FileChanged;
    } else {
        crc = data::journal::crc32(base.utf8, data::journal::recordCrcStart(type, quint32(size)));
    }

    state.file.close();
    if (data::makeJournalFolder().state != data::JournalFolder::State::Ours)
        return BaseResult::Failed;
    const QString fresh = base.journalPath + u".new"_s;
    bool fileChanged = false;
    const auto writePayload = [&] {
        if (!base.fromFile)
            return state.file.append(base.utf8);
        data::ContentHasher hasher;
        bool appended = true;
        const bool read = eachPiece(file, size, piece, [&](QByteArrayView bytes) {
            hasher.add(bytes);
            appended = state.file.append(bytes);
            return appended;
        });
        fileChanged = appended && (!read || hasher.result() != base.identity.hash);
        return read && appended && !fileChanged;
    };
    const QByteArray head =
        data::journal::fileHeader() + data::journal::databaseRecord(base.databasePath) +
        data::journal::record(RecordType::Identity, base.identity.serialized()) +
        data::journal::recordHead(type, quint32(size), crc);
    const bool written = state.file.create(fresh) == data::JournalFile::Open::Done &&
                         state.file.append(head) && writePayload() && state.file.sync() &&
                         state.file.rename(base.journalPath);
    // Only a journal that never took the name is removed: once in place, it is the one that
    // holds the text, whatever fails after.
    if (!written) {
        if (state.file.isOpen())
            state.file.remove();
        state.file.close();
        return fileChanged ? BaseResult::FileChanged : BaseResult::Failed;
    }
    state.folderSynced = state.file.syncFolder();
    state.folderFailureTold = false;
    state.journalBytes = head.size() + size;
    state.textBytes = base.fromFile ? size * 3 / 2 : size;
    state.renewing = false;
    state.writing = true;
    state.unsynced = false;
    return BaseResult::Written;
}

} // namespace app
