// The capture-card page over the test capture SDK, named as the program
// folder's, on real capture items. FrameGrab reads the SDK's devices once per
// initialisation: every test sets them up and then opens and closes a
// client, which shuts the library down so that it reads them again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <atomic>
#include <cstdlib>

#include "FakeSdk.h"
#include "MediaPageKit.h"
#include "framegrab/FrameGrab.h"
#include "ltsupport/WaitFor.h"
#include "pages/FrameGrabDlg.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using lt::testing::FakeSdk;
using test::Control;

// Names the program folder before main() runs, then checks how the page ties together the device
// records, the capture item and the controls. Each test calls Devices() first, which resets the
// SDK, forces a new reading and makes a fresh container; Capture() then makes an item with the
// colours 10, 20 and 30, and Open() shows it. The SDK and its device list belong to the whole
// process and not to a test, so this order matters, and so does the place of the last test.
const bool g_home = (setenv("LUMENTIDE_HOME", LT_FAKE_SDK_DIR, 1), true);

// Codes that Devices() hands to the SDK. They are one lower than the item's own: an item stores 1
// for PAL and 2 for NTSC.
constexpr uint32_t kPal = 0, kNtsc = 1, kNoSignal = 2;

class CSubscriber : public IVidCapCallbacker {
public:
    explicit CSubscriber(int index) : m_index(index) {}
    long OnVideoFrame(int, int, uint8_t*, unsigned long) override {
        ++frames;
        return 0;
    }
    int GetDeviceIndex() override { return m_index; }
    // Atomic, so that the count can be read by the test while a streaming thread raises it.
    std::atomic<int> frames{0};

private:
    int m_index;
};

class CapturePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override { ASSERT_TRUE(g_home && FakeSdk::Instance().Loaded()); }
    // The SDK's devices by their field frequency, each with its own colours.
    void Devices(std::vector<uint32_t> frequencies) {
        FakeSdk& sdk = FakeSdk::Instance();
        sdk.Reset(int(frequencies.size()));
        // The width grows by 2 for each device, 352, 354, 356, so the size box tells which input
        // is shown. The colours 120, 110 and 100 differ from those of Capture(), so a slider's
        // value tells whether the device or the item filled it.
        for (size_t i = 0; i < frequencies.size(); ++i)
            sdk.SetDevice(int(i), frequencies[i], 352 + 2 * uint32_t(i), 288, 120, 110, 100);
        // The subscriber has to outlive the client, which is destroyed at the end of its own
        // braces, before the container is made.
        CSubscriber s(0);
        { C10MoonsVCDeviceClient again(&s); }
        m_pane = std::make_unique<CPropertiesContainer>();
    }
    ComPtr<IItem> Capture(int32_t input, int32_t standard) {
        ComPtr<IItem> item = test::NewItem(ITEM_CAPTURECARD);
        auto capture = item.As<I10MoonnsVCSeries>();
        capture->SetDeviceInputIndex(input);
        capture->SetVideoStandard(standard);
        capture->SetBrightness(10);
        capture->SetContrast(20);
        capture->SetSaturation(30);
        return item;
    }
    CFrameGrabDlg* Open(IItem* item) { return test::OpenPage<CFrameGrabDlg>(*m_pane, item); }
    template <class W>
    W* C(int id) {
        return Control<W>(m_pane->CurrentPage(), id);
    }
    QString Warning() { return C<QLabel>(CFrameGrabDlg::kWarning)->text(); }

    // Declared before m_pane, so the container is destroyed first and the window that records its
    // commits outlives it.
    test::CPreviewMainWindow main;
    std::unique_ptr<CPropertiesContainer> m_pane;
};

TEST_F(CapturePage, TheFirstInputWithASignalIsChosen) {
    Devices({kNoSignal, kPal, kNtsc});
    // Input 1 is the item's own and also the first one with a signal, as input 0 has none.
    ComPtr<IItem> item = Capture(1, 1);
    ASSERT_TRUE(Open(item.Get()));
    QComboBox* inputs = C<QComboBox>(CFrameGrabDlg::kInput);
    ASSERT_EQ(inputs->count(), 3);
    EXPECT_EQ(inputs->itemText(2), u"Input 3");
    EXPECT_EQ(inputs->currentIndex(), 1);
    EXPECT_EQ(Warning(), QString());
    // Input 1 is 352 + 2 * 1 = 354 wide. The size is the device's, so the box only displays it.
    EXPECT_EQ(C<QComboBox>(CFrameGrabDlg::kSize)->currentText(), u"354*288");
    EXPECT_FALSE(C<QComboBox>(CFrameGrabDlg::kSize)->isEnabled());
    EXPECT_EQ(C<QComboBox>(CFrameGrabDlg::kModel)->currentText(), u"10Moons VC Series");

    // The input without a signal warns in red and stays usable.
    test::Choose(inputs, 0);
    EXPECT_EQ(item.As<I10MoonnsVCSeries>()->GetDeviceInputIndex(), 0);
    EXPECT_EQ(Warning(), lt::ui::LoadLangString(QStringLiteral("IDD1571_WARNING_NOSIGNAL")));
    EXPECT_NE(Warning(), u"Not found");
    EXPECT_EQ(C<QLabel>(CFrameGrabDlg::kWarning)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(m_pane->CurrentPage()->isEnabled());
    EXPECT_EQ(C<QComboBox>(CFrameGrabDlg::kSize)->currentText(), u"352*288");
    // Opening the page and choosing another input leave one commit in all.
    EXPECT_EQ(main.commits.size(), 1u);
    test::Choose(inputs, 2);
    EXPECT_EQ(Warning(), QString());
    // The item was made with standard 1, PAL, while this device is NTSC: choosing an input takes
    // over the standard of its device.
    EXPECT_EQ(C<QComboBox>(CFrameGrabDlg::kStandard)->currentText(), u"NTSC") << "the device's standard";
}

TEST_F(CapturePage, WithoutASignalAnywhereTheFirstInputWarns) {
    Devices({kNoSignal, kNoSignal});
    ComPtr<IItem> item = Capture(0, 1);
    ASSERT_TRUE(Open(item.Get()));
    // No input is better than another here, so the page stays on the first and still shows the
    // warning.
    EXPECT_EQ(C<QComboBox>(CFrameGrabDlg::kInput)->currentIndex(), 0);
    EXPECT_EQ(Warning(), lt::ui::LoadLangString(QStringLiteral("IDD1571_WARNING_NOSIGNAL")));
}

TEST_F(CapturePage, DefaultColoursGoToTheDeviceAndTheItem) {
    Devices({kPal});
    ComPtr<IItem> item = Capture(0, 1);
    ASSERT_TRUE(Open(item.Get()));
    // The device has 120, so a 10 shows that opening reads the item.
    EXPECT_EQ(C<QSlider>(CFrameGrabDlg::kBrightness)->value(), 10) << "the item's own values";
    EXPECT_EQ(C<QLabel>(CFrameGrabDlg::kContrastText)->text(), u"20");
    C<QPushButton>(CFrameGrabDlg::kDefault)->click();
    const DEVICE_INFO* info = C10MoonsVCDeviceClient::GetDeviceInfo(0);
    // The defaults 80, 68 and 64 match neither the device's 120, 110, 100 nor the item's 10, 20,
    // 30. Finding them in the record, the item and the controls proves that the button wrote to
    // each.
    ASSERT_TRUE(info);
    EXPECT_EQ((std::vector<uint32_t>{info->brightness, info->contrast, info->saturation}),
              (std::vector<uint32_t>{80, 68, 64}));
    auto capture = item.As<I10MoonnsVCSeries>();
    EXPECT_EQ(
        (std::vector<int32_t>{capture->GetBrightness(), capture->GetContrast(), capture->GetSaturation()}),
        (std::vector<int32_t>{80, 68, 64}));
    EXPECT_EQ(C<QSlider>(CFrameGrabDlg::kSaturation)->value(), 64);
    EXPECT_EQ(C<QLabel>(CFrameGrabDlg::kBrightnessText)->text(), u"80");
    // Three values change, but they are committed together under one name.
    EXPECT_EQ(main.Names(), std::vector<QString>{QStringLiteral("AnyParam")});
}

TEST_F(CapturePage, StandardsAndRanges) {
    Devices({kPal, kPal});
    ComPtr<IItem> pal = Capture(0, 1);
    // Both items use input 0, a PAL device. This one is still shown as NTSC, because opening goes
    // by the item; only choosing an input goes by the device.
    ComPtr<IItem> ntsc = Capture(0, 2);
    ASSERT_TRUE(Open(pal.Get()));
    // These two pointers are used again after the second Open(), so the page must be the same
    // object then.
    QComboBox* standard = C<QComboBox>(CFrameGrabDlg::kStandard);
    QSlider* rate = C<QSlider>(CFrameGrabDlg::kFrameRate);
    EXPECT_EQ(standard->currentText(), u"PAL");
    EXPECT_EQ(rate->maximum(), 25);
    EXPECT_TRUE(rate->isHidden());
    ASSERT_TRUE(Open(ntsc.Get()));
    EXPECT_EQ(standard->currentText(), u"NTSC");
    EXPECT_EQ(rate->maximum(), 30);

    // Entry 0 stores standard 1, and the top of the frame rate drops from 30 to 25 with it.
    test::Choose(standard, 0);
    EXPECT_EQ(ntsc.As<I10MoonnsVCSeries>()->GetVideoStandard(), 1);
    EXPECT_EQ(rate->maximum(), 25);
    test::Choose(C<QComboBox>(CFrameGrabDlg::kInput), 1);
    QSlider* brightness = C<QSlider>(CFrameGrabDlg::kBrightness);
    EXPECT_EQ(brightness->minimum(), 0);
    EXPECT_EQ(brightness->maximum(), 255);
    EXPECT_EQ(brightness->value(), 120) << "the device's value";
    EXPECT_EQ(C<QSlider>(CFrameGrabDlg::kContrast)->minimum(), -128);
    // Choosing the standard commits under its name; choosing the input commits with an empty name.
    EXPECT_EQ(main.Names(), (std::vector<QString>{QStringLiteral("VideoStandard"), QString()}));
}

TEST_F(CapturePage, ColourSlidersReachTheStreamingDevice) {
    Devices({kPal, kPal});
    // Two bytes for each pixel, at the 354 by 288 that Devices() gives to input 1. Another size
    // would not fit that device.
    FakeSdk::Instance().SetFrame(1, std::vector<uint8_t>(354 * 288 * 2, 0x80));
    // Declared before the client, so the client is gone before the object that receives its
    // frames.
    CSubscriber viewer(1);
    C10MoonsVCDeviceClient client(&viewer);
    ASSERT_TRUE(lt::test::WaitFor([&] { return viewer.frames > 2; }, 10000)) << "the device streams";
    ComPtr<IItem> item = Capture(1, 1);
    ASSERT_TRUE(Open(item.Get()));
    ASSERT_EQ(C<QComboBox>(CFrameGrabDlg::kInput)->currentIndex(), 1);
    // Each row carries pointers to the field of the device record and to the getter of the item,
    // so one loop can follow a slider's value to both.
    struct {
        int slider, text, value;
        const char* name;
        uint32_t DEVICE_INFO::*field;
        int32_t (I10MoonnsVCSeries::*get)();
    } const cases[] = {
        {CFrameGrabDlg::kBrightness, CFrameGrabDlg::kBrightnessText, 120, "Brightness",
         &DEVICE_INFO::brightness, &I10MoonnsVCSeries::GetBrightness},
        {CFrameGrabDlg::kContrast, CFrameGrabDlg::kContrastText, 77, "Contrast", &DEVICE_INFO::contrast,
         &I10MoonnsVCSeries::GetContrast},
        {CFrameGrabDlg::kSaturation, CFrameGrabDlg::kSaturationText, 33, "Saturation",
         &DEVICE_INFO::saturation, &I10MoonnsVCSeries::GetSaturation},
    };
    auto capture = item.As<I10MoonnsVCSeries>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        C<QSlider>(c.slider)->setValue(c.value);
        EXPECT_EQ(client.GetDeviceInfo()->*c.field, uint32_t(c.value));
        EXPECT_EQ(((*capture).*c.get)(), c.value);
        EXPECT_EQ(C<QLabel>(c.text)->text(), QString::number(c.value));
        // The newest commit is the one this slider caused, so the rows do not depend on how many
        // came before.
        EXPECT_EQ(main.commits.back().name, QString::fromLatin1(c.name));
    }
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceInfo(0)->brightness, 120u) << "the other input keeps its own";
    // Counting from here proves that frames arrive after the changes; those seen earlier do not
    // help.
    const int seen = viewer.frames;
    EXPECT_TRUE(lt::test::WaitFor([&] { return viewer.frames > seen + 2; }, 10000)) << "frames go on";
}

TEST_F(CapturePage, DurationOnlyMarksTheProject) {
    Devices({kPal});
    ComPtr<IItem> item = Capture(0, 1);
    item->SetDuration(0);
    ASSERT_TRUE(Open(item.Get()));
    auto* duration = C<CTimeEdit>(CFrameGrabDlg::kDuration);
    // Selects the seconds, so the key 9 turns 0 into 9 seconds, which the item stores as 9000 ms.
    duration->SelS();
    QTest::keyClick(duration, Qt::Key_9);
    EXPECT_EQ(item->GetDuration(), 9000);
    EXPECT_EQ(main.projectChanges, 1);
    EXPECT_TRUE(main.commits.empty());
}

// Last: FrameGrab keeps an empty device list until the process ends.
TEST_F(CapturePage, WithoutADeviceThePageIsDisabled) {
    // Devices() ends with the library shut down, so the next reading comes after Reset(0) and
    // finds no device.
    Devices({kPal});
    FakeSdk::Instance().Reset(0);
    m_pane = std::make_unique<CPropertiesContainer>();
    ComPtr<IItem> item = Capture(0, 1);
    ASSERT_TRUE(Open(item.Get()));
    EXPECT_EQ(Warning(), lt::ui::LoadLangString(QStringLiteral("IDD1571_WARNING")));
    EXPECT_NE(Warning(), u"Not found");
    EXPECT_FALSE(m_pane->CurrentPage()->isEnabled());
    EXPECT_EQ(C<QComboBox>(CFrameGrabDlg::kInput)->count(), 0);
    // A disabled slider still takes a value set by code and emits its signal, so the page's
    // handler is reached without a device record.
    C<QSlider>(CFrameGrabDlg::kBrightness)->setValue(99);
    EXPECT_EQ(item.As<I10MoonnsVCSeries>()->GetBrightness(), 10) << "no device record: nothing changes";
    // Qt's click() does nothing on a disabled button, and a disabled page disables its children,
    // so no defaults are written.
    C<QPushButton>(CFrameGrabDlg::kDefault)->click();
    EXPECT_TRUE(main.commits.empty());
}

}  // namespace
}  // namespace lt::editor
