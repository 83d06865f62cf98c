#pragma once

#include "data/file_identity.h"
#include "data/journal_format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace app {

// The thread that writes the recovery journal (data/journal_format.h). The window thread only
// queues: a keystroke costs a lock and the copy of its own bytes. What is queued reaches the
// disk (written and synced) within a fifth of a second, at once after an append.
class JournalWriter {
public:
    // A new journal: the text as it stood at the last load or save, and what says which file
    // it came from.
    struct Base {
        QString databasePath;
        QString journalPath;
        data::FileIdentity identity;
        // Whether special_db.txt's own bytes give the text, as long as they still hash to the
        // identity's hash. Otherwise, or when they no longer do, `utf8` is the base.
        bool fromFile = false;
        QByteArray utf8 = {};
        // Other journals of the database, ended once this one is in place: the one it replaces
        // stays whole under its name until then.
        QStringList others = {};
    };

    // `snapshotNeeded(generation)`: the journal of that generation needs a new base from the
    // area's text (the file no longer holds its text, the journal lost its name, or it grew far
    // past the text); `failed()`: a journal could not be written, or not made to last (see
    // lastError()). Both are called on the writer's thread.
    JournalWriter(std::function<void(quint64)> snapshotNeeded, std::function<void()> failed);
    // Writes out everything queued, then ends the thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // False when no thread could be had (the user's limit of processes reached): the editor
    // then works without a journal.
    bool start();
    bool isRunning() const { return m_thread.joinable(); }

    // The edits queued after this go to a new journal; the old one is replaced once the new
    // one's base is on the disk.
    void begin(quint64 generation, Base base);
    void insert(qint64 position, QByteArrayView utf8, bool urgent);
    void remove(qint64 position, qint64 length);
    // Edits already in the journal's records (data::journal::appendInsert and appendRemove),
    // `count` of them changing the text's length by `textDelta`, queued as if made one by one.
    void replay(QByteArray records, qint64 textDelta, quint64 count);
    // Removes the journal, and every other one of the database under `names`.
    void end(QStringList names);
    // A save of the text that the first `editsBefore` edits queued under `generation` lead to,
    // recorded in the journal; once begun, it goes into every journal begun until saveEnded().
    // Any thread may call it.
    void save(quint64 generation, data::journal::SaveNote note);
    void saveEnded();
    // Waits until what was queued before the call is written and synced (or could not be), at
    // most `timeout`; any thread may call it. False when the wait ran out.
    bool flush(std::chrono::milliseconds timeout);
    // The system's error code of the last failure told by `failed()`.
    int lastError() const { return m_lastError; }
    // Waits until everything queued so far is written; for tests and the benchmark.
    void waitUntilWritten();

private:
    struct Job {
        enum class Kind { Begin, Records, End, Save, SaveEnded } kind;
        quint64 generation = 0;
        std::optional<Base> base = {};
        QByteArray records = {};
        // How far the records change the text's length.
        qint64 textDelta = 0;
        QStringList names = {};
        std::optional<data::journal::SaveNote> save = {};
    };

    void push(Job job);
    void writeSave(data::journal::SaveNote note);
    QByteArray& records();
    void run();
    void process(std::deque<Job>& jobs);
    void checkWritten(bool appended);
    enum class BaseResult { Written, FileChanged, Failed };
    BaseResult writeBase(const Base& base);
    BaseResult writeBaseFile(const Base& base);

    std::function<void(quint64)> m_snapshotNeeded;
    std::function<void()> m_failed;
    std::atomic<int> m_lastError = 0;

    std::mutex m_mutex;
    // A plain condition and flag, not std::jthread's stop token: waiting on a condition with a
    // stop token registers a stop callback, and MinGW's libstdc++ can lose the wake-up of the
    // semaphore that callback's end waits on, which left the journal's end waiting for good
    // under Wine on a busy machine.
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_urgent = false;
    bool m_busy = false;
    // How many jobs and edits were queued, and how many of them processed: what flush() waits
    // for.
    quint64 m_queued = 0;
    quint64 m_processed = 0;

    // The writer's thread alone uses these.
    struct State;
    std::unique_ptr<State> m_state;

    std::thread m_thread;
};

} // namespace app
