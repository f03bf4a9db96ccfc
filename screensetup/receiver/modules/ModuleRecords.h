// Intelligent modules: the LED modules that keep a 296-byte information block
// in a flash of their own, reached through the receiving card that drives
// them. The records here describe the cards of one sending port and the
// modules on each card; the block functions read and write one module's
// block with the sending engine's module commands.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"

class IProgressWatcher;

namespace lt::screensetup {

// The information block as the module's flash stores it (little-endian).
struct ModuleInfoBlock {
    static constexpr int kSize = 296;
    enum Offset : int {
        kSignature = 0,
        kVersion = 4,
        kBlockSize = 8,
        kIdentity = 12,  // six int32 words, each module's own
        kIdentityEnd = 36,
        kPixelColumns = 64,
        kPixelRows = 66,
        kWidthMm = 68,
        kHeightMm = 70,
        kProductionNumber = 112,  // 32 UTF-16 code units
        kSupplier = 176,          // 16 UTF-16 code units
        kBrightness = 208,        // six int32: red from, red to, green ..., blue ...
        kWavelength = 232,        // six int32, same order
        kVoltage = 256,           // six float32, same order
        kWhiteBrightness = 280,   // int32
        kCurrent = 284,           // three float32: red, green, blue
    };
    static constexpr int kProductionUnits = 32;
    static constexpr int kSupplierUnits = 16;

    std::array<uint8_t, kSize> bytes{};

    uint16_t U16(int at) const;
    void SetU16(int at, uint16_t v);
    int32_t I32(int at) const;
    void SetI32(int at, int32_t v);
    float F32(int at) const;
    void SetF32(int at, float v);
    int32_t SizeField() const { return I32(kBlockSize); }
    bool HasSignature() const;

    // The text of a field of units code units, up to its first 0 (or the
    // whole field when it holds none).
    QString Text(int at, int units) const;
    // Writes the first units - 1 code units of the field (text cut or padded
    // with zeros); the field's last code unit keeps its value.
    void SetText(int at, int units, const QString& text);

    friend bool operator==(const ModuleInfoBlock&, const ModuleInfoBlock&) = default;
};

// Signature, version 1, size 296 and identity -1, 0, 0, 0, 0, 0; zero else.
ModuleInfoBlock NewModuleInfoBlock();
// The 1024-byte flash image: the block, zeros to byte 1019, then the CRC-32
// of bytes 0-1019 little-endian.
std::array<uint8_t, 1024> BuildFlashPages(const ModuleInfoBlock& block);
// Copies source onto target, keeping the target's identity words.
void CopyBlockKeepingIdentity(const ModuleInfoBlock& source, ModuleInfoBlock& target);

// One logical module of a card. Group and position 0xFF: no module here.
struct MoudleInfo {
    uint8_t group = 0xFF;
    uint8_t position = 0xFF;
    int32_t x = 0, y = 0, width = 0, height = 0;  // 0 x 0 when merged into another
    ModuleInfoBlock block = NewModuleInfoBlock();

    bool IsPresent() const { return group != 0xFF && position != 0xFF; }
};

// The presence map of a card: one bit per group 0-31 and position 0-63.
using PresenceMap = std::array<uint8_t, 256>;
constexpr int kPresenceBits = 2048;
// False for a bit index past the map.
bool PresenceBit(const PresenceMap& map, int group, int position);

// One receiving card of the map and its modules, row after row.
struct RcvMoudleIndexInfo {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint16_t moduleWidth = 0, moduleHeight = 0;
    PresenceMap presence{};
    uint8_t mergeFactor = 0;  // logical modules per physical one; 0 or 1 none
    std::vector<MoudleInfo> modules;

    // 0 when a size is 0.
    int Rows() const { return moduleHeight ? height / moduleHeight : 0; }
    int Columns() const { return moduleWidth ? width / moduleWidth : 0; }
};

using CardList = std::vector<std::unique_ptr<RcvMoudleIndexInfo>>;

// The group and position of every module of every card by the line
// direction and split method, the modules' rectangles, presence from each
// card's map, and merging of stacked logical modules.
void NumberModules(CardList& cards, int lineDir, int splitMethod);

// Exclusive mode of the sending engine (no pictures while module flash is
// written) held for a scope. Nested holds share the outermost one: the
// engine's flags are set by the first and cleared by the last to end.
class CModuleExclusive {
public:
    CModuleExclusive();
    ~CModuleExclusive();
    CModuleExclusive(const CModuleExclusive&) = delete;
    CModuleExclusive& operator=(const CModuleExclusive&) = delete;
};

// Sleeps for milliseconds scaled by the library's wait percentage.
void ScaledPause(int milliseconds);

// One module's block into out: S_OK, E_BADSIGNATURE when the module holds no
// block (no signature, or size 0), or the engine's failure. A size other
// than 296 gives a new block.
HRESULT ReadModuleBlock(int port, int card, uint8_t group, uint8_t position, ModuleInfoBlock& out);
// Erases the module's sector at page 0x0700, waits for the erase and writes
// the four pages of the block's image: S_OK or the failing step's status.
// progress, when given, follows the 104 units of the write.
HRESULT WriteModuleBlock(int port, int card, uint8_t group, uint8_t position, const ModuleInfoBlock& block,
                         IProgressWatcher* progress = nullptr);

}  // namespace lt::screensetup
