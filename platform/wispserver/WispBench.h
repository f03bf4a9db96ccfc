// For the benchmark alone: a client of the running server's screen over a
// socket the benchmark connected itself, to compare the daemon's bridge with.
#pragma once

#include "lt/hresult.h"

namespace lt::wisp {

// The screen takes fd (a connected stream socket) as a client and owns it.
// E_FAIL, fd closed, when no server runs.
HRESULT AddBenchClient(int fd);

}  // namespace lt::wisp
