// The program-set dialog over the real engine on a veth pair: a chain of
// fake iJx6 cards answers detection and keeps the records and selectors in
// its flash; the test host forwards the answers and the scripted prompter
// answers the boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTreeWidget>
#include <cstring>

#include "LibraryState.h"
#include "Openers.h"
#include "RTCTimeDlg.h"
#include "RcvSettingTab3.h"
#include "SubDialogs.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::screensetup;
using Bytes = std::vector<uint8_t>;

// LeakSanitizer looks this function up by its C name and reads one "leak:" pattern per line, so it
// needs C linkage and default visibility. Without it, leaks whose stacks pass through fontconfig
// would fail the run although the tests did not cause them.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

QString U(const char* t) {
    return QString::fromUtf8(t);
}

// Builds the smallest record image these tests need: the four signature bytes, the major version
// at byte 32 and a 16-character name from byte 40, with the rest zero. The major differs between
// records, so a test can tell from field 1003 which record was read.
Bytes Record(uint8_t major) {
    Bytes r(kProgramSetRecordSize, 0);
    r[0] = 0x11, r[1] = 0x33, r[2] = 0x77, r[3] = 0x99;
    r[32] = major;
    const char16_t name[] = u"ABCDEFGHIJKLMNOP";
    // The name is UTF-16 with the low byte first. The letters fit in one byte, so only that byte
    // is written: 'A' puts 0x41 at 40 and the zero fill supplies 41. The loop stops at 16 and
    // leaves the terminator out.
    for (int i = 0; i < 16; ++i) r[size_t(40 + 2 * i)] = uint8_t(name[i]);
    return r;
}

class ProgramSetDialog : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before anything uses the link.
        if (IsSkipped() || HasFatalFailure()) return;
        // QApplication keeps references to argc and argv for as long as it lives. It is created
        // once per process and outlives each fixture, hence the statics.
        static int argc = 1;
        static char name[] = "screensetup_receiver_sets_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        // Stays in force until TearDown sets 100 again.
        SetWaitPercent(0);
        const QString language = m_host.Folder() + QStringLiteral("/lang.ini");
        QFile f(language);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[String]\nIDS_RTC_SENDSUCCEED=clocks set\nIDS_RTC_SENDERROR=clock %d not set\n");
        // Closing flushes the text to disk; the host is given the path only after that.
        f.close();
        m_host.SetLanguageFile(language);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_host.Config().SetIsUseSendCard(0);
    }
    void TearDown() override {
        // The dialog goes first, while the link, the host and the prompter it works with still
        // exist.
        m_dlg.reset();
        SetWaitPercent(100);
        CardLinkTest::TearDown();
    }
    // Cards of the chain: kind, sets stored (byte 112), set running (113).
    void Chain(const std::vector<std::array<uint8_t, 3>>& cards) {
        std::vector<uint8_t> kinds;
        for (const auto& c : cards) kinds.push_back(c[0]);
        m_flash.SetKinds(kinds);
        // Byte 112 is a bit mask with bit n for the set of zero-based index n, while byte 113
        // counts from 1. {8, 0x0B, 0x02} therefore stores indexes 0, 1 and 3 and runs index 1, the
        // second set.
        for (size_t i = 0; i < cards.size(); ++i)
            m_flash.SetRecordBytes(int(i), 112, {cards[i][1], cards[i][2]});
        m_dlg = std::make_unique<CRcvSettingTab3>();
    }
    QStringList Messages() { return m_prompter.Messages(); }

    lt::test::CFakeCardFlash m_flash{m_card};
    lt::test::CScreenSetupHost m_host;
    lt::test::CScriptedPrompter m_prompter;
    // Declared last so that it is also destroyed first if TearDown did not reset it.
    std::unique_ptr<CRcvSettingTab3> m_dlg;
};

}  // namespace

TEST_F(ProgramSetDialog, ReadShowsTheSetInUseAndItsRecord) {
    Chain({{{8, 0x0B, 0x02}}});
    // Record addresses take the zero-based index: the running set 2 has its record at index 1.
    // Major 3 here and major 5 at index 3 tell the two apart.
    m_flash.WriteFlash(0, ProgramSetRecordAddress(1), Record(3));
    m_flash.WriteFlash(0, ProgramSetRecordAddress(3), Record(5));

    m_dlg->OnReadFirst();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_EQ(m_dlg->Edit(CRcvSettingTab3::kInUse)->text(), U("正在使用第2套程序"));
    EXPECT_EQ(m_dlg->Edit(1003)->text(), "3");
    EXPECT_EQ(m_dlg->Edit(1015)->text(), U("测试版本"));
    EXPECT_EQ(m_dlg->Edit(1017)->text(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(m_dlg->Combo(CRcvSettingTab3::kViewSet)->currentIndex(), 1);
    EXPECT_EQ(BlockFlags(), 0);

    // Another set of the card read last, then the same with no signature.
    m_dlg->OnViewSet(3);
    EXPECT_EQ(m_dlg->Note()->text(), "");
    EXPECT_EQ(m_dlg->Edit(1003)->text(), "5");
    Bytes bad = Record(9);
    // Only one signature byte is spoilt and major 9 stays in place, so an empty field 1003 shows
    // that the whole record was rejected.
    bad[0] = 0;
    m_flash.WriteFlash(0, ProgramSetRecordAddress(3), bad);
    m_dlg->OnViewSet(3);
    EXPECT_EQ(m_dlg->Note()->text(), U("无信息查询"));
    EXPECT_EQ(m_dlg->Edit(1003)->text(), "");
    m_dlg->OnViewSet(1);
    EXPECT_EQ(m_dlg->Note()->text(), "");
    EXPECT_EQ(m_dlg->Edit(1003)->text(), "3");
}

TEST_F(ProgramSetDialog, RefusalsReadNothing) {
    Chain({{{8, 0x01, 0x01}}});
    m_dlg->OnReadFirst();
    EXPECT_EQ(Messages().back(), U("无效程序版本！"));

    // The two values just outside 1~2048. The range is checked after the detection, so the
    // detection count must grow while the count of 0x44 frames stays still.
    for (const char* number : {"0", "2049"}) {
        m_dlg->Edit(CRcvSettingTab3::kReadNumber)->setText(QString::fromLatin1(number));
        const size_t detections = m_flash.DetectRequests().size();
        const size_t reads = m_card.FramesOfType(0x44).size();
        m_dlg->OnReadChosen();
        EXPECT_EQ(Messages().back(), U("您只能输入1~2048之间的值，请重新输入！")) << number;
        EXPECT_GT(m_flash.DetectRequests().size(), detections) << "refused after the detection";
        EXPECT_EQ(m_card.FramesOfType(0x44).size(), reads) << number;
    }
    // Within 1~2048 but beyond the single card detected, which gives a different message.
    m_dlg->Edit(CRcvSettingTab3::kReadNumber)->setText("2");
    m_dlg->OnReadChosen();
    EXPECT_EQ(Messages().back(), U("总共探测到1张卡，您输入的卡号超出了范围!"));

    // A card of another kind in front: nothing read or written.
    m_dlg.reset();
    // Kind 4 comes first and kind 8 second; one card of the wrong kind is enough to refuse both
    // the read and the switch for the whole chain.
    Chain({{{4, 0x1F, 0x01}}, {{8, 0x1F, 0x01}}});
    const size_t reads = m_card.FramesOfType(0x44).size();
    m_dlg->OnReadFirst();
    EXPECT_EQ(Messages().back(),
              U("探测到的接收卡不全是iJx6卡，不可以读取程序信息，请确认级联后的所有卡都是iJx6卡!"));
    m_dlg->OnSwitchAll();
    EXPECT_EQ(Messages().back(),
              U("探测到的接收卡不全是iJx6卡，不可以读取程序信息，请确认级联后的所有卡都是iJx6卡!"));
    EXPECT_EQ(m_card.FramesOfType(0x44).size(), reads);
    EXPECT_EQ(m_flash.Erases(0) + m_flash.Erases(1), 0);
}

TEST_F(ProgramSetDialog, SwitchAllTouchesTheCardsThatStoreTheSet) {
    // Cards 1 and 3 store set 2.
    Chain({{{8, 0x05, 0x01}}, {{8, 0x01, 0x01}}, {{0x88, 0x05, 0x01}}});
    // Flash indexes count from 0, so 1 is the middle card. Its page at 0x0900, where the selector
    // goes, is kept to prove later that it was not rewritten.
    const Bytes card2 = m_flash.Read(1, 0x0900, 256);
    // Index 2 is tested against bit 2 of the mask: 0x05 has it, 0x01 does not. One card without
    // the set is what brings up the question, so an answer is scripted.
    m_dlg->Combo(CRcvSettingTab3::kSwitchTo)->setCurrentIndex(2);
    m_prompter.ScriptAsk(kPromptOk);
    m_dlg->OnSwitchAll();
    // One detection per card and a fourth that no card answers.
    const std::vector<int> asked = m_flash.DetectRequests();
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(m_prompter.Requests().size(), 3u) << "the question and two messages";
    EXPECT_EQ(Messages(), QStringList({U("部分iJx6接收卡中不存在该套程序，是否继续切换？"), U("切换成功！"),
                                       U("切换成功,所有卡都已经切换完成!")}))
        << "card 3 is the last detected";
    // The selector page is rewritten whole: the zero-based set index in byte 0 and zeros in the
    // other 255.
    Bytes page(256, 0);
    page[0] = 2;
    for (int card : {0, 2}) {
        // The page can arrive after OnSwitchAll has returned, so it is waited for. The erase count
        // is read only once the page matches.
        EXPECT_TRUE(lt::test::WaitFor([&] { return m_flash.Read(card, 0x0900, 256) == page; })) << card;
        EXPECT_EQ(m_flash.Erases(card), 1) << card;
    }
    EXPECT_EQ(m_flash.Erases(1), 0);
    EXPECT_EQ(m_flash.Read(1, 0x0900, 256), card2);
    EXPECT_EQ(BlockFlags(), 0);

    // Cancel switches nothing; a set no card stores is refused.
    m_prompter.ScriptAsk(kPromptCancel);
    // The erase count of the first card stays at 1 from the switch before. Index 4 would need mask
    // bit 0x10, which no card has, so that refusal comes without a question and needs no scripted
    // answer.
    m_dlg->OnSwitchAll();
    EXPECT_EQ(m_flash.Erases(0), 1);
    m_dlg->Combo(CRcvSettingTab3::kSwitchTo)->setCurrentIndex(4);
    m_dlg->OnSwitchAll();
    EXPECT_EQ(Messages().back(), U("探测到的所有iJx6卡中都不包含此套程序，无法切换！"));
}

TEST_F(ProgramSetDialog, SwitchAllOfThreeThatAllStoreIt) {
    // Mask 0x04 stores index 2 on all three cards, so no question appears and none is scripted.
    // The last card's message is the closing one, which leaves two plain successes before it.
    Chain({{{8, 0x04, 0x01}}, {{8, 0x04, 0x01}}, {{8, 0x04, 0x01}}});
    m_dlg->Combo(CRcvSettingTab3::kSwitchTo)->setCurrentIndex(2);
    m_dlg->OnSwitchAll();
    EXPECT_EQ(Messages(),
              QStringList({U("切换成功！"), U("切换成功！"), U("切换成功,所有卡都已经切换完成!")}));
    for (int card : {0, 1, 2})
        EXPECT_TRUE(lt::test::WaitFor([&] { return m_flash.Erases(card) == 1; })) << card;

    // The chosen card must store the set.
    m_dlg->Combo(CRcvSettingTab3::kSwitchTo)->setCurrentIndex(3);
    // The number typed counts from 1, so "2" means flash index 1. Index 3 needs mask bit 0x08,
    // which that card lacks.
    m_dlg->Edit(CRcvSettingTab3::kSwitchNumber)->setText("2");
    m_dlg->OnSwitchChosen();
    EXPECT_EQ(Messages().back(), U("这张卡中没有该套程序，不可以切换程序！"));
    m_dlg->Combo(CRcvSettingTab3::kSwitchTo)->setCurrentIndex(2);
    m_dlg->OnSwitchChosen();
    EXPECT_EQ(Messages().back(), U("切换成功！"));
    // One erase from switching all and one from this switch; the first card stays at 1.
    EXPECT_TRUE(lt::test::WaitFor([&] { return m_flash.Erases(1) == 2; }));
    EXPECT_EQ(m_flash.Erases(0), 1);
}

TEST_F(ProgramSetDialog, ClosingGivesTheNotifyWindowBack) {
    Chain({{{8, 0x01, 0x01}}});
    m_dlg->OnReadFirst();
    const auto calls = m_host.CallsOf("SetNotifyWindow");
    ASSERT_FALSE(calls.empty());
    m_dlg.reset();
    const auto after = m_host.CallsOf("SetNotifyWindow");
    // Proves that the destructor itself made a further call; otherwise the last entry could be an
    // old one.
    ASSERT_GT(after.size(), calls.size());
    EXPECT_EQ(after.back().at(0).value<void*>(), nullptr);
    // A later detection reaches no dialog (a freed one would crash here).
    int count = 0;
    Zk4Ctrl_DetectRcvCardEx3(&count, 255, 0, 1);
    // Delivers whatever the detection left queued, so a notification still aimed at the closed
    // dialog would surface inside this test.
    QCoreApplication::processEvents();
    EXPECT_EQ(count, 1);
}

TEST_F(ProgramSetDialog, TheEntryOpensTheDialog) {
    EXPECT_EQ(Openers().rcvProgramSwitch, &OpenRcvProgramSwitch);
}

// The clock dialog against the same chain: the fake card takes clock
// packets into what its next detection reports.
TEST_F(ProgramSetDialog, ClockDialogListsAndSetsTheCheckedCards) {
    m_flash.SetKinds({4, 4, 4});
    // Each byte holds two decimal digits as hex: 0x23 0x12 0x31 is the date 2023-12-31 and 0x23
    // 0x59 0x58 the time. The fourth byte, 0x07, does not show in the listed text.
    for (int card : {0, 1, 2}) m_flash.SetRecordBytes(card, 102, {0x23, 0x12, 0x31, 0x07, 0x23, 0x59, 0x58});
    // Month 0 makes no valid date, so the list shows this card with an empty time.
    m_flash.SetRecordBytes(1, 103, {0x00});  // month 0
    CRTCTimeDlg dlg;
    dlg.OnDetect();
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "2023-12-31 23:59:58");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "2");

    // Nothing checked: nothing sent, no box.
    dlg.OnSet();
    EXPECT_TRUE(m_card.FramesOfType(0x15).empty());
    EXPECT_TRUE(m_prompter.Requests().empty());

    dlg.All()->setChecked(true);
    // setChecked does not emit clicked, so the test calls the handler itself. Unchecking the
    // middle card afterwards leaves cards 0 and 2 to be sent.
    dlg.OnAll();
    dlg.List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dlg.Date()->setDate(QDate(2024, 6, 2));
    dlg.Time()->setTime(QTime(12, 34, 56));
    dlg.OnSet();
    const auto frames = m_card.FramesOfType(0x15);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes[12 + 4], 2) << "the second packet names card 2";
    // Two packets went out, yet there is one message for the whole run.
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("clocks set")}));
    // Detected again: the new times, 8030 cleared.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "2024-06-02 12:34:56");
    // No packet went to this card, so its month is still 0 and its time still blank.
    EXPECT_EQ(list->topLevelItem(1)->text(1), "");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "2024-06-02 12:34:56");
    EXPECT_FALSE(dlg.All()->isChecked());
    EXPECT_NE(FindSubDialog(2163), nullptr);
}

TEST_F(ProgramSetDialog, WithASendingCardThePortMenuChooses) {
    m_flash.SetKinds({8});
    m_host.Config().SetIsUseSendCard(1);
    std::vector<std::pair<bool, int>> asked;
    // -1 stands for a menu closed without a choice. The lambda captures it by reference, so
    // changing it later changes the answer of the same dialog.
    int answer = -1;
    m_dlg = std::make_unique<CRcvSettingTab3>(nullptr, [&](QPushButton*, bool read, int ports) {
        asked.emplace_back(read, ports);
        return answer;
    });
    // A two-port card offers ports 1 and 2; closing the menu does nothing.
    m_dlg->OnReadFirst();
    m_dlg->OnSwitchAll();
    // The flag is true for the read and false for the switch; the number is the count of ports
    // offered.
    EXPECT_EQ(asked, (std::vector<std::pair<bool, int>>{{true, 2}, {false, 2}}));
    EXPECT_TRUE(m_flash.DetectRequests().empty());
    EXPECT_TRUE(m_prompter.Requests().empty());
    // The chosen port's item runs the read.
    answer = 0;
    m_dlg->OnReadFirst();
    EXPECT_FALSE(m_flash.DetectRequests().empty());
    EXPECT_EQ(Messages().back(), U("无效程序版本！"));
    m_host.Config().SetIsUseSendCard(0);
}
