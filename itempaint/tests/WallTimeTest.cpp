/*
 * Checks the timer and clock renderers against a time that the tests set themselves, through the
 * draw calls they record and the texels they produce. The base fixture fixes the time zone, routes
 * the renderers' time to one shared variable and writes a language file of short marker words.
 * Derived fixtures build timer and clock items on top of it. A typical test sets the time, makes a
 * renderer, switches recording on and then reports a property change, which forces the redraw
 * whose calls are compared. The time has to be set before the renderer is made, and recording
 * switched on before the redraw.
 */
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "DIBFixture.h"
#include "WallTimeRender.h"
#include "itempaint/GdiText.h"

using lt::ComPtr;

namespace {

// 2024-05-06 00:00:00 UTC, a Monday.
constexpr int64_t kMay6 = 1714953600;
// The time hook reads this on whichever thread redraws, while tests move it forward, hence the
// atomic. SetUp puts it back to kMay6 for each test.
std::atomic<int64_t> g_now{kMay6};

// Every part has its own colour, so a recorded call or a single texel tells which part was drawn.
// The values are 0xAARRGGBB.
constexpr uint32_t kBack = 0xFF000080, kText = 0xFFFFFFFF, kDayC = 0xFFFF0000, kHourC = 0xFF00FF00,
                   kMinC = 0xFF0000FF, kSecC = 0xFFFFFF00;

// Recorded calls carry a COLORREF, with red in the low byte and no alpha: kDayC, 0xFFFF0000,
// becomes 0x0000FF.
COLORREF Ref(uint32_t argb) {
    return CIRBase::SwapRedBlue(argb) & 0xFFFFFF;
}

// Owns the process-wide settings these tests depend on: TZ, the time hook and the language path.
// All three outlive the fixture object, so SetUp installs them and TearDown takes them back.
class WallTime : public lt::testing::DIBFixture {
protected:
    void SetUp() override {
        DIBFixture::SetUp();
        // With UTC0, local time equals the epoch value and kMay6 is local midnight. tzset makes
        // the C library read the changed variable.
        setenv("TZ", "UTC0", 1);
        tzset();
        g_now = kMay6;
        SetItemPaintTime([] { return g_now.load(); });
        ASSERT_TRUE(m_dir.isValid());
        // Each string is a short, distinct marker, so an expected text shows which entry was used
        // and where: Monday reads W1, and the lunar date comes out of L%s/%s/%s with its three
        // slots filled.
        QByteArray ini =
            "[String]\nIDS_DISPLAY_DAY=Day\nIDS_DISPLAY_HOUR=Hour\nIDS_DISPLAY_MINUTE=Min\n"
            "IDS_DISPLAY_SECOND=Sec\nIDS_CLOCK_YEAR=yr\nIDS_CLOCK_MONTH=mo\nIDS_CLOCK_DAY=dy\n"
            "IDS_VezodedOr4_ClockRender_Yue1=L%s/%s/%s\nIDS_VezodedOr4_ClockRender_Yue3=M%s/%s\n"
            "IDS_VezodedOr4_AnalogTimerDlg_Year=Y%s\nIDD178_1010=|\n";
        // Weekdays count from 0, with Monday as 1, whereas the lunar months and days below count
        // from 1.
        for (int i = 0; i < 7; ++i)
            ini += "IDS_CLOCK_WEEK" + QByteArray::number(i) + "=W" + QByteArray::number(i) + "\n";
        for (int i = 1; i <= 12; ++i)
            ini += "IDS_SHUXIANG" + QByteArray::number(i) + "=Z" + QByteArray::number(i) + "\n" +
                   "IDS_NONGLI_MONGTH" + QByteArray::number(i) + "=M" + QByteArray::number(i) + "\n";
        for (int i = 1; i <= 30; ++i)
            ini += "IDS_NONGLI_DAY" + QByteArray::number(i) + "=D" + QByteArray::number(i) + "\n";
        QFile f(m_dir.filePath("lang.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
        // Closing flushes the text to disk before the path is handed over; otherwise a reader
        // could find an incomplete file.
        f.close();
        SetItemPaintLanguagePath(f.fileName());
    }
    // The base tears down first, while the time hook and the language path are still in place. TZ
    // goes last and needs its own tzset, or the old zone would stay in effect for later tests.
    void TearDown() override {
        DIBFixture::TearDown();
        SetItemPaintTime(nullptr);
        SetItemPaintLanguagePath(QString());
        unsetenv("TZ");
        tzset();
    }
    // Keeps the drawing order and drops fills and shapes, so a test can compare the wording
    // without caring about the background.
    static std::vector<QString> Texts(const std::vector<SDrawCall>& calls) {
        std::vector<QString> t;
        for (const SDrawCall& c : calls)
            if (c.kind == SDrawCall::Text) t.push_back(c.text);
        return t;
    }
    // Converts through the renderer's own local time, so the fields follow the current TZ. tm
    // counts years from 1900 and months from 0, which the two additions undo: kMay6 gives 124 +
    // 1900 = 2024 and 4 + 1 = 5.
    static SYSTEMTIME At(int64_t epoch) {
        const std::tm t = CWallTimeRender::LocalTime(epoch);
        SYSTEMTIME st;
        st.wYear = uint16_t(t.tm_year + 1900);
        st.wMonth = uint16_t(t.tm_mon + 1);
        st.wDay = uint16_t(t.tm_mday);
        st.wHour = uint16_t(t.tm_hour);
        st.wMinute = uint16_t(t.tm_min);
        st.wSecond = uint16_t(t.tm_sec);
        return st;
    }
    // Removed with the fixture object, which is after TearDown has cleared the language path that
    // points into it.
    QTemporaryDir m_dir;
};

// --- timer -------------------------------------------------------------------

class Timer : public WallTime {
protected:
    // A single-line timer in word style with a different colour for each part. With down set it
    // counts towards the end time, otherwise it counts up from it. Tests override single
    // properties on the returned item before they make the renderer.
    ComPtr<IItem> TimerItem(int64_t end, int down) {
        ComPtr<IItem> item = Item(ITEM_CALCTIME, kBack);
        auto f = FaceOf<ICalcTime>(item.Get());
        f->SetPrefix(QStringLiteral("P"));
        f->SetEndDateTime(At(end));
        f->SetBeToEndTime(down);
        f->SetLogFont(Font(-20));
        f->SetTextColor(kText);
        f->SetDayCountColor(kDayC);
        f->SetHourCountColor(kHourC);
        f->SetMinuteCountColor(kMinC);
        f->SetSecondCountColor(kSecC);
        f->SetIsMultiLine(0);
        f->SetStyle(0);
        return item;
    }
};

// One day, 2 hours, 3 minutes and 4 seconds, 93784 seconds in all. The four parts differ, so a
// swapped pair would show.
constexpr int64_t kAhead = 86400 + 2 * 3600 + 3 * 60 + 4;

TEST_F(Timer, CountsFoldIntoTheNextShownPart) {
    // A hidden part is carried into the next smaller one that is shown. Without days, 24 + 2 = 26
    // hours; without hours too, 26 * 60 + 3 = 1563 minutes; seconds alone show 93784. Style 1
    // keeps the word after the days and puts colons between the time parts that are shown, with
    // none at the end. A reference on the wrong side of now gives zeros, not negative counts.
    const struct {
        const char* name;
        int64_t end;
        int down, style, days, hours, minutes, seconds;
        std::vector<QString> texts;
        // Left empty where the wording alone matters; the colour check is then skipped.
        std::vector<uint32_t> colours;
    } cases[] = {
        {"words",
         kMay6 + kAhead,
         1,
         0,
         1,
         1,
         1,
         1,
         {"P", "1", "Day", "02", "Hour", "03", "Min", "04", "Sec"},
         {kText, kDayC, kText, kHourC, kText, kMinC, kText, kSecC, kText}},
        {"days hidden", kMay6 + kAhead, 1, 0, 0, 1, 1, 1, {"P", "26", "Hour", "03", "Min", "04", "Sec"}, {}},
        {"days and hours hidden", kMay6 + kAhead, 1, 0, 0, 0, 1, 1, {"P", "1563", "Min", "04", "Sec"}, {}},
        {"only seconds", kMay6 + kAhead, 1, 0, 0, 0, 0, 1, {"P", "93784", "Sec"}, {}},
        {"colons",
         kMay6 + kAhead,
         1,
         1,
         1,
         1,
         1,
         1,
         {"P", "1", "Day", "02", ":", "03", ":", "04"},
         {kText, kDayC, kText, kHourC, kText, kMinC, kText, kSecC}},
        {"colons without seconds", kMay6 + kAhead, 1, 1, 1, 1, 1, 0, {"P", "1", "Day", "02", ":", "03"}, {}},
        {"colons, only hours", kMay6 + kAhead, 1, 1, 0, 1, 0, 0, {"P", "26"}, {}},
        {"count-up before the reference",
         kMay6 + kAhead,
         0,
         0,
         1,
         1,
         1,
         1,
         {"P", "0", "Day", "00", "Hour", "00", "Min", "00", "Sec"},
         {}},
        {"count-down after the reference",
         kMay6 - kAhead,
         1,
         0,
         1,
         1,
         1,
         1,
         {"P", "0", "Day", "00", "Hour", "00", "Min", "00", "Sec"},
         {}},
        // A reference before 1900 counts from 1970: 19849 days and 0 seconds.
        {"reference before 1900",
         -2500000000ll,
         0,
         1,
         1,
         1,
         1,
         1,
         {"P", "19849", "Day", "00", ":", "00", ":", "00"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IItem> item = TimerItem(c.end, c.down);
        auto f = FaceOf<ICalcTime>(item.Get());
        f->SetStyle(c.style);
        f->SetIsShowDayCount(c.days);
        f->SetIsShowHourCount(c.hours);
        f->SetIsShowMinuteCount(c.minutes);
        f->SetIsShowSecondCount(c.seconds);
        CCalcTimeRender* r = Make<CCalcTimeRender>(item.Get(), 400, 60);
        ASSERT_NE(r, nullptr);
        r->RecordCalls(true);
        // The reported change forces a redraw now that recording is on, so the calls read next
        // belong to one complete drawing.
        ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"Prefix"), S_OK);
        const auto calls = r->Calls();
        EXPECT_EQ(Texts(calls), c.texts);
        if (!c.colours.empty()) {
            // The sizes must agree before the index loop. This also shows that the drawing records
            // nothing besides its text pieces.
            ASSERT_EQ(calls.size(), c.colours.size());
            for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].colour, Ref(c.colours[i])) << i;
        }
        // One centred line, each piece where the one before it ends.
        const LOGFONTW lf = Font(-20);
        const QFont font = LogFontToQFont(lf);
        QString line;
        for (const QString& t : c.texts) line += t;
        // The start is centred by the extent of the whole line, while each later piece is placed
        // by the extent of the piece before it. Joining the expected texts gives the same line
        // that the renderer has to centre.
        const QSize size = CDIBRender::TextExtent(font, lf, line);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].rect.left(), (400 - size.width()) / 2);
        EXPECT_EQ(calls[0].rect.top(), (60 - size.height()) / 2);
        for (size_t i = 1; i < calls.size(); ++i) {
            // Checks the chain piece by piece: if P starts at 100 and is 12 wide, the next piece
            // must start at 112.
            EXPECT_EQ(calls[i].rect.left(),
                      calls[i - 1].rect.left() + CDIBRender::TextExtent(font, lf, calls[i - 1].text).width());
            EXPECT_EQ(calls[i].rect.top(), calls[0].rect.top());
        }
    }
}

TEST_F(Timer, ThreeLinesAndColoursReadBack) {
    ComPtr<IItem> item = TimerItem(kMay6 + kAhead, 1);
    auto f = FaceOf<ICalcTime>(item.Get());
    f->SetIsMultiLine(1);
    // The same item is drawn with and without its day line, with a new renderer for each pass.
    for (int days : {1, 0}) {
        SCOPED_TRACE(days);
        f->SetIsShowDayCount(days);
        CCalcTimeRender* r = Make<CCalcTimeRender>(item.Get(), 300, 120);
        ASSERT_NE(r, nullptr);
        r->RecordCalls(true);
        ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"IsShowDayCount"), S_OK);
        const auto calls = r->Calls();
        const LOGFONTW lf = Font(-20);
        const int lh = CDIBRender::TextExtent(LogFontToQFont(lf), lf, QStringLiteral("P")).height();
        // The block counts three lines even without the day line.
        const int top = (120 - 3 * lh) / 2;
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0].text, QStringLiteral("P"));
        // In multi-line mode the prefix gets the full width and one line height, instead of a
        // rectangle that starts at the text.
        EXPECT_EQ(calls[0].rect, QRect(0, top, 300, lh));
        // Index of the first time piece. With days the calls begin P, 1, Day, 02, which makes it
        // 3; without them P is followed directly by 26, which makes it 1.
        const size_t timeAt = days ? 3 : 1;
        if (days) {
            EXPECT_EQ(calls[1].text, QStringLiteral("1"));
            EXPECT_EQ(calls[1].rect.top(), top + lh);
        }
        ASSERT_GT(calls.size(), timeAt);
        EXPECT_EQ(calls[timeAt].text, days ? QStringLiteral("02") : QStringLiteral("26"));
        // Without the day line the time moves up to the second line, although the block's top
        // stays where three lines put it.
        EXPECT_EQ(calls[timeAt].rect.top(), top + (days ? 2 : 1) * lh);

        ASSERT_EQ(r->Play(), S_OK);
        const auto px = Texture(r, 300, 120);
        ASSERT_EQ(px.size(), size_t(300 * 120));
        // Looks for the exact colour, so one fully covered texel is enough. The day colour must be
        // missing when the days are hidden, which shows that the count is not painted somewhere
        // else.
        auto has = [&px](uint32_t c) { return std::count(px.begin(), px.end(), c) > 0; };
        EXPECT_TRUE(has(kBack));
        EXPECT_EQ(has(kDayC), days == 1);
        EXPECT_TRUE(has(kHourC));
        EXPECT_TRUE(has(kSecC));
    }
}

TEST_F(Timer, LocalEndTimesFollowDaylightSaving) {
    // Replaces the UTC0 of SetUp for this test; TearDown unsets it again.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2024-03-30 12:00 local (CET) to 2024-03-31 12:00 local (CEST): 23 hours.
    std::tm start{};
    // tm months count from 0, so 2 is March. An isdst of -1 lets mktime decide whether summer time
    // applies on that date.
    start.tm_year = 124, start.tm_mon = 2, start.tm_mday = 30, start.tm_hour = 12, start.tm_isdst = -1;
    g_now = int64_t(std::mktime(&start));
    ComPtr<IItem> item = TimerItem(0, 1);
    auto f = FaceOf<ICalcTime>(item.Get());
    SYSTEMTIME end;
    // SYSTEMTIME months count from 1, so 3 is March here too. Noon in summer time is 10:00 UTC and
    // noon the day before was 11:00 UTC, hence 23 hours.
    end.wYear = 2024, end.wMonth = 3, end.wDay = 31, end.wHour = 12;
    f->SetEndDateTime(end);
    // With the day part hidden the hours appear unsplit, so an end time taken without the zone
    // change would read 24.
    f->SetIsShowDayCount(0);
    CCalcTimeRender* r = Make<CCalcTimeRender>(item.Get(), 400, 60);
    ASSERT_NE(r, nullptr);
    r->RecordCalls(true);
    ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"EndDateTime"), S_OK);
    EXPECT_EQ(Texts(r->Calls()), (std::vector<QString>{"P", "23", "Hour", "00", "Min", "00", "Sec"}));
}

TEST_F(Timer, RedrawsOncePerSecondAndRefusesOtherKinds) {
    CCalcTimeRender* r = Make<CCalcTimeRender>(TimerItem(kMay6 + kAhead, 1).Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PrepareFrame(), S_FALSE);  // not playing
    ASSERT_EQ(r->Play(), S_OK);
    // Taken after Play, so drawings made while creating and starting the renderer do not count.
    const int before = r->Redraws();
    for (int s = 0; s < 10; ++s) {
        // The offset of 100 makes even the first pass a new second compared with the time of
        // creation. Each second is then offered 25 times, 250 calls in all, and may cost one
        // redraw.
        g_now = kMay6 + 100 + s;
        for (int k = 0; k < 25; ++k) {
            ASSERT_EQ(r->PrepareFrame(), S_OK);
            ASSERT_EQ(r->RefreshContent(), S_OK);
        }
    }
    EXPECT_EQ(r->Redraws() - before, 10);

    HRESULT hr = S_OK;
    auto wrong = ComPtr<CCalcTimeRender>::Adopt(new CCalcTimeRender);
    // A timer renderer given a clock item must refuse it. The calls that follow check the state it
    // is left in: it has no item to hand out, a null out-pointer is reported as a bad parameter,
    // and Close is still allowed.
    EXPECT_EQ(
        wrong->Create(Item(ITEM_CLOCK).Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1, QString(), 0),
        lt::E_PARAM);
    EXPECT_EQ(wrong->GetItem(nullptr), lt::E_PARAM);
    ComPtr<IItem> none;
    EXPECT_EQ(wrong->GetItem(none.Put()), E_FAIL);
    wrong->Close();
    (void)hr;
}

// Runs property changes on one thread against redraws on another. The prefix text is replaced
// while it may be in use for drawing, so the test is about surviving the overlap more than about
// the picture.
TEST_F(Timer, PropertyChangesWhileTheRenderThreadRedraws) {
    ComPtr<IItem> item = TimerItem(kMay6 + kAhead, 1);
    CCalcTimeRender* r = Make<CCalcTimeRender>(item.Get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Play(), S_OK);
    std::atomic<bool> done{false};
    std::thread changes([&] {
        auto f = FaceOf<ICalcTime>(item.Get());
        // Runs until the main thread sets done, so changes keep arriving during the redraw loop.
        for (int i = 0; !done.load(); ++i) {
            f->SetPrefix(QString::number(i));
            r->OnPropertyChanged(item.Get(), u"Prefix");
        }
    });
    // Results are not asserted in here: a fatal assertion would return while the thread is still
    // joinable, and destroying it then ends the process.
    for (int i = 0; i < 1000; ++i) {
        g_now = kMay6 + i;
        r->PrepareFrame();
        r->RefreshContent();
        r->Render(0);
    }
    done = true;
    changes.join();
    // A lower bound, because the reported changes redraw as well and their number depends on
    // scheduling.
    EXPECT_GE(r->Redraws(), 1000);
    ComPtr<IItem> shown;
    EXPECT_EQ(r->GetItem(shown.Put()), S_OK);
}

// --- clock -------------------------------------------------------------------

class Clock : public WallTime {
protected:
    // A digital clock whose flags choose the parts and whose style chooses the date form: 0 with
    // words, 1 with dashes, 2 with slashes. The title is empty unless a test wants one.
    ComPtr<IItem> ClockItem(uint32_t flags, int32_t style = 1, const char* title = "") {
        ComPtr<IItem> item = Item(ITEM_CLOCK, kBack);
        auto c = FaceOf<IClock>(item.Get());
        c->SetIsAnolog(0);
        c->SetText(QString::fromUtf8(title));
        SDigitalClockParam p;
        p.Flags = flags;
        p.DateStyle = style;
        p.ftSize = -16;
        std::copy(std::begin(u"DejaVu Sans"), std::end(u"DejaVu Sans"), p.Name);
        c->SetDigitalClock(p);
        return item;
    }
    // The recorded texts of a clock at a time.
    std::vector<SDrawCall> Draw(IItem* item, int64_t at, int w = 200, int h = 100) {
        // Set before the renderer is made, so that its very first drawing already sees this time.
        g_now = at;
        CClockRender* r = Make<CClockRender>(item, w, h);
        // ASSERT_NE cannot be used in a function that returns a value, so the null case is
        // reported and then left by hand. The caller sees an empty list.
        EXPECT_NE(r, nullptr);
        if (!r) return {};
        r->RecordCalls(true);
        EXPECT_EQ(r->OnPropertyChanged(item, u"Flags"), S_OK);
        return r->Calls();
    }
};

// Each bit switches on one part or one way of writing it. The tests write a few others as plain
// numbers: 0x200 adds the weekday, and 0x40, 0x80 and 0x100 add the year, month and day of the
// lunar date.
constexpr uint32_t kY = 0x1, kM = 0x2, kD = 0x4, kH = 0x8, kMi = 0x10, kS = 0x20, kAmPm = 0x400, k24 = 0x800,
                   kTwo = 0x1000, kLines = 0x2000;

TEST_F(Clock, DigitalTexts) {
    QString ly, lm, ld;
    SYSTEMTIME may6;
    may6.wYear = 2024, may6.wMonth = 5, may6.wDay = 6;
    // The lunar texts are computed with the library function, not written out, so the lunar rows
    // below check how the pieces are joined and not the calendar itself.
    GetLunarDateTexts(&ly, &lm, may6, nullptr, &ld);
    ASSERT_FALSE(ly.isEmpty());
    // Without the 24-hour flag 13:05 becomes 01:05, while 00:30 stays 00:30. The text before the
    // hour is the AM or PM marker and a space; with no marker, or with k24 set, the space alone
    // remains. An offset is in seconds, so -3600 turns 13:05 into 12:05.
    const struct {
        uint32_t flags;
        int32_t style;
        int64_t at;
        int32_t offset;
        std::vector<QString> texts;
    } cases[] = {
        {kY | kM | kD, 2, kMay6, 0, {"05/06/2024"}},
        {kY | kD, 2, kMay6, 0, {"06/00/2024"}},
        {kY | kD | kTwo, 2, kMay6, 0, {"06/24"}},
        {kY | kM | kD | kTwo, 1, kMay6, 0, {"24-05-06"}},
        {kY | kM | kD, 1, kMay6, 0, {"2024-05-06"}},
        {kM | kD, 1, kMay6, 0, {"05-06"}},
        {kY | kM | kD, 0, kMay6, 0, {"2024yr5mo6dy"}},
        {kY | kM | kD | kTwo, 0, kMay6, 0, {"24yr5mo6dy"}},
        {kH | kMi, 1, kMay6 + 30 * 60, 0, {" 00:30"}},
        {kH | kMi, 1, kMay6 + 13 * 3600 + 5 * 60, 0, {" 01:05"}},
        {kH | kMi | kS, 1, kMay6 + 13 * 3600 + 5 * 60 + 7, 0, {" 01:05:07"}},
        {kH | kS, 1, kMay6 + 13 * 3600 + 5 * 60 + 7, 0, {" 01:07"}},
        {kH | kMi | kAmPm, 1, kMay6 + 13 * 3600 + 5 * 60, 0, {"PM 01:05"}},
        {kH | kMi | kAmPm, 1, kMay6 + 9 * 3600, 0, {"AM 09:00"}},
        {kH | kMi | kAmPm | k24, 1, kMay6 + 13 * 3600 + 5 * 60, 0, {" 13:05"}},
        {kAmPm, 1, kMay6 + 13 * 3600, 0, {"PM "}},
        {kH | kMi | k24, 1, kMay6 + 13 * 3600 + 5 * 60, -3600, {" 12:05"}},
        {kY | 0x200, 1, kMay6, 0, {"2024", "W1"}},
        {0x40 | 0x80 | 0x100, 1, kMay6, 0, {"L" + ly + "/" + lm + "/" + ld}},
        {0x80 | 0x100, 1, kMay6, 0, {"M" + lm + "/" + ld}},
        {0x40 | 0x100, 1, kMay6, 0, {ly + ld}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.front().toStdString());
        // kLines is added to every row so that each part is recorded as its own text; without it
        // the parts would run together into one string.
        ComPtr<IItem> item = ClockItem(c.flags | kLines, c.style);
        FaceOf<IClock>(item.Get())->SetOffset(c.offset);
        EXPECT_EQ(Texts(Draw(item.Get(), c.at)), c.texts);
    }
}

TEST_F(Clock, OneLinePerPartIsSpreadByItsCount) {
    // Without time flags or marker the time line is empty and not counted.
    for (uint32_t time : {0u, kH | kMi}) {
        SCOPED_TRACE(time);
        const auto calls = Draw(ClockItem(kY | kLines | time, 1, "T").Get(), kMay6 + 13 * 3600, 200, 100);
        // Title, date and time make three lines; without the time flags two are left, and the
        // height is shared between those two.
        const int n = time ? 3 : 2;
        ASSERT_EQ(calls.size(), size_t(n));
        // The line height must be measured with the very font the clock draws with, including this
        // family value, or the expected positions would be off.
        const LOGFONTW lf = [] {
            LOGFONTW f = Font(-16);
            f.lfPitchAndFamily = 0x20;
            return f;
        }();
        const int lh = CDIBRender::TextExtent(LogFontToQFont(lf), lf, QStringLiteral("1234")).height();
        // The distance from one line to the next is always 100 / n. With n = 3 and a line height
        // of 19, say, the gap is 33 - 19 = 14 and the lines start at 7, 40 and 73.
        const int gap = 100 / n - lh;
        for (int i = 0; i < n; ++i) {
            // Each rectangle reaches down to the bottom of the item, not just to the next line, so
            // its height shrinks as its top moves down.
            EXPECT_EQ(calls[size_t(i)].rect,
                      QRect(0, gap / 2 + i * (lh + gap), 200, 100 - gap / 2 - i * (lh + gap)));
            EXPECT_EQ(calls[size_t(i)].flags, uint32_t(LT_DT_CENTER));
        }
    }
    // All on one line: the parts left-aligned, the lunar line on the right.
    const auto calls = Draw(ClockItem(kY | kH | kMi | 0x100, 1, "T").Get(), kMay6 + 13 * 3600 + 60);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, QStringLiteral("T 2024  01:01 "));
    EXPECT_EQ(calls[0].flags, uint32_t(LT_DT_LEFT));
    EXPECT_EQ(calls[1].flags, uint32_t(LT_DT_RIGHT));
    EXPECT_EQ(calls[0].rect, calls[1].rect);
}

TEST_F(Clock, RedrawsOncePerLocalSecondWithAnOffset) {
    ComPtr<IItem> item = ClockItem(kH | kMi | kS | kLines);
    // A whole hour moves the shown time but not the moment at which the second changes.
    FaceOf<IClock>(item.Get())->SetOffset(-3600);
    g_now = kMay6 + 13 * 3600;
    CClockRender* r = Make<CClockRender>(item.Get());
    ASSERT_NE(r, nullptr);
    r->RecordCalls(true);
    ASSERT_EQ(r->Play(), S_OK);
    // Starting a renderer that already plays is accepted but reported as nothing done.
    EXPECT_EQ(r->Play(), S_FALSE);
    const int before = r->Redraws();
    // Starts at 1 because second 0 was current when the renderer was made. Ten new seconds, each
    // offered 25 times, give ten redraws.
    for (int s = 1; s <= 10; ++s) {
        g_now = kMay6 + 13 * 3600 + s;
        for (int k = 0; k < 25; ++k) ASSERT_EQ(r->RefreshContent(), S_OK);
    }
    EXPECT_EQ(r->Redraws() - before, 10);
    // After ten redraws there is a single text, so the record holds the last drawing and not a
    // running log. 13:00:10 less one hour reads 12:00:10.
    EXPECT_EQ(Texts(r->Calls()), std::vector<QString>{" 12:00:10"});
}

class AnalogClock : public Clock {
protected:
    // The first argument chooses the dial, 0 for round and 1 for rectangular; the others choose
    // the hour and minute marks. Mark shape 2 writes numbers for the hours and draws nothing for
    // the minutes. Title and flags stay empty so that no other text gets among the numbers.
    ComPtr<IItem> Analog(int shape, int hourShape, int minuteShape) {
        ComPtr<IItem> item = Item(ITEM_CLOCK, kBack);
        auto c = FaceOf<IClock>(item.Get());
        c->SetIsAnolog(1);
        c->SetText(QString());
        SAnalogClockParam p;
        p.Shape = shape;
        p.Flags = 0;
        p.ftSize = -16;
        std::copy(std::begin(u"DejaVu Sans"), std::end(u"DejaVu Sans"), p.Name);
        p.HhourScale = {0xFFFF0000, hourShape, 4, 4};
        p.MinuteScale = {0xFF00FF00, minuteShape, 2, 2};
        p.HourPinClr = 0xFFFFFF00;
        c->SetAnalogClock(p);
        return item;
    }
};

TEST_F(AnalogClock, HourNumbersStandAroundTheDial) {
    const auto calls = Draw(Analog(0, 2, 2).Get(), kMay6, 200, 200);
    // Keyed by the text, so the size of 12 checked below means twelve different numbers, not
    // twelve calls.
    std::map<QString, QRect> numbers;
    int shapes = 0;
    for (const SDrawCall& c : calls) {
        if (c.kind == SDrawCall::Text) numbers[c.text] = c.rect;
        shapes += c.kind == SDrawCall::Ellipse || c.kind == SDrawCall::FillRect;
    }
    EXPECT_EQ(shapes, 0);  // minute marks of shape 2 draw nothing
    ASSERT_EQ(numbers.size(), 12u);
    const QPoint twelve = numbers["12"].center(), six = numbers["6"].center(), three = numbers["3"].center(),
                 nine = numbers["9"].center();
    EXPECT_LT(twelve.y(), 40);
    EXPECT_GT(six.y(), 160);
    EXPECT_GT(three.x(), 160);
    EXPECT_LT(nine.x(), 40);
    // The dial's centre column is 200 / 2 + 1 = 101. The tolerance absorbs the rounding when a
    // number's rectangle is halved.
    EXPECT_NEAR(twelve.x(), 101, 3);
    EXPECT_NEAR(three.y(), 100, 3);
}

TEST_F(AnalogClock, HandsPointAtTheTime) {
    // At 3:00:00 the hour hand lies flat to the right while the other two point up; at 12:00:00
    // all three point up. Both times fall on an axis, so one coordinate of the tip must match the
    // centre exactly.
    const struct {
        int64_t at;
        bool right;  // the hour hand's tip right of the centre on its row, else above it
    } cases[] = {{kMay6 + 3 * 3600, true}, {kMay6 + 12 * 3600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        ComPtr<IItem> item = Analog(0, 0, 0);
        g_now = c.at;
        CClockRender* r = Make<CClockRender>(item.Get(), 200, 200);
        ASSERT_NE(r, nullptr);
        r->RecordCalls(true);
        ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"AnologClock"), S_OK);
        std::vector<SDrawCall> hands;
        for (const SDrawCall& h : r->Calls())
            if (h.kind == SDrawCall::Polygon) hands.push_back(h);
        // The hands are the polygons in the drawing. The hour hand comes first and is recognised
        // by its own yellow.
        ASSERT_EQ(hands.size(), 3u);
        EXPECT_EQ(hands[0].colour, Ref(0xFFFFFF00));
        // The second point of the hand's outline is its tip.
        const QPoint tip = hands[0].points[1];
        const int cx = 101, cy = 100;
        if (c.right) {
            EXPECT_EQ(tip.y(), cy);
            EXPECT_GT(tip.x(), cx);
        } else {
            EXPECT_EQ(tip.x(), cx);
            EXPECT_LT(tip.y(), cy);
        }
        ASSERT_EQ(r->Play(), S_OK);
        const auto px = Texture(r, 200, 200);
        ASSERT_EQ(px.size(), 40000u);
        // Inside the hour hand halfway to its tip (at 12 the other hands cover it).
        const QPoint mid((cx + tip.x()) / 2, (cy + tip.y()) / 2);
        if (c.right) {
            EXPECT_EQ(px[size_t(mid.y() * 200 + mid.x())], 0xFFFFFF00u);
        }
        // A texel near the corner, away from the hands and the dial, must still show the
        // background.
        EXPECT_EQ(px[5 * 200 + 5], kBack);
    }
}

TEST_F(AnalogClock, ANarrowRectangularDialPutsEveryMarkAtTheCentre) {
    // At 32 by 40 there is no room left for a dial, so all 60 marks fall on the one point (32 / 2
    // + 1, 20) = (17, 20).
    const auto calls = Draw(Analog(1, 1, 0).Get(), kMay6, 32, 40);
    int marks = 0;
    for (const SDrawCall& c : calls) {
        if (c.kind != SDrawCall::Ellipse && c.kind != SDrawCall::FillRect) continue;
        ++marks;
        // The middle is taken as left + width / 2 because QRect::center() works with the last
        // pixel inside: for a width of 4 it gives left + 1, not left + 2.
        EXPECT_EQ(QPoint(c.rect.left() + c.rect.width() / 2, c.rect.top() + c.rect.height() / 2),
                  QPoint(32 / 2 + 1, 20))
            << marks;
    }
    EXPECT_EQ(marks, 60);
    // A wide one spreads them.
    const auto wide = Draw(Analog(1, 1, 0).Get(), kMay6, 200, 200);
    // A set drops repeated points, so 12 entries mean that no two hour marks coincide. The hour
    // marks are the filled rectangles here, and the minute marks are ellipses.
    std::set<std::pair<int, int>> places;
    for (const SDrawCall& c : wide)
        if (c.kind == SDrawCall::FillRect) places.insert({c.rect.center().x(), c.rect.center().y()});
    EXPECT_EQ(places.size(), 12u);
}

TEST_F(AnalogClock, RefusesOtherKinds) {
    // The counterpart of the timer's check: a clock renderer refuses a timer item, and Close must
    // cope with a renderer whose Create failed.
    auto r = ComPtr<CClockRender>::Adopt(new CClockRender);
    EXPECT_EQ(
        r->Create(Item(ITEM_CALCTIME).Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1, QString(), 0),
        lt::E_PARAM);
    r->Close();
}

}  // namespace
