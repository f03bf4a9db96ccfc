// A peer process a test or bench starts (a server, an X display) is killed
// when the thread that started it ends, so a run stopped by a runner's
// time-out or by hand leaves no server behind. Header-only; Qt Core.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QtCore/QProcess>
#include <functional>
#include <utility>

namespace ltsupport {

// Call before start(); also is the process's own child modifier, when it
// needs one (it runs in the child, before the program: async-signal-safe
// calls only).
inline void EndWithTest(QProcess& process, std::function<void()> also = {}) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, also = std::move(also)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The starter may have gone before the request was made.
        if (::getppid() != parent) ::_exit(127);
        if (also) also();
    });
}

}  // namespace ltsupport
