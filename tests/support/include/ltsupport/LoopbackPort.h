// A TCP port on 127.0.0.1 that was free a moment ago (0 when none could be
// had), outside the kernel's ephemeral range, for servers that need a number
// first.
#pragma once

#include <cstdint>

namespace ltsupport {

uint16_t FreeLoopbackPort();

}  // namespace ltsupport
