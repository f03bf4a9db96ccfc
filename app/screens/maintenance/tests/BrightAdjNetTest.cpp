// The brightness dialog and a multi-function card on the veth pair: its
// status shown, and the configuration block written to it.
#include <QObject>
#include <map>

#include "BrightAdjFixture.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeFunctionCard.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance::test {
namespace {

using Bytes = std::vector<uint8_t>;

class BrightAdjNet : public BrightAdjTestOn<lt::test::CardLinkTest> {
protected:
    void SetUp() override {
        BrightAdjTestOn<lt::test::CardLinkTest>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        MessageBus::Listen(&m_main, [this](uint32_t message, uintptr_t, intptr_t) {
            if (message == output::kMsgFunCardAnswer) ++m_mainStatuses;
            return intptr_t(0);
        });
        MessageBus::SetMainWindow(&m_main);
        output::SetSenderMainWindow(&m_main);
        output::SetSenderNotifyWindow(&m_main);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        StartEngine();
        Zk4SetCallBackFun(&output::OnSenderEvent);
        m_status.assign(1024, 0);
        m_status[768] = 1;
        m_status[769] = 2;
        m_status[771] = 0x01;
        m_status[772] = 128;
        for (int i = 0; i < 7; ++i) m_status[size_t(774 + i)] = uint8_t(10 + i);
    }
    void TearDown() override {
        m_bright.reset();
        Zk4SetCallBackFun(nullptr);
        lt::test::Pump(20);
        output::SetSenderMainWindow(nullptr);
        output::SetSenderNotifyWindow(nullptr);
        MessageBus::SetMainWindow(nullptr);
        m_funCard.reset();
        BrightAdjTestOn<lt::test::CardLinkTest>::TearDown();
    }
    lt::test::CFakeFunctionCard& Card() {
        if (!m_funCard) m_funCard = std::make_unique<lt::test::CFakeFunctionCard>(m_card);
        return *m_funCard;
    }
    // The dialog once it showed the card's first status.
    void OpenFound() {
        Card().SetStatusBlock(m_status);
        Bright();
        ASSERT_TRUE(lt::test::WaitFor([&] { return Text(1289) == "IDS_FUNC_VER_BRIGHT:1.2"; }, 5000))
            << Text(1289).toStdString();
    }
    // The configuration block the card took, its blocks in order.
    Bytes Written() {
        Bytes out;
        for (const auto& [n, data] : Card().Blocks()) out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    QObject m_main;
    int m_mainStatuses = 0;
    Bytes m_status;
    std::unique_ptr<lt::test::CFakeFunctionCard> m_funCard;
};

TEST_F(BrightAdjNet, TheFirstStatusShowsTheCard) {
    OpenFound();
    EXPECT_EQ(Text(1519), "50%");
    EXPECT_EQ(Text(1527), "10");
    EXPECT_EQ(Text(1539), "16");
    EXPECT_EQ(Text(1883), "IDS_BrightAdj_Auto_Tune");
    EXPECT_TRUE(Bright().Button(3)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1009)->isEnabled());
    // The main window's sensor reading gets the status too.
    EXPECT_TRUE(lt::test::WaitFor([&] { return m_mainStatuses >= 1; }, 2000));
    // The dialog has the engine's answers until it goes.
    EXPECT_EQ(output::SenderNotifyWindow(), &Bright());
    m_bright.reset();
    EXPECT_EQ(output::SenderNotifyWindow(), &m_main);
}

TEST_F(BrightAdjNet, SilentTicksCountOnlyBeforeTheFirstStatus) {
    // Nothing answers: through the 9th tick the card stays missing.
    for (int i = 0; i < 9; ++i) Bright().OnTimer();
    EXPECT_EQ(Text(1289), "IDS_FUNC_NOTFOUND_BRIGHT");
    EXPECT_FALSE(Bright().Button(3)->isEnabled());
    m_bright.reset();

    // A card that answered once and falls silent keeps its version.
    OpenFound();
    Card().SetSilent(true);
    for (int i = 0; i < 12; ++i) Bright().OnTimer();
    EXPECT_EQ(Text(1289), "IDS_FUNC_VER_BRIGHT:1.2");
    EXPECT_TRUE(Bright().Button(3)->isEnabled());
}

TEST_F(BrightAdjNet, SendWritesTheTableAndTheAutomation) {
    m_config.SetAutoBright(1);
    m_config.SetIsAirCondition(1);
    m_config.SetAirConditonVal(31);
    m_config.SetIsFunc(1);
    m_config.SetFuncVal(42);
    struct SCase {
        const char* name;
        int nonZeroAt;  // a byte of the card's own table, -1 none
        bool curve;
    };
    for (const SCase c : {SCase{"a table of zeros", -1, false}, SCase{"the card's table", 5, false},
                          SCase{"a curve", 5, true}}) {
        SCOPED_TRACE(c.name);
        m_bright.reset();
        m_funCard.reset();
        m_status.assign(1024, 0);
        m_status[768] = 1;
        m_status[769] = 2;
        if (c.nonZeroAt >= 0) m_status[size_t(c.nonZeroAt)] = 99;
        BrightCurve() = SBrightCurve{};
        if (c.curve) {
            GenerateCurve(BrightCurve(), 400, 300);
            ComputeTable(BrightCurve(), 400, 300);
        }
        OpenFound();
        shown.clear();
        Bright().Button(3)->click();
        EXPECT_FALSE(Bright().Button(3)->isEnabled());
        // A status during the write changes nothing.
        m_status[768] = 7;
        Card().SetStatusBlock(m_status);
        ASSERT_EQ(Zk4Ctrl_DetectFunCard(0, 255), S_OK);
        ASSERT_TRUE(lt::test::WaitFor([&] { return !shown.isEmpty(); }, 15000));
        EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_BrightAdj_SendSuc"});
        EXPECT_TRUE(Bright().Button(3)->isEnabled());

        const Bytes b = Written();
        ASSERT_GE(b.size(), 1024u);
        if (c.curve) {
            EXPECT_TRUE(std::equal(b.begin(), b.begin() + 128, BrightCurve().table.begin()));
        } else if (c.nonZeroAt >= 0) {
            for (int i = 0; i < 128; ++i) EXPECT_EQ(b[size_t(i)], i == c.nonZeroAt ? 99 : 0) << i;
        } else {
            EXPECT_TRUE(std::equal(b.begin(), b.begin() + 128, DefaultBrightnessTable().begin()));
        }
        EXPECT_EQ(b[528], 31);
        EXPECT_EQ(b[529], 42);
        EXPECT_EQ(b[530], 0x07);
        EXPECT_EQ(b[531], 0x40);
        EXPECT_EQ(b[535], 5);
        EXPECT_EQ(b[537], 1);
        EXPECT_EQ(b[765], 0);
        EXPECT_EQ(b[766], 0x3D);
        EXPECT_EQ(b[767], 7);
        EXPECT_EQ(b[768], 1);
    }
}

TEST_F(BrightAdjNet, ASilentCardTimesTheWriteOut) {
    OpenFound();
    Card().SetSilent(true);
    shown.clear();
    Bright().Button(3)->click();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_BrightAdj_SendOutTime"});
    EXPECT_TRUE(Bright().Button(3)->isEnabled());

    // Each end of a write and its text.
    const char* const keys[3] = {"IDS_VezodedOr4_BrightAdj_SendFail", "IDS_VezodedOr4_BrightAdj_SendSuc",
                                 "IDS_VezodedOr4_BrightAdj_SendOutTime"};
    for (int result = 0; result < 3; ++result) {
        shown.clear();
        Bright().OnWritten(result);
        EXPECT_EQ(shown, QStringList{keys[result]});
    }
}

}  // namespace
}  // namespace lt::maintenance::test
