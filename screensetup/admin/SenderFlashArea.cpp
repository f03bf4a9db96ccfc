/*
 * Answers where a block lies in a sending card's flash and how it is written. The card's class and
 * major version are first reduced to a column, then Lookup picks the area by block kind and
 * column; an empty result becomes the return value 0. The record variant just extracts class and
 * firmware and goes the same way.
 */
#include "SenderFlashArea.h"

#include <optional>

#include "zk4common/HWParamSendingCard.h"

namespace lt::screensetup {

namespace {

constexpr uint8_t kFamily3 = 0x33;

// The card's column of the table: the class-0 card, the class-3 card, the
// four-port cards with new (major 2 and up) or old firmware, any other class.
enum Column { kClass0, kClass3, kFourPortNew, kFourPortOld, kOther };

// The major version matters for classes 1 and 2 alone.
Column ColumnOf(uint8_t cardClass, uint8_t major) {
    switch (cardClass) {
        case 0:
            return kClass0;
        case 3:
            return kClass3;
        case 1:
        case 2:
            return major >= 2 ? kFourPortNew : kFourPortOld;
        default:
            return kOther;
    }
}

// An area's start must travel with its second flag. An old four-port card has its program at 0 to
// 0x140000 with the flag set, yet its brightness at 0x30000 with it clear.
std::optional<SSenderFlashArea> Lookup(int kind, Column column, uint8_t minor) {
    using A = SSenderFlashArea;
    // Answered before the class test, so even a card of an unknown class has this area.
    if (kind == kFlashArea64K) return A{0x50000, 0x10000, false, false};
    if (column == kOther) return std::nullopt;
    const bool old = column == kFourPortOld;
    switch (kind) {
        case kFlashProgram:
            if (column == kClass0 || column == kClass3) return A{0, 0x30000, false, false};
            return A{0, 0x140000, old, true};
        case kFlashRcvParamPort1:
        case kFlashRcvParamPort1 + 1:
        case kFlashRcvParamPort1 + 2:
        case kFlashRcvParamPort4: {
            if (column == kClass0) return std::nullopt;
            const int port = kind - kFlashRcvParamPort1;
            if (!old) return A{0x210000u + 0x10000u * uint32_t(port), 0x8000, false, true};
            // The starts jump from 0x48000 to 0x60000 to leave room for the 64-KB area at 0x50000.
            // Newer cards space the ports evenly: port 4 is at 0x240000.
            constexpr uint32_t oldStarts[4] = {0x40000, 0x48000, 0x60000, 0x68000};
            return A{oldStarts[port], 0x8000, true, false};
        }
        case kFlashResolutionEdid:
            // The one place the minor version counts: old firmware takes 4-KB steps here from
            // minor 10.
            return A{0x70000, 256, old && minor >= 10, false};
        case kFlashBrightness:
            return A{0x30000, 7, old, false};
        case kFlashLogo:
            if (column == kClass0) return std::nullopt;
            return A{0x200000, 0x2010, old, true};
        default:
            return std::nullopt;
    }
}

}  // namespace

uint8_t SenderCardClass(const SSCDetectBack& record) {
    return record.bytes[SSCDetectBack::kFamily] == kFamily3 ? record.bytes[SSCDetectBack::kModel] : 0;
}

// A null area is allowed and just asks whether the card has the block.
int GetSenderFlashArea(int kind, uint8_t cardClass, uint8_t major, uint8_t minor, SSenderFlashArea* area) {
    const std::optional<SSenderFlashArea> found = Lookup(kind, ColumnOf(cardClass, major), minor);
    if (!found) return 0;
    if (area) *area = *found;
    return 1;
}

int GetSenderFlashAreaForCard(const SSCDetectBack& record, int kind, SSenderFlashArea* area) {
    return GetSenderFlashArea(kind, SenderCardClass(record), record.bytes[SSCDetectBack::kVersionMajor],
                              record.bytes[SSCDetectBack::kVersionMinor], area);
}

}  // namespace lt::screensetup
