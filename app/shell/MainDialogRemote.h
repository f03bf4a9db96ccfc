// The main window's side of remote control: the command executor's host.
#pragma once

#include <cstdint>

class ITideCommandHost;

namespace lt::shell {

class CMainDialog;

// Runs a timed-table record's command (wParam: the record, which starts
// with its command); the command's status.
inline constexpr uint32_t kMsgTimedCommand = 0x626;

// Makes the window's host, a child of the window, adds the timed command's
// row and sets the hooks through which the daemon's command blocks and the
// window's own commands reach the executor.
ITideCommandHost& InitRemoteCommands(CMainDialog& window);
// The window's host; null before InitRemoteCommands.
ITideCommandHost* CommandHostOf(CMainDialog& window);

}  // namespace lt::shell
