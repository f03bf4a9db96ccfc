// What the wizard's pages send the receiving cards, read on the far end of a
// veth pair.
#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "ISStepI.h"
#include "ISStepVII.h"
#include "ISSteps.h"
#include "RcvSettingDlg.h"
#include "WizardFixture.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/WaitFor.h"

namespace lt::screensetup::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Puts the pages on an engine whose packets travel over the link to m_card. A test clears the
// card's frames, drives a page or the whole wizard, then reads with Packets() what arrived and
// checks single bytes of it. The tests share the live parameter set behind G(), so what a page
// writes there can be checked beside what it sent.
class WizardCards : public lt::test::CardLinkTest, public WizardParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without the
        // check here the rest would run on a link that was never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        InitEntry();
        m_host.Config().SetIsUseSendCard(0);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
    }
    // The smart-setting packets the cards got, from count on once that many
    // arrived.
    std::vector<Bytes> Packets(size_t count) {
        // Waits up to three seconds and only expects the count, so a shortage still returns what
        // came. Callers therefore assert the size before they index.
        EXPECT_TRUE(lt::test::WaitFor([&] { return m_card.FramesOfType(0x40).size() >= count; }, 3000))
            << m_card.FramesOfType(0x40).size() << " of " << count;
        std::vector<Bytes> out;
        // The log is read again after the wait and taken whole, so the result can hold more than
        // count packets; an exact size check in a test also catches surplus ones that have
        // arrived.
        for (const auto& f : m_card.FramesOfType(0x40)) {
            EXPECT_GE(f.bytes.size(), 12u + 66u);
            // Drops the first 12 bytes of the frame, so packet byte 5 is frame byte 17. A frame
            // too short for the copy is left out, and the expectation above has then already
            // failed.
            if (f.bytes.size() >= 12 + 66) out.emplace_back(f.bytes.begin() + 12, f.bytes.begin() + 12 + 66);
        }
        return out;
    }
};

TEST_F(WizardCards, StepIIAlternatesBlackAndWhiteEveryFifthTick) {
    // The colours are read with Frame().front(), which needs a frame with at least one pixel.
    WizardShowSource().SetFrameSize(8, 4);
    CISStepsInitValues values;
    CISStep_II page(&G(), &values, nullptr);
    // Cleared before Initialise, because entering the page already sends the first of the three
    // packets.
    m_card.ClearFrames();
    page.Initialise();
    EXPECT_EQ(page.Timer().interval(), 1000);
    // The test ticks by itself.
    page.StopTimer();
    std::vector<int> bits;
    std::vector<uint32_t> colours;
    for (int tick = 1; tick <= 10; ++tick) {
        page.Tick();
        // Sampled right after ticks 5 and 10, when the page has just switched: white first, then
        // black.
        if (tick % 5 == 0) colours.push_back(WizardShowSource().Frame().front());
    }
    const std::vector<Bytes> packets = Packets(3);
    ASSERT_EQ(packets.size(), 3u) << "one at entry, one every fifth tick";
    for (const Bytes& p : packets) {
        EXPECT_EQ(p[5], 2);
        bits.push_back(p[6] & 1);
    }
    // The entry packet carries bit 0, tick 5 sends 1 and tick 10 sends 0 again.
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFF, 0}));

    // A radio restarts the count.
    page.PickState(1);
    // Four ticks leave the picked state 1 standing; the fifth, below, flips it to 0.
    for (int tick = 0; tick < 4; ++tick) page.Tick();
    EXPECT_EQ(page.ShownState(), 1);
    page.Tick();
    EXPECT_EQ(page.ShownState(), 0);
}

TEST_F(WizardCards, StepIVDrivesOneChannelAtATime) {
    CISStepsInitValues values;
    CISStep_IV page(&G(), &values, nullptr);
    m_card.ClearFrames();
    page.Initialise();
    // Indexed by state; the columns are virtual red, red, green and blue source. The driven one
    // reads 2 and the others 1, so state 0 drives red and state 3 virtual red.
    const int expected[4][4] = {{1, 2, 1, 1}, {1, 1, 2, 1}, {1, 1, 1, 2}, {2, 1, 1, 1}};
    for (int k = 1; k <= 4; ++k) {
        // Visits states 1, 2, 3 and 0. With the packet sent on entry for state 0, that makes the
        // five packets and the channel order 0, 1, 2, 3, 0 checked below.
        page.PickState(k % 4);
        const int* e = expected[k % 4];
        EXPECT_EQ(G().GetVirtualRedSource(), e[0]) << k;
        EXPECT_EQ(G().GetRedSource(), e[1]) << k;
        EXPECT_EQ(G().GetGreenSource(), e[2]) << k;
        EXPECT_EQ(G().GetBlueSource(), e[3]) << k;
    }
    const std::vector<Bytes> packets = Packets(5);
    ASSERT_EQ(packets.size(), 5u);
    const int channels[] = {0, 1, 2, 3, 0};
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i][5], 4);
        EXPECT_EQ(packets[i][8], channels[i]) << i;
    }
}

TEST_F(WizardCards, SerialChipsGetTheirBitPosition) {
    CISStepsInitValues values;
    CISStep_V page(&G(), &values, nullptr);
    m_card.ClearFrames();
    // The same position, 37, has to come out differently by chip: 0x0060 with remainder 5 for
    // chips 3 and 2, but 0x006F with remainder 0 for chip 1. The offset is read from packet bytes
    // 17 and 18, the remainder from byte 19.
    struct {
        uint8_t chip;
        uint8_t offset[2];
        uint8_t remainder;
    } cases[] = {{3, {0x00, 0x60}, 5}, {2, {0x00, 0x60}, 5}, {1, {0x00, 0x6F}, 0}};
    for (const auto& c : cases) {
        // Chip and position are both written anew in each round, so no case rests on what the
        // previous send left in the shared packet.
        values.packet.bytes[SSmartSetPack::kChip] = c.chip;
        values.packet.SetWord(SSmartSetPack::kPosition, 37);
        // The page is never initialised here, so the three calls are the only senders and packet i
        // belongs to case i.
        page.SendSmartSetPack();
    }
    const std::vector<Bytes> packets = Packets(3);
    ASSERT_EQ(packets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i][17], cases[i].offset[0]) << int(cases[i].chip);
        EXPECT_EQ(packets[i][18], cases[i].offset[1]) << int(cases[i].chip);
        EXPECT_EQ(packets[i][19], cases[i].remainder) << int(cases[i].chip);
    }
}

TEST_F(WizardCards, TheQuickButtonOpensTheWizardAndTheCardsLeaveTestModeAfterwards) {
    auto dialog = std::make_unique<CRcvSettingDlg>(CRcvSettingDlg::kFull);
    dialog->SetScreenIndex(0);
    dialog->Initialise();
    CHWParamReceiver& set = m_host.RcvParam();
    // The flag is cleared and the image taken before the wizard opens; together they are the state
    // that Cancel has to bring back.
    set.SetModified(0);
    const QByteArray before = SetImage(set);
    m_card.ClearFrames();
    bool seen = false;
    // Has to be armed before the click, which does not return until the modal dialog is closed.
    // For the same reason the lambda may hold the test's locals by reference.
    WhenModal([&](QDialog* open) {
        auto* wizard = dynamic_cast<CIntelligentSetting*>(open);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NE(dynamic_cast<CISStep1Quick*>(wizard->Page()), nullptr);
        EXPECT_EQ(m_host.CallsOf("StartWizardShow").size(), 1u);
        // A failed ASSERT above leaves only the lambda, so this flag tells the test body that the
        // checks on the open wizard were passed.
        seen = true;
        // OnCancel asks at once, so the answer has to be queued before the call.
        m_prompter.ScriptAsk(kPromptYes);
        wizard->OnCancel();
    });
    FindControl<QPushButton>(dialog.get(), 1618)->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(m_host.CallsOf("StopWizardShow").size(), 1u);
    EXPECT_EQ(SetImage(set), before);
    EXPECT_EQ(set.IsModified(), 0);

    // Step I's basics, Cancel's test mode 0, then the page's fresh packet.
    const std::vector<Bytes> packets = Packets(3);
    // More than three packets are allowed, which is why the checks below take the first one and
    // count the other two from the end. With exactly three they are indexes 0, 1 and 2.
    ASSERT_GE(packets.size(), 3u);
    EXPECT_EQ(packets.front()[5], 1);
    EXPECT_EQ(packets[packets.size() - 2][5], 0);
    const Bytes fresh{0x40, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x10, 0x08, 0, 0x08, 0};
    EXPECT_EQ(Bytes(packets.back().begin(), packets.back().begin() + 15), fresh);
}

// The route page on a 4 x 2 module of scan 2: what each click sends, and the
// finished set reaching the cards.
TEST_F(WizardCards, RouteClicksSendTheirPositionAndTheFinishedSetReachesTheCards) {
    SModuleInfo m = G().GetModuleInfo();
    m.width = 4;
    m.height = 2;
    m.voidPointCount = 0;
    m.cutCount = 0;
    G().SetModuleInfo(m);
    G().SetScanMode(2);
    G().SetLineDir(0);
    auto wizard = OpenWizard(true);
    wizard->Values().routeScan = 0;
    wizard->OnNext();
    auto* page = dynamic_cast<CISStep_VII*>(wizard->Page());
    ASSERT_NE(page, nullptr);
    // Cleared once the route page is up, so that packet i comes from click i + 1.
    m_card.ClearFrames();
    for (int c = 1; c <= 4; ++c) page->ClickCell(1, c, false);
    std::vector<Bytes> packets = Packets(4);
    ASSERT_EQ(packets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packets[size_t(i)][5], i < 3 ? 8 : 9);
        EXPECT_EQ(packets[size_t(i)][15], i < 3 ? 0 : 1);
        EXPECT_EQ(packets[size_t(i)][13] << 8 | packets[size_t(i)][14],
                  G().RealPointToVoidPoint((i + 1) % 4));
    }
    // One click in the second row is enough to complete the route. It adds a fifth packet, which
    // carries mode 0 instead of a next position.
    page->ClickCell(2, 1, false);
    ASSERT_TRUE(page->Route().IsComplete());
    packets = Packets(5);
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets.back()[5], 0) << "test mode off";
    // The sequence pack: pixels (x, 0) line 0 and (x, 1) line 1, position x.
    const Bytes sequence{0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 3};
    // The set travels in frames of another type and may arrive later than the packets, so it gets
    // its own wait. Each pixel takes three bytes, line first and position last, so eight pixels
    // make 24.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_card.FramesOfType(0x03).empty(); }, 3000));
    const auto frame = m_card.FramesOfType(0x03).front().bytes;
    // Searches the whole frame, so the test does not depend on where in it the sequence begins.
    EXPECT_NE(std::search(frame.begin(), frame.end(), sequence.begin(), sequence.end()), frame.end());
    // Only the text before "0x" is compared, so a refusal with any error code would be found, not
    // just one with code 0.
    const QString refused = Format("IDS_SCREENSetup_CISStep7_SendParamFail", {0u});
    for (const QString& said : m_prompter.Messages())
        EXPECT_FALSE(said.startsWith(refused.left(refused.indexOf("0x")))) << said.toStdString();
}

TEST_F(WizardCards, VoidOnAnEmptyRouteSkipsTheFirstPosition) {
    SModuleInfo m = G().GetModuleInfo();
    m.width = 4;
    m.height = 2;
    m.voidPointCount = 2;
    G().SetModuleInfo(m);
    G().SetScanMode(2);
    auto wizard = OpenWizard(true);
    wizard->Values().routeScan = 0;
    wizard->OnNext();
    auto* page = dynamic_cast<CISStep_VII*>(wizard->Page());
    ASSERT_NE(page, nullptr);
    // isHidden() reads the widget's own flag, so the result does not depend on whether its parent
    // is on screen.
    EXPECT_FALSE(FindControl<QWidget>(page, CISStep_VII::kVoid)->isHidden());
    m_card.ClearFrames();
    FindControl<QPushButton>(page, CISStep_VII::kVoid)->click();
    const std::vector<Bytes> packets = Packets(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0][5], 8);
    // With nothing routed yet the button moves the position from 0 to 1 and stays in mode 8, as a
    // first click on a cell would.
    EXPECT_EQ(packets[0][13] << 8 | packets[0][14], 1);
}

}  // namespace
}  // namespace lt::screensetup::test
