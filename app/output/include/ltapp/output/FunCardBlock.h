// The multi-function card's 1,024-byte block, the one layout shared by the
// main program's block that is sent to the card (FunCardConfig) and the
// block the card returns on detection (FunCardAnswer).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace lt::output::funcard {

constexpr int kBlockBytes = 1024;
using Block = std::array<uint8_t, kBlockBytes>;

// Bytes 0-127: the automatic-brightness table, one byte per entry.
constexpr int kBrightTableBytes = 128;
// Relay k (0-7) at kRelays + 2k: big-endian, bit 15 on, bits 0-14 the delay.
constexpr int kRelays = 512;
constexpr int kRelayCount = 8;
constexpr uint16_t kRelayOn = 0x8000;
constexpr int kAirTemperature = 528;
constexpr int kFanTemperature = 529;
// Bit 0 automatic brightness, bit 1 air conditioner, bit 2 fan.
constexpr int kAutoModes = 530;
constexpr uint8_t kAutoBright = 0x01, kAutoAir = 0x02, kAutoFan = 0x04;
constexpr int kAutoBrightMark = 531;  // 0x40 with automatic brightness
constexpr int kCommandMark = 537;     // 1 before every command and write
constexpr int kNoSignalOpen = 538;    // 1: relays open when the host falls silent
constexpr int kRelayMask = 765;       // bit k selects relay k
// 0 in a power command; in a full write bit 0 automatic brightness, bit 2
// air conditioner, bit 3 fan, bits 4 and 5 always.
constexpr int kWriteModes = 766;

// Only in the returned block.
constexpr int kVersionMajor = 768;
constexpr int kVersionMinor = 769;
constexpr int kRelayStates = 770;  // bits 0-3 relays 4-7 (J9-J12), 4 air, 5 fan, 6 loudspeaker
constexpr int kTemperature = 773;  // degrees, unsigned

// The relays of each group.
constexpr int kScreenRelayFirst = 4;  // relays 4-7
constexpr int kAirRelay = 3;
constexpr int kFanRelay = 2;
constexpr int kSpeakerRelay = 1;

inline void SetRelay(Block& block, int relay, uint16_t word) {
    block[size_t(kRelays + 2 * relay)] = uint8_t(word >> 8);
    block[size_t(kRelays + 2 * relay + 1)] = uint8_t(word);
}

inline uint16_t Relay(const Block& block, int relay) {
    return uint16_t(block[size_t(kRelays + 2 * relay)] << 8 | block[size_t(kRelays + 2 * relay + 1)]);
}

// The table a full write stores when the card's own is all zero.
inline const std::array<uint8_t, kBrightTableBytes>& DefaultBrightnessTable() {
    static const std::array<uint8_t, kBrightTableBytes> table = [] {
        std::array<uint8_t, kBrightTableBytes> t{};
        static constexpr uint8_t kTail[51] = {215, 215, 207, 207, 199, 199, 199, 191, 191, 183, 183, 175, 175,
                                              175, 167, 167, 159, 159, 151, 151, 143, 143, 143, 135, 135, 127,
                                              127, 119, 119, 119, 111, 111, 103, 103, 95,  95,  87,  87,  87,
                                              79,  79,  71,  71,  63,  63,  63,  55,  55,  47,  47,  38};
        std::fill(t.begin(), t.begin() + 77, uint8_t(217));
        std::copy(std::begin(kTail), std::end(kTail), t.begin() + 77);
        return t;
    }();
    return table;
}

}  // namespace lt::output::funcard
