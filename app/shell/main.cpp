#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "Application.h"

namespace {

int g_stopPipe[2] = {-1, -1};
int g_watchPipe[2] = {-1, -1};
constexpr int kStopEndsWithinMs = 4500;

void OnStopSignal(int) {
    const char byte = 1;
    (void)!::write(g_stopPipe[1], &byte, 1);
    (void)!::write(g_watchPipe[1], &byte, 1);
}

// A stop signal ends the program in every state: the window thread closes it
// in order, but a close that asks (serving, playing) or a window thread
// blocked in a call that never returns would keep it. Whatever still runs
// kStopEndsWithinMs after the first stop ends here.
void WatchStops() {
    for (;;) {
        pollfd p{g_watchPipe[0], POLLIN, 0};
        if (::poll(&p, 1, -1) > 0) break;
    }
    ::usleep(kStopEndsWithinMs * 1000);
    // Said only when stderr has room: a full pipe must not hold the end.
    static const char said[] =
        "Lumentide: the program did not close within 4.5 s of the stop signal; ending\n";
    pollfd err{2, POLLOUT, 0};
    if (::poll(&err, 1, 0) == 1 && (err.revents & POLLOUT)) (void)!::write(2, said, sizeof said - 1);
    ::_exit(128 + SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // SIGTERM and SIGINT close the program as its close box does (the
    // window that runs modally is asked to close, the main window through
    // its normal closing), and end it outright if that has not done so.
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) == 0 &&
        ::pipe2(g_watchPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        std::thread(WatchStops).detach();
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    QSocketNotifier stop(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, [] {
        char byte;
        while (::read(g_stopPipe[0], &byte, 1) > 0) {
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
    });

    lt::shell::CLUMENTIDEApp lumentide;
    return lumentide.Run(QApplication::arguments());
}
