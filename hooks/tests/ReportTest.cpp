// Window, paint and pointer reports of a server process on an X server of the
// test's own, and the switches it keeps per application.
#include "HooksFixture.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace hookstest {
namespace {

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(const Msg& m) {
    return {Lo(m.wParam), Hi(m.wParam), Lo(m.lParam), Hi(m.lParam)};
}

std::vector<Rect> Reports(const std::vector<Msg>& msgs, Window server) {
    std::vector<Rect> rects;
    for (const Msg& m : msgs)
        if (m.window == server && m.message == 0x8001) rects.push_back(RectOf(m));
    return rects;
}

void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

class ReportTest : public HooksTest {};

TEST_F(ReportTest, SetHookRefusesWindowZeroAndASecondServer) {
    StartPeer();
    XSetWindowAttributes a{};
    const Window other =
        XCreateWindow(m_d, DefaultRootWindow(m_d), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &a);
    const Window win = MakeWindow(10, 10, 50, 50);
    EXPECT_EQ(m_peer.Int(Hook(0)), 0);
    EXPECT_EQ(m_peer.Int(Hook(m_server)), 1);
    EXPECT_EQ(m_peer.Int(Hook(other)), 0);
    // The server window is one for the display, whichever process asks.
    Peer second;
    ASSERT_TRUE(second.Start(m_home.path().toStdString()));
    EXPECT_EQ(second.Int(Hook(other)), 0);

    XMoveWindow(m_d, win, 100, 100);
    XFlush(m_d);
    const auto msgs = CollectUntil([&](const std::vector<Msg>& m) { return !Reports(m, m_server).empty(); });
    EXPECT_FALSE(Reports(msgs, m_server).empty());
    EXPECT_TRUE(Reports(msgs, other).empty());

    // A server that died leaves no hook behind that keeps the next one out.
    m_peer.Kill();
    Peer third;
    ASSERT_TRUE(third.Start(m_home.path().toStdString()));
    EXPECT_EQ(third.Int(Hook(other)), 1);
    EXPECT_EQ(third.Int("UnSetHook " + std::to_string(other)), 1);
}

TEST_F(ReportTest, RectanglesPackSixteenBitCoordinatesClamped) {
    struct Case {
        int x, y, w, h;
        uint32_t wParam, lParam;
    };
    const Case cases[] = {
        {-10, 20, 100, 50, 0x0014FFF6u, 0x0046005Au},      // (-10, 20) - (90, 70)
        {32000, 100, 2000, 50, 0x00647D00u, 0x00967FFFu},  // the right edge held at 32767
    };
    StartPeer();
    ASSERT_EQ(m_peer.Int(Hook(m_server)), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        m_msgs.clear();
        MakeWindow(c.x, c.y, c.w, c.h);
        EXPECT_TRUE(WaitMsg([&](const Msg& m) {
            return m.window == m_server && m.message == kUpdate && m.wParam == c.wParam &&
                   m.lParam == c.lParam;
        }));
    }
}

TEST_F(ReportTest, PaintReportsEachRectangleOrTheWholeWindow) {
    struct Case {
        uint32_t getUpdateRect;
        std::vector<Rect> want;
    };
    const Case cases[] = {
        {1, {{110, 110, 130, 130}, {160, 180, 190, 190}, {250, 300, 290, 340}}},
        {0, {{100, 100, 400, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getUpdateRect);
        SetPref("use_GetUpdateRect", c.getUpdateRect);
        StartPeer();
        const Window win = MakeWindow(100, 100, 300, 300);
        ASSERT_EQ(m_peer.Int(Hook(m_server)), 1);
        Collect(200);
        // One paint of three rectangles: three requests (Xlib would merge
        // them into one, whose damage is their bounding box), all drawn
        // before the server takes the next request of the hooks.
        GC gc = XCreateGC(m_d, win, 0, nullptr);
        XSetForeground(m_d, gc, 0xFF0000);
        XGrabServer(m_d);
        XFillRectangle(m_d, win, gc, 10, 10, 20, 20);
        XFlush(m_d);
        XFillRectangle(m_d, win, gc, 60, 80, 30, 10);
        XFlush(m_d);
        XFillRectangle(m_d, win, gc, 150, 200, 40, 40);
        XUngrabServer(m_d);
        XFreeGC(m_d, gc);
        XFlush(m_d);
        const auto msgs = CollectUntil(
            [&](const std::vector<Msg>& m) { return Reports(m, m_server).size() >= c.want.size(); });
        EXPECT_EQ(Reports(msgs, m_server), c.want);
        EXPECT_EQ(m_peer.Exit(), 0);
        XDestroyWindow(m_d, win);
    }
}

TEST_F(ReportTest, MovingAWindowPostsItsFormerRectangleThenReportsTheNewOne) {
    StartPeer();
    const Window win = MakeWindow(50, 60, 100, 80);
    ASSERT_EQ(m_peer.Int(Hook(m_server)), 1);
    Collect(200);
    XMoveWindow(m_d, win, 300, 200);
    XFlush(m_d);
    const Rect moved{300, 200, 400, 280};
    const auto rects = Reports(CollectUntil([&](const std::vector<Msg>& m) {
                                   const auto r = Reports(m, m_server);
                                   return std::find(r.begin(), r.end(), moved) != r.end();
                               }),
                               m_server);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.front(), (Rect{50, 60, 150, 140}));
    EXPECT_NE(std::find(rects.begin() + 1, rects.end(), moved), rects.end());
}

TEST_F(ReportTest, PointerMovePostsTheMouseMessageWithTheCursor) {
    StartPeer();
    ASSERT_EQ(m_peer.Int(Hook(m_server)), 1);
    XFixesCursorImage* image = XFixesGetCursorImage(m_d);
    ASSERT_NE(image, nullptr);
    const uint32_t serial = uint32_t(image->cursor_serial);
    XFree(image);
    // A device's motion (xdotool's mousemove warps, which moves no device).
    XTestFakeMotionEvent(m_d, -1, 400, 300, CurrentTime);
    XFlush(m_d);
    EXPECT_TRUE(WaitMsg([&](const Msg& m) {
        return m.window == m_server && m.message == kMouse && m.wParam == serial && m.lParam == 0;
    }));
}

TEST_F(ReportTest, UnSetHookWithZeroPromptsAndTheRightOneEndsTheReports) {
    StartPeer();
    const Window win = MakeWindow(50, 50, 100, 100);
    const Window plain = MakeWindow(300, 50, 100, 100);
    const Atom props[] = {XInternAtom(m_d, "WispHooks.CopyRect.WindowPos", False),
                          XInternAtom(m_d, "WispHooks.PopUpMenu.Selected", False)};
    for (Window w : {win, plain})
        for (Atom p : props) {
            const long value = 7;
            XChangeProperty(m_d, w, p, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
    XSync(m_d, False);
    ASSERT_EQ(m_peer.Int(Hook(m_server)), 1);

    EXPECT_EQ(m_peer.Int("UnSetHook 0"), 0);
    EXPECT_EQ(m_peer.Call("Prompts"), "Window pointer is null|Message;");
    XMoveWindow(m_d, win, 60, 60);
    XFlush(m_d);
    EXPECT_FALSE(
        Reports(CollectUntil([&](const std::vector<Msg>& m) { return !Reports(m, m_server).empty(); }),
                m_server)
            .empty())
        << "still hooked";

    EXPECT_EQ(m_peer.Int("UnSetHook " + std::to_string(m_server)), 1);
    for (Window w : {win, plain})
        for (Atom p : props) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(m_d, w, p, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                               &data);
            if (data) XFree(data);
            EXPECT_EQ(type, Atom(None));
        }
    XMoveWindow(m_d, win, 70, 70);
    XFlush(m_d);
    EXPECT_TRUE(Collect(400).empty());
    EXPECT_EQ(m_peer.Int(Hook(m_server)), 1);
}

TEST_F(ReportTest, KeyAndButtonReleasesReportTheirWindowAsSwitched) {
    struct Case {
        const char* pref;
        uint32_t value;
        std::vector<std::string> input;
        bool report;
    };
    const Case cases[] = {
        {"use_KeyPress", 1, {"key", "a"}, true},    {"use_KeyPress", 0, {"key", "a"}, false},
        {"use_LButtonUp", 1, {"click", "1"}, true}, {"use_LButtonUp", 0, {"click", "1"}, false},
        {"use_RButtonUp", 1, {"click", "3"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pref) + "=" + std::to_string(c.value) + " " + c.input[0]);
        SetPref(c.pref, c.value);
        StartPeer();
        const Window win = MakeWindow(200, 200, 200, 100);
        XSetInputFocus(m_d, win, RevertToParent, CurrentTime);
        XSync(m_d, False);
        Xdotool({"mousemove", "250", "250"});
        ASSERT_EQ(m_peer.Int(Hook(m_server)), 1);
        Collect(200);
        Xdotool(c.input);
        const Rect window{200, 200, 400, 300};
        auto reported = [&](const std::vector<Msg>& m) {
            const auto r = Reports(m, m_server);
            return std::find(r.begin(), r.end(), window) != r.end();
        };
        EXPECT_EQ(reported(CollectUntil(reported, c.report ? 3000 : 500)), c.report);
        EXPECT_EQ(m_peer.Exit(), 0);
        XDestroyWindow(m_d, win);
        XSync(m_d, False);
    }
}

TEST_F(ReportTest, SettingsAreWrittenBackAsDWordsWithTheirDefaults) {
    namespace reg = lt::registry;
    const std::pair<const char*, uint32_t> defaults[] = {
        {"use_GetUpdateRect", 1}, {"use_Timer", 0},     {"use_KeyPress", 1}, {"use_LButtonUp", 1},
        {"use_MButtonUp", 1},     {"use_RButtonUp", 1}, {"use_Deferral", 1},
    };
    auto read = [](const QString& key, const char* name) -> int64_t {
        reg::ValueType type = reg::ValueType::kNone;
        QByteArray data;
        if (reg::GetValue(reg::Hive::CurrentUser, key, name, type, data) != S_OK) return -1;
        if (type != reg::ValueType::kDWord || data.size() != 4) return -2;
        return qFromLittleEndian<uint32_t>(data.constData());
    };

    StartPeer();
    EXPECT_EQ(m_peer.Exit(), 0);
    for (const auto& [name, value] : defaults) EXPECT_EQ(read(kPeerKey, name), value) << name;

    // A value of another kind reads as its default; a DWORD as itself.
    ASSERT_EQ(reg::SetString(reg::Hive::CurrentUser, kPeerKey, "use_Timer", "1"), S_OK);
    ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, kPeerKey, "use_KeyPress", reg::ValueType::kBinary,
                            QByteArray("\0\0\0\0", 4)),
              S_OK);
    SetPref("use_Deferral", 0);
    StartPeer();
    EXPECT_EQ(m_peer.Exit(), 0);
    EXPECT_EQ(read(kPeerKey, "use_Timer"), 0);
    EXPECT_EQ(read(kPeerKey, "use_KeyPress"), 1);
    EXPECT_EQ(read(kPeerKey, "use_Deferral"), 0);

    // A key of the executable's full path, when there is one, is the one used.
    const QString full = QStringLiteral("Software\\Pxr\\WispHooks\\Application_Prefs\\") + LT_HOOKS_PEER;
    ASSERT_EQ(reg::CreateKey(reg::Hive::CurrentUser, full), S_OK);
    StartPeer();
    EXPECT_EQ(m_peer.Exit(), 0);
    EXPECT_EQ(read(full, "use_Deferral"), 1);
    EXPECT_EQ(read(kPeerKey, "use_Deferral"), 0);
}

}  // namespace
}  // namespace hookstest
