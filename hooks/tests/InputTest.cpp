// Local input filters and reports. The test's "local" devices are the XTEST
// slaves of a second master it adds; xdotool injects through the core
// master's, as the remote-desktop server does.
#include "HooksFixture.h"

#include <thread>

#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace hookstest {
namespace {

class InputTest : public HooksTest {
protected:
    void SetUp() override {
        HooksTest::SetUp();
        int event = 0, error = 0, major = 2, minor = 2;
        ASSERT_TRUE(XQueryExtension(m_d, "XInputExtension", &m_xi, &event, &error));
        ASSERT_EQ(XIQueryVersion(m_d, &major, &minor), Success);

        XIAddMasterInfo add{};
        add.type = XIAddMaster;
        add.name = const_cast<char*>("lt-local");
        add.send_core = True;
        add.enable = True;
        ASSERT_EQ(XIChangeHierarchy(m_d, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1), Success);
        XSync(m_d, False);
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(m_d, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            const std::string name = info[i].name;
            if (name == "lt-local keyboard") m_localKeyboard = info[i].deviceid;
            if (name == "lt-local pointer") m_localPointer = info[i].deviceid;
            if (name == "lt-local XTEST keyboard") m_localKeys = XOpenDevice(m_d, XID(info[i].deviceid));
            if (name == "lt-local XTEST pointer") m_localMouse = XOpenDevice(m_d, XID(info[i].deviceid));
            if (name == "Virtual core XTEST keyboard") m_coreKeys = info[i].deviceid;
            if (name == "Virtual core XTEST pointer") m_coreMouse = info[i].deviceid;
        }
        XIFreeDeviceInfo(info);
        ASSERT_TRUE(m_localKeys && m_localMouse && m_localKeyboard && m_localPointer && m_coreKeys &&
                    m_coreMouse);

        // Both masters type and point into one window.
        m_win = MakeWindow(100, 100, 400, 300);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_Motion);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(m_d, m_win, &mask, 1);
        XSetInputFocus(m_d, m_win, RevertToParent, CurrentTime);
        XISetFocus(m_d, m_localKeyboard, m_win, CurrentTime);
        XIWarpPointer(m_d, m_localPointer, None, m_win, 0, 0, 0, 0, 150, 150);
        XSync(m_d, False);
        Xdotool({"mousemove", "300", "250"});
        Collect(100);
        m_key = XKeysymToKeycode(m_d, XK_a);
    }
    void TearDown() override {
        if (m_localKeys) XCloseDevice(m_d, m_localKeys);
        if (m_localMouse) XCloseDevice(m_d, m_localMouse);
        HooksTest::TearDown();
    }

    // A key tap of the local keyboard; a click or a move of the local mouse.
    void LocalKey() {
        XTestFakeDeviceKeyEvent(m_d, m_localKeys, m_key, True, nullptr, 0, CurrentTime);
        XTestFakeDeviceKeyEvent(m_d, m_localKeys, m_key, False, nullptr, 0, CurrentTime);
        XFlush(m_d);
    }
    void LocalClick() {
        XTestFakeDeviceButtonEvent(m_d, m_localMouse, 1, True, nullptr, 0, CurrentTime);
        XTestFakeDeviceButtonEvent(m_d, m_localMouse, 1, False, nullptr, 0, CurrentTime);
        XFlush(m_d);
    }
    // To a new point over the window each time.
    void LocalMove() {
        int axes[2] = {200 + 7 * ++m_moves, 200};
        XTestFakeDeviceMotionEvent(m_d, m_localMouse, False, 0, axes, 2, CurrentTime);
        XFlush(m_d);
    }

    // How many key presses, button presses or motions of a source device
    // reached the window: waits for want of them (a while for none), and a
    // little longer for more.
    int Arrived(int type, int source, int want) {
        int n = 0;
        auto count = [&](XEvent& e) {
            if (e.type != GenericEvent || e.xcookie.extension != m_xi || !XGetEventData(m_d, &e.xcookie))
                return false;
            const auto* ev = static_cast<const XIDeviceEvent*>(e.xcookie.data);
            n += e.xcookie.evtype == type && ev->sourceid == source && ev->event == m_win;
            XFreeEventData(m_d, &e.xcookie);
            return want > 0 && n >= want;
        };
        WaitFor(count, want > 0 ? 3000 : 400);
        want = 0;
        WaitFor(count, 150);
        return n;
    }

    // The server sees a killed client's connection end in its own time: true
    // once the device can be grabbed again.
    bool Released(int device) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask{device, int(sizeof bits), bits};
        for (int i = 0; i < 300; ++i) {
            if (XIGrabDevice(m_d, device, DefaultRootWindow(m_d), CurrentTime, None, XIGrabModeAsync,
                             XIGrabModeAsync, False, &mask) == GrabSuccess) {
                XIUngrabDevice(m_d, device, CurrentTime);
                XSync(m_d, False);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int m_xi = 0;
    int m_localKeyboard = 0, m_localPointer = 0, m_coreKeys = 0, m_coreMouse = 0;
    XDevice* m_localKeys = nullptr;
    XDevice* m_localMouse = nullptr;
    Window m_win = 0;
    KeyCode m_key = 0;
    int m_moves = 0;
};

TEST_F(InputTest, KeyboardFilterHoldsLocalKeysUntilItsProcessEnds) {
    const int local = int(m_localKeys->device_id);
    StartPeer();
    LocalKey();
    ASSERT_EQ(Arrived(XI_KeyPress, local, 1), 1) << "the local keyboard types before any filter";

    ASSERT_EQ(m_peer.Int("SetKeyboardFilterHook 1"), 1);
    EXPECT_EQ(m_peer.Int("SetKeyboardFilterHook 1"), 1);
    LocalKey();
    EXPECT_EQ(Arrived(XI_KeyPress, local, 0), 0);
    Xdotool({"key", "b"});
    EXPECT_EQ(Arrived(XI_KeyPress, m_coreKeys, 1), 1);

    ASSERT_EQ(m_peer.Int("SetKeyboardFilterHook 0"), 1);
    LocalKey();
    EXPECT_EQ(Arrived(XI_KeyPress, local, 1), 1);

    // A server that dies with the filter on gives the keyboard back.
    ASSERT_EQ(m_peer.Int("SetKeyboardFilterHook 1"), 1);
    LocalKey();
    EXPECT_EQ(Arrived(XI_KeyPress, local, 0), 0);
    m_peer.Kill();
    ASSERT_TRUE(Released(local));
    LocalKey();
    EXPECT_EQ(Arrived(XI_KeyPress, local, 1), 1);
}

TEST_F(InputTest, MouseFilterHoldsLocalButtonsAndMotionUntilItsProcessEnds) {
    const int local = int(m_localMouse->device_id);
    StartPeer();
    LocalClick();
    ASSERT_EQ(Arrived(XI_ButtonPress, local, 1), 1);

    ASSERT_EQ(m_peer.Int("SetMouseFilterHook 1"), 1);
    LocalClick();
    EXPECT_EQ(Arrived(XI_ButtonPress, local, 0), 0);
    LocalMove();
    EXPECT_EQ(Arrived(XI_Motion, local, 0), 0);
    Xdotool({"click", "1"});
    EXPECT_EQ(Arrived(XI_ButtonPress, m_coreMouse, 1), 1);
    XTestFakeRelativeMotionEvent(m_d, 4, 4, CurrentTime);
    XFlush(m_d);
    EXPECT_GE(Arrived(XI_Motion, m_coreMouse, 1), 1);

    // UnSetHook turns the filters off too.
    EXPECT_EQ(m_peer.Int("UnSetHook " + std::to_string(m_server)), 0);
    LocalClick();
    EXPECT_EQ(Arrived(XI_ButtonPress, local, 1), 1);

    ASSERT_EQ(m_peer.Int("SetMouseFilterHook 1"), 1);
    LocalMove();
    EXPECT_EQ(Arrived(XI_Motion, local, 0), 0);
    m_peer.Kill();
    ASSERT_TRUE(Released(local));
    LocalMove();
    EXPECT_GE(Arrived(XI_Motion, local, 1), 1);
}

TEST_F(InputTest, ReportHooksPostForLocalOrForEveryEvent) {
    enum Input { kLocalKey, kInjectedKey, kLocalClick, kInjectedClick, kLocalMove, kInjectedMove };
    struct Case {
        const char* hook;
        Input input;
        size_t posts;
    };
    const Case cases[] = {
        {"SetKeyboardPriorityLLHook", kLocalKey, 2},  // press and release
        {"SetKeyboardPriorityLLHook", kInjectedKey, 0},
        {"SetKeyboardPriorityHook", kLocalKey, 2},
        {"SetKeyboardPriorityHook", kInjectedKey, 2},
        {"SetMousePriorityLLHook", kLocalClick, 2},
        {"SetMousePriorityLLHook", kInjectedClick, 0},
        {"SetMousePriorityLLHook", kLocalMove, 1},
        {"SetMousePriorityLLHook", kInjectedMove, 0},
        {"SetMousePriorityHook", kLocalClick, 1},  // the press only
        {"SetMousePriorityHook", kInjectedClick, 1},
        {"SetMousePriorityHook", kInjectedMove, 1},
    };
    XSetWindowAttributes a{};
    const Window reports =
        XCreateWindow(m_d, DefaultRootWindow(m_d), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &a);
    const uint32_t message = 0x9001;
    StartPeer();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + " input " + std::to_string(c.input));
        const std::string args = " " + std::to_string(reports) + " ";
        ASSERT_EQ(m_peer.Int(c.hook + args + "1 " + std::to_string(message)), 1);
        Collect(100);
        switch (c.input) {
            case kLocalKey:
                LocalKey();
                break;
            case kInjectedKey:
                Xdotool({"key", "a"});
                break;
            case kLocalClick:
                LocalClick();
                break;
            case kInjectedClick:
                Xdotool({"click", "1"});
                break;
            case kLocalMove:
                LocalMove();
                break;
            case kInjectedMove:
                XTestFakeRelativeMotionEvent(m_d, 4, 4, CurrentTime);
                XFlush(m_d);
                break;
        }
        const auto msgs = Collect(400);
        size_t posts = 0;
        for (const Msg& m : msgs)
            posts += m.window == reports && m.message == message && m.wParam == 0 && m.lParam == 0;
        EXPECT_EQ(posts, c.posts);
        ASSERT_EQ(m_peer.Int(c.hook + args + "0 " + std::to_string(message)), 1);
    }
    // Switched off, nothing more comes.
    LocalKey();
    LocalClick();
    EXPECT_TRUE(Collect(300).empty());
}

TEST_F(InputTest, TimeOfNoMouseCountsFromTheLastMouseEvent) {
    StartPeer();
    ASSERT_EQ(m_peer.Int("StartMouseShowHook 1"), 1);
    LocalMove();
    XSync(m_d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int idle = m_peer.Int("TimeOfNoMouse");
    EXPECT_GE(idle, 450);
    EXPECT_LE(idle, 550);
}

}  // namespace
}  // namespace hookstest
