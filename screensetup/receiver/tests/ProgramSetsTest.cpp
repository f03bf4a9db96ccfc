// What the program-set dialog decides from detection answers and records.
#include <gtest/gtest.h>

#include <cstring>

#include "ProgramSets.h"

using namespace lt::screensetup;

namespace {

// The answer starts all zero, so a test sees only the bytes it names: the kind in byte 1, the mask
// of stored sets in byte 112 and the mask of the running set in byte 113. Bit n stands for set n,
// so 0x04 means set 2.
DetectAnswer Card(uint8_t kind, uint8_t stored, uint8_t running = 0) {
    DetectAnswer a{};
    a[1] = kind;
    a[112] = stored;
    a[113] = running;
    return a;
}

// Writes low byte first and stops at the NUL or after the given number of units. The NUL itself is
// not written, so a shorter text ends only because the record was zeroed before.
void PutUtf16(std::vector<uint8_t>& r, size_t at, const char16_t* text, size_t units) {
    for (size_t i = 0; i < units && text[i]; ++i) {
        r[at + 2 * i] = uint8_t(text[i]);
        r[at + 2 * i + 1] = uint8_t(text[i] >> 8);
    }
}

}  // namespace

// With several bits set the lowest wins: 0x14 has bits 2 and 4 and gives 2. 0xE0 has only bits
// above the five that count, so it gives -1 like an empty byte.
TEST(ProgramSets, SetInUseIsTheLowestOfFiveBits) {
    struct Case {
        uint8_t byte;
        int set;
    } cases[] = {{0x02, 1}, {0x01, 0}, {0x14, 2}, {0x10, 4}, {0x00, -1}, {0xE0, -1}};
    for (const Case& c : cases) EXPECT_EQ(SetInUse(Card(8, 0, c.byte)), c.set) << int(c.byte);
    EXPECT_EQ(ProgramSetRecordAddress(1), 0xCFC00u);
    // Two sets further lies 0x60000 higher, so records are 0x30000 apart.
    EXPECT_EQ(ProgramSetRecordAddress(3), 0x12FC00u);
    EXPECT_EQ(ProgramSetRecordAddress(-1), 0u);
}

// Owners are positions in the answer list, not card kinds or masks. The list for all cards is
// filled only when each card stores the set. A kind-4 card rules the switch out even though its
// mask has the bit for set 2.
TEST(ProgramSets, SwitchPlanOverAnswerLists) {
    using K = SSwitchPlan;
    struct Case {
        const char* name;
        std::vector<DetectAnswer> answers;
        int set;
        K::Kind kind;
        std::vector<int> owners;
    } cases[] = {
        {"none detected", {}, 2, K::kNoCards, {}},
        {"only card 2 of 3", {Card(8, 0x01), Card(0x88, 0x04), Card(8, 0x01)}, 2, K::kSomeAsk, {1}},
        {"all three", {Card(8, 0x04), Card(8, 0x1F), Card(0x88, 0x04)}, 2, K::kAll, {0, 1, 2}},
        {"none stores it", {Card(8, 0x01), Card(8, 0x02)}, 2, K::kNoneStore, {}},
        {"a kind-4 card first", {Card(4, 0x04), Card(8, 0x04)}, 2, K::kNotAllIjx6, {}},
        {"no set chosen", {Card(8, 0x1F)}, -1, K::kNoneStore, {}},
    };
    for (const Case& c : cases) {
        const SSwitchPlan plan = PlanSwitchAll(c.answers, c.set);
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        EXPECT_EQ(plan.owners, c.owners) << c.name;
        EXPECT_EQ(plan.all, c.kind == K::kAll ? c.owners : std::vector<int>{}) << c.name;
    }
}

TEST(ProgramSets, RecordFieldsAndSignature) {
    std::vector<uint8_t> r(kProgramSetRecordSize, 0);
    const uint8_t signature[] = {0x11, 0x33, 0x77, 0x99};
    std::memcpy(r.data(), signature, 4);
    PutUtf16(r, 16, u"FPGA-X", 8);
    // 200 must stay 200: the version bytes are unsigned, while the build number is signed. That
    // number starts at offset 34, which is not aligned for an int32_t, hence the memcpy.
    r[32] = 200;
    r[33] = 7;
    const int32_t build = -5;
    std::memcpy(&r[34], &build, 4);  // little-endian host
    r[38] = 1;
    // 16 characters and no NUL: shown whole, nothing of the next field.
    PutUtf16(r, 40, u"ABCDEFGHIJKLMNOP", 16);
    PutUtf16(r, 72, u"产品", 16);
    PutUtf16(r, 266, u"描述", 128);
    SProgramSetFields f;
    ASSERT_TRUE(ParseProgramSetRecord(r.data(), r.size(), f));
    EXPECT_EQ(f.type, "FPGA-X");
    EXPECT_EQ(f.major, "200");
    EXPECT_EQ(f.minor, "7");
    EXPECT_EQ(f.build, "-5");
    EXPECT_EQ(f.release, QString::fromUtf8("发布版本"));
    EXPECT_EQ(f.custom, QString::fromUtf8("通用版本"));
    EXPECT_EQ(f.customer, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(f.product, QString::fromUtf8("产品"));
    EXPECT_EQ(f.description, QString::fromUtf8("描述"));

    r[0] = 0x12;
    EXPECT_FALSE(ParseProgramSetRecord(r.data(), r.size(), f));
    // The signature is made whole again so that only the missing last byte can cause the refusal.
    r[0] = 0x11;
    EXPECT_FALSE(ParseProgramSetRecord(r.data(), r.size() - 1, f));
}

TEST(ProgramSets, SelectorPageNamesTheSet) {
    const auto page = SelectorPage(2);
    EXPECT_EQ(page[0], 2);
    for (size_t i = 1; i < page.size(); ++i) ASSERT_EQ(page[i], 0) << i;
}
