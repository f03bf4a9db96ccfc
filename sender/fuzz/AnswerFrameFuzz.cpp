// Answer frames from the LAN: the first input byte is the awaited answer
// type, the rest the captured frame.
#include <cstddef>
#include <cstdint>

#include "Nic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t type = data[0];
    const uint8_t* frame = data + 1;
    const size_t captured = size - 1;
    if (!zk4::IsCardAnswer(captured ? frame : nullptr, captured)) return 0;
    if (zk4::IsAnswerOfType(frame, captured, type)) {
        // What a command then reads: the type byte and the data behind it.
        volatile uint8_t sum = 0;
        for (size_t i = 12; i < captured; ++i) sum = uint8_t(sum + frame[i]);
    }
    return 0;
}
