/*
 * Builds the main menu from flat lists of command numbers and later gives it its language.
 * BuildMainMenu turns the lists into nested menus whose actions carry the command number as data,
 * and FindCommand searches for that number through all levels. TranslateMainMenu must run on a
 * freshly built menu: it addresses popups by their template positions, and removes items only
 * after the last use of those positions.
 */
#include "MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Commands.h"
#include "ltapp/ui/LangText.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

// Template rows: a command, 0 for a separator, or -1 for a popup whose rows
// follow until -2.
constexpr int kSep = 0, kPopup = -1, kEnd = -2;

// Position 11, counted from 0 with separators included, is the empty popup that TranslateMainMenu
// names; moving a row before it means changing that number too.
const QList<int> kFileMenu = {33172, 32882, 32881, 33220,  kSep, 33181, 33180, kSep,
                              33266, 33273, kSep,  kPopup, kEnd, kSep,  33303, 57665};
const QList<int> kControlMenu = {32934,  33282, 33321, 33139,  33313, 32947,  33241,  33362, kSep,
                                 kPopup, 33247, 33248, 33319,  kEnd,  33155,  kPopup, 33246, 33252,
                                 33271,  kEnd,  33010, kPopup, 32877, kPopup, kEnd,   50051, 50050,
                                 33061,  32879, kEnd,  32965,  33257, 33259};
const QList<int> kToolsMenu = {32917, 32918, 32919, 32916, 32914, 32915};
const QList<int> kLanguageMenu = {33067, 33066, 33076, 33078, 33145, 33146,
                                  33147, 33148, 33149, 33150, 33151, 33307};
const QList<int> kSettingsMenu = {33128, 33130, 33100, 33106, 33108, 33286};
const QList<int> kDebugMenu = {32894, 32897, 32955, 32898, 33001, 33393, 32896, 33275, 33277};
const QList<int> kHelpMenu = {33086, 33088, 33157, 33209, 33160, 32884};

const char* const kTitleKeys[7] = {"IDS_MENU_FILE",     "IDS_MENU_CONTROL", "IDS_MENU_TOOLS",
                                   "IDS_MENU_LANGUAGE", "IDS_MENU_SETTING", "IDS_MENU_DEBUG",
                                   "IDS_MENU_HELP"};
const char* const kTemplateTitles[7] = {"&File",     "&Control", "&Tools", "&Language",
                                        "&Settings", "&Debug",   "&Help"};
// The order matters here: a language index from the settings picks its item by place, so index 2
// gives 33076.
const int kLanguageItems[12] = {33067, 33066, 33076, 33078, 33145, 33146,
                                33147, 33148, 33149, 33150, 33151, 33307};

// Adds rows from index at and returns the index after the last row used. A popup's rows are read
// by a nested call, which hands back the place after its kEnd: for the empty popup of the File
// menu it starts at list index 12 and returns 13.
int Fill(QMenu* menu, const QList<int>& rows, int at) {
    while (at < rows.size()) {
        const int row = rows[at++];
        if (row == kEnd) return at;
        if (row == kSep) {
            menu->addSeparator();
        } else if (row == kPopup) {
            QMenu* sub = menu->addMenu(QString());
            at = Fill(sub, rows, at);
        } else {
            // The number serves as text until translation, so a command without a text key stays
            // visible as its number.
            QAction* a = menu->addAction(QString::number(row));
            a->setData(row);
        }
    }
    return at;
}

QAction* ActionAt(QMenu* menu, int position) {
    const QList<QAction*> actions = menu ? menu->actions() : QList<QAction*>();
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

QString Text(const char* key) {
    return LoadLangString(QLatin1String(key));
}

}  // namespace

void BuildMainMenu(QMenuBar* bar) {
    const QList<int>* menus[7] = {&kFileMenu,     &kControlMenu, &kToolsMenu, &kLanguageMenu,
                                  &kSettingsMenu, &kDebugMenu,   &kHelpMenu};
    for (int i = 0; i < 7; ++i) {
        QMenu* m = bar->addMenu(QLatin1String(kTemplateTitles[i]));
        Fill(m, *menus[i], 0);
    }
    for (int id : kLanguageItems)
        if (QAction* a = FindCommand(bar, id)) a->setCheckable(true);
}

QMenu* TopMenu(QMenuBar* bar, int position) {
    QAction* a = position >= 0 && position < bar->actions().size() ? bar->actions()[position] : nullptr;
    return a ? a->menu() : nullptr;
}

QAction* FindCommand(QMenu* menu, int command) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions()) {
        // A popup is searched but never compared itself, because its data is a position and not a
        // command number.
        if (a->menu()) {
            if (QAction* found = FindCommand(a->menu(), command)) return found;
        } else if (!a->isSeparator() && a->data().toInt() == command) {
            return a;
        }
    }
    return nullptr;
}

QAction* FindCommand(QMenuBar* bar, int command) {
    for (QAction* top : bar->actions())
        if (QAction* a = FindCommand(top->menu(), command)) return a;
    return nullptr;
}

int CheckedLanguageItem(bool settingsLanguageIsAuto, int languageIndex) {
    // Auto and an index outside 0 to 11 both fall back to the first item, 33067.
    if (!settingsLanguageIsAuto && languageIndex >= 0 && languageIndex < 12)
        return kLanguageItems[languageIndex];
    return 33067;
}

void TranslateMainMenu(QMenuBar* bar, bool settingsLanguageIsAuto, int languageIndex) {
    // Each top-level item's position is its data; the play-control popup is
    // found by it later (13).
    for (QAction* top : bar->actions())
        if (QMenu* m = top->menu()) {
            int pos = 0;
            for (QAction* a : m->actions()) {
                // Only popups are numbered; writing to plain items would overwrite their command
                // numbers. The numbers are set before the removal below, so the play-control popup
                // keeps 13 although it moves up to place 9.
                if (a->menu()) a->setData(pos);
                ++pos;
            }
        }
    for (int i = 0; i < 7; ++i)
        if (i < bar->actions().size()) bar->actions()[i]->setText(Text(kTitleKeys[i]));
    QMenu* file = TopMenu(bar, 0);
    QMenu* control = TopMenu(bar, 1);
    if (QAction* a = ActionAt(file, 11)) a->setText(Text("IDS_MENU_FILE_Recent"));
    if (QAction* a = ActionAt(control, 9)) a->setText(Text("IDS_MENU_SETTING_CALIBRATION"));
    if (QAction* a = ActionAt(control, 11)) a->setText(Text("IDS_MENU_SEND_Wz9"));
    // Inside this popup, position 0 is command 32877 and position 1 the nested popup named here.
    if (QAction* a = ActionAt(control, 13)) {
        a->setText(Text("IDS_MENU_SETTING_PLAYCONTROL"));
        if (QAction* sub = ActionAt(a->menu(), 1))
            sub->setText(Text("IDS_MENU_SETTING_PLAYCONTROL_PLAYSPECIFIC"));
    }
    for (const SCommandRow& row : CommandRows())
        if (row.key)
            if (QAction* a = FindCommand(bar, row.id)) a->setText(Text(row.key));
    // Removal runs from the highest position down, so that taking one item out does not shift
    // those still to go.
    for (int pos : {8, 7, 6, 2})
        if (QAction* a = ActionAt(control, pos)) control->removeAction(a);
    const int check = CheckedLanguageItem(settingsLanguageIsAuto, languageIndex);
    // The items are set one by one, without an action group, so the old check mark has to be
    // cleared here as well.
    for (int id : kLanguageItems)
        if (QAction* a = FindCommand(bar, id)) a->setChecked(id == check);
}

}  // namespace lt::shell
