/*
 * Turns command numbers into Qt actions and reports a triggered one through a Command signal, for
 * a tool bar and for a popup menu. The bar keeps its actions in button-list order, and its
 * index-based calls go through one bounds-checked lookup. A sub-menu's Command is chained into its
 * parent's, so a choice at any depth surfaces at the menu that was popped up.
 */
#include "ltplatform/controlkit/ToolBar.h"

#include <QAction>
#include <QPixmap>

CTrueColorToolBar::CTrueColorToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
}

bool CTrueColorToolBar::CreateFromButtons(const QList<SToolButton>& buttons) {
    // An empty list leaves the existing buttons untouched.
    if (buttons.isEmpty()) return false;
    clear();
    m_buttons.clear();
    for (const SToolButton& b : buttons) {
        QAction* a = nullptr;
        if (b.command == 0) {
            a = addSeparator();
        } else {
            a = addAction(QIcon(QPixmap::fromImage(b.picture)), QString());
            a->setData(b.command);
            const int command = b.command;
            connect(a, &QAction::triggered, this, [this, command] { emit Command(command); });
        }
        // Separators are stored too, so for commands 5, 0, 7 the button of 7 has index 2.
        m_buttons.append(a);
    }
    return true;
}

QAction* CTrueColorToolBar::ButtonAt(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QAction* CTrueColorToolBar::ButtonOfCommand(int command) const {
    for (QAction* a : m_buttons)
        if (!a->isSeparator() && a->data().toInt() == command) return a;
    return nullptr;
}

void CTrueColorToolBar::SetCheckStyle(int index) {
    if (QAction* a = ButtonAt(index)) a->setCheckable(true);
}

void CTrueColorToolBar::HideButton(int index, bool hide) {
    if (QAction* a = ButtonAt(index)) a->setVisible(!hide);
}

QAction* BCMenu::AppendMenuW(unsigned flags, int command, const QString& text, const QList<QImage>* images,
                             int iconIndex) {
    // Tested first: 0x801 gives a separator, and command and text are ignored.
    if (flags & kSeparator) return addSeparator();
    QAction* a = addAction(text);
    a->setData(command);
    a->setEnabled(!(flags & kGrayed));
    connect(a, &QAction::triggered, this, [this, command] { emit Command(command); });
    if (images && iconIndex >= 0 && iconIndex < images->size())
        a->setIcon(QIcon(QPixmap::fromImage((*images)[iconIndex])));
    return a;
}

QAction* BCMenu::AppendMenuW(unsigned flags, BCMenu* subMenu, const QString& text, int) {
    if (!(flags & kPopup) || !subMenu) return nullptr;
    subMenu->setTitle(text);
    QAction* a = addMenu(subMenu);
    a->setEnabled(!(flags & kGrayed));
    connect(subMenu, &BCMenu::Command, this, &BCMenu::Command);
    return a;
}

int BCMenu::TrackPopupMenu(const QPoint& screen) {
    int chosen = 0;
    // The lambda writes to a local by reference, so this connection must be cut before returning.
    // If nothing is chosen, the result stays 0.
    const QMetaObject::Connection seen =
        connect(this, &BCMenu::Command, this, [&chosen](int c) { chosen = c; });
    exec(screen);
    disconnect(seen);
    return chosen;
}
