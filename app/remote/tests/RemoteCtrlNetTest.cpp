// The function-card dialog and a multi-function card on the veth pair: the
// card's state shown, the power commands it is sent and the block written
// into it.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>

#include "RemoteCtrlFixture.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeFunctionCard.h"

namespace lt::remote::test {
namespace {

using Bytes = std::vector<uint8_t>;
// A power command's block starts at frame byte 15 (type 0xF0 at 12).
constexpr size_t kPowerBlockAt = 15;

class RemoteCtrlNet : public RemoteCtrlTestOn<lt::test::CardLinkTest> {
protected:
    void SetUp() override {
        RemoteCtrlTestOn<lt::test::CardLinkTest>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        StartEngine();
        Zk4SetCallBackFun(&output::OnSenderEvent);
        m_funCard = std::make_unique<lt::test::CFakeFunctionCard>(m_card);
        m_status.assign(1024, 0);
        m_status[768] = 2;
        m_status[769] = 5;
        m_status[770] = 0x15;
        m_status[773] = 45;
    }
    void TearDown() override {
        m_dialog.reset();
        Zk4SetCallBackFun(nullptr);
        lt::test::Pump(20);
        m_funCard.reset();
        RemoteCtrlTestOn<lt::test::CardLinkTest>::TearDown();
    }
    // The dialog once it showed the card's first answer.
    void OpenFound() {
        m_funCard->SetStatusBlock(m_status);
        Dialog();
        ASSERT_TRUE(lt::test::WaitFor([&] { return Dialog().windowTitle() == "IDS_FUNC_VER:2.5"; }, 5000))
            << Dialog().windowTitle().toStdString();
    }
    // The block of the one power command a click sends.
    Bytes PowerCommand(const std::function<void()>& click) {
        m_card.ClearFrames();
        click();
        EXPECT_TRUE(lt::test::WaitFor([&] { return !m_card.FramesOfType(0xF0).empty(); }, 3000));
        lt::test::Pump(50);
        const auto frames = m_card.FramesOfType(0xF0);
        EXPECT_EQ(frames.size(), 1u);
        if (frames.empty() || frames[0].bytes.size() < kPowerBlockAt + 1024) return {};
        return Bytes(frames[0].bytes.begin() + long(kPowerBlockAt),
                     frames[0].bytes.begin() + long(kPowerBlockAt + 1024));
    }
    static uint16_t Word(const Bytes& b, int relay) {
        return uint16_t(b[size_t(512 + 2 * relay)] << 8 | b[size_t(513 + 2 * relay)]);
    }
    Bytes Written() {
        Bytes out;
        for (const auto& [n, data] : m_funCard->Blocks()) out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    // Writes and waits for the box that reports the result.
    void Write(int timeoutMs = 15000) {
        shown.clear();
        Button(9)->click();
        EXPECT_FALSE(Button(9)->isEnabled());
        ASSERT_TRUE(lt::test::WaitFor([&] { return !shown.isEmpty(); }, timeoutMs));
        EXPECT_TRUE(Button(9)->isEnabled());
    }

    Bytes m_status;
    std::unique_ptr<lt::test::CFakeFunctionCard> m_funCard;
};

TEST_F(RemoteCtrlNet, TheFirstAnswerShowsTheCard) {
    m_funCard->SetStatusBlock(m_status);
    EXPECT_EQ(Dialog().windowTitle(), "IDS_FUNC_NOTFOUND");
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false));
    EXPECT_EQ(Bitmaps(), std::vector<int>(7, 285));
    OpenFound();
    EXPECT_EQ(Text(1006), "45");
    // J9, J11 and J13.
    EXPECT_EQ(Bitmaps(), (std::vector<int>{283, 285, 283, 285, 283, 285, 285}));
    EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
    // The main window's readings get the answer too.
    EXPECT_TRUE(lt::test::WaitFor([&] { return m_mainStatuses >= 1; }, 2000));
}

TEST_F(RemoteCtrlNet, ASilentCardIsLostAfterSixTicksAndAFoundOneNever) {
    struct SCase {
        const char* name;
        int silentTicks;
        bool found;
    };
    for (const SCase c : {SCase{"asked again while missing", 3, true}, SCase{"lost", 6, false}}) {
        SCOPED_TRACE(c.name);
        m_dialog.reset();
        m_funCard->SetStatusBlock(m_status);
        m_funCard->SetSilent(true);
        Dialog();
        for (int i = 0; i < c.silentTicks; ++i) {
            Dialog().OnTimer();
            lt::test::Pump(30);
        }
        m_funCard->SetSilent(false);
        Dialog().OnTimer();
        lt::test::Pump(300);
        EXPECT_EQ(Dialog().windowTitle(), c.found ? "IDS_FUNC_VER:2.5" : "IDS_FUNC_NOTFOUND");
        EXPECT_EQ(Button(9)->isEnabled(), c.found);
    }

    // Once found, silence never loses it.
    m_dialog.reset();
    OpenFound();
    m_funCard->SetSilent(true);
    for (int i = 0; i < 10; ++i) Dialog().OnTimer();
    EXPECT_EQ(Dialog().windowTitle(), "IDS_FUNC_VER:2.5");
    EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
}

TEST_F(RemoteCtrlNet, EachGroupSwitchesItsRelay) {
    // No relay reports on: each button comes back by the ticks alone.
    m_status[770] = 0;
    OpenFound();
    Dialog().Control<QCheckBox>(1880)->setChecked(true);
    struct SCase {
        const char* name;
        CRemoteCtrl::Group group;
        int onRadio;
        int relay;
        uint8_t mask;
    };
    const SCase cases[] = {
        {"air conditioner", CRemoteCtrl::kAir, 1031, 3, 0x08},
        {"fan", CRemoteCtrl::kFan, 1035, 2, 0x04},
        {"loudspeaker", CRemoteCtrl::kSpeaker, 1033, 1, 0x02},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A block with 530 set shows whether the command clears it.
        fc::Block seeded = output::FunCardConfig();
        seeded[fc::kAutoModes] = 0x01;
        output::SetFunCardConfig(seeded);
        Dialog().Control<QRadioButton>(c.onRadio)->setChecked(true);
        const Bytes b = PowerCommand([&] { Dialog().OnExecute(c.group); });
        ASSERT_EQ(b.size(), 1024u);
        EXPECT_EQ(Word(b, c.relay), 0x8000);
        EXPECT_EQ(b[765], c.mask);
        EXPECT_EQ(b[766], 0);
        EXPECT_EQ(b[530], c.group == CRemoteCtrl::kSpeaker ? 0x01 : 0);
        EXPECT_EQ(b[537], 1);
        EXPECT_EQ(b[538], 1);
        EXPECT_FALSE(Button(3 + int(c.group))->isEnabled());
        EXPECT_TRUE(Dialog().IsBusy());
        // Four ticks give the button back.
        for (int i = 0; i < 4; ++i) Dialog().OnTimer();
        EXPECT_TRUE(Button(3 + int(c.group))->isEnabled());
        EXPECT_FALSE(Dialog().IsBusy());
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
}

TEST_F(RemoteCtrlNet, TheScreenPowerStepsByTheDelayAndComesBackWithTheStates) {
    m_status[770] = 0;
    OpenFound();
    Dialog().Control<QComboBox>(1926)->setCurrentIndex(1);
    const Bytes b = PowerCommand([&] { Button(3)->click(); });
    ASSERT_EQ(b.size(), 1024u);
    EXPECT_EQ((std::vector<uint16_t>{Word(b, 7), Word(b, 6), Word(b, 5), Word(b, 4)}),
              (std::vector<uint16_t>{0x8000, 0x8100, 0x8200, 0x8300}));
    EXPECT_EQ(b[765], 0xF0);
    EXPECT_FALSE(Button(3)->isEnabled());
    // Closing waits for the command.
    Dialog().reject();
    EXPECT_EQ(shown, QStringList{"IDS_EXEC_ING"});
    // The card reports the screen relays on: the button is back at once.
    m_status[770] = 0x0F;
    m_funCard->SetStatusBlock(m_status);
    ASSERT_TRUE(lt::test::WaitFor([&] { return Button(3)->isEnabled(); }, 3000));
    EXPECT_FALSE(Dialog().IsBusy());
    EXPECT_EQ(Dialog().IndicatorBitmap(3), 283);
}

TEST_F(RemoteCtrlNet, AutomaticAirSendsNothing) {
    m_status[530] = 0x02;
    OpenFound();
    m_card.ClearFrames();
    Dialog().OnExecute(CRemoteCtrl::kAir);
    lt::test::Pump(300);
    EXPECT_EQ(shown, QStringList{"IDS_AIRCONDITION_AUTO"});
    EXPECT_TRUE(m_card.FramesOfType(0xF0).empty());
    EXPECT_TRUE(Button(4)->isEnabled());
}

TEST_F(RemoteCtrlNet, EnterSendsOnePowerCommandForTheRelays) {
    OpenFound();
    struct SCase {
        const char* name;
        bool on;
        std::vector<uint16_t> relays7to2;
    };
    const SCase cases[] = {
        {"all on", true, {0x8000, 0x8080, 0x8100, 0x8180, 0x8100, 0x8100}},
        {"all off", false, {0x0280, 0x0200, 0x0180, 0x0100, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : {1029, 1031, 1033})
            Dialog().Control<QRadioButton>(c.on ? id : id + 1)->setChecked(true);
        const Bytes b = PowerCommand([&] { QTest::keyClick(&Dialog(), Qt::Key_Return); });
        ASSERT_EQ(b.size(), 1024u);
        std::vector<uint16_t> words;
        for (int relay = 7; relay >= 2; --relay) words.push_back(Word(b, relay));
        EXPECT_EQ(words, c.relays7to2);
        EXPECT_EQ(b[765], 0xFC);
        // Nothing beside the relay entries.
        EXPECT_EQ(b[511], 0);
        EXPECT_EQ(Word(b, 0), 0);
        EXPECT_EQ(Word(b, 1), 0);
        EXPECT_FALSE(Button(1)->isEnabled());
        for (int i = 0; i < 4; ++i) Dialog().OnTimer();
        EXPECT_TRUE(Button(1)->isEnabled());
    }
}

TEST_F(RemoteCtrlNet, WriteStoresTheModesAndTheDefaultTable) {
    struct SCase {
        const char* name;
        bool air, fan, autoBright;
        uint8_t b530, b531, b766;
    };
    const SCase cases[] = {
        {"air automatic", true, false, false, 0x02, 0, 0x34},
        {"fan automatic", false, true, false, 0x04, 0, 0x38},
        {"brightness alone", false, false, true, 0x01, 0x40, 0x31},
        {"none", false, false, false, 0, 0, 0x30},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialog.reset();
        m_funCard = std::make_unique<lt::test::CFakeFunctionCard>(m_card);
        m_config.SetAutoBright(c.autoBright);
        m_config.SetNoSignalCloseTigger(1);
        OpenFound();
        Dialog().Control<QCheckBox>(1009)->setChecked(c.air);
        Dialog().Control<QLineEdit>(1003)->setText(QStringLiteral("35"));
        Dialog().Control<QCheckBox>(1010)->setChecked(c.fan);
        Dialog().Control<QLineEdit>(1004)->setText(QStringLiteral("50"));
        Write();
        EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_CRemoteCtrl_SendOk"});
        const Bytes b = Written();
        ASSERT_GE(b.size(), 1024u);
        EXPECT_TRUE(std::equal(b.begin(), b.begin() + 128, fc::DefaultBrightnessTable().begin()));
        EXPECT_EQ(b[530], c.b530);
        EXPECT_EQ(b[531], c.b531);
        EXPECT_EQ(b[766], c.b766);
        EXPECT_EQ(b[528], c.air ? 35 : 0);
        EXPECT_EQ(b[529], c.fan ? 50 : 0);
        EXPECT_EQ(b[537], 1);
        EXPECT_EQ(b[538], 1);
        // The settings were saved with it.
        EXPECT_EQ(bool(m_config.IsAirCondition()), c.air);
        EXPECT_EQ(bool(m_config.IsFunc()), c.fan);
    }
    // The default table itself.
    const auto& t = fc::DefaultBrightnessTable();
    EXPECT_TRUE(std::all_of(t.begin(), t.begin() + 77, [](uint8_t v) { return v == 217; }));
    EXPECT_EQ((std::vector<uint8_t>{t[77], t[78], t[79], t[126], t[127]}),
              (std::vector<uint8_t>{215, 215, 207, 47, 38}));
}

TEST_F(RemoteCtrlNet, WriteKeepsTheCardsOwnTableAndTimesOutOnASilentCard) {
    m_status[5] = 99;
    OpenFound();
    Write();
    EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_CRemoteCtrl_SendOk"});
    const Bytes b = Written();
    ASSERT_GE(b.size(), 128u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(b[size_t(i)], i == 5 ? 99 : 0) << i;

    m_funCard->SetSilent(true);
    QElapsedTimer t;
    t.start();
    Write(20000);
    EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_CRemoteCtrl_SendTimeOut"});
    EXPECT_GE(t.elapsed(), 9500);
}

}  // namespace
}  // namespace lt::remote::test
