// The session window on an X server of its own: real key and pointer events
// from xdotool, the clipboard through xclip, against a scripted server that
// logs every message the viewer sends.
#include <QAction>
#include <QCheckBox>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QWindow>

#include "ClientLog.h"
#include "OptionsDialog.h"
#include "SessionFixture.h"
#include "XTestKeys.h"

using namespace rfbtest;
using walllink::ClientConnection;
using walllink::SessionFrame;

namespace {

// Blocks until the tool exits and gives its exit code, or a negative number when it could not
// start or crashed. This thread's event loop stands still meanwhile, so the viewer handles the
// events a tool caused only in the WaitFor or Pump that follows.
int RunTool(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

int Xdo(const QStringList& args) {
    return RunTool(QStringLiteral("xdotool"), args);
}

// Read while this thread's loop turns: the viewer may be the owner.
QByteArray ReadClipboard() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    // waitForFinished() would stop the loop. With the viewer as owner, xclip would then wait for
    // an answer that only this thread can give.
    lt::test::WaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
    return xclip.readAllStandardOutput();
}

// xclip serves the selection from a process of its own until another owner
// takes it.
void PutClipboard(const QByteArray& text) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    xclip.waitForStarted();
    xclip.write(text);
    // xclip reads its input to the end before it takes the selection, so without this it would
    // wait for more text.
    xclip.closeWriteChannel();
    lt::test::WaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
    // The selection can reach that process only after the command returns;
    // on a busy machine the window opened next would take it as a change.
    lt::test::WaitFor([&] { return ReadClipboard() == text; }, 5000);
}

// The server's clipboard message: type 3, three padding bytes, the length, then the text. "x\ny"
// has length 3 and makes 11 bytes in all.
Bytes ServerCutText(const std::string& text) {
    Bytes b{3, 0, 0, 0};
    Put32(b, uint32_t(text.size()));
    PutText(b, text);
    return b;
}

// A one-pixel raw update: the viewer processes it and asks the next.
Bytes TinyUpdate() {
    Bytes b = UpdateHead(1);
    PutRect(b, 0, 0, 1, 1, 0);
    PutPixel(b, 0x123456);
    return b;
}

using Strings = std::vector<std::string>;

}  // namespace

// Runs the real window against a scripted server. A test notes m_log->Size() as a mark before it
// acts and then looks only at messages logged after it, so earlier traffic does not count.
class SessionWindow : public SessionTest {
protected:
    // Hides the base's version, which would create the QApplication at once. Qt picks its platform
    // plugin when that object is made, so the variable must be set first, and with xcb and no
    // display the process would abort. App() is therefore left to SetUp, after the check for
    // DISPLAY.
    static void SetUpTestSuite() {
        // Real windows on the test's own X server.
        qputenv("QT_QPA_PLATFORM", "xcb");
        ::SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    }
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
        SessionTest::SetUp();
        // Open copies this into the application's options, so it has to be set before the first
        // session opens.
        m_toolbar = true;
        App();
    }
    void TearDown() override {
        // googletest calls TearDown after a skip too. SetUp returned before the base had set
        // anything up, so there is nothing to undo.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
        // The viewer's side closes first, then the log is stopped, and only then goes the server
        // whose script runs that log.
        SessionTest::TearDown();
        if (m_log) m_log->Stop();
        m_server.reset();
    }

    // A session on the logging server, its view focused.
    ClientConnection* OpenLogged(const Desktop& desktop,
                                 const std::function<void(walllink::VNCOptions&)>& change = {}) {
        m_log = std::make_shared<ClientLog>();
        // The script holds its own share of the log and its own copy of the desktop, so it depends
        // on neither the fixture's pointer nor the caller's argument. ReadSetup takes the pixel
        // format, the encodings and the first request off the stream, so the log starts with what
        // comes after them.
        m_server = std::make_unique<ScriptedServer>([log = m_log, desktop](Peer& p) {
            Handshake(p, desktop);
            ReadSetup(p);
            log->Run(p);
        });
        // change is applied to the session's own options after the preset and before Run(), so a
        // test can override what the preset chose.
        ClientConnection* s = Open(m_server->Port(), 1, change);
        if (!s) return nullptr;
        // EXPECT, because googletest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(lt::test::WaitFor([&] { return s->Running() && s->Frame()->isVisible(); }, 10000));
        Focus(s);
        return s;
    }
    void Focus(ClientConnection* s) {
        // Asked again until the window is mapped and takes it.
        EXPECT_TRUE(lt::test::WaitFor(
            [&] {
                if (!s->Frame()->isActiveWindow()) s->Frame()->activateWindow();
                s->Frame()->View()->setFocus();
                // Lets the activation and focus events come in before the state is read.
                lt::test::Pump(20);
                return s->Frame()->isActiveWindow() && s->Frame()->View()->hasFocus();
            },
            5000));
    }
    // Sizes the frame so that the container's client area is size.
    void SizeContainer(ClientConnection* s, QSize size) {
        SessionFrame* f = s->Frame();
        // The frame is larger than the container by its tool bar and borders, so each round adds
        // what the container still lacks. With a frame of 640 by 520 round a container of 640 by
        // 480, asking for 960 by 540 resizes the frame to 960 by 580. Further rounds correct for a
        // layout that changed with the size.
        for (int i = 0; i < 5 && f->Scroll()->size() != size; ++i) {
            f->resize(f->size() + size - f->Scroll()->size());
            lt::test::WaitFor([&] { return f->Scroll()->size() == size; }, 1000);
        }
        ASSERT_EQ(f->Scroll()->size(), size);
    }
    // Moves the pointer to a point of the view and waits for it there.
    void PointAt(ClientConnection* s, QPoint local) {
        // xdotool moves in screen coordinates, so the view's point is converted first.
        const QPoint g = s->Frame()->View()->mapToGlobal(local);
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(g.x()),
             QString::number(g.y())});
        // Gives the viewer time to send this move, so that a mark taken afterwards lies behind it.
        lt::test::Pump(100);
    }
    // Waits until n messages of type arrived since from.
    Strings Await(uint8_t type, size_t from, size_t n, int ms = 5000) {
        // The result of the wait is not needed: when too few messages came, the shorter list fails
        // the caller's comparison and shows what did arrive.
        lt::test::WaitFor([&] { return m_log->Texts(type, from).size() >= n; }, ms);
        lt::test::Pump(150);  // and for any that should not come
        return m_log->Texts(type, from);
    }

    // Its texts give a pointer event as p, the button mask and the place, a key event as + or -
    // and the keysym in hex, and an update request as r1 when incremental or r0 when full.
    std::shared_ptr<ClientLog> m_log;
    std::unique_ptr<ScriptedServer> m_server;
};

// ---- geometry

TEST_F(SessionWindow, FitToWindowHalvesAFullHdDesktopAndClicksLandScaledUp) {
    ClientConnection* s = OpenLogged({1920, 1080}, [](walllink::VNCOptions& o) {
        o.fitWindow = true;
        o.emulate3 = false;
    });
    ASSERT_NE(s, nullptr);
    SizeContainer(s, QSize(960, 540));
    // Fitting writes the scale it found into the session's options: 960 / 1920 and 540 / 1080 are
    // both 1 / 2.
    EXPECT_EQ(s->options.scaleNum, 1);
    EXPECT_EQ(s->options.scaleDen, 2);
    EXPECT_EQ(s->Frame()->FullSize(), QSize(960, 540));
    EXPECT_FALSE(s->Frame()->Scroll()->horizontalScrollBar()->isVisible());
    PointAt(s, QPoint(100, 50));
    const size_t mark = m_log->Size();
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
    // A point of the view is multiplied by den / num on its way out: 100 * 2 and 50 * 2. Mask 1 is
    // the left button, mask 0 its release.
    EXPECT_EQ(Await(5, mark, 2), (Strings{"p1@200,100", "p0@200,100"}));
}

TEST_F(SessionWindow, FitToWindowGrowsATinyDesktopAndRefusesAnEmptyOne) {
    // Smaller than a hundredth of the container: the search starts at 1.
    ClientConnection* s = OpenLogged({4, 3}, [](walllink::VNCOptions& o) { o.fitWindow = true; });
    ASSERT_NE(s, nullptr);
    SizeContainer(s, QSize(960, 540));
    // Filling the height would take 540 / 3 = 180 times, but the scale ends at 100 / 1, which
    // makes 4 by 3 into 400 by 300.
    EXPECT_EQ(s->options.scaleNum, 100);
    EXPECT_EQ(s->options.scaleDen, 1);
    EXPECT_EQ(s->Frame()->FullSize(), QSize(400, 300));
    // The viewer keeps its first transport until it is released, and Open replaces m_transport.
    // The session and the viewer must both be gone before the second server is used.
    EXPECT_TRUE(CloseSession());
    ::ReleaseVncViewer();

    // No size at all: no copy can be made, and the session does not start.
    ScriptedServer empty([](Peer& p) {
        Handshake(p, Desktop{0, 0});
        p.Closed(500);
    });
    // Open and not OpenLogged, since a failure is wanted: Run() throws, Open shows the exception
    // as a box and returns null.
    EXPECT_EQ(Open(empty.Port(), 1, [](walllink::VNCOptions& o) { o.fitWindow = true; }), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Text("WallLink_Error_creating_local_image_of_screen"));
}

// What reaches the screen is only what was repainted: a changed rectangle
// must be repainted where the scale puts it.
TEST_F(SessionWindow, AScaledUpdateIsRepaintedWhereTheScalePutsIt) {
    ClientConnection* s = OpenLogged({400, 200}, [](walllink::VNCOptions& o) { o.fitWindow = true; });
    ASSERT_NE(s, nullptr);
    SizeContainer(s, QSize(200, 100));
    ASSERT_EQ(s->options.scaleDen, 2);
    Bytes u = UpdateHead(1);
    // At 1 / 2 the rectangle lands at 120,40 with a size of 40 by 20. The point 140,50 lies in its
    // middle, while 80,20 lies outside and must keep the colour it had.
    PutRect(u, 240, 80, 80, 40, 0);
    for (int i = 0; i < 80 * 40; ++i) PutPixel(u, 0xFF0000);
    // Read before sending, or an update handled quickly could be counted already and the wait
    // would run out.
    const uint64_t done = s->UpdatesDone();
    m_log->Send(u);
    ASSERT_TRUE(lt::test::WaitFor([&] { return s->UpdatesDone() > done; }, 5000));
    SessionFrame* f = s->Frame();
    const auto shown = [&](QPoint at) {
        const QPoint g = f->View()->mapTo(f, at);
        // Reads the pixel back from the X server. QWidget::grab() would paint the widget afresh
        // and so hide a missing repaint. The mask drops the alpha byte.
        return f->screen()->grabWindow(f->winId(), g.x(), g.y(), 1, 1).toImage().pixel(0, 0) & 0xFFFFFF;
    };
    // The update counts as done before its paint event need have run, so the colour is waited for.
    EXPECT_TRUE(lt::test::WaitFor([&] { return shown(QPoint(140, 50)) == 0xFF0000u; }, 3000));
    EXPECT_EQ(shown(QPoint(80, 20)), 0xCCCCCCu);
}

TEST_F(SessionWindow, ScrollBarsStepTwoPixelsAndAQuarterPage) {
    ClientConnection* s = OpenLogged({1920, 1080});
    ASSERT_NE(s, nullptr);
    SizeContainer(s, QSize(800, 600));
    SessionFrame* f = s->Frame();
    QScrollBar* h = f->Scroll()->horizontalScrollBar();
    QScrollBar* v = f->Scroll()->verticalScrollBar();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    // The scroll bars take a part of the container that depends on the style, so the expected
    // values are worked out from the visible size.
    const QSize visible = f->VisibleSize();
    EXPECT_EQ(visible, f->Scroll()->viewport()->size());
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f->ScrollPosition(), QPoint(2, 0));
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // If 786 by 586 were visible, a step and a page would give x = 2 + 196 = 198, and a page less
    // a step y = 146 - 2 = 144.
    EXPECT_EQ(f->ScrollPosition(), QPoint(2 + visible.width() / 4, visible.height() / 4 - 2));
    EXPECT_EQ(h->value(), f->ScrollPosition().x());
    // The pointer's place on the server follows the scroll.
    PointAt(s, QPoint(10, 20));
    const size_t mark = m_log->Size();
    Xdo({QStringLiteral("mousemove_relative"), QStringLiteral("--sync"), QStringLiteral("1"),
         QStringLiteral("0")});
    const Strings moves = Await(5, mark, 1);
    ASSERT_FALSE(moves.empty());
    // The view's coordinates count from the visible corner, so the scroll position is added. 11 is
    // the 10 of PointAt plus the one pixel moved. Only the last event is compared, as a move may
    // be reported more than once.
    EXPECT_EQ(moves.back(), "p0@" + std::to_string(11 + f->ScrollPosition().x()) + "," +
                                std::to_string(20 + f->ScrollPosition().y()));
    // Past the end a step clamps and moves nothing more.
    h->setValue(h->maximum());
    EXPECT_EQ(f->ScrollPosition().x(), 1920 - visible.width());
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f->ScrollPosition().x(), 1920 - visible.width());
}

TEST_F(SessionWindow, ASmallDesktopIsCentred) {
    ClientConnection* s = OpenLogged({64, 48});
    ASSERT_NE(s, nullptr);
    SizeContainer(s, QSize(400, 300));
    // Half of what is left over goes on each side: x = 168 and y = 126.
    EXPECT_EQ(s->Frame()->View()->geometry(), QRect((400 - 64) / 2, (300 - 48) / 2, 64, 48));
    EXPECT_FALSE(s->Frame()->Scroll()->horizontalScrollBar()->isVisible());
}

TEST_F(SessionWindow, TheToolbarToggleRefitsInPlace) {
    ClientConnection* s = OpenLogged({640, 480});
    ASSERT_NE(s, nullptr);
    SessionFrame* f = s->Frame();
    ASSERT_TRUE(f->ToolBar()->isVisible());
    f->move(50, 60);
    // move() places the outer frame while geometry() leaves it out, so the two agree only where no
    // window manager adds a border.
    ASSERT_TRUE(lt::test::WaitFor([&] { return f->geometry().topLeft() == QPoint(50, 60); }, 2000));
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+t")});
    ASSERT_TRUE(lt::test::WaitFor([&] { return !f->ToolBar()->isVisible(); }, 3000));
    lt::test::Pump(100);
    EXPECT_EQ(f->geometry().topLeft(), QPoint(50, 60));
    // The container fits the desktop exactly again, so the frame gave up the height of the tool
    // bar.
    EXPECT_EQ(f->Scroll()->size(), QSize(640, 480));
    EXPECT_FALSE(f->Action(walllink::kCmdToolbar)->isChecked());
}

// ---- commands

TEST_F(SessionWindow, HotKeysRefreshGoFullScreenAndSIsConsumed) {
    ClientConnection* s = OpenLogged({640, 480});
    ASSERT_NE(s, nullptr);
    size_t mark = m_log->Size();
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+r")});
    EXPECT_EQ(Await(3, mark, 1), Strings{"r0"});

    mark = m_log->Size();
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+s")});
    // Nothing is expected to arrive, so there is no condition to wait for, only time to let a
    // stray message show itself.
    lt::test::Pump(400);
    for (const ClientMessage& m : m_log->Messages(mark)) {
        ASSERT_EQ(m.type, 4) << "only the modifiers go";
        // The body starts after the type byte: the down flag, two padding bytes, then the keysym
        // at 3. The three values allowed are left Shift, left Ctrl and left Alt.
        const uint32_t sym = Get32(m.body, 3);
        EXPECT_TRUE(sym == 0xFFE1 || sym == 0xFFE3 || sym == 0xFFE9) << std::hex << sym;
    }

    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+f")});
    SessionFrame* f = s->Frame();
    ASSERT_TRUE(lt::test::WaitFor([&] { return f->FullScreenShown(); }, 3000));
    EXPECT_TRUE(lt::test::WaitFor([&] { return f->geometry() == f->screen()->geometry(); }, 3000));
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f->Action(walllink::kCmdFullScreen)->isChecked());
    EXPECT_FALSE(f->ToolBar()->isVisible());
    EXPECT_FALSE(f->Action(walllink::kCmdToolbar)->isEnabled());
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Text("WallLink_full-screen_mode"));
    EXPECT_TRUE(boxes[0].text.startsWith(Text("WallLink_Fullscreen_helper")));

    // Back, and on again without the notice.
    Focus(s);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+f")});
    ASSERT_TRUE(lt::test::WaitFor([&] { return !f->FullScreenShown(); }, 3000));
    EXPECT_TRUE(f->ToolBar()->isVisible());
    EXPECT_FALSE(f->windowFlags() & Qt::FramelessWindowHint);
    // Set on the application's options, not the session's: this field belongs to the whole viewer
    // and is not carried over when options are assigned.
    s->App().options.skipFullScreenPrompt = true;
    // Switching modes changes the window flags, for which Qt hides the window and it has to be
    // shown again. The key would be lost if it came before the focus is back.
    Focus(s);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+f")});
    ASSERT_TRUE(lt::test::WaitFor([&] { return f->FullScreenShown(); }, 3000));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SessionWindow, AtAFullScreenEdgeTheViewScrollsInsteadOfSending) {
    ClientConnection* s = OpenLogged({4000, 2400}, [](walllink::VNCOptions& o) {
        o.scaling = true;
        o.scaleNum = 1;
        o.scaleDen = 2;
        o.fullScreen = true;
    });
    ASSERT_NE(s, nullptr);
    SessionFrame* f = s->Frame();
    // The numbers below need a screen of 1920 by 1080, which leaves 80 by 120 of the scaled
    // desktop to scroll.
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return f->FullScreenShown() && f->VisibleSize() == QSize(1920, 1080); }, 5000));
    EXPECT_EQ(f->FullSize(), QSize(2000, 1200));
    ASSERT_EQ(f->ScrollPosition(), QPoint(0, 0));
    // 8 and 6 window pixels a step, times num / den.
    EXPECT_TRUE(f->EdgeScroll(QPoint(1919, 500)));
    EXPECT_EQ(f->ScrollPosition(), QPoint(4, 0));
    EXPECT_TRUE(f->EdgeScroll(QPoint(700, 1079)));
    EXPECT_EQ(f->ScrollPosition(), QPoint(4, 3));
    // Away from the edges nothing moves, and false lets the pointer event go to the server.
    EXPECT_FALSE(f->EdgeScroll(QPoint(700, 500)));

    PointAt(s, QPoint(700, 500));
    const size_t mark = m_log->Size();
    Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1919"),
         QStringLiteral("500")});
    // Resting at the edge goes on scrolling to the end.
    EXPECT_TRUE(lt::test::WaitFor([&] { return f->ScrollPosition().x() == 2000 - 1920; }, 5000));
    EXPECT_TRUE(m_log->Texts(5, mark).empty());
    // At the end nothing scrolls: the pointer goes to the server again.
    Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1918"),
         QStringLiteral("500")});
    EXPECT_FALSE(Await(5, mark, 1).empty());
}

TEST_F(SessionWindow, MinimisedAsksNoUpdateUntilRestored) {
    ClientConnection* s = OpenLogged({640, 480});
    ASSERT_NE(s, nullptr);
    size_t mark = m_log->Size();
    m_log->Send(TinyUpdate());
    EXPECT_EQ(Await(3, mark, 1), Strings{"r1"});

    s->Frame()->showMinimized();
    ASSERT_TRUE(s->Dormant());
    mark = m_log->Size();
    const uint64_t done = s->UpdatesDone();
    m_log->Send(TinyUpdate());
    // A minimised session still takes in the update. Only the request for the next one is held
    // back.
    ASSERT_TRUE(lt::test::WaitFor([&] { return s->UpdatesDone() > done; }, 5000));
    lt::test::Pump(300);
    EXPECT_TRUE(m_log->Texts(3, mark).empty());

    s->Frame()->showNormal();
    EXPECT_FALSE(s->Dormant());
    // The mark dates from before the update, so exactly one request may have gone out in the whole
    // time: the one held back.
    EXPECT_EQ(Await(3, mark, 1), Strings{"r1"});
}

TEST_F(SessionWindow, OptionsDialogMarksAPixelFormatChange) {
    ClientConnection* s = OpenLogged({640, 480});
    ASSERT_NE(s, nullptr);
    bool changed = false;
    QTimer poll;
    // The dialog holds the thread in its own modal loop, so a timer that fires inside that loop
    // has to operate it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<walllink::OptionsDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before anything else, so that a later tick cannot work on the dialog a second
        // time.
        poll.stop();
        auto* eightBit = dialog->findChild<QCheckBox*>(QStringLiteral("1013"));
        ASSERT_NE(eightBit, nullptr);
        eightBit->setChecked(true);
        changed = true;
        dialog->accept();
    });
    poll.start(20);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+o")});
    ASSERT_TRUE(lt::test::WaitFor([&] { return changed; }, 5000));
    EXPECT_TRUE(s->options.use8Bit);
    // Taken after the dialog has closed. The dialog only marks the change, and the messages follow
    // when the next update has been handled.
    const size_t mark = m_log->Size();
    m_log->Send(TinyUpdate());
    // The request is the last of the three messages, so once it is logged the others are there as
    // well.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_log->Texts(3, mark).empty(); }, 5000));
    // The new format, the encodings again, then a full request.
    std::vector<uint8_t> types;
    for (const ClientMessage& m : m_log->Messages(mark))
        if (m.type != 4) types.push_back(m.type);
    ASSERT_EQ(types, (std::vector<uint8_t>{0, 2, 3}));
    const ClientMessage format = m_log->Messages(mark)[0];
    // Three padding bytes follow the type, so the pixel format begins at 3 of the body.
    EXPECT_EQ(format.body[3], 8);  // bits a pixel
    EXPECT_EQ(m_log->Texts(3, mark), Strings{"r0"});
}

// ---- clipboard

TEST_F(SessionWindow, ClipboardGoesBothWaysWithoutEchoes) {
    PutClipboard("there before");
    ClientConnection* s = OpenLogged({640, 480});
    ASSERT_NE(s, nullptr);
    lt::test::Pump(300);
    EXPECT_TRUE(m_log->Texts(6).empty()) << "the clipboard of before the window is not sent";

    PutClipboard("a\r\nb");
    // Line ends go out as the protocol has them, a line feed alone. No clipboard text was logged
    // before, so the whole log can be searched.
    EXPECT_EQ(Await(6, 0, 1), Strings{"a\nb"});

    const size_t mark = m_log->Size();
    // Putting the server's text on the clipboard is itself a clipboard change, which the viewer
    // must recognise as its own.
    m_log->Send(ServerCutText("x\ny"));
    EXPECT_TRUE(lt::test::WaitFor([] { return ReadClipboard() == "x\ny"; }, 5000));
    lt::test::Pump(300);
    EXPECT_TRUE(m_log->Texts(6, mark).empty()) << "the viewer's own text went back";

    // Off, neither way.
    s->options.disableClipboard = true;
    // PutClipboard returns once the text can be read back, or its time is up, so the server's text
    // comes second and would replace it if it were taken.
    PutClipboard("kept here");
    m_log->Send(ServerCutText("not taken"));
    lt::test::Pump(400);
    EXPECT_TRUE(m_log->Texts(6, mark).empty());
    EXPECT_EQ(ReadClipboard(), "kept here");
}

// ---- input, one table

struct InputCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(walllink::VNCOptions&)> options;
    uint8_t type;  // the messages compared: 4 keys, 5 pointer events
    // Each list is one step: the arguments of one xdotool run, or one of the test's own words with
    // its arguments. Commands chained in a single run follow each other without the pause made
    // between steps.
    std::vector<QStringList> xdotool;
    Strings expected;
};

// Without this googletest would print the case as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputTable : public SessionWindow, public testing::WithParamInterface<InputCase> {};

TEST_P(InputTable, SendsWhatTheServerExpects) {
    const InputCase& c = GetParam();
    ClientConnection* s = OpenLogged({640, 480}, c.options);
    ASSERT_NE(s, nullptr);
    // Before the mark, so this move is not compared. The pointer cases expect 10,10 from here.
    PointAt(s, QPoint(10, 10));
    const size_t mark = m_log->Size();
    for (const QStringList& step : c.xdotool) {
        if (step.value(0) == QLatin1String("focus-elsewhere")) {
            QWidget other;
            other.setGeometry(700, 600, 100, 100);
            other.show();
            ASSERT_TRUE(lt::test::WaitFor([&] { return other.isVisible(); }, 3000));
            lt::test::Pump(100);
            // Sets X's input focus directly, which works without a window manager.
            Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(other.winId())});
            lt::test::WaitFor([&] { return !s->Frame()->View()->hasFocus(); }, 3000);
            lt::test::Pump(100);
            continue;
        }
        if (step.value(0) == QLatin1String("german-map")) {
            // Loaded into the server, which tells Qt of the new map.
            ASSERT_EQ(RunTool(QStringLiteral("sh"),
                              {QStringLiteral("-c"),
                               QStringLiteral("setxkbmap -print -layout de | xkbcomp -w 0 - \"$DISPLAY\"")}),
                      0);
            // Nothing loads the former map again, so cases that run later have to use keys with
            // the same meaning on both maps.
            lt::test::Pump(300);
            continue;
        }
        if (step.value(0) == QLatin1String("scroll-lock")) {
            ASSERT_TRUE(SetScrollLock(step.value(1) == QLatin1String("on")));
            continue;
        }
        if (step.value(0) == QLatin1String("xtest"))
            ASSERT_TRUE(PressCodes(step.mid(1)));
        else
            Xdo(step);
        // The tools ran while the loop stood still, so the viewer handles this step's events here,
        // before the next step begins.
        lt::test::Pump(30);
    }
    EXPECT_EQ(Await(c.type, mark, c.expected.size()), c.expected);
    // Held keys are the X server's state and outlast the session. FocusLostReleasesModifiers
    // leaves three of them down, which would alter the keys of whatever runs next.
    Xdo({QStringLiteral("keyup"), QStringLiteral("alt"), QStringLiteral("ctrl"), QStringLiteral("shift")});
}

const auto kNoChange = [](walllink::VNCOptions&) {};
const auto kNoEmulation = [](walllink::VNCOptions& o) { o.emulate3 = false; };
const QString kDown = QStringLiteral("mousedown"), kUp = QStringLiteral("mouseup"),
              kKey = QStringLiteral("key");

// In the masks 1 is left, 2 middle, 4 right and 16 wheel down. In LeftThenRightEmulateMiddle both
// buttons held give 2, it stays 2 while the right one is still down, and 0 follows the last
// release. FocusLostReleasesModifiers expects releases for the right-hand modifiers too, though
// these were not pressed.
INSTANTIATE_TEST_SUITE_P(
    Input, InputTable,
    testing::Values(
        // F1, keypad Enter, right Ctrl.
        InputCase{
            "SpecialKeys",
            kNoChange,
            4,
            {{QStringLiteral("xtest"), QStringLiteral("67+"), QStringLiteral("67-"), QStringLiteral("104+"),
              QStringLiteral("104-"), QStringLiteral("105+"), QStringLiteral("105-")}},
            {"+ffbe", "-ffbe", "+ff8d", "-ff8d", "+ffe4", "-ffe4"}},
        // xdotool lets Shift go first: the letter's release is still the one pressed.
        InputCase{"ShiftedLetter",
                  kNoChange,
                  4,
                  {{kKey, QStringLiteral("shift+a")}},
                  {"+ffe1", "+41", "-ffe1", "-41"}},
        // On a German map: AltGr goes as its own keysym, the Euro sign it makes
        // of E as X tells it, and no releases of Ctrl or Alt are made up round it.
        InputCase{"AltGrOnAGermanMap",
                  kNoChange,
                  4,
                  {{QStringLiteral("german-map")},
                   {QStringLiteral("xtest"), QStringLiteral("108+"), QStringLiteral("26+"),
                    QStringLiteral("26-"), QStringLiteral("108-")}},
                  {"+fe03", "+20ac", "-20ac", "-fe03"}},
        // Scroll Lock on: Alt goes as Meta.
        InputCase{"ScrollLockTurnsAltIntoMeta",
                  kNoChange,
                  4,
                  {{QStringLiteral("scroll-lock"), QStringLiteral("on")},
                   {QStringLiteral("xtest"), QStringLiteral("64+"), QStringLiteral("64-")},
                   {QStringLiteral("scroll-lock"), QStringLiteral("off")},
                   {QStringLiteral("xtest"), QStringLiteral("64+"), QStringLiteral("64-")}},
                  {"+ffe7", "-ffe7", "+ffe9", "-ffe9"}},
        InputCase{"LeftThenRightEmulateMiddle",
                  kNoChange,
                  5,
                  {{kDown, QStringLiteral("1"), kDown, QStringLiteral("3")},
                   {kUp, QStringLiteral("1")},
                   {kUp, QStringLiteral("3")}},
                  {"p2@10,10", "p2@10,10", "p0@10,10"}},
        InputCase{"QuickLeftClickWithEmulation",
                  kNoChange,
                  5,
                  {{QStringLiteral("click"), QStringLiteral("1")}},
                  {"p1@10,10", "p0@10,10"}},
        InputCase{"SwappedRightButton",
                  [](walllink::VNCOptions& o) {
                      // With emulation off, mask 2 can come only from the swap, which sends the
                      // right button, otherwise 4, as the middle one.
                      o.emulate3 = false;
                      o.swapMouse = true;
                  },
                  5,
                  {{QStringLiteral("click"), QStringLiteral("3")}},
                  {"p2@10,10", "p0@10,10"}},
        InputCase{"WheelDown",
                  kNoEmulation,
                  5,
                  {{QStringLiteral("click"), QStringLiteral("5")}},
                  {"p16@10,10", "p0@10,10"}},
        InputCase{"FocusLostReleasesModifiers",
                  kNoChange,
                  4,
                  {{QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("ctrl"),
                    QStringLiteral("shift")},
                   {QStringLiteral("focus-elsewhere")}},
                  {"+ffe9", "+ffe3", "+ffe1", "-ffe9", "-ffe3", "-ffe1", "-ffea", "-ffe4", "-ffe2"}}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });
