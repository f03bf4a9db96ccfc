// The grey page's colour-correction check with the sending engine on a veth
// pair and a fake receiving card: it starts from the calibration switch; on
// sends the switch for every card and, a pause later, the coefficient load;
// off sends the switch only; the check waits meanwhile while the interface
// keeps answering.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "PropPages.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"

using namespace lt::ledtestdlg;

namespace {

constexpr uint8_t kSwitchPacket = 0x50, kLoadPacket = 0x06, kCoefficients = 0x66;

class CorrectionCheck : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "CorrectionCheckNetTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        // The engine starts only with a screen to send to.
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        lt::output::HwCalibrationSwitch().on = 0;
        CardLinkTest::TearDown();
    }
    // The switch and load packets that arrived, in order, with their times.
    std::vector<lt::test::CFakeReceivingCard::SFrame> Packets() {
        std::vector<lt::test::CFakeReceivingCard::SFrame> out;
        for (auto& f : m_card.HostFrames())
            if (f.Type() == kSwitchPacket ||
                (f.Type() == kLoadPacket && f.bytes.size() > 17 && f.bytes[17] == kCoefficients))
                out.push_back(f);
        return out;
    }
};

TEST_F(CorrectionCheck, OnSendsTheSwitchThenTheCoefficientLoadOffTheSwitchOnly) {
    for (int32_t start : {0, 1}) {
        lt::output::HwCalibrationSwitch().on = start;
        QWidget host;
        CPropGray page(&host);
        auto* check = dynamic_cast<QCheckBox*>(page.Control(1856));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->isChecked(), start == 1);
    }
    lt::output::HwCalibrationSwitch().on = 0;
    QWidget host;
    CPropGray page(&host);
    auto* check = dynamic_cast<QCheckBox*>(page.Control(1856));
    ASSERT_NE(check, nullptr);

    struct SStep {
        bool on;
        size_t packets;
    };
    for (SStep step : {SStep{true, 2}, SStep{false, 1}}) {
        SCOPED_TRACE(step.on);
        m_card.ClearFrames();
        int ticks = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
        beat.start(20);
        QElapsedTimer clock;
        clock.start();
        check->click();
        EXPECT_EQ(check->isChecked(), step.on);
        EXPECT_FALSE(check->isEnabled());
        while (!check->isEnabled() && clock.elapsed() < 3000) QTest::qWait(5);
        const qint64 disabledMs = clock.elapsed();
        EXPECT_GE(disabledMs, 390);
        EXPECT_LT(disabledMs, 1000);
        EXPECT_GE(ticks, 10) << "the interface answered meanwhile";
        QTest::qWait(200);
        const auto packets = Packets();
        ASSERT_EQ(packets.size(), step.packets);
        EXPECT_EQ(packets[0].Type(), kSwitchPacket);
        EXPECT_EQ(packets[0].bytes[15], 0xFF);
        EXPECT_EQ(packets[0].bytes[16], 0xFF);
        EXPECT_EQ(packets[0].bytes[17], step.on ? 0xFF : 0x00);
        if (step.on) {
            EXPECT_EQ(packets[1].Type(), kLoadPacket);
            EXPECT_GE(packets[1].timeNs - packets[0].timeNs, 190'000'000);
        }
    }
}

}  // namespace
