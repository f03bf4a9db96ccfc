/*
 * Combines the general settings with the card layout to work out what needs both: module counts
 * along and across the line direction, scan lengths, the check of the output swap, and the scan
 * tables. Some tables come from CScanCalculator through a field table. The others start in
 * CalMultiRefreshScanTalbe, and RearraneScanTalbe then turns them into a forward and a mirrored
 * table, of which the style methods keep the mirrored one.
 */
#include "zk4common/HWParamReceiver.h"

#include <algorithm>
#include <cmath>

#include "HWRounding.h"
#include "zk4common/ScanCalculator.h"

namespace {

// Division rounded up, where a quotient within 1e-30 of an integer is that integer.
uint8_t CeilDiv(int value, int unit) {
    // A module size of 0 gives 0 instead of a division. 100 over 32 is 3.125 and counts as 4;
    // results stop at 255.
    if (unit <= 0) return 0;
    return uint8_t(std::clamp(zk4hw::CeilExact(double(value) / unit), 0, 255));
}

}  // namespace

CHWParamReceiver::CHWParamReceiver() : m_general(this), m_layout(this) {}

// The parts are built with this object as their owner and only then take over the other's values.
// The mutex is not copied.
CHWParamReceiver::CHWParamReceiver(const CHWParamReceiver& other)
    : IZk4Lock(), m_general(this), m_layout(this) {
    m_general = other.m_general;
    m_layout = other.m_layout;
}

CHWParamReceiver& CHWParamReceiver::operator=(const CHWParamReceiver& other) {
    if (this == &other) return *this;
    m_general = other.m_general;
    m_layout = other.m_layout;
    return *this;
}

CHWParamReceiver::~CHWParamReceiver() = default;

int CHWParamReceiver::Lock() {
    m_mutex.lock();
    return 1;
}

void CHWParamReceiver::Unlock() {
    m_mutex.unlock();
}

// ---------------------------------------------------------------------------
// Geometry

int16_t CHWParamReceiver::GetMaxInLineDir() const {
    // Directions 0 and 1 run along the width, 2 and 3 along the height. Another value gives 0, and
    // so do the module counts.
    switch (m_general.GetLineDir()) {
        case 0:
        case 1:
            return int16_t(m_layout.GetValidRcvMaxWidth());
        case 2:
        case 3:
            return int16_t(m_layout.GetValidRcvMaxHeight());
        default:
            return 0;
    }
}

int16_t CHWParamReceiver::GetMaxNotInLineDir() const {
    switch (m_general.GetLineDir()) {
        case 0:
        case 1:
            return int16_t(m_layout.GetValidRcvMaxHeight());
        case 2:
        case 3:
            return int16_t(m_layout.GetValidRcvMaxWidth());
        default:
            return 0;
    }
}

uint8_t CHWParamReceiver::GetModuleCountInLineDir() const {
    const SModuleInfo m = m_general.GetModuleInfo();
    switch (m_general.GetLineDir()) {
        case 0:
        case 1:
            return CeilDiv(GetMaxInLineDir(), m.width);
        case 2:
        case 3:
            return CeilDiv(GetMaxInLineDir(), m.height);
        default:
            return 0;
    }
}

uint8_t CHWParamReceiver::GetModuleCountNotInLineDir() const {
    const SModuleInfo m = m_general.GetModuleInfo();
    switch (m_general.GetLineDir()) {
        case 0:
        case 1:
            return CeilDiv(GetMaxNotInLineDir(), m.height);
        case 2:
        case 3:
            return CeilDiv(GetMaxNotInLineDir(), m.width);
        default:
            return 0;
    }
}

uint16_t CHWParamReceiver::GetCardScanLen() const {
    return uint16_t(m_general.GetOneScanLen() * GetModuleCountInLineDir());
}

uint16_t CHWParamReceiver::GetCardScanLenExtra() const {
    return uint16_t(m_general.GetOneScanLenExtra() * GetModuleCountInLineDir());
}

// Split methods feed a row through two or four outputs, so each carries part of the length: 128
// becomes 64 for method 1 and 32 for method 5.
uint16_t CHWParamReceiver::GetCardScanLenExtraEx() const {
    const uint16_t v = GetCardScanLenExtra();
    switch (m_general.GetSplitMethod()) {
        case 1:
        case 3:
            return uint16_t(v / 2);
        case 5:
            return uint16_t(v / 4);
        default:
            return v;
    }
}

void CHWParamReceiver::RoundAreaByModuleSize() {
    const SModuleInfo m = m_general.GetModuleInfo();
    int w = m.width;
    int h = m.height;
    if (m_general.GetSplitMethod() != 0) {
        const int dir = m_general.GetLineDir();
        if (dir == 0 || dir == 1) w *= 2;
        if (dir == 2 || dir == 3) h *= 2;
    }
    m_layout.RoundAreaByModuleSize(w, h);
}

// Each logical output the layout needs must occur exactly once. All 64 entries are searched
// whatever the output count, so a repeat in a table for higher outputs also fails the check.
int CHWParamReceiver::IsValidSwapOneOneCorresponding() const {
    const int c = m_general.GetOutputCount();
    const int m = GetModuleCountNotInLineDir();
    std::vector<int> outputs;
    switch (m_general.GetSplitMethod()) {
        case 0:
            for (int o = 0; o < std::min(c, m); ++o) outputs.push_back(o);
            break;
        case 1:
        case 3: {
            // The two halves of a row use outputs h apart: with 16 outputs and 5 modules across, 0
            // to 4 and 8 to 12 are needed.
            const int h = c / 2;
            const int k = std::min(h, m);
            for (int o = 0; o < k; ++o) outputs.push_back(o);
            for (int o = h; o < h + k; ++o) outputs.push_back(o);
            break;
        }
        case 5:
            for (int o = 0; o < 4 * (c / 4); ++o) outputs.push_back(o);
            break;
        default:
            return 1;
    }
    uint8_t all[64];
    std::copy(m_general.GetDataSwap(), m_general.GetDataSwap() + 16, all);
    std::copy(m_general.GetDataSwapEx32(), m_general.GetDataSwapEx32() + 16, all + 16);
    std::copy(m_general.GetDataSwapEx64(), m_general.GetDataSwapEx64() + 32, all + 32);
    for (int o : outputs)
        if (std::count(all, all + 64, uint8_t(o)) != 1) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Scan tables

int CHWParamReceiver::FieldsPerFrame() const {
    // The high four bits hold the count less one: 0x30 gives 4.
    return (m_general.GetScanMethod() >> 4) + 1;
}

// Not const, because reading the high-refresh style updates it. A failed frame time skips the
// field data, but the line order is written either way.
void CHWParamReceiver::CalScanTalbeDefault(SScanTable& table) {
    table.ClearFields();
    CScanCalculator calc;
    SFieldTable ft;
    const int32_t style = m_general.HR_GetHighRefreshStyle();
    const float frame = calc.CalFrameTimeByFieldTable(
        FieldsPerFrame(), m_general.GetGrayLevel(), m_general.HR_GetMinOE(), GetCardScanLenExtraEx(),
        m_general.GetSerialClockFrequency(), 8 * m_general.GetLuminanceLevelDec(), m_general.GetScanMode(),
        style, &ft);
    if (frame < CScanCalculator::kFailedFrameTime) calc.FieldTableToScanTable(&table, ft);

    const int n = m_general.GetScanMode();
    switch (m_general.HR_GetScanStyle()) {
        case 2:
            table.lineCount = uint8_t(std::min(2 * n, 255));
            // Runs forward and back: 4 lines give 0, 1, 2, 3, 3, 2, 1, 0.
            for (int p = 0; p < 2 * n && p < 32; ++p) table.lineOrder[p] = uint8_t(p < n ? p : 2 * n - 1 - p);
            break;
        case 1: {
            table.lineCount = uint8_t(n);
            // Each line keeps its place in the order; the 32 bytes hold only
            // places and lines below 32.
            int p = 0;
            // Even lines first, then odd: 5 lines give 0, 2, 4, 1, 3. The place advances even when
            // nothing is stored.
            for (int first : {0, 1})
                for (int line = first; line < n; line += 2, ++p)
                    if (p < 32 && line < 32) table.lineOrder[p] = uint8_t(line);
            break;
        }
        default:
            table.lineCount = uint8_t(n);
            for (int p = 0; p < n && p < 32; ++p) table.lineOrder[p] = uint8_t(p);
            break;
    }
}

// A field count outside 2 to 16 leaves the table untouched, while a minimum OE above the limit for
// 240 returns after the fields were cleared.
void CHWParamReceiver::CalScanTalbeMulti(SScanTable& table, int fieldCount) {
    if (fieldCount > 16 || fieldCount < 2) return;
    table.ClearFields();
    CScanCalculator calc;
    const int32_t style = m_general.HR_GetHighRefreshStyle();
    const int scanLength = GetModuleCountInLineDir() * m_general.GetOneScanLenExtra();
    const int clock = m_general.GetSerialClockFrequency();
    const int g = m_general.GetGrayLevel();
    const float x = calc.CalMinOEForRefresh(240, fieldCount, style, g, scanLength, clock,
                                            8 * m_general.GetLuminanceLevelDec(), m_general.GetScanMode());
    if (8.0f * float(m_general.GetMinOE()) > x) return;
    SFieldTable ft;
    const float frame = calc.CalFrameTimeByFieldTable(fieldCount, g, float(m_general.GetMinOE()), scanLength,
                                                      clock, 8 * m_general.GetElseLuminanceLevelDec(),
                                                      m_general.GetScanMode(), style, &ft);
    if (frame < CScanCalculator::kFailedFrameTime) calc.FieldTableToScanTable(&table, ft);
}

// With 12 gray bits, extraBits 3 and n = 7, c is 9: bits 0 to 7 form field 0, bit 8 is field 1,
// and bits 9, 10 and 11 follow as 2, 4 and 8 single fields. That makes 16 fields, which matches
// 2^(12 - 9 + 1).
void CHWParamReceiver::CalMultiRefreshScanTalbe(SScanTable& table, int extraBits) {
    table.ClearFields();
    const int clock = m_general.GetSerialClockFrequency();
    if (clock == 0) return;
    const int q = GetTranTime() / clock;
    // n becomes the smallest exponent whose power of two reaches q: 100 gives 7, since 64 is too
    // small.
    int n = 0;
    while (n < 31 && (1 << n) < q) ++n;
    const int g = m_general.GetGrayLevel();
    const int c = (n + extraBits < g) ? g - extraBits : n;
    const int unit = m_general.GetMinOE() / 8;
    for (int i = 0; i < c && i < SScanTable::kMaxEntries; ++i)
        table.SetEntry(i, uint8_t(i),
                       uint32_t(std::min(double(unit) * std::ldexp(1.0, i), double(0xFFFFFF))));
    table.SetFieldRange(0, 0, c - 2);
    table.SetFieldRange(1, c - 1, c - 1);
    // 2^(g - c + 1) to the nearest integer: 1 at an exponent of -1, 0 below.
    const int exponent = g - c + 1;
    table.fieldCount =
        uint8_t(exponent < -1 ? 0 : std::min(std::lround(std::ldexp(1.0, std::min(exponent, 6))), 32L));
    if (c < 1) return;
    const uint32_t top = table.EntryDuration(std::min(c - 1, SScanTable::kMaxEntries - 1));
    int index = c;
    int field = 2;
    for (int j = 1; c - 1 + j < g; ++j) {
        // This bit is worth 2^j times the top duration, so it is split into that many equal
        // pieces. A full table ends the build early.
        for (int copy = 0; copy < (1 << j); ++copy) {
            if (index >= SScanTable::kMaxEntries) return;
            table.SetEntry(index, uint8_t(c - 1 + j), top);
            table.SetFieldRange(field++, index, index);
            ++index;
        }
    }
}

// Reorders a in place and writes its mirror image to b. With no entries, a stays as it is.
void CHWParamReceiver::RearraneScanTalbe(SScanTable& a, SScanTable& b) const {
    const int fields = a.fieldCount;
    const int N = fields > 0 ? std::min(a.FieldLast(fields - 1) + 1, SScanTable::kMaxEntries) : 0;
    b.ClearFields();
    b.fieldCount = a.fieldCount;
    if (N <= 0) return;

    struct Entry {
        uint8_t bit;
        uint32_t duration;
    };
    std::vector<Entry> src(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k) src[size_t(k)] = {a.EntryBit(k), a.EntryDuration(k)};
    std::vector<Entry> arr(size_t(N), Entry{0, 0});

    // The longest entries go to every other place from the top down, the
    // short ones fill the places between them, so that bright and dim pieces
    // alternate.
    const int h = N % 2 == 0 ? 1 : 0;
    // The offsets make the last place receive a long entry, which closes the last range below. For
    // 8 entries the order becomes 0, 7, 3, 5, 2, 6, 1, 4.
    const int l = 1 - h;
    int next = N - 1;
    int placed = 0;
    for (int start : {h, h + 2})
        for (int p = start; p < N && next >= 0; p += 4) {
            arr[size_t(p)] = src[size_t(next--)];
            ++placed;
        }
    const int rest = N - placed;
    int even = 0;
    for (int p = l; p < N && even < rest; p += 4, even += 2) arr[size_t(p)] = src[size_t(even)];
    int odd = rest - 1;
    if (odd % 2 == 0) --odd;
    for (int p = l + 2; p < N && odd >= 1; p += 4, odd -= 2) arr[size_t(p)] = src[size_t(odd)];

    // An entry index serves as a bit number here, which works because entry i of field 0 holds bit
    // i. It must be read before a is cleared. In the 16-field example it is 7, and 16 entries each
    // close a range.
    const int closeBit = a.FieldLast(0);
    std::vector<std::pair<int, int>> ranges;
    int begin = 0;
    for (int k = 0; k < N; ++k)
        if (arr[size_t(k)].bit >= closeBit) {
            ranges.emplace_back(begin, k);
            begin = k + 1;
        }

    a.ClearFields();
    a.fieldCount = uint8_t(fields);
    for (int k = 0; k < N; ++k) a.SetEntry(k, arr[size_t(k)].bit, arr[size_t(k)].duration);
    for (size_t j = 0; j < ranges.size(); ++j) a.SetFieldRange(int(j), ranges[j].first, ranges[j].second);

    for (int k = 0; k < N; ++k) b.SetEntry(N - 1 - k, arr[size_t(k)].bit, arr[size_t(k)].duration);
    const int F = int(ranges.size());
    // Mirroring swaps the ends of a range and the field order: with 23 entries, range 0 to 0
    // becomes 22 to 22 in the last field.
    for (int j = 0; j < F; ++j)
        b.SetFieldRange(F - 1 - j, N - 1 - ranges[size_t(j)].second, N - 1 - ranges[size_t(j)].first);
}

// Keeps the mirrored table and drops the forward one in work. 12 gray bits with n below 9 give 16
// fields.
void CHWParamReceiver::CalScanTalbeStyle2(SScanTable& table) {
    SScanTable work;
    CalMultiRefreshScanTalbe(work, 3);
    RearraneScanTalbe(work, table);
}

// With 2 extra bits, 12 gray bits and n below 10 give 8 fields.
void CHWParamReceiver::CalScanTalbeStyle4(SScanTable& table) {
    SScanTable work;
    CalMultiRefreshScanTalbe(work, 2);
    RearraneScanTalbe(work, table);
}

// With 1 extra bit, 12 gray bits and n below 11 give 4 fields.
void CHWParamReceiver::CalScanTalbeStyle6(SScanTable& table) {
    SScanTable work;
    CalMultiRefreshScanTalbe(work, 1);
    RearraneScanTalbe(work, table);
}
