// The player's command executor: runs the commands that controllers send
// through the daemon and that the timed table fires, against the main
// program, and answers the daemon's command blocks. Main window's thread only.
#pragma once

#include <QByteArray>
#include <cstdint>

#include "lt/hresult.h"

class CTdnCommand;
class ITideCommandHost;

namespace lt::remote {

// Runs one command, its name matched without regard to case. 0 on success;
// E_FAIL for a null command, an unknown name or one without an action here;
// E_PARAM for a missing or out-of-range parameter; E_FILENOTEXIST for a
// project or coefficient file that does not exist.
HRESULT ExecuteTideCommand(const CTdnCommand* command, ITideCommandHost& host);

// A kind-2 block from the daemon: sender GUID at 2, command GUID at 18, the
// text's byte count at 34, the command document (UTF-16LE) from 38. The two
// parameter queries are answered by a kind-14 block, every other command is
// run and answered by a 38-byte kind-3 block; nothing is sent for the FTP
// sender (lt::daemon::kNoReplyController). E_FAIL, and no reply, for a block whose text is not inside it or
// does not parse; otherwise the command's result.
HRESULT HandleDaemonCommandBlock(const QByteArray& block, ITideCommandHost& host);

// The kind-14 answers to a parameter query (request: the kind-2 block): the
// program's parameter image, or the one read from card 0. The result sent.
HRESULT SendRcvParamFromPcToDaemon(const QByteArray& request, ITideCommandHost& host);
HRESULT SendRcvParamFromRcvToDaemon(const QByteArray& request, ITideCommandHost& host);

}  // namespace lt::remote
