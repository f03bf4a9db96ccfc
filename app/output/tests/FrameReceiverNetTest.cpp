// The frame receiver in front of the sending engine on a veth pair, a fake
// receiving card on the far end: what each picture brings along, brightness
// and colour temperature, screen off, the pointer, refused frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ltapp/output/FrameReceiver.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4sender/Zk4Sender.h"

using lt::test::CFakeReceivingCard;
using namespace lt::output;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kW = 32, kH = 8;
constexpr uint8_t kRowFrame = 0x55, kParamFrame = 0x01, kBrightnessFrame = 0x0A;

// Distinct pixels, fourth byte 0xFF as read back from a device.
std::vector<uint32_t> Fixture() {
    std::vector<uint32_t> px(size_t(kW * kH));
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 0x010203u + 0x204060u);
    return px;
}

class FrameReceiverNet : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_saved = Snapshot();
        auto& v = PlaybackValues();
        v.useRcvParam = true;
        v.useColorTemp = false;
        v.showMouse = true;
        v.brightness = 1.f;
        v.showMode = kShowPlayback;
        v.screenOff = false;
        v.stopping = false;
        v.SetPointer(QPoint(-5000, -5000));
        ASSERT_EQ(Zk4CreateScreen(1, kW, kH, 0, 0, 0), S_OK);
        ASSERT_EQ(Zk4CreateScreen(2, 8, 4, 0, 0, 0), S_OK);
        StartEngine();
        m_receiver.SetScreenOrigins({QPoint(100, 50), QPoint(0, 0)});
    }
    void TearDown() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Restore(m_saved);
        CardLinkTest::TearDown();
    }

    struct SSaved {
        bool useRcvParam, useColorTemp, showMouse, screenOff, stopping;
        float brightness;
        int32_t showMode, colorTemp;
    };
    static SSaved Snapshot() {
        auto& v = PlaybackValues();
        return {v.useRcvParam, v.useColorTemp, v.showMouse, v.screenOff,
                v.stopping,    v.brightness,   v.showMode,  v.colorTemp};
    }
    static void Restore(const SSaved& s) {
        auto& v = PlaybackValues();
        v.useRcvParam = s.useRcvParam, v.useColorTemp = s.useColorTemp, v.showMouse = s.showMouse;
        v.screenOff = s.screenOff, v.stopping = s.stopping, v.brightness = s.brightness;
        v.showMode = s.showMode, v.colorTemp = s.colorTemp;
    }

    // Sends one picture of screen 1 and waits for what it brings along.
    std::vector<CFakeReceivingCard::SFrame> SendOne(const std::vector<uint32_t>& px, size_t expectFrames) {
        m_card.ClearFrames();
        EXPECT_EQ(
            m_receiver.OnFrame(0, reinterpret_cast<const uint8_t*>(px.data()), int(px.size() * 4), 0, 0),
            S_OK);
        EXPECT_TRUE(m_card.WaitForHostFrames(expectFrames, 3000)) << m_card.HostFrames().size();
        return m_card.HostFrames();
    }
    std::vector<uint32_t> Shown() {
        std::vector<uint32_t> shown;
        std::string why;
        EXPECT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
        return shown;
    }
    static std::vector<uint32_t> Rgb(std::vector<uint32_t> px) {
        for (auto& p : px) p &= 0xFFFFFF;
        return px;
    }
    Bytes Triple(const std::vector<CFakeReceivingCard::SFrame>& frames) {
        for (const auto& f : frames)
            if (f.Type() == kBrightnessFrame) return Bytes(f.bytes.begin() + 13, f.bytes.begin() + 16);
        ADD_FAILURE() << "no brightness frame";
        return {};
    }

    CFrameReceiver m_receiver;
    SSaved m_saved{};
};

TEST_F(FrameReceiverNet, EachPictureBringsTheParameterAndBrightnessFramesAndItsRows) {
    const auto px = Fixture();
    const auto frames = SendOne(px, 2 + kH);
    ASSERT_EQ(frames.size(), size_t(2 + kH));
    EXPECT_EQ(frames[0].Type(), kParamFrame);
    EXPECT_EQ(frames[0].bytes.size(), 112u);
    EXPECT_EQ(frames[0].bytes[13], 1);  // the cards' own parameters
    EXPECT_EQ(frames[1].Type(), kBrightnessFrame);
    EXPECT_EQ(frames[1].bytes.size(), 77u);
    EXPECT_EQ(Triple(frames), (Bytes{255, 255, 255}));
    for (int r = 0; r < kH; ++r) EXPECT_EQ(frames[size_t(2 + r)].Type(), kRowFrame);
    EXPECT_EQ(Shown(), Rgb(px));
}

TEST_F(FrameReceiverNet, BrightnessAndColourTemperatureGoWithEveryPicture) {
    const auto px = Fixture();
    PlaybackValues().brightness = 0.5f;  // 127.5 rounds to 128
    EXPECT_EQ(Triple(SendOne(px, 2 + kH)), (Bytes{194, 194, 194}));

    PlaybackValues().brightness = 1.f;
    PlaybackValues().useColorTemp = true;
    auto tripleAt = [&](int kelvin) {
        PlaybackValues().colorTemp = kelvin;
        return Triple(SendOne(px, 2 + kH));
    };
    const Bytes at4500 = tripleAt(4500);
    EXPECT_EQ(tripleAt(4200), at4500);
    EXPECT_NE(tripleAt(4000), at4500);
    EXPECT_EQ(tripleAt(6500), (Bytes{255, 255, 255}));
    EXPECT_EQ(at4500[1], 255);  // green dominates at 4500 K
    EXPECT_LT(at4500[2], at4500[0]);
    EXPECT_LT(at4500[0], 255);
}

TEST_F(FrameReceiverNet, ScreenOffSendsBlackExceptForTestPatterns) {
    const auto px = Fixture();
    PlaybackValues().screenOff = true;
    SendOne(px, 2 + kH);
    EXPECT_EQ(Shown(), std::vector<uint32_t>(size_t(kW * kH), 0));

    // Test patterns show through screen off, at full brightness.
    PlaybackValues().showMode = kShowAdminPictures;
    PlaybackValues().brightness = 0.25f;
    const auto frames = SendOne(px, 2 + kH);
    EXPECT_EQ(Shown(), Rgb(px));
    EXPECT_EQ(Triple(frames), (Bytes{255, 255, 255}));

    // A frame without pixels is a black picture.
    PlaybackValues().showMode = kShowPlayback;
    PlaybackValues().screenOff = false;
    m_card.ClearFrames();
    EXPECT_EQ(m_receiver.OnFrame(0, nullptr, 0, 0, 0), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(2 + kH, 3000));
    EXPECT_EQ(Shown(), std::vector<uint32_t>(size_t(kW * kH), 0));
}

TEST_F(FrameReceiverNet, ThePointerIsDrawnRelativeToItsScreenWindow) {
    const auto px = Fixture();
    // Window 0 at (100, 50): the pointer at (110, 60) is at (10, 10) of its
    // picture, of which only the top rows lie inside the 8 rows.
    PlaybackValues().SetPointer(QPoint(110, 52));
    SendOne(px, 2 + kH);
    auto expected = px;
    DrawPointer(reinterpret_cast<uint8_t*>(expected.data()), kW, kH, 10, 2);
    EXPECT_EQ(Shown(), Rgb(expected));
    EXPECT_NE(expected, px);

    // Only the right columns left of the window; nothing at x = -24.
    PlaybackValues().SetPointer(QPoint(100 - 10, 50));
    SendOne(px, 2 + kH);
    expected = px;
    DrawPointer(reinterpret_cast<uint8_t*>(expected.data()), kW, kH, -10, 0);
    EXPECT_EQ(Shown(), Rgb(expected));
    for (QPoint away : {QPoint(100 - 24, 50), QPoint(100 + kW, 50), QPoint(5000, 5000)}) {
        PlaybackValues().SetPointer(away);
        SendOne(px, 2 + kH);
        EXPECT_EQ(Shown(), Rgb(px));
    }
    // The frame lent by the feeder is left alone; no overlay outside playback
    // or with the setting off.
    PlaybackValues().SetPointer(QPoint(110, 52));
    PlaybackValues().showMouse = false;
    SendOne(px, 2 + kH);
    EXPECT_EQ(Shown(), Rgb(px));
    EXPECT_EQ(px, Fixture());
}

// The hook sees what goes out: the pointer drawn in, and a picture blacked
// out by the screen-off flag as it was; never a frame without pixels or one
// refused.
TEST_F(FrameReceiverNet, TheCaptureHookSeesEachFrameWithPixels) {
    std::vector<std::pair<int32_t, std::vector<uint32_t>>> seen;
    m_receiver.SetCaptureHook([&](int32_t screen, const uint8_t* pixels, int32_t bytes) {
        const auto* p = reinterpret_cast<const uint32_t*>(pixels);
        seen.emplace_back(screen, std::vector<uint32_t>(p, p + bytes / 4));
    });
    const auto px = Fixture();
    PlaybackValues().SetPointer(QPoint(110, 52));
    SendOne(px, 2 + kH);
    auto drawn = px;
    DrawPointer(reinterpret_cast<uint8_t*>(drawn.data()), kW, kH, 10, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 0);
    EXPECT_EQ(seen[0].second, drawn);

    PlaybackValues().SetPointer(QPoint(-5000, -5000));
    PlaybackValues().screenOff = true;
    SendOne(px, 2 + kH);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].second, px);
    EXPECT_EQ(m_receiver.OnFrame(0, nullptr, 0, 0, 0), S_OK);
    PlaybackValues().screenOff = false;
    const std::vector<uint32_t> small(8 * 4, 0xFF0000FFu);
    EXPECT_EQ(m_receiver.OnFrame(1, reinterpret_cast<const uint8_t*>(small.data()), 8 * 4 * 4, 0, 0), S_OK);
    EXPECT_EQ(m_receiver.OnFrame(1, reinterpret_cast<const uint8_t*>(small.data()), 8 * 4 * 4 - 1, 0, 0),
              S_FALSE);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, 1);
    EXPECT_EQ(seen[2].second, small);

    m_receiver.SetCaptureHook({});
    SendOne(px, 2 + kH);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(FrameReceiverNet, RealTimeParametersGoWithTheParameterScreen) {
    CHWParamReceiver params;
    m_receiver.SetReceiverParams(&params);
    PlaybackValues().useRcvParam = false;
    const auto px = Fixture();
    auto frames = SendOne(px, 3 + kH);
    lt::SleepMs(100);
    frames = m_card.HostFrames();
    ASSERT_GT(frames.size(), size_t(2 + kH));
    EXPECT_EQ(frames[0].Type(), kParamFrame);
    EXPECT_EQ(frames[0].bytes[13], 0);  // the PC's parameters follow
    EXPECT_EQ(Shown(), Rgb(px));
    m_receiver.SetReceiverParams(nullptr);
}

TEST_F(FrameReceiverNet, RefusedFramesSendNothing) {
    const auto px = Fixture();
    const auto* bits = reinterpret_cast<const uint8_t*>(px.data());
    m_card.ClearFrames();
    // Short of the screen's picture, an unknown screen, a negative index.
    EXPECT_EQ(m_receiver.OnFrame(0, bits, kW * kH * 4 - 1, 0, 0), 1);
    EXPECT_EQ(m_receiver.OnFrame(2, bits, kW * kH * 4, 0, 0), 1);
    EXPECT_EQ(m_receiver.OnFrame(-1, bits, kW * kH * 4, 0, 0), 1);
    // While playback stops.
    PlaybackValues().stopping = true;
    EXPECT_EQ(m_receiver.OnFrame(0, bits, kW * kH * 4, 0, 0), 1);
    PlaybackValues().stopping = false;
    // The second screen takes its own, smaller size.
    EXPECT_EQ(m_receiver.OnFrame(1, bits, 8 * 4 * 4, 0, 0), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(4, 3000));
    lt::SleepMs(200);
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 4096, 8, 4, shown, why)) << why;
    EXPECT_EQ(shown, Rgb(std::vector<uint32_t>(px.begin(), px.begin() + 32)));
    for (const auto& f : m_card.HostFrames()) {
        if (f.Type() == kRowFrame) {
            EXPECT_GE(f.bytes[13] << 8 | f.bytes[14], 4096) << "a row of screen 1";
        }
    }
    // A sender that is not on Ethernet takes nothing.
    Zk4SenderStop();
    EXPECT_EQ(m_receiver.OnFrame(0, bits, kW * kH * 4, 0, 0), 1);
}

}  // namespace
