#include "MainTray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

#include "ltapp/ui/LangText.h"

namespace lt::shell {

CMainTray::CMainTray(QWidget* window, std::function<void(int)> run, std::function<void(int)> notify)
    : QObject(window), m_window(window), m_menu(std::make_unique<QMenu>()) {
    for (auto [id, key] :
         {std::pair{kCmdTrayShow, "IDS_TRAY_SHOWNORMALWINDOW"}, {kCmdTrayExit, "IDS_TRAY_EXIT"}}) {
        QAction* a = m_menu->addAction(lt::ui::LoadLangString(QString::fromLatin1(key)));
        a->setData(id);
        connect(a, &QAction::triggered, this, [run, id = id] { run(id); });
    }
    // An icon without a picture is not shown at all.
    const QIcon icon = window->windowIcon().isNull()
                           ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                           : window->windowIcon();
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setContextMenu(m_menu.get());
    m_icon->setToolTip(window->windowTitle());
    // As the left button's message; the context menu is the icon's own.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [notify](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger && notify) notify(kWmLButtonDown);
    });
}

CMainTray::~CMainTray() = default;

bool CMainTray::ToTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    m_window->hide();
    m_icon->show();
    return true;
}

void CMainTray::PopupMenu(const QPoint& at) {
    // Its bottom at the point.
    m_menu->popup(at - QPoint(0, m_menu->sizeHint().height()));
}

void CMainTray::Restore() {
    m_icon->hide();
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

}  // namespace lt::shell
