// The live readout against the fake function card on a veth pair: the
// dialog asks the card every second, the main program's event function
// stores the status payload, and the dialog shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "ltapp/editor/tools/TempHumidity.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeFunctionCard.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::editor {
namespace {

using namespace lt::output;
using Payload = std::array<uint8_t, 1024>;

// These tests check how a 1024-byte status payload turns into the readout's text, first by
// decoding bytes directly and then through the live dialog. In the live tests the fake card
// answers the dialog's requests over the link, OnSenderEvent takes the sender's events, and the
// dialog fills its fields from them. The fixture's plain QObject plays the main window and counts
// the answers passed on to it. Expected words are read from the same language file the dialog
// uses, so that file must be set before a lookup.
QString T(const char* key) {
    return lt::ui::LoadLangString(QString::fromLatin1(key));
}

TEST(TempHumidityReadout, PayloadBytesAsShown) {
    SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    struct Case {
        uint8_t humidity, smoke, temperature;
        const char* shownHumidity;
        const char* smokeKey;
        const char* shownTemperature;
    };
    // Humidity is a share of 255: 128 shows 50% and 255 shows 100%. Temperature is a signed byte:
    // 0xF6 is 246, and 246 - 256 = -10. Of the smoke bytes, 0x31 reads as exceeded, while 0x30 and
    // 0 do not.
    for (const Case& c : {Case{128, 0x31, 0xF6, "50%", "IDS_SMOKE_EXCEEDED", "-10"},
                          Case{255, 0x30, 25, "100%", "IDS_SMOKE_NOT_EXCEEDED", "25"},
                          Case{0, 0, 0, "0%", "IDS_SMOKE_NOT_EXCEEDED", "0"}}) {
        Payload p{};
        p[539] = c.humidity;
        p[540] = c.smoke;
        p[773] = c.temperature;
        // Bytes 768 and 769 are the two halves of the version in the title, here 2 and 5 for
        // ":2.5".
        p[768] = 2;
        p[769] = 5;
        const CTempHumidity::SReadout r = CTempHumidity::Read(p);
        EXPECT_EQ(r.humidity, c.shownHumidity);
        EXPECT_EQ(r.smoke, T(c.smokeKey));
        EXPECT_EQ(r.temperature, c.shownTemperature);
        EXPECT_EQ(r.title, T("IDS_FUNC_VER") + ":2.5");
    }
}

class TempHumidityNet : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base ends only the base's SetUp, so it has to be tested
        // here before the link is used.
        if (IsSkipped() || HasFatalFailure()) return;
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        lt::MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t, intptr_t) {
            if (m == kMsgFunCardAnswer) ++m_mainAnswers;
            return intptr_t(0);
        });
        lt::MessageBus::SetMainWindow(&m_main);
        SetSenderMainWindow(&m_main);
        SetSenderNotifyWindow(&m_main);
        Zk4SetCallBackFun(&OnSenderEvent);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        // The callback goes first, and the short pump lets events already queued arrive while
        // m_main is still registered. Only then are the window pointers cleared, before m_main is
        // destroyed with the fixture.
        Zk4SetCallBackFun(nullptr);
        lt::test::Pump(20);
        SetSenderMainWindow(nullptr);
        SetSenderNotifyWindow(nullptr);
        lt::MessageBus::SetMainWindow(nullptr);
        CardLinkTest::TearDown();
    }

    QObject m_main;
    int m_mainAnswers = 0;
    // Built from the base's m_card, which exists by the time this member is constructed.
    lt::test::CFakeFunctionCard m_funCard{m_card};
};

TEST_F(TempHumidityNet, AsksEverySecondAndShowsTheAnswer) {
    std::vector<uint8_t> status(1024, 0);
    status[539] = 128;
    status[540] = 0x31;
    status[773] = 0xF6;
    status[768] = 2;
    status[769] = 5;
    m_funCard.SetStatusBlock(status);
    {
        CTempHumidity dialog;
        EXPECT_EQ(SenderNotifyWindow(), &dialog) << "the readout takes the card's answers";
        auto* humidity = dialog.findChild<QLineEdit*>();
        ASSERT_NE(humidity, nullptr);
        EXPECT_TRUE(humidity->text().isEmpty()) << "nothing before an answer";
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_mainAnswers >= 2; }, 6000))
            << "one request a second, each answer passed on to the main window";
        QStringList shown;
        for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) shown << e->text();
        // The order is that of the dialog's child fields: humidity, temperature, smoke.
        EXPECT_EQ(shown, (QStringList{"50%", "-10", T("IDS_SMOKE_EXCEEDED")}));
        EXPECT_EQ(dialog.windowTitle(), T("IDS_FUNC_VER") + ":2.5");
        EXPECT_TRUE(AnswerSeen());
    }
    EXPECT_EQ(SenderNotifyWindow(), &m_main) << "closing gives the answers back to the main window";
}

TEST_F(TempHumidityNet, WithoutAnAnswerTheFieldsStayEmpty) {
    m_funCard.SetSilent(true);
    CTempHumidity dialog;
    // Long enough for two of the one-second requests to go unanswered.
    lt::test::Pump(2500);
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(m_mainAnswers, 0);
}

}  // namespace
}  // namespace lt::editor

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, since that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
