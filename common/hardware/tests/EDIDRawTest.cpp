/*
 * Checks CEDIDRaw, a 128-byte EDID block, through its getters and byte by byte. Each test starts
 * from a default block; the later ones resize it and look at the timing from byte 54 and the name
 * text at byte 95. A successful change must keep the checksum rule, all bytes adding up to 0
 * modulo 256.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zk4common/SCInfo.h"

namespace {

// Both ends are inclusive, hence the + 1: Range(e, 54, 61) yields eight bytes.
std::vector<uint8_t> Range(const CEDIDRaw& e, int from, int to) {
    return std::vector<uint8_t>(e.Bytes() + from, e.Bytes() + to + 1);
}

int Sum(const CEDIDRaw& e) {
    int s = 0;
    for (int i = 0; i < CEDIDRaw::kSize; ++i) s += e.Bytes()[i];
    return s % 256;
}

TEST(EDIDRawTest, DefaultBlock) {
    CEDIDRaw e;
    EXPECT_EQ(e.GetWidth(), 1280);
    EXPECT_EQ(e.GetHeight(), 1024);
    EXPECT_EQ(Sum(e), 0);
    EXPECT_EQ(e.Bytes()[127], 0x21);
    EXPECT_EQ(std::memcmp(e.Bytes() + 95, "LED 1280X1024", 13), 0);
    EXPECT_EQ(Range(e, 0, 9), (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x0A, 0xF6}));
}

TEST(EDIDRawTest, PixelClocksAndBlanks) {
    CEDIDRaw e;
    struct SCase {
        int w, h, r;
        int64_t clock;
        int hb;
    } cases[] = {
        {1920, 1080, 60, 141102720, 176},
        {640, 480, 60, int64_t(522 * 60) * 1688, 1048},
        {1024, 768, 60, int64_t(810 * 60) * 1688, 664},
    };
    // The clock is (w + hb) x (h + vb) x r; for 640x480 that is 1688 x 522 x 60.
    for (const auto& c : cases) {
        int vb = 0, hb = 0;
        EXPECT_EQ(e.GetPixelFreq(c.w, c.h, c.r, &vb, &hb), c.clock) << c.w;
        EXPECT_EQ(vb, 42);
        EXPECT_EQ(hb, c.hb) << c.w;
    }
    EXPECT_EQ(e.GetMaxFreshFreq(1920, 1080), 60);
    EXPECT_EQ(e.GetMaxFreshFreq(3840, 2160), 30);
    int kept = -5;
    // 1000000 / 60 is 16666 lines; with 42 blank ones, 16708 x 60 = 1,002,480. The failing call
    // must leave its output untouched.
    EXPECT_EQ(e.GetPixelFreq(100, 1000000 / 60, 60, nullptr, &kept), 0);  // line rate past 1,000,000
    EXPECT_EQ(kept, -5);
}

TEST(EDIDRawTest, ChangeWritesTimingAndName) {
    CEDIDRaw e;
    ASSERT_EQ(e.ChangeWH(3840, 2160, 60), S_OK);  // capped to 30 Hz
    // The clock is in units of 10 kHz, low byte first: 4144 x 2202 x 30 Hz gives 27375 = 0x6AEF.
    EXPECT_EQ(Range(e, 54, 61), (std::vector<uint8_t>{0xEF, 0x6A, 0x00, 0x30, 0xF1, 0x70, 0x2A, 0x80}));
    EXPECT_EQ(std::memcmp(e.Bytes() + 95, "LED 3840X2160", 13), 0);
    EXPECT_EQ(e.GetWidth(), 3840);
    EXPECT_EQ(e.GetHeight(), 2160);
    EXPECT_EQ(Sum(e), 0);

    ASSERT_EQ(e.ChangeWH2(1024, 768, 60), S_OK);
    EXPECT_EQ(Range(e, 54, 55), (std::vector<uint8_t>{0x0B, 0x20}));
    EXPECT_EQ(e.Bytes()[57], 0x98);
    EXPECT_EQ(e.Bytes()[58], 0x42);
    EXPECT_EQ(e.Bytes()[61], 0x30);
    // One character shorter than the previous name, so the last byte must be cleared or the old
    // final 0 would remain.
    EXPECT_EQ(std::memcmp(e.Bytes() + 95, "LED 1024X768\0", 13), 0);
    EXPECT_EQ(Range(e, 62, 71),
              (std::vector<uint8_t>{0x30, 0x70, 0x13, 0x00, 0x54, 0x0E, 0x11, 0x00, 0x00, 0x1E}));
    EXPECT_EQ(Sum(e), 0);
}

TEST(EDIDRawTest, TimingsTheBlockCannotHoldAreRefused) {
    const struct {
        int w, h, r;
    } bad[] = {{0, 768, 60},      {4096, 768, 60}, {1024, -1, 60},   {1024, 5000, 60},
               {1000, 4000, 250}, {1024, 768, 0},  {4095, 4095, 200}};
    // Sizes must fit twelve bits (4095). 1000x4000 at 250 Hz exceeds the line rate with 4042 x
    // 250; the last entry stays below it but overflows the 16-bit clock field.
    for (const auto& c : bad) {
        CEDIDRaw e;
        const std::vector<uint8_t> before = Range(e, 0, 127);
        EXPECT_EQ(e.ChangeWH2(c.w, c.h, c.r), lt::E_PARAM) << c.w << "x" << c.h << "@" << c.r;
        EXPECT_EQ(Range(e, 0, 127), before);
    }
}

}  // namespace
