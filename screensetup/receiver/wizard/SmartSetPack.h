// The smart-setting command that puts every receiving card into one of its
// test modes. 66 bytes as on the wire; numbers high byte first.
#pragma once

#include <array>
#include <cstdint>

namespace lt::screensetup {

struct SSmartSetPack {
    static constexpr int kSize = 66;
    static constexpr uint8_t kCommand = 0x40;
    // Byte offsets.
    enum : int {
        kMode = 5,
        kFlags = 6,
        kOePolarity = 7,
        kChannel = 8,
        kScanMode = 10,
        kScanLength = 11,
        kPosition = 13,
        kScanLine = 15,
        kChip = 16,
        kSerialOffset = 17,
        kSerialRemainder = 19,
        kSerialChip = 20,
    };
    // Test modes (byte 5).
    enum : uint8_t {
        kModeOff = 0,
        kModeBasics = 1,
        kModePolarity = 2,
        kModeColour = 4,
        kModeModule = 6,
        kModeScanLine = 7,
        kModeRouteFirst = 8,
        kModeRouteLater = 9,
    };
    // Flag bits (byte 6); bits 4-7 hold the tracing connector J1-J16.
    static constexpr uint8_t kFlagDataNotInverted = 0x01;
    static constexpr uint8_t kFlagNoRowDecoder = 0x02;

    std::array<uint8_t, kSize> bytes{};

    // All cards, 1/16 scan, scan length and position 0x0800, test mode off.
    static SSmartSetPack Initial() {
        SSmartSetPack p;
        p.bytes[0] = kCommand;
        p.bytes[3] = p.bytes[4] = 0xFF;
        p.bytes[kScanMode] = 16;
        p.SetWord(kScanLength, 0x0800);
        p.SetWord(kPosition, 0x0800);
        return p;
    }
    uint16_t Word(int offset) const {
        return uint16_t(bytes[size_t(offset)] << 8 | bytes[size_t(offset) + 1]);
    }
    void SetWord(int offset, uint16_t value) {
        bytes[size_t(offset)] = uint8_t(value >> 8);
        bytes[size_t(offset) + 1] = uint8_t(value);
    }
    void SetFlag(uint8_t bit, bool on) {
        bytes[kFlags] = uint8_t(on ? bytes[kFlags] | bit : bytes[kFlags] & ~bit);
    }
    // Serial chips (codes 1-3, 1, 8 and 16 bits a colour) address the next
    // point as a bit offset and a remainder.
    void PrepareSerialPosition() {
        const uint8_t chip = bytes[kChip];
        const int bits = chip == 1 ? 1 : chip == 2 ? 8 : chip == 3 ? 16 : 0;
        if (!bits) return;
        const int position = Word(kPosition);
        SetWord(kSerialOffset, uint16_t(position / bits * bits * 3));
        bytes[kSerialRemainder] = uint8_t(position % bits);
    }
};
static_assert(sizeof(SSmartSetPack) == SSmartSetPack::kSize);

}  // namespace lt::screensetup
