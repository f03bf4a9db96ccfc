// The sending-card page against the real engine on a pty pair, the sending
// card simulated at the other end, the test host answering the library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FakeCardPort.h"
#include "LibraryState.h"
#include "SendCardLinkTest.h"
#include "SendCardModeDlg.h"
#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "Zk4ScreenSetup.h"
#include "lt/endian.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HostPrompter.h"
#include "zk4controls/Localize.h"

using namespace lt::screensetup;
namespace fs = std::filesystem;

// fontconfig keeps its configuration for the life of the process once the
// page's widgets load a font; that is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using Answer = lt::test::CSendingCardSimulator::CardAnswer;

// Keeps the messages instead of showing them, as a real message box would block the test. A choice
// is answered with false and no text.
class CRecordingPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList messages;
};

// A receiving card's answer: its type, the packet, fault and time counters.
Answer RcvCard(uint8_t type, uint32_t packets = 0, uint32_t faulty = 0, uint32_t ms = 0) {
    Answer a{};
    a[1] = type;
    // 2 and 7 are the version numbers that the expected names in the tests are asked with; keep
    // them in step.
    a[2] = 2;
    a[3] = 7;
    lt::WriteBE32(a.data() + 38, packets);
    lt::WriteBE32(a.data() + 42, faulty);
    lt::WriteBE32(a.data() + 46, ms);
    // Fills the chip list with end marks. Left at zero it would read as chip 0, and a chip name
    // would follow each line.
    std::fill(a.begin() + 30, a.begin() + 38, 0xFF);
    return a;
}

// Finds a child widget by its type and control id, or returns null. A widget without the property
// reads as id 0, so 0 is no usable id here.
template <class W>
W* Control(QWidget& page, int id) {
    for (W* w : page.findChildren<W*>())
        if (w->property(kControlIdProperty).toInt() == id) return w;
    return nullptr;
}

// The card list from top to bottom, newest line first; empty if the page has no such list.
QStringList Lines(QWidget& page) {
    QStringList out;
    QListWidget* list = Control<QListWidget>(page, CSendCardModeDlg::kCardList);
    for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Adds a sending card that answers, the language lines the page prints and a recording prompter to
// the shared link.
class SendCardModeDlgTest : public test::SendCardLinkTest {
protected:
    static void SetUpTestSuite() { test::MakeApplication("screensetup_detect_tests"); }
    void SetUp() override {
        SendCardLinkTest::SetUp();
        // Without a pty pair the base set-up skips, which ends that function but not this one.
        if (IsSkipped() || HasFatalFailure()) return;
        Answer card{};
        card[2] = 1;  // Hq4 1.7
        card[3] = 7;
        // The family byte, the character '2'. It selects the name Hq4 in the status text.
        card[80] = 0x32;
        // Must be in place before a page is made, since the page starts detecting in its
        // constructor.
        m_sim.SetDetectAnswer(card);

        StartHost(
            "IDS_NOTXCARD=no sending card\n"
            "ScreenSetup_RecvSetting_Port=P%d:\n"
            "IDS_VezodedOr4_HWSet_DetecteOne=card %d:\n"
            "IDS_VezodedOr4_HWSet_DetecteNum=%d cards\n"
            "IDS_VezodedOr4_HWSet_DetecteE=failed\n"
            "IDS_VezodedOr4_HWSet_PackTime_Info2=%d h %d m %d s, %s\n"
            "IDS_NetLine_OK=cable good\n"
            "IDS_NetLine_Bad=cable bad\n"
            "IDS_VezodedOr4_Commen_SenderRunFail=engine off\n"
            "IDS_VezodedOr4_Commen_SenderRunFail2=engine off, sending card\n"
            "ScreenSetup_IDD8015_8026=find the card\n"
            "IDS_LDA_Temperature=board\n"
            "IDS_LDA_BoardVoltage=supply\n"
            "IDS_LDA_BoardVoltageOK=ok\n"
            "IDS_LDA_BoardVoltageNotOk=low\n"
            "IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD=old card %s\n");
        // An ASSERT inside StartHost() leaves that function alone, so its failure is checked here.
        if (HasFatalFailure()) return;
        SetHostPrompter(&m_prompter);
    }
    void TearDown() override {
        // The prompter is a member of this fixture and must be taken out before it is destroyed.
        SetHostPrompter(nullptr);
        SendCardLinkTest::TearDown();
    }
    // Opens the page and waits for the detection its constructor starts, so that a test begins
    // with an idle page.
    std::unique_ptr<CSendCardModeDlg> Open() {
        auto page = std::make_unique<CSendCardModeDlg>();
        EXPECT_TRUE(lt::test::WaitFor([&] { return !page->IsWorkerRunning(); }, 10000));
        return page;
    }
    // The slots that bracket a detection, in order.
    std::vector<std::string> Bracket() const {
        // Picks two kinds of calls out of the host's log and writes them with their first
        // argument. Their order is what the tests compare: 0 stops the engine and 1 starts it.
        std::vector<std::string> out;
        for (const auto& c : m_host.Calls())
            if (c.slot == "RestartSender")
                out.push_back("RestartSender(" + std::to_string(c.args[0].toInt()) + ")");
            else if (c.slot == "PostMonitorResult")
                out.push_back("PostMonitorResult(" + std::to_string(c.args[0].toInt()) + ")");
        return out;
    }

    CRecordingPrompter m_prompter;
};

}  // namespace

// Checks the status text and the error rate without a page or a link.
TEST(SendCardModeTexts, VersionTextsByFamilyAndClass) {
    SSCDetectBack r;
    r.bytes[80] = '3';
    r.bytes[81] = 1;
    r.bytes[2] = 2;
    r.bytes[3] = 5;
    // 1025 is shown as USB and not as a COM number. The minor version 5 is padded to two digits
    // for this card, while the next one prints its 2 unpadded.
    EXPECT_EQ(SendingCardText(1025, r), QStringLiteral("USB:  Xr5 2.05"));
    r.bytes[81] = 3;
    r.bytes[2] = 1;
    r.bytes[3] = 2;
    // Bytes 112 and 113 hold a second version, printed as "arm 4.05" for this class.
    r.bytes[112] = 4;
    r.bytes[113] = 5;
    EXPECT_EQ(SendingCardText(3, r), QStringLiteral("COM:3  iHq4 1.2 arm 4.05"));
    // Only the family changes. The second version is still in the record but is no longer printed.
    r.bytes[80] = 0x32;
    EXPECT_EQ(SendingCardText(12, r), QStringLiteral("COM:12  Hq4 1.2"));

    // No packets means no rate: the result is 0 and nothing is divided by zero, however many
    // faults are counted.
    EXPECT_EQ(NetLineErrorRate(0, 5000), 0.0);
    // The first argument counts units of 256 packets: 100 x 256 = 25600, of which 256 are faulty,
    // 1 in 100 or 10000 per million.
    EXPECT_EQ(NetLineErrorRate(100, 256), 10000.0);
    // 2^31 units of 256 packets: beyond 32 bits once multiplied.
    EXPECT_DOUBLE_EQ(NetLineErrorRate(0x80000000u, 0x80000000u), 1000000.0 / 256.0);
}

// Follows one found card through all the places that learn of it: the status text, the host and
// the library's shared state.
TEST_F(SendCardModeDlgTest, SendingCardOnComThreeIsFoundAndReported) {
    auto page = Open();
    EXPECT_EQ(Control<QLineEdit>(*page, CSendCardModeDlg::kStatusEdit)->text(),
              QStringLiteral("COM:3  Hq4 1.7"));
    // The result is posted between stopping and restarting the engine; 3 is the port number.
    EXPECT_EQ(Bracket(),
              (std::vector<std::string>{"RestartSender(0)", "PostMonitorResult(3)", "RestartSender(1)"}));
    ASSERT_EQ(m_host.MonitorResults().size(), 1u);
    EXPECT_EQ(m_host.MonitorResults()[0].second.bytes[3], 7);
    EXPECT_EQ(CurrentSendingCardPort, 3);
    EXPECT_EQ(CurrentSendingCard.bytes[3], 7);
    EXPECT_EQ(Zk4IsSenderRunning(2), S_OK);
    EXPECT_EQ(Control<QPushButton>(*page, CSendCardModeDlg::kDetectSendingCard)->text(),
              QStringLiteral("find the card"));
    EXPECT_TRUE(Control<QPushButton>(*page, CSendCardModeDlg::kDetectSendingCard)->isEnabled());
}

// The simple settings page the factory makes: filled after each detection
// that found a card, and told the screen manager's selection.
struct SSimplePageLog {
    // Statics, because the factory's lambdas capture nothing.
    static inline std::vector<uint8_t> filledMinor;
    static inline std::vector<uintptr_t> selected;
};

TEST_F(SendCardModeDlgTest, HostedSimplePageIsFilledAndToldTheSelection) {
    // The factory is shared by the process and is put back at the end of the test.
    const SSimplePageFactory saved = SimplePageFactory();
    SSimplePageLog::filledMinor.clear();
    SSimplePageLog::selected.clear();
    SimplePageFactory().create = [](QWidget* parent) {
        auto* page = new QWidget(parent);
        // Stands in for a real settings page by noting the selection messages that reach it.
        lt::MessageBus::Listen(page, [](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
            if (m == kMsgScreenSelected) SSimplePageLog::selected.push_back(w);
            return 0;
        });
        return page;
    };
    SimplePageFactory().fill = [](QWidget*, const SSCDetectBack& r) {
        SSimplePageLog::filledMinor.push_back(r.bytes[3]);
    };
    {
        // The inner block destroys the page, and the hosted one with it, before the factory is put
        // back.
        auto page = Open();
        ASSERT_NE(page->SimplePage(), nullptr);
        EXPECT_TRUE(page->isAncestorOf(page->SimplePage()));
        EXPECT_EQ(SSimplePageLog::filledMinor, std::vector<uint8_t>{7});
        // The message goes to the outer page, which has to pass it on with its argument.
        lt::MessageBus::Send(page.get(), kMsgScreenSelected, 2, 0);
        EXPECT_EQ(SSimplePageLog::selected, std::vector<uintptr_t>{2});
        m_sim.Stop();  // no card: nothing to fill
        page->DetectSendingCard();
        ASSERT_TRUE(lt::test::WaitFor([&] { return !page->IsWorkerRunning(); }, 10000));
        // Still the one entry from the first detection.
        EXPECT_EQ(SSimplePageLog::filledMinor, std::vector<uint8_t>{7});
    }
    SimplePageFactory() = saved;
}

TEST_F(SendCardModeDlgTest, NoCardReportsTheDefaultRecordAndRestartsTheEngine) {
    // Stopped before the page opens, so the page's first detection already finds nothing.
    m_sim.Stop();
    auto page = Open();
    EXPECT_EQ(Control<QLineEdit>(*page, CSendCardModeDlg::kStatusEdit)->text(),
              QStringLiteral("no sending card"));
    // The host is told even when nothing is found, with port 0, and the engine is started again
    // all the same.
    EXPECT_EQ(Bracket(),
              (std::vector<std::string>{"RestartSender(0)", "PostMonitorResult(0)", "RestartSender(1)"}));
    const auto results = m_host.MonitorResults();
    ASSERT_EQ(results.size(), 1u);
    const SSCDetectBack& sent = results[0].second;
    // The whole record is compared, so nothing left from an earlier card may slip in.
    EXPECT_EQ(0, std::memcmp(sent.bytes, SSCDetectBack::Default().bytes, SSCDetectBack::kSize));
    EXPECT_EQ(CurrentSendingCardPort, 0);
}

// Runs a detection over both outputs and checks the order of the lines, the names and the
// verdicts.
TEST_F(SendCardModeDlgTest, ReceivingCardsOfBothOutputsAreListedPortTwoOnTop) {
    auto page = Open();
    ASSERT_EQ(Zk4IsSenderRunning(2), S_OK);
    // 999 faults with a packet count of zero still make a good cable. The model byte set below
    // turns type 4 into the name of 0x84.
    Answer modelled = RcvCard(4, 0, 999, 3723000);  // bytes 10-14 carry a model
    modelled[10] = 1;
    m_sim.SetCardOutputs(0, {modelled, RcvCard(8)});  // type 8 ends the chain
    // 256 faults in 100 units of 256 packets is 10000 per million, a bad cable. 60000 ms is one
    // minute.
    m_sim.SetCardOutputs(1, {RcvCard(5, 100, 256, 60000), RcvCard(0x10)});
    m_host.ClearCalls();

    page->DetectRcvCards();
    // The call above returns at once and the work goes on behind it; while it runs, the page
    // answers -1 to the busy question.
    EXPECT_EQ(lt::MessageBus::Send(page.get(), kMsgAskBusy, 0, 0), -1);
    ASSERT_TRUE(lt::test::WaitFor([&] { return !page->IsDetectingRcvCards(); }, 20000));
    EXPECT_EQ(lt::MessageBus::Send(page.get(), kMsgAskBusy, 0, 0), 0);
    EXPECT_TRUE(Control<QPushButton>(*page, CSendCardModeDlg::kDetectRcvCards)->isEnabled());

    const CProductNameManager& names = m_host.ProductNames();
    auto name = [&](uint8_t type) { return names.GetProductFullName(type, 2, 7, 0, 0, 0, 0, 0); };
    // Lines are put in at the top, so this reads backwards in time: port 1 was listed first, card
    // 1 before card 2 and then the total, with an empty line between the ports.
    const QStringList want = {
        QStringLiteral("P2:2 cards"),
        QStringLiteral("P2: card 2:") + name(0x10) + QStringLiteral(" 0 h 0 m 0 s, cable good"),
        QStringLiteral("P2: card 1:") + name(5) + QStringLiteral(" 0 h 1 m 0 s, cable bad"),
        QString(),
        QStringLiteral("P1:2 cards"),
        QStringLiteral("P1: card 2:") + name(8) + QStringLiteral(" 0 h 0 m 0 s, cable good"),
        QStringLiteral("P1: card 1:") + name(0x84) + QStringLiteral(" 1 h 2 m 3 s, cable good"),
    };
    EXPECT_EQ(Lines(*page), want);
    // One warning per unsupported card, in the order of detection: type 8 on port 1, then 0x10 on
    // port 2.
    EXPECT_EQ(m_prompter.messages, (QStringList{QStringLiteral(u"本软件不支持Jx6-M接收卡(Not support Jx6-M)"),
                                                QStringLiteral(u"本软件不支持Kv2接收卡(Not support Kv2)")}));
    ASSERT_FALSE(m_host.CallsOf("SetNotifyWindow").empty());
    EXPECT_EQ(m_host.NotifyWindow(), page.get());
    // A failed run reports on the port last detected.
    lt::MessageBus::Send(page.get(), kMsgRcvDetectAnswer, 0x20003, 0);
    EXPECT_EQ(Lines(*page).value(0), QStringLiteral("P2:failed"));
}

// Feeds single answers straight to the page's message handler, with no detection running, to check
// how a line is put together.
TEST_F(SendCardModeDlgTest, AnswerLinesCarryBoardValuesChipsAndWarnings) {
    auto page = Open();
    const CProductNameManager& names = m_host.ProductNames();
    auto name = [&](uint8_t type) { return names.GetProductFullName(type, 2, 7, 0, 0, 0, 0, 0); };
    Answer board = RcvCard(5);
    board[82] = 45;
    board[83] = 230;  // 230 / 255 x 28.75 V = 25.9 V: above 24 V
    // Differs from board in the voltage byte alone, so the change from ok to low can come from
    // nothing else.
    Answer low = board;
    low[83] = 200;  // 22.5 V
    Answer chips = RcvCard(6);
    chips[30] = 16;  // MBI5041/5042, then MBI5050; the list ends at 0xFF
    chips[31] = 17;
    Answer zeros = RcvCard(4);
    std::fill(zeros.begin() + 30, zeros.begin() + 38, 0);  // eight zeros: chip 0
    const uint8_t two[] = {16, 17}, zero = 0;
    // Board values for edition 13 only.
    struct Case {
        // The edition the host reports, the answer handed in, the line expected on top and the
        // warnings this answer may add.
        int edition;
        Answer answer;
        QString line;
        QStringList warnings;
    } cases[] = {
        {13, board, "P1: card 1:" + name(5) + "board 45.0 supply ok 0 h 0 m 0 s, cable good", {}},
        {13, low, "P1: card 1:" + name(5) + "board 45.0 supply low 0 h 0 m 0 s, cable good", {}},
        {0,
         chips,
         "P1: card 1:" + name(6) + " 0 h 0 m 0 s, cable good (" +
             CHWParamRcvGeneral::GetSupportChipNames(two, 2) + ")",
         {}},
        {0,
         zeros,
         "P1: card 1:" + name(4) + " 0 h 0 m 0 s, cable good (" +
             CHWParamRcvGeneral::GetSupportChipNames(&zero, 1) + ")",
         {}},
        {13, RcvCard(2), "P1: card 1:" + name(2), {"old card " + names.GetProductName(2)}},
    };
    for (const Case& c : cases) {
        // The edition changes between answers on the same open page, so the page has to ask for it
        // anew.
        m_host.SetAnswer("GetEditionCode", c.edition);
        // The prompter keeps its messages over all cases; this mark separates the new ones.
        const qsizetype before = m_prompter.messages.size();
        // The message carries a bare pointer to the answer. Send() has the handler's result when
        // it returns, so the line can be checked without waiting.
        lt::MessageBus::Send(page.get(), kMsgRcvDetectAnswer, 0, reinterpret_cast<intptr_t>(c.answer.data()));
        EXPECT_EQ(Lines(*page).value(0), c.line);
        EXPECT_EQ(m_prompter.messages.mid(before), c.warnings) << c.line.toStdString();
    }
}

// DetectRcvCards() needs a running engine. Without one it says so, in words that depend on how the
// screens are driven.
TEST_F(SendCardModeDlgTest, StoppedEngineIsReportedAndNothingIsDetected) {
    auto page = Open();
    for (int sendingCard : {1, 0}) {
        m_host.Config().SetIsUseSendCard(sendingCard);
        // Stops the engine. The calls are cleared after this, so that those seen below come from
        // the page.
        m_host.RestartSender(0);
        m_host.ClearCalls();
        m_prompter.messages.clear();
        page->DetectRcvCards();
        EXPECT_EQ(m_prompter.messages, QStringList{sendingCard ? QStringLiteral("engine off, sending card")
                                                               : QStringLiteral("engine off")});
        // It returned before it took the host's notify window or started any work.
        EXPECT_FALSE(page->IsDetectingRcvCards());
        EXPECT_TRUE(m_host.CallsOf("SetNotifyWindow").empty());
    }
}

// Closes the page in the middle of its first detection, the moment when a worker could outlive it.
TEST_F(SendCardModeDlgTest, DestroyingThePageWaitsForItsDetection) {
    // Made without Open(), which would wait for the worker to finish.
    auto page = std::make_unique<CSendCardModeDlg>();
    ASSERT_TRUE(page->IsWorkerRunning());
    EXPECT_FALSE(Control<QPushButton>(*page, CSendCardModeDlg::kDetectSendingCard)->isEnabled());
    page->DetectSendingCard();  // refused: one worker at a time
    page.reset();
    // Runs the event loop for a while, so that a report still queued would show up in the calls.
    lt::test::Pump(50);
    // Stopped, never reported, but started again; the host's window given back.
    EXPECT_EQ(Bracket(), (std::vector<std::string>{"RestartSender(0)", "RestartSender(1)"}));
    // The page did register itself, so the null window below means that its destructor took the
    // registration back; otherwise the host would keep a pointer to a destroyed page.
    ASSERT_FALSE(m_host.CallsOf("SetNotifyWindow").empty());
    EXPECT_EQ(m_host.NotifyWindow(), nullptr);
}
