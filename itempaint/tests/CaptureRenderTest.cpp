// The capture-card renderer over the test capture SDK, read back under Xvfb.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "D3D.h"
#include "FakeSdk.h"
#include "framegrab/FrameGrab.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::FakeSdk;
using Log = std::vector<std::string>;

namespace {

// Runs during static initialisation, so the variable is set before main and before a test touches
// the SDK. The comma operator drops setenv's result and yields true; g_home exists only to give
// the call a place. The final 1 overwrites a value inherited from the shell.
const bool g_home = (setenv("LUMENTIDE_HOME", LT_FAKE_SDK_DIR, 1), true);

// W has to be even, because two neighbouring pixels share one U and one V; W / 2 = 8, used below
// as the narrower frame, is even too.
constexpr int W = 16, H = 8;

// Row 0 red (Y 82, U 80, V 255), the other rows blue (Y 35, U 255, V 105).
std::vector<uint8_t> RedTopRow(int w, int h) {
    std::vector<uint8_t> frame(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < w / 2; ++p) {
            // Four bytes Y U Y V carry two pixels, so a row takes 2 * w bytes. With w = 16, pair 3
            // of row 1 (pixels 6 and 7) starts at 32 + 12 = 44.
            uint8_t* q = &frame[size_t(y) * w * 2 + size_t(p) * 4];
            const bool red = y == 0;
            // Past the colour space's edges: any BT.601 rounding clamps them.
            q[0] = q[2] = red ? 82 : 35;
            q[1] = red ? 80 : 255;
            q[3] = red ? 255 : 105;
        }
    return frame;
}

// Counts from the moment of the call, so frames sent earlier don't shorten the wait. Gives up with
// false after ten seconds, which the callers turn into a failed test rather than a hang.
bool WaitFrames(int device, int more) {
    const int target = FakeSdk::Instance().FramesSent(device) + more;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FakeSdk::Instance().FramesSent(device) < target)
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

class CaptureRender : public ::testing::Test {
protected:
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_TRUE(FakeSdk::Instance().Loaded());
        FakeSdk::Instance().Reset(1);
        FakeSdk::Instance().SetDevice(0, 0, W, H, 120, 110, 100);
        ASSERT_EQ(m_d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, W, H, 0, 0, 0), S_OK);
        ASSERT_EQ(PrepareDeviceForPlayback(m_d3d), S_OK);
        ASSERT_EQ(m_d3d.GetDevice(m_device.Put()), S_OK);
        ASSERT_EQ(Prj_CreateItem(m_item.Put(), ITEM_CAPTURECARD), S_OK);
        m_item->ClearEffects();
        ASSERT_EQ(m_item->QueryInterface(IID_I10MoonnsVCSeries, m_face.PutVoid()), S_OK);
        // The values differ from one another, so that a setting sent to the wrong device property
        // shows up in the SDK's log.
        m_face->SetDeviceInputIndex(0);
        m_face->SetBrightness(50);
        m_face->SetContrast(60);
        m_face->SetSaturation(70);
        m_face->SetCaptureFrameRate(20);
    }
    void TearDown() override {
        // gtest calls this even when SetUp failed or skipped, and a test may have failed to make
        // the renderer or dropped it itself, hence the null check.
        if (m_render) m_render->Close();
    }
    HRESULT Make() {
        return CreateItemPaint(m_render.Put(), m_item.Get(), &m_d3d, nullptr, QRect(0, 0, W, H), 40.0f, 0, 1,
                               QString(), 1, nullptr);
    }
    // Clears to opaque black first, so a renderer that draws nothing can't pass on the pixels of
    // an earlier call. The result is W * H pixels, row after row from the top.
    std::vector<uint32_t> Draw() {
        m_d3d.Clear(0xFF000000);
        m_render->PrepareFrame();
        m_render->Render(0);
        return lt::testing::ReadTarget(m_device.Get(), W, H);
    }

    // Declared first so that it is destroyed last: the renderer is created with this object's
    // address.
    CD3D m_d3d;
    ComPtr<IGfxDevice> m_device;
    ComPtr<IItem> m_item;
    ComPtr<I10MoonnsVCSeries> m_face;
    ComPtr<IItemPaint> m_render;
};

TEST_F(CaptureRender, ShowsTheSourceUprightOnceItPlays) {
    FakeSdk::Instance().SetFrame(0, RedTopRow(W, H));
    ASSERT_EQ(Make(), S_OK);
    // Frames before the first Play have nowhere to go and are dropped.
    ASSERT_TRUE(WaitFrames(0, 5));
    ASSERT_EQ(m_render->Play(), S_OK);
    ASSERT_TRUE(WaitFrames(0, 5));
    const auto px = Draw();
    for (int x = 0; x < W; ++x) {
        EXPECT_EQ(px[x] & 0xFFFFFF, 0xFF0000u) << x;
        // (8 - 1) * 16 = 112 is the first pixel of the bottom row. Checking it as well as row 0
        // catches a picture drawn upside down; the mask leaves alpha out.
        EXPECT_EQ(px[(H - 1) * W + x] & 0xFFFFFF, 0x0000FFu) << x;
    }
    // A frame of another size leaves the picture as it was.
    DEVICE_INFO* info = C10MoonsVCDeviceClient::GetDeviceInfo(0);
    ASSERT_TRUE(info);
    FakeSdk::Instance().SetFrame(0, std::vector<uint8_t>(size_t(W / 2) * H * 2, 16));
    info->width = W / 2;
    ASSERT_TRUE(WaitFrames(0, 10));
    EXPECT_EQ(Draw(), px);
    info->width = W;
}

TEST_F(CaptureRender, SettingsGoToTheDevice) {
    ASSERT_EQ(Make(), S_OK);
    Log log = FakeSdk::Instance().TakeLog();
    // Only the last four calls matter here: colour properties 0, 1 and 2 in the order brightness,
    // contrast, saturation, then the frame rate.
    const Log tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (Log{"VCASetVidDeviceColor(0,0,50)", "VCASetVidDeviceColor(0,1,60)",
                         "VCASetVidDeviceColor(0,2,70)", "VCASetVidCapFrameRate(0,20,0)"}));
    // The edit is made on a clone with two values changed, but only Contrast is named in the
    // notification. So 65 must reach the device and the renderer's own item, while that item's
    // brightness stays at 50.
    ComPtr<IItem> edited;
    ASSERT_EQ(m_item->Clone(IID_IItem, edited.PutVoid()), S_OK);
    ComPtr<I10MoonnsVCSeries> face;
    ASSERT_EQ(edited->QueryInterface(IID_I10MoonnsVCSeries, face.PutVoid()), S_OK);
    face->SetContrast(65);
    face->SetBrightness(99);
    auto notify = m_render.As<IInstantNotify>();
    ASSERT_TRUE(notify);
    EXPECT_EQ(notify->Notify(edited.Get(), u"Contrast"), S_OK);
    EXPECT_EQ(FakeSdk::Instance().TakeLog(), (Log{"VCASetVidDeviceColor(0,1,65)"}));
    EXPECT_EQ(m_face->GetContrast(), 65);
    EXPECT_EQ(m_face->GetBrightness(), 50);
    // The last renderer's close closes the device.
    m_render->Close();
    m_render = nullptr;
    EXPECT_EQ(FakeSdk::Instance().TakeLog(),
              (Log{"VCAStopVideoCapture(0)", "VCACloseDevice(0)", "VCAUnInitSdk()"}));
}

TEST_F(CaptureRender, ADeviceThatCannotBeJoinedFailsTheRenderer) {
    // SetUp describes device 0 only, so index 3 has nothing behind it.
    m_face->SetDeviceInputIndex(3);
    EXPECT_EQ(Make(), E_FAIL);
    EXPECT_FALSE(m_render);
}

}  // namespace
