#include "Commands.h"

#include <QDialog>
#include <map>
#include <mutex>

#include "MainDialog.h"
#include "ltapp/maintenance/BrightAdj.h"

namespace lt::shell {

namespace {

// Keys the language files carry; a few differ from the command's name.
const SCommandRow kRows[] = {
    // File
    {33172, "IDS_MENU_FILE_NEW", false},
    {32882, "IDS_MENU_FILE_OPEN", false},
    {32881, "IDS_MENU_FILE_SAVE", false},
    {33220, "IDS_MENU_FILE_SAVEAS", false},
    {33181, "IDS_MENU_FILE_OPENModule", false},
    {33180, "IDS_MENU_FILE_SAVEModule", false},
    {33266, "IDS_MENU_FILE_PackProgram", false},
    {33273, "IDS_MENU_FILE_Convert2Gvx", false},
    {33206, "IDS_MRU_CLR", false},
    {33303, "IDS_MENU_FILE_Logoff", false},
    {57665, "IDS_MENU_FILE_Exit", false},
    // Control
    {32934, "IDS_MENU_CONTROL_SCREENSETUP", true},
    {33282, "IDS_MENU_ID_SET_RCV_CONNECTION", false},
    {33321, "IDS_SET_MODULE_INFO", true},
    {33139, "IDS_MENU_CONTROL_REMOTEOP", false},
    {33313, "IDS_MENU_CONTROL_TRANSFTP", false},
    {32947, "IDS_MENU_CONTROL_NOTIFY", false},
    {33155, "IDS_MENU_CONTROL_PLAYPPT", false},
    {33010, "IDS_MENU_CONTROL_TIMING", false},
    // Paused only with a sending card: its own handling pauses.
    {32965, "IDS_MENU_CONTROL_ONOFF", false},
    {33241, "IDS_MENU_SETTING_WATCH_HW_INFO", false},
    {33257, "IDS_MENU_SETTING_PLAY_NOTIFY", false},
    {33259, "IDS_MENU_SETTING_PLAY_SCORE", false},
    {33362, "IDS_MENU_SETTING_POINT_DETEC", true},
    // Calibration and storage recording pause after their own checks.
    {33247, "IDS_MENU_SETTING_CALIBRATION_MANUAL", false},
    {33248, "IDS_MENU_SETTING_CALIBRATION_CAMERA", false},
    {33319, "IDS_MENU_SETTING_CALIBRATION_CHROMA", false},
    {33252, "IDS_MENU_RECORD_PICVIDEO", false},
    {33246, "IDS_MENU_RECORD_PROGRAM", false},
    {33271, "IDS_MENU_FILE_SendGvxFile", false},
    {32877, "IDS_MENU_SETTING_PLAYCONTROL_PLAY", false},
    {50051, "IDS_MENU_SETTING_PLAYCONTROL_PLAYPREVPAGE", false},
    {50050, "IDS_MENU_SETTING_PLAYCONTROL_PLAYNEXTPAGE", false},
    {33061, "IDS_MENU_SETTING_PLAYCONTROL_PLAYPAUSE", false},
    {32879, "IDS_MENU_SETTING_PLAYCONTROL_PLAYSTOP", false},
    // Tools
    {32917, "IDS_MENU_TOOLS_WORD", false},
    {32918, "IDS_MENU_TOOLS_EXCEL", false},
    {32919, "IDS_MENU_TOOLS_POWERPOINT", false},
    {32916, "IDS_MENU_TOOLS_PAINT", false},
    {32914, "IDS_MENU_TOOLS_WRITEPAD", false},
    {32915, "IDS_MENU_TOOLS_CALC", false},
    // Language
    {33067, "IDS_MENU_LANGUAGE_0", false},
    {33066, "IDS_MENU_LANGUAGE_1", false},
    {33076, "IDS_MENU_LANGUAGE_2", false},
    {33078, "IDS_MENU_LANGUAGE_3", false},
    {33145, "IDS_MENU_LANGUAGE_4", false},
    {33146, "IDS_MENU_LANGUAGE_5", false},
    {33147, "IDS_MENU_LANGUAGE_6", false},
    {33148, "IDS_MENU_LANGUAGE_7", false},
    {33149, "IDS_MENU_LANGUAGE_8", false},
    {33150, "IDS_MENU_LANGUAGE_9", false},
    {33151, "IDS_MENU_LANGUAGE_10", false},
    {33307, "IDS_MENU_LANGUAGE_SWEDISH", false},
    // Settings
    {33128, "IDS_MENU_SETTING_SWSetting", false},
    {33130, "IDS_MENU_SETTING_LOGIN", false},
    // Saves and restores the detector's state around the maintenance dialog itself.
    {33100, "IDS_MENU_SETTING_HW_SET", false},
    {33106, "IDS_MENU_SETTING_REMOTE_CTRL", true},
    {33108, "IDS_MENU_SETTING_BRIGHT_ADJ", true},
    {33286, "IDS_MENU_TEMPTURE_HUMIDITY", true},
    // Debug
    {32894, "IDS_MENU_DEBUG_GRAYTEST1", false},
    {32897, "IDS_MENU_DEBUG_GRAYTEST2", false},
    {32955, "IDS_MENU_DEBUG_COLORBAND", false},
    {32898, "IDS_MENU_DEBUG_GRIDTEST", false},
    {33001, "IDS_MENU_DEBUG_MULTIPOINT", false},
    {33393, "IDS_MENU_DEBUG_AGINGLINE", false},
    {32896, "IDS_MENU_DEBUG_STOPTEST", false},
    {33275, "IDS_MENU_DEBUG_LOOK_POS", false},
    {33277, "IDS_MENU_DEBUG_LOOK_COLOR", false},
    // Help
    {33086, "IDS_MENU_HELP_INDEX", false},
    {33088, "IDS_MENU_HELP_SEARCH", false},
    {33157, "IDS_MENU_HELP_DAYSTUDY", false},
    {33209, "IDS_MENU_HELP_ANSWER", false},
    {33160, "IDS_MENU_HELP_SYSINFO", false},
    {32884, "IDS_MENU_HELP_ABOUT", false},
    // Tool bar, tray, screen-window and preview menus
    {32776, nullptr, false},
    {32775, nullptr, false},
    {33264, nullptr, false},
    {33306, nullptr, false},
    {33357, nullptr, false},
    {33359, nullptr, false},
    {51101, nullptr, false},
    {51102, nullptr, false},
    {51103, nullptr, false},
    {51108, nullptr, false},
    {32782, nullptr, false},
};

struct Registry {
    std::mutex lock;
    std::map<int32_t, CommandHandler> handlers;
};
Registry& Handlers() {
    static Registry registry;
    return registry;
}

}  // namespace

std::span<const SCommandRow> CommandRows() {
    return kRows;
}

const SCommandRow* FindCommandRow(int32_t id) {
    for (const SCommandRow& row : kRows)
        if (row.id == id) return &row;
    return nullptr;
}

QString CommandTextKey(int32_t id) {
    const SCommandRow* row = FindCommandRow(id);
    return row && row->key ? QLatin1String(row->key) : QString();
}

void SetCommandHandler(int32_t id, CommandHandler handler) {
    Registry& r = Handlers();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (handler)
        r.handlers[id] = std::move(handler);
    else
        r.handlers.erase(id);
}

CommandHandler RegisteredCommandHandler(int32_t id) {
    Registry& r = Handlers();
    const std::lock_guard<std::mutex> hold(r.lock);
    const auto it = r.handlers.find(id);
    return it == r.handlers.end() ? CommandHandler() : it->second;
}

SMainHooks& MainHooks() {
    static SMainHooks hooks = [] {
        SMainHooks h;
        // The brightness dialog is built: it opens unless a module replaces it.
        h.brightnessDialog = [](QWidget* parent) {
            if (auto* main = qobject_cast<CMainDialog*>(parent)) {
                lt::maintenance::CBrightAdj dialog(main->Config(), parent);
                dialog.exec();
            }
        };
        return h;
    }();
    return hooks;
}

}  // namespace lt::shell
