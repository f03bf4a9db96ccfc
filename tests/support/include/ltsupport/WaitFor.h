// The one wait of the tests: checks a condition until it holds or the time is
// up, turning this thread's event loop meanwhile when it has one (so queued
// calls, timers and socket notifications of this thread are served).
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

namespace lt::test {

// True as soon as done() holds; false when ms pass first (done() is asked
// once more at the end).
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return done();
        if (QAbstractEventDispatcher::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Turns the event loop (or sleeps) for ms.
inline void Pump(int ms) {
    WaitFor([] { return false; }, ms);
}

}  // namespace lt::test
