// The simple and advanced sending-card pages, the day-period table and the
// resolution page against the real engine on a pty pair, the sending card
// simulated at the far end, the test host answering the library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "EdidDecode.h"
#include "FakeCardPort.h"
#include "LibraryState.h"
#include "ReslutionSetDlg.h"
#include "SCSimpleDlg.h"
#include "SDayPeriodLum.h"
#include "SendCardHigh.h"
#include "SendCardLinkTest.h"
#include "SendCardModeDlg.h"
#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "Zk4ScreenSetup.h"
#include "lt/endian.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"

using namespace lt::screensetup;
using lt::test::SimFrame;
namespace fs = std::filesystem;

// LeakSanitizer looks this hook up by its plain C name at run time, hence the C linkage and the
// default visibility. Leaks whose stack passes through fontconfig are dropped from the report, and
// leaks elsewhere still count.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using Answer = lt::test::CSendingCardSimulator::CardAnswer;
using Bytes = std::vector<uint8_t>;

// Every text the pages show, as its own key.
const char* const kKeys[] = {"IDS_NOTXCARD",
                             "ScreenSetup_Custom",
                             "ScreenSetup_SendCardModeDlg_NoCom",
                             "ScreenSetup_PortAreaTooBig1",
                             "ScreenSetup_PortAreaTooBig2",
                             "ScreenSetup_DVI_TOO_HIGh_MIN_AREA",
                             "ScreenSetup_Commen_SendOK",
                             "ScreenSetup_Commen_SendFail",
                             "ScreenSetup_Commen_SendFail_Eraser",
                             "ScreenSetup_Commen_SendFail_Write",
                             "ScreenSetup_Commen_SendCardSetPara",
                             "ScreenSetup_Commen_Sending",
                             "ScreenSetup_Send_Failed",
                             "ScreenSetup_Succeess_Restart",
                             "ScreenSetup_Sendcard_SetTime_Failed_Tips",
                             "IDS_ScreenSetup_SendCardHigh_ReadTimeFailure",
                             "IDS_ScreenSetup_SendCardHigh_ReadTemperatureFailure",
                             "IDC_BGR_TYPE_WRITE_LOGO_TIPS",
                             "IDC_RGB_TYPE_WRITE_LOGO_TIPS",
                             "IDC_SCHIGH_WRITE_LOGO",
                             "IDC_SCHIGH_WRITE_LOGO_FAILED",
                             "IDC_SCHIGH_WRITE_LOGO_SUCCESS",
                             "IDS_TESTMODE_LOGO",
                             "IDS_TESTMODE_Off"};

// Builds the card's detection answer from zeroes, so the output areas and the take-out bytes stay
// 0 until a test fills them. The version goes to bytes 2 and 3, family and class to 80 and 81, the
// frame rate to 59.
Answer Card(uint8_t family, uint8_t cls, uint8_t major, uint8_t minor) {
    Answer a{};
    a[2] = major;
    a[3] = minor;
    a[80] = family;
    a[81] = cls;
    a[59] = 60;
    // A running clock: 2024-06-02 12:34:56, Sunday.
    const uint8_t clock[7] = {0x24, 0x06, 0x02, 0x12, 0x34, 0x56, 7};
    // The clock takes bytes 82 to 88 as packed decimal in the order year, month, day, hour,
    // minute, second, weekday. The seconds are therefore byte 87, which the clock reading test
    // changes.
    std::copy(std::begin(clock), std::end(clock), a.begin() + 82);
    return a;
}

// One output area in the record's order: row start, row height, column
// start, column length.
void PutArea(Answer& a, int port, uint16_t rowStart, uint16_t rowHeight, uint16_t colStart,
             uint16_t colLength) {
    // The port counts from 0 and each area takes eight bytes from byte 4, so port 2 starts at 4 +
    // 8 * 2 = 20. The values are little-endian: a height of 300 is stored as 44, 1.
    const uint16_t v[4] = {rowStart, rowHeight, colStart, colLength};
    for (int i = 0; i < 4; ++i) lt::WriteLE16(a.data() + 4 + 8 * port + 2 * i, v[i]);
}

template <class W>
W* Control(QWidget& page, int id) {
    // Hidden widgets are found too, so tests can check visibility. An id of 0 would match a widget
    // that has no id property, because an unset property converts to 0.
    for (W* w : page.findChildren<W*>())
        if (w->property(kControlIdProperty).toInt() == id) return w;
    // Callers that use the result directly rely on the id being present on that page and on the
    // control being of type W.
    return nullptr;
}

// The range is not checked: from + n must stay within the buffer. Tests therefore assert the size
// of a page that may not have been sent before they cut it.
Bytes Slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + long(from), b.begin() + long(from + n));
}

// The length test also covers the callers, which read bytes 2 and 3 after this returned true, in
// the same && expression.
bool IsSub(const SimFrame& f, uint8_t sub) {
    return f.bytes.size() > 4 && f.bytes[1] == sub;
}

// Runs f on the next modal dialog once it is up (polled: the code under
// test may turn nested event loops before it opens the dialog).
void OnModal(std::function<void(QDialog&)> f) {
    // Must be called before the code that opens the dialog, since that call blocks until the
    // dialog is closed. The timer polls until the active modal widget is a QDialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto* d = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        // Stopped before f runs, so that an event loop turned by f cannot enter this handler a
        // second time. The timer is inside its own signal here, so it is deleted later and not at
        // once.
        timer->stop();
        timer->deleteLater();
        f(*d);
    });
    timer->start();
}

constexpr char kAppName[] = "screensetup_sendcard_tests";

// Joins the simulated card, the test host and the scripted prompter to the real pages. A test
// calls Open with a card answer, changes fields or the global CurrentSendingCard, drives a page,
// and then reads the result from the simulator's frames or flash and from the prompter's messages.
// The pages look at the global card as they are built, so a test that changes it makes a new
// advanced dialog afterwards.
class SendCardPagesTest : public test::SendCardLinkTest {
protected:
    static void SetUpTestSuite() { test::MakeApplication(kAppName); }
    void SetUp() override {
        SendCardLinkTest::SetUp();
        // The base setup may skip or fail, and then there is nothing here to build on. The test
        // body does not run in either case.
        if (IsSkipped() || HasFatalFailure()) return;
        m_sim.SetDetectAnswer(Card('3', 1, 2, 0));

        // These two texts are formats that get numbers filled in, so they need real placeholders:
        // index 4 with step 4 shows "4/4". The other texts are given as their own key, which lets
        // a test compare a message with the key whatever the language.
        QByteArray lines("IDS_ScreenSetup_TakeoutStep=step %d\nIDS_ScreenSetup_TakeoutIndex=%d/%d\n");
        for (const char* key : kKeys) lines += QByteArray(key) + "=" + key + "\n";
        StartHost(lines);
    }
    void TearDown() override {
        // The fixed clock and the main window are global and one test points the latter at a
        // widget on its stack. Clearing them here works even when a failed assertion ended the
        // test early.
        SetLocalClock(nullptr);
        lt::MessageBus::SetMainWindow(nullptr);
        SendCardLinkTest::TearDown();
    }
    // The mode page with the card detected, and its simple page.
    void Open(const Answer& card) {
        // Set before the page is built, because building it starts the detection that reads this
        // answer.
        m_sim.SetDetectAnswer(card);
        m_mode = std::make_unique<CSendCardModeDlg>();
        ASSERT_TRUE(WaitDetected());
        m_simple = dynamic_cast<CSCSimpleDlg*>(m_mode->SimplePage());
        ASSERT_NE(m_simple, nullptr);
        ASSERT_EQ(CurrentSendingCardPort, 3);
        // Drops the frames of the opening detection, so that later counts and "nothing was sent"
        // checks see only what the test itself caused.
        m_sim.ClearFrames();
    }
    // True as soon as no worker runs, which also holds before one has started. A test that expects
    // a new detection has to see its frame first.
    bool WaitDetected() {
        return lt::test::WaitFor([&] { return !m_mode->IsWorkerRunning(); }, 15000);
    }
    // The dialog works on the simple page's own fields, so a test sets a frame rate or clock there
    // before calling this. Open must have run, as it sets m_simple.
    std::unique_ptr<CSendCardHigh> Advanced() {
        return std::make_unique<CSendCardHigh>(m_simple, m_simple->Fields());
    }
    // The parameter write's frames: page 1 (areas of output 1, frame rate,
    // take-out) and the pages of outputs 2 to 4.
    std::vector<Bytes> ParamPages() const {
        // A page that was not sent stays empty, so a check for the size of 262 also shows that it
        // was written. If a page is sent twice, the last one is kept.
        std::vector<Bytes> pages(4);
        for (const SimFrame& f : m_sim.Frames(SimFrame::kFlash)) {
            if (!IsSub(f, 0x85) || (f.bytes[2] & 0x0F) != 5) continue;
            // Byte 3 is the page number: 0 is the first page, and 4, 5 and 6 become index 1, 2 and
            // 3 for outputs 2 to 4. Numbers outside the range are passed over by the next line.
            const int at = f.bytes[3] == 0 ? 0 : f.bytes[3] - 3;
            if (at >= 0 && at < 4) pages[size_t(at)] = f.bytes;
        }
        return pages;
    }
    // Byte 4 holds the subcommand and the data starts at byte 7, which is why shorter frames are
    // left out. Subcommand 2 carries a clock and 3 a test pattern.
    std::vector<Bytes> Commands99(uint8_t sub) const {
        std::vector<Bytes> out;
        for (const SimFrame& f : m_sim.Frames(SimFrame::kCommand99))
            if (f.bytes.size() > 7 && f.bytes[4] == sub) out.push_back(f.bytes);
        return out;
    }
    size_t Detections() const {
        size_t n = 0;
        for (const SimFrame& f : m_sim.Frames(SimFrame::kFlash)) n += IsSub(f, 0x44) && f.bytes[2] == 0;
        return n;
    }
    // Counts frames with either code. Tests use it to tell which pair of erase codes a firmware is
    // given: for versions 1.10 and 1.30 they expect 0xED or 0x66 and neither 0x23 nor 0x67.
    size_t Erases(uint8_t standard, uint8_t extended) const {
        size_t n = 0;
        for (const SimFrame& f : m_sim.Frames(SimFrame::kFlash))
            n += IsSub(f, standard) || IsSub(f, extended);
        return n;
    }
    // The three colour parts differ, so the stored bytes reveal their order. The size is part of
    // the file name, which keeps the pictures of one test apart.
    QString WritePicture(int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        const QString path = m_host.Folder() + QString::asprintf("/logo%dx%d.png", width, height);
        // EXPECT and not ASSERT, because the fatal form returns without a value and so works only
        // in void functions.
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Declared before the pages, so it is destroyed after them and is still there while they go
    // down.
    lt::test::CScriptedPrompter m_prompter;
    std::unique_ptr<CSendCardModeDlg> m_mode;
    CSCSimpleDlg* m_simple = nullptr;
};

}  // namespace

TEST_F(SendCardPagesTest, SimplePageWritesItsAreasAndIsDetectedAgain) {
    Answer card = Card('3', 1, 2, 0);
    PutArea(card, 0, 0, 300, 0, 1000);  // no preset: custom
    PutArea(card, 1, 300, 200, 0, 1000);
    PutArea(card, 2, 500, 100, 8, 900);
    // Differs from the 60 that Card puts in, so the 30 found in the written page must come from
    // this card's answer.
    card[59] = 30;
    const uint8_t takeOut[5] = {1, 2, 1, 3, 2};
    std::copy(std::begin(takeOut), std::end(takeOut), card.begin() + 104);
    Open(card);
    EXPECT_EQ(m_simple->Fields().layout, kCustomLayout);
    EXPECT_FALSE(Control<QLineEdit>(*m_simple, 1024)->isReadOnly());
    EXPECT_FALSE(Control<QLabel>(*m_simple, CSCSimpleDlg::kPort3Label)->isHidden());

    ASSERT_EQ(m_simple->SendButton(), S_OK);
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_Commen_SendOK"));
    const std::vector<Bytes> pages = ParamPages();
    ASSERT_EQ(pages[0].size(), 262u);
    EXPECT_EQ(pages[0][12], 30);
    // Output 1 in the card's order, then the take-out bytes.
    EXPECT_EQ(Slice(pages[0], 21, 8), (Bytes{0, 0, 44, 1, 0, 0, 0xE8, 3}));
    // The five take-out bytes follow output 1 directly and come back exactly as the card reported
    // them at bytes 104 to 108.
    EXPECT_EQ(Slice(pages[0], 29, 5), (Bytes{1, 2, 1, 3, 2}));
    // Index 2 is output 3, whose area starts at byte 5 of its page: 500 is 0xF4, 1 and 900 is
    // 0x84, 3.
    EXPECT_EQ(Slice(pages[2], 5, 8), (Bytes{0xF4, 1, 100, 0, 8, 0, 0x84, 3}));
    // The mode page asks the card what it took.
    EXPECT_TRUE(lt::test::WaitFor([&] { return Detections() > 0; }, 10000));
    // Comes after the wait for a detection frame, since on its own it would also pass if the
    // worker had not started yet.
    EXPECT_TRUE(WaitDetected());
}

TEST_F(SendCardPagesTest, SimplePageRefusalsSendNothing) {
    Open(Card('3', 1, 2, 0));
    // The custom layout with output 1 one row over its bandwidth.
    Control<QComboBox>(*m_simple, CSCSimpleDlg::kLayoutCombo)->setCurrentIndex(kCustomLayout);
    Control<QLineEdit>(*m_simple, 1007)->setText(QStringLiteral("1024"));
    // 1024 by 641 makes 656384 pixels, while 640 rows would make 655360, the most that output 1
    // takes at the card's 60 frames.
    Control<QLineEdit>(*m_simple, 1008)->setText(QStringLiteral("641"));
    EXPECT_EQ(m_simple->SendButton(), -1);
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_PortAreaTooBig1"));

    m_host.SetAnswer("AskAdminPassword", -1);
    EXPECT_LT(m_simple->SendButton(), 0);
    CurrentSendingCardPort = 0;
    EXPECT_LT(m_simple->SendButton(), 0);
    // The missing port is what gets told although output 1 is still too large.
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_SendCardModeDlg_NoCom"));
    EXPECT_TRUE(m_sim.Frames(SimFrame::kFlash).empty());
}

TEST_F(SendCardPagesTest, SimplePageTellsWhichStepFailed) {
    Open(Card('3', 1, 2, 0));
    struct Case {
        uint8_t sub, page;
        const char* text;
    } cases[] = {{0x23, 0, "ScreenSetup_Commen_SendFail_Eraser"},
                 {0x85, 0, "ScreenSetup_Commen_SendFail_Write"}};
    for (const Case& c : cases) {
        // Withholds the card's reply to one step on block 5, page 0: first the erase, then the
        // write. The text then has to name that step.
        m_sim.AddFault(
            [c](const SimFrame& f) { return IsSub(f, c.sub) && f.bytes[2] == 5 && f.bytes[3] == c.page; },
            lt::test::SimFault::kWithhold, -1);
        EXPECT_LT(m_simple->SendButton(), 0);
        EXPECT_EQ(m_prompter.Messages().last(), QString::fromLatin1(c.text));
        // Without this the erase fault would still hold in the second case, and the failed erase
        // would be told in place of the failed write.
        m_sim.ClearFaults();
        ASSERT_TRUE(WaitDetected());
    }
}

TEST_F(SendCardPagesTest, AdvancedDialogByCard) {
    Open(Card('3', 1, 1, 12));
    {
        auto high = Advanced();
        // Bits 0 to 7 and 9 to 12 are set; bit 8 is the only gap.
        EXPECT_EQ(high->Mask(), 0x1EFFu);
        EXPECT_FALSE(high->IsCompact());
        EXPECT_FALSE(Control<QCheckBox>(*high, CSendCardHigh::kTakeOut)->isHidden());
        EXPECT_EQ(Control<QComboBox>(*high, CSendCardHigh::kTestPattern)->count(), 16);
        EXPECT_FALSE(Control<QPushButton>(*high, CSendCardHigh::kSetClock)->isHidden());
    }
    // A rate of 120 is not in the list, so the box has to show no selection instead of a wrong
    // one.
    m_simple->Fields().frameRate = 120;
    CurrentSendingCard.bytes[81] = 3;
    {
        auto high = Advanced();
        EXPECT_EQ(Control<QComboBox>(*high, CSendCardHigh::kFrameRate)->currentIndex(), -1);
        QComboBox* patterns = Control<QComboBox>(*high, CSendCardHigh::kTestPattern);
        // One less than the 16 of the class 1 card: the logo pattern is gone, together with the
        // logo button.
        ASSERT_EQ(patterns->count(), 15);
        EXPECT_EQ(patterns->findText(QStringLiteral("IDS_TESTMODE_LOGO")), -1);
        EXPECT_TRUE(Control<QPushButton>(*high, CSendCardHigh::kLogo)->isHidden());
        EXPECT_TRUE(Control<QCheckBox>(*high, CSendCardHigh::kTakeOut)->isHidden());
        high->ChooseTestPattern(4);
        const std::vector<Bytes> sent = Commands99(3);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][7], 4);
    }
    // Family '2' with class 0 gets the compact dialog: narrower, with take-out and rotation
    // disabled and the pattern box both empty and hidden.
    CurrentSendingCard.bytes[80] = '2';
    CurrentSendingCard.bytes[81] = 0;
    auto high = Advanced();
    EXPECT_TRUE(high->IsCompact());
    EXPECT_LT(high->width(), 780);
    EXPECT_FALSE(Control<QCheckBox>(*high, CSendCardHigh::kTakeOut)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(*high, CSendCardHigh::kRotate)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(*high, CSendCardHigh::kTestPattern)->count(), 0);
    EXPECT_TRUE(Control<QComboBox>(*high, CSendCardHigh::kTestPattern)->isHidden());
}

TEST_F(SendCardPagesTest, AdvancedSendHandsTheCardZeroBasedIndexes) {
    Answer card = Card('3', 1, 1, 12);
    card[104] = 1;  // take-out on
    Open(card);
    auto high = Advanced();
    QLineEdit* step = Control<QLineEdit>(*high, CSendCardHigh::kHStep);
    QLineEdit* index = Control<QLineEdit>(*high, CSendCardHigh::kHIndex);
    step->setText(QStringLiteral("1"));
    // Setting text from code does not emit editingFinished, so the signal is sent by hand to run
    // the check. A step of 1 is raised to the minimum of 2.
    emit step->editingFinished();
    EXPECT_EQ(step->text(), QStringLiteral("2"));
    step->setText(QStringLiteral("4"));
    index->setText(QStringLiteral("5"));
    // The index is held against the text now in the step field: 5 with a step of 4 comes down to
    // 4.
    emit index->editingFinished();
    EXPECT_EQ(index->text(), QStringLiteral("4"));
    EXPECT_EQ(Control<QLabel>(*high, CSendCardHigh::kIndexHint)->text(), QStringLiteral("4/4"));
    high->Send();
    const std::vector<Bytes> pages = ParamPages();
    ASSERT_EQ(pages[0].size(), 262u);
    // The page shows the index from 1 and the card counts from 0, so 4 is written as 3.
    EXPECT_EQ(Slice(pages[0], 29, 3), (Bytes{1, 4, 3}));
    EXPECT_TRUE(WaitDetected());
}

TEST_F(SendCardPagesTest, FactoryResetWritesDefaultsAndSwitchesTheDisplayOn) {
    Open(Card('3', 1, 2, 0));
    QWidget main;
    std::vector<intptr_t> displayOn;
    lt::MessageBus::Listen(&main, [&](uint32_t m, uintptr_t, intptr_t l) -> intptr_t {
        if (m == kMsgDisplayOn) displayOn.push_back(l);
        return 0;
    });
    lt::MessageBus::SetMainWindow(&main);
    // Switched on beforehand, so that finding it off at the end proves the reset did it.
    m_host.Config().SetUseColorTempture(1);
    auto high = Advanced();
    high->FactoryReset();

    const Bytes resolution = m_sim.ReadFlash(0, 0x70000, 256);
    // Width and height are stored high byte first here, unlike the output areas: 0x0780 is 1920
    // and 0x0438 is 1080. The EDID fills the second half of the block.
    EXPECT_EQ(Slice(resolution, 0, 5), (Bytes{0x01, 0x07, 0x80, 0x04, 0x38}));
    EXPECT_TRUE(std::all_of(resolution.begin() + 5, resolution.begin() + 128, [](uint8_t b) { return !b; }));
    EXPECT_EQ(lt::test::EdidDecodedSize(resolution.data() + 128), QSize(1920, 1080));
    EXPECT_EQ(m_sim.ReadFlash(0, 0x30000, 7), (Bytes{0xFF, 0xFE, 0xFE, 0xFF, 0xFF, 0x19, 0x64}));
    const std::vector<Bytes> pages = ParamPages();
    ASSERT_EQ(pages[3].size(), 262u);
    EXPECT_EQ(pages[0][12], 60);
    EXPECT_EQ(Slice(pages[0], 21, 8), (Bytes{0, 0, 0x40, 1, 0, 0, 0x80, 7}));
    // Output 1 takes 320 rows, and output 4 starts at row 960, which is 3 * 320. That leaves it
    // 1080 - 960 = 120 rows at the full width of 1920.
    EXPECT_EQ(Slice(pages[3], 5, 8), (Bytes{0xC0, 3, 120, 0, 0, 0, 0x80, 7}));
    EXPECT_EQ(displayOn, std::vector<intptr_t>{1});
    EXPECT_EQ(m_host.Config().GetColorTempture(), 6500);
    EXPECT_FALSE(m_host.Config().IsUseColorTempture());
    EXPECT_EQ(m_host.Config().GetGlobalBrightness(), 100);
    EXPECT_TRUE(m_prompter.Messages().isEmpty());
    EXPECT_TRUE(WaitDetected());
}

TEST_F(SendCardPagesTest, FactoryResetOfAnOldCardTellsAFailedWrite) {
    Open(Card('3', 1, 1, 5));
    // Byte 2 is the upper address byte, so 3 hits the writes to the block at 0x30000 and leaves
    // the parameter block 5 alone.
    m_sim.AddFault([](const SimFrame& f) { return IsSub(f, 0x85) && f.bytes[2] == 3; },
                   lt::test::SimFault::kWithhold, -1);
    auto high = Advanced();
    high->FactoryReset();
    // Every step still ran: the parameter block carries the two-area layout.
    const std::vector<Bytes> pages = ParamPages();
    ASSERT_EQ(pages[0].size(), 262u);
    // 512 rows by 1280 columns for output 1, half of a 1280x1024 picture.
    EXPECT_EQ(Slice(pages[0], 21, 8), (Bytes{0, 0, 0, 2, 0, 0, 0, 5}));
    EXPECT_EQ(m_prompter.Messages(), QStringList{QStringLiteral("ScreenSetup_Commen_SendFail")});
    EXPECT_TRUE(WaitDetected());
}

TEST_F(SendCardPagesTest, ClockSetChecksAndResetOnOpening) {
    Open(Card('3', 1, 2, 0));
    SetLocalClock([] { return QDateTime(QDate(2024, 6, 2), QTime(12, 34, 56)); });
    {
        auto high = Advanced();
        EXPECT_TRUE(Commands99(2).empty());  // a running clock is left alone
        high->SyncClock();
        ASSERT_EQ(Commands99(2).size(), 1u);
        EXPECT_EQ(Slice(Commands99(2)[0], 7, 7), (Bytes{0x24, 0x06, 0x02, 0x12, 0x34, 0x56, 0x07}));
        EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_Commen_SendOK"));
        Control<QDateEdit>(*high, CSendCardHigh::kDate)->setDate(QDate(1999, 12, 31));
        high->SetClock();
        EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_Sendcard_SetTime_Failed_Tips"));
        // Still the one command from SyncClock: the year 1999 is refused before anything goes to
        // the card.
        EXPECT_EQ(Commands99(2).size(), 1u);
    }
    m_sim.ClearFrames();
    // 30 February has a usable month, so the clock is not reset. The day shown is brought down to
    // the last of that month, 28 in 2013.
    m_simple->Fields().clock = {0x13, 0x02, 0x30, 0x08, 0x15, 0x00, 3};
    {
        auto high = Advanced();
        EXPECT_TRUE(Commands99(2).empty());
        EXPECT_EQ(Control<QDateEdit>(*high, CSendCardHigh::kDate)->date(), QDate(2013, 2, 28));
    }
    // Month 0 is no date at all. Opening the dialog then sets the card to 2000-01-01 00:00:00, and
    // the date field follows.
    m_simple->Fields().clock = {0x24, 0x00, 0x01, 0, 0, 0, 1};
    auto high = Advanced();
    ASSERT_EQ(Commands99(2).size(), 1u);
    EXPECT_EQ(Slice(Commands99(2)[0], 7, 7), (Bytes{0, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Control<QDateEdit>(*high, CSendCardHigh::kDate)->date(), QDate(2000, 1, 1));
}

TEST_F(SendCardPagesTest, ClockAndSensorsAreReadFromTheCard) {
    Open(Card('3', 1, 2, 0));
    auto high = Advanced();
    Answer card = Card('3', 1, 2, 0);
    card[98] = 25;
    card[99] = 5;
    card[110] = 40;
    card[111] = 2;
    card[87] = 0x07;  // seconds
    // Changed only after the dialog was built, so the values shown below must come from a new
    // question to the card. Whole and tenth parts are separate bytes: 25 and 5 give 25.5.
    m_sim.SetDetectAnswer(card);
    high->ReadTemperature();
    high->ReadHumidity();
    high->ReadClock();
    EXPECT_EQ(Control<QLabel>(*high, CSendCardHigh::kTemperature)->text(), QStringLiteral(u"25.5 ℃"));
    EXPECT_EQ(Control<QLabel>(*high, CSendCardHigh::kHumidity)->text(), QStringLiteral("40.2 %RH"));
    EXPECT_EQ(Control<QTimeEdit>(*high, CSendCardHigh::kTime)->time(), QTime(12, 34, 7));
    EXPECT_TRUE(m_prompter.Messages().isEmpty());

    // Clock and sensors come with the detection answer, so withholding the reply to 0x44 makes
    // these readings fail. A failed humidity reading is told with the temperature text.
    m_sim.AddFault([](const SimFrame& f) { return IsSub(f, 0x44); }, lt::test::SimFault::kWithhold, -1);
    high->ReadClock();
    high->ReadHumidity();
    EXPECT_EQ(m_prompter.Messages(),
              (QStringList{QStringLiteral("IDS_ScreenSetup_SendCardHigh_ReadTimeFailure"),
                           QStringLiteral("IDS_ScreenSetup_SendCardHigh_ReadTemperatureFailure")}));
}

TEST_F(SendCardPagesTest, LogoBlocksByFirmware) {
    Open(Card('3', 1, 1, 30));
    {
        auto high = Advanced();
        m_prompter.ScriptFiles({WritePicture(64, 32)});
        high->WriteLogo();
        EXPECT_EQ(m_prompter.Messages(), QStringList{QStringLiteral("IDC_SCHIGH_WRITE_LOGO_SUCCESS")});
        EXPECT_GT(Erases(0xED, 0x66), 0u);
        EXPECT_EQ(Erases(0x23, 0x67), 0u);
        const Bytes block = m_sim.ReadFlash(0, 0x200000, 0x2010);
        // A 64 by 32 picture: width 0x40, height 0x20, and 0x30 = 48, which is the row length of
        // 64 * 3 = 192 bytes divided by 4. The pixels start at byte 16.
        EXPECT_EQ(Slice(block, 0, 4), (Bytes{0x01, 0x40, 0x20, 0x30}));
        EXPECT_EQ(Slice(block, 16, 3), (Bytes{30, 20, 10}));  // blue, green, red
        EXPECT_EQ(m_prompter.Requests()[0].file.filter,
                  QStringLiteral("Photo File(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|All File(*.*)|*.*||"));
    }
    // From version 1.30 to 2.0 the stored colour order turns round. The dialog is made anew to
    // work with the changed card.
    CurrentSendingCard.bytes[2] = 2;
    CurrentSendingCard.bytes[3] = 0;
    auto high = Advanced();
    m_prompter.ScriptFiles({WritePicture(60, 10)});
    high->WriteLogo();
    Bytes block = m_sim.ReadFlash(0, 0x200000, 0x2010);
    EXPECT_EQ(Slice(block, 0, 4), (Bytes{0x01, 0x3C, 0x0A, 0x30}));
    EXPECT_EQ(Slice(block, 16, 3), (Bytes{10, 20, 30}));  // red, green, blue
    // Rows are padded to a width that is a multiple of 8: 60 becomes 64, so 180 bytes of pixels
    // are followed by 12 zeroes. The header keeps the real width of 60 but takes the row length of
    // 64.
    EXPECT_EQ(Slice(block, 16 + 60 * 3, 12), Bytes(12, 0));

    // Too large: asked, and Cancel writes nothing.
    m_sim.ClearFrames();
    m_prompter.ScriptFiles({WritePicture(100, 40)});
    high->WriteLogo();
    EXPECT_EQ(m_prompter.Requests().back().text, QStringLiteral("IDC_RGB_TYPE_WRITE_LOGO_TIPS"));
    EXPECT_TRUE(m_sim.Frames(SimFrame::kFlash).empty());

    // Too wide for its width byte: asked, and scaled to fit it.
    m_prompter.ScriptFiles({WritePicture(300, 2)});
    m_prompter.ScriptAsk(kPromptOk);
    high->WriteLogo();
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("IDC_SCHIGH_WRITE_LOGO_SUCCESS"));
    block = m_sim.ReadFlash(0, 0x200000, 4);
    EXPECT_LE(block[1], 255);
    EXPECT_GE(block[1], 200);
    EXPECT_EQ(block[1] % 8, 0);
    // With the width a multiple of 8 no padding is needed; a width of 248, for example, gives 248
    // * 3 / 4 = 186.
    EXPECT_EQ(block[3], uint8_t(block[1] * 3 / 4));
}

TEST_F(SendCardPagesTest, DayPeriodTableIsReadEditedAndWritten) {
    Open(Card('3', 3, 2, 0));
    Bytes table(256, 0);
    // After two leading bytes, the second being the count, each row has a brightness, an hour and
    // a minute, the times in packed decimal. 0x20, 0x00 is 20:00.
    const uint8_t rows[] = {'3', 3, 128, 0x00, 0x00, 255, 0x08, 0x00, 26, 0x20, 0x00};
    std::copy(std::begin(rows), std::end(rows), table.begin());
    m_sim.ProgramFlash(0, 0x260000, table);  // over erased flash
    auto high = Advanced();
    QSize size;
    QStringList rowsShown;
    OnModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<CSDayPeriodLum&>(d);
        size = dialog.size();
        for (int k = 0; k < 3; ++k)
            rowsShown << dialog.StartPicker(k)->time().toString(QStringLiteral("HH:mm"));
        // The end of one row is the start of the next, so this moves the third row's start from
        // 20:00 to 18:00.
        dialog.EndPicker(1)->setTime(QTime(18, 0));
        dialog.BrightEdit(2)->setText(QStringLiteral("50"));
        dialog.accept();
    });
    high->DayPeriod();
    EXPECT_EQ(size, QSize(440, 295));
    EXPECT_EQ(rowsShown, (QStringList{"00:00", "08:00", "20:00"}));
    const Bytes written = m_sim.ReadFlash(0, 0x260000, 256);
    // Only the third row has changed: 50 percent of 255 rounds to 128, and its start is now 0x18,
    // 0x00.
    EXPECT_EQ(Slice(written, 0, 11), (Bytes{'3', 3, 128, 0x00, 0x00, 255, 0x08, 0x00, 128, 0x18, 0x00}));
    EXPECT_TRUE(std::all_of(written.begin() + 11, written.end(), [](uint8_t b) { return !b; }));
    EXPECT_TRUE(m_prompter.Messages().isEmpty());

    // A write the card does not take is told, not passed over.
    m_sim.AddFault([](const SimFrame& f) { return (IsSub(f, 0x77) || IsSub(f, 0x67)) && f.bytes[3] == 0x26; },
                   lt::test::SimFault::kWithhold, -1);
    OnModal([](QDialog& d) {
        d.accept();
        if (d.isVisible()) d.reject();  // a refused table must not hang the test
    });
    high->DayPeriod();
    EXPECT_EQ(m_prompter.Messages(), QStringList{QStringLiteral("ScreenSetup_Commen_SendFail")});
}

TEST(DayPeriodDialog, RowsChecksAndCounts) {
    // A plain test without the fixture, so it has to set up the application itself before any
    // widget is made.
    test::MakeApplication(kAppName);
    SDayPeriodTable t;
    t.enabled = 1;
    t.count = 5;
    for (int i = 0; i < 5; ++i) t.entries[size_t(i)] = {uint8_t(50 + i), uint8_t(4 * i), 0};
    lt::test::CScriptedPrompter prompter;
    CSDayPeriodLum dialog(t);
    EXPECT_FALSE(dialog.EndPicker(3)->isHidden());
    // The last row runs to the end of the day and has no end to edit.
    EXPECT_TRUE(dialog.EndPicker(4)->isHidden());
    dialog.CountCombo()->setCurrentIndex(2);
    // Changing the index from code does not emit activated, so the signal is sent by hand. Index 2
    // stands for three rows.
    emit dialog.CountCombo()->activated(2);
    EXPECT_EQ(dialog.size(), QSize(440, 295));
    EXPECT_TRUE(dialog.BrightEdit(3)->isHidden());
    dialog.CountCombo()->setCurrentIndex(4);
    emit dialog.CountCombo()->activated(4);
    EXPECT_FALSE(dialog.BrightEdit(4)->isHidden());
    // Rows hidden by the smaller count keep their values: the fifth still starts at 16:00 and has
    // its brightness of 54.
    EXPECT_EQ(dialog.Table().entries[4].hour, 16);
    EXPECT_EQ(dialog.BrightEdit(4)->text(), QString::number(PercentOfBrightness(54)));

    dialog.EndPicker(0)->setTime(QTime(0, 0));  // row 2 starts where row 1 does
    dialog.accept();
    EXPECT_EQ(prompter.Messages().last(), QStringLiteral(u"时间输入错误，请重新输入"));
    dialog.EndPicker(0)->setTime(QTime(2, 0));
    dialog.BrightEdit(1)->setText(QStringLiteral("0"));
    dialog.accept();
    EXPECT_EQ(prompter.Messages().last(), QStringLiteral(u"请确认是否输入了亮度"));
    EXPECT_EQ(dialog.result(), 0);
    dialog.BrightEdit(1)->setText(QStringLiteral("101"));
    // 101 is limited to 100 percent, which is 255 in the table.
    EXPECT_EQ(dialog.Table().entries[1].brightness, 255);
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

    CSDayPeriodLum none(SDayPeriodTable{});
    // An empty table still gives one row, and it stays switched off.
    EXPECT_EQ(none.Table().count, 1);
    EXPECT_EQ(none.Table().enabled, 0);
    EXPECT_FALSE(Control<QCheckBox>(none, CSDayPeriodLum::kEnable)->isChecked());
    // A start that is no time of day shows 00:00.
    t.entries[1] = {10, 0x99, 0x99};
    CSDayPeriodLum odd(t);
    EXPECT_EQ(odd.StartPicker(1)->time(), QTime(0, 0));
}

TEST_F(SendCardPagesTest, ResolutionListsAndWrite) {
    Open(Card('3', 1, 1, 10));
    SDviMeasures dvi;
    EXPECT_EQ(CReslutionSetDlg(nullptr, nullptr, dvi).Sizes().size(), 17u);
    dvi.width = 1600;
    dvi.height = 1200;
    {
        CReslutionSetDlg page(nullptr, nullptr, dvi);
        // A measured size that is not among the 17 fixed ones is added to the list and selected,
        // so the current output is what the page shows first.
        EXPECT_EQ(page.Sizes().size(), 18u);
        EXPECT_EQ(page.Sizes()[size_t(page.Selected())], QSize(1600, 1200));
        EXPECT_EQ(Control<QComboBox>(page, CReslutionSetDlg::kSizes)->currentText(),
                  QStringLiteral("1600x1200"));
        EXPECT_EQ(lt::MessageBus::Send(&page, kMsgSendingFlashProgress, 0x10000, 0), -1);
    }

    auto high = Advanced();
    CReslutionSetDlg* page = high->ResolutionPage();
    Control<QComboBox>(*page, CReslutionSetDlg::kSizes)->setCurrentIndex(5);  // 1280x1024
    page->SetChosen();
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_Succeess_Restart"));
    EXPECT_GT(Erases(0xED, 0x66), 0u);
    EXPECT_EQ(Erases(0x23, 0x67), 0u);
    const Bytes block = m_sim.ReadFlash(0, 0x70000, 256);
    // 1280 is 0x0500 and 1024 is 0x0400, again with the high byte first.
    EXPECT_EQ(Slice(block, 0, 5), (Bytes{0x01, 0x05, 0x00, 0x04, 0x00}));
    EXPECT_TRUE(std::all_of(block.begin() + 5, block.begin() + 128, [](uint8_t b) { return !b; }));
    EXPECT_EQ(lt::test::EdidDecodedSize(block.data() + 128), QSize(1280, 1024));
    EXPECT_GT(page->ProgressFraction(), 0.0);  // the host's reports moved it
    EXPECT_TRUE(m_simple->RereadPending());
    // The dialog is closed before the simple page opens its own one below.
    high.reset();

    // The next opening asks the card for its output again.
    m_sim.ClearFrames();
    OnModal([](QDialog& d) { d.reject(); });
    m_simple->OpenAdvanced();
    EXPECT_GT(Detections(), 0u);
    // The successful write set this flag; opening the dialog reads the card again and clears it.
    EXPECT_FALSE(m_simple->RereadPending());

    m_sim.ClearFrames();
    CurrentSendingCard.bytes[81] = 5;
    high = Advanced();
    high->ResolutionPage()->SetChosen();
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_Send_Failed"));
    // Class 5 is refused before the erase, so no flash frame goes out.
    EXPECT_TRUE(m_sim.Frames(SimFrame::kFlash).empty());

    // A size the EDID cannot hold is refused before anything is written.
    CurrentSendingCard.bytes[81] = 1;
    const int told = int(m_prompter.Messages().size());
    // EDID timings hold the width in 12 bits, at most 4095, so 5000 does not fit. The cast lets
    // the result be compared with the error code in its unsigned form.
    EXPECT_EQ(uint32_t(high->ResolutionPage()->Write(5000, 1080)), 0xE0830002u);
    // Exactly one message is added, so the failure is not told twice.
    EXPECT_EQ(m_prompter.Messages().size(), told + 1);
    EXPECT_EQ(m_prompter.Messages().last(), QStringLiteral("ScreenSetup_Send_Failed"));
    EXPECT_TRUE(m_sim.Frames(SimFrame::kFlash).empty());
}
