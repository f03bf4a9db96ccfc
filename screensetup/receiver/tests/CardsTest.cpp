// The dialog against real peers: the first receiving card's stored image
// over a veth pair, and the sending card's flash on the simulator's pty.
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <set>

#include "DialogFixture.h"
#include "LibraryState.h"
#include "RcvSettingTab1.h"
#include "RcvSettingTab3.h"
#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "SubDialogs.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/WaitFor.h"

using namespace lt::screensetup;
using lt::test::SetImage;

namespace {

using Bytes = std::vector<uint8_t>;

class ReceivingCards : public lt::test::CardLinkTest, public lt::test::RcvDialogParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the rest would run with no link.
        if (IsSkipped() || HasFatalFailure()) return;
        InitEntry();
        m_host.Config().SetIsUseSendCard(0);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
    }

    // The flash is attached to m_card, a base class member, which is already constructed when this
    // initialiser runs.
    lt::test::CFakeCardFlash m_flash{m_card};
};

TEST_F(ReceivingCards, ReadBackLoadsTheFirstCardsImage) {
    m_flash.SetKinds({4});
    CHWParamReceiver stored;
    stored.GetParamGeneral()->SetGamma(3.3f);
    stored.GetParamGeneral()->SetLuminanceLevelInc(77);
    // The same bytes serve as the card's content and as the expected result, so the whole set is
    // compared and not just the two values changed above.
    const QByteArray image = SetImage(stored);
    m_flash.StoreImage(0, Bytes(image.begin(), image.end()));

    auto dialog = Open();
    CHWParamReceiver& set = m_host.RcvParam();
    // The flag is cleared first, so the check for 1 below shows that the read itself marked the
    // set as modified.
    set.SetModified(0);
    dialog->OnCommand(1023);
    EXPECT_EQ(m_prompter.Messages().back(), T("ScreenSetup_CRcvSettingDlg_ReadBackSucceed"));
    EXPECT_EQ(SetImage(set), image);
    EXPECT_EQ(set.IsModified(), 1);
    // The scroll bar holds ten times the gamma: 3.3 shows as 33.
    EXPECT_EQ(C<QScrollBar>(dialog->ParametersPage(), 1622)->value(), 33) << "the page shows what was read";
    for (int id : {1023, 1024}) EXPECT_TRUE(C(dialog.get(), id)->isEnabled()) << id;

    // A card that does not answer: the set stays as it is.
    m_card.Close();
    // The set now differs from the image read before, so a failed read that still loaded something
    // would show in the comparison with before.
    set.GetParamGeneral()->SetGamma(2.0f);
    const QByteArray before = SetImage(set);
    set.SetModified(1);
    // This becomes true only if the timer fires during OnCommand, which proves that the command
    // keeps the event loop running while it waits.
    bool checked = false;
    // While the worker waits for the card: the card buttons are off and the
    // dialog stays open, asking nothing.
    QTimer::singleShot(300, [&] {
        for (int id : {1023, 1024, 1025}) EXPECT_FALSE(C(dialog.get(), id)->isEnabled()) << id;
        const size_t asked = m_prompter.Requests().size();
        // Closing is tried while the worker is busy. It must neither raise a prompt nor hide the
        // dialog; the visibility is checked once the command has returned.
        dialog->reject();
        EXPECT_EQ(m_prompter.Requests().size(), asked);
        checked = true;
    });
    dialog->show();
    dialog->OnCommand(1023);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(m_prompter.Messages().back(), T("ScreenSetup_CRcvSettingDlg_ReadParaFileFail"));
    EXPECT_EQ(SetImage(set), before);
}

void NoWizard(QWidget*, CHWParamRcvGeneral*) {}

TEST_F(ReceivingCards, QuickSettingEndsTheTestPatternOnEveryCard) {
    // Stands for the wizard until it has its row.
    SubDialogs().push_back({1618, -1, &NoWizard});
    auto dialog = Open();
    // Frames from opening the dialog are dropped, so the first 0x40 frame found below belongs to
    // the click.
    m_card.ClearFrames();
    C<QPushButton>(dialog->ParametersPage(), 1618)->click();
    // The table outlives the test, so the row added above is taken out again. click() runs its
    // handlers before returning, so the row is no longer needed.
    SubDialogs().pop_back();

    Bytes expected(66, 0);
    expected[0] = 0x40;
    expected[3] = expected[4] = 0xFF;
    expected[10] = 16;
    expected[11] = 8;
    expected[13] = 8;
    // The frame arrives some time after the click. The assertion also guards front(), which must
    // not be called on an empty list.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_card.FramesOfType(0x40).empty(); }, 3000));
    const Bytes frame = m_card.FramesOfType(0x40).front().bytes;
    ASSERT_GE(frame.size(), 12u + 66u);
    // The 66 bytes begin 12 bytes into the captured frame; whatever follows them must be zero
    // padding.
    EXPECT_EQ(Bytes(frame.begin() + 12, frame.begin() + 12 + 66), expected);
    EXPECT_TRUE(std::all_of(frame.begin() + 12 + 66, frame.end(), [](uint8_t b) { return b == 0; }));
}

class SendingCardFlash : public ::testing::Test, public lt::test::RcvDialogParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override {
        // The detected card is shared by the whole process. It is saved before the possible skip
        // because TearDown also runs after a skipped SetUp and writes these values back.
        m_detected = CurrentSendingCard;
        m_detectedPort = CurrentSendingCardPort;
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        // The device pattern and the running simulator have to be in place before RestartSender(1)
        // starts the engine on the serial link.
        setenv("LUMENTIDE_COM_DEVICE", m_pair.HostPattern().c_str(), 1);
        ASSERT_TRUE(m_sim.Start(m_pair.CardPath()));
        InitEntry();
        m_host.Config().SetIsUseSendCard(1);
        m_host.UseSerialLink(1);
        ASSERT_EQ(m_host.RestartSender(1), S_OK);
    }
    void TearDown() override {
        // The engine stops first, while the simulator and the pty it talks to still exist.
        m_host.RestartSender(0);
        m_sim.Stop();
        unsetenv("LUMENTIDE_COM_DEVICE");
        SetCurrentSendingCard(m_detected, m_detectedPort);
    }
    // The detected sending card: family, class and firmware.
    void Detected(uint8_t family, uint8_t cardClass, uint8_t major) {
        SSCDetectBack card{};
        card.bytes[SSCDetectBack::kFamily] = family;
        card.bytes[SSCDetectBack::kModel] = cardClass;
        card.bytes[SSCDetectBack::kVersionMajor] = major;
        card.bytes[SSCDetectBack::kVersionMinor] = 1;
        SetCurrentSendingCard(card, 1);
    }
    // The image is built from the set as it stands at the time of the call, so the set must not
    // change between flashing and comparing.
    Bytes Expected() {
        Bytes image(32768);
        m_host.RcvParam().GetSaveToSCBuffer(image.data(), 4);
        return image;
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CSendingCardSimulator m_sim;
    SSCDetectBack m_detected;
    int32_t m_detectedPort = 0;
};

TEST_F(SendingCardFlash, ThePortsBlockByClassAndFirmware) {
    m_host.RcvParam().GetParamGeneral()->SetGamma(2.6f);
    struct Case {
        uint8_t cardClass, major;
        // Firmware decides the address for class 1: major 2 uses 0x220000 and major 1 uses
        // 0x48000. Class 3 uses 0x220000 with major 1 already.
        uint32_t start;
    } cases[] = {{1, 2, 0x220000}, {1, 1, 0x48000}, {3, 1, 0x220000}};
    for (const Case& c : cases) {
        // The card is set before the dialog opens, since the state of button 1025 depends on it.
        Detected('3', c.cardClass, c.major);
        auto dialog = Open();
        ASSERT_TRUE(C(dialog.get(), 1025)->isEnabled());
        dialog->OnCommand(32817);  // port 2
        EXPECT_EQ(m_prompter.Messages().back(), T("IDD109_SEND_COMPLETE"))
            << int(c.cardClass) << "/" << int(c.major);
        EXPECT_EQ(m_sim.ReadFlash(0, c.start, 32768), Expected()) << std::hex << c.start;
        // Progress may still be queued when the command returns; pumping events lets it reach the
        // bar.
        lt::test::Pump(20);
        EXPECT_GE(C<QProgressBar>(dialog.get(), 1015)->value(), 99)
            << "the writer's progress reached the bar";
        EXPECT_TRUE(C(dialog.get(), 1024)->isEnabled());
        EXPECT_TRUE(C(dialog.get(), 1025)->isEnabled());
    }
}

TEST_F(SendingCardFlash, CardsWithoutTheBlockAndEnginesOffTheSerialLink) {
    Detected('2', 1, 2);
    auto dialog = Open();
    EXPECT_FALSE(C(dialog.get(), 1025)->isEnabled());
    m_sim.ClearFrames();
    // The command is called directly, past the disabled button, so the handler has to refuse this
    // card by itself.
    dialog->OnCommand(32817);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_SCREENSetup_CRcvSetDlg_SendFail"));

    // An image that cannot be built whole is not flashed at all.
    Detected('3', 1, 2);
    auto second = Open();
    SVoidPointInfo voids;
    // With this mode the image cannot be built, and the command has to fail before the first frame
    // goes out.
    voids.mode = 3;
    m_host.RcvParam().GetParamGeneral()->SetVoidPointInfo(voids);
    m_sim.ClearFrames();
    second->OnCommand(32817);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_SCREENSetup_CRcvSetDlg_SendFail"));
    EXPECT_TRUE(m_sim.Frames().empty());
    EXPECT_TRUE(C(second.get(), 1025)->isEnabled());
    // The set is made buildable again, so the last failure below can come only from the stopped
    // engine, which has a message of its own.
    m_host.RcvParam().GetParamGeneral()->SetVoidPointInfo(SVoidPointInfo{});

    ASSERT_EQ(m_host.RestartSender(0), S_OK);
    m_sim.ClearFrames();
    second->OnCommand(32817);
    EXPECT_EQ(m_prompter.Messages().back(), T("Lumentide_ScreenSetupCallBacker"));
    EXPECT_TRUE(m_sim.Frames().empty()) << "nothing written";
    EXPECT_TRUE(C(second.get(), 1024)->isEnabled());
    EXPECT_TRUE(C(second.get(), 1025)->isEnabled());
}

// Detection and the record read go to the port of the menu's item.
TEST_F(SendingCardFlash, ProgramSetReadGoesToTheDetectionsPort) {
    Detected('3', 1, 2);  // four ports
    Zk4SetSendingCardTypeVersion(1, 2, 0);
    lt::test::CSendingCardSimulator::CardAnswer ijx6{};
    ijx6[1] = 8;
    ijx6[112] = 0x01;
    ijx6[113] = 0x01;
    m_sim.SetCardOutputs(2, {ijx6});
    SetWaitPercent(0);
    // The callback stands in for the port menu. It picks port 2 only when offered four ports, so a
    // wrong port count would show up in the frames.
    CRcvSettingTab3 dialog(nullptr, [](QPushButton*, bool, int ports) { return ports == 4 ? 2 : -1; });
    m_sim.ClearFrames();
    dialog.OnReadFirst();
    // The wait percentage and the card type are global. They are put back before the checks, so an
    // assertion that ends the test early cannot leave them changed.
    SetWaitPercent(100);
    Zk4SetSendingCardTypeVersion(0, 0, 0);
    // The simulator keeps no receiving-card flash: the read fails, but where
    // it went shows in the frames.
    EXPECT_EQ(m_prompter.Messages().back(), QString::fromUtf8("读取程序信息失败！"));
    std::set<int> codes;
    for (const auto& f : m_sim.Frames(lt::test::SimFrame::kData)) {
        ASSERT_GT(f.bytes.size(), 4u);
        // Byte 1 of a data frame is the port and byte 4 the command code. Collecting the codes in
        // a set makes repeated requests count once.
        EXPECT_EQ(f.bytes[1], 2) << "code " << int(f.bytes[4]);
        codes.insert(f.bytes[4]);
    }
    EXPECT_EQ(codes, (std::set<int>{0x06, 0x07})) << "detection and the flash read";
}

}  // namespace
