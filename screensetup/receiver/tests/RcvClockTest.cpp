// The receiving-card clock packet and the clock a card reports.
#include <gtest/gtest.h>

#include "RcvClock.h"

using namespace lt::screensetup;

// Card number 300 is 0x012C and goes high byte first into bytes 3 and 4. The clock follows from
// byte 15 in BCD, so the year 2024 is sent as 0x24 and the minute 34 as 0x34.
TEST(RcvClock, PacketOfOneCard) {
    const ClockPacket p =
        BuildClockPacket(QDateTime(QDate(2024, 6, 2), QTime(12, 34, 56), Qt::LocalTime), 300);
    const uint8_t head[] = {0x15, 0, 0, 0x01, 0x2C, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(p[i], head[i]) << i;
    const uint8_t clock[] = {0x24, 0x06, 0x02, 0x07, 0x12, 0x34, 0x56};  // a Sunday: weekday 7
    for (size_t i = 0; i < sizeof clock; ++i) EXPECT_EQ(p[15 + i], clock[i]) << 15 + i;
    for (size_t i = 22; i < p.size(); ++i) ASSERT_EQ(p[i], 0) << i;
}

// Digits are read as BCD, so 0x23 is the year 2023, and 0x1A fails because its low half is 10.
// Rows with an empty text work because Qt treats a null QString as equal to an empty one.
TEST(RcvClock, ReportedTimes) {
    struct Case {
        std::array<uint8_t, 7> bytes;
        const char* text;  // empty: no valid time
    } cases[] = {
        {{0x23, 0x12, 0x31, 0x07, 0x23, 0x59, 0x58}, "2023-12-31 23:59:58"},
        {{0x00, 0x01, 0x01, 0x06, 0x00, 0x00, 0x00}, "2000-01-01 00:00:00"},
        {{0x23, 0x00, 0x31, 0x07, 0x23, 0x59, 0x58}, ""},  // month 0
        {{0x23, 0x02, 0x30, 0x07, 0x23, 0x59, 0x58}, ""},  // 30 February
        {{0x23, 0x12, 0x31, 0x07, 0x25, 0x00, 0x00}, ""},  // hour 25
        {{0x23, 0x1A, 0x01, 0x07, 0x12, 0x00, 0x00}, ""},  // no BCD digit
    };
    for (const Case& c : cases) {
        // Zeros surround the seven clock bytes, so a decoder reading at another offset would not
        // find the expected time.
        uint8_t answer[112] = {};
        std::copy(c.bytes.begin(), c.bytes.end(), answer + kClockAnswerOffset);
        const QDateTime t = DecodeCardClock(answer);
        EXPECT_EQ(t.isValid() ? t.toString("yyyy-MM-dd HH:mm:ss") : QString(), QString::fromLatin1(c.text))
            << c.text;
    }
}
