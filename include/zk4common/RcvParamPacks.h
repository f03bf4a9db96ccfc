// The fixed-size packs in which receiving and sending cards take their
// parameters, and the CRC of the receiving-card parameter image. Every pack
// is a 4-byte head (byte 0 the pack kind, bytes 1-2 zero, byte 3 the index of
// a pack of several) followed by its payload; numbers in payloads are high
// byte first. The records are plain byte arrays, laid out as on the wire.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zk4common_export.h"

struct SBasicParamPack {
    uint8_t head[4];
    uint8_t data[256];
};
struct SScanTablePack {
    uint8_t head[4];
    uint8_t data[1024];
};
struct SGamaTablePack {
    uint8_t head[4];
    uint8_t data[768];
};
struct SVoidPointPack {
    uint8_t head[4];
    uint8_t data[1024];
};
// 256 entries of 3 bytes: scan line, then the position high byte first.
struct SPixelSequencePack {
    static constexpr int kEntries = 256;
    static constexpr int kMaxPacks = 16;
    uint8_t head[4];
    uint8_t data[768];
};
// 128 card areas of 10 bytes: x, y, right, bottom, fill (16 bits each).
struct SCardAreaPack {
    static constexpr int kAreas = 128;
    uint8_t head[4];
    uint8_t data[1280];
};
// One card's output offsets: bytes 3-4 its card index, 5-20 the offsets.
struct SOutputOffset {
    uint8_t bytes[65];
};
static_assert(sizeof(SBasicParamPack) == 260 && sizeof(SScanTablePack) == 1028 &&
              sizeof(SGamaTablePack) == 772 && sizeof(SVoidPointPack) == 1028 &&
              sizeof(SPixelSequencePack) == 772 && sizeof(SCardAreaPack) == 1284 &&
              sizeof(SOutputOffset) == 65);

// The sending card's flash image of the packs.
constexpr size_t kSendingCardImageBytes = 32 * 1024;

// The parameter image's CRC-32: reflected polynomial 0xEDB88320, initial
// value 0 and no final inversion (so not zlib's crc32). crc continues a run.
ZK4COMMON_EXPORT uint32_t Zk4ParamImageCrc(const uint8_t* data, size_t length, uint32_t crc = 0);
