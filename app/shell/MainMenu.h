// The main menu (resource 129): its items, their translation from the
// language file and the states its popups take when they open.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace lt::shell {

// Commands greyed for a user without the editing right, by menu.
extern const int kControlMenuEditCommands[7];
extern const int kSettingsMenuEditCommands[4];

// Fills the menu bar with the seven menus in their template form (before
// translation). Actions carry their command number as data.
void BuildMainMenu(QMenuBar* bar);
// Numbers the items, sets every text from its key, removes the control
// menu's items 8, 7, 6 and 2 and checks the chosen language.
void TranslateMainMenu(QMenuBar* bar, bool settingsLanguageIsAuto, int languageIndex);

// The top-level menu at a position, or none.
QMenu* TopMenu(QMenuBar* bar, int position);
// The action of a command anywhere below menu, or none.
QAction* FindCommand(QMenu* menu, int command);
QAction* FindCommand(QMenuBar* bar, int command);

}  // namespace lt::shell
