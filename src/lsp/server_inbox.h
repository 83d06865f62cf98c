#pragma once

#include "lsp/check_worker.h"
#include "lsp/message_reader.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace lsp {

// What the server's loop is handed, in order: the client's messages from the input's thread,
// the checks' results from the worker's, and the input's end.
struct ServerEvent {
    enum class Kind { Frame, Checked, InputEnded };
    Kind kind = Kind::Frame;
    Frame frame;
    CheckResult result;

    static ServerEvent of(Frame frame) { return {Kind::Frame, std::move(frame), {}}; }
    static ServerEvent of(CheckResult result) { return {Kind::Checked, {}, std::move(result)}; }
    static ServerEvent inputEnded() { return {Kind::InputEnded, {}, {}}; }
};

// A client that writes faster than the server answers is held at its pipe once this much of
// its messages waits: what waits is bounded, whatever it sends.
class ServerInbox {
public:
    static constexpr qsizetype kMostWaitingBytes = qsizetype(64) << 20;
    static constexpr qsizetype kMostWaitingFrames = 4096;

    // The input's thread waits here while too much of it waits; a check's result never does.
    void push(ServerEvent event)
    {
        {
            std::unique_lock lock(m_mutex);
            if (event.kind == ServerEvent::Kind::Frame) {
                m_taken.wait(lock, [this] {
                    return m_frames == 0 ||
                           (m_frameBytes < kMostWaitingBytes && m_frames < kMostWaitingFrames);
                });
                ++m_frames;
                m_frameBytes += event.frame.body.size();
            }
            m_events.push_back(std::move(event));
        }
        m_arrived.notify_one();
    }
    // Waits for the next event; the input's end always comes.
    ServerEvent pop()
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_events.empty(); });
        ServerEvent event = std::move(m_events.front());
        m_events.pop_front();
        if (event.kind == ServerEvent::Kind::Frame) {
            --m_frames;
            m_frameBytes -= event.frame.body.size();
            m_taken.notify_one();
        }
        return event;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_taken;
    std::deque<ServerEvent> m_events;
    qsizetype m_frames = 0;
    qsizetype m_frameBytes = 0;
};

} // namespace lsp
