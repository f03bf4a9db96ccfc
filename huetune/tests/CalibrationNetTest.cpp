// The colour tool against the real sending engine on a veth pair: a write to
// all cards through a host that runs the engine's write on a worker and
// forwards its progress to the dialog, and the real-time coefficient
// picture on the wire.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <thread>

#include "DialogHost.h"
#include "Library.h"
#include "TestCallbacker.h"
#include "dialogs/DlgManualCorrection.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::huetune::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Dlg = CCalibrationDlg;
// Two cards of 16 columns each fill the 32 columns. The fixture's values x / 31 and y / 7
// therefore run from 0.0 at the first pixel to exactly 1.0 at the last.
constexpr int kWidth = 32, kHeight = 8;

// Event 9 of the engine goes to the window of the running write, queued to
// the interface thread, as the main program's host does.
std::atomic<QWidget*> g_window{nullptr};
// May run on the engine's worker thread, so no widget is touched here. The window is loaded when
// the queued call runs, not when the event is raised: an event still waiting after g_window became
// null is dropped.
void OnEvent(int code, intptr_t value, intptr_t) {
    if (code != 9) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [value] {
            if (QWidget* window = g_window.load())
                MessageBus::Send(window, kMsgCoefProgress, uintptr_t(value), 0);
        },
        Qt::QueuedConnection);
}

class CalibrationNet : public lt::test::CardLinkTest, protected CDialogHost {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked before anything is built on the link.
        if (IsSkipped() || HasFatalFailure()) return;
        StartHost();
        if (HasFatalFailure()) return;
        cb.coef.ChangeWidthHeight(kWidth, kHeight);
        // Red follows the column and green the row, so no two pixels are equal and a swapped card,
        // row or column shows up in the comparisons.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                cb.coef.SetParam(x, y, S3FloatCoef{float(x) / 31.0f, float(y) / 7.0f, 0.5f});
        cb.screen.SetPortIndex(0);
        for (int i = 0; i < 2; ++i) {
            auto* card = new CRcvCardInfo;
            card->SetIndex(i);
            card->SetX(16 * i);
            card->SetWidth(16);
            card->SetHeight(kHeight);
            cb.screen.AddRcvCardInfo(card);
        }
        m_flash.SetKinds({4, 4});
        Zk4SetCallBackFun(&OnEvent);
        ASSERT_EQ(Zk4CreateScreen(1, kWidth, kHeight, 0, 0, 0), S_OK);
        StartEngine();
    }
    // The window goes first, so progress still queued finds null; then the engine loses its
    // callback and its coefficients before the base closes the link.
    void TearDown() override {
        g_window = nullptr;
        Zk4SetCallBackFun(nullptr);
        Zk4ClearCCCoefData();
        CardLinkTest::TearDown();
    }
    // The 4-byte form of the set's part under card i.
    Bytes Part(int i) {
        // Card 1 gets columns 16 to 31 of the set, 16 * 8 * 4 = 512 bytes. They are copied out, so
        // the result does not depend on the local object.
        CHueTuneCoef part;
        part.ChangeWidthHeight(16, kHeight);
        part.ImportFrom(cb.coef, 16 * i, 0);
        const uint8_t* bytes = part.Get4BytesCoef();
        return Bytes(bytes, bytes + 16 * kHeight * 4);
    }

    lt::test::CFakeCardFlash m_flash{m_card};
};

TEST_F(CalibrationNet, WriteToAllPutsEveryCardsAreaIntoItsFlash) {
    lt::test::CScriptedPrompter prompter;
    CDlgManualCorrection dialog(&cb);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto* bar = static_cast<QProgressBar*>(dialog.Control(Dlg::kProgress));
    std::vector<int> bars;
    bool cancelRefused = false;
    cb.whileWriting = [&](QWidget* window) -> HRESULT {
        g_window = window;
        Zk4ClearCCCoefData();
        for (int i = 0; i < 2; ++i) {
            const Bytes part = Part(i);
            if (LT_FAILED(Zk4AddCCCoef(i, part.data(), int(part.size())))) return E_FAIL;
        }
        // hr is a plain variable: the worker sets it before done, and it is read after the join,
        // which orders the two accesses.
        std::atomic<bool> done{false};
        HRESULT hr = E_FAIL;
        std::thread writer([&] {
            hr = Zk4WriteCCCoefToRcvCard(0);
            done = true;
        });
        lt::test::WaitFor(
            [&] {
                if (bars.empty() || bars.back() != bar->value()) bars.push_back(bar->value());
                // Closing is tried once the bar has passed 10, so a write is surely under way. A
                // dialog still visible after reject() has refused; until then each poll tries
                // again.
                if (!cancelRefused && bar->value() > 10) {
                    dialog.reject();
                    cancelRefused = dialog.isVisible();
                }
                return done.load();
            },
            60000);
        // Joined even when the wait timed out, because the worker still refers to locals of this
        // function. The short pump afterwards lets progress already queued reach the bar before
        // its last value is taken.
        writer.join();
        lt::test::Pump(50);
        bars.push_back(bar->value());
        return hr;
    };
    static_cast<QPushButton*>(dialog.Control(Dlg::kWriteAll))->click();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(m_flash.Read(i, 0x0300, 16 * kHeight * 4), Part(i)) << i;
    // The last value is added without comparing, so four entries mean at least three recorded
    // while polling. It may repeat its neighbour, which is_sorted accepts.
    ASSERT_GE(bars.size(), 4u);
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    EXPECT_EQ(bars.back(), 100);
    EXPECT_TRUE(cancelRefused);
    ASSERT_TRUE(lt::test::WaitFor([&] { return !cb.loadPorts.empty(); }, 2000));
    EXPECT_EQ(cb.loadPorts, std::vector<int32_t>{0});
    EXPECT_EQ(dialog.Source(), 1);
    const QStringList messages = prompter.Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], Text(QStringLiteral("HueTune_DlgManualCorrection_Sending")));
    EXPECT_EQ(messages[1], Text(QStringLiteral("HueTune_DlgManualCorrection_SendOver")));
    // The dialog dies at the end of this body, before TearDown runs, so a late event must not find
    // its address.
    g_window = nullptr;
}

TEST_F(CalibrationNet, RealTimeSendsTheSetAsACoefficientPicture) {
    cb.manualMode = 1;
    CDlgManualCorrection dialog(&cb);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    // Earlier frames must not count towards the wait or end up in the assembled picture.
    m_card.ClearFrames();
    static_cast<QPushButton*>(dialog.Control(Dlg::kRealTime))->click();
    ASSERT_TRUE(m_card.WaitForHostFrames(kHeight, 5000));
    lt::test::Pump(100);
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(0x56, 0, kWidth, kHeight, shown, why)) << why;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const S3FloatCoef p = cb.coef.GetParam(x, y);
            // lround takes halves away from zero, so blue 0.5 gives 127.5 and then 128. Pixel (1,
            // 1) has red 8.2 and green 36.4, which makes 0x082480.
            auto byte = [](float v) { return uint32_t(std::lround(v * 255.0f)); };
            EXPECT_EQ(shown[size_t(y * kWidth + x)], byte(p.red) << 16 | byte(p.green) << 8 | byte(p.blue))
                << x << "," << y;
        }
}

}  // namespace
}  // namespace lt::huetune::test
