/*
 * Checks which flash area a sending card offers for a given kind of data, from the card's class
 * and firmware version. The first test calls the lookup directly with a table of cases, including
 * those with no area. The second goes through a detect record, from which the class and version
 * are taken first.
 */
#include <gtest/gtest.h>

#include <optional>

#include "SenderFlashArea.h"
#include "zk4common/HWParamSendingCard.h"

using lt::screensetup::GetSenderFlashArea;
using lt::screensetup::GetSenderFlashAreaForCard;
using lt::screensetup::SSenderFlashArea;

// For one kind the area can move with the firmware: kind 3 on class 1 starts at 0x40000 in version
// 1.5 and at 0x210000 in 2.0. Kind 8 keeps its place, but a flag changes between 1.9 and 1.10,
// which shows that the minor number is compared as a number. The closing loop passes a null result
// pointer, so callers may ask only whether an area exists.
TEST(SenderFlashArea, OneTableByKindClassAndFirmware) {
    using A = SSenderFlashArea;
    const std::optional<A> none;
    struct Case {
        int kind;
        uint8_t cardClass, major, minor;
        std::optional<A> want;
    } cases[] = {
        {3, 1, 1, 5, A{0x40000, 0x8000, true, false}},
        {3, 1, 2, 0, A{0x210000, 0x8000, false, true}},
        {6, 2, 1, 0, A{0x68000, 0x8000, true, false}},
        {5, 2, 2, 3, A{0x230000, 0x8000, false, true}},
        {4, 3, 1, 0, A{0x220000, 0x8000, false, true}},
        {3, 0, 2, 0, none},
        {1, 0, 1, 0, A{0x50000, 0x10000, false, false}},
        {1, 1, 1, 0, A{0x50000, 0x10000, false, false}},
        {1, 3, 2, 0, A{0x50000, 0x10000, false, false}},
        {1, 5, 2, 0, A{0x50000, 0x10000, false, false}},
        {8, 1, 1, 9, A{0x70000, 256, false, false}},
        {8, 1, 1, 10, A{0x70000, 256, true, false}},
        {8, 2, 2, 10, A{0x70000, 256, false, false}},
        {8, 0, 1, 10, A{0x70000, 256, false, false}},
        {2, 1, 2, 0, A{0, 0x140000, false, true}},
        {2, 2, 1, 0, A{0, 0x140000, true, true}},
        {2, 0, 1, 0, A{0, 0x30000, false, false}},
        {9, 1, 1, 0, A{0x30000, 7, true, false}},
        {9, 3, 1, 0, A{0x30000, 7, false, false}},
        {10, 3, 1, 0, A{0x200000, 0x2010, false, true}},
        {10, 1, 1, 0, A{0x200000, 0x2010, true, true}},
        {10, 0, 2, 0, none},
        {0, 1, 2, 0, none},
        {7, 1, 2, 0, none},
        {11, 1, 2, 0, none},
        {11, 3, 2, 0, none},
    };
    for (const Case& c : cases) {
        // The values match no real area, so a lookup that fails and still writes to the result is
        // noticed below.
        const A sentinel{1, 2, true, true};
        A got = sentinel;
        const int found = GetSenderFlashArea(c.kind, c.cardClass, c.major, c.minor, &got);
        // Set before the checks so that their messages name the case. The bytes are cast because a
        // uint8_t would print as a character.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " class " << int(c.cardClass) << " "
                                        << int(c.major) << "." << int(c.minor));
        EXPECT_EQ(found, c.want ? 1 : 0);
        EXPECT_EQ(got, c.want.value_or(sentinel));
    }
    // A class the table does not know has only the 64-KB area.
    for (int kind = 0; kind <= 11; ++kind)
        EXPECT_EQ(GetSenderFlashArea(kind, 5, 2, 0, nullptr), kind == 1 ? 1 : 0) << kind;
}

TEST(SenderFlashArea, CardClassComesFromTheFamilyByte) {
    SSCDetectBack r;
    r.bytes[SSCDetectBack::kVersionMajor] = 1;
    r.bytes[SSCDetectBack::kModel] = 1;
    SSenderFlashArea a;
    // Not of family '3': class 0, which has no receiving-card blocks.
    EXPECT_EQ(GetSenderFlashAreaForCard(r, 3, &a), 0);
    r.bytes[SSCDetectBack::kFamily] = '3';
    ASSERT_EQ(GetSenderFlashAreaForCard(r, 3, &a), 1);
    EXPECT_EQ(a, (SSenderFlashArea{0x40000, 0x8000, true, false}));
    // With family and class unchanged, the major version alone moves the area.
    r.bytes[SSCDetectBack::kVersionMajor] = 2;
    ASSERT_EQ(GetSenderFlashAreaForCard(r, 3, &a), 1);
    EXPECT_EQ(a.start, 0x210000u);
}
