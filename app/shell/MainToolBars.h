// The main window's two tool bars (resources 130 and 139), their tooltips
// and the first bar's button states.
#pragma once

#include <QString>

class CTrueColorToolBar;
class QWidget;

namespace lt::shell {

CTrueColorToolBar* CreateFirstToolBar(QWidget* parent);
CTrueColorToolBar* CreateSecondToolBar(QWidget* parent);
// Tooltip key of a first-bar button index, or empty.
QString FirstToolTipKey(int index);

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
void UpdateToolBarStates(CTrueColorToolBar* bar, const ToolBarState& s);

}  // namespace lt::shell
