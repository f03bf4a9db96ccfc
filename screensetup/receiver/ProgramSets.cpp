/*
 * Decides which cards a program-set switch touches and carries out the flash access for it. The
 * decisions rest on detection answers already in memory: byte 1 tells the card family, byte 112
 * the stored sets and byte 113 the active one. ReadProgramSetRecord fetches the raw bytes that
 * ParseProgramSetRecord turns into texts, and WriteSelector changes the selection.
 */
#include "ProgramSets.h"

#include <cstring>

#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

constexpr uint8_t kSignature[4] = {0x11, 0x33, 0x77, 0x99};

// UTF-16LE of at most `units` code units, cut at the first NUL.
QString Utf16Field(const uint8_t* at, int units) {
    QString text;
    for (int i = 0; i < units; ++i) {
        const char16_t unit = char16_t(at[2 * i] | at[2 * i + 1] << 8);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    return text;
}

// The exclusive mode around one flash operation, ended on every path.
struct SExclusive {
    // Must not be nested: the inner destructor would set the flags to 0 and end the outer one's
    // mode early.
    SExclusive() { Zk4SetBlockFlags(-1); }
    ~SExclusive() { Zk4SetBlockFlags(0); }
};

}  // namespace

QString ProgramSetName(int set) {
    static const char* const names[kProgramSetCount] = {"常规", "常规加脱机", "PWM", "5041/5042",
                                                        "自动化测试"};
    return set >= 0 && set < kProgramSetCount ? QString::fromUtf8(names[set]) : QString();
}

uint32_t ProgramSetRecordAddress(int set) {
    static const uint32_t addresses[kProgramSetCount] = {0x2FC00, 0xCFC00, 0xFFC00, 0x12FC00, 0x15FC00};
    return set >= 0 && set < kProgramSetCount ? addresses[set] : 0;
}

bool IsIjx6(const DetectAnswer& answer) {
    return answer[1] == 8 || answer[1] == 0x88;
}

// True for an empty list, which is why PlanSwitchAll tests for no cards first.
bool AllIjx6(const std::vector<DetectAnswer>& answers) {
    for (const DetectAnswer& a : answers)
        if (!IsIjx6(a)) return false;
    return true;
}

int SetInUse(const DetectAnswer& answer) {
    for (int n = 0; n < kProgramSetCount; ++n)
        if (answer[113] & (1u << n)) return n;
    return -1;
}

bool StoresSet(const DetectAnswer& answer, int set) {
    return set >= 0 && set < kProgramSetCount && (answer[112] & (1u << set));
}

bool ParseProgramSetRecord(const uint8_t* r, size_t size, SProgramSetFields& f) {
    if (size < size_t(kProgramSetRecordSize) || std::memcmp(r, kSignature, 4) != 0) return false;
    const auto yes = [](bool on, const char* a, const char* b) { return QString::fromUtf8(on ? a : b); };
    f.type = Utf16Field(r + 16, 8);
    f.major = QString::number(r[32]);
    f.minor = QString::number(r[33]);
    // Little-endian; the uint32_t casts keep a top byte of 0x80 or more from being shifted into an
    // int's sign bit, and the final cast shows FF FF FF FF as -1.
    f.build = QString::number(
        int32_t(uint32_t(r[34]) | uint32_t(r[35]) << 8 | uint32_t(r[36]) << 16 | uint32_t(r[37]) << 24));
    f.release = yes(r[38] != 0, "发布版本", "测试版本");
    f.custom = yes(r[39] != 0, "定制版本", "通用版本");
    f.customer = Utf16Field(r + 40, 16);
    f.product = Utf16Field(r + 72, 16);
    f.compiledBy = Utf16Field(r + 104, 8);
    f.compileDate = Utf16Field(r + 120, 11);
    f.releasedBy = Utf16Field(r + 142, 8);
    f.releaseDate = Utf16Field(r + 158, 11);
    // This field ends exactly at the record's end, 266 + 2 * 128 = 522, so the size check at the
    // top covers it.
    f.description = Utf16Field(r + 266, 128);
    return true;
}

SSwitchPlan PlanSwitchAll(const std::vector<DetectAnswer>& answers, int set) {
    SSwitchPlan plan;
    if (answers.empty()) return plan;
    if (!AllIjx6(answers)) {
        plan.kind = SSwitchPlan::kNotAllIjx6;
        return plan;
    }
    // Owners are indexes into answers. A set outside 0 to 4 matches no card and ends as
    // kNoneStore.
    for (int i = 0; i < int(answers.size()); ++i)
        if (StoresSet(answers[size_t(i)], set)) plan.owners.push_back(i);
    if (plan.owners.empty())
        plan.kind = SSwitchPlan::kNoneStore;
    else if (plan.owners.size() == answers.size()) {
        plan.kind = SSwitchPlan::kAll;
        plan.all = plan.owners;
    } else
        plan.kind = SSwitchPlan::kSomeAsk;
    return plan;
}

std::array<uint8_t, 256> SelectorPage(int set) {
    std::array<uint8_t, 256> page{};
    page[0] = uint8_t(set);
    return page;
}

bool ReadProgramSetRecord(int card, int port, int set, std::vector<uint8_t>& record) {
    const uint32_t address = ProgramSetRecordAddress(set);
    record.assign(kProgramSetRecordSize, 0);
    SExclusive exclusive;
    // The engine takes sector and page apart: set 1 at 0xCFC00 gives sector 0x0C and page 0xFC.
    return Zk4ReadFlashToBuffer(card, int(address >> 16 & 0xFF), int(address >> 8 & 0xFF),
                                kProgramSetRecordSize, record.data(), port, 0) == 0;
}

SwitchResult WriteSelector(int port, int card, int set, const std::function<void()>& between) {
    {
        SExclusive exclusive;
        // The erase has to come first, since flash can only be programmed from the erased state.
        // After it the old selection is gone, so a later kWriteFailed does not mean the card is
        // unchanged.
        if (Zk4ClearFlashSector(port, card, kSelectorSector) != 0) return SwitchResult::kEraseFailed;
    }
    if (between) between();
    const std::array<uint8_t, 256> page = SelectorPage(set);
    SExclusive exclusive;
    if (Zk4Write256BytesToFlash(port, card, int(kSelectorAddress >> 16), int(kSelectorAddress >> 8 & 0xFF),
                                page.data()) != 0)
        return SwitchResult::kWriteFailed;
    return SwitchResult::kSwitched;
}

}  // namespace lt::screensetup
