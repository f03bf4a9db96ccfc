// The main window's end of the daemon link as start-up and closing use it.
// The link itself (the text records and their transport) lives in its own
// unit; until it is linked in, these answer S_FALSE and send nothing.
#pragma once

#include "lt/hresult.h"

class QWidget;

namespace lt::shell {

// Registers the main window with the daemon: handle, address, process id
// and a first heartbeat.
HRESULT DaemonRegister(QWidget* mainWindow);
// At destruction: "reboot=FALSE" with the scheduled start on, else
// "close=TRUE".
HRESULT DaemonSayGoodbye(QWidget* mainWindow, bool monitorStart);

}  // namespace lt::shell
