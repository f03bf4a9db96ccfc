// TV items over the fake capture devices (and the kernel's vivid driver when
// it is loaded), read back under Xvfb.
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "D3D.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltplatform/media/ChannelPlan.h"
#include "ltsupport/FakeCaptureDevice.h"
#include "ltsupport/GlDeviceTest.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using namespace lt::media;
using lt::ComPtr;
using lt::test::CFakeCaptureSystem;
using lt::test::PaintYuyvRow;
using lt::test::YuyvFrame;

namespace {

constexpr int W = 720, H = 576;
// Compared with the alpha masked off. It passes neither IsBlue nor IsRed, so it cannot be taken
// for a captured frame.
constexpr uint32_t kNoSignal = 0x507D7D;

CaptureInput Input(const char* name, int32_t connector, bool tuner = false) {
    return {name, connector, tuner, true};
}

CFakeCaptureSystem::SDevice TunerCard() {
    CFakeCaptureSystem::SDevice d;
    d.name = "Fake TV card";
    // The order matters: the routing test expects positions in this list, with the tuner at 0, the
    // first composite at 1 and S-Video at 3.
    d.inputs = {Input("Television", kConnTuner, true), Input("Composite 1", kConnComposite),
                Input("Composite 2", kConnComposite), Input("S-Video", kConnSVideo)};
    // YUYV takes two bytes per pixel, so 640 × 480 needs 614400 bytes and 720 × 576 needs 829440.
    d.formats = {{kFourccYUYV, 640, 480, 614400}, {kFourccYUYV, W, H, 829440}};
    return d;
}

// A card offering only 640 × 480, without a tuner.
CFakeCaptureSystem::SDevice VgaCard() {
    CFakeCaptureSystem::SDevice d;
    d.name = "Fake VGA capture";
    d.inputs = {Input("Composite", kConnComposite)};
    d.formats = {{kFourccYUYV, 640, 480, 614400}};
    return d;
}

// Wide limits leave room for rounding in the conversion from YUV to RGB. Blue is the low byte and
// red the third.
bool IsBlue(uint32_t p) {
    return (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60;
}
bool IsRed(uint32_t p) {
    return ((p >> 16) & 0xFF) > 128;
}

// Keeps the notices a renderer sends in order of arrival; a null text is stored as an empty
// string.
class Notices : public IRenderCallBacker {
public:
    HRESULT OnRenderEvent(int32_t type, const char16_t* text, int32_t parameter) override {
        events.push_back({type, text ? QString::fromUtf16(text) : QString(), parameter});
        return S_OK;
    }
    struct Event {
        int32_t type;
        QString text;
        int32_t parameter;
    };
    std::vector<Event> events;
};

// Puts the fake capture system in place of the current one for the length of a test. Renderers
// made through Make are also held in m_renders, so that TearDown can close those a test left open,
// including after a failed assertion.
class TVRender : public lt::test::GlDeviceTest {
protected:
    TVRender() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or fatal failure in the base's SetUp returns from that function alone, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        m_previous = SetTVCaptureSystem(&m_fake);
    }
    void TearDown() override {
        // Renderers are closed while the fake is still installed, and only then is the previous
        // system put back.
        for (auto& r : m_renders)
            if (r) r->Close();
        m_renders.clear();
        SetTVCaptureSystem(m_previous);
    }

    ComPtr<IItem> Item(int32_t video, int32_t source, int32_t channel, int32_t country, int32_t inputType) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_TV), S_OK);
        // The pixel checks need the plain picture, without an effect changing it.
        item->ClearEffects();
        ComPtr<ITV> tv;
        EXPECT_EQ(item->QueryInterface(IID_ITV, tv.PutVoid()), S_OK);
        tv->SetAudioDeviceIndex(-1);
        tv->SetVideoDeviceIndex(video);
        tv->SetDeviceSource(source);
        tv->SetChannel(channel);
        tv->SetCountryCode(country);
        tv->SetInputType(inputType);
        return item;
    }
    HRESULT Make(IItem* item, IItemPaint** out, IRenderCallBacker* callback = nullptr) {
        const HRESULT hr = CreateItemPaint(out, item, &m_d3d, nullptr, QRect(0, 0, W, H), 40.0f, 0, 1,
                                           QString(), 1, callback);
        // m_renders takes a reference of its own; the one returned in out stays with the caller.
        if (LT_SUCCEEDED(hr)) m_renders.emplace_back(*out);
        return hr;
    }
    ComPtr<IItemPaint> Make(IItem* item) {
        IItemPaint* r = nullptr;
        EXPECT_EQ(Make(item, &r), S_OK);
        // Adopt takes over the reference that creation returned, without adding another. After a
        // failure the result is null, which the tests check with ASSERT_TRUE.
        return ComPtr<IItemPaint>::Adopt(r);
    }
    // Empties the matching entry as well, so that TearDown does not close the renderer again. The
    // caller's pointer still keeps the object alive.
    void Close(IItemPaint* r) {
        r->Close();
        for (auto& p : m_renders)
            if (p.Get() == r) p = nullptr;
    }
    std::vector<uint32_t> Draw(IItemPaint* r) {
        // A renderer that draws nothing leaves black, which fails both the blue check and the
        // comparison with the no-signal colour.
        m_d3d.Clear(0xFF000000);
        r->PrepareFrame();
        r->Render(0);
        return lt::testing::ReadTarget(m_device.Get(), W, H);
    }
    // Draws until the picture passes the check (frames take a few device
    // periods to reach the texture).
    bool DrawsUntil(IItemPaint* r, const std::function<bool(const std::vector<uint32_t>&)>& check) {
        // Ten seconds is merely the limit for failing; a passing check returns at once.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (check(Draw(r))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static bool AllBlue(const std::vector<uint32_t>& px) { return std::all_of(px.begin(), px.end(), IsBlue); }
    // Edits a clone and sends that, so the caller's item keeps its values and each notice starts
    // from the same state. A renderer without IInstantNotify yields E_NOINTERFACE.
    HRESULT Notify(IItemPaint* r, IItem* item, const char16_t* name, const std::function<void(ITV*)>& edit) {
        ComPtr<IItem> edited;
        EXPECT_EQ(item->Clone(IID_IItem, edited.PutVoid()), S_OK);
        ComPtr<ITV> tv;
        EXPECT_EQ(edited->QueryInterface(IID_ITV, tv.PutVoid()), S_OK);
        edit(tv.Get());
        auto notify = ComPtr<IItemPaint>(r).As<IInstantNotify>();
        return notify ? notify->Notify(edited.Get(), name) : E_NOINTERFACE;
    }

    CFakeCaptureSystem m_fake;
    ICaptureSystem* m_previous = nullptr;
    std::vector<ComPtr<IItemPaint>> m_renders;
};

TEST_F(TVRender, ItemsOfTheSameDevicesShareOneCapture) {
    m_fake.SetDevices({TunerCard()});
    ComPtr<IItem> first = Item(0, kConnTuner, 6, 86, kTunerInputAntenna);
    ComPtr<IItemPaint> a = Make(first.Get());
    ASSERT_TRUE(a);
    // Opens counts all openings so far and OpenNow those still held. Together they tell a shared
    // capture from one that was closed and opened again.
    EXPECT_EQ(m_fake.Opens(0), 1);
    EXPECT_TRUE(m_fake.Streaming(0));
    EXPECT_EQ(m_fake.Standard(0), kStdPalD);
    EXPECT_EQ(m_fake.Format(0).width, W);
    EXPECT_EQ(m_fake.Format(0).height, H);
    // A new capture starts on cable whatever the item says: Z-1.
    EXPECT_EQ(m_fake.Frequency(0), 111250000u);
    // No frame yet: the no-signal colour.
    for (uint32_t p : Draw(a.Get())) ASSERT_EQ(p & 0xFFFFFF, kNoSignal);

    // The second item retunes the shared capture: DS-12 on the antenna.
    ComPtr<IItem> second = Item(0, kConnTuner, 12, 86, kTunerInputAntenna);
    ComPtr<IItemPaint> b = Make(second.Get());
    ASSERT_TRUE(b);
    EXPECT_EQ(m_fake.Opens(0), 1);
    EXPECT_EQ(m_fake.Frequency(0), ChannelFrequency(86, kTunerInputAntenna, 12));

    // The last three numbers are Y, U and V: 41, 240, 110 is blue and 82, 90, 240, used further
    // down, is red.
    m_fake.SetFrame(0, YuyvFrame(W, H, 41, 240, 110));
    EXPECT_TRUE(DrawsUntil(a.Get(), AllBlue));
    EXPECT_TRUE(DrawsUntil(b.Get(), AllBlue));

    // Closing the first keeps the second's picture and its capture running.
    Close(a.Get());
    EXPECT_EQ(m_fake.OpenNow(0), 1);
    EXPECT_TRUE(m_fake.Streaming(0));
    // The colour changes after the first renderer is closed, so the red picture must come from a
    // new frame and not from one left in the texture.
    m_fake.SetFrame(0, YuyvFrame(W, H, 82, 90, 240));
    EXPECT_TRUE(DrawsUntil(b.Get(), [](const auto& px) { return std::all_of(px.begin(), px.end(), IsRed); }));

    // A channel changed on the item goes to the capture.
    EXPECT_EQ(Notify(b.Get(), second.Get(), u"Channel", [](ITV* tv) { tv->SetChannel(13); }), S_OK);
    EXPECT_EQ(m_fake.Frequency(0), ChannelFrequency(86, kTunerInputAntenna, 13));

    Close(b.Get());
    EXPECT_EQ(m_fake.OpenNow(0), 0);
    // Still one opening in total: neither the second item nor the closing of the first made the
    // device open again.
    EXPECT_EQ(m_fake.Opens(0), 1);
}

TEST_F(TVRender, ACardWithoutTunerOfferingOnlyVgaIsForcedToPal) {
    m_fake.SetDevices({VgaCard()});
    ComPtr<IItemPaint> r = Make(Item(0, kConnComposite, 0, 86, 0).Get());
    ASSERT_TRUE(r);
    // The card lists 640 × 480 alone, yet the renderer has to set the PAL size: 720 × 576 × 2 =
    // 829440 bytes.
    const CaptureFormat f = m_fake.Format(0);
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.height, 576);
    EXPECT_EQ(f.sizeImage, 829440u);
    EXPECT_EQ(m_fake.Frequency(0), 0u);  // nothing to tune
    // Frames of the forced size fill the picture.
    m_fake.SetFrame(0, YuyvFrame(W, H, 41, 240, 110));
    EXPECT_TRUE(DrawsUntil(r.Get(), AllBlue));
    // A short frame is dropped, not read past its end.
    m_fake.SetFrame(0, std::vector<uint8_t>(1000, 200));
    // Waits for five more frames, so that the short one has been sent before the picture is looked
    // at.
    const int sent = m_fake.FramesSent(0);
    while (m_fake.FramesSent(0) < sent + 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(AllBlue(Draw(r.Get())));
}

TEST_F(TVRender, SourcesAreRoutedToTheirInputs) {
    m_fake.SetDevices({TunerCard()});
    ComPtr<IItem> item = Item(0, kConnSVideo, 1, 86, 0);
    ComPtr<IItemPaint> r = Make(item.Get());
    ASSERT_TRUE(r);
    // S-Video is the fourth of four inputs.
    EXPECT_EQ(m_fake.Input(0), 3);
    struct {
        int32_t source, input;
    } const cases[] = {{kConnComposite, 1}, {kConnTuner, 0}, {kConnSVideo, 3}, {kConnScart, 0}};
    // Composite goes to the first of the two composite inputs. The card has no SCART, which falls
    // back to input 0; it comes after S-Video so that the 0 is a real change and not left over
    // from the tuner.
    for (const auto& c : cases) {
        EXPECT_EQ(
            Notify(r.Get(), item.Get(), u"DeviceSource", [&](ITV* tv) { tv->SetDeviceSource(c.source); }),
            S_OK);
        EXPECT_EQ(m_fake.Input(0), c.input) << c.source;
    }
}

TEST_F(TVRender, TheFirstAndTheLastTwoLinesAreNotShown) {
    m_fake.SetDevices({VgaCard()});
    ComPtr<IItemPaint> r = Make(Item(0, kConnComposite, 0, 86, 0).Get());
    ASSERT_TRUE(r);
    std::vector<uint8_t> frame = YuyvFrame(W, H, 41, 240, 110);
    // Paints rows 0, 574 and 575 red in a blue frame, so a red pixel on screen means that a line
    // to be hidden was drawn.
    for (int row : {0, H - 2, H - 1}) PaintYuyvRow(frame, W, row, 82, 90, 240);
    m_fake.SetFrame(0, frame);
    std::vector<uint32_t> px;
    ASSERT_TRUE(DrawsUntil(r.Get(), [&](const auto& p) {
        // Keeps the very picture that passed, so the row checks look at the same pixels.
        px = p;
        return IsBlue(p[size_t(H / 2) * W]);
    }));
    for (int y = 0; y < H; ++y) ASSERT_FALSE(IsRed(px[size_t(y) * W + W / 2])) << "row " << y;
    // The edges must be blue and not just free of red: the remaining lines have to fill the target
    // without a border.
    EXPECT_TRUE(IsBlue(px[W / 2]));
    EXPECT_TRUE(IsBlue(px[size_t(H - 1) * W + W / 2]));
}

TEST_F(TVRender, NoVideoDeviceFailsWithANotice) {
    QTemporaryDir dir;
    QFile ini(dir.filePath("lang.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[String]\nIDS_OPEN_V_CAPTURE_ERROR=The video capture device cannot be opened\n");
    ini.close();
    // The notice takes its text from this file, by the key in the String section.
    SetItemPaintLanguagePath(ini.fileName());
    m_fake.SetDevices({});
    Notices notices;
    IItemPaint* r = nullptr;
    // With an empty device list even index 0 fails. The caller gets the error code and no
    // renderer, and the callback gets one notice.
    EXPECT_EQ(Make(Item(0, kConnTuner, 1, 86, 0).Get(), &r, &notices), LtCode(0xE0830303));
    EXPECT_FALSE(r);
    ASSERT_EQ(notices.events.size(), 1u);
    EXPECT_EQ(notices.events[0].type, 2);
    EXPECT_EQ(notices.events[0].text, QStringLiteral("The video capture device cannot be opened"));
    // An index past the devices fails too, and leaves nothing open.
    m_fake.SetDevices({TunerCard()});
    // With one card index 1 is the first invalid one. The count of 2 below includes the earlier
    // notice.
    EXPECT_LT(Make(Item(1, kConnTuner, 1, 86, 0).Get(), &r, &notices), 0);
    EXPECT_EQ(notices.events.size(), 2u);
    EXPECT_EQ(m_fake.OpenNow(0), 0);
    // The path is shared by the whole process and the temporary directory goes away with this
    // test.
    SetItemPaintLanguagePath(QString());
}

TEST_F(TVRender, VividShowsItsPicture) {
    // Takes the fake out so that the renderer uses real devices; TearDown puts back the earlier
    // system.
    SetTVCaptureSystem(nullptr);
    ICaptureSystem& v4l2 = V4l2CaptureSystem();
    int index = -1;
    const std::vector<std::string> nodes = v4l2.Devices();
    // Opens the nodes in turn up to the first whose name contains vivid. The handle d goes out of
    // scope before the renderer is made.
    for (size_t i = 0; i < nodes.size() && index < 0; ++i)
        if (auto d = v4l2.Open(int32_t(i)); d && d->Name().find("vivid") != std::string::npos) index = int(i);
    if (index < 0)
        GTEST_SKIP() << "no vivid capture node: the kernel's vivid module is not loaded (modprobe vivid)";
    ComPtr<IItemPaint> r = Make(Item(index, kConnTuner, 6, 86, 0).Get());
    ASSERT_TRUE(r);
    // One pixel off the no-signal colour is enough, as the test does not depend on what the driver
    // draws.
    EXPECT_TRUE(DrawsUntil(r.Get(), [](const auto& px) {
        return std::any_of(px.begin(), px.end(), [](uint32_t p) { return (p & 0xFFFFFF) != kNoSignal; });
    }));
}

}  // namespace
