// A thread with an event loop of its own: the far end of the round-trip
// benchmarks, whose messages are delivered on the thread that opened it.
#pragma once

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace lt::bench {

class CEventLoopThread {
public:
    // body makes what lives on the thread, then calls serve, which runs the
    // thread's events until the thread is ended. Returns once serve runs.
    using Body = std::function<void(const std::function<void()>& serve)>;
    explicit CEventLoopThread(Body body) {
        m_thread.reset(QThread::create([this, body = std::move(body)] {
            body([this] {
                m_up = true;
                QEventLoop loop;
                while (!m_stop) loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
            });
        }));
        m_thread->start();
        while (!m_up) std::this_thread::yield();
    }
    ~CEventLoopThread() {
        m_stop = true;
        m_thread->wait();
    }
    CEventLoopThread(const CEventLoopThread&) = delete;
    CEventLoopThread& operator=(const CEventLoopThread&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_up{false}, m_stop{false};
};

}  // namespace lt::bench
