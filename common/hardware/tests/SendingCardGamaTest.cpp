/*
 * Checks the one-byte gamma code for several exponents, then the table pack: its header, its
 * rising 256-entry curve, the repeated start of that curve, and the error for a null pack.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SendingCardGama.h"
#include "lt/endian.h"

TEST(SendingCardGama, CodeIsBinaryCodedDecimalOfTheTruncatedTenths) {
    // 2.8f is stored just below 2.8, so its tenths truncate to 27 and give 0x27.
    struct Case {
        float gamma;
        uint8_t code;
    } cases[] = {{2.2f, 0x22}, {2.8f, 0x27}, {1.0f, 0x10}, {3.5f, 0x35}, {2.0f, 0x20}, {0.0f, 0x00}};
    for (const Case& c : cases) EXPECT_EQ(zk4hw::GamaCode(c.gamma), c.code) << c.gamma;
}

TEST(SendingCardGama, PackHoldsTheTwelveBitTableOfADefaultSet) {
    SGamaTablePack pack;
    ASSERT_EQ(zk4hw::GetGamaTable(&pack, 2.2f), S_OK);
    EXPECT_EQ(pack.head[0], 4);
    EXPECT_EQ(pack.head[1] | pack.head[2] | pack.head[3], 0);
    // Worked values: 4095 x (i/255)^2.2, rounded.
    EXPECT_EQ(lt::ReadBE16(pack.table + 0), 0);
    EXPECT_EQ(lt::ReadBE16(pack.table + 2 * 255), 4095);
    EXPECT_EQ(lt::ReadBE16(pack.table + 2 * 128), 899);  // 898.93
    EXPECT_EQ(lt::ReadBE16(pack.table + 2 * 16), 9);     // 9.27
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(lt::ReadBE16(pack.table + 2 * i), lt::ReadBE16(pack.table + 2 * (i - 1)));
    // 128 bytes are 64 two-byte entries: the curve's first quarter follows it twice.
    EXPECT_EQ(std::memcmp(pack.table + 512, pack.table, 128), 0);
    EXPECT_EQ(std::memcmp(pack.table + 640, pack.table, 128), 0);
    EXPECT_EQ(zk4hw::GetGamaTable(nullptr, 2.2f), lt::E_PARAM);
}
