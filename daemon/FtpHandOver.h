// What the FTP pollers fetched, handed to the main program that takes FTP work.
#pragma once

#include <QString>

#include "ServiceManager.h"

// The timed command table as a compressed file (kind 5); delivered is told
// whether a main program took it. E_FAIL and nothing sent for a file that
// cannot be read whole, is over 2,097,152 bytes or does not compress into its
// buffer.
HRESULT SendTimingTableToPlayer(IFrameRelay& relay, const QString& path,
                                std::function<void(bool)> delivered = {});

// A fetched program to open (kind 9).
void SendProgramPathToPlayer(IFrameRelay& relay, const QString& path);
