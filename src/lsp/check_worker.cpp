#include "lsp/check_worker.h"

#include "lsp/diagnostics.h"

#include <new>
#include <system_error>

namespace lsp {

namespace {

// How much of the text the check reads between two looks at whether it is to stop.
constexpr qsizetype kCheckPiece = qsizetype(1) << 20;

} // namespace

CheckWorker::CheckWorker(check::Vocabulary vocabulary, std::function<void(CheckResult)> done)
    : m_vocabulary(std::move(vocabulary)), m_done(std::move(done))
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

CheckWorker::~CheckWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_stopRunning = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CheckWorker::schedule(CheckJob job)
{
    if (!m_thread.joinable()) {
        if (std::optional<CheckResult> result = checkJob(job))
            m_done(std::move(*result));
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_waiting, [&](const CheckJob& waiting) { return waiting.uri == job.uri; });
        m_waiting.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void CheckWorker::release(const QString& uri)
{
    std::unique_lock lock(m_mutex);
    std::erase_if(m_waiting, [&](const CheckJob& waiting) { return waiting.uri == uri; });
    if (m_running != uri)
        return;
    m_stopRunning = true;
    // Bounded by one piece of the check.
    m_changed.wait(lock, [&] { return m_running != uri; });
}

void CheckWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || !m_waiting.empty(); });
        if (m_quit)
            return;
        CheckJob job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = job.uri;
        m_stopRunning = false;
        lock.unlock();
        std::optional<CheckResult> result = checkJob(job);
        // The text goes before anyone waiting for it is told.
        job = CheckJob();
        lock.lock();
        m_running.clear();
        m_changed.notify_all();
        if (result && !m_stopRunning) {
            lock.unlock();
            m_done(std::move(*result));
            lock.lock();
        }
    }
}

std::optional<CheckResult> CheckWorker::checkJob(const CheckJob& job)
{
    const auto stopped = [this] {
        const std::lock_guard lock(m_mutex);
        return m_stopRunning;
    };
    try {
        const FolderData& folder = *job.folder;
        const QByteArrayView text(job.text);
        QList<check::Finding> findings;
        {
            // What the check keeps beside its findings goes before they are written out.
            check::DatabaseCheck checking(m_vocabulary, job.text.size());
            checking.knowItems(folder.headers);
            for (qsizetype read = 0;;) {
                read = qMin(text.size(), read + kCheckPiece);
                checking.read(text.first(read), read == text.size());
                if (stopped())
                    return std::nullopt;
                if (read == text.size())
                    break;
            }
            findings = checking.finish();
        }
        // Where an item file could not be read, every block would be an unknown item: the
        // failure is told instead, once.
        if (folder.failure)
            findings.removeIf(
                [](const check::Finding& f) { return f.kind == check::Kind::UnknownItem; });
        QByteArray params =
            diagnosticsParams(job.uri, job.version, text, findings, job.language, job.encoding);
        if (stopped())
            return std::nullopt;
        return CheckResult{job.uri, job.generation, std::move(params)};
    } catch (const std::bad_alloc&) {
        // What the check took is given back; the document goes without diagnostics until its
        // next change.
        return std::nullopt;
    }
}

} // namespace lsp
