// The main window's command rows: each id's menu-text key and whether the
// card-state detector is paused around it; the handlers other modules give
// rows they own; and the hooks through which the main window opens the
// dialogs of other subsystems. Unregistered handlers and unset hooks do
// nothing, as a missing library does.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

class QWidget;
class QWindow;
class IClientsCenter;
class CTdnCommand;
struct IProject;
struct IProgram;

namespace lt::ui {
class CommandTable;
}

namespace lt::shell {

class CMainDialog;

struct SCommandRow {
    int32_t id;
    const char* key;  // menu text in the language file; null for bar-only ids
    bool paused;      // the card-state detector off while the command runs
};

// Every row, in menu order.
std::span<const SCommandRow> CommandRows();
// The row of id, or null.
const SCommandRow* FindCommandRow(int32_t id);
// The menu-text key of id, or empty.
QString CommandTextKey(int32_t id);

// A row whose handler lives in another module (the editor's Word, Excel,
// notice and score commands); parent is the main window. A later call for
// the same id replaces the earlier; an empty handler removes it.
using CommandHandler = std::function<void(QWidget* parent)>;
void SetCommandHandler(int32_t id, CommandHandler handler);
// The handler registered for id, or an empty one.
CommandHandler RegisteredCommandHandler(int32_t id);

// The dialogs and shows of other subsystems that the main window's commands
// open, one member each; the modules that build them set them. Process-wide:
// they may be set before the window exists. parent is the main window.
struct SMainHooks {
    // 33108: brightness and colour temperature; opens the landed dialog
    // until a module sets another.
    std::function<void(QWidget* parent)> brightnessDialog;
    // 33362: point-by-point detection.
    std::function<void(QWidget* parent)> pointDetectionDialog;
    // 33160: the PC system information.
    std::function<void(QWidget* parent)> pcInfoDialog;
    // The Debug rows: opens the LED test show when it is not open and
    // chooses the test type (2 grey, 3 grid, 4 colour band, 5 dot grid, 9
    // aging line; greyVariant 1 for the first grey test, else 0).
    std::function<void(QWidget* parent, int32_t testType, int32_t greyVariant)> ledTestShow;
    // 32896: ends the show; true when no engine existed as it opened, so
    // playback stops after it.
    std::function<bool()> ledTestEnd;
    // 33266: packs the project with its media (the project's path, or empty).
    std::function<void(QWidget* parent, IProject* project, const QString& path)> packProjectDialog;
    // 33273: converts a program into a frame recording, over its screen
    // window and the screen's size.
    std::function<void(QWidget* parent, IProgram* program, QWindow* screenWnd, int32_t width, int32_t height)>
        conversionDialog;
    // 33155: the PowerPoint show over the first screen window.
    std::function<void(QWidget* parent, QWindow* screenWnd)> powerPointShow;
    // 33286: temperature and humidity.
    std::function<void(QWidget* parent)> temperatureDialog;
    // 33010: the timed-table editor over the program's table, which it
    // saves when changed.
    std::function<void(QWidget* parent)> timedTableEditor;
    // 33106: the multi-function card's remote control.
    std::function<void(QWidget* parent)> remoteControlDialog;
    // 33139: remote operation of the players of the clients centre.
    std::function<void(QWidget* parent, IClientsCenter* clients)> remoteOperationDialog;
    // 33313: the FTP relay of the clients centre.
    std::function<void(QWidget* parent, IClientsCenter* clients)> ftpRelayDialog;
    // Message 1575: a command block the daemon passed on, whole; the
    // handler carries it out and answers the daemon.
    std::function<void(const QByteArray& block, CMainDialog& window)> daemonCommandBlock;
    // Runs one command as the remote executor does; its status.
    std::function<int32_t(const CTdnCommand& command, CMainDialog& window)> executeCommand;
    // Message 1576: the timed command table takes the decompressed table,
    // replaces "action.dat" with it and sets IsTimeCmd from its enable flag;
    // its status. Unset, the bytes are written to "action.dat" as they are.
    std::function<int32_t(const QByteArray& table)> replaceTimedTable;
};
SMainHooks& MainHooks();

// Gives every row of the table its run: the window's own handling, the
// registered handlers and the hooks, the paused ones wrapped in the
// detector's pause. States stay as the rows were added.
void RegisterCommandRows(lt::ui::CommandTable& table, CMainDialog& window);

}  // namespace lt::shell
