// The shell's rows of the main window's tables: its own commands, the states
// of the menus and tool bars, the ids its menus show before anything acts on
// them, and the messages the window takes.
#pragma once

namespace lt::ui {
struct WindowTables;
}

namespace lt::shell {

class CMainDialog;

void RegisterShellCommands(lt::ui::WindowTables& tables, CMainDialog& window);

}  // namespace lt::shell
