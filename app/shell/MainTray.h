// The main window's tray icon: where a system tray exists, minimising sends
// the window there; the icon's menu shows it again (33074) or closes it as
// the close box does (33073).
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace lt::shell {

constexpr int kCmdTrayShow = 33074;
constexpr int kCmdTrayExit = 33073;
// The icon's mouse messages, wParam 1 and the mouse message.
constexpr uint32_t kMsgTrayIcon = 1225;
constexpr int kWmContextMenu = 123, kWmLButtonDown = 513, kWmRButtonDown = 516;

class CMainTray : public QObject {
public:
    // run: how the window runs a command id of the menu; notify: how the
    // icon's clicks reach the window (message 1225).
    CMainTray(QWidget* window, std::function<void(int)> run, std::function<void(int mouseMessage)> notify);
    ~CMainTray() override;

    // The window was minimised: to the tray when there is one (true), else
    // it stays minimised.
    bool ToTray();
    // Command 33074.
    void Restore();
    // The icon's menu at a point of the screen.
    void PopupMenu(const QPoint& at);
    QMenu* Menu() const { return m_menu.get(); }
    QSystemTrayIcon* Icon() const { return m_icon.get(); }

private:
    QWidget* m_window;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

}  // namespace lt::shell
