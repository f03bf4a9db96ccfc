// How a detected receiving card is told in the pages' result lists: its
// product name, board values, running time, cable state and driver chips,
// and the warning for a card this system does not drive.
#pragma once

#include <QString>
#include <cstdint>

class CProductNameManager;

namespace lt::screensetup {

// The value of a detection answer to the pages: a card's index below
// kCardCountBase, the count found at or above it, a failure from kDetectFailed.
constexpr uintptr_t kCardCountBase = 0x10000;
constexpr uintptr_t kDetectFailed = 0x20000;

// The error rate of a receiving card's link in faulty packets per million:
// packets counts units of 256, so the product needs 64 bits.
double NetLineErrorRate(uint32_t packets, uint32_t faulty);

// The card's full product name from its 114-byte answer; empty without
// names.
QString CardProductName(const uint8_t* answer, const CProductNameManager* names);

// The card's full product name from its 114-byte answer, then, for a card
// this system drives, its details; names may be null (no name then).
QString DetectedCardText(const uint8_t* answer, const CProductNameManager* names);

// The warning for a card this system does not drive (by its effective
// type); empty for the others.
QString UnsupportedCardWarning(uint8_t type, const CProductNameManager* names);

}  // namespace lt::screensetup
