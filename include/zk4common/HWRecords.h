// Records of the receiving-card parameter model. The parameter image and the
// packs serialise them field by field; none is written as it stands.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

// Screen information: its bytes belong to the card packs and the dialogs.
struct SScreenInfo {
    uint8_t bytes[16] = {2};
    friend bool operator==(const SScreenInfo&, const SScreenInfo&) = default;
};

// Module information as eight stored bytes: 0 width, 1 height, 2 option
// (default 1), 3-4 void-point count (little-endian), 5 pixels taken off the
// module width or height by the basic pack, 6 option bits (bit 0: width), 7.
struct SModuleInfo {
    uint8_t width = 16;
    uint8_t height = 16;
    uint8_t byte2 = 1;
    uint16_t voidPointCount = 0;
    uint8_t cutCount = 0;
    uint8_t byte6 = 0;
    uint8_t byte7 = 0;

    std::array<uint8_t, 8> ToBytes() const {
        return {width,    height, byte2, uint8_t(voidPointCount), uint8_t(voidPointCount >> 8),
                cutCount, byte6,  byte7};
    }
    static SModuleInfo FromBytes(const uint8_t* b) {
        SModuleInfo m;
        m.width = b[0];
        m.height = b[1];
        m.byte2 = b[2];
        m.voidPointCount = uint16_t(b[3] | b[4] << 8);
        m.cutCount = b[5];
        m.byte6 = b[6];
        m.byte7 = b[7];
        return m;
    }
    friend bool operator==(const SModuleInfo&, const SModuleInfo&) = default;
};

// One pixel of a module's routing: the scan line it is shown in and its
// position inside that line (stored as 3 bytes, position little-endian).
struct SPixelSequence {
    uint8_t line = 0;
    uint16_t position = 0;
    friend bool operator==(const SPixelSequence&, const SPixelSequence&) = default;
};

// Void (empty) points of a module: mode 0 none, 1 periodic (two run
// lengths), 2 map of 4096 two-bit codes (code 2 = void point).
struct SVoidPointInfo {
    int32_t mode = 0;
    int32_t runLength1 = 7;
    int32_t runLength2 = 1;
    uint8_t map[1024] = {};
    friend bool operator==(const SVoidPointInfo&, const SVoidPointInfo&) = default;
};
static_assert(sizeof(SVoidPointInfo) == 1036);

// Register image of the driver chip (16 bytes, layout by chip code).
struct SChipCustom {
    uint8_t bytes[16] = {};
    friend bool operator==(const SChipCustom&, const SChipCustom&) = default;
};

// The 1024-byte scan table of the receiving card.
struct SScanTable {
    static constexpr int kMaxEntries = 231;
    static constexpr int kMaxFields = 32;
    // 231 entries of 4 bytes: grey bit, then the duration / 8 as 24 bits, high byte first.
    uint8_t entries[924] = {};
    uint8_t reserved[2] = {};
    uint8_t lineCount = 0;
    uint8_t fieldCount = 0;
    uint8_t lineOrder[32] = {};
    // 32 pairs: first entry index, last entry index of each field.
    uint8_t fieldRanges[64] = {};

    uint8_t EntryBit(int i) const { return entries[4 * i]; }
    uint32_t EntryDuration(int i) const {
        return uint32_t(entries[4 * i + 1]) << 16 | uint32_t(entries[4 * i + 2]) << 8 | entries[4 * i + 3];
    }
    // Writes beyond the 231 entries are dropped.
    void SetEntry(int i, uint8_t bit, uint32_t duration) {
        if (i < 0 || i >= kMaxEntries) return;
        if (duration > 0xFFFFFF) duration = 0xFFFFFF;
        entries[4 * i] = bit;
        entries[4 * i + 1] = uint8_t(duration >> 16);
        entries[4 * i + 2] = uint8_t(duration >> 8);
        entries[4 * i + 3] = uint8_t(duration);
    }
    // Writes beyond the 32 fields are dropped; indexes are stored as bytes.
    void SetFieldRange(int f, int first, int last) {
        if (f < 0 || f >= kMaxFields) return;
        fieldRanges[2 * f] = uint8_t(first);
        fieldRanges[2 * f + 1] = uint8_t(last);
    }
    int FieldFirst(int f) const { return f >= 0 && f < kMaxFields ? fieldRanges[2 * f] : 0; }
    int FieldLast(int f) const { return f >= 0 && f < kMaxFields ? fieldRanges[2 * f + 1] : 0; }
    // Clears everything but the scan-line count and order.
    void ClearFields() {
        std::fill(std::begin(entries), std::end(entries), uint8_t(0));
        reserved[0] = reserved[1] = 0;
        fieldCount = 0;
        std::fill(std::begin(fieldRanges), std::end(fieldRanges), uint8_t(0));
    }
    friend bool operator==(const SScanTable&, const SScanTable&) = default;
};
static_assert(sizeof(SScanTable) == 1024);

// A row of the driver-chip table: 16-bit code, 32 UTF-16 units of name.
struct SChipTypeName {
    uint16_t code = 0;
    char16_t name[32] = {};
};

// One module block of a card: output (after the data swap), position in that
// output's chain, rectangle in card pixels.
struct SMoudleBlockInfo {
    int32_t output = 0;
    int32_t position = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const SMoudleBlockInfo&, const SMoudleBlockInfo&) = default;
};

// The pixels one driver chip drives.
struct SChipPointsInfo {
    static constexpr int kMaxPoints = 4096;
    int32_t count = 0;
    int32_t points[kMaxPoints][2] = {};
};

// Chip points of a whole card, one chain per data output.
struct SRcvChipPointsInfo {
    std::vector<SChipPointsInfo> outputs[16];
};

// One receiving card's rectangle in a layout (77 bytes when stored; the
// layout chunk saves bytes 0-12 and the output offsets).
struct SRcvRegionData {
    enum : uint8_t { kInited = 0x01, kSelected = 0x02, kNoUse = 0x04, kOutOffset = 0x08, kMarked = 0x10 };
    int16_t cardIndex = 0;
    uint8_t flags = 0;
    uint16_t value3 = 0;  // carried unchanged for the dialogs
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 64;
    int16_t height = 64;
    uint8_t outputOffsets[16] = {};  // three floats and an integer, as stored
    uint8_t reserved[48] = {};
    friend bool operator==(const SRcvRegionData&, const SRcvRegionData&) = default;
};

// A region with a mask of the fields that an edit applies.
struct SRcvRegionEx {
    enum : uint32_t {
        kMaskX = 0x01,
        kMaskY = 0x02,
        kMaskWidth = 0x04,
        kMaskHeight = 0x08,
        kMaskCardIndex = 0x10,
        kMaskInited = 0x20,
        kMaskNoUse = 0x40,
        kMaskMarked = 0x80,
    };
    SRcvRegionData region;
    uint32_t mask = 0;
};

struct SRcvShowRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    friend bool operator==(const SRcvShowRect&, const SRcvShowRect&) = default;
};
