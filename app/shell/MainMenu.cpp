#include "MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ltapp/ui/LangText.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

// Template rows: a command, 0 for a separator, or -1 for a popup whose rows
// follow until -2.
constexpr int kSep = 0, kPopup = -1, kEnd = -2;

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

struct CommandKey {
    int command;
    const char* key;
};
const CommandKey kCommandKeys[] = {
    {33172, "IDS_MENU_FILE_NEW"},
    {32882, "IDS_MENU_FILE_OPEN"},
    {32881, "IDS_MENU_FILE_SAVE"},
    {33220, "IDS_MENU_FILE_SAVEAS"},
    {33181, "IDS_MENU_FILE_OPENModule"},
    {33180, "IDS_MENU_FILE_SAVEModule"},
    {33266, "IDS_MENU_FILE_PackProgram"},
    {33273, "IDS_MENU_FILE_Convert2Gvx"},
    {57665, "IDS_MENU_FILE_Exit"},
    {33303, "IDS_MENU_FILE_Logoff"},
    {32934, "IDS_MENU_CONTROL_SCREENSETUP"},
    {33282, "IDS_MENU_ID_SET_RCV_CONNECTION"},
    {33321, "IDS_SET_MODULE_INFO"},
    {33139, "IDS_MENU_CONTROL_REMOTEOP"},
    {33313, "IDS_MENU_CONTROL_TRANSFTP"},
    {32947, "IDS_MENU_CONTROL_NOTIFY"},
    {33155, "IDS_MENU_CONTROL_PLAYPPT"},
    {33010, "IDS_MENU_CONTROL_TIMING"},
    {32965, "IDS_MENU_CONTROL_ONOFF"},
    {33241, "IDS_MENU_SETTING_WATCH_HW_INFO"},
    {33257, "IDS_MENU_SETTING_PLAY_NOTIFY"},
    {33259, "IDS_MENU_SETTING_PLAY_SCORE"},
    {33362, "IDS_MENU_SETTING_POINT_DETEC"},
    {33247, "IDS_MENU_SETTING_CALIBRATION_MANUAL"},
    {33248, "IDS_MENU_SETTING_CALIBRATION_CAMERA"},
    {33319, "IDS_MENU_SETTING_CALIBRATION_CHROMA"},
    {33252, "IDS_MENU_RECORD_PICVIDEO"},
    {33246, "IDS_MENU_RECORD_PROGRAM"},
    {33271, "IDS_MENU_FILE_SendGvxFile"},
    {32877, "IDS_MENU_SETTING_PLAYCONTROL_PLAY"},
    {50051, "IDS_MENU_SETTING_PLAYCONTROL_PLAYPREVPAGE"},
    {50050, "IDS_MENU_SETTING_PLAYCONTROL_PLAYNEXTPAGE"},
    {33061, "IDS_MENU_SETTING_PLAYCONTROL_PLAYPAUSE"},
    {32879, "IDS_MENU_SETTING_PLAYCONTROL_PLAYSTOP"},
    {32917, "IDS_MENU_TOOLS_WORD"},
    {32918, "IDS_MENU_TOOLS_EXCEL"},
    {32919, "IDS_MENU_TOOLS_POWERPOINT"},
    {32916, "IDS_MENU_TOOLS_PAINT"},
    {32914, "IDS_MENU_TOOLS_WRITEPAD"},
    {32915, "IDS_MENU_TOOLS_CALC"},
    {33067, "IDS_MENU_LANGUAGE_0"},
    {33066, "IDS_MENU_LANGUAGE_1"},
    {33076, "IDS_MENU_LANGUAGE_2"},
    {33078, "IDS_MENU_LANGUAGE_3"},
    {33145, "IDS_MENU_LANGUAGE_4"},
    {33146, "IDS_MENU_LANGUAGE_5"},
    {33147, "IDS_MENU_LANGUAGE_6"},
    {33148, "IDS_MENU_LANGUAGE_7"},
    {33149, "IDS_MENU_LANGUAGE_8"},
    {33150, "IDS_MENU_LANGUAGE_9"},
    {33151, "IDS_MENU_LANGUAGE_10"},
    {33307, "IDS_MENU_LANGUAGE_SWEDISH"},
    {33128, "IDS_MENU_SETTING_SWSetting"},
    {33130, "IDS_MENU_SETTING_LOGIN"},
    {33100, "IDS_MENU_SETTING_HW_SET"},
    {33106, "IDS_MENU_SETTING_REMOTE_CTRL"},
    {33108, "IDS_MENU_SETTING_BRIGHT_ADJ"},
    {33286, "IDS_MENU_TEMPTURE_HUMIDITY"},
    {32894, "IDS_MENU_DEBUG_GRAYTEST1"},
    {32897, "IDS_MENU_DEBUG_GRAYTEST2"},
    {32955, "IDS_MENU_DEBUG_COLORBAND"},
    {32898, "IDS_MENU_DEBUG_GRIDTEST"},
    {33001, "IDS_MENU_DEBUG_MULTIPOINT"},
    {33393, "IDS_MENU_DEBUG_AGINGLINE"},
    {32896, "IDS_MENU_DEBUG_STOPTEST"},
    {33275, "IDS_MENU_DEBUG_LOOK_POS"},
    {33277, "IDS_MENU_DEBUG_LOOK_COLOR"},
    {33086, "IDS_MENU_HELP_INDEX"},
    {33088, "IDS_MENU_HELP_SEARCH"},
    {33157, "IDS_MENU_HELP_DAYSTUDY"},
    {33209, "IDS_MENU_HELP_ANSWER"},
    {33160, "IDS_MENU_HELP_SYSINFO"},
    {32884, "IDS_MENU_HELP_ABOUT"},
};
const char* const kTitleKeys[7] = {"IDS_MENU_FILE",     "IDS_MENU_CONTROL", "IDS_MENU_TOOLS",
                                   "IDS_MENU_LANGUAGE", "IDS_MENU_SETTING", "IDS_MENU_DEBUG",
                                   "IDS_MENU_HELP"};
const char* const kTemplateTitles[7] = {"&File",     "&Control", "&Tools", "&Language",
                                        "&Settings", "&Debug",   "&Help"};
const int kLanguageItems[12] = {33067, 33066, 33076, 33078, 33145, 33146,
                                33147, 33148, 33149, 33150, 33151, 33307};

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
    if (QAction* a = ActionAt(control, 13)) {
        a->setText(Text("IDS_MENU_SETTING_PLAYCONTROL"));
        if (QAction* sub = ActionAt(a->menu(), 1))
            sub->setText(Text("IDS_MENU_SETTING_PLAYCONTROL_PLAYSPECIFIC"));
    }
    for (const CommandKey& ck : kCommandKeys)
        if (QAction* a = FindCommand(bar, ck.command)) a->setText(Text(ck.key));
    for (int pos : {8, 7, 6, 2})
        if (QAction* a = ActionAt(control, pos)) control->removeAction(a);
    const int check = CheckedLanguageItem(settingsLanguageIsAuto, languageIndex);
    for (int id : kLanguageItems)
        if (QAction* a = FindCommand(bar, id)) a->setChecked(id == check);
}

}  // namespace lt::shell
