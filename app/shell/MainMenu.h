// The main menu (resource 129): its items, their translation from the
// language file and the states its popups take when they open.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace lt::shell {

// Fills the menu bar with the seven menus in their template form (before
// translation). Actions carry their command number as data.
void BuildMainMenu(QMenuBar* bar);
// Numbers the items, sets every text from its key, removes the control
// menu's items 8, 7, 6 and 2 and checks the chosen language.
void TranslateMainMenu(QMenuBar* bar, bool settingsLanguageIsAuto, int languageIndex);

// The language item checked: "Auto" (33067) unless the settings name one.
int CheckedLanguageItem(bool settingsLanguageIsAuto, int languageIndex);

// The top-level menu at a position, or none.
QMenu* TopMenu(QMenuBar* bar, int position);
// The action of a command anywhere below menu, or none.
QAction* FindCommand(QMenu* menu, int command);
QAction* FindCommand(QMenuBar* bar, int command);

}  // namespace lt::shell
