// The main window's two tool bars (resources 130 and 139) and their tooltips.
#pragma once

#include <QString>

class CTrueColorToolBar;
class QWidget;

namespace lt::shell {

CTrueColorToolBar* CreateFirstToolBar(QWidget* parent);
CTrueColorToolBar* CreateSecondToolBar(QWidget* parent);
// Tooltip key of a first-bar button index, or empty.
QString FirstToolTipKey(int index);

// What the first bar's button states follow (the main window's rows).
struct ToolBarState {
    int playMode = 1;
    bool compact = false;
    bool playing = false;
    bool editRight = true;
    bool sendCardRecordable = true;
    bool ledOff = false;
    bool secondMonitor = false;
    int monitorCount = 1;
};

}  // namespace lt::shell
