// Function-card answers from the LAN: any captured frame, read for the step
// it asks of a background write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CommandPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // An exact copy, so reading past the captured bytes shows.
    const std::vector<uint8_t> frame(data, data + size);
    const uint8_t request = zk4::FunCardStepRequest(size ? frame.data() : nullptr, int(size));
    if (request != 0 && request != 'f' && request != 'D') std::abort();
    return 0;
}
