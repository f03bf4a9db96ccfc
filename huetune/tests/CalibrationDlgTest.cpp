// The two point-by-point tools offscreen over the test callbacker: steps,
// percentages and typed values over the selection, the chroma column rule,
// tabs and show colours, copy, paste and reset, the card list, writes with
// the progress the host posts, and real time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "DialogHost.h"
#include "Library.h"
#include "TestCallbacker.h"
#include "dialogs/ChroamCalibration.h"
#include "dialogs/DlgManualCorrection.h"
#include "dialogs/RegionInfoDlg.h"
#include "huetune/HueTune.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::huetune::test {
namespace {

using Dlg = CCalibrationDlg;

// Shared texts and helpers of the tests below. Pixels of the sets count from 0, cells and
// selections of the grid from 1 with right and bottom exclusive: pixel (5, 10) is cell (6, 11),
// and selecting it alone takes RECT{6, 11, 7, 12}.
class Calibration : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A failed ASSERT in the base leaves only the base's function, so the rest has to be
        // skipped here.
        if (HasFatalFailure()) return;
        UseLanguage(
            "HueTune_DlgManualCorrection_AllCard=All\n"
            "HueTune_DlgManualCorrection_CardIndex=Card %d\n"
            "HueTune_DlgManualCorrection_NetPort3=Port 3\n"
            "HueTune_DlgManualCorrection_Red=R\n"
            "HueTune_DlgManualCorrection_Green=G\n"
            "HueTune_DlgManualCorrection_Blue=B\n"
            "HueTune_DlgManualCorrection_SelectCopyArea=Select an area\n"
            "HueTune_DlgManualCorrection_Sending=Sending\n"
            "HueTune_DlgManualCorrection_SendOver=Sent\n"
            "HueTune_DlgManualCorrection_SendFail=Failed\n"
            "IDS_Whether_Need_To_Reset=Reset?\n"
            "ScreenSetup_IDD9017_1851=Port\n"
            "ScreenSetup_IDD2000_1851=Port\n");
        // Index 2 comes back as port 2 in the recorded writes and loads, but as "Port 3" in the
        // caption, which counts from 1.
        cb.screen.SetPortIndex(2);
        cb.calls.clear();
    }
    static QTabWidget* Tabs(Dlg& d) { return static_cast<QTabWidget*>(d.Control(Dlg::kTabs)); }
    static QComboBox* Cards(Dlg& d) { return static_cast<QComboBox*>(d.Control(Dlg::kCardList)); }
    static void Select(Dlg& d, RECT r) { d.Grid()->SetSelection(r); }
    static bool Enabled(Dlg& d, int id) { return d.Control(id)->isEnabled(); }
    // The set's value of channel as the dialog's tab counts it.
    float Value(bool chroma, int channel, int x, int y) const {
        if (chroma) return cb.chroma.GetParamComponent(channel, x, y);
        const S3FloatCoef p = cb.coef.GetParam(x, y);
        return channel == 0 ? p.red : channel == 1 ? p.green : p.blue;
    }
    // For the colour tool this knows green (1) and takes every other channel as red, so it must
    // not be called with 2 to set blue; the callers use 1 and 0.
    void SetValue(bool chroma, int channel, int x, int y, float v) {
        if (chroma)
            cb.chroma.SetParamComponent(channel, x, y, v);
        else if (channel == 1)
            cb.coef.SetGreenParam(x, y, v);
        else
            cb.coef.SetRedParam(x, y, v);
    }
    // One pixel of the show source, four bytes each and rows without padding: (3, 7) at width 64
    // starts at byte (7 * 64 + 3) * 4 = 1804. Without a frame the result is 0, which matches no
    // expected colour since those all have alpha FF. The frame is unlocked in both cases.
    uint32_t Canvas(int x, int y) {
        const uint8_t* pixels = nullptr;
        ShowSource().LockFrame(&pixels);
        uint32_t v = 0;
        if (pixels)
            std::memcpy(&v, pixels + (size_t(y) * size_t(ShowSource().GetWidth()) + size_t(x)) * 4, 4);
        ShowSource().UnlockFrame();
        return v;
    }
};

TEST_F(Calibration, AdjustmentsChangeTheSelectionInTheCurrentChannelOnly) {
    // Steps add and percentages multiply: 0.5 * 0.95 = 0.475, 0.5 * 1.02 = 0.51. Results are held
    // to 0..1, so 0.98 + 0.04 and 0.98 * 1.05 both end at 1, and 0.02 - 0.04 ends at 0.
    struct Case {
        const char* what;
        int button;         // 0: the value edit
        const char* typed;  // for the value edit
        float start, result;
    } cases[] = {
        {"+0.04", 9047, nullptr, 0.98f, 1.0f}, {"-0.04", 9048, nullptr, 0.02f, 0.0f},
        {"-5%", 9051, nullptr, 0.5f, 0.475f},  {"+5%", 9057, nullptr, 0.98f, 1.0f},
        {"-0.01", 9044, nullptr, 0.5f, 0.49f}, {"+2%", 9056, nullptr, 0.5f, 0.51f},
        {"typed", 0, "0.3", 0.8f, 0.3f},
    };
    for (bool chroma : {false, true}) {
        // Colour: green; chroma: "Gg", whose column holds nothing else.
        const int channel = chroma ? 4 : 1, other = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chroma ? "chroma " : "colour ") + c.what);
            cb.coef.ChangeWidthHeight(kWidth, kHeight);
            cb.chroma.ChangeWidthHeight(kWidth, kHeight);
            // A 4 x 4 block around the 2 x 2 selection: the ring shows an edge that is off by one,
            // the second channel a write to the wrong component.
            for (int y = 9; y < 13; ++y)
                for (int x = 4; x < 8; ++x) {
                    SetValue(chroma, channel, x, y, c.start);
                    SetValue(chroma, other, x, y, 0.7f);
                }
            auto d = Open(chroma);
            Tabs(*d)->setCurrentIndex(channel);
            ASSERT_EQ(d->Channel(), channel);
            // Pixels (5..6, 10..11): cells (6, 11) to (8, 13) exclusive.
            Select(*d, RECT{6, 11, 8, 13});
            if (c.button) {
                Click(*d, c.button);
            } else {
                auto* edit = static_cast<QLineEdit*>(d->Control(Dlg::kValueEdit));
                // Selecting first lets the typed text replace the old one. The keys arrive one by
                // one, and no Enter follows, so the edit has to act while typing. The number is
                // set outright: multiplying would give 0.8 * 0.3 = 0.24.
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(c.typed));
                EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
            }
            for (int y = 9; y < 13; ++y)
                for (int x = 4; x < 8; ++x) {
                    const bool inside = x >= 5 && x < 7 && y >= 10 && y < 12;
                    EXPECT_FLOAT_EQ(Value(chroma, channel, x, y), inside ? c.result : c.start)
                        << x << "," << y;
                    EXPECT_FLOAT_EQ(Value(chroma, other, x, y), 0.7f) << x << "," << y;
                    // The grid holds its own values, so it is compared with the set inside and
                    // outside the selection.
                    EXPECT_FLOAT_EQ(Cell(*d, x, y), Value(chroma, channel, x, y)) << x << "," << y;
                }
        }
    }
}

TEST_F(Calibration, NothingChangesForAnEmptySelectionOrANumberThatIsNotFinite) {
    cb.coef.SetRedParam(0, 0, kWidth, kHeight, 0.5f);
    auto d = Open<CDlgManualCorrection>();
    // Had this click changed anything, the loop further down would find 0.54 instead of 0.5.
    Click(*d, 9047);  // nothing selected yet
    Select(*d, RECT{1, 1, kWidth + 1, kHeight + 1});
    auto* edit = static_cast<QLineEdit*>(d->Control(Dlg::kValueEdit));
    // 1e999 is too large even for a double, while -1e40 fits a double and overflows only a float,
    // so the number has to be finite as a float.
    for (const char* text : {"nan", "inf", "-inf", "1e999", "-1e40", "x", ""}) {
        edit->setText(QString::fromLatin1(text));
        // setText does not emit textEdited, so the signal is sent by hand; this also brings in
        // texts that typing might not get past the edit.
        emit edit->textEdited(edit->text());
        EXPECT_FLOAT_EQ(d->Step(), 1.0f) << text;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_FLOAT_EQ(cb.coef.GetRedParam(x, y), 0.5f) << x << "," << y;
    // A selection past the set: only what lies inside is touched.
    Select(*d, RECT{63, 199, 500, 900});
    // Inside the 64 x 200 set lie cells 63..64 by 199..200, that is pixels (62..63, 198..199).
    // They go from 0.5 to 0.46, and pixel 61 next to them stays.
    Click(*d, 9048);
    EXPECT_FLOAT_EQ(cb.coef.GetRedParam(63, 199), 0.46f);
    EXPECT_FLOAT_EQ(cb.coef.GetRedParam(62, 198), 0.46f);
    EXPECT_FLOAT_EQ(cb.coef.GetRedParam(61, 199), 0.5f);
}

TEST_F(Calibration, TheChromaColumnHoldsItsSumAndTheCellShowsWhatWasStored) {
    // Channels 0, 3 and 6 share a column whose sum may not pass 1. With 0.5 and 0.4 taken, 0.1 is
    // left for channel 0.
    cb.chroma.SetParamComponent(3, 2, 3, 0.5f);  // Gr
    cb.chroma.SetParamComponent(6, 2, 3, 0.4f);  // Br
    cb.chroma.SetParamComponent(0, 2, 3, 0.0f);  // Rr
    auto d = Open<CChroamCalibration>();
    ASSERT_EQ(d->Channel(), 0);
    Select(*d, RECT{3, 4, 4, 5});
    CHueTuneWnd& grid = *d->Grid();
    // Edits the cell as a user would: a double click opens the editor, the text goes in, and a
    // press sent to the grid rather than to the editor commits, even on the same cell. A failed
    // ASSERT leaves only this lambda, not the test.
    auto type = [&](const char* text) {
        QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.CellRect(3, 4).center());
        ASSERT_TRUE(grid.IsEditing());
        grid.Editor()->setText(QString::fromLatin1(text));
        // Pressing elsewhere commits.
        QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, grid.CellRect(3, 4).center());
        QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, grid.CellRect(3, 4).center());
    };
    type("0.5");
    // 0.5 is cut to what the column has left. The tolerance is for float rounding in 1 - 0.9.
    EXPECT_NEAR(cb.chroma.GetParamComponent(0, 2, 3), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(Cell(*d, 2, 3), cb.chroma.GetParamComponent(0, 2, 3));
    EXPECT_EQ(QString::asprintf("%1.3f", double(Cell(*d, 2, 3))), u"0.100");
    // The +0.04 step meets the same limit, so a full column does not move.
    Click(*d, 9047);
    EXPECT_NEAR(cb.chroma.GetParamComponent(0, 2, 3), 0.1f, 1e-6);
    const float before = cb.chroma.GetParamComponent(0, 2, 3);
    // The grid has to show the stored value again afterwards, not the text that was typed.
    type("1.5");
    EXPECT_FLOAT_EQ(cb.chroma.GetParamComponent(0, 2, 3), before);
    EXPECT_FLOAT_EQ(Cell(*d, 2, 3), before);

    // The colour tool stores the typed gain as typed.
    cb.coef.SetBuleParam(2, 3, 0.9f);
    auto colour = Open<CDlgManualCorrection>();
    // The sum rule does not apply here: blue takes 0.5 although red stands at 1.0.
    Tabs(*colour)->setCurrentIndex(2);
    Select(*colour, RECT{3, 4, 4, 5});
    CHueTuneWnd& g2 = *colour->Grid();
    QTest::mouseDClick(&g2, Qt::LeftButton, Qt::NoModifier, g2.CellRect(3, 4).center());
    g2.Editor()->setText(QStringLiteral("0.5"));
    QTest::mousePress(&g2, Qt::LeftButton, Qt::NoModifier, g2.CellRect(3, 4).center());
    QTest::mouseRelease(&g2, Qt::LeftButton, Qt::NoModifier, g2.CellRect(3, 4).center());
    EXPECT_FLOAT_EQ(cb.coef.GetBlueParam(2, 3), 0.5f);
    EXPECT_FLOAT_EQ(cb.coef.GetRedParam(2, 3), 1.0f);
}

TEST_F(Calibration, TabsAndShowColours) {
    // One pixel that differs from the 1.0 of its neighbours in channel 4 tells whether the grid
    // really shows that channel.
    cb.chroma.SetParamComponent(4, 1, 0, 0.25f);
    {
        auto d = Open<CChroamCalibration>();
        EXPECT_EQ(ShowSource().GetWidth(), kWidth) << "the show source is sized to the set";
        EXPECT_EQ(ShowSource().GetHeight(), kHeight);
        ASSERT_EQ(Tabs(*d)->count(), 9);
        EXPECT_EQ(Tabs(*d)->tabText(4), u"Gg");
        Tabs(*d)->setCurrentIndex(4);
        EXPECT_EQ(d->Grid()->Data().GetBackColor(), 0xFF00FF00u);
        EXPECT_FLOAT_EQ(Cell(*d, 1, 0), 0.25f);
        EXPECT_FLOAT_EQ(Cell(*d, 0, 0), 1.0f);
        Tabs(*d)->setCurrentIndex(0);
        // A show colour also moves the tab to that colour's own diagonal coefficient: green to 4,
        // blue to 8.
        Click(*d, 9030);  // green
        EXPECT_EQ(Tabs(*d)->currentIndex(), 4);
        EXPECT_EQ(d->Channel(), 4);
        EXPECT_FLOAT_EQ(Cell(*d, 1, 0), 0.25f) << "the grid follows the tab the colour chose";
        EXPECT_EQ(Canvas(0, 0), 0xFF00FF00u);
        // First and last pixel together show that the whole canvas was painted, not only its
        // start.
        EXPECT_EQ(Canvas(kWidth - 1, kHeight - 1), 0xFF00FF00u);
        Click(*d, 9031);  // blue
        EXPECT_EQ(d->Channel(), 8);
    }
    auto d = Open<CDlgManualCorrection>();
    ASSERT_EQ(Tabs(*d)->count(), 3);
    EXPECT_EQ(Tabs(*d)->tabText(0), u"R");
    Tabs(*d)->setCurrentIndex(2);
    EXPECT_EQ(d->Grid()->Data().GetBackColor(), 0xFF0000FFu);
    // Counting starts here, so the green click that follows is the one start which each row of the
    // table already includes.
    cb.calls.clear();
    Click(*d, 9030);
    EXPECT_EQ(d->Channel(), 1);
    // starts and stops are running totals, not counts per click. Changing from one colour to
    // another adds neither; only a colour chosen after normal starts the show again, which makes
    // the last row 2 and 1.
    struct Step {
        int button;
        int starts, stops, tab;
        uint32_t canvas;
    } steps[] = {
        {9029, 1, 0, 0, 0xFFFF0000},  // green to red: neither
        {9029, 1, 0, 0, 0xFFFF0000},  // red again: nothing
        {9032, 1, 0, 0, 0xFFFFFFFF},  // white keeps the tab
        {1026, 1, 1, 0, 0xFFFFFFFF},  // normal stops, the canvas kept
        {9029, 2, 1, 0, 0xFFFF0000},
    };
    for (const Step& s : steps) {
        Click(*d, s.button);
        EXPECT_EQ(cb.Count("StartShowSource"), s.starts) << s.button;
        EXPECT_EQ(cb.Count("StopShowSource"), s.stops) << s.button;
        EXPECT_EQ(Tabs(*d)->currentIndex(), s.tab) << s.button;
        EXPECT_EQ(Canvas(3, 7), s.canvas) << s.button;
    }
    // Closing with a colour shown gives the wall back.
    d.reset();
    // One stop came from the normal button, the other from closing.
    EXPECT_EQ(cb.Count("StopShowSource"), 2);
}

TEST_F(Calibration, CopyPasteAndReset) {
    lt::test::CScriptedPrompter prompter;
    // Red tells the source column and blue the source row, so a shifted or transposed paste cannot
    // go unnoticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            cb.coef.SetParam(x, y, S3FloatCoef{0.1f * float(x), 0.2f, 0.01f * float(y)});
    auto d = Open<CDlgManualCorrection>();
    EXPECT_FALSE(Enabled(*d, Dlg::kPaste));
    // Copy without a selection only asks for one and leaves paste disabled.
    Click(*d, Dlg::kCopy);
    EXPECT_EQ(prompter.Messages(),
              QStringList{Text(QStringLiteral("HueTune_DlgManualCorrection_SelectCopyArea"))});
    EXPECT_FALSE(Enabled(*d, Dlg::kPaste));
    Select(*d, RECT{1, 1, 5, 5});
    Click(*d, Dlg::kCopy);
    EXPECT_TRUE(Enabled(*d, Dlg::kPaste));
    // At pixel (62, 198) of the 64 x 200 set only 2 x 2 fit.
    Select(*d, RECT{63, 199, 64, 200});
    // The selected cell gives just the corner; the extent comes from the copied 4 x 4 block, cut
    // at the edge of the set. Pixel (63, 199) thus receives source pixel (1, 1): red 0.1, blue
    // 0.01.
    Click(*d, Dlg::kPaste);
    for (int y = 196; y < kHeight; ++y)
        for (int x = 60; x < kWidth; ++x) {
            const bool pasted = x >= 62 && y >= 198;
            const S3FloatCoef p = cb.coef.GetParam(x, y);
            EXPECT_FLOAT_EQ(p.red, pasted ? 0.1f * float(x - 62) : 1.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(p.blue, pasted ? 0.01f * float(y - 198) : 1.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(Cell(*d, x, y), p.red);
        }

    // Reset: Cancel keeps everything, OK sets every pixel back.
    prompter.ScriptAsk(kPromptCancel);
    Click(*d, Dlg::kReset);
    EXPECT_FLOAT_EQ(cb.coef.GetGreenParam(0, 0), 0.2f);
    prompter.ScriptAsk(kPromptOk);
    Click(*d, Dlg::kReset);
    const std::vector<lt::test::CScriptedPrompter::Request> asked = prompter.Requests();
    // The copy message and the two reset questions; index 1 is the first question, the one
    // answered with Cancel.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].buttons, uint32_t(kPromptOk | kPromptCancel));
    int ones = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const S3FloatCoef p = cb.coef.GetParam(x, y);
            ones += p.red == 1.0f && p.green == 1.0f && p.blue == 1.0f ? 1 : 0;
        }
    // 64 * 200 = 12800, so every pixel was reset, the pasted ones included.
    EXPECT_EQ(ones, 12800);
    EXPECT_FLOAT_EQ(Cell(*d, 62, 198), 1.0f);

    // The chroma tool resets to the identity and copies whole matrices.
    cb.chroma.SetParamComponent(1, 0, 0, 0.3f);
    auto c = Open<CChroamCalibration>();
    // Tab 0 is shown while channel 1 holds the marked value, so a copy of the visible channel
    // alone would miss it.
    Select(*c, RECT{1, 1, 2, 2});
    Click(*c, Dlg::kCopy);
    Select(*c, RECT{10, 10, 11, 11});
    Click(*c, Dlg::kPaste);
    EXPECT_FLOAT_EQ(cb.chroma.GetParamComponent(1, 9, 9), 0.3f);
    prompter.ScriptAsk(kPromptOk);
    Click(*c, Dlg::kReset);
    for (int k = 0; k < 9; ++k) {
        // k % 4 == 0 picks channels 0, 4 and 8, the diagonal of the matrix.
        EXPECT_FLOAT_EQ(cb.chroma.GetParamComponent(k, 9, 9), k % 4 == 0 ? 1.0f : 0.0f) << k;
        EXPECT_FLOAT_EQ(cb.chroma.GetParamComponent(k, 0, 0), k % 4 == 0 ? 1.0f : 0.0f) << k;
    }
}

TEST_F(Calibration, SelectAreaTakesTheEnteredAreaHeldToTheSet) {
    auto d = Open<CDlgManualCorrection>();
    Select(*d, RECT{3, 4, 8, 6});
    // The rows build on each other, as each starts from the selection the row before left. Y and
    // height are not edited, so top 4 and bottom 6 come from the first selection. In the first row
    // 60 + 10 = 70 is held to 65, one past the last of 64 columns.
    struct Case {
        const char* x;
        const char* w;
        bool ok;
        RECT sel;
    } cases[] = {
        {"60", "10", true, {60, 4, 65, 6}},  // past the right edge: held to it
        {"2", "2", false, {60, 4, 65, 6}},   // Cancel keeps the selection
        {"5", "1", true, {5, 4, 6, 6}},
    };
    for (const Case& c : cases) {
        QString shownStart;
        // The click blocks until the area dialog closes, so the answer is queued first and runs in
        // the dialog's own event loop. The captured references stay valid because the click
        // returns only after that.
        QTimer::singleShot(0, [&] {
            auto* area = dynamic_cast<CRegionInfoDlg*>(QApplication::activeModalWidget());
            // With no dialog up, shownStart stays empty and the comparison after the click fails.
            if (!area) return;
            shownStart = area->Edit(0)->text() + u',' + area->Edit(2)->text();
            area->Edit(0)->setText(QString::fromLatin1(c.x));
            area->Edit(2)->setText(QString::fromLatin1(c.w));
            if (c.ok)
                area->accept();
            else
                area->reject();
        });
        const RECT before = d->Grid()->Data().GetRectSel();
        Click(*d, Dlg::kSelectArea);
        // The dialog has to open with the present selection: left edge, and width as right minus
        // left.
        EXPECT_EQ(shownStart, QStringLiteral("%1,%2").arg(before.left).arg(before.right - before.left))
            << c.x;
        const RECT sel = d->Grid()->Data().GetRectSel();
        EXPECT_EQ(sel.left, c.sel.left) << c.x;
        EXPECT_EQ(sel.top, c.sel.top) << c.x;
        EXPECT_EQ(sel.right, c.sel.right) << c.x;
        EXPECT_EQ(sel.bottom, c.sel.bottom) << c.x;
    }
}

TEST_F(Calibration, TheCardListChoosesACardsArea) {
    ThreeCards();
    for (bool chroma : {false, true}) {
        SCOPED_TRACE(chroma ? "chroma" : "colour");
        auto d = Open(chroma);
        QComboBox* list = Cards(*d);
        // The entry for all cards plus one for each of the three, so the list index is the card's
        // index plus 1.
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), u"All");
        EXPECT_EQ(list->itemText(3), u"Card 3");
        EXPECT_FALSE(Enabled(*d, Dlg::kImportByCard));
        EXPECT_FALSE(Enabled(*d, Dlg::kWriteSelected));
        EXPECT_TRUE(Enabled(*d, Dlg::kWriteAll));
        list->setCurrentIndex(3);
        // The third card's area in grid cells: 20 columns from cell 11 and 30 rows from cell 101,
        // which is pixel (10, 100).
        const RECT sel = d->Grid()->Data().GetRectSel();
        EXPECT_EQ(sel.left, 11);
        EXPECT_EQ(sel.top, 101);
        EXPECT_EQ(sel.right, 31);
        EXPECT_EQ(sel.bottom, 131);
        EXPECT_TRUE(Enabled(*d, Dlg::kWriteSelected));
        EXPECT_TRUE(Enabled(*d, Dlg::kImportByCard));
        EXPECT_TRUE(Enabled(*d, Dlg::kModulesSelected));
        list->setCurrentIndex(0);
        const RECT none = d->Grid()->Data().GetRectSel();
        // Empty in either direction counts as no selection.
        EXPECT_TRUE(none.right <= none.left || none.bottom <= none.top);
        EXPECT_FALSE(Enabled(*d, Dlg::kWriteSelected));
        EXPECT_FALSE(Enabled(*d, Dlg::kImportByCard));
        // Hidden in both templates.
        EXPECT_FALSE(d->Control(Dlg::kChipTune)->isVisible());
        EXPECT_FALSE(d->Control(Dlg::kUnused)->isVisible());
        EXPECT_FALSE(Enabled(*d, Dlg::kUnused));
        EXPECT_FALSE(d->Control(Dlg::kPortCaption)->isVisible()) << "no sending card";
    }
    // A card reaching past the screen selects only what lies on it.
    cb.screen.AddRcvCardInfo(DetectedCard(4, 50, 190, 40, 40));
    // Opened anew after the card was added, so that the list has it at index 4. The area would end
    // at 50 + 40 = 90 and 190 + 40 = 230; the selection ends at 65 and 201.
    auto d = Open<CDlgManualCorrection>();
    Cards(*d)->setCurrentIndex(4);
    RECT sel = d->Grid()->Data().GetRectSel();
    EXPECT_EQ(sel.right, kWidth + 1);
    EXPECT_EQ(sel.bottom, kHeight + 1);
    Click(*d, 9048);
    // The last pixel of the set is still reached: 1.0 - 0.04 = 0.96.
    EXPECT_FLOAT_EQ(cb.coef.GetRedParam(63, 199), 0.96f);
}

TEST_F(Calibration, WithoutCardsOrWithASendingCard) {
    m_config.SetIsUseSendCard(1);
    for (bool chroma : {false, true}) {
        SCOPED_TRACE(chroma ? "chroma" : "colour");
        auto d = Open(chroma);
        for (int id : {int(Dlg::kCardList), int(Dlg::kImportByCard), int(Dlg::kExportByCard)})
            EXPECT_FALSE(Enabled(*d, id)) << id;
        // The chroma tool ends its initialisation enabling these.
        EXPECT_EQ(Enabled(*d, Dlg::kWriteAll), chroma);
        EXPECT_EQ(Enabled(*d, Dlg::kModulesSelected), chroma);
        EXPECT_TRUE(Enabled(*d, Dlg::kModulesAll));
        EXPECT_FALSE(d->Control(Dlg::kRealTime)->isVisible());
        EXPECT_FALSE(d->Control(Dlg::kStored)->isVisible());
        auto* caption = static_cast<QLabel*>(d->Control(Dlg::kPortCaption));
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text(), u"Port -> Port 3");
    }
    // With this index no port name follows the arrow; the caption itself remains.
    cb.screen.SetPortIndex(7);
    auto d = Open<CDlgManualCorrection>();
    EXPECT_EQ(static_cast<QLabel*>(d->Control(Dlg::kPortCaption))->text(), u"Port -> ");
}

TEST_F(Calibration, WritesFollowTheProgressTheHostPosts) {
    lt::test::CScriptedPrompter prompter;
    ThreeCards();
    cb.manualMode = 1;
    auto d = Open<CDlgManualCorrection>();
    auto* bar = static_cast<QProgressBar*>(d->Control(Dlg::kProgress));
    std::vector<int> seen;
    bool buttonsOff = false, sendingSeen = false;
    // The host posts the engine's values and keeps the loop turning.
    auto host = [&](std::vector<uint32_t> values, HRESULT answer) {
        // The returned function runs later, inside the write, so it copies values and answer,
        // which end with this call, and refers to the test's own variables, which live on.
        return [&, values, answer](QWidget* window) -> HRESULT {
            // Taken before the first progress value, so the buttons must already be off when the
            // write begins.
            buttonsOff = !Enabled(*d, Dlg::kWriteAll) && !Enabled(*d, Dlg::kWriteSelected);
            sendingSeen = d->Sending();
            for (uint32_t v : values) {
                MessageBus::Post(window, kMsgCoefProgress, v, 0);
                // The message is posted, not sent: without turning the loop the bar would still
                // show the value before.
                QCoreApplication::processEvents();
                seen.push_back(bar->value());
            }
            return answer;
        };
    };
    Click(*d, Dlg::kRealTime);
    ASSERT_EQ(d->Source(), 0);
    cb.whileWriting = host({0, 40, 100, kCoefDone}, S_OK);
    cb.loadPorts.clear();
    Click(*d, Dlg::kWriteAll);
    ASSERT_EQ(cb.writes.size(), 1u);
    EXPECT_EQ(cb.writes[0].card, kAllCards);
    EXPECT_EQ(cb.writes[0].port, 2);
    EXPECT_EQ(cb.writes[0].window, d.get());
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(sendingSeen);
    EXPECT_FALSE(d->Sending());
    // The final code for done is no percentage and leaves the bar at 100, hence the second 100.
    EXPECT_EQ(seen, (std::vector<int>{0, 40, 100, 100}));
    EXPECT_EQ(d->Source(), 1) << "a finished write selects the stored coefficients";
    EXPECT_TRUE(static_cast<QPushButton*>(d->Control(Dlg::kStored))->isChecked());
    EXPECT_TRUE(cb.loadPorts.empty()) << "the reload waits 10 ms";
    // Two seconds are only the upper limit for a slow machine; the wait ends as soon as the load
    // is recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cb.loadPorts.empty(); }, 2000));
    EXPECT_EQ(cb.loadPorts, std::vector<int32_t>{2});
    EXPECT_EQ(prompter.Messages().value(0), Text(QStringLiteral("HueTune_DlgManualCorrection_SendOver")));
    EXPECT_TRUE(Enabled(*d, Dlg::kWriteAll));
    EXPECT_FALSE(Enabled(*d, Dlg::kWriteSelected)) << "no card chosen";

    // A failed write: the error box, the buttons back; card 3 chosen keeps
    // write-to-selected after a write to all.
    Cards(*d)->setCurrentIndex(3);
    cb.whileWriting = host({10, kCoefFailed}, S_OK);
    Click(*d, Dlg::kWriteAll);
    std::vector<lt::test::CScriptedPrompter::Request> asked = prompter.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, Text(QStringLiteral("HueTune_DlgManualCorrection_SendFail")));
    EXPECT_EQ(asked[1].icon, PromptIcon::kCritical);
    EXPECT_TRUE(Enabled(*d, Dlg::kWriteAll));
    EXPECT_TRUE(Enabled(*d, Dlg::kWriteSelected));

    // Cancel, Escape and the close box while writing: the dialog stays.
    cb.whileWriting = [&](QWidget*) -> HRESULT {
        d->reject();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        d->close();
        QTest::keyClick(d.get(), Qt::Key_Return);
        return S_OK;
    };
    Click(*d, Dlg::kWriteSelected);
    // Entry 3 of the list is card 2 for the host, as entry 0 stands for all cards.
    EXPECT_EQ(cb.writes.back().card, 2);
    EXPECT_TRUE(d->isVisible());
    asked = prompter.Requests();
    ASSERT_EQ(asked.size(), 5u);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(asked[i].text, Text(QStringLiteral("HueTune_DlgManualCorrection_Sending")));
        EXPECT_EQ(asked[i].icon, PromptIcon::kInformation);
    }
    // A host that refuses tells it itself: no box from the dialog.
    cb.whileWriting = nullptr;
    // The refused write must still give the buttons back, though the count of boxes stays at 5.
    cb.writeAnswer = E_FAIL;
    Click(*d, Dlg::kWriteSelected);
    EXPECT_EQ(prompter.Requests().size(), 5u);
    EXPECT_TRUE(Enabled(*d, Dlg::kWriteAll));
    EXPECT_TRUE(Enabled(*d, Dlg::kWriteSelected));
    // Stored chosen while a write runs reloads nothing.
    cb.loadPorts.clear();
    // Real time is chosen first so that choosing stored during the write is a real change.
    Click(*d, Dlg::kRealTime);
    cb.whileWriting = [&](QWidget*) -> HRESULT {
        Click(*d, Dlg::kStored);
        return S_OK;
    };
    Click(*d, Dlg::kWriteAll);
    EXPECT_TRUE(cb.loadPorts.empty());
    // The same two clicks with no write running do load, which shows that the write was what held
    // the load back.
    Click(*d, Dlg::kRealTime);
    Click(*d, Dlg::kStored);
    EXPECT_EQ(cb.loadPorts, std::vector<int32_t>{2});
    // Once no write runs, Escape closes.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(Calibration, TheChromaToolsWritesAndItsChipTuning) {
    ThreeCards();  // all of the Jx6 family
    auto d = Open<CChroamCalibration>();
    bool tuneOff = false;
    cb.whileWriting = [&](QWidget*) -> HRESULT {
        // Overwritten by every write, so it tells about the latest one only: the chip tune button
        // stays on during a coefficient write and goes off during its own.
        tuneOff = !Enabled(*d, Dlg::kChipTune);
        for (int id : {int(Dlg::kWriteAll), int(Dlg::kWriteSelected), int(Dlg::kModulesSelected),
                       int(Dlg::kModulesAll)})
            EXPECT_FALSE(Enabled(*d, id)) << id;
        return S_OK;
    };
    Click(*d, Dlg::kWriteAll);
    EXPECT_FALSE(tuneOff);
    Cards(*d)->setCurrentIndex(1);
    Click(*d, Dlg::kWriteSelected);
    Click(*d, Dlg::kChipTune);
    EXPECT_TRUE(tuneOff);
    ASSERT_EQ(cb.writes.size(), 3u);
    EXPECT_EQ(cb.writes[0].slot, "WriteChromaCoefToRcvCard");
    EXPECT_EQ(cb.writes[0].card, kAllCards);
    EXPECT_EQ(cb.writes[0].flag, 1) << "every card is of the Jx6 family";
    EXPECT_EQ(cb.writes[1].card, 0);
    // The flag is for a write to all cards; a single card is written without it, even though it
    // belongs to the family.
    EXPECT_EQ(cb.writes[1].flag, 0);
    EXPECT_EQ(cb.writes[2].slot, "WriteChipCurrentTune");
    EXPECT_EQ(cb.writes[2].port, 2);
    for (int id : {int(Dlg::kWriteAll), int(Dlg::kWriteSelected), int(Dlg::kModulesSelected),
                   int(Dlg::kModulesAll), int(Dlg::kChipTune)})
        EXPECT_TRUE(Enabled(*d, id)) << id;

    // Not all of the family: the full block.
    cb.screen.AddRcvCardInfo(DetectedCard(2, 0, 130, 10, 10));
    cb.writes.clear();
    cb.whileWriting = nullptr;
    // Opened after the other card was added. One card outside the family is enough to clear the
    // flag for all.
    auto other = Open<CChroamCalibration>();
    Click(*other, Dlg::kWriteAll);
    ASSERT_EQ(cb.writes.size(), 1u);
    EXPECT_EQ(cb.writes[0].flag, 0);
}

TEST_F(Calibration, RealTimePushesTheSetOnceASecondAndClosingGivesTheStoredBack) {
    cb.manualMode = 1;
    auto d = Open<CDlgManualCorrection>();
    Click(*d, Dlg::kRealTime);
    // Pushes are due after 1 s and 2 s, so 2.5 s leaves half a second on either side of exactly
    // two.
    QTest::qWait(2500);
    // Three floats of 4 bytes per pixel: 64 * 200 * 12 = 153600 bytes, the whole set each time.
    EXPECT_EQ(cb.shownBytes, (std::vector<int32_t>{kWidth * kHeight * 12, kWidth * kHeight * 12}));
    // A colour is shown so that closing has a show to stop as well as coefficients to load.
    Click(*d, 9029);
    cb.calls.clear();
    cb.loadPorts.clear();
    d.reset();
    // Closing loads ports 0 and 1, not only the chosen one.
    EXPECT_EQ(cb.loadPorts, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(cb.Count("StopShowSource"), 1);

    // Not allowed: the choice is disabled and nothing is pushed.
    cb.manualMode = 0;
    cb.shownBytes.clear();
    auto off = Open<CDlgManualCorrection>();
    EXPECT_FALSE(Enabled(*off, Dlg::kRealTime));
    // The chroma tool's real-time choice stays hidden and it pushes nothing.
    cb.chromaMode = 1;
    auto chroma = Open<CChroamCalibration>();
    EXPECT_FALSE(chroma->Control(Dlg::kRealTime)->isVisible());
    EXPECT_TRUE(chroma->Control(Dlg::kStored)->isVisible());
}

TEST_F(Calibration, NoSetNoWindow) {
    cb.noSets = true;
    int modal = 0;
    QTimer watch;
    // Counts and closes any modal window, so a dialog that opens against expectation fails the
    // test instead of blocking it for good.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++modal;
            w->close();
        }
    });
    watch.start(10);
    EXPECT_EQ(DoManualCorrection(&cb), S_OK);
    EXPECT_EQ(DoChroamCalibration(&cb), S_OK);
    EXPECT_EQ(modal, 0);
    // The set was asked for once, and its absence alone ended the call, still with S_OK.
    EXPECT_EQ(cb.Count("GetCorrectCoef"), 1);
    EXPECT_EQ(cb.Count("GetChromaCoef"), 1);
    // With its set the tool runs modally until closed.
    cb.noSets = false;
    // Queued beforehand because the call below blocks until its window is closed.
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++modal;
            w->close();
        }
    });
    // Stopped before any event loop runs again; otherwise the watcher could close and count the
    // window too, and modal would not show the one expected run.
    watch.stop();
    EXPECT_EQ(DoManualCorrection(&cb), S_OK);
    EXPECT_EQ(modal, 1);
}

}  // namespace
}  // namespace lt::huetune::test
