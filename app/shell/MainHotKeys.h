// The main window's playback hot keys: its own copy of the fifteen-entry
// table, read from "data/hotkey.dat" at start and again when the hot-key
// dialog saved (message 2024), and their dispatch. An application-wide event
// filter sees every key press meant for the window or one of its children
// before the focused control does.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "HotKeyFile.h"

namespace lt::shell {

inline constexpr uint32_t kMsgReloadHotKeys = 2024;

class CMainHotKeys final : public QObject {
public:
    // What the keys do; empty functions do nothing.
    struct SActions {
        std::function<bool()> enabled;      // the hot-keys setting
        std::function<void(int)> playPage;  // page 0..8 of the first program
        std::function<void()> help;
        // Pauses a playing engine, resumes any other; false without one.
        std::function<bool()> pauseOrResume;
        std::function<void()> play;  // quietly
        std::function<void()> stop;
        std::function<void()> previousPage;
        std::function<void()> nextPage;
    };

    // Filters the keys of window and its children until either goes.
    CMainHotKeys(QWidget* window, SActions actions);
    ~CMainHotKeys() override;

    // Ctrl+1..9, F1, Space, P, S, Up, Down; the key texts stay as they were.
    void SetDefaultHotKeys();
    // The file's entries over the table; a missing or foreign file gives the
    // defaults, a short one changes only the whole entries it holds.
    void LoadHotKeys(const QString& path);
    const HotKeyTable& Table() const { return m_table; }

    // One key press; true when an entry consumed it.
    bool Dispatch(uint32_t virtualKey, uint32_t modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    SActions m_actions;
    // A key a control leaves goes on to its parents as the same event: it
    // is dispatched once, at the first of them.
    struct SSeen {
        const QEvent* event = nullptr;
        quint64 time = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const SSeen&) const = default;
    } m_seen;
    HotKeyTable m_table{};
};

}  // namespace lt::shell
