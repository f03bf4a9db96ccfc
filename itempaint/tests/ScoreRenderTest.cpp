/*
 * Tests the scoreboard renderer by setting properties on a score item, making a renderer for it
 * and looking at its clock text or its picture. Time does not come from the system: the tests move
 * a shared second counter, and the renderer compares it with the last second it saw when a frame
 * is prepared. The passed time and the running flag live in the item, so the renderer's steps are
 * read back through the item's interface. Each test starts from an empty board and switches on
 * only what it checks.
 */
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "DIBFixture.h"
#include "ScoreRender.h"
#include "itempaint/GdiText.h"

using lt::ComPtr;
using lt::testing::g_second;

namespace {

constexpr uint32_t kBack = 0xFF000000, kWhite = 0xFFFFFFFF;

class ScoreBoard : public lt::testing::DIBFixture {
protected:
    // A black board with every part hidden and every label empty. Whatever is lit in a picture
    // then comes from the part that the test has switched on.
    ComPtr<IItem> Board() {
        ComPtr<IItem> item = Item(ITEM_SCORE, kBack);
        auto s = FaceOf<IScore>(item.Get());
        for (auto set : {&IScore::SetLogFontM, &IScore::SetLogFontG, &IScore::SetLogFontTime})
            ((*s).*set)(Font(-16));
        s->SetScoreColorM(kWhite);
        s->SetScoreColorG(kWhite);
        s->SetTimeColor(kWhite);
        s->SetIsShowScore(0);
        s->SetIsShowPic(0);
        s->SetIsShowTime(0);
        s->SetTextM1(QString());
        s->SetTextM2(QString());
        s->SetTextG1(QString());
        s->SetTextG2(QString());
        return item;
    }
    // Starts a clock at zero passed seconds. It is marked as running, but moves only once the
    // renderer plays. The returned interface shows the passed time that the renderer writes back.
    ComPtr<IScore> Clock(IItem* item, int total, int countDown) {
        auto s = FaceOf<IScore>(item);
        s->SetIsShowTime(1);
        s->SetTotalTime(total);
        s->SetIsCountDown(countDown);
        s->SetPassedTime(0);
        s->SetIsClockRunning(1);
        return s;
    }
    // The next wall-clock second, then one frame.
    static void Tick(CScoreRender* r) {
        // The counter wraps like a real clock, so 59 is followed by 0. The renderer must look for
        // a change and not for a larger number.
        g_second = (g_second + 1) % 60;
        r->PrepareFrame();
    }
    // Lit columns (not background) of a picture inside [left, right).
    static std::pair<int, int> LitColumns(const QImage& p, int left, int right) {
        // If nothing is lit the result is {right, left - 1}, so the last column lies before the
        // first.
        int first = right, last = left - 1;
        for (int y = 0; y < p.height(); ++y)
            for (int x = std::max(left, 0); x < std::min(right, p.width()); ++x)
                if ((p.pixel(x, y) | 0xFF000000u) != kBack)
                    first = std::min(first, x), last = std::max(last, x);
        return {first, last};
    }
};

// The total decides the format, not the time left: below 60 seconds the text is plain seconds, two
// characters wide, and from 60 on it is minutes and seconds. A total of 60 therefore ends at
// "0:00" and one of 45 at " 0".
TEST_F(ScoreBoard, TheClockCountsDownAndUpToItsTotal) {
    struct {
        int total, countDown;
        const char *start, *end;
    } const cases[] = {
        {45, 1, "45", " 0"}, {5400, 0, "0:00", "90:00"}, {59, 0, " 0", "59"}, {60, 1, "1:00", "0:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ComPtr<IItem> item = Board();
        auto s = Clock(item.Get(), c.total, c.countDown);
        auto* r = Make<CScoreRender>(item.Get(), 128, 32);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ClockText().toStdString(), c.start);
        ASSERT_EQ(r->Play(), S_OK);
        // Three ticks more than needed show that the clock stops at its total and does not run
        // past it.
        for (int i = 0; i < c.total + 3; ++i) Tick(r);
        EXPECT_EQ(r->ClockText().toStdString(), c.end);
        EXPECT_EQ(s->GetPassedTime(), c.total);
        EXPECT_EQ(s->GetIsClockRunning(), 0);
    }
}

// A step needs two things: the renderer is playing and the second differs from that of the last
// step. Redrawing within the same second adds nothing.
TEST_F(ScoreBoard, TheClockAdvancesOnlyWhilePlayingAndOncePerSecondChange) {
    ComPtr<IItem> item = Board();
    auto s = Clock(item.Get(), 45, 0);
    auto* r = Make<CScoreRender>(item.Get(), 128, 32);
    Tick(r);  // not playing yet
    EXPECT_EQ(s->GetPassedTime(), 0);
    ASSERT_EQ(r->Play(), S_OK);
    Tick(r);
    r->PrepareFrame();  // the same second
    r->RefreshContent();
    EXPECT_EQ(s->GetPassedTime(), 1);
    r->Pause();
    for (int i = 0; i < 3; ++i) Tick(r);
    EXPECT_EQ(s->GetPassedTime(), 1);
    EXPECT_EQ(r->ClockText(), QStringLiteral(" 1"));
    r->Play();
    // Three seconds went by during the pause, but the clock moves by one step only, from 1 to 2.
    // Missed seconds are not made up.
    r->PrepareFrame();  // the second has changed since the last step
    EXPECT_EQ(s->GetPassedTime(), 2);
    r->PrepareFrame();
    EXPECT_EQ(s->GetPassedTime(), 2);
    Tick(r);
    EXPECT_EQ(s->GetPassedTime(), 3);
    EXPECT_EQ(r->ClockText(), QStringLiteral(" 3"));
}

// With 50 seconds passed of 45 the time left would be -5. The text shows zero, and the next step
// sets the passed time back to 45 and stops the clock.
TEST_F(ScoreBoard, ALoweredTotalEndsTheCountDownAtZero) {
    ComPtr<IItem> item = Board();
    auto s = Clock(item.Get(), 45, 1);
    s->SetPassedTime(50);
    auto* r = Make<CScoreRender>(item.Get(), 128, 32);
    EXPECT_EQ(r->ClockText(), QStringLiteral(" 0"));
    r->Play();
    Tick(r);
    EXPECT_EQ(s->GetIsClockRunning(), 0);
    EXPECT_EQ(s->GetPassedTime(), 45);
    EXPECT_EQ(r->ClockText(), QStringLiteral(" 0"));
}

// The middle text starts at x = 100. The home score ends there, the guest score follows the middle
// text, and the labels stand outside both at the set distance of 4.
TEST_F(ScoreBoard, ScoresSitInThreeCellsAndGuestLabelsFollowTheHomeRows) {
    ComPtr<IItem> item = Board();
    auto s = FaceOf<IScore>(item.Get());
    s->SetIsShowScore(1);
    s->SetScoreM(7);
    s->SetScoreG(7);
    s->SetScoreMid(QStringLiteral(":"));
    s->SetScoreX(100);
    s->SetScoreY(10);
    s->SetTextDistance1(4);
    s->SetTextG1(QStringLiteral("GUEST"));
    const QFont font = LogFontToQFont(Font(-16));
    const int ws = GdiTextExtent(font, QStringLiteral("  7"), 0).width();
    const int wm = GdiTextExtent(font, QStringLiteral(":"), 0).width();
    const int wg = GdiTextExtent(font, QStringLiteral("7  "), 0).width();
    // Expected left edge of the guest label: the start of the middle text, its width, the guest
    // score's width and the distance.
    const int guestLabel = 100 + wm + wg + 4;

    auto* r = Make<CScoreRender>(item.Get(), 256, 40);
    const auto home = LitColumns(r->Picture(), 100 - ws, 100);
    const auto guest = LitColumns(r->Picture(), 100 + wm, 100 + wm + wg);
    EXPECT_GT(home.first, 100 - ws / 2);         // "  7": the digit in the right-hand cell
    EXPECT_LT(guest.second, 100 + wm + wg / 2);  // "7  ": in the left-hand cell
    // Without "TextM1" the guest's first label stays hidden.
    EXPECT_EQ(LitColumns(r->Picture(), guestLabel, 256).second, guestLabel - 1);

    s->SetTextM1(QStringLiteral("HOME"));
    auto* labelled = Make<CScoreRender>(item.Get(), 256, 40);
    EXPECT_GT(LitColumns(labelled->Picture(), guestLabel, 256).second, guestLabel + 20);
    const int w1 = GdiTextExtent(font, QStringLiteral("HOME"), 0).width();
    // The home label ends 4 pixels left of the home score, so it cannot start further left than
    // its own width from there.
    EXPECT_GE(LitColumns(labelled->Picture(), 0, 100 - ws).first, 100 - ws - w1 - 4);
}

TEST_F(ScoreBoard, ARelativePictureIsTheBaseFoldersAndAMissingOneIsSkipped) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("teams")));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(0xFFFF0000);
    ASSERT_TRUE(red.save(base.path() + "/teams/red.png"));

    ComPtr<IItem> item = Board();
    auto s = FaceOf<IScore>(item.Get());
    s->SetIsShowPic(1);
    ComPtr<IFileSource> m, g;
    ASSERT_EQ(s->GetFileSourceM(m.Put()), S_OK);
    ComPtr<IFileSource> home, guest;
    // Home and guest need different paths, so each gets its own copy of the file source.
    m->Clone(IID_IFileSource, home.PutVoid());
    m->Clone(IID_IFileSource, guest.PutVoid());
    home->SetRelativePath(QStringLiteral("teams/red.png"));
    guest->SetFilePath(base.path() + "/teams/missing.png");
    s->SetFileSourceM(home.Get());
    s->SetFileSourceG(guest.Get());
    // The 4 x 4 picture is stretched to 10 x 6 at (2, 3), so it covers x from 2 to 11 and y from 3
    // to 8. The guest's place at x = 20 must stay background.
    s->SetPicXM(2), s->SetPicYM(3), s->SetPicWidthM(10), s->SetPicXHeightM(6);
    s->SetPicXG(20), s->SetPicYG(3), s->SetPicWidthG(10), s->SetPicHeightG(6);

    auto* r = Make<CScoreRender>(item.Get(), 64, 16, nullptr, base.path() + "/");
    ASSERT_NE(r, nullptr);
    const QImage& p = r->Picture();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inHome = x >= 2 && x < 12 && y >= 3 && y < 9;
            EXPECT_EQ(p.pixel(x, y) | 0xFF000000u, inHome ? 0xFFFF0000u : kBack) << x << "," << y;
        }
}

TEST_F(ScoreBoard, AChangedScoreIsRedrawnUnlessTheClockRuns) {
    ComPtr<IItem> item = Board();
    auto s = FaceOf<IScore>(item.Get());
    s->SetIsShowScore(1);
    s->SetScoreX(40);
    s->SetScoreY(8);
    auto* r = Make<CScoreRender>(item.Get(), 128, 32);
    // Keeps the pixels as they are now, to compare with the picture after each property change.
    const QImage before = r->Picture().copy();
    s->SetScoreM(3);
    s->SetIsClockRunning(1);
    EXPECT_EQ(r->OnPropertyChanged(item.Get(), u"ScoreM"), S_OK);
    EXPECT_EQ(r->Picture(), before);  // the running clock redraws it on its next second
    s->SetIsClockRunning(0);
    EXPECT_EQ(r->OnPropertyChanged(item.Get(), u"ScoreM"), S_OK);
    EXPECT_NE(r->Picture(), before);
}

// The maker table would normally give a clock item another renderer. Its row is swapped for a
// while so that the score renderer meets a foreign kind and has to refuse it itself.
TEST_F(ScoreBoard, OtherKindsAreRefused) {
    const ItemPaintMaker clockRow =
        SetItemPaintMaker(ITEM_CLOCK, [] { return static_cast<CIRBase*>(new CScoreRender); });
    HRESULT hr = S_OK;
    EXPECT_EQ(Make<CScoreRender>(Item(ITEM_CLOCK).Get(), 32, 16, &hr), nullptr);
    // Puts the earlier maker back, since the table is shared with the tests that run after this
    // one.
    SetItemPaintMaker(ITEM_CLOCK, clockRow);
    EXPECT_EQ(hr, lt::E_PARAM);
}

}  // namespace
