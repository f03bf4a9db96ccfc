// What the hook suites share: the server process (wisphooks_peer, with a
// settings folder of the test's own), the test's own X connection with the
// windows it draws into and receives messages on, and xdotool.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PeerProcess.h"
#include "ltplatform/registry/registry.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace hookstest {

inline constexpr char kPeerKey[] = "Software\\Pxr\\WispHooks\\Application_Prefs\\wisphooks_peer";

// One message posted by the library.
struct Msg {
    Window window;
    uint32_t message, wParam, lParam;
};

inline int16_t Lo(uint32_t v) {
    return int16_t(v & 0xFFFF);
}
inline int16_t Hi(uint32_t v) {
    return int16_t(v >> 16);
}

// Runs a program to its end; its exit status.
inline int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(RunProgram(args), 0);
}

class HooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_d = XOpenDisplay(nullptr);
        ASSERT_NE(m_d, nullptr) << "no X display";
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
        m_type = XInternAtom(m_d, "WispHooks.Message", False);
        XSetWindowAttributes a{};
        m_server =
            XCreateWindow(m_d, DefaultRootWindow(m_d), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &a);
        XSync(m_d, False);
    }
    void TearDown() override {
        m_peer.Kill();
        if (m_d) XCloseDisplay(m_d);
    }

    void SetPref(const char* name, uint32_t value) {
        QByteArray data(4, '\0');
        qToLittleEndian<uint32_t>(value, data.data());
        ASSERT_EQ(lt::registry::SetValue(lt::registry::Hive::CurrentUser, kPeerKey, name,
                                         lt::registry::ValueType::kDWord, data),
                  S_OK);
    }

    // A top-level window filled with one colour; mapped, it is waited for.
    Window MakeWindow(int x, int y, int w, int h, bool map = true) {
        XSetWindowAttributes a{};
        a.background_pixel = 0x202020;
        a.override_redirect = True;
        a.event_mask = ExposureMask | StructureNotifyMask;
        const Window win =
            XCreateWindow(m_d, DefaultRootWindow(m_d), x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        if (map) {
            XMapRaised(m_d, win);
            XSync(m_d, False);
            EXPECT_TRUE(WaitFor([&](XEvent& e) { return e.type == MapNotify && e.xmap.window == win; }));
        }
        return win;
    }

    // Reads the connection until match holds for an event or ms pass; the
    // library's messages meanwhile land in m_msgs.
    bool WaitFor(const std::function<bool(XEvent&)>& match, int ms = 3000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (XPending(m_d) > 0) {
                XEvent e;
                XNextEvent(m_d, &e);
                if (e.type == ClientMessage && e.xclient.message_type == m_type)
                    m_msgs.push_back({e.xclient.window, uint32_t(e.xclient.data.l[0]),
                                      uint32_t(e.xclient.data.l[1]), uint32_t(e.xclient.data.l[2])});
                if (match(e)) return true;
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     until - std::chrono::steady_clock::now())
                                     .count());
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(m_d), POLLIN, 0};
            poll(&p, 1, left);
        }
    }
    // Waits until a message matches; false when none came within ms.
    bool WaitMsg(const std::function<bool(const Msg&)>& match, int ms = 3000) {
        for (const Msg& m : m_msgs)
            if (match(m)) return true;
        return WaitFor(
            [&](XEvent& e) {
                return e.type == ClientMessage && e.xclient.message_type == m_type && match(m_msgs.back());
            },
            ms);
    }
    // Every message that comes within ms (what came before is dropped).
    std::vector<Msg> Collect(int ms) {
        m_msgs.clear();
        WaitFor([](XEvent&) { return false; }, ms);
        return m_msgs;
    }
    // The messages from now until done holds of them (or ms pass), and those
    // of a short while after.
    std::vector<Msg> CollectUntil(const std::function<bool(const std::vector<Msg>&)>& done, int ms = 3000) {
        m_msgs.clear();
        WaitFor([&](XEvent& e) { return e.type == ClientMessage && done(m_msgs); }, ms);
        WaitFor([](XEvent&) { return false; }, 200);
        return m_msgs;
    }

    void StartPeer() { ASSERT_TRUE(m_peer.Start(m_home.path().toStdString())); }
    std::string Hook(uint32_t server) {
        return "SetHook " + std::to_string(server) + " " + std::to_string(kUpdate) + " " +
               std::to_string(kCopyRect) + " " + std::to_string(kMouse);
    }

    static constexpr uint32_t kUpdate = 0x8001, kCopyRect = 0x8002, kMouse = 0x8003;
    QTemporaryDir m_home;
    Display* m_d = nullptr;
    Atom m_type = 0;
    Window m_server = 0;
    Peer m_peer;
    std::vector<Msg> m_msgs;
};

}  // namespace hookstest
