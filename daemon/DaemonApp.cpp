// TideMonitor: the daemon beside the main program on a player PC. It shows
// no window; a second instance ends at once with status 0.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "MainFrame.h"
#include "ltplatform/wispserver/WispServer.h"

namespace {

class CSystemClock : public IDaemonClock {
public:
    QTime LocalTime() const override { return QTime::currentTime(); }
};

}  // namespace

int main(int argc, char** argv) {
    // The tray needs a display; without one the daemon runs headless.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::unique_ptr<QCoreApplication> app(display ? new QApplication(argc, argv)
                                                  : new QCoreApplication(argc, argv));
    std::string folder;
    if (LT_FAILED(lt::copydata::RuntimeFolder(&folder))) {
        std::fprintf(stderr, "TideMonitor: the runtime folder is missing or not ours alone\n");
        return 1;
    }
    // The single-instance lock, closed across the programs we start.
    const int lock = open((folder + "TIDEMonitor.exe").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) return 0;

    CSystemClock clock;
    CCmdTransceiver queue;
    std::unique_ptr<CFrameRelay> relay;
    // Tests and unusual sites shorten or widen what peers are granted.
    const SDaemonLimits limits =
        DaemonLimitsFromText(QString::fromLocal8Bit(qgetenv("LUMENTIDE_DAEMON_LIMITS")));
    SetRemoteDesktopServer({CreateWinVNCServer, DestroyWinVNCServer, SetWinVNCServerPassword});
    CServiceManager services(&queue, nullptr, limits);
    CMainFrame frame(&services, &clock, &queue);
    relay = std::make_unique<CFrameRelay>(&frame);
    services.SetRelay(relay.get());
    if (LT_FAILED(frame.Create())) {
        std::fprintf(stderr, "TideMonitor: cannot listen on the endpoint TideMonitor\n");
        return 1;
    }
    QObject::connect(&frame, &CMainFrame::closed, app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    return app->exec();
}
