// The main window's side of remote control: the command executor's host.
#pragma once

#include <cstdint>

class CTimingCmdTable;
class ITideCommandHost;

namespace lt::shell {

class CMainDialog;

// Runs a timed-table record's command (wParam: the CTdnCommand); the
// command's status.
inline constexpr uint32_t kMsgTimedCommand = 0x626;

// Makes the window's host, a child of the window, adds the timed command's
// row and sets the hooks through which the daemon's command blocks and the
// window's own commands reach the executor.
ITideCommandHost& InitRemoteCommands(CMainDialog& window);
// The window's host; null before InitRemoteCommands.
ITideCommandHost* CommandHostOf(CMainDialog& window);

// The local player's timed command table, process-wide.
CTimingCmdTable& LocalTimingTable();
// Start-up: imports "action.ini" of the program folder when it has no
// "action.dat", else loads "action.dat"; the occurrence states live in
// "action.state" beside them.
void LoadLocalTimingTable();
// Timer 1002's step: the due record's command goes to the window as message
// 0x626. True when nothing ran.
bool RunTimedCommandStep(CMainDialog& window);

}  // namespace lt::shell
