// CTrueColorToolBar: a tool bar whose buttons are command actions with
// true-colour pictures, made from a list of buttons (the resource form: a
// command number per button, 0 for a separator). BCMenu: a popup menu whose
// items may carry an icon from an image list.
#pragma once

#include <QImage>
#include <QList>
#include <QMenu>
#include <QString>
#include <QToolBar>

class QAction;

struct SToolButton {
    int command;  // 0: separator
    QImage picture;
};

class CTrueColorToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CTrueColorToolBar(QWidget* parent = nullptr);

    // Builds the buttons; false for an empty list. Each action's data is its
    // command number; triggering it emits Command.
    bool CreateFromButtons(const QList<SToolButton>& buttons);
    // By index of the button list (separators count), or none.
    QAction* ButtonAt(int index) const;
    QAction* ButtonOfCommand(int command) const;
    int ButtonCount() const { return int(m_buttons.size()); }
    void SetCheckStyle(int index);
    void HideButton(int index, bool hide);

signals:
    void Command(int command);

private:
    QList<QAction*> m_buttons;
};

class BCMenu : public QMenu {
    Q_OBJECT
public:
    explicit BCMenu(QWidget* parent = nullptr) : QMenu(parent) {}
    // Flags: 0 a plain item, kSeparator a separator, kGrayed a disabled item,
    // kPopup a sub-menu.
    static constexpr unsigned kSeparator = 0x800;
    static constexpr unsigned kGrayed = 0x1;
    static constexpr unsigned kPopup = 0x10;
    QAction* AppendMenuW(unsigned flags, int command, const QString& text,
                         const QList<QImage>* images = nullptr, int iconIndex = -1);
    // A sub-menu (flags must hold kPopup); it stays the caller's, and its
    // items' commands come out of this menu's Command too.
    QAction* AppendMenuW(unsigned flags, BCMenu* subMenu, const QString& text, int iconIndex = -1);
    // Pops up at a screen point and waits; the chosen item's command leaves
    // through Command to whoever owns the menu. Answers it, 0 when none.
    int TrackPopupMenu(const QPoint& screen);

signals:
    void Command(int command);
};
