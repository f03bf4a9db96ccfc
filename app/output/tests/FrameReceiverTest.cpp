// Colour-temperature gains, the pointer sprite and its clipping, and the
// frames the receiver refuses without a sending engine on Ethernet.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "ltapp/output/FrameReceiver.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::output;

namespace {

// lround takes halves away from zero, so a gain from 254.5/255 (about 0.998) up to 1.0 gives 255.
// The neutral row passes without its three components being exactly equal.
int Round255(double v) {
    return int(std::lround(v * 255.0));
}

TEST(ColorTemp, RowAtOrAboveTheRequestElseTheLast) {
    struct Case {
        // 2001 gets 2275 although 2000 is nearer, because the lookup goes up to the next row and
        // not to the closest. 12000 lies past the last row and falls back to it; 1000 lies below
        // the first and takes that.
        int kelvin, row;
    } cases[] = {{4200, 4500}, {4500, 4500}, {12000, 10000}, {1000, 2000}, {6500, 6500}, {2001, 2275}};
    for (const auto& c : cases) EXPECT_EQ(GetColorTempGains(c.kelvin).kelvin, c.row) << c.kelvin;

    // The largest component is the reference; 6500 K is neutral.
    const SColorTempGains neutral = GetColorTempGains(6500);
    EXPECT_EQ(Round255(neutral.red), 255);
    EXPECT_EQ(Round255(neutral.green), 255);
    EXPECT_EQ(Round255(neutral.blue), 255);
    const SColorTempGains warm = GetColorTempGains(2000);  // red dominates
    EXPECT_DOUBLE_EQ(warm.red, 1.0);
    // Each gain is a component divided by the largest one, here red at 0.52655, which gives green
    // about 0.785. The three components sum to 1, so blue is the remainder: 0.06005 / 0.52655,
    // about 0.114.
    EXPECT_NEAR(warm.green, 0.41340 / 0.52655, 1e-12);
    EXPECT_NEAR(warm.blue, (1 - 0.52655 - 0.41340) / 0.52655, 1e-12);
    const SColorTempGains cold = GetColorTempGains(10000);  // blue dominates
    EXPECT_DOUBLE_EQ(cold.blue, 1.0);
    EXPECT_LT(cold.red, cold.green);
}

TEST(ColorTemp, FramePeriodHasAFloor) {
    EXPECT_FLOAT_EQ(FramePeriodFromFps(25.f), 40.f);
    EXPECT_FLOAT_EQ(FramePeriodFromFps(60.f), 1000.f / 60.f);
    // 1000 / 200 would be 5 ms; the floor raises it to 10, while 60 fps at 16.67 ms lies above the
    // floor and is left as it is.
    EXPECT_FLOAT_EQ(FramePeriodFromFps(200.f), 10.f);
}

// kBack differs from both sprite colours and from 0, so a transparent pixel that was written
// instead of skipped shows up in the comparison.
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kBack = 0x00123456;

// The buffer holds exactly w * h pixels with no padding between rows, so a write outside the
// clipped area leaves the allocation or lands on a pixel that is compared.
std::vector<uint32_t> Drawn(int w, int h, int x, int y) {
    std::vector<uint32_t> px(size_t(w * h), kBack);
    DrawPointer(reinterpret_cast<uint8_t*>(px.data()), w, h, x, y);
    return px;
}

TEST(PointerSprite, AnArrowTwentyOneRowsHigh) {
    const auto& s = PointerSprite();
    auto at = [&](int x, int y) { return s[size_t(y * kPointerSize + x)]; };
    EXPECT_EQ(at(0, 0), kBlack);
    EXPECT_EQ(at(1, 0), 0u);
    EXPECT_EQ(at(5, 5), kBlack);  // the diagonal edge
    EXPECT_EQ(at(3, 5), kWhite);
    EXPECT_EQ(at(11, 11), kBlack);
    EXPECT_EQ(at(8, 20), kBlack);
    int rowsUsed = 0, opaque = 0;
    for (int y = 0; y < kPointerSize; ++y) {
        bool any = false;
        for (int x = 0; x < kPointerSize; ++x) {
            const uint32_t c = at(x, y);
            EXPECT_TRUE(c == 0 || c == kBlack || c == kWhite);
            if (c) any = true, ++opaque;
        }
        rowsUsed += any;
    }
    EXPECT_EQ(rowsUsed, 21);
    // Column 11 is thus the last one that can hold a visible pixel, which matters for the clipping
    // offsets in the next test.
    for (int y = 0; y < kPointerSize; ++y)
        for (int x = 12; x < kPointerSize; ++x) EXPECT_EQ(at(x, y), 0u);
    EXPECT_GT(opaque, 100);
}

TEST(PointerSprite, DrawnClippedSkippingTransparentPixels) {
    const auto& s = PointerSprite();
    // Fully inside: the picture holds the sprite's opaque pixels at the offset.
    auto px = Drawn(40, 40, 10, 10);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The sprite is 24 pixels a side, so at offset 10 it covers columns and rows 10 to 33.
            const bool inSprite = x >= 10 && x < 34 && y >= 10 && y < 34;
            const uint32_t c = inSprite ? s[size_t((y - 10) * kPointerSize + (x - 10))] : 0;
            EXPECT_EQ(px[size_t(y * 40 + x)], c ? c : kBack) << x << "," << y;
        }
    // Shifted left by k: column 0 of the picture is sprite column k.
    struct Case {
        // At x -11 only sprite column 11 still shows something; at -23 the one column left is
        // transparent and the picture stays untouched. At y -20 the top row shows sprite row 20,
        // its last used one.
        int x, y;
    } edges[] = {{-5, 0}, {-11, 3}, {-23, 0}, {0, -20}, {-3, -7}};
    for (const auto& e : edges) {
        px = Drawn(16, 16, e.x, e.y);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int sx = x - e.x, sy = y - e.y;
                const bool inSprite = sx >= 0 && sx < 24 && sy >= 0 && sy < 24;
                const uint32_t c = inSprite ? s[size_t(sy * kPointerSize + sx)] : 0;
                EXPECT_EQ(px[size_t(y * 16 + x)], c ? c : kBack) << e.x << "," << e.y;
            }
    }
    // Off the picture, or crossing its right and bottom edges (ASan watches).
    for (auto [x, y] : {std::pair{-24, 0}, {0, -24}, {16, 0}, {0, 16}})
        EXPECT_EQ(Drawn(16, 16, x, y), std::vector<uint32_t>(256, kBack));
    // Only three columns and two rows of the sprite fit here. Picture pixel (2,1) is sprite (0,0),
    // (2,2) is (0,1) and (3,2) is (1,1).
    px = Drawn(5, 3, 2, 1);
    EXPECT_EQ(px[1 * 5 + 2], kBlack);
    EXPECT_EQ(px[2 * 5 + 2], kBlack);
    EXPECT_EQ(px[2 * 5 + 3], kBlack);
}

TEST(FrameReceiverRefuses, WithoutAnEthernetSender) {
    Zk4SenderStop();
    CFrameReceiver receiver;
    std::vector<uint8_t> px(16 * 16 * 4, 0x7F);
    EXPECT_EQ(receiver.OnFrame(0, px.data(), int(px.size()), 0, 0), 1);
    EXPECT_EQ(receiver.OnBegin(), lt::E_NOIMPLEMENT);
    EXPECT_EQ(receiver.OnEnd(), lt::E_NOIMPLEMENT);
    EXPECT_EQ(receiver.AddRef(), 0u);
    EXPECT_EQ(receiver.Release(), 0u);
    // Starts non-null so that the check below sees QueryInterface clear it.
    void* out = &receiver;
    EXPECT_EQ(receiver.QueryInterface(IID_IUnknown, &out), lt::E_NOIMPLEMENT);
    EXPECT_EQ(out, nullptr);
}

// The engine running on a sending card's serial line takes no pictures from
// the receiver.
TEST(FrameReceiverRefuses, OnASerialLink) {
    lt::test::CSocatPtyPair pair;
    if (!pair.Ok()) GTEST_SKIP() << pair.Error();
    setenv("LUMENTIDE_COM_DEVICE", pair.HostPattern().c_str(), 1);
    lt::test::CSendingCardSimulator card;
    ASSERT_TRUE(card.Start(pair.CardPath()));
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    ASSERT_EQ(Zk4CreateScreen(1, 16, 16, 0, 0, 0), S_OK);
    int com = 1;
    ASSERT_EQ(Zk4SenderStart(ZK4_LINK_SERIAL, &com), S_OK);
    EXPECT_EQ(Zk4IsSenderRunning(ZK4_LINK_SERIAL), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Drops whatever the card received while the engine started, so the empty check below covers
    // only the two OnFrame calls.
    card.ClearFrames();
    CFrameReceiver receiver;
    std::vector<uint8_t> px(16 * 16 * 4, 0x7F);
    EXPECT_EQ(receiver.OnFrame(0, px.data(), int(px.size()), 0, 0), 1);
    EXPECT_EQ(receiver.OnFrame(0, nullptr, 0, 0, 0), 1);
    // Nothing arriving can only be judged after a wait that gives a forwarded frame time to cross
    // the serial line.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(card.Frames().empty());
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    card.Stop();
    unsetenv("LUMENTIDE_COM_DEVICE");
}

}  // namespace
