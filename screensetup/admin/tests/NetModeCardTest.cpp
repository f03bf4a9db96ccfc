// The adapter page over a veth pair in a namespace of the test's own: the
// adapters the engine lists there, and the receiving cards of the fake chain
// detected and told line by line (root).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <map>
#include <vector>

#include "ManagerFixture.h"
#include "NetModeDlg.h"
#include "SendCardModeDlg.h"
#include "lt/endian.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;
using lt::test::Control;
using lt::test::Lines;

namespace {

using Record = std::vector<uint8_t>;

// Builds a 114-byte detection answer. Bytes 2 and 3 are fixed at 1 and 4, the same two numbers the
// expected product names below are asked with, so a change here must be made there too. The
// counters are big-endian.
Record Card(uint8_t type, uint8_t id, uint32_t packets, uint32_t errors, std::vector<uint8_t> chips) {
    Record r(114, 0);
    r[1] = type;
    r[2] = 1;
    r[3] = 4;
    // Bytes 10 to 14 decide how type 4 is named: filled with 0xFF it stays type 4, filled with
    // 0x5A it is named as 0x84.
    std::fill(r.begin() + 10, r.begin() + 15, id);
    lt::WriteBE32(r.data() + 38, packets);
    lt::WriteBE32(r.data() + 42, errors);
    // The counter is in milliseconds: 3600000 + 120000 + 3000.
    lt::WriteBE32(r.data() + 46, 3723000);  // 1 h 2 m 3 s
    // The chip list starts at byte 30 and the packet counter at byte 38, so chips may hold at most
    // eight entries. An empty vector leaves eight zeros.
    std::copy(chips.begin(), chips.end(), r.begin() + 30);
    return r;
}

// Joins two halves: the base fixture brings the fake card chain and the engine, ManagerParts the
// test host and the prompter the page talks to.
class NetModeCardTest : public lt::test::CardLinkTest, protected lt::test::ManagerParts {
protected:
    // Runs before the first fixture object is built, since widgets need an application object.
    static void SetUpTestSuite() { lt::test::MakeManagerApplication(); }
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or a fatal failure in the base set-up returns from that function alone, so it has
        // to be looked at here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        InitEntry();
        m_host.Config().SetUseNetCard(1);
        // A stored name that matches no adapter, so that opening the page has to put the first
        // listed one in its place.
        m_host.Config().SetNicName(QStringLiteral("Not found"));
        m_host.SetScreens({{0, 0, 16, 2}});
    }
    // The chain answers the engine's detection with these records.
    void Chain(std::vector<Record> records) {
        // The handler holds its own copy of the records, as it runs long after this call has
        // returned. Calling Chain() again replaces the records for the next detection.
        m_card.SetHandler(0x07, [records](lt::test::CFakeReceivingCard& card, const auto& frame) {
            if (frame.bytes.size() < 17) return;
            // Bytes 15 and 16 of the request are the big-endian index of the card asked for, hence
            // the 17-byte minimum above. An index past the records gets no answer, as from a chain
            // that has ended.
            const size_t asked = size_t(frame.bytes[15] << 8 | frame.bytes[16]);
            if (asked < records.size()) card.SendAnswer(int(asked), 8, records[asked]);
        });
    }
};

}  // namespace

// Opening the page stores the first adapter in the settings; picking another one goes through the
// host instead.
TEST_F(NetModeCardTest, AdaptersAreListedAndTheFirstReplacesNone) {
    CNetModeDlg page;
    // Index 1 is used further down, so two adapters are a precondition and not a mere expectation.
    ASSERT_GE(page.Adapters().size(), 2u);
    char name[ZK4_ADAPTER_TEXT_BYTES] = {}, description[ZK4_ADAPTER_TEXT_BYTES] = {};
    ASSERT_EQ(Zk4GetNetAdapterInfo(0, name, 0, description, 0), S_OK);
    // The engine lists the bare interface name, while the page and the settings carry it with this
    // prefix.
    const QString device = QStringLiteral("\\Device\\NPF_") + QString::fromLocal8Bit(name);
    EXPECT_EQ(page.Adapters()[0]->name, device);
    EXPECT_EQ(m_host.Config().GetNicNum(), 0);
    EXPECT_EQ(m_host.Config().GetNicName(), device);
    EXPECT_EQ(m_host.Config().GetNicDesp(), QString::fromLocal8Bit(description));
    auto* adapter = Control<QComboBox>(&page, CNetModeDlg::kAdapter);
    EXPECT_EQ(adapter->count(), int(page.Adapters().size()));
    EXPECT_EQ(adapter->currentIndex(), 0);

    adapter->setCurrentIndex(1);
    // One call in all: replacing the unknown name when the page opened did not go through
    // SetNetAdapter.
    ASSERT_EQ(m_host.CallsOf("SetNetAdapter").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("SetNetAdapter")[0],
              (QVariantList{QStringLiteral("1"), page.Adapters()[1]->name, page.Adapters()[1]->description}));
}

TEST_F(NetModeCardTest, AutomaticChoiceShowsTheHostsFind) {
    CNetModeDlg page;
    ASSERT_GE(page.Adapters().size(), 2u);
    auto* list = Control<QListWidget>(&page, CNetModeDlg::kResults);
    // The host's answer is an index into the list of adapters it was given: 1 selects the second
    // entry of the box.
    m_host.SetAnswer("FindNetAdapter", 1);
    Control<QPushButton>(&page, CNetModeDlg::kFindAdapter)->click();
    ASSERT_EQ(m_host.CallsOf("FindNetAdapter").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("FindNetAdapter")[0][0].toStringList().size(), int(page.Adapters().size()));
    EXPECT_EQ(Lines(list), (QStringList{"IDS_DETECTED_NETCARD", page.Adapters()[1]->description,
                                        "IDS_NETCARD_CONNECT_RCV"}));
    EXPECT_EQ(Control<QComboBox>(&page, CNetModeDlg::kAdapter)->currentIndex(), 1);
    EXPECT_EQ(page.AdapterIndex(), 1);
    // The host stored it: the page does not set it again.
    EXPECT_TRUE(m_host.CallsOf("SetNetAdapter").empty());

    // A negative answer means no adapter was found. The single line that follows also shows that
    // the list is emptied before each search.
    m_host.SetAnswer("FindNetAdapter", -1);
    Control<QPushButton>(&page, CNetModeDlg::kFindAdapter)->click();
    EXPECT_EQ(Lines(list), QStringList{"IDS_NONETCARD_CONNECT_RCV"});
    EXPECT_TRUE(Control<QPushButton>(&page, CNetModeDlg::kFindAdapter)->isEnabled());
}

// Runs a whole detection over three cards, then one over a single old card, on the same page.
TEST_F(NetModeCardTest, DetectedCardsAreToldNewestFirst) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
    StartEngine();
    // Card 1 has 21 errors against a packet count of 10000 and is called bad. Card 2 has 50 errors
    // but a packet count of zero, which gives no rate to judge.
    Chain({
        Card(4, 0xFF, 10000, 21, {0x12, 0x22, 0xFF}),  // a bad line
        Card(4, 0x5A, 0, 50, {}),                      // counts as 0x84; no packets: a good line
        Card(8, 0x00, 0, 0, {}),                       // unsupported here; ends the chain
    });
    CNetModeDlg page;
    auto* list = Control<QListWidget>(&page, CNetModeDlg::kResults);
    auto* detect = Control<QPushButton>(&page, CNetModeDlg::kDetectCards);
    // While it runs the buttons are off and the page says it is busy.
    int busyLines = 0;
    // The slot runs inside the insertion, so it sees the page's state at the moment a line is
    // added. A line counts when the button is off and the page also answers the busy question with
    // non-zero.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &page, [&] {
        busyLines += !detect->isEnabled() && lt::MessageBus::Send(&page, kMsgAskBusy, 0, 0) != 0;
    });
    detect->click();
    // Three card lines and the closing total. No wait is needed, because click() returns after the
    // detection has ended.
    EXPECT_EQ(busyLines, 4);
    EXPECT_TRUE(detect->isEnabled());
    EXPECT_EQ(lt::MessageBus::Send(&page, kMsgAskBusy, 0, 0), 0);

    const QStringList lines = Lines(list);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("3 cards"));
    const CProductNameManager& names = m_host.ProductNames();
    const uint8_t zero = 0;
    // The list 0x12, 0x22, 0xFF ends at 0xFF, so two chips are named.
    const uint8_t twoChips[] = {0x12, 0x22};
    const QString allZeroChips = CHWParamRcvGeneral::GetSupportChipNames(&zero, 1);
    // Eight zero bytes read as the single chip 0. Were its name empty, the comparison for card 2
    // would say little.
    ASSERT_FALSE(allZeroChips.isEmpty());
    const QString details = QStringLiteral(" 1 h 2 m 3 s ");
    EXPECT_EQ(lines[3], QStringLiteral("card 1: ") + names.GetProductFullName(4, 1, 4, 0, 0, 0, 0, 0) +
                            details + QStringLiteral("IDS_NetLine_Bad (") +
                            CHWParamRcvGeneral::GetSupportChipNames(twoChips, 2) + QStringLiteral(")"));
    EXPECT_EQ(lines[2], QStringLiteral("card 2: ") + names.GetProductFullName(0x84, 1, 4, 0, 0, 0, 0, 0) +
                            details + QStringLiteral("IDS_NetLine_OK (") + allZeroChips +
                            QStringLiteral(")"));
    // If both types had the same name, the check of card 2 could not tell 4 from 0x84.
    EXPECT_NE(names.GetProductFullName(4, 1, 4, 0, 0, 0, 0, 0),
              names.GetProductFullName(0x84, 1, 4, 0, 0, 0, 0, 0));
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("card 3: ") + names.GetProductFullName(8, 1, 4, 0, 0, 0, 0, 0)));
    ASSERT_EQ(m_prompter.Requests().size(), 1u);
    EXPECT_EQ(m_prompter.Requests()[0].text, QStringLiteral(u"本软件不支持Jx6-M接收卡(Not support Jx6-M)"));
    EXPECT_EQ(m_prompter.Requests()[0].icon, PromptIcon::kWarning);

    // An old card answers as card 0, its model far in the frame.
    Record old(1040, 0);
    // This frame is laid out differently: the type is at 1035 and the two version numbers at 1037
    // and 1038, where Card() has them at 1 to 3.
    old[0] = 0xFF;
    old[1035] = 2;
    old[1037] = 1;
    old[1038] = 4;
    Chain({old});
    detect->click();
    // The four earlier lines are gone, and an old card's line ends after its name, with no running
    // time and no cable verdict.
    EXPECT_EQ(Lines(list),
              (QStringList{"1 cards", "card 1: " + names.GetProductFullName(2, 1, 4, 0, 0, 0, 0, 0)}));
    // The prompter keeps its requests over both runs, so the old card's warning is the second.
    ASSERT_EQ(m_prompter.Requests().size(), 2u);
    EXPECT_EQ(m_prompter.Requests()[1].text, QStringLiteral("old card ") + names.GetProductName(2));
    EXPECT_EQ(m_prompter.Requests()[1].icon, PromptIcon::kWarning);
}
