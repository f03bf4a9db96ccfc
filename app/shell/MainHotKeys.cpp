/*
 * Turns key presses in the main window into playback actions. An application event filter takes a
 * press once, converts it to a virtual key and a modifier word and looks for the pair in the code
 * table; the matching callback then goes through the window's command and message tables or
 * straight to playback. InitHotKeys builds the callbacks, creates the filter as a child of the
 * window and then reads the key file, which message 2024 reads again.
 */
#include "MainHotKeys.h"

#include <QApplication>
#include <QKeyEvent>

#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ltapp/ui/CommandTable.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {
namespace {

constexpr uint32_t kVkUp = 38, kVkDown = 40;
// The window's rows the keys reach.
constexpr int32_t kCmdHelp = 33086, kCmdStop = 32879;
constexpr uint32_t kMsgPlayPage = 1267, kMsgNextPage = 1268, kMsgPreviousPage = 1269;

}  // namespace

CMainHotKeys::CMainHotKeys(QWidget* window, SActions actions)
    : QObject(window), m_window(window), m_actions(std::move(actions)) {
    // The table is filled before the filter is installed, so no press is compared with an empty
    // table.
    SetDefaultHotKeys();
    qApp->installEventFilter(this);
}

CMainHotKeys::~CMainHotKeys() {
    if (qApp) qApp->removeEventFilter(this);
}

void CMainHotKeys::SetDefaultHotKeys() {
    const HotKeyTable dialogs = DefaultHotKeys();
    for (int i = 0; i < kHotKeyCount; ++i) {
        m_table[size_t(i)].index = i;
        m_table[size_t(i)].code = dialogs[size_t(i)].code;
    }
    // The dialog offers Page Up and Page Down; the window's own defaults are
    // the arrows until a file says otherwise.
    m_table[kHotKeyPrevPage].code = kVkUp;
    m_table[kHotKeyNextPage].code = kVkDown;
}

void CMainHotKeys::LoadHotKeys(const QString& path) {
    if (ReadHotKeyRecords(path, &m_table) < 0) SetDefaultHotKeys();
}

bool CMainHotKeys::Dispatch(uint32_t virtualKey, uint32_t modifiers) {
    const bool on = m_actions.enabled && m_actions.enabled();
    auto run = [](const std::function<void()>& f) {
        if (f) f();
    };
    // Entries act by their place in the table: the stored index word is
    // only the dialog's and never chooses an action.
    for (int action = 0; action < kHotKeyCount; ++action) {
        const uint32_t code = m_table[size_t(action)].code;
        // The low word of a code is the key, the high word the modifiers, and both must match
        // exactly: code 38 fits key 38 with modifiers 0 and no other combination.
        if ((code & 0xFFFF) != virtualKey || (code >> 16) != modifiers) continue;
        if (action <= 8) {
            // A page key plays and still reaches the focused control.
            if (on && m_actions.playPage) m_actions.playPage(action);
            continue;
        }
        if (action == kHotKeyHelp) {
            run(m_actions.help);
            return true;
        }
        // Help, handled above, works even with the hot keys switched off; the entries below need
        // them on.
        if (!on) continue;
        switch (action) {
            case kHotKeyPause:
                // Without an engine the key is not consumed: the search goes on, and the focused
                // control can still receive it.
                if (m_actions.pauseOrResume && m_actions.pauseOrResume()) return true;
                continue;
            case kHotKeyPlay:
                run(m_actions.play);
                return true;
            case kHotKeyStop:
                run(m_actions.stop);
                return true;
            case kHotKeyPrevPage:
                run(m_actions.previousPage);
                return true;
            default:
                run(m_actions.nextPage);
                return true;
        }
    }
    return false;
}

bool CMainHotKeys::eventFilter(QObject* watched, QEvent* event) {
    // A release forgets the last press, so that a later event object reusing the same address is
    // not taken for one already dispatched.
    if (event->type() == QEvent::KeyRelease) m_seen = {};
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Qt's isAncestorOf stops at window borders, so keys typed in a separate dialog owned by this
    // window are left alone.
    if (widget != m_window && !m_window->isAncestorOf(widget)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const SSeen seen{event, key->timestamp(), key->key(), key->modifiers()};
    if (seen == m_seen) return false;
    m_seen = seen;
    const uint32_t virtualKey = VirtualKeyOf(key->key(), key->modifiers());
    if (virtualKey == 0) return false;
    return Dispatch(virtualKey, HotKeyModifiers(key->modifiers()));
}

void CMainDialog::InitHotKeys() {
    CMainHotKeys::SActions a;
    a.enabled = [this] { return m_config.IsEnableHotKey() != 0; };
    a.playPage = [this](int page) {
        // The first value is the program index, 0 for the first program, and the second the page;
        // the handler of 1267 refuses a page that the program does not have.
        if (FirstProgramPageCount() > 0) m_tables.messages.Dispatch(kMsgPlayPage, 0, page);
    };
    a.help = [this] { m_tables.commands.Dispatch(kCmdHelp); };
    a.pauseOrResume = [this] {
        lt::ComPtr<IRenderEngine> engine;
        if (!m_playbackControl || LT_FAILED(m_playbackControl->GetRenderEngine(engine.Put())) || !engine)
            return false;
        int32_t state = 0;
        engine->GetState(&state);
        if (state == kEnginePlaying)
            engine->Stop();
        else
            engine->Play();
        return true;
    };
    a.play = [this] {
        if (m_playbackControl) m_playbackControl->Play(true);
    };
    a.stop = [this] { m_tables.commands.Dispatch(kCmdStop); };
    a.previousPage = [this] { m_tables.messages.Dispatch(kMsgPreviousPage, 0, 0); };
    a.nextPage = [this] { m_tables.messages.Dispatch(kMsgNextPage, 0, 0); };
    m_hotKeys = new CMainHotKeys(this, std::move(a));
    m_hotKeys->LoadHotKeys(HotKeyFilePath());
    m_tables.messages.Add(kMsgReloadHotKeys, [this](uintptr_t, intptr_t) {
        m_hotKeys->LoadHotKeys(HotKeyFilePath());
        return intptr_t(0);
    });
}

}  // namespace lt::shell
