// The main window's LED test show: the Debug rows' hooks, the screen
// windows' keys and pointer for the pattern, the LED test window it owns,
// and the messages that open and end the show.
#include "Commands.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainMessages.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/ledtestdlg/LedTest.h"
#include "ltapp/output/ScreenWnd.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

namespace {
constexpr uint32_t kMsgOpenLedTest = 1424;
constexpr uint32_t kMsgEndLedTests = lt::ledtestdlg::kMsgEndLedTests;
constexpr int32_t kCmdStopTest = 32896;

// The hooks know their window only as a general Qt object; the dynamic cast gives null for null or
// another class, and the hook then does nothing.
CPlaybackControl* PlaybackOf(QObject* window) {
    auto* main = dynamic_cast<CMainDialog*>(window);
    return main ? main->Playback() : nullptr;
}

// Null while there is no playback control or no test thread, so callers must test it before use.
lt::ledtest::CShowDrawer* Drawer(CMainDialog& w) {
    lt::ledtest::CThrdTesting* thread = w.Playback() ? w.Playback()->LedTestThread() : nullptr;
    return thread ? thread->Drawer() : nullptr;
}
}  // namespace

lt::ledtestdlg::CLedTest* CMainDialog::LedTestWindow() const {
    return static_cast<lt::ledtestdlg::CLedTest*>(m_ledTestWindow.data());
}

void CMainDialog::ShowLedTestWindow(int32_t type) {
    // A window already open is reused. A new one needs the playback control, because it is built
    // on that control's test thread.
    if (!m_ledTestWindow && m_playbackControl) {
        const int32_t saved = m_config.GetTestConfig()->GetCurTestConfigType();
        auto* window = new lt::ledtestdlg::CLedTest(this, m_playbackControl->LedTestThread(), saved, this);
        m_ledTestWindow = window;
        window->show();
    }
    lt::ledtestdlg::CLedTest* window = LedTestWindow();
    if (!window) return;
    // Type 0 only brings the window forward and leaves its pattern as it is.
    if (type > 0) window->SelectTestType(type);
    window->raise();
    window->activateWindow();
}

// The thread goes right after: the window, whose deletion may wait for the
// event loop, no longer reaches it.
void CMainDialog::CloseLedTestWindow() {
    lt::ledtestdlg::CLedTest* window = LedTestWindow();
    // The member is cleared first, so a call to ShowLedTestWindow before the deferred deletion
    // makes a new window instead of reviving this one.
    m_ledTestWindow = nullptr;
    if (!window) return;
    window->DetachThread();
    window->hide();
    window->deleteLater();
}

void RegisterLedTestRows(lt::ui::WindowTables& tables, CMainDialog& w) {
    // A hook that is already set stays in place; only an empty one is filled.
    if (!MainHooks().ledTestShow)
        MainHooks().ledTestShow = [](QWidget* parent, int32_t type, int32_t greyVariant) {
            if (CPlaybackControl* playback = PlaybackOf(parent))
                playback->BeginLedTestShow(type, greyVariant);
        };
    if (!MainHooks().ledTestEnd)
        MainHooks().ledTestEnd = [] {
            // This hook gets no window argument, so the main window comes from the message bus;
            // without playback the answer is false.
            CPlaybackControl* playback = PlaybackOf(lt::MessageBus::MainWindow());
            return playback && playback->EndLedTestShow();
        };

    lt::ui::MessageTable& t = tables.messages;
    t.Add(lt::output::kMsgTestPatternMouse, [&w](uintptr_t flags, intptr_t at) {
        const auto* client = reinterpret_cast<const POINT*>(at);
        if (lt::ledtest::CShowDrawer* drawer = Drawer(w); drawer && client)
            drawer->OnMouseMove(uint32_t(flags), client->x, client->y);
        return intptr_t(0);
    });
    t.Add(lt::output::kMsgTestPatternKey, [&w](uintptr_t flags, intptr_t key) {
        if (lt::ledtest::CShowDrawer* drawer = Drawer(w)) {
            // The second byte is masked but not shifted down: 0x0141 arrives as key 0x41 and flags
            // 0x100.
            drawer->OnKeyDown(int32_t(key & 0xFF), int32_t(key & 0xFF00), uint32_t(flags));
            // A drawer exists only with both playback and thread present, so neither is tested
            // again here.
            w.Playback()->LedTestThread()->RedrawAll();
        }
        return intptr_t(0);
    });
    // The window without a pattern chosen.
    t.Add(kMsgOpenLedTest, [&w](uintptr_t, intptr_t) {
        if (w.Playback()) w.Playback()->BeginLedTestShow(0, 0);
        return intptr_t(0);
    });
    t.Add(kMsgEndLedTests, [&w](uintptr_t, intptr_t) {
        // Ending goes through the command row, so it takes the same path as menu item 32896.
        w.Tables().commands.Dispatch(kCmdStopTest);
        return intptr_t(0);
    });
}

}  // namespace lt::shell
