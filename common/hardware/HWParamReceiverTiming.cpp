// Timing and refresh figures of a parameter set. Clock cycles of the serial
// clock; 1.25e8 is the card's base clock in those units per second.
#include <algorithm>
#include <cmath>

#include "HWRounding.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ScanCalculator.h"

using zk4hw::ClampToInt;
using zk4hw::FloorExact;
using zk4hw::RoundHalfAway;

namespace {

// One cycle of this clock lasts 1e9 / 1.25e8 = 8 ns. That is where the factors 8 and 0.125 come
// from wherever cycles and nanoseconds are converted below.
constexpr double kBaseClock = 1.25e8;

}  // namespace

// Bit 7 of bytes[0] says that the chip bytes carry their own clock. The low seven bits are then
// the high part and bytes[1] the low part, so 0x81, 0x02 gives 1 << 8 | 2 = 258. With the bit
// clear the serial clock is used.
int CHWParamReceiver::RegisterOwnClock() const {
    const SChipCustom c = m_general.GetChipCustom();
    if (c.bytes[0] & 0x80) return (c.bytes[0] & 0x7F) << 8 | c.bytes[1];
    return m_general.GetSerialClockFrequency();
}

int CHWParamReceiver::GetOwnClock() const {
    // Normal chips and the 1812/1804 types skip the custom bytes, so a set bit 7 there has no
    // effect on their timing.
    if (!m_general.IsNormalChipInclueSerail() && !m_general.Is1812_1804Type()) return RegisterOwnClock();
    return m_general.GetSerialClockFrequency();
}

double CHWParamReceiver::LineLength() const {
    // The cast wraps the product modulo 65536 before the tripling, so keep it inside. The rest is
    // done in double, so a split of an odd length keeps its fraction: 101 / 2 gives 50.5, where
    // GetTranTime gets 50.
    double len = uint16_t(GetModuleCountInLineDir() * m_general.GetOneScanLenExtra());
    if (m_general.IsNormalChipSerail()) len *= 3;
    switch (m_general.GetSplitMethod()) {
        case 1:
        case 3:
            return len / 2;
        case 5:
            return len / 4;
        default:
            return len;
    }
}

// Base clock cycles needed to shift out one line. Length is divided as an integer before the
// multiplication, so the fraction is dropped before the clock scales it.
int CHWParamReceiver::GetTranTime() const {
    int64_t c = uint16_t(GetModuleCountInLineDir() * m_general.GetOneScanLenExtra());
    if (m_general.IsNormalChipSerail()) c *= 3;
    const int64_t clock = m_general.GetSerialClockFrequency();
    switch (m_general.GetSplitMethod()) {
        case 1:
        case 3:
            return ClampToInt(double(clock * (c / 2)));
        case 5:
            return ClampToInt(double(clock * (c / 4)));
        default:
            return ClampToInt(double(clock * c));
    }
}

// ---------------------------------------------------------------------------
// Time of one refresh

HRESULT CHWParamReceiver::GetOneRefreshTimeNormalScanNoBlank(double& time, double& blank) const {
    // The tests run from chip families to single type codes and the first match wins. With no
    // match the result is E_FAIL and neither output has been written, so callers must test the
    // result before using them.
    if (m_general.IsNormalChipInclueSerail())
        return GetOneRefreshTimeNormalScanNoBlankNormalChip(time, blank);
    if (m_general.Is5042Series()) return GetOneRefreshTimeNormalScanNoBlank5042(time, blank);
    const uint8_t code = m_general.GetChipType();
    if (code == 21 || code == 23) return GetOneRefreshTimeNormalScanNoBlankSCL8060(time, blank);
    if (code == 30) return GetOneRefreshTimeNormalScanNoBlankSUM2030(time, blank);
    if (m_general.Is9268SeriesChip()) return GetOneRefreshTimeNormalScanNoBlank9268Series(time, blank);
    return E_FAIL;
}

HRESULT CHWParamReceiver::GetOneRefreshTimeHighRefreshNoBlank(double& time, double& blank) const {
    if (!m_general.IsNormalChipInclueSerail()) return E_FAIL;
    return GetOneRefreshTimeHighRefreshNoBlankNormalChip(time, blank);
}

// Each gray bit k should light for unit * 2^k, but a piece cannot be shorter than the transfer of
// the next line, f. Short pieces are stretched to f and the dark padding is gathered in blank,
// which is part of time. With unit 10, f 50 and four bits, 10, 20, 40, 80 become 50, 50, 50, 80:
// sum 230, padding 80.
HRESULT CHWParamReceiver::GetOneRefreshTimeNormalScanNoBlankNormalChip(double& time, double& blank) const {
    const double f = LineLength() * m_general.GetSerialClockFrequency();
    const double unit = m_general.GetMinOE() / 8;
    const int lines = m_general.GetScanMode();
    double sum = 0, diff = 0;
    for (int k = 0; k < m_general.GetGrayLevel(); ++k) {
        double piece = unit * std::ldexp(1.0, k);
        if (piece < f) {
            diff += f - piece;
            piece = f;
        }
        sum += piece;
    }
    // Synchronised output adds a single line transfer per refresh, not one per line. With 16 lines
    // the example above gives 3680, or 3730 when synchronised.
    time = lines * sum + (m_general.IsSyncToSource() ? f : 0);
    blank = lines * diff;
    return S_OK;
}

HRESULT CHWParamReceiver::GetOneRefreshTimeNormalScanNoBlank5042(double& time, double& blank) const {
    const uint8_t code = m_general.GetChipType();
    const SChipCustom c = m_general.GetChipCustom();
    // Bit 6 of bytes[3] counts for type codes 18, 27 and 28; other codes reaching this method use
    // 1025 periods whatever the bit says. For 8 lines and a clock of 10 the time is 82000 cycles,
    // or 41040 with the shorter count.
    const bool half = (code == 18 || code == 27 || code == 28) && (c.bytes[3] & 0x40);
    time = double(m_general.GetScanMode()) * RegisterOwnClock() * (half ? 513 : 1025);
    blank = 0;
    return S_OK;
}

// Works from the serial clock directly, so a clock held in the custom bytes does not change the
// result, unlike in the neighbouring chip formulas.
HRESULT CHWParamReceiver::GetOneRefreshTimeNormalScanNoBlankSCL8060(double& time, double& blank) const {
    time = double(m_general.GetScanMode()) * m_general.GetSerialClockFrequency() * 1025;
    blank = 0;
    return S_OK;
}

HRESULT CHWParamReceiver::GetOneRefreshTimeNormalScanNoBlankSUM2030(double& time, double& blank) const {
    // Bits 3 and 4 of bytes[3] form a shift of 0 to 3, which divides the time by 1, 2, 4 or 8. A
    // byte of 0x10 gives shift 2 and a quarter of the time.
    const int s = (m_general.GetChipCustom().bytes[3] >> 3) & 0x03;
    time = double(m_general.GetScanMode()) * RegisterOwnClock() * 1025 / double(1 << s);
    blank = 0;
    return S_OK;
}

HRESULT CHWParamReceiver::GetOneRefreshTimeNormalScanNoBlank9268Series(double& time, double& blank) const {
    const bool fast = m_general.GetChipCustom().bytes[2] & 0x01;
    time = double(RegisterOwnClock()) * m_general.GetScanMode() * (fast ? 128 : 512);
    blank = 0;
    return S_OK;
}

// Like the normal scan, but the n highest bits are split into short copies spread over the
// refresh. Total light is kept: with unit 10, four bits and n = 2, the pieces are 10, 20, then 2
// and 4 copies of 20, together 150, the same as 10 + 20 + 40 + 80.
HRESULT CHWParamReceiver::GetOneRefreshTimeHighRefreshNoBlankNormalChip(double& time, double& blank) const {
    const double f = LineLength() * m_general.GetSerialClockFrequency();
    const double unit = m_general.GetMinOE() / 8;
    const int lines = m_general.GetScanMode();
    const int grey = m_general.GetGrayLevel();
    const int n = m_general.GetScanMethod_High();
    double sum = 0, diff = 0;
    for (int k = 0; k < grey - n; ++k) {
        double piece = unit * std::ldexp(1.0, k);
        if (piece < f) {
            diff += f - piece;
            piece = f;
        }
        sum += piece;
    }
    // The n highest bits are shown as 2, 4, 8 ... copies of the piece below them.
    const double copyPiece = unit * std::ldexp(1.0, grey - n - 1);
    for (int j = 1; j <= n && grey - n - 1 + j < grey; ++j) {
        const double copies = std::ldexp(1.0, j);
        double piece = copyPiece;
        if (piece < f) {
            // Every copy needs its own line transfer, so the padding is counted once per copy.
            // This is why splitting a short piece costs far more time than showing it whole.
            diff += (f - piece) * copies;
            piece = f;
        }
        sum += piece * copies;
    }
    time = lines * sum + (m_general.IsSyncToSource() ? f : 0);
    blank = lines * diff;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Frame time and refresh rate

int CHWParamReceiver::GetOneFrameTime(int increment, int withoutDecrement) const {
    int64_t len = int64_t(m_general.GetOneScanLen()) * GetModuleCountInLineDir();
    if (m_general.GetSplitMethod() != 0) len /= 2;
    const int grey = m_general.GetGrayLevel();
    const int64_t lines = m_general.GetScanMode();
    const int64_t dec = withoutDecrement ? 0 : m_general.GetLuminanceLevelDec();
    double sum = 0;
    if (m_general.Is8nsOeEnable()) {
        // Here the increment counts base clock cycles, so the line length is first multiplied by
        // the own clock to compare like with like, and the sum is not scaled by that clock again.
        const double d = double(GetOwnClock()) * double(len);
        for (int k = 0; k < grey; ++k) sum += std::max(double(increment) * std::ldexp(1.0, k), d);
        return ClampToInt((sum + double(dec)) * double(lines) * 8);
    }
    for (int k = 0; k < grey; ++k) {
        // Here increment and length both count own clock periods and are compared directly; the
        // clock is applied once at the end, to the decrement too. With increment 5, length 10,
        // clock 4 and four bits, the pieces are 10, 10, 20, 40, so a line without decrement takes
        // 80 * 4 * 8 = 2560 ns.
        const float piece = float(increment) * std::ldexp(1.0f, k);
        sum += float(len) >= piece ? double(len) : std::floor(double(piece));
    }
    return ClampToInt((sum + double(dec)) * double(lines) * GetOwnClock() * 8);
}

// Picks the formula that fits the mode: high refresh first, then the chips with a detailed model,
// then PWM chips, then the plain frame time. The duty pointer is optional throughout. The result
// may be an error code passed on from CalRefreshFreqForAccurate, so compare it with a limit rather
// than testing it for non-zero.
int CHWParamReceiver::CalRefreshFreq(float* duty) {
    const int T = FieldsPerFrame();
    const int lines = m_general.GetScanMode();
    if (m_general.IsHighRefreshValid()) {
        if (duty) {
            SScanTable table;
            // The duty is the lit time of all table entries in one second: cycles times 8 ns,
            // times base refresh and lines, over 1e9. It is capped at 1.
            CalScanTalbeDefault(table);
            double sum = 0;
            for (int f = 0; f < table.fieldCount && f < SScanTable::kMaxFields; ++f)
                for (int k = table.FieldFirst(f); k <= table.FieldLast(f) && k < SScanTable::kMaxEntries; ++k)
                    sum += table.EntryDuration(k);
            *duty = float(std::min(1.0, sum * 8 * m_general.HR_GetBaseRefresh() * lines / 1e9));
        }
        return ClampToInt(T * double(m_general.HR_GetBaseRefresh()));
    }
    const uint8_t code = m_general.GetChipType();
    if (m_general.Is5042Series() || m_general.Is9268SeriesChip() || code == 21 || code == 23 || code == 30 ||
        (m_general.IsNormalChipInclueSerail() && m_general.GetScanMethod_Low() == 0))
        return CalRefreshFreqForAccurate(duty);
    if (m_general.IsPWMChip()) {
        if (duty) *duty = 1.0f;
        const double d = double(lines) * GetOwnClock() * 1024;
        return d > 0 ? ClampToInt(kBaseClock / d) : 0;
    }
    const int f = GetOneFrameTime(m_general.GetLuminanceLevelInc(), 0);
    // Guards the division below against a zero or negative frame time.
    if (f <= 0) return 0;
    // Rounding down comes before the scan method multiplies, so the order changes the result. A
    // frame of 2,560,000 ns gives 390.625, then 390; method 1 with a high part of 2 gives 1560,
    // not 1562.
    double rate = std::floor(1e9 / f);
    const int low = m_general.GetScanMethod_Low();
    if (low == 1) rate = std::floor(rate * std::ldexp(1.0, m_general.GetScanMethod_High()));
    if (low == 2) rate *= m_general.GetGrayLevel();
    if (duty) *duty = float(double(f) / (double(f) + 8.0 * m_general.GetLuminanceLevelDec()));
    return ClampToInt(rate);
}

// Starts from the time of one refresh, adds the decrement per line and turns the total into a
// rate; synchronised modes take the count of whole refreshes from CalDeltaEx instead. The int
// carries either a rate or an HRESULT: the free-running branches hand back the failure code, while
// the synchronised ones turn a failure into 0.
int CHWParamReceiver::CalRefreshFreqForAccurate(float* duty) {
    const int low = m_general.GetScanMethod_Low();
    const double lines = m_general.GetScanMode();
    const double D = m_general.GetLuminanceLevelDec() + m_general.GetElseLuminanceLevelDec();
    const bool sync = m_general.IsSyncToSource();
    auto locked = [&](double multiplier) {
        int total = 0, count = 0, delta = 0, rest = 0;
        float d = 0;
        const float source = m_general.GetSourceFreq();
        if (LT_FAILED(CalDeltaEx(source, total, count, delta, rest, d))) return 0;
        if (duty) *duty = d;
        // The locked rate is a whole number of refreshes per source frame
        // first; high refresh then multiplies that rate.
        return ClampToInt(double(RoundHalfAway(double(source) * count)) * multiplier);
    };
    if (low == 0) {
        if (sync) return locked(1);
        double R = 0, B = 0;
        const HRESULT hr = GetOneRefreshTimeNormalScanNoBlank(R, B);
        if (LT_FAILED(hr)) return hr;
        // R already contains the padding B, so the lit share is (R - B) / G. With R 3680, B 1280,
        // D 10 and 16 lines, G is 3840, the duty 0.625 and the rate 32552.
        const double G = R + D * lines;
        if (!(G > 0)) return 0;
        if (duty) *duty = float((G - D * lines - B) / G);
        int rate = RoundHalfAway(kBaseClock / G);
        // PWM chips are brought down to a multiple of 60, so 1525 becomes 1500.
        if (m_general.IsPWMChip()) rate -= rate % 60;
        return rate;
    }
    if (low == 1) {
        const double m = std::ldexp(1.0, m_general.GetScanMethod_High());
        if (sync) return locked(m);
        if (!m_general.IsNormalChipInclueSerail()) return E_FAIL;
        double R = 0, B = 0;
        const HRESULT hr = GetOneRefreshTimeHighRefreshNoBlank(R, B);
        if (LT_FAILED(hr)) return hr;
        // High refresh charges the decrement m + 1 times per line, and the rate is multiplied by m
        // before it is rounded.
        const double G = R + D * (m + 1) * lines;
        if (!(G > 0)) return 0;
        if (duty) *duty = float((G - D * (m + 1) * lines - B) / G);
        return RoundHalfAway(kBaseClock / G * m);
    }
    if (duty) *duty = 1.0f;
    return 0;
}

// Spare cycles per line and gray bit when one refresh has to fill a source frame. At 60 Hz a frame
// has 2083333 cycles; with 16 lines of 100000 cycles and 12 bits, 483333 / 192 gives 2517, and
// less the fixed 36 the result is 2481.
uint16_t CHWParamReceiver::CalDelta(int sourceRate) const {
    const int lines = m_general.GetScanMode();
    const int grey = m_general.GetGrayLevel();
    // Lines and gray level are divisors below, so zero in either, or a rate that is not positive,
    // ends here with 0.
    if (sourceRate <= 0 || lines == 0 || grey == 0) return 0;
    int64_t d = int64_t(m_general.GetOneScanLen()) * GetModuleCountInLineDir();
    if (m_general.GetSplitMethod() != 0) d /= 2;
    const float h = float(d) * float(m_general.GetSerialClockFrequency());
    const int inc = m_general.GetLuminanceLevelInc();
    double l = 0;
    for (int k = 0; k < grey; ++k) {
        const float piece = float(inc) * std::ldexp(1.0f, k);
        l += h >= piece ? double(h) : std::floor(double(piece));
    }
    const double r = (kBaseClock / sourceRate - l * lines) / lines / grey;
    // No spare time at all reads 0, not a wrapped 16-bit number.
    return uint16_t(std::clamp(double(FloorExact(r)) - 36, 0.0, 65535.0));
}

HRESULT CHWParamReceiver::CalDeltaEx(float sourceRate, int& total, int& count, int& delta, int& rest,
                                     float& duty) const {
    const int low = m_general.GetScanMethod_Low();
    // The 5042 and 9268 chips take the normal scan form whatever their low scan method says. For
    // other chips, methods besides 0 and 1 fail with the outputs untouched.
    if (m_general.Is5042Series() || m_general.Is9268SeriesChip() || low == 0)
        return CalDeltaExNormalScan(sourceRate, total, count, delta, rest, duty);
    if (low == 1) return CalDeltaExHighRefresh(sourceRate, total, count, delta, rest, duty);
    return E_FAIL;
}

HRESULT CHWParamReceiver::CalDeltaExNormalScan(float sourceRate, int& total, int& count, int& delta,
                                               int& rest, float& duty) const {
    return CalDeltaExForm(false, sourceRate, total, count, delta, rest, duty);
}

HRESULT CHWParamReceiver::CalDeltaExHighRefresh(float sourceRate, int& total, int& count, int& delta,
                                                int& rest, float& duty) const {
    return CalDeltaExForm(true, sourceRate, total, count, delta, rest, duty);
}

// Fits as many whole refreshes as possible into one source frame and spreads the time left over as
// extra blanking. Both scan forms share this code and differ in the refresh time and the number of
// pieces V. All failure returns come before the first output is written.
HRESULT CHWParamReceiver::CalDeltaExForm(bool highRefresh, float sourceRate, int& total, int& count,
                                         int& delta, int& rest, float& duty) const {
    double R = 0, B = 0;
    const HRESULT hr =
        highRefresh ? GetOneRefreshTimeHighRefreshNoBlank(R, B) : GetOneRefreshTimeNormalScanNoBlank(R, B);
    if (LT_FAILED(hr)) return hr;
    if (!(sourceRate > 0) || !(R > 0)) return E_FAIL;
    const double F = kBaseClock / sourceRate;
    // A refresh longer than the source frame does not fit even once. Passing this test is also
    // what gives the divisions by c a count to work with.
    if (F / R < 1) return E_FAIL;
    const int lines = m_general.GetScanMode();
    const int n = m_general.GetScanMethod_High();
    // V is the number of pieces in a refresh. High refresh shows grey - n bits once and the others
    // as 2 + 4 + ... + 2^n = 2^(n+1) - 2 copies: 12 bits with n = 2 make 10 + 6 = 16 pieces per
    // line.
    const double V = highRefresh ? (m_general.GetGrayLevel() - n + std::ldexp(1.0, n + 1) - 2) * double(lines)
                                 : double(lines);
    if (!(V > 0)) return E_FAIL;
    const double D = m_general.GetLuminanceLevelDec() + m_general.GetElseLuminanceLevelDec();
    int c = ClampToInt(F / R);
    double spare = F / c - R;
    // Drops refreshes until each piece gets at least D spare cycles, after holding back 0.6 % of
    // the refresh period. With F 2083333, R 100000, V 16 and D 400, 20 refreshes leave 221 per
    // piece and 19 leave 562, so c ends at 19 and delta near 162. The loop stops at one refresh
    // even if D is still not met, and delta is then negative.
    while (c >= 2 && (spare - 0.006 * F / c) / V < D) {
        --c;
        spare = F / c - R;
    }
    count = c;
    total = ClampToInt(F);
    delta = ClampToInt((spare - 0.006 * F / c) / V - D);
    rest = ClampToInt((spare - delta - D) * c);
    duty = float((R - B) * c / F);
    return S_OK;
}

// Extra closing time per line and field, in base clock cycles, that stretches the calculated frame
// to the target period. A surplus of 64000 ns over 4 fields of 16 lines is 1000 ns each, which
// gives 125. Modes without high refresh, a base refresh under 60.1 and a failed table all give 0.
int CHWParamReceiver::GetAddCloseTime() {
    if (!m_general.IsHighRefreshValid() || !(m_general.HR_GetBaseRefresh() >= 60.1f)) return 0;
    CScanCalculator calc;
    SFieldTable ft;
    SScanTable table;
    const int lines = m_general.GetScanMode();
    const float w = calc.CalFrameTimeByFieldTable(
        FieldsPerFrame(), m_general.GetGrayLevel(), m_general.HR_GetMinOE(), GetCardScanLenExtraEx(),
        m_general.GetSerialClockFrequency(), 8 * m_general.GetLuminanceLevelDec(), lines,
        m_general.HR_GetHighRefreshStyle(), &ft);
    if (w >= CScanCalculator::kFailedFrameTime || !calc.FieldTableToScanTable(&table, ft)) return 0;
    if (table.fieldCount == 0 || lines == 0) return 0;
    const float P = calc.CalTargetFrameTime(m_general.HR_GetBaseRefresh(), GetCardScanLenExtraEx());
    return RoundHalfAway((double(P) - w) / (double(table.fieldCount) * lines) * 0.125);
}

int CHWParamReceiver::HR_GetMaxBaseRefresh() const {
    CScanCalculator calc;
    // The transfer time of one line in nanoseconds, the unit the calculator's frame times use as
    // well.
    const double t = double(GetCardScanLenExtraEx()) * m_general.GetSerialClockFrequency() * 8;
    return calc.CalMaxBaseRefresh(m_general.GetGrayLevel(), t);
}

int CHWParamReceiver::HR_GetMaxBaseRefreshForMulti(int minDisplayTime) {
    CScanCalculator calc;
    // Uses the caller's display time in place of the stored minimum. Just the duration is needed,
    // so no field table is requested.
    const float frame = calc.CalFrameTimeByFieldTable(
        FieldsPerFrame(), m_general.GetGrayLevel(), float(minDisplayTime), GetCardScanLenExtraEx(),
        m_general.GetSerialClockFrequency(), 8 * m_general.GetLuminanceLevelDec(), m_general.GetScanMode(),
        m_general.HR_GetHighRefreshStyle(), nullptr);
    if (!(frame > 0) || frame >= CScanCalculator::kFailedFrameTime) return 0;
    // Rounds down so that the rate offered still leaves room for the whole frame: 16,700,000 ns is
    // 59.88 Hz and gives 59.
    return FloorExact(1e9 / frame);
}

float CHWParamReceiver::HR_GetMaxMinOEFromSegmentAndRefresh() {
    CScanCalculator calc;
    // The base refresh loses its fraction here, so 60.9 is looked up as 60.
    return calc.CalMinOEForRefresh(int(m_general.HR_GetBaseRefresh()), FieldsPerFrame(),
                                   m_general.HR_GetHighRefreshStyle(), m_general.GetGrayLevel(),
                                   GetCardScanLenExtraEx(), m_general.GetSerialClockFrequency(),
                                   8 * m_general.GetLuminanceLevelDec(), m_general.GetScanMode());
}

// ---------------------------------------------------------------------------
// Brightness steps

int CHWParamReceiver::CalSuitableLightInc(int start) {
    const uint16_t saved = m_general.GetLuminanceLevelInc();
    int k = std::clamp(start, 1, 1536);
    for (; k > 1; --k) {
        // CalRefreshFreq reads the increment from m_general, so each trial has to be stored there.
        // The saved value goes back after the loop; callers that want the result must set it
        // themselves.
        m_general.SetLuminanceLevelInc(uint16_t(k));
        if (CalRefreshFreq(nullptr) >= 100) break;
    }
    m_general.SetLuminanceLevelInc(saved);
    return k;
}

int CHWParamReceiver::CalMaxLightInc() {
    return CalSuitableLightInc(1536);
}

// Gives up gray levels for brightness: lowers the level one at a time until the goal increment
// fits the refresh limit. An increment already at the goal changes nothing. If no level reaches
// the goal, gray level 1 and the increment found for it remain.
void CHWParamReceiver::ChangeBrightTo(int goal) {
    if (m_general.GetLuminanceLevelInc() >= goal) return;
    int found = m_general.GetLuminanceLevelInc();
    for (int grey = int(m_general.GetGrayLevel()) - 1; grey >= 1; --grey) {
        m_general.SetGrayLevel(uint8_t(grey));
        found = CalSuitableLightInc(goal);
        if (found >= goal) break;
    }
    m_general.SetLuminanceLevelInc(uint16_t(found));
}

// The goal is the largest valid card extent along the data lines (0 for no
// line direction).
void CHWParamReceiver::ChangeBrightToMax() {
    ChangeBrightTo(GetMaxInLineDir());
}

void CHWParamReceiver::ChangeBrightToHalf() {
    const int M = GetMaxInLineDir();
    ChangeBrightTo(M / 2);
    // Overwrites the increment whatever ChangeBrightTo did, including when it returned early or
    // settled for less.
    m_general.SetLuminanceLevelInc(uint16_t(M / 2));
}

// The result adds up two independent tests: -1 for the transfer, -2 for the gray clock, -3 for
// both, and 0 when both pass or the chip is of another series.
int CHWParamReceiver::Check5052_5050_CLK_Valid() const {
    if (!m_general.Is5042Series()) return 0;
    int L = uint16_t(GetModuleCountInLineDir() * m_general.GetOneScanLen());
    if (m_general.IsSerialChip()) L *= 3;
    const float g = float(RegisterOwnClock());
    int result = 0;
    // The line data must be shifted out within 65536 own clock periods. With equal clocks, L =
    // 3849 needs 65532 and passes, while 3850 needs 65549 and fails.
    if (float(m_general.GetSerialClockFrequency()) * float(17 * L + 99) > g * 65536.0f) result = -1;
    // All gray steps must fit into a sixtieth of a second. At gray level 16 an own clock of 254
    // passes and 255 does not.
    if (std::ldexp(1.0f, m_general.GetGrayLevel()) * g > 1e9f / 60.0f) result -= 2;
    return result;
}
