// The noise meter's text: the reader's joining of reads (the input cut into
// reads at the bytes given by its first byte) and the reading parser over
// every piece it hands on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "NoiseDevice.h"
#include "NoiseRender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t step = size_t(data[0] % 64) + 1;
    std::string pending;
    for (size_t at = 1; at < size; at += step) {
        const size_t n = std::min(step, size - at);
        const std::string ready = CNoiseDevice::TakeReady(pending, data + at, n);
        if (pending.size() > CNoiseDevice::kMaxPending) __builtin_trap();
        QString value;
        if (CNoiseRender::ParseReading(QString::fromLatin1(ready.data(), qsizetype(ready.size())), &value))
            (void)CNoiseRender::LevelOf(value);
    }
    return 0;
}
