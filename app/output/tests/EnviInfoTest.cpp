// The host's sensor function: subscriptions, reads and the commands it
// refuses, on the process's one detector.
#include <gtest/gtest.h>

#include "ltapp/output/EnviInfoDetector.h"

namespace {

using lt::output::CEnviInfoDetector;
using lt::output::EnviInfoHostFunction;

// Calls the host function directly, with no engine or card behind it. The detector is shared by
// the whole process, so it is emptied before and after each test.
class EnviInfo : public ::testing::Test {
protected:
    void SetUp() override { CEnviInfoDetector::Instance().Clear(); }
    void TearDown() override { CEnviInfoDetector::Instance().Clear(); }
    static HRESULT Call(int32_t command, uint32_t kind, uint32_t source, void* data) {
        return EnviInfoHostFunction(command, kind, source, data);
    }
    // Two subscribers, told apart by address; their values play no part.
    int a = 0, b = 0;
};

TEST_F(EnviInfo, SubscriptionsShareOneEntryPerSource) {
    CEnviInfoDetector& d = CEnviInfoDetector::Instance();
    // One call and the number of entries expected after it. The steps build on each other, so
    // their order matters.
    struct SStep {
        const char* what;
        int32_t command;
        uint32_t kind, source;
        void* renderer;
        size_t entries;
    };
    const SStep steps[] = {
        {"a subscribes to card 3", kEnviSubscribe, 1, 3, &a, 1},
        {"a again: still one subscriber", kEnviSubscribe, 1, 3, &a, 1},
        {"b shares the entry", kEnviSubscribe, 1, 3, &b, 1},
        {"kind 2 is ignored", kEnviSubscribe, 2, 3, &a, 1},
        {"the function card 3 is another source", kEnviSubscribe, 0, 3, &a, 2},
        {"a leaves card 3: b keeps it", kEnviUnsubscribe, 1, 3, &a, 2},
        {"a leaving again changes nothing", kEnviUnsubscribe, 1, 3, &a, 2},
        {"b leaves: the entry goes", kEnviUnsubscribe, 1, 3, &b, 1},
        {"kind 2 unsubscribe is ignored", kEnviUnsubscribe, 2, 3, &a, 1},
        {"the function card's last one leaves", kEnviUnsubscribe, 0, 3, &a, 0},
    };
    for (const SStep& s : steps) {
        // Names the step in a failure message, since all steps share the same two expectations.
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Call(s.command, s.kind, s.source, s.renderer), S_OK);
        EXPECT_EQ(d.EntryCount(), s.entries);
    }
    // The duplicate was one subscriber: a single unsubscribe ended it.
    ASSERT_EQ(Call(kEnviSubscribe, 1, 5, &a), S_OK);
    ASSERT_EQ(Call(kEnviSubscribe, 1, 5, &a), S_OK);
    ASSERT_EQ(Call(kEnviUnsubscribe, 1, 5, &a), S_OK);
    EXPECT_EQ(d.EntryCount(), 0u);
}

TEST_F(EnviInfo, ReadsGiveTheUnsetValuesUntilAnAnswer) {
    ASSERT_EQ(Call(kEnviSubscribe, 0, 2, &a), S_OK);
    SEnviInfo info;
    // Filled with values other than the unset ones, so the checks below show that the read really
    // overwrites each field.
    info.temperature = 1.0f;
    info.humidity = 2.0f;
    info.smoke = 1;
    ASSERT_EQ(Call(kEnviRead, 0, 2, &info), S_OK);
    EXPECT_EQ(info.sourceKind, 0);
    EXPECT_EQ(info.sourceId, 2);
    // Both unset values lie outside what a sensor can report: -275 is below absolute zero, and a
    // humidity cannot be negative.
    EXPECT_FLOAT_EQ(info.temperature, -275.0f);
    EXPECT_FLOAT_EQ(info.humidity, -1.0f);
    EXPECT_EQ(info.smoke, 0);

    // A source nobody shows, and an unknown command, leave the record.
    SEnviInfo untouched;
    untouched.temperature = 7.0f;
    // Source 2 is subscribed as kind 0, not as kind 1, so the same number under the other kind
    // fails.
    EXPECT_EQ(Call(kEnviRead, 1, 2, &untouched), E_FAIL);
    EXPECT_EQ(Call(3, 0, 2, &untouched), E_FAIL);
    EXPECT_FLOAT_EQ(untouched.temperature, 7.0f);
}

// Without a poll no answer is awaited: answers change nothing.
TEST_F(EnviInfo, AnswersNobodyAskedForAreIgnored) {
    CEnviInfoDetector& d = CEnviInfoDetector::Instance();
    ASSERT_EQ(Call(kEnviSubscribe, 1, 0, &a), S_OK);
    // A complete record that would read as 25.5 degrees if it were taken, so a temperature still
    // at -275 shows that it was ignored.
    const uint8_t record[8] = {0, 0, 0, 0, 0x19, 0x08, 0, 0};
    EXPECT_EQ(d.OnRcvCardData(record, sizeof record), S_OK);
    EXPECT_EQ(d.OnFunCardData(), S_OK);
    SEnviInfo info;
    ASSERT_EQ(Call(kEnviRead, 1, 0, &info), S_OK);
    EXPECT_FLOAT_EQ(info.temperature, -275.0f);
}

}  // namespace
