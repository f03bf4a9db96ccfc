// The clock item: a digital clock of text lines or an analog dial with marks
// and three hands, redrawn once per local second.
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "WallTimeRender.h"
#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"

namespace {

// Flag bits of the clock parameters. The values up to 0x2000 choose the parts and style of the
// digital clock; those from 0x10000 up choose the text lines of the analog dial.
enum : uint32_t {
    kYear = 0x1,
    kMonth = 0x2,
    kDay = 0x4,
    kHour = 0x8,
    kMinute = 0x10,
    kSecond = 0x20,
    kLunarYear = 0x40,
    kLunarMonth = 0x80,
    kLunarDay = 0x100,
    kWeekday = 0x200,
    kAmPm = 0x400,
    k24Hour = 0x800,
    kTwoDigitYear = 0x1000,
    kLinePerPart = 0x2000,
    kAnalogDate = 0x10000,
    kAnalogLunar = 0x20000,
    kAnalogWeekday = 0x40000,
};

// The mask clears the top byte, which carries alpha in an ARGB value and must be zero in a
// COLORREF.
COLORREF Ref(uint32_t argb) {
    return CIRBase::SwapRedBlue(argb) & 0xFFFFFFu;
}

QString Lang(const char* key) {
    return GetLangString(QString::fromLatin1(key));
}

// The key ends in tm_wday, which counts from Sunday as 0, so Wednesday looks up IDS_CLOCK_WEEK3.
QString Weekday(int wday) {
    return GetLangString(QStringLiteral("IDS_CLOCK_WEEK%1").arg(wday));
}

// A language text's "%s" in turn replaced by the arguments.
QString Format(const QString& pattern, std::initializer_list<QString> args) {
    QString out;
    auto arg = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            // A "%s" without an argument left for it vanishes, and surplus arguments are ignored:
            // "%s-%s" with just "5" gives "5-". Any other "%" is copied as it stands.
            if (arg != args.end()) out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

LOGFONTW ClockFont(const char16_t (&name)[32], int32_t size, int32_t weight, int32_t italic,
                   int32_t underline, int32_t strikeOut, int32_t charSet) {
    LOGFONTW lf;
    lf.lfHeight = size;
    lf.lfWeight = weight;
    lf.lfItalic = uint8_t(italic != 0);
    lf.lfUnderline = uint8_t(underline != 0);
    lf.lfStrikeOut = uint8_t(strikeOut != 0);
    lf.lfCharSet = uint8_t(charSet);
    lf.lfPitchAndFamily = 0x20;
    std::copy(std::begin(name), std::end(name), lf.lfFaceName);
    // Ends the face name whatever the parameter holds; a name that fills all 32 characters loses
    // its last one.
    lf.lfFaceName[31] = 0;
    return lf;
}

// Pads to at least two digits and does not cut longer numbers: 7 gives "07", 2024 stays "2024".
QString Two(int v) {
    return QString::asprintf("%.2d", v);
}

// Builds the date from the parts the flags ask for. For 5 March 2024 with all three parts, style 1
// gives "2024-03-05" and style 2 "03/05/2024". Any other style puts the language's unit text after
// each unpadded number. The two-digit flag turns 2024 into "24".
QString DateText(uint32_t flags, int32_t style, const std::tm& t) {
    const bool y = flags & kYear, m = flags & kMonth, d = flags & kDay, two = flags & kTwoDigitYear;
    const int year = t.tm_year + 1900, month = t.tm_mon + 1, day = t.tm_mday;
    const int shownYear = two ? year % 100 : year;
    QStringList parts;
    if (style == 1) {
        if (y) parts << Two(shownYear);
        if (m) parts << Two(month);
        if (d) parts << Two(day);
        return parts.join(QLatin1Char('-'));
    }
    if (style == 2) {
        // With a four-digit year and a day but no month, "00" holds the month's place and the day
        // leads: "05/00/2024".
        if (y && d && !m && !two) return Two(day) + QStringLiteral("/00/") + Two(year);
        if (m) parts << Two(month);
        if (d) parts << Two(day);
        if (y) parts << Two(shownYear);
        return parts.join(QLatin1Char('/'));
    }
    QString s;
    if (y) s += (two ? Two(shownYear) : QString::number(year)) + Lang("IDS_CLOCK_YEAR");
    if (m) s += QString::number(month) + Lang("IDS_CLOCK_MONTH");
    if (d) s += QString::number(day) + Lang("IDS_CLOCK_DAY");
    return s;
}

// At 15:04:05 with all parts this gives "PM 03:04:05", or " 15:04:05" when the 24-hour flag is
// set. The 24-hour flag overrides the AM/PM flag.
QString TimeLine(uint32_t flags, const std::tm& t) {
    QString marker;
    if ((flags & kAmPm) && !(flags & k24Hour))
        marker = t.tm_hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    int hour = t.tm_hour;
    if (!(flags & k24Hour) && hour > 12) hour -= 12;
    QStringList parts;
    if (flags & kHour) parts << Two(hour);
    if (flags & kMinute) parts << Two(t.tm_min);
    if (flags & kSecond) parts << Two(t.tm_sec);
    const QString time = parts.join(QLatin1Char(':'));
    // An empty result lets PaintDigital leave the line out; without this test the joining space
    // would count as text.
    if (marker.isEmpty() && time.isEmpty()) return QString();
    return marker + QLatin1Char(' ') + time;
}

// std::tm counts years from 1900 and months from 0, while SYSTEMTIME takes the full year and
// months from 1.
SYSTEMTIME Day(const std::tm& t) {
    SYSTEMTIME st;
    st.wYear = uint16_t(t.tm_year + 1900);
    st.wMonth = uint16_t(t.tm_mon + 1);
    st.wDay = uint16_t(t.tm_mday);
    return st;
}

QString LunarLine(uint32_t flags, const std::tm& t) {
    // Keeps the three lunar bits alone, so the switch can compare whole combinations. Six of the
    // seven non-zero ones have a case; the default is the day on its own.
    const uint32_t f = flags & (kLunarYear | kLunarMonth | kLunarDay);
    if (!f) return QString();
    QString ly, lm, ld;
    GetLunarDateTexts(&ly, &lm, Day(t), nullptr, &ld);
    switch (f) {
        case kLunarYear:
            return ly;
        case kLunarYear | kLunarDay:
            return ly + ld;
        case kLunarYear | kLunarMonth:
            return Format(Lang("IDS_VezodedOr4_ClockRender_Yue2"), {ly, lm});
        case kLunarYear | kLunarMonth | kLunarDay:
            return Format(Lang("IDS_VezodedOr4_ClockRender_Yue1"), {ly, lm, ld});
        case kLunarMonth:
            return Format(Lang("IDS_VezodedOr4_ClockRender_Yue4"), {lm});
        case kLunarMonth | kLunarDay:
            return Format(Lang("IDS_VezodedOr4_ClockRender_Yue3"), {lm, ld});
        default:
            return ld;
    }
}

// Where a ray from the centre of an a x b rectangle at angle t (clockwise
// from the top, y downward) leaves it, relative to the centre.
QPoint BorderPoint(int a, int b, double t) {
    // Also keeps the division below from meeting a zero height.
    if (a <= 0 || b <= 0) return {0, 0};
    // The angle at which the ray meets the top right corner; the other corners follow from it by
    // symmetry. A 200 x 100 rectangle gives about 1.107.
    const double theta = double(float(std::atan(double(a) / double(b))));
    auto tr = [](double v) { return int(std::trunc(v)); };
    // The top edge takes two branches, this one and the last, because angle 0 lies in its middle.
    // For 200 x 100, an angle of 0.7854 gives (50, -50). The last branch also takes angles a
    // little over a full turn, which PaintAnalog reaches after its twelfth hour mark.
    if (t <= theta) return {tr(std::tan(t) * b * 0.5), -(b / 2)};
    if (t <= 3.1415926 - theta) return {a / 2, tr(std::tan(1.5707963 - t) * -(a / 2))};
    if (t <= theta + 3.1415926) return {tr(std::tan(t - 3.1415926) * (-b) * 0.5), b / 2};
    if (t <= 6.2831852 - theta) return {-(a / 2), tr(std::tan(4.7123889 - t) * a * 0.5)};
    return {tr(std::tan(6.2831852 - t) * (-b) * 0.5), -(b / 2)};
}

}  // namespace

// The face is redrawn after the base has started, and the caller gets the base's status. A clock
// that is already playing is left alone with S_FALSE.
HRESULT CClockRender::Play() {
    if (Playing()) return S_FALSE;
    const HRESULT hr = CWallTimeFaceRender::Play();
    Redraw();
    return hr;
}

void CClockRender::Paint(CDrawContext& dc) {
    // The offset is in seconds, so 3600 shows the clock one hour ahead.
    const int64_t seconds = GetItemPaintTime() + m_face->GetOffset();
    std::tm t{};
    const std::time_t s = std::time_t(seconds);
    const bool valid = localtime_r(&s, &t) != nullptr;
    // When the time cannot be converted the fields are zeroed, so the text helpers read defined
    // values; the valid flag tells PaintAnalog to place its hands differently.
    if (!valid) t = std::tm{};
    if (m_face->GetIsAnolog())
        PaintAnalog(dc, t, valid);
    else
        PaintDigital(dc, t, valid);
}

// Draws either one line for each non-empty part, spread over the height, or a single centred row
// with the lunar date at its right end.
void CClockRender::PaintDigital(CDrawContext& dc, const std::tm& t, bool) {
    const SDigitalClockParam p = *m_face->GetDigitalClock();
    dc.SetTextColor(Ref(p.ftColor));
    dc.SetFont(ClockFont(p.Name, p.ftSize, p.Weight, p.bItalic, p.bUnderline, p.IsStrikeOut, p.CharSet));
    const int w = m_picture.width(), h = m_picture.height();

    const QString title = m_face->GetText();
    const QString weekday = (p.Flags & kWeekday) ? Weekday(t.tm_wday) : QString();
    const QString date = DateText(p.Flags, p.DateStyle, t);
    const QString time = TimeLine(p.Flags, t);
    const QString lunar = LunarLine(p.Flags, t);

    if (p.Flags & kLinePerPart) {
        const QString parts[] = {title, date, weekday, time, lunar};
        const int n = int(
            std::count_if(std::begin(parts), std::end(parts), [](const QString& x) { return !x.isEmpty(); }));
        // A fixed sample gives the line height, so spacing depends on the font and not on the
        // texts.
        const int lineHeight =
            dc.DrawText(QStringLiteral("1234"), QRect(0, 0, w, h), LT_DT_CALCRECT).height();
        // Each of the n lines gets h / n pixels, with half the gap above the first. With h 200,
        // four lines and a line height of 20, the gap is 30 and the tops are 15, 65, 115 and 165.
        // If the lines do not fit, the gap turns negative and they overlap. The test on n avoids a
        // division by zero.
        const int gap = n ? h / n - lineHeight : h - lineHeight;
        int top = gap / 2;
        for (const QString& part : parts) {
            if (part.isEmpty()) continue;
            dc.DrawText(part, QRect(0, top, w, h - top), LT_DT_CENTER);
            top += lineHeight + gap;
        }
        return;
    }
    QString measure, shown;
    for (const QString& part : {title, date, weekday})
        if (!part.isEmpty()) measure += part + QLatin1Char(' '), shown += part + QLatin1Char(' ');
    // The time is measured by a fixed sample, so the centred box keeps its width and the row does
    // not shift as the digits change.
    if (!time.isEmpty()) measure += QStringLiteral("18:08:08   "), shown += time + QLatin1Char(' ');
    measure += lunar;
    const QSize size = dc.DrawText(measure, QRect(0, 0, w, h), LT_DT_CALCRECT).size();
    const QRect box((w - size.width()) / 2, (h - size.height()) / 2, size.width(), size.height());
    if (!shown.isEmpty()) dc.DrawText(shown, box, LT_DT_LEFT);
    if (!lunar.isEmpty()) dc.DrawText(lunar, box, LT_DT_RIGHT);
}

// Draws the texts first, then the sixty marks, then the hands, so that the hands lie on top.
void CClockRender::PaintAnalog(CDrawContext& dc, const std::tm& t, bool valid) {
    const SAnalogClockParam p = *m_face->GetAnalogClock();
    const int w = m_picture.width(), h = m_picture.height();
    const int cx = w / 2 + 1, cy = h / 2;
    // A font height may be negative, so its absolute value serves as the spacing for the title and
    // the marks.
    const int s = std::abs(p.ftSize);

    const QString date = (p.Flags & kAnalogDate) ? QString::number(t.tm_mon + 1) + Lang("IDS_CLOCK_MONTH") +
                                                       QString::number(t.tm_mday) + Lang("IDS_CLOCK_DAY")
                                                 : QString();
    const QString weekday = (p.Flags & kAnalogWeekday) ? Weekday(t.tm_wday) : QString();
    QString lunar;
    if (p.Flags & kAnalogLunar) GetLunarDateTexts(nullptr, nullptr, Day(t), &lunar, nullptr);
    const QString title = m_face->GetText();

    dc.SetTextColor(Ref(p.ftColor));
    dc.SetFont(ClockFont(p.Name, p.ftSize, p.Weight, p.bItalic, p.bUnderline, p.IsStrikeOut, p.CharSet));

    // A larger TextOffset moves the title down by a quarter pixel per unit, up to 20. With h 200,
    // an offset of 0 puts its top at 40 and an offset of 20 at 45.
    const int titleOffset = std::min(std::max(20 - p.TextOffset, 0), h - 30);
    const int titleTop = (h - 20 - titleOffset) / 4;
    if (!title.isEmpty()) dc.DrawText(title, QRect(2, titleTop, w - 2, s), LT_DT_CENTER | LT_DT_SINGLELINE);

    const int wy = dc.Extent(weekday).height(), ly = dc.Extent(lunar).height(), dy = dc.Extent(date).height();
    auto bottomLine = [&](const QString& text, int left, int bottom) {
        if (text.isEmpty()) return;
        // Keeps the text rectangle at least 10 pixels high when the bottom lies near or above the
        // top of the picture.
        const int top = std::min(20, bottom - 10);
        dc.DrawText(text, QRect(left, top, w - left, bottom - top),
                    LT_DT_CENTER | LT_DT_BOTTOM | LT_DT_SINGLELINE);
    };
    // The lines are stacked upward from the bottom: weekday, date, lunar date. With h 200, three
    // heights of 20 and no offsets, their bottoms lie at 170, 150 and 130.
    bottomLine(lunar, 0, h - ly - wy - dy - p.LunarOffset - 10);
    bottomLine(date, 2, h - wy - dy - p.DateOffset - 10);
    bottomLine(weekday, 2, h - wy - p.WeekOffset - 10);

    // Shape 0 draws an ellipse, 1 a rectangle and 2 the hour's number. A minute mark with shape 2
    // draws nothing. Halving and doubling makes the box sizes even, so a width of 5 becomes 4 and
    // the box stays centred on x.
    auto mark = [&](const SClockScale& scale, int x, int y, bool hour, int number) {
        const QRect box(x - scale.Width / 2, y - scale.Height / 2, scale.Width / 2 * 2, scale.Height / 2 * 2);
        if (scale.Shape == 0) {
            dc.Ellipse(box, Ref(scale.Clr));
        } else if (scale.Shape == 1) {
            dc.FillRect(box, Ref(scale.Clr));
        } else if (hour && scale.Shape == 2) {
            const QString text = QString::number(number);
            const QSize e = dc.Extent(text);
            dc.SetTextColor(Ref(scale.Clr));
            // The caller's y for an hour mark runs from the bottom up, so it is mirrored here. On
            // an elliptical dial with h 200 and s 20, twelve arrives with y 189; a number 20
            // pixels high then gets its top at 1.
            dc.DrawText(text, QRect(x - e.width() / 2, s / 2 + h - e.height() - y, e.width(), e.height()),
                        LT_DT_LEFT | LT_DT_SINGLELINE);
        }
    };
    auto tr = [](double v) { return int(std::trunc(v)); };
    // Each hour j contributes its own mark at b = 0 and the four minute marks that follow it,
    // starting from one o'clock.
    for (int j = 1; j <= 12; ++j) {
        const double a = j * 6.28 / 12;
        for (int b = 0; b <= 4; ++b) {
            const double angle = a + b * 6.28 / 60;
            int x, y;
            if (p.Shape == 0) {
                const int rx = b == 0 ? (w - s) / 2 : w / 2 - s / 2,
                          ry = b == 0 ? (h - s) / 2 : h / 2 - s / 2;
                x = cx + tr(std::sin(angle) * rx);
                y = cy + tr(std::cos(angle) * ry);
            } else {
                // Taking 2 * s off each side insets the marks by s from the picture's border.
                const QPoint q = BorderPoint(w - 2 * s, h - 2 * s, angle);
                x = cx + q.x();
                // BorderPoint measures y downward, so hour marks are flipped to match the
                // upside-down y that mark expects for its numbers. Minute marks carry no number
                // and need no flip.
                y = b == 0 ? cy - q.y() : cy + q.y();
            }
            mark(b == 0 ? p.HhourScale : p.MinuteScale, x, y, b == 0, j);
        }
    }

    // An invalid time puts -1 into all three fields, which sets the hands about one step before
    // twelve.
    const double hour = valid ? t.tm_hour : -1, minute = valid ? t.tm_min : -1,
                 second = valid ? t.tm_sec : -1;
    // A hand is a four-cornered polygon: k is its clockwise angle from twelve in radians, and rx
    // and ry are the corner distances from the centre. Corner 1 is the tip, corner 3 the tail, and
    // corners 0 and 2 lie either side of the tail.
    struct SHand {
        double k;
        double rx[4], ry[4];
        uint32_t colour;
    } const hands[] = {
        {(minute / 60 + hour + second / 3600) * 0.5233333333333333,
         {double(cx / 10), cx / 2.5, double(cx / 10), double(cx / 15)},
         {double(cy / 10), cy / 2.5, double(cy / 10), double(cy / 10)},
         p.HourPinClr},
        {(second / 60 + minute) * 0.10466666666666667,
         {double(cx / 15), cx / 1.5, double(cx / 20), double(cx / 15)},
         {double(cy / 15), cy / 1.5, double(cy / 15), double(cy / 15)},
         p.MinutePinClr},
        {second * 0.10466666666666667,
         {double(cx / 20), cx / 1.4, double(cx / 20), double(cx / 15)},
         {double(cy / 20), cy / 1.4, double(cy / 20), double(cy / 15)},
         p.SecondPinClr},
    };
    // The side corners are turned from the tail by this angle, about 20 degrees.
    constexpr double d = 0.3488888888888889;
    for (const SHand& hand : hands) {
        const double k = hand.k;
        const QPoint pts[4] = {
            {cx - tr(hand.rx[0] * std::sin(k + d)), cy + tr(hand.ry[0] * std::cos(k + d))},
            {cx + tr(hand.rx[1] * std::sin(k)), cy - tr(hand.ry[1] * std::cos(k))},
            {cx - tr(hand.rx[2] * std::sin(k - d)), cy + tr(hand.ry[2] * std::cos(k - d))},
            {cx - tr(hand.rx[3] * std::sin(k)), cy + tr(hand.ry[3] * std::cos(k))},
        };
        dc.Polygon(pts, 4, Ref(hand.colour));
    }
}
