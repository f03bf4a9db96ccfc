/*
 * Checks the white balance sliders and the calculation dialog that works out the three gains from
 * measured primaries. The sliders write correction bytes as they move, while the calculation
 * writes when its apply button is pressed. The last test nests the two dialogs and shows that the
 * sliders take over the calculated bytes after the inner one has closed, without writing them
 * again.
 */
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "Fixture.h"
#include "WhiteBalance.h"

namespace lt::screensetup::test {
namespace {

class WhiteBalanceTest : public DialogTest {
protected:
    void Corrections(uint8_t r, uint8_t g, uint8_t b) {
        G().SetRedCorrection(r);
        G().SetGreenCorrection(g);
        G().SetBlueCorrection(b);
    }
    // Red, green, blue, the same order as the arguments of Corrections, so both can be compared
    // directly.
    std::array<int, 3> Bytes() {
        return {G().GetRedCorrection(), G().GetGreenCorrection(), G().GetBlueCorrection()};
    }
    // The measured primaries of a module, typed as the operator does, then D65.
    static void Measure(QWidget* dlg) {
        // Three values for each primary, red, green and blue in turn: the luminance, then the x
        // and y of its colour.
        const char* values[9] = {"100", "0.68", "0.32", "300", "0.17", "0.70", "50", "0.14", "0.06"};
        const int ids[9] = {1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012};
        for (int i = 0; i < 9; ++i) Type(dlg, ids[i], values[i]);
        FindControl<QPushButton>(dlg, 1013)->click();
    }
    // The control numbers are out of sequence on purpose: red's result sits in 1019, ahead of
    // green and blue.
    static QStringList Results(QWidget* dlg) { return {Text(dlg, 1019), Text(dlg, 1017), Text(dlg, 1018)}; }
};

TEST_F(WhiteBalanceTest, OpeningWritesNothingAndSlidersWriteRoundedBytes) {
    Corrections(1, 128, 255);
    CWhiteBalanceAdjDlg dlg(&G());
    EXPECT_EQ(Bytes(), (std::array<int, 3>{1, 128, 255}));
    EXPECT_EQ(Modified(), 0);
    EXPECT_EQ(Text(&dlg, 1016), "50%");
    EXPECT_EQ(FindControl<QSlider>(&dlg, 1002)->value(), 100);

    // 33% of 255 is 84.15, stored as 84; 50% is 127.5, stored as 128. Green is not moved and keeps
    // its 128.
    FindControl<QSlider>(&dlg, 1000)->setValue(33);
    FindControl<QSlider>(&dlg, 1002)->setValue(50);
    EXPECT_EQ(Bytes(), (std::array<int, 3>{84, 128, 128}));
    EXPECT_EQ(Text(&dlg, 1015), "33%");
    EXPECT_EQ(Modified(), 1);
}

TEST_F(WhiteBalanceTest, GainsFromThePrimariesAndApplyWritesTheBytes) {
    // The bytes come from the unrounded gain: 71% of 255 would give 181, not 182. A gamma of 2.2
    // takes the 2.2th root of the linear gain, so about 0.714 becomes 0.858 and the byte 219.
    struct Case {
        float gamma;
        QStringList shown;
        std::array<int, 3> applied;
    } cases[] = {{1.0f, {"100%", "71%", "49%"}, {255, 182, 126}},
                 {2.2f, {"100%", "85%", "72%"}, {255, 219, 185}}};
    for (const Case& c : cases) {
        G().SetGamma(c.gamma);
        Corrections(255, 255, 255);
        m_host.RcvParam().SetModified(0);
        CAuxiliaryCalculationDlg dlg(&G());
        Measure(&dlg);
        EXPECT_EQ(Results(&dlg), c.shown) << c.gamma;
        EXPECT_EQ(Bytes(), (std::array<int, 3>{255, 255, 255})) << "only apply writes";
        FindControl<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(Bytes(), c.applied) << c.gamma;
        EXPECT_EQ(Modified(), 1);
    }
}

TEST_F(WhiteBalanceTest, InputsWithoutASolutionAreRefused) {
    Corrections(200, 201, 202);
    CAuxiliaryCalculationDlg dlg(&G());
    // Red keeps its full drive; the other two have no value and show none.
    EXPECT_EQ(Results(&dlg), (QStringList{"100%", "", ""}));
    FindControl<QPushButton>(&dlg, 1)->click();
    ASSERT_EQ(m_prompter.Messages().size(), 1);
    EXPECT_EQ(m_prompter.Messages()[0], "Input error");
    EXPECT_EQ(Bytes(), (std::array<int, 3>{200, 201, 202}));
    EXPECT_EQ(Modified(), 0);
}

TEST_F(WhiteBalanceTest, SlidersFollowTheCalculationOnlyWhenItCloses) {
    G().SetGamma(1.0f);
    Corrections(255, 255, 255);
    CWhiteBalanceAdjDlg dlg(&G());
    int sliderDuring = -1;
    // Queued before the click on 1007, which opens the calculation and blocks; the steps run in
    // the inner dialog's loop and end it with reject.
    QTimer::singleShot(0, &dlg, [&] {
        auto* calc = qobject_cast<CAuxiliaryCalculationDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(calc, nullptr);
        Measure(calc);
        FindControl<QPushButton>(calc, 1)->click();
        sliderDuring = FindControl<QSlider>(&dlg, 1001)->value();
        calc->reject();
    });
    FindControl<QPushButton>(&dlg, 1007)->click();
    EXPECT_EQ(sliderDuring, 100);
    EXPECT_EQ(FindControl<QSlider>(&dlg, 1001)->value(), 71);
    EXPECT_EQ(Text(&dlg, 1017), "49%");
    // Writing back from a slider at 71% would store 181, so the 182 proves that the reload left
    // the bytes alone.
    EXPECT_EQ(Bytes(), (std::array<int, 3>{255, 182, 126})) << "reloading the sliders writes nothing";
}

}  // namespace
}  // namespace lt::screensetup::test
