#pragma once

#include "check/database_checker.h"
#include "lsp/folder_data.h"
#include "lsp/text_document.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lsp {

// One check of one document's text as it stood at one change.
struct CheckJob {
    QString uri;
    // Counts the document's changes: a result of an older one is no longer the document's.
    quint64 generation = 0;
    // The client's version of the text.
    qint64 version = 0;
    // Shares the document's bytes: no copy while the document stands still.
    QByteArray text;
    std::shared_ptr<const FolderData> folder;
    check::Language language = check::Language::English;
    PositionEncoding encoding = PositionEncoding::Utf16;
};

struct CheckResult {
    QString uri;
    quint64 generation = 0;
    // The params of textDocument/publishDiagnostics.
    QByteArray params;
};

// Checks documents on a thread of its own, one after the other, so that the server goes on
// reading the client's messages meanwhile. A document changed before its check has begun is
// checked once, as it stands last; one changed during its check has that check stopped (it
// costs what it holds of the text, beside the document's own) and checked again.
class CheckWorker {
public:
    // `done` runs on the worker's thread for each check that ran to its end.
    CheckWorker(check::Vocabulary vocabulary, std::function<void(CheckResult)> done);
    ~CheckWorker();
    CheckWorker(const CheckWorker&) = delete;
    CheckWorker& operator=(const CheckWorker&) = delete;

    void schedule(CheckJob job);
    // Drops the waiting job of `uri` and stops its running one; returns once the worker holds
    // none of its text, so that the document can change its bytes in place.
    void release(const QString& uri);

private:
    void run();
    // The check of `job`, or nothing when it was stopped.
    std::optional<CheckResult> checkJob(const CheckJob& job);

    const check::Vocabulary m_vocabulary;
    const std::function<void(CheckResult)> m_done;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<CheckJob> m_waiting;
    // The uri of the job being checked, empty when none.
    QString m_running;
    bool m_stopRunning = false;
    bool m_quit = false;
    // Without a thread to be had, each job is checked as it is scheduled.
    std::thread m_thread;
};

} // namespace lsp
