// The pixel detection exports on a veth pair against a fake chain whose cards
// keep their parameter images in flash and report fault patterns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "SenderState.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakePixelDetect.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4sender/Zk4Sender.h"

using lt::test::CFakeCardFlash;
using lt::test::CFakePixelDetect;
using lt::test::CFakeReceivingCard;

namespace {

using Bytes = std::vector<uint8_t>;

// A W x H card of 32 x 16 modules at scan 8; each module's pixel i sits on
// scan line i mod 8 at offset i / 8.
Bytes CardImage(int w, int h, bool oneToOne = true, uint16_t voidPoints = 0) {
    // The image is written by the same parameter class the export reads with its own layout rules,
    // so the settings below must be complete before SaveToBuffer runs at the end.
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = 32;
    m.height = 16;
    m.voidPointCount = voidPoints;
    g.SetModuleInfo(m);
    g.SetScanMode(8);
    g.SetSplitMethod(0);
    for (int i = 0; i < 16; ++i) g.GetDataSwap()[i] = uint8_t(i);
    // Entries 0 and 1 now both name output 0, which is enough to make the outputs no longer one to
    // one; the check further down confirms it.
    if (!oneToOne) g.GetDataSwap()[1] = 0;
    for (int i = 0; i < 512; ++i) g.SetPixelSequence(i, SPixelSequence{uint8_t(i % 8), uint16_t(i / 8)});
    CRcvLayout& l = *set.GetRcvLayOut();
    SRcvRegionData r;
    l.GetRcvRegion(0, r);
    r.width = int16_t(w);
    r.height = int16_t(h);
    l.SetRcvRegion(0, r);
    EXPECT_EQ(g.IsSwapOneOneCorresponding(), oneToOne);
    Bytes image(size_t(set.GetFileLength()));
    EXPECT_EQ(set.SaveToBuffer(image.data(), uint32_t(image.size())), S_OK);
    return image;
}

// Output 0, scan line 2, pass 1 (bit 1): one fault at every eleventh bit.
bool Fault(int output, int scanLine, int selector, int bit) {
    // Masking with 3 drops the 4 that mode flag 0 adds, so selectors 1 and 5 both count as pass 1.
    return output == 0 && scanLine == 2 && (selector & 3) == 1 && bit % 11 == 0;
}

struct SWatcher : IProgressWatcher {
    HRESULT Begin() override { return ++begins, S_OK; }
    HRESULT Progress(float f, int32_t kind) override {
        steps.push_back({f, kind});
        return S_OK;
    }
    HRESULT End(HRESULT r) override {
        ended = r;
        return S_OK;
    }
    int begins = 0;
    // Starts at a value other than S_OK, so a run that never calls End cannot pass for a
    // successful one.
    HRESULT ended = 1;
    std::vector<std::pair<float, int>> steps;
};

class PixelDetect : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the sender is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        // The engine stops before its screens are destroyed. gtest runs TearDown even after a
        // skipped or failed SetUp, so these calls must also cope with nothing having been started.
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        CardLinkTest::TearDown();
    }
    // Both fakes attach to the base class's card, which is built before them and destroyed after
    // them.
    CFakeCardFlash m_flash{m_card};
    CFakePixelDetect m_pixels{m_card};
};

}  // namespace

TEST_F(PixelDetect, TheMapShowsEachCardsFaultsWhereItsPixelsLie) {
    m_flash.SetKinds({4, 4});
    m_flash.SetArea(0, 0, 0, 256, 32);
    m_flash.SetArea(1, 256, 16, 64, 16);  // leaves 256..319 x 0..15 uncovered
    m_flash.StoreImage(0, CardImage(256, 32));
    m_flash.StoreImage(1, CardImage(64, 16));
    // Only card 0 gets a pattern; card 1 is expected to come out as all 0.
    m_pixels.SetPattern(0, Fault);

    SWatcher watcher;
    int w = 0, h = 0;
    short stop = -1;
    uint8_t* map = nullptr;
    ASSERT_EQ(Zk4GetAllPixelDetectInfo(255, 0, &w, &h, &stop, &map, &watcher), S_OK);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(stop, -1);

    const auto requests = m_pixels.Requests();
    int card0 = 0;
    for (const auto& r : requests) {
        if (r.card != 0) continue;
        ++card0;
        EXPECT_EQ(r.bits, 512);
        EXPECT_GE(r.selector, 4);  // mode flag 0 adds 4
    }
    // 3 passes x 2 module rows x 8 scan lines. Each request asks 512 bits: 8 module columns of 64
    // offsets.
    EXPECT_EQ(card0, 48);

    int mismatches = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t want = 0;
            if (x >= 256)
                want = y < 16 ? 0xFF : 0;
            else {
                const int col = x / 32, u = x % 32, r = y / 16, v = y % 16, i = v * 32 + u;
                const int q = i % 8, o = i / 8 + col * 64;
                // Selector 5 is pass 1 plus the mode's 4. Pass 1 owns bit 1 of the map byte, hence
                // the value 2.
                want = Fault(r, q, 5, o) ? 2 : 0;  // module row r on output r
            }
            mismatches += map[size_t(y) * 320 + size_t(x)] != want;
        }
    EXPECT_EQ(mismatches, 0);
    // Without a faulty pixel in the map, the comparison above would say nothing about where faults
    // land.
    EXPECT_GT(std::count(map, map + 320 * 32, 2), 0);
    // The map belongs to the caller until released here, so it must not be read after this line.
    Zk4ReleaseBuffer(map);

    EXPECT_EQ(watcher.begins, 1);
    EXPECT_EQ(watcher.ended, S_OK);
    ASSERT_FALSE(watcher.steps.empty());
    EXPECT_EQ(watcher.steps.back(), (std::pair<float, int>{1.0f, 1}));

    // The Ex export: exactly width x height bytes, not one less.
    std::vector<uint8_t> buffer(320 * 32);
    // 10239 bytes for a map of 10240.
    EXPECT_EQ(
        Zk4GetAllPixelDetectInfoEx(255, 0, &w, &h, &stop, buffer.data(), int(buffer.size()) - 1, nullptr),
        lt::E_OUTOFMEMORY);
    ASSERT_EQ(Zk4GetAllPixelDetectInfoEx(255, 0, &w, &h, &stop, buffer.data(), int(buffer.size()), nullptr),
              S_OK);
    // x = 300 lies on card 1 at row 16 but in the uncovered corner at row 0. The buffer began as
    // zeros, so the 0xFF shows the call wrote to it.
    EXPECT_EQ(buffer[size_t(16) * 320 + 300], 0);
    EXPECT_EQ(buffer[300], 0xFF);
    // 100 bytes would be too small as well, but the null pointer decides the result.
    EXPECT_EQ(Zk4GetAllPixelDetectInfoEx(255, 0, &w, &h, &stop, nullptr, 100, nullptr), lt::E_PARAM);

    // One card's raw report.
    uint8_t raw[64] = {};
    ASSERT_EQ(Zk4ReadPixelDetectInfo(255, 0, 0, 2, 0, 1, 512, raw), S_OK);
    // Bits are packed lowest first: bit 0 is 0x01 of byte 0, and bit 11 is bit 3 of byte 1.
    EXPECT_EQ(raw[0], 0x01);
    EXPECT_EQ(raw[1], 0x08);  // bit 11
}

TEST_F(PixelDetect, StopsAndFailures) {
    // No card answers: no map.
    m_flash.SetKinds({});
    // Preset to -1 so that the 0 expected after the failure must come from the call.
    int w = -1, h = -1;
    short stop = -1;
    uint8_t* map = nullptr;
    EXPECT_EQ(Zk4GetAllPixelDetectInfo(255, 1, &w, &h, &stop, &map, nullptr), E_FAIL);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(map, nullptr);

    // The second card's outputs are not one to one.
    m_flash.SetKinds({4, 4});
    m_flash.SetArea(0, 0, 0, 64, 16);
    m_flash.SetArea(1, 64, 0, 64, 16);
    m_flash.StoreImage(0, CardImage(64, 16));
    m_flash.StoreImage(1, CardImage(64, 16, false));
    SWatcher watcher;
    EXPECT_EQ(Zk4GetAllPixelDetectInfo(255, 1, &w, &h, &stop, &map, &watcher), lt::E_NOTONETOONE);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(watcher.ended, lt::E_NOTONETOONE);
    ASSERT_FALSE(watcher.steps.empty());
    EXPECT_EQ(watcher.steps.back(), (std::pair<float, int>{10.0f, 0}));
    // Card 0 is fine, yet nothing was asked of it: the one-to-one check covers the cards before
    // detection starts.
    EXPECT_TRUE(m_pixels.Requests().empty());

    // A card reaching past 20480 pixels.
    m_flash.StoreImage(1, CardImage(64, 16));
    // 20450 + 64 = 20514. Card 1 first gets a good image back, so its position is the only thing
    // left to reject.
    m_flash.SetArea(1, 20450, 0, 64, 16);
    EXPECT_EQ(Zk4GetAllPixelDetectInfo(255, 1, &w, &h, &stop, &map, nullptr), lt::E_SERIAL0214);
    EXPECT_EQ(stop, 1);

    // TearDown stops the sender again, so a second stop has to be harmless.
    Zk4SenderStop();
    EXPECT_EQ(Zk4GetAllPixelDetectInfo(255, 1, &w, &h, &stop, &map, nullptr), E_FAIL);
    uint8_t raw[8];
    EXPECT_EQ(Zk4ReadPixelDetectInfo(255, 0, 0, 0, 0, 0, 8, raw), E_FAIL);
}

// A stored image whose void-point count takes the extended scan length past
// 16 bits (64 + 65500): the card cannot be converted and its area stays 0,
// while the other card's faults still reach the map.
TEST_F(PixelDetect, AStoredImageWithTooManyVoidPointsLeavesItsCardBlank) {
    m_flash.SetKinds({4, 4});
    m_flash.SetArea(0, 0, 0, 256, 32);
    m_flash.SetArea(1, 256, 0, 256, 32);
    m_flash.StoreImage(0, CardImage(256, 32));
    m_flash.StoreImage(1, CardImage(256, 32, true, 65500));
    m_pixels.SetPattern(0, [](int, int, int, int) { return true; });
    m_pixels.SetPattern(1, [](int, int, int, int) { return true; });

    int w = 0, h = 0;
    short stop = -1;
    uint8_t* map = nullptr;
    ASSERT_EQ(Zk4GetAllPixelDetectInfo(255, 0, &w, &h, &stop, &map, nullptr), S_OK);
    ASSERT_NE(map, nullptr);
    // Fatal checks, because the counting below indexes the map as 512 x 32.
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 32);
    // Card 1 would also report faults everywhere, so its blank half comes from not being asked,
    // not from a clean report.
    for (const auto& r : m_pixels.Requests()) EXPECT_EQ(r.card, 0);
    // 7 is all three passes faulty, once for each pixel of card 0.
    EXPECT_EQ(std::count(map, map + 512 * 32, 7), 256 * 32);
    int blank = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 256; x < 512; ++x) blank += map[size_t(y) * 512 + size_t(x)] == 0;
    EXPECT_EQ(blank, 256 * 32);
    Zk4ReleaseBuffer(map);
}
