// The Chinese lunar date from a table of one word per lunar year (1921 ..
// 2099): the low 13 bits give the month lengths in order, first month in the
// highest used bit (bit 11, or bit 12 in a 13-month year), a set bit 30 days;
// a word of 4095 or more has a leap month after the month in bits 16 and up.
#include <cstdint>
#include <iterator>

#include "itempaint/ItemPaint.h"

namespace {

constexpr int kFirstYear = 1921;
// Days before each month in a common year; Convert adds the 29 February itself.
constexpr int32_t kMonthOffset[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Worked words: 2635 (1921) is binary 101001001011, so month 1 has 30 days, month 2 has 29, and
// six set bits make 12 * 29 + 6 = 354 days. 333387 (1922) is 5 * 65536 + 5707: a leap month
// follows month 5, and seven set bits in 13 months make 384 days.
constexpr int32_t kLunarYears[] = {
    2635,   333387, 1701,   1748,   267701, 694,    2391,   133423, 1175,   396438, 3402,   3749,   331113,
    1453,   694,    201326, 2350,   465197, 3221,   3402,   400202, 2901,   1386,   267611, 605,    2349,
    137515, 2709,   464533, 1738,   2901,   330421, 1242,   2653,   199255, 1325,   529706, 3733,   1706,
    398762, 2741,   1206,   267438, 2647,   1318,   204070, 3477,   461653, 1386,   2413,   330077, 1197,
    2637,   268877, 3365,   531109, 2900,   2906,   398042, 2395,   1179,   267415, 2635,   661067, 1701,
    1748,   398772, 2742,   2391,   330031, 1175,   1611,   200010, 3749,   527717, 1452,   2742,   332397,
    2350,   3222,   268949, 3402,   3493,   133973, 1386,   464219, 605,    2349,   334123, 2709,   2890,
    267946, 2773,   592565, 1210,   2651,   395863, 1323,   2707,   265877, 1706,   2773,   133557, 1206,
    398510, 2638,   3366,   335142, 3411,   1450,   200042, 2413,   723293, 1197,   2637,   399947, 3365,
    3410,   334676, 2906,   1389,   133467, 1179,   464023, 2635,   2725,   333477, 1746,   2778,   199350,
    2359,   526639, 1175,   1611,   396618, 3749,   1706,   267628, 2734,   2350,   203054, 3222,   465557,
    3402,   3493,   330581, 1386,   2669,   264797, 1325,   529707, 2709,   2890,   399018, 2773,   1370,
    267450, 2651,   1323,   202023, 1683,   462419, 1706,   2773,   330165, 1206,   2647,   264782, 3350,
    531750, 3410,   3498,   396650, 1389,   1198,   267421, 2605,   3349,   138021,
};
constexpr int kYearCount = int(std::size(kLunarYears));

struct SLunarDay {
    int year = 0, month = 0, day = 0;
    bool leap = false;
};

// Turns the date into a day number, then takes off month lengths until the rest falls inside a
// month. False, with out untouched, for a month outside 1 to 12, a date before the table and one
// after it. wDay is not checked.
bool Convert(const SYSTEMTIME& date, SLunarDay* out) {
    const int year = date.wYear, month = date.wMonth;
    // The month indexes kMonthOffset below, so it has to be checked first. For 8 February 1921 the
    // sum is 31 + 0 + 0 + 8 - 38 = 1.
    if (month < 1 || month > 12) return false;
    // Day 1 is the first day of lunar 1921 (8 February 1921).
    int64_t d = int64_t(kMonthOffset[month - 1]) + int64_t(year - kFirstYear) * 365 +
                (year - kFirstYear) / 4 + date.wDay - 38;
    // The division by 4 above counts the leap days of past years (1 from 1925 on, for 1924); this
    // adds the current year's. The plain rule of four holds across the table, as 2000 is a leap
    // year and lunar 2099 ends before March 2100.
    if (year % 4 == 0 && month >= 3) ++d;
    if (d < 1) return false;
    for (int index = 0; index < kYearCount; ++index) {
        const int32_t w = kLunarYears[index];
        const int months = w >= 4095 ? 13 : 12;
        // k is the position in the year, leap month included, so it differs from the month's
        // number after a leap month.
        for (int k = 1; k <= months; ++k) {
            const int length = (w >> (months - k)) & 1 ? 30 : 29;
            if (d > length) {
                d -= length;
                continue;
            }
            out->year = kFirstYear + index;
            out->day = int(d);
            out->leap = false;
            out->month = k;
            if (months == 13) {
                const int after = w >> 16;
                // With 1922's leap month after month 5, position 5 is month 5, position 6 is leap
                // month 5, position 7 is month 6 and position 13 is month 12.
                if (k == after + 1) {
                    out->leap = true;
                    out->month = after;
                } else if (k > after + 1) {
                    out->month = k - 1;
                }
            }
            return true;
        }
    }
    return false;
}

// Cut to at most units UTF-16 units, never inside a surrogate pair.
QString Fit(QString text, int units) {
    if (text.size() <= units) return text;
    int n = units;
    // With a limit of 20, a pair whose first half is unit 20 is dropped whole and 19 units stay.
    if (n > 0 && text[n - 1].isHighSurrogate()) --n;
    text.truncate(n);
    return text;
}

// The pattern's first "%s" replaced by the argument.
QString WithArg(QString pattern, const QString& arg) {
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    // A pattern without the mark comes back unchanged and the argument is not used.
    if (at >= 0) pattern.replace(at, 2, arg);
    return pattern;
}

}  // namespace

// Any out pointer may be null. A date that Convert refuses gives empty texts rather than leaving
// the old ones.
void GetLunarDateTexts(QString* yearText, QString* monthText, const SYSTEMTIME& date, QString* fullText,
                       QString* dayText) {
    QString y, m, d, full;
    SLunarDay lunar;
    if (Convert(date, &lunar)) {
        // Numbers the animals 1 to 12 from the lunar year: 1924 gives 1920 % 12 + 1 = 1, and 1921
        // gives 10. 1 January 1922 still lies in lunar 1921 and also gives 10.
        const int animal = ((lunar.year - 4) % 12) + 1;
        y = WithArg(GetLangString(QStringLiteral("IDS_VezodedOr4_AnalogTimerDlg_Year")),
                    GetLangString(QStringLiteral("IDS_SHUXIANG%1").arg(animal)));
        const QString name = GetLangString(QStringLiteral("IDS_NONGLI_MONGTH%1").arg(lunar.month));
        m = lunar.leap ? WithArg(GetLangString(QStringLiteral("IDS_VezodedOr4_AnalogTimerDlg_Run")), name)
                       : name;
        d = GetLangString(QStringLiteral("IDS_NONGLI_DAY%1").arg(lunar.day));
        full = y + m + GetLangString(QStringLiteral("IDD178_1010")) + d;
    }
    // The parts are cut after full was joined, so the full text holds them uncut up to its own
    // limit of 40.
    if (yearText) *yearText = Fit(y, 20);
    if (monthText) *monthText = Fit(m, 20);
    if (dayText) *dayText = Fit(d, 20);
    if (fullText) *fullText = Fit(full, 40);
}
