// Where each block lives in a sending card's flash, by card class and
// firmware: the one table the library's flash reads and writes consult.
#pragma once

#include <cstdint>

struct SSCDetectBack;

namespace lt::screensetup {

// Block kinds of the table.
enum SenderFlashKind : int {
    kFlashArea64K = 1,
    kFlashProgram = 2,
    kFlashRcvParamPort1 = 3,  // ports 2 to 4 follow
    kFlashRcvParamPort4 = 6,
    kFlashResolutionEdid = 8,
    kFlashBrightness = 9,
    kFlashLogo = 10,
};

struct SSenderFlashArea {
    uint32_t start = 0;
    uint32_t length = 0;
    // Written in 4-KB erase steps (Zk4WriteSendingFlash4kBStyle).
    bool fourKStyle = false;
    // The newer address scheme: the last argument of the flash functions.
    bool second = false;
    friend bool operator==(const SSenderFlashArea&, const SSenderFlashArea&) = default;
};

// The card class of a detection record: its byte 81 for a card of family
// '3', else 0.
uint8_t SenderCardClass(const SSCDetectBack& record);

// 1 and the area when the card has the block, 0 (area untouched) when not.
int GetSenderFlashArea(int kind, uint8_t cardClass, uint8_t major, uint8_t minor, SSenderFlashArea* area);
// The same for the card of a detection record (class from bytes 80 and 81,
// firmware from bytes 2 and 3).
int GetSenderFlashAreaForCard(const SSCDetectBack& record, int kind, SSenderFlashArea* area);

}  // namespace lt::screensetup
