// Analogue TV channel numbers to tuner frequencies (vision carrier), by
// country code and input type, from the published channel plans.
#pragma once

#include <cstdint>

namespace lt::media {

enum : int32_t {
    kTunerInputCable = 0,
    kTunerInputAntenna = 1,
};

// The vision carrier in Hz; 0 for a channel the plan does not have.
// Country 86 (China, PAL-D/K): antenna DS-1 to DS-68; cable numbers run
// DS-1..DS-5, Z-1..Z-7, DS-6..DS-12, Z-8..Z-37, then DS-13 onwards.
// Country 1 (North America, NTSC-M): broadcast 2-69; cable 1-125 (EIA).
// Any other country: the CCIR plan of western Europe (E2-E12, 21-69; cable
// adds S1-S41 as 101-141).
uint64_t ChannelFrequency(int32_t country, int32_t inputType, int32_t channel);

}  // namespace lt::media
