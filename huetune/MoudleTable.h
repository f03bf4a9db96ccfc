// The card table of the module writes: for every detected receiving card its
// area, its module size and presence map, and one record per module with the
// address the card reaches it under and its rectangle on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CChromaCorrectCoef;

namespace lt::huetune {

struct UMoudleInfo {
    static constexpr uint8_t kNoAddress = 255;
    static constexpr size_t kReservedBytes = 296;

    UMoudleInfo();

    uint8_t group = kNoAddress;
    uint8_t position = kNoAddress;
    int32_t x = 0, y = 0, width = 0, height = 0;
    // Carried for the card's module records; unused here.
    std::array<uint8_t, kReservedBytes> reserved{};
};

struct RcvMoudleIndexInfo {
    // The presence map's bits, and so the most modules a card may have.
    static constexpr int kMaxModules = 2048;
    static constexpr size_t kAnswerBytes = 25;

    int32_t x = 0, y = 0, width = 0, height = 0;
    uint16_t moduleWidth = 0, moduleHeight = 0;
    // Bit n is bit n % 8 of byte n / 8; 1: the module is there.
    std::array<uint8_t, kMaxModules / 8> presence{};
    uint8_t subModules = 0;
    std::vector<UMoudleInfo> modules;  // rows x columns, row by row

    // A card from its detection answer (area in bytes 17 .. 24, big-endian
    // left, top, right, bottom) with its module records and every module
    // present; null when the area or the module size is empty, or the card
    // would hold more modules than its presence map has bits.
    static std::unique_ptr<RcvMoudleIndexInfo> FromAnswer(const uint8_t* answer, size_t bytes,
                                                          uint16_t moduleWidth, uint16_t moduleHeight,
                                                          uint8_t subModules);
    bool Present(int group, int position) const;
};

using MoudleTable = std::vector<std::unique_ptr<RcvMoudleIndexInfo>>;

// The module's pixels of set into block (sized to the module); false for a
// module without an address or pixels of its own.
bool ChromaModuleBlock(const CChromaCorrectCoef& set, const UMoudleInfo& module, CChromaCorrectCoef& block);

// Rectangles, addresses (by line direction and data split method), presence
// and merging of the modules of every card of the table.
void CalcModuleAddress(MoudleTable& table, int lineDirection, int splitMethod);

}  // namespace lt::huetune
