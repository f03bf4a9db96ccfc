#include "MainToolBars.h"

#include <QAction>
#include <QApplication>
#include <QStyle>

#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/ToolBar.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

QImage Picture(QWidget* w, QStyle::StandardPixmap p) {
    return w->style()->standardIcon(p).pixmap(24, 24).toImage();
}

// Button index of the first bar: new, open, save, |, play, pause, stop, |,
// compact view, LED output, second monitor, |, record program, |, hardware
// settings, |, about.
struct Button {
    int command;
    QStyle::StandardPixmap picture;
};
const Button kFirst[] = {
    {33172, QStyle::SP_FileIcon},
    {32882, QStyle::SP_DialogOpenButton},
    {32881, QStyle::SP_DialogSaveButton},
    {0, {}},
    {32877, QStyle::SP_MediaPlay},
    {33061, QStyle::SP_MediaPause},
    {32879, QStyle::SP_MediaStop},
    {0, {}},
    {32776, QStyle::SP_TitleBarShadeButton},
    {32965, QStyle::SP_ComputerIcon},
    {33264, QStyle::SP_DesktopIcon},
    {0, {}},
    {33246, QStyle::SP_DriveHDIcon},
    {0, {}},
    {33100, QStyle::SP_FileDialogDetailedView},
    {0, {}},
    {32884, QStyle::SP_MessageBoxInformation},
};
// The tree's commands: add page, add region, up, down, delete, copy, paste,
// expand or collapse, and rename (kept hidden).
const Button kSecond[] = {
    {32872, QStyle::SP_FileIcon},
    {32925, QStyle::SP_FileDialogNewFolder},
    {32864, QStyle::SP_ArrowUp},
    {32865, QStyle::SP_ArrowDown},
    {32863, QStyle::SP_TrashIcon},
    {33213, QStyle::SP_FileDialogDetailedView},
    {33214, QStyle::SP_DialogApplyButton},
    {33217, QStyle::SP_FileDialogListView},
    {33326, QStyle::SP_FileDialogInfoView},
};

template <size_t N>
CTrueColorToolBar* Make(QWidget* parent, const Button (&buttons)[N], const char* name) {
    auto* bar = new CTrueColorToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    QList<SToolButton> list;
    for (const Button& b : buttons)
        list.append({b.command, b.command ? Picture(parent, b.picture) : QImage()});
    if (!bar->CreateFromButtons(list)) {
        delete bar;
        return nullptr;
    }
    return bar;
}

}  // namespace

CTrueColorToolBar* CreateFirstToolBar(QWidget* parent) {
    CTrueColorToolBar* bar = Make(parent, kFirst, "toolBar130");
    if (!bar) return nullptr;
    for (int i : {4, 5, 8}) bar->SetCheckStyle(i);
    for (int i : {6, 9, 10}) bar->SetCheckStyle(i);  // checked by the main window's rows
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        const QString key = FirstToolTipKey(i);
        if (!key.isEmpty()) bar->ButtonAt(i)->setToolTip(LoadLangString(key));
    }
    return bar;
}

CTrueColorToolBar* CreateSecondToolBar(QWidget* parent) {
    CTrueColorToolBar* bar = Make(parent, kSecond, "toolBar139");
    if (!bar) return nullptr;
    bar->HideButton(8, true);
    for (int i = 0; i < 8; ++i)
        bar->ButtonAt(i)->setToolTip(LoadLangString(QStringLiteral("IDS_SECONDTIPS%1").arg(i)));
    return bar;
}

QString FirstToolTipKey(int index) {
    switch (index) {
        case 0:
            return QStringLiteral("IDS_FIRSTTIPS0");
        case 1:
            return QStringLiteral("IDS_FIRSTTIPS1");
        case 2:
            return QStringLiteral("IDS_FIRSTTIPS2");
        case 4:
            return QStringLiteral("IDS_FIRSTTIPS3");
        case 5:
            return QStringLiteral("IDS_FIRSTTIPS10");
        case 6:
            return QStringLiteral("IDS_FIRSTTIPS4");
        case 8:
            return QStringLiteral("IDS_FIRSTTIPS5");
        case 9:
            return QStringLiteral("IDS_FIRSTTIPS6");
        case 10:
            return QStringLiteral("IDS_FIRSTTIPS7");
        case 12:
            return QStringLiteral("IDS_FIRSTTIPS9");
        case 14:
            return QStringLiteral("IDS_FIRSTTIPS11");
        case 16:
            return QStringLiteral("IDS_FIRSTTIPS8");
        default:
            return {};
    }
}

}  // namespace lt::shell
