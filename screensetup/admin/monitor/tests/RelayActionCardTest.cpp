// The relay page against the fake chain over a veth pair in a namespace of
// the test's own: the image a send writes into the cards' flash with its
// erase, filler and page pauses, the rows read back from the first card, the
// failures and the engine's exclusive modes cleared after each (root).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "LibraryState.h"
#include "MonitoringDlg.h"
#include "RcvRelayActionSettingDlg.h"
#include "Zk4ScreenSetup.h"
#include "controls/SmallControls.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/TestFonts.h"
#include "ltsupport/WaitFor.h"
#include "zk4controls/Localize.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::screensetup;
using lt::test::CFakeReceivingCard;

namespace {

using Bytes = std::vector<uint8_t>;
using Frame = CFakeReceivingCard::SFrame;
using Page = CRcvRelayActionSettingDlg;

// Runs the relay page against a fake card and compares what the page shows with the bytes in the
// card's flash and the frames that crossed the link. The fixture prepares the link, a language
// file, the host, a screen and the engine, in that order; the tests then call Send and Read, which
// return when the exchange is over, and look at the button text for the outcome. The last test
// needs none of this and checks the record encoding alone. Waits run at this percentage of their
// length, so a pause of 200 ms takes 20.
constexpr int kWaitPercent = 10;
// The packet type of flash erases, writes and reads.
constexpr uint8_t kFlashWrite = 0x26;

// QApplication keeps references to argc and argv for as long as it lives, so both are static. A
// platform set in the environment is respected, and a second call finds the existing instance and
// creates nothing.
void MakeApplication() {
    static int argc = 1;
    static char name[] = "screensetup_relay_card_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lt::test::UseTestFonts();
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Searches all descendants of type W for the control id and returns the first match, or null. A
// widget without the property reads as id 0, so 0 cannot be used to find a control.
template <class W = QWidget>
W* Control(const QWidget* root, int id) {
    for (W* w : root->findChildren<W*>())
        if (w->property(kControlIdProperty).toInt() == id) return w;
    return nullptr;
}

// Counts from byte 12 of the frame, so At(f, 5) is byte 17. A frame that is too short gives 0 and
// no read past its end.
uint8_t At(const Frame& f, size_t k) {
    return f.bytes.size() > 12 + k ? f.bytes[12 + k] : 0;
}
bool IsFiller(const Frame& f) {
    return f.bytes.size() > 6 && f.bytes[6] == 0x66;
}

// The expected eight bytes of one relay, with the threshold high byte first: Record(1, 3103, 2, 0)
// is 01 02 00 00 0C 1F 02 00, since 3103 is 0x0C1F.
Bytes Record(uint8_t condition, uint32_t threshold, uint8_t relay, uint8_t action) {
    return {condition,
            2,
            uint8_t(threshold >> 24),
            uint8_t(threshold >> 16),
            uint8_t(threshold >> 8),
            uint8_t(threshold),
            relay,
            action};
}

class RelayActionCardTest : public lt::test::CardLinkTest {
protected:
    // Runs before the first fixture object is constructed, which matters because m_parent is a
    // widget and needs the application.
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // asked for here, or the rest would go on without a link.
        if (IsSkipped() || HasFatalFailure()) return;
        const QString language = m_host.Folder() + QStringLiteral("/lang.ini");
        QFile f(language);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each key has itself as its text, so the tests can compare captions with key names in no
        // particular language.
        QByteArray text = "[String]\n";
        for (const char* key : {"IDS_ExternTemp",
                                "IDS_FirstExternVoltage",
                                "IDS_SecondExternVoltage",
                                "IDS_Smoke",
                                "IDS_Shut",
                                "IDS_Open",
                                "IDS_Overproof",
                                "IDS_GreaterThan",
                                "IDS_Send",
                                "IDS_Send...",
                                "IDS_SendSucceed",
                                "IDS_SendFailed",
                                "IDS_Read",
                                "IDS_Read...",
                                "IDS_ReadSucceed",
                                "IDS_ReadFailed",
                                "IDS_RelayDefault1",
                                "IDS_RelayDefault2",
                                "IDS_RelayDefault3",
                                "IDS_RelayDefault4"})
            text += QByteArray(key) + "=" + key + "\n";
        f.write(text);
        // Closing flushes the text to disk before the host is given the path.
        f.close();
        m_host.SetLanguageFile(language);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_host.Config().SetIsUseSendCard(0);
        SetWaitPercent(kWaitPercent);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        // The percentage is global to the process. googletest calls TearDown after a skipped SetUp
        // as well, and setting 100 again does no harm there.
        SetWaitPercent(100);
        CardLinkTest::TearDown();
    }
    // Puts bytes at page 0x0800 of every card, as a send leaves them.
    void Put(const Bytes& image) {
        // Sector 8 holds pages 0x0800 to 0x08FF, so page 0 of it is the address the tests read.
        ASSERT_EQ(Zk4ClearFlashSector(0, 0xFFFF, 8), S_OK);
        for (size_t at = 0, page = 0; at < image.size(); at += 256, ++page) {
            // The last page is padded with zeros: an image of eight bytes is followed by 248
            // zeros, not by erased 0xFF.
            uint8_t bytes[256] = {};
            std::copy(image.begin() + long(at), image.begin() + long(std::min(image.size(), at + 256)),
                      bytes);
            ASSERT_EQ(Zk4Write256BytesToFlash(0, 0xFFFF, 8, int(page), bytes), S_OK);
        }
        // The write calls may return before the card has the bytes, so the flash is polled until
        // it matches.
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_flash.Read(0, 0x0800, image.size()) == image; }));
    }
    static void Enable(Page& page, int row, int condition, const QString& threshold, int action) {
        auto* box = Control<CCheckBoxEx>(&page, Page::kEnableIds[size_t(row)]);
        // A click goes through the page's own handling, but it toggles, so a box that is already
        // checked is left alone.
        if (!box->isChecked()) box->click();
        Control<QComboBox>(&page, Page::kConditionIds[size_t(row)])->setCurrentIndex(condition);
        Control<QLineEdit>(&page, Page::kThresholdIds[size_t(row)])->setText(threshold);
        Control<QComboBox>(&page, Page::kActionIds[size_t(row)])->setCurrentIndex(action);
    }
    static QString ButtonText(const Page& page, int id) { return Control<CButtonST>(&page, id)->text(); }

    lt::test::CScreenSetupHost m_host;
    // Built on the card of the base class, which exists before the members of this one.
    lt::test::CFakeCardFlash m_flash{m_card};
    QWidget m_parent;
};

TEST_F(RelayActionCardTest, SendErasesFillsAndWritesTheImage) {
    Page page(&m_parent);
    // Bytes that are neither 0 nor 0xFF, so the zeros found afterwards must come from the send.
    Put(Bytes(16, 0x5A));
    // Put has erased and written too; its frames must not be counted with those of the send.
    m_card.ClearFrames();
    page.Send(false);
    EXPECT_EQ(ButtonText(page, Page::kSend), QStringLiteral("IDS_SendSucceed"));
    EXPECT_EQ(BlockFlags(), 0);
    // No enabled row: eight bytes with a count of 0, the rest erased.
    EXPECT_EQ(m_flash.Read(0, 0x0800, 8), Bytes(8, 0));
    EXPECT_EQ(m_flash.Read(0, 0x0801, 4), Bytes(4, 0xFF));

    std::vector<Frame> erases, pages, fillers;
    // Fillers are picked out by byte 6 before the type is looked at. Erases and page writes share
    // one packet type and differ in the byte at offset 5.
    for (Frame& f : m_card.HostFrames()) {
        if (IsFiller(f))
            fillers.push_back(f);
        else if (f.Type() == kFlashWrite && At(f, 5) == 0x23)
            erases.push_back(f);
        else if (f.Type() == kFlashWrite && At(f, 5) == 0x85)
            pages.push_back(f);
    }
    // Fatal, because the lines below index into the lists.
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(At(erases[0], 3) << 8 | At(erases[0], 4), 0xFFFF);
    // The erase names sector 8, and the page write below names 0x0800, the first page of that
    // sector.
    EXPECT_EQ(At(erases[0], 7), 8);
    // Fifty pauses of 200 ms are ten seconds at full length and about one second here.
    ASSERT_EQ(fillers.size(), 50u);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(At(pages[0], 7) << 8 | At(pages[0], 8), 0x0800);
    // Fillers 200 ms apart and after the erase, the page after the last filler.
    const int64_t scaledFillerNs = 200'000'000LL * kWaitPercent / 100;
    // The scaled pause is 20 ms and 16 are accepted. There is no upper limit, since a busy machine
    // can stretch a pause.
    EXPECT_GE(fillers[0].timeNs - erases[0].timeNs, scaledFillerNs * 8 / 10);
    for (size_t i = 1; i < fillers.size(); ++i)
        EXPECT_GE(fillers[i].timeNs - fillers[i - 1].timeNs, scaledFillerNs * 8 / 10) << i;
    EXPECT_GT(pages[0].timeNs, fillers.back().timeNs);
    // The result stays until the pointer next moves over the page.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&page, &move);
    EXPECT_EQ(ButtonText(page, Page::kSend), QStringLiteral("IDS_Send"));
}

TEST_F(RelayActionCardTest, RowsGoOutAsRecordsAndComeBack) {
    Page page(&m_parent);
    Enable(page, 0, kRelayTemperature, QStringLiteral("45.5"), 1);
    Enable(page, 1, kRelayFirstVoltage, QStringLiteral("5.0"), 0);
    // The text is set although a smoke row has its threshold field disabled; the record stores 1
    // for it, not the 0.
    Enable(page, 3, kRelaySmoke, QStringLiteral("0"), 1);
    EXPECT_FALSE(Control<QLineEdit>(&page, Page::kThresholdIds[3])->isEnabled());
    EXPECT_EQ(Control<QLabel>(&page, Page::kLabelIds[3])->text(), QStringLiteral("IDS_Overproof"));
    EXPECT_EQ(Control<QLabel>(&page, Page::kLabelIds[0])->text(), QStringLiteral("IDS_GreaterThan"));
    page.Send(false);
    ASSERT_EQ(ButtonText(page, Page::kSend), QStringLiteral("IDS_SendSucceed"));
    // Byte 2 of the header is the number of records. Row 2 is not enabled and gets none, so three
    // follow.
    Bytes image = {0, 0, 3, 0, 0, 0, 0, 0};
    // A relay is stored as one bit: rows 0, 1 and 3 become 1, 2 and 8. The 45.5 is stored as 45 in
    // one byte and 5 in the next, which makes 11525.
    for (const Bytes& r : {Record(0, 45 * 256 + 5, 1, 1), Record(1, 3103, 2, 0), Record(3, 1, 8, 1)})
        image.insert(image.end(), r.begin(), r.end());
    EXPECT_EQ(m_flash.Read(0, 0x0800, image.size()), image);

    // Another page reads them back from the first card.
    Page other(&m_parent);
    other.Read();
    EXPECT_EQ(ButtonText(other, Page::kRead), QStringLiteral("IDS_ReadSucceed"));
    EXPECT_EQ(BlockFlags(), 0);
    const auto& rows = other.Rows();
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_FLOAT_EQ(rows[0].threshold, 45.5f);
    EXPECT_EQ(rows[0].action, 1);
    EXPECT_TRUE(rows[1].enabled);
    EXPECT_EQ(rows[1].condition, kRelayFirstVoltage);
    EXPECT_FLOAT_EQ(rows[1].threshold, 5.0f);
    // A relay without a record in the image comes back as a row that is not enabled.
    EXPECT_FALSE(rows[2].enabled);
    EXPECT_TRUE(rows[3].enabled);
    EXPECT_EQ(rows[3].condition, kRelaySmoke);
    EXPECT_EQ(Control<QLineEdit>(&other, Page::kThresholdIds[0])->text(), QStringLiteral("45.5"));
    EXPECT_FALSE(Control<QLineEdit>(&other, Page::kThresholdIds[3])->isEnabled());
    EXPECT_TRUE(Control<CCheckBoxEx>(&other, Page::kEnableIds[1])->isChecked());
    EXPECT_FALSE(Control<QComboBox>(&other, Page::kConditionIds[2])->isEnabled());
}

TEST_F(RelayActionCardTest, ReadingKeepsWhatCannotBeRows) {
    Page page(&m_parent);
    // Two records for one relay: the later wins.
    Bytes image = {1, 2, 2, 3, 4, 5, 6, 7};
    // Relay bit 4 is row 2. The two records differ in condition, threshold and action, so the
    // checks show which one was kept.
    for (const Bytes& r : {Record(0, 20 * 256 + 1, 4, 0), Record(2, 2000, 4, 1)})
        image.insert(image.end(), r.begin(), r.end());
    Put(image);
    page.Read();
    EXPECT_EQ(ButtonText(page, Page::kRead), QStringLiteral("IDS_ReadSucceed"));
    EXPECT_EQ(page.Rows()[2].condition, kRelaySecondVoltage);
    // 5.0 is stored as 3103, about 620.6 for one volt, so 2000 comes to 3.22 and the row holds
    // 3.2.
    EXPECT_FLOAT_EQ(page.Rows()[2].threshold, 3.2f);
    EXPECT_EQ(page.Rows()[2].action, 1);
    EXPECT_EQ(page.Header(), (std::array<uint8_t, 8>{1, 2, 2, 3, 4, 5, 6, 7}));
    const auto rowsBefore = page.Rows();
    // Compares the enabled flag and the condition with the rows of the first read; thresholds and
    // actions are not looked at.
    const auto same = [&] {
        for (size_t r = 0; r < 4; ++r)
            if (page.Rows()[r].enabled != rowsBefore[r].enabled ||
                page.Rows()[r].condition != rowsBefore[r].condition)
                return false;
        return true;
    };

    // Erased flash: success, nothing changes.
    Put(Bytes(8, 0xFF));
    page.Read();
    EXPECT_EQ(ButtonText(page, Page::kRead), QStringLiteral("IDS_ReadSucceed"));
    EXPECT_TRUE(same());
    // The erased header was not taken over either: its first byte would be 0xFF.
    EXPECT_EQ(page.Header()[0], 1);

    // Five records are more than the rows: they stay.
    image = {0, 0, 5, 0, 0, 0, 0, 0};
    // Each record is for relay 1, so applying even one of them would enable row 0 and same() would
    // be false.
    for (uint8_t k = 0; k < 5; ++k) {
        const Bytes r = Record(0, 30 * 256, 1, 0);
        image.insert(image.end(), r.begin(), r.end());
    }
    Put(image);
    page.Read();
    EXPECT_EQ(page.Records().size(), 5u);
    EXPECT_TRUE(same());

    // A card that answers no read.
    for (uint8_t type : {uint8_t(0x06), kFlashWrite})
        m_card.SetHandler(type, [](CFakeReceivingCard&, const Frame&) {});
    // Both packet types now have handlers that send nothing back. The flash can no longer be read
    // after this, so the case stands last.
    page.Read();
    EXPECT_EQ(ButtonText(page, Page::kRead), QStringLiteral("IDS_ReadFailed"));
    EXPECT_EQ(BlockFlags(), 0);
    EXPECT_TRUE(same());
}

TEST_F(RelayActionCardTest, StoppedSenderFailsTheSend) {
    Page page(&m_parent);
    // The page is built first and the sender stopped under it. Both operations must report the
    // failure and still leave no block flag set.
    Zk4SenderStop();
    page.Send(false);
    EXPECT_EQ(ButtonText(page, Page::kSend), QStringLiteral("IDS_SendFailed"));
    EXPECT_EQ(BlockFlags(), 0);
    page.Read();
    EXPECT_EQ(ButtonText(page, Page::kRead), QStringLiteral("IDS_ReadFailed"));
    EXPECT_EQ(BlockFlags(), 0);
}

TEST_F(RelayActionCardTest, PressesAndCloseWaitForARunningSend) {
    CMonitoringDlg window;
    window.show();
    auto* page = dynamic_cast<Page*>(window.RelayPage());
    ASSERT_NE(page, nullptr);
    // Starts as false, so the check after the send also fails if the timer never fired.
    bool stillOpen = false;
    // Send lets the event loop run while it waits. The scaled fillers take about a second, so 100
    // ms falls in the middle of them.
    QTimer::singleShot(100, page, [&] {
        EXPECT_TRUE(page->Busy());
        Control<CButtonST>(page, Page::kSend)->click();
        Control<CButtonST>(page, Page::kRead)->click();
        // Closing is asked for during the send; the window has to stay until the send is over and
        // then go without a second request.
        window.reject();
        stillOpen = window.isVisible();
    });
    page->Send(false);
    EXPECT_TRUE(stillOpen);
    // A single erase means that the press on the send button started no second send.
    EXPECT_EQ(m_flash.Erases(0), 1);
    // The plain caption, neither a success nor a failure text, shows that the press on the read
    // button was dropped.
    EXPECT_EQ(ButtonText(*page, Page::kRead), QString::fromUtf16(u"读取"));
    EXPECT_EQ(BlockFlags(), 0);
    // Once it has ended the window closes.
    EXPECT_TRUE(lt::test::WaitFor([&] { return !window.isVisible(); }));
}

TEST_F(RelayActionCardTest, ButtonsFollowTheSendWayAndNamesTheSettings) {
    // Stored before the page is built, which reads the names then. Relay 0 has no name and shows
    // the default text.
    m_host.Config().SetRelayName(1, QStringLiteral("Fan"));
    Page page(&m_parent);
    m_parent.show();
    // isHidden tells whether the button itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(Control<CButtonST>(&page, Page::kSend)->isHidden());
    EXPECT_TRUE(Control<CButtonST>(&page, Page::kCardSend)->isHidden());
    m_host.Config().SetIsUseSendCard(1);
    // The test changes the setting behind the page's back, so the page has to be told to choose
    // its buttons again.
    page.RefreshButtons();
    EXPECT_TRUE(Control<CButtonST>(&page, Page::kSend)->isHidden());
    EXPECT_FALSE(Control<CButtonST>(&page, Page::kCardRead)->isHidden());

    auto* first = Control<CQQEdit>(&page, Page::kNameIds[0]);
    EXPECT_EQ(first->text(), QStringLiteral("IDS_RelayDefault1"));
    EXPECT_EQ(Control<CQQEdit>(&page, Page::kNameIds[1])->text(), QStringLiteral("Fan"));
    // Passing through leaves the settings empty; an edit is stored on leaving.
    QApplication::setActiveWindow(&m_parent);
    first->setFocus();
    page.setFocus();
    QApplication::processEvents();
    // The default text was shown but not edited, so it must not end up in the settings as a name.
    EXPECT_EQ(m_host.Config().GetRelayName(0), QString());
    first->setFocus();
    // Selecting first makes the insert replace the default text instead of adding to it.
    first->selectAll();
    first->insert(QStringLiteral("Pump"));
    page.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m_host.Config().GetRelayName(0), QStringLiteral("Pump"));
}

TEST(RelayRecords, ThresholdsAsStoredAndShown) {
    // Temperatures are encoded from the typed text: the digits after the point form the low byte,
    // so 45.5 gives 5 and 45.25 gives 25. Voltages come from the value, smoke gives 1 here
    // although 7 was typed, and the unknown condition 9 gives 0.
    const struct {
        int condition;
        const char* typed;
        float value;
        int action;
        int32_t stored;
    } cases[] = {
        {kRelayTemperature, "45.5", 45.5f, 0, 45 * 256 + 5},
        {kRelayTemperature, "45.25", 45.25f, 0, 45 * 256 + 25},
        {kRelayTemperature, "30", 30, 0, 30 * 256},
        {kRelayFirstVoltage, "5.0", 5.0f, 0, 3103},
        {kRelaySecondVoltage, "12.0", 12.0f, 0, 7447},
        {kRelaySmoke, "7", 7, 1, 1},
        {9, "1", 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeRelayThreshold(c.condition, QString::fromLatin1(c.typed), c.value, c.action),
                  c.stored)
            << c.condition << " " << c.typed;

    // The row's own threshold is 0, so the 45.25 in the result can only come from the text.
    const auto temperature = RelayRecord({true, kRelayTemperature, 0, 0}, QStringLiteral("45.25"), 1);
    EXPECT_EQ(RelayTemperatureText(temperature.data()), QString::fromUtf16(u"45.25°C"));
    EXPECT_EQ(RelayTemperatureText(RelayRecord({true, 0, 0, 0}, QStringLiteral("45.5"), 1).data()),
              QString::fromUtf16(u"45.5°C"));
    // The reverse case: the text is empty and the voltage is taken from the row's 5.0. Bytes 0C 1F
    // are 3103, which decodes to 5.0 again.
    const auto volts = RelayRecord({true, kRelayFirstVoltage, 5.0f, 1}, QString(), 4);
    EXPECT_EQ(volts, (std::array<uint8_t, 8>{1, 2, 0, 0, 0x0C, 0x1F, 4, 1}));
    EXPECT_FLOAT_EQ(RelayVoltage(volts.data()), 5.0f);
    // The 3 is ignored in both value and text; the threshold bytes hold 1.
    const auto smoke = RelayRecord({true, kRelaySmoke, 3.0f, 1}, QStringLiteral("3"), 8);
    EXPECT_EQ(smoke, (std::array<uint8_t, 8>{3, 2, 0, 0, 0, 1, 8, 1}));
}

}  // namespace
