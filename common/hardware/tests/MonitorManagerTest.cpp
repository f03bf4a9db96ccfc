// The monitor manager against a real X server: Xorg with the dummy driver and
// two heads, started here on a display of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zk4common/SCInfo.h"

// Xlib's macros come after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Virtual sets the largest desktop the heads can be arranged on. At four bytes a pixel, 4096 x
// 2160 needs 34560 KiB, well within the VideoRam of 262144 KiB. The Display subsection applies
// because its depth equals DefaultDepth.
const char kConfig[] = R"(Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 262144
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 4096 2160
    EndSubSection
EndSection
)";

// One RandR output as it stood when queried. Width and height stay 0 when crtc is None, that is,
// when the output shows no picture.
struct SHead {
    RROutput output;
    RRCrtc crtc;
    int width, height;
};

// One server and one connection serve the whole suite. Setup problems are noted in s_skip, which
// SetUp turns into a skip of each test.
class MonitorManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An early return leaves s_xorg at -1 and the pointers null, so the teardown finds nothing
        // to stop.
        if (std::strlen(LT_XORG) == 0 || access(LT_XORG, X_OK) != 0) {
            s_skip = "no Xorg";
            return;
        }
        if (access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0) {
            s_skip = "no dummy video driver (xserver-xorg-video-dummy)";
            return;
        }
        s_dir = new QTemporaryDir;
        const std::string dir = s_dir->path().toStdString();
        FILE* f = std::fopen((dir + "/xorg.conf").c_str(), "w");
        std::fputs(kConfig, f);
        std::fclose(f);
        // An unset or non-numeric variable reads as 0, which starts the search for a number
        // without a lock file. The first one found ends the loop, since display is then no longer
        // 0.
        int display = qEnvironmentVariableIntValue("LT_XORG_DISPLAY");
        for (int n = 150; display == 0 && n < 250; ++n)
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0) display = n;
        s_display = ":" + std::to_string(display);
        s_xorg = fork();
        if (s_xorg == 0) {
            // A process group of its own keeps terminal signals such as Ctrl+C, sent to the test's
            // group, from reaching the server directly.
            setpgid(0, 0);
            // Ends the server when the test process dies without running the teardown.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const std::string log = dir + "/xorg.log";
            const std::string conf = dir + "/xorg.conf";
            const std::string confdir = dir + "/conf.d";
            // With -noreset the server keeps its state when the last client disconnects, so head
            // settings survive between connections.
            execl(LT_XORG, LT_XORG, s_display.c_str(), "-config", conf.c_str(), "-configdir", confdir.c_str(),
                  "-noreset", "-nolisten", "tcp", "-logfile", log.c_str(), "-novtswitch", "-sharevts",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and buffered output the
            // child inherited from the test process.
            _exit(127);
        }
        // Tries for up to 200 * 50 ms = 10 s, as the server accepts connections only some time
        // after the fork.
        for (int i = 0; i < 200 && !s_dpy; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s_dpy = XOpenDisplay(s_display.c_str());
        }
        if (!s_dpy) s_skip = "Xorg with the dummy driver did not start";
        // Xlib's default handler would end the process on an error. This one covers every Xlib
        // connection in the process and reports a test failure instead.
        XSetErrorHandler([](Display*, XErrorEvent* e) {
            ADD_FAILURE() << "X error " << int(e->error_code) << " of request " << int(e->request_code) << "."
                          << int(e->minor_code);
            return 0;
        });
    }
    static void TearDownTestSuite() {
        if (s_dpy) XCloseDisplay(s_dpy);
        s_dpy = nullptr;
        // The check matters: kill with -1 would signal every process the user may signal.
        if (s_xorg > 0) {
            kill(s_xorg, SIGTERM);
            // Waiting reaps the child and makes sure it has stopped writing its log before the
            // directory is removed.
            waitpid(s_xorg, nullptr, 0);
        }
        delete s_dir;
    }
    void SetUp() override {
        if (!s_skip.empty()) GTEST_SKIP() << s_skip;
        // Code that opens the default display from here on reaches the test server instead of the
        // user's desktop.
        qputenv("DISPLAY", QByteArray::fromStdString(s_display));
    }

    // Two heads showing a picture, the first primary.
    static std::vector<SHead> Heads() {
        std::vector<SHead> heads;
        Window root = DefaultRootWindow(s_dpy);
        XRRScreenResources* res = XRRGetScreenResources(s_dpy, root);
        // Entries keep the server's output order, so the same index can be compared between two
        // calls.
        for (int o = 0; o < res->noutput; ++o) {
            XRROutputInfo* out = XRRGetOutputInfo(s_dpy, res, res->outputs[o]);
            SHead h{res->outputs[o], out->crtc, 0, 0};
            if (out->crtc) {
                XRRCrtcInfo* c = XRRGetCrtcInfo(s_dpy, res, out->crtc);
                h.width = int(c->width);
                h.height = int(c->height);
                XRRFreeCrtcInfo(c);
            }
            heads.push_back(h);
            XRRFreeOutputInfo(out);
        }
        XRRFreeScreenResources(res);
        return heads;
    }

    static inline std::string s_skip;
    static inline std::string s_display;
    static inline pid_t s_xorg = -1;
    static inline Display* s_dpy = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
};

// Lights the second output at 800 x 600 beside the first and makes the first primary.
void LightSecondHead(Display* dpy) {
    Window root = DefaultRootWindow(dpy);
    XRRScreenResources* res = XRRGetScreenResources(dpy, root);
    // A failed ASSERT only returns from this function, so the caller has to check HasFatalFailure
    // before going on.
    ASSERT_GE(res->noutput, 2) << "the dummy driver shows fewer than two RandR outputs";
    XRRSetOutputPrimary(dpy, root, res->outputs[0]);
    XRROutputInfo* first = XRRGetOutputInfo(dpy, res, res->outputs[0]);
    XRROutputInfo* second = XRRGetOutputInfo(dpy, res, res->outputs[1]);
    ASSERT_NE(first->crtc, None) << "the first head shows no picture";
    if (second->crtc == None) {
        RRMode mode = None;
        for (int m = 0; m < res->nmode && mode == None; ++m)
            if (res->modes[m].width == 800 && res->modes[m].height == 600) mode = res->modes[m].id;
        ASSERT_NE(mode, None);
        // The server accepts a mode for an output only if it is in that output's list, so it is
        // added before the CRTC is configured.
        XRRAddOutputMode(dpy, res->outputs[1], mode);
        RRCrtc crtc = None;
        // The first head's CRTC is passed over, because reusing it would change the picture of the
        // head that must stay as it is.
        for (int c = 0; c < second->ncrtc && crtc == None; ++c)
            if (second->crtcs[c] != first->crtc) crtc = second->crtcs[c];
        ASSERT_NE(crtc, None);
        XRRCrtcInfo* firstCrtc = XRRGetCrtcInfo(dpy, res, first->crtc);
        RROutput out = res->outputs[1];
        ASSERT_EQ(XRRSetCrtcConfig(dpy, res, crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, &out, 1),
                  RRSetConfigSuccess);
        XRRFreeCrtcInfo(firstCrtc);
    }
    XRRFreeOutputInfo(first);
    XRRFreeOutputInfo(second);
    XRRFreeScreenResources(res);
    // Waits until the server has handled all requests, so their errors are reported before the
    // function returns.
    XSync(dpy, False);
}

TEST_F(MonitorManagerTest, OtherHeadsTakeTheSizeAndThePrimaryStays) {
    LightSecondHead(s_dpy);
    if (HasFatalFailure()) return;
    std::vector<SHead> before = Heads();
    ASSERT_GE(before.size(), 2u);
    ASSERT_NE(before[1].crtc, None);

    CMonitorManager monitors;
    // The first call reports at least one change, and repeating it reports 0, since no head is
    // left with another size.
    EXPECT_GE(monitors.SetOthersWH(1280, 720), 1);
    std::vector<SHead> after = Heads();
    EXPECT_EQ(after[0].width, before[0].width);
    EXPECT_EQ(after[0].height, before[0].height);
    EXPECT_EQ(after[1].width, 1280);
    EXPECT_EQ(after[1].height, 720);
    EXPECT_EQ(monitors.SetOthersWH(1280, 720), 0);  // already there

    // QGuiApplication keeps references to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "monitor_test";
    char* argv[] = {name, nullptr};
    // The platform is read when the application is constructed, so it must be set before that.
    // Creating the application after the resize lets Qt start with the final head sizes.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    int w = 0, h = 0;
    ASSERT_EQ(monitors.GetMainWH(w, h), 1);
    EXPECT_EQ(w, after[0].width);
    EXPECT_EQ(h, after[0].height);
}

}  // namespace
