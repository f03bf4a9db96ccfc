// Program sets of iJx6 receiving cards: the card keeps up to five logic
// programs in flash and a selector page naming the one it runs. This holds
// what the program-set dialog decides without widgets: the answers of a
// detection, the information record of a set, which cards a switch touches,
// and the flash reads and writes themselves.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace lt::screensetup {

constexpr int kProgramSetCount = 5;
constexpr int kDetectAnswerSize = 114;
constexpr int kProgramSetRecordSize = 522;
// Sector 9, page 0: byte 0 names the set the card runs.
constexpr int kSelectorSector = 9;
constexpr uint32_t kSelectorAddress = 0x90000;
constexpr int kMaxCardNumber = 2048;

using DetectAnswer = std::array<uint8_t, kDetectAnswerSize>;

// The set's name as the combo boxes show it; empty outside 0 to 4.
QString ProgramSetName(int set);
// Flash byte address of a set's information record; 0 outside 0 to 4.
uint32_t ProgramSetRecordAddress(int set);

bool IsIjx6(const DetectAnswer& answer);
bool AllIjx6(const std::vector<DetectAnswer>& answers);
// The lowest of bits 0 to 4 of byte 113, -1 when none is set.
int SetInUse(const DetectAnswer& answer);
bool StoresSet(const DetectAnswer& answer, int set);

// The texts of a record's fields, in the order of the dialog's edits.
struct SProgramSetFields {
    QString type, major, minor, build, release, custom, customer, product, compiledBy, compileDate,
        releasedBy, releaseDate, description;
    bool operator==(const SProgramSetFields&) const = default;
};
// False when the record is short or its signature does not match.
bool ParseProgramSetRecord(const uint8_t* record, size_t size, SProgramSetFields& fields);

// Which cards a switch of all detected cards touches.
struct SSwitchPlan {
    enum Kind { kNoCards, kNotAllIjx6, kNoneStore, kAll, kSomeAsk } kind = kNoCards;
    std::vector<int> all;     // every card, when all store the set
    std::vector<int> owners;  // the cards that store it (switched after OK on kSomeAsk)
};
SSwitchPlan PlanSwitchAll(const std::vector<DetectAnswer>& answers, int set);

// The 256-byte selector page for a set.
std::array<uint8_t, 256> SelectorPage(int set);

// Engine calls, each inside the exclusive mode (flags -1, then 0).
// Reads a set's record from a card; false when the engine fails.
bool ReadProgramSetRecord(int card, int port, int set, std::vector<uint8_t>& record);
enum class SwitchResult { kSwitched, kEraseFailed, kWriteFailed };
// Erases sector 9 and writes the selector page; between runs in the gap
// (the dialog's progress), outside the exclusive mode.
SwitchResult WriteSelector(int port, int card, int set, const std::function<void()>& between = {});

}  // namespace lt::screensetup
