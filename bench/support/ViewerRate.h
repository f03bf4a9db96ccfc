// The viewer's side of the remote-desktop benchmarks: the rate its session
// decodes updates at while the Qt loop runs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>

#include "ClientConnection.h"
#include "SessionFrame.h"

namespace lt::bench {

// The session's updates per second over windowSeconds from now, then its
// frame closed; the caller waits for the session to go.
inline double SessionRate(walllink::ClientConnection& session, double windowSeconds) {
    const uint64_t before = session.UpdatesDone();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < windowSeconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double rate = double(session.UpdatesDone() - before) / (double(t.nsecsElapsed()) / 1e9);
    if (session.Frame()) session.Frame()->close();
    return rate;
}

}  // namespace lt::bench
