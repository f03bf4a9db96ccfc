#include "zk4common/ScanCalculator.h"

#include "HWRounding.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

using zk4hw::RoundHalfAway;

namespace {

constexpr std::initializer_list<int> kEven16 = {0, 2, 4, 6, 8, 10, 12, 14};
constexpr std::initializer_list<int> kOdd16 = {1, 3, 5, 7, 9, 11, 13, 15};

// Writes one row of a placement: n pieces, one in each listed field. Rows at
// or above the grey depth do not exist and are left alone.
void Put(SFieldTable& t, int row, std::initializer_list<int> fields) {
    if (row < 0 || row >= 16 || row >= t.rowCount) return;
    SFieldRow& r = t.rows[row];
    std::fill(std::begin(r.flags), std::end(r.flags), uint8_t(0));
    r.n = int32_t(fields.size());
    for (int f : fields)
        if (f >= 0 && f < 32) r.flags[f] = 1;
}

void PutAll(SFieldTable& t, int row, int T) {
    if (row < 0 || row >= 16 || row >= t.rowCount) return;
    SFieldRow& r = t.rows[row];
    std::fill(std::begin(r.flags), std::end(r.flags), uint8_t(0));
    r.n = T;
    for (int f = 0; f < T; ++f) r.flags[f] = 1;
}

// The fields of one parity among T (p, p + 2, ...).
void PutParity(SFieldTable& t, int row, int T) {
    if (row < 0 || row >= 16 || row >= t.rowCount) return;
    SFieldRow& r = t.rows[row];
    std::fill(std::begin(r.flags), std::end(r.flags), uint8_t(0));
    r.n = T / 2;
    for (int f = row % 2; f < T; f += 2) r.flags[f] = 1;
}

void ClearRows(SFieldTable& t) {
    for (SFieldRow& r : t.rows) r = SFieldRow{};
}

// First grey bit below g whose display time exceeds limit; 16 when none.
int Threshold(int g, float m, float limit) {
    for (int i = 0; i < g && i < 16; ++i)
        if (m * float(1 << i) > limit) return i;
    return 16;
}

void LowRows8(SFieldTable& t, int e, int i) {
    auto rows0to7 = [&] {
        for (int r = 0; r < 8; ++r) Put(t, r, {r});
    };
    switch (e) {
        case 1:
            Put(t, 0, {0});
            break;
        case 2:
            Put(t, 0, {1}), Put(t, 1, {5});
            break;
        case 3:
            Put(t, 0, {1}), Put(t, 1, {3}), Put(t, 2, {7});
            break;
        case 4:
            Put(t, 0, {3}), Put(t, 1, {7}), Put(t, 2, {1, 5}), Put(t, 3, {0, 2, 4, 6});
            break;
        case 5:
            Put(t, 0, {1}), Put(t, 1, {3}), Put(t, 2, {5}), Put(t, 3, {7}), Put(t, 4, {0, 2, 4, 6});
            break;
        case 6:
            Put(t, 0, {1}), Put(t, 1, {3}), Put(t, 2, {5}), Put(t, 3, {7}), Put(t, 4, {2, 6}),
                Put(t, 5, {0, 4});
            break;
        case 7:
        case 9:
            Put(t, 0, {1}), Put(t, 1, {2}), Put(t, 2, {3}), Put(t, 3, {5}), Put(t, 4, {6}), Put(t, 5, {7});
            Put(t, 6, {0, 4});
            if (e == 9) Put(t, 7, {1, 3, 5, 7}), Put(t, 8, {0, 2, 4, 6});
            break;
        case 8:
            if (i <= 7) {
                Put(t, 0, {1}), Put(t, 1, {3}), Put(t, 2, {5}), Put(t, 3, {7}), Put(t, 4, {2, 6}),
                    Put(t, 5, {0, 4});
                Put(t, 6, {1, 3, 5, 7}), Put(t, 7, {0, 2, 4, 6});
            } else {
                rows0to7();
            }
            break;
        case 10:
            rows0to7();
            Put(t, 8, {1, 3, 5, 7}), Put(t, 9, {0, 2, 4, 6});
            break;
        case 11:
            rows0to7();
            Put(t, 8, {1, 5}), Put(t, 9, {3, 7}), Put(t, 10, {0, 2, 4, 6});
            break;
        case 12:
            rows0to7();
            Put(t, 8, {1, 3, 5, 7}), Put(t, 9, {0, 2, 4, 6}), Put(t, 10, {1, 3, 5, 7}),
                Put(t, 11, {0, 2, 4, 6});
            break;
        case 13:
            rows0to7();
            Put(t, 8, {3, 7}), Put(t, 9, {1, 5}), Put(t, 10, {0, 2, 4, 6}), Put(t, 11, {1, 3, 5, 7});
            Put(t, 12, {0, 2, 4, 6});
            break;
        case 14:
            rows0to7();
            Put(t, 8, {1, 5}), Put(t, 9, {3, 7}), Put(t, 10, {2, 6}), Put(t, 11, {0, 4});
            Put(t, 12, {1, 3, 5, 7}), Put(t, 13, {0, 2, 4, 6});
            break;
        case 15:
            rows0to7();
            Put(t, 8, {5}), Put(t, 9, {1}), Put(t, 10, {3, 7}), Put(t, 11, {2, 6}), Put(t, 12, {0, 4});
            Put(t, 13, {1, 3, 5, 7}), Put(t, 14, {0, 2, 4, 6});
            break;
        default:
            break;
    }
}

// False for an e the patterns do not cover.
bool LowRows16(SFieldTable& t, int e, int i) {
    const std::initializer_list<int> q0 = {0, 4, 8, 12};
    const std::initializer_list<int> q2 = {2, 6, 10, 14};
    const std::initializer_list<int> q1 = {1, 5, 9, 13};
    auto singles = [&](std::initializer_list<int> fields) {
        int r = 0;
        for (int f : fields) Put(t, r++, {f});
    };
    if (e >= 1 && e <= 6) {
        for (int r = 0; r < e; ++r) Put(t, r, {3 * r});
        return true;
    }
    switch (e) {
        case 7:
            Put(t, 6, kEven16);
            if (i > 4) {
                Put(t, 5, {3, 11}), Put(t, 4, {7, 15});
                singles({1, 5, 9, 13});
            } else {
                Put(t, 5, {1, 5, 13});
                singles({3, 7, 9, 11, 15});
            }
            return true;
        case 8:
            if (i >= 6) {
                Put(t, 7, q0), Put(t, 6, q2), Put(t, 5, {3, 11}), Put(t, 4, {7, 15});
                singles({1, 5, 9, 13});
            } else {
                Put(t, 7, kEven16), Put(t, 6, kOdd16), Put(t, 5, q0), Put(t, 4, q2), Put(t, 3, q1);
                Put(t, 2, {3, 11});
                singles({7, 15});
            }
            return true;
        case 9:
            if (i >= 7) {
                Put(t, 8, q0), Put(t, 7, q2), Put(t, 6, {3, 11});
                singles({1, 6, 7, 9, 13, 15});
            } else {
                Put(t, 8, kEven16), Put(t, 7, kOdd16), Put(t, 6, q0), Put(t, 5, q2), Put(t, 4, {1, 9});
                Put(t, 3, {3, 11}), Put(t, 2, {5, 13});
                singles({7, 15});
            }
            return true;
        case 10:
        case 12:
            if (e == 12) Put(t, 11, kEven16), Put(t, 10, kOdd16);
            if (e == 10 && i < 8) {
                Put(t, 9, kEven16), Put(t, 8, kOdd16), Put(t, 7, kEven16), Put(t, 6, {3, 11});
                singles({1, 5, 7, 9, 13, 15});
            } else {
                Put(t, 9, q0), Put(t, 8, q2);
                for (int r = 0; r < 8; ++r) Put(t, r, {2 * r + 1});
            }
            return true;
        case 11:
            Put(t, 10, kEven16), Put(t, 9, kOdd16), Put(t, 8, q0), Put(t, 7, q2), Put(t, 6, {1, 9});
            singles({3, 5, 7, 11, 13, 15});
            return true;
        case 13:
            Put(t, 12, kOdd16), Put(t, 11, kEven16), Put(t, 10, q0), Put(t, 9, {3, 11}), Put(t, 8, {5, 13});
            singles({1, 2, 6, 7, 9, 10, 14, 15});
            return true;
        case 14:
            Put(t, 13, kEven16), Put(t, 12, kOdd16), Put(t, 11, q0), Put(t, 10, {3, 11});
            singles({1, 2, 5, 6, 7, 9, 10, 13, 14, 15});
            return true;
        case 15:
            Put(t, 14, kEven16), Put(t, 13, kOdd16), Put(t, 12, q0);
            singles({1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15});
            return true;
        default:
            return false;
    }
}

// --- balanced placement: the lower-row tables ---

struct LowerEntry {
    int8_t take;       // -1: no take form
    int8_t pairs[11];  // row, count, ... ended by -1
};

#define LE(take, ...)       \
    LowerEntry {            \
        take, {             \
            __VA_ARGS__, -1 \
        }                   \
    }
#define NONE_    \
    LowerEntry { \
        -1, {    \
            -1   \
        }        \
    }

const LowerEntry kLower8g12[8] = {
    LE(-1, 6, 2), NONE_, NONE_, NONE_, NONE_, LE(-1, 6, 4, 5, 2), LE(-1, 6, 4), LE(-1, 6, 2, 5, 2)};
const LowerEntry kLower8g13[8] = {
    NONE_,        LE(1, 7, 8),        LE(2, 7, 4, 6, 4), LE(3, 7, 4, 6, 2, 5, 2), LE(4, 7, 4, 6, 2),
    LE(-1, 7, 4), LE(-1, 7, 2, 6, 2), LE(-1, 7, 2)};
const LowerEntry kLower8g14[8] = {LE(1, 8, 4, 7, 4, 6, 2),
                                  LE(2, 8, 4, 7, 4),
                                  LE(3, 8, 4, 7, 2, 6, 2),
                                  LE(4, 8, 4, 7, 2),
                                  LE(-1, 8, 4),
                                  LE(-1, 8, 2, 7, 2),
                                  LE(-1, 8, 2),
                                  NONE_};
const LowerEntry kLower8g15[8] = {LE(-1, 9, 4, 8, 4), LE(-1, 9, 4, 8, 2, 7, 2), LE(-1, 9, 4, 8, 2),
                                  LE(-1, 9, 4),       LE(-1, 9, 4, 8, 2, 7, 2), LE(-1, 9, 4, 8, 2),
                                  LE(-1, 9, 4),       LE(-1, 9, 2, 8, 2)};
const LowerEntry kLower8g16[8] = {
    LE(-1, 10, 8, 9, 4, 8, 4), LE(-1, 10, 8, 9, 4, 8, 2, 7, 2), LE(-1, 10, 8, 9, 4, 8, 2),
    LE(-1, 10, 8, 9, 4),       LE(-1, 10, 8, 9, 4, 8, 2, 7, 2), LE(-1, 10, 8, 9, 4, 8, 2),
    LE(-1, 10, 8, 9, 4),       LE(-1, 10, 8, 9, 2, 8, 2)};

const LowerEntry kLower16g10[16] = {NONE_, NONE_, NONE_,        NONE_, NONE_, NONE_, NONE_, NONE_,
                                    NONE_, NONE_, LE(-1, 4, 2), NONE_, NONE_, NONE_, NONE_, NONE_};
const LowerEntry kLower16g11[16] = {
    NONE_,        NONE_, NONE_, LE(-1, 6, 1), NONE_, LE(-1, 5, 2), NONE_, LE(-1, 5, 4), LE(-1, 5, 2, 4, 2),
    LE(-1, 5, 2), NONE_, NONE_, NONE_,        NONE_, NONE_,        NONE_};
const LowerEntry kLower16g12[16] = {LE(-1, 6, 8, 5, 2, 4, 2),
                                    LE(-1, 6, 8, 5, 2),
                                    LE(-1, 6, 8),
                                    LE(-1, 6, 4, 5, 4),
                                    LE(-1, 6, 4, 5, 2, 4, 2),
                                    LE(-1, 6, 4, 5, 2),
                                    LE(-1, 6, 4),
                                    LE(-1, 6, 2, 5, 2),
                                    LE(-1, 6, 2),
                                    NONE_,
                                    NONE_,
                                    NONE_,
                                    NONE_,
                                    NONE_,
                                    NONE_,
                                    NONE_};
const LowerEntry kLower16g13[16] = {LE(-1, 7, 8, 6, 2),
                                    LE(-1, 7, 8),
                                    LE(-1, 7, 4, 6, 4),
                                    LE(-1, 7, 4, 6, 2, 5, 2),
                                    LE(-1, 7, 4, 6, 2),
                                    LE(-1, 7, 4),
                                    LE(-1, 7, 2, 6, 2),
                                    LE(-1, 7, 2),
                                    NONE_,
                                    LE(1, 7, 8, 6, 8, 5, 2),
                                    LE(2, 7, 8, 6, 8),
                                    LE(3, 7, 8, 6, 4, 5, 4),
                                    LE(4, 7, 8, 6, 4, 5, 2, 4, 2),
                                    LE(5, 7, 8, 6, 4, 5, 2),
                                    LE(6, 7, 8, 6, 4),
                                    LE(7, 7, 8, 6, 2, 5, 2)};
const LowerEntry kLower16g14[16] = {LE(-1, 8, 8),
                                    LE(-1, 8, 4, 7, 4),
                                    LE(-1, 8, 4, 7, 2, 6, 2),
                                    LE(-1, 8, 4, 7, 2),
                                    LE(-1, 8, 4),
                                    LE(-1, 8, 2, 7, 2),
                                    LE(-1, 8, 2),
                                    NONE_,
                                    LE(1, 8, 8, 7, 8, 6, 2),
                                    LE(2, 8, 8, 7, 8),
                                    LE(3, 8, 8, 7, 4, 6, 4),
                                    LE(4, 8, 8, 7, 4, 6, 2, 5, 2),
                                    LE(5, 8, 8, 7, 4, 6, 2),
                                    LE(6, 8, 8, 7, 4),
                                    LE(7, 8, 8, 7, 2, 6, 2),
                                    LE(8, 8, 8, 7, 2)};
const LowerEntry kLower16g15[16] = {LE(-1, 9, 4, 8, 4),
                                    LE(-1, 9, 4, 8, 2, 7, 2),
                                    LE(-1, 9, 4, 8, 2),
                                    LE(-1, 9, 4),
                                    LE(-1, 9, 2, 8, 2),
                                    LE(-1, 9, 2),
                                    NONE_,
                                    LE(1, 9, 8, 8, 8, 7, 2),
                                    LE(2, 9, 8, 8, 8),
                                    LE(3, 9, 8, 8, 4, 7, 4),
                                    LE(4, 9, 8, 8, 4, 7, 2, 6, 2),
                                    LE(5, 9, 8, 8, 4, 7, 2),
                                    LE(6, 9, 8, 8, 4),
                                    LE(7, 9, 8, 8, 2, 7, 2),
                                    LE(8, 9, 8, 8, 2),
                                    LE(9, 9, 8)};
const LowerEntry kLower16g16[16] = {LE(-1, 10, 4, 9, 2, 8, 2),
                                    LE(-1, 10, 4, 9, 2),
                                    LE(-1, 10, 4),
                                    LE(-1, 10, 2, 9, 2),
                                    LE(-1, 10, 2),
                                    NONE_,
                                    LE(1, 10, 8, 9, 4, 8, 4, 7, 2, 6, 2),
                                    LE(2, 10, 8, 9, 4, 8, 4, 7, 2),
                                    LE(3, 10, 8, 9, 4, 8, 4),
                                    LE(4, 10, 8, 9, 4, 8, 2, 7, 2),
                                    LE(5, 10, 8, 9, 4, 8, 2),
                                    LE(6, 10, 8, 9, 4),
                                    LE(7, 10, 4, 9, 4, 8, 4),
                                    LE(8, 10, 4, 9, 4, 8, 2, 7, 2),
                                    LE(9, 10, 4, 9, 4, 8, 2),
                                    LE(-1, 10, 4, 9, 4)};

#undef LE
#undef NONE_

const LowerEntry* LowerTable(int T, int g) {
    if (T == 8) {
        switch (g) {
            case 12:
                return kLower8g12;
            case 13:
                return kLower8g13;
            case 14:
                return kLower8g14;
            case 15:
                return kLower8g15;
            case 16:
                return kLower8g16;
            default:
                return nullptr;
        }
    }
    if (T == 16) {
        switch (g) {
            case 10:
                return kLower16g10;
            case 11:
                return kLower16g11;
            case 12:
                return kLower16g12;
            case 13:
                return kLower16g13;
            case 14:
                return kLower16g14;
            case 15:
                return kLower16g15;
            case 16:
                return kLower16g16;
            default:
                return nullptr;
        }
    }
    return nullptr;
}

// Lower rows of the balanced placement: every row below the five top rows
// takes 1 unless its entry names it.
void LowerRows(int T, int g, float t, float m, int* counts) {
    if (g < 6 || g > 16) return;
    const int lowTop = g - 5;
    for (int r = 0; r < lowTop; ++r) counts[r] = 1;
    if (T == 4) {
        if (g == 11) counts[4] = counts[5] = 2;
        if (g == 12) counts[6] = 2;
        if (g >= 13) {
            const bool slow = t > 128 * m;
            counts[6] = slow ? 1 : 2;
            counts[7] = slow ? 1 : 4;
        }
        if (g == 14) counts[8] = 4;
        if (g == 15) counts[8] = counts[9] = (t < 512 * m) ? 4 : 2;
        if (g == 16) {
            if (t < 1024 * m) {
                counts[8] = counts[9] = counts[10] = 4;
            } else {
                counts[8] = counts[9] = 1;
                counts[10] = 2;
            }
        }
        return;
    }
    const LowerEntry* table = LowerTable(T, g);
    if (!table) return;
    int a = 0;
    for (int r = lowTop; r < g; ++r) a += counts[r];
    const LowerEntry& e = table[a % T];
    if (e.take > 0) {
        int excess = 0;
        for (int r = lowTop; r < g; ++r) excess += std::max(0, counts[r] - T);
        if (excess >= e.take) {
            int left = e.take;
            for (int r = g - 1; r >= lowTop && left > 0; --r) {
                const int off = std::min(left, std::max(0, counts[r] - T));
                counts[r] -= off;
                left -= off;
            }
            return;
        }
    }
    for (int k = 0; k + 1 < 11 && e.pairs[k] >= 0; k += 2) {
        const int row = e.pairs[k];
        if (row >= 0 && row < 16) counts[row] = e.pairs[k + 1];
    }
}

int ReverseBits(int v, int bits) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
        if (v & (1 << b)) r |= 1 << (bits - 1 - b);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------

bool CScanCalculator::CalFieldTable(int32_t style, int T, int g, float t, float m, SFieldTable& table) const {
    if (T != 1 && T != 2 && T != 4 && T != 8 && T != 16) return false;
    if (g < 0 || g > 16) return false;
    table.rowCount = g;
    table.fieldCount = T;
    ClearRows(table);
    if (style & 0x20) return FixedPlacement(T, g, table);
    if (style & 0x10) return BalancedPlacement(style & ~0x10, T, g, t, m, table);
    return PlainPlacement(style, T, g, t, m, table);
}

bool CScanCalculator::PlainPlacement(int seg, int T, int g, float t, float m, SFieldTable& table) const {
    if (seg < 0 || seg > 2) return false;
    static const int kReserve[3] = {1, 3, 6};
    const int d = kReserve[seg];
    const float k = seg == 0 ? (T == 16 ? 1.2f : 1.1f) : 1.0f;
    const int i = Threshold(g, m, (T == 4 ? 2.0f : 1.0f) * k * t);

    switch (T) {
        case 1:
            for (int r = 0; r < g; ++r) Put(table, r, {0});
            return true;
        case 2: {
            int e = std::min(g - d, i);
            if (e % 2) --e;
            if (e < 3) e = 3;
            for (int r = 0; r < e; ++r) Put(table, r, {r % 2});
            for (int r = e; r < g; ++r) Put(table, r, {0, 1});
            return true;
        }
        case 4: {
            for (int r = 0; r < 4; ++r) Put(table, r, {r});
            Put(table, 4, {0, 1});
            Put(table, 5, {1, 2});
            int e = std::min(g - d, i);
            if (e % 2) --e;
            if (e < 6) e = 6;
            int f = e;
            if (seg == 0 && g - e >= 6 && e + 1 < i) {
                for (int r : {e + 1, e}) Put(table, r, {r % 2, r % 2 + 2});
                f = e + 2;
            }
            for (int r = f; r < g; ++r) PutAll(table, r, 4);
            if (e > 6) {
                if ((e - 6) % 4 == 0 && e >= 10) {
                    Put(table, 6, {2}), Put(table, 7, {3}), Put(table, 8, {0}), Put(table, 9, {1});
                    for (int r = 10; r < e; ++r) Put(table, r, {(2 * r) % 4, (2 * r) % 4 + 1});
                } else if ((e - 6) % 4 == 2 && e >= 8) {
                    for (int r = 6; r <= e - 3; ++r) Put(table, r, {r % 4});
                    for (int r : {e - 2, e - 1}) Put(table, r, {(2 * r) % 4, (2 * r) % 4 + 1});
                }
            }
            return true;
        }
        case 8: {
            int f = std::min(i + 2, g - d);
            int e = f;
            if (seg == 0 && g - f >= 4 && f <= i) {
                e = (g - f > 4 && f < i) ? f + 1 : f;
                PutParity(table, e + 1, 8);
                PutParity(table, e, 8);
                f = e + 2;
            }
            for (int r = f; r < g; ++r) PutAll(table, r, 8);
            LowRows8(table, e, i);
            return true;
        }
        case 16: {
            int f = std::min(i + 3, g - d);
            int e = f;
            if (seg == 0 && g - f >= 4 && f <= i + 1) {
                e = (g - f > 4 && f < i + 1) ? f + 1 : f;
                PutParity(table, e + 1, 16);
                PutParity(table, e, 16);
                f = e + 2;
            }
            for (int r = f; r < g; ++r) PutAll(table, r, 16);
            return LowRows16(table, e, i);
        }
        default:
            return false;
    }
}

bool CScanCalculator::FixedPlacement(int T, int g, SFieldTable& table) const {
    switch (T) {
        case 1:
            for (int r = 0; r < g; ++r) Put(table, r, {0});
            break;
        case 2:
            Put(table, 0, {0}), Put(table, 1, {1});
            for (int r = 2; r < g; ++r) Put(table, r, {0, 1});
            break;
        case 4:
            for (int r = 0; r < 4; ++r) Put(table, r, {r});
            for (int r = 4; r < g; ++r) PutAll(table, r, 4);
            break;
        case 8:
            Put(table, 0, {0}), Put(table, 1, {2}), Put(table, 2, {4}), Put(table, 3, {6});
            Put(table, 4, {1, 3, 5, 7});
            for (int r = 5; r < g; ++r) PutAll(table, r, 8);
            break;
        case 16:
            Put(table, 0, {0}), Put(table, 1, {8}), Put(table, 2, {4, 12}), Put(table, 3, {2, 6, 10, 14});
            Put(table, 4, kOdd16);
            for (int r = 5; r < g; ++r) PutAll(table, r, 16);
            break;
        default:
            return false;
    }
    return true;
}

bool CScanCalculator::BalancedPlacement(int seg, int T, int g, float t, float m, SFieldTable& table) const {
    if (T == 1 || T == 2) return PlainPlacement(seg, T, g, t, m, table);
    const int s = std::clamp(seg, 0, 2);
    int counts[16] = {};

    // Top five bits: as many pieces as their display time needs transfers,
    // never fewer than the style's base.
    for (int j = 0; j < 5 && j < g; ++j) {
        int base;
        switch (j) {
            case 0:
                base = T;
                break;
            case 1:
                base = s ? T : T / 2;
                break;
            case 2:
                base = s > 1 ? T : s == 1 ? T / 2 : T / 4;
                break;
            case 3:
                base = s > 1 ? T : s == 1 ? T / 4 : T / 8;
                break;
            default:
                base = s > 1 ? T / 2 : s == 1 ? T / 8 : T / 16;
                break;
        }
        base = std::max(base, 1);
        double q = 0;
        if (t > 0) q = std::floor(double(m) * std::ldexp(1.0, g - 1 - j)) / t;
        // A bit far longer than a transfer would ask for millions of pieces;
        // past this count the frame is long past any refresh a card can show.
        constexpr double kMaxPieces = 1 << 20;
        const int Q = RoundHalfAway(std::min(q, kMaxPieces));
        int c = base;
        if (Q > base) c = (q - Q >= 0.01) ? Q + 1 : Q;
        counts[g - 1 - j] = c;
    }

    LowerRows(T, g, t, m, counts);

    // Smoothing: a row that holds far more pieces than the one below takes some.
    for (int pass = 0; pass < 15; ++pass)
        for (int r = 15; r >= 1; --r)
            while (counts[r] < T && counts[r] > 0 && counts[r] < 2 * counts[r - 1] && counts[r - 1] > 1) {
                ++counts[r];
                --counts[r - 1];
            }

    // Dealing.
    int left[16];
    for (int r = 0; r < 16; ++r) {
        SFieldRow& row = table.rows[r];
        row = SFieldRow{};
        row.n = r < g ? counts[r] : 0;
        left[r] = row.n;
    }
    for (int r = g - 1; r >= 0; --r)
        if (left[r] >= T)
            for (int f = T; f < 2 * T; ++f) table.rows[r].flags[f] = 1;
    for (int r = 0; r < 16; ++r) left[r] %= T;
    int N = 0;
    bool firstPass = true;
    for (int step = 2, bits = 1; step <= T; step *= 2, ++bits) {
        if (!firstPass) N *= 2;
        firstPass = false;
        const int share = T / step;
        for (int r = g - 1; r >= 0; --r) {
            if (left[r] < share) continue;
            left[r] -= share;
            const int slot = ReverseBits(N % step, bits);
            for (int f = 0; f < T; ++f)
                if (f % step == slot) ++table.rows[r].flags[f];
            ++N;
        }
    }

    // Balancing across fields.
    auto& rows = table.rows;
    for (int sweep = 0; sweep < 1000; ++sweep) {
        bool changed = false;
        for (int r1 = 0; r1 < 16; ++r1)
            for (int f1 = 0; f1 < T; ++f1) {
                if (rows[r1].flags[f1] < 2) continue;
                for (int r2 = 0; r2 < 16; ++r2) {
                    if (r2 == r1) continue;
                    for (int f2 = 0; f2 < T; ++f2) {
                        if (rows[r2].flags[f2] >= 2 && rows[r1].flags[f2] == 0 && rows[r2].flags[f1] == 0 &&
                            rows[r1].flags[f1] >= 1) {
                            --rows[r1].flags[f1];
                            ++rows[r1].flags[f2];
                            --rows[r2].flags[f2];
                            ++rows[r2].flags[f1];
                            changed = true;
                        }
                    }
                }
            }
        if (!changed) break;
    }
    for (int r = 0; r < 16; ++r)
        for (int f1 = 0; f1 < T; ++f1) {
            if (rows[r].flags[f1] < 2) continue;
            for (int r2 = 0; r2 < 16; ++r2) {
                if (r2 == r || rows[r2].n != 1) continue;
                int f2 = -1;
                for (int f = 0; f < T; ++f)
                    if (rows[r2].flags[f]) f2 = f;
                if (f2 < 0 || rows[r].flags[f2] != 0) continue;
                --rows[r].flags[f1];
                ++rows[r].flags[f2];
                rows[r2].flags[f2] = 0;
                rows[r2].flags[f1] = 1;
                break;
            }
        }
    for (int r = 0; r < 16; ++r)
        for (int f1 = 0; f1 < T; ++f1)
            while (rows[r].flags[f1] >= 2) {
                int free = -1;
                for (int f = 0; f < T; ++f)
                    if (rows[r].flags[f] == 0) {
                        free = f;
                        break;
                    }
                if (free < 0) break;
                --rows[r].flags[f1];
                rows[r].flags[free] = 1;
            }
    return true;
}

float CScanCalculator::CalFrameTimeByFieldTable(int T, int g, float m, int scanLength, int serialClock,
                                                int extra, int lineCount, int32_t style,
                                                SFieldTable* table) const {
    SFieldTable own;
    SFieldTable& ft = table ? *table : own;
    const float t = float(scanLength) * float(serialClock) * 8.0f;
    if (!CalFieldTable(style, T, g, t, m, ft)) return kFailedFrameTime;

    for (SFieldRow& row : ft.rows) {
        if (row.n == T) {
            for (int s = 0; s < 2 * T; ++s) row.flags[s] = (s / T == 1) ? 1 : 0;
        }
        std::fill(std::begin(row.lengths), std::end(row.lengths), 0.0f);
    }

    int pieces = 0;
    float sum = 0;
    auto place = [&](SFieldRow& row, int s, float& carry, float x) {
        x += carry;
        const float L = 8.0f * float(RoundHalfAway(double(x / 8.0f)));
        row.lengths[s] = L;
        carry = x - L;
        ++pieces;
        sum += std::max(L, t);
    };
    for (int r = std::min(g, 16) - 1; r >= 0; --r) {
        SFieldRow& row = ft.rows[r];
        if (row.n <= 0) continue;
        const float P = m * float(1 << r) / float(row.n);
        const int k = row.n / T;
        const int u = row.n % T;
        float carry = 0;
        if (k >= 1)
            for (int s = T; s < 2 * T; ++s) place(row, s, carry, float(k) * P);
        if (u >= 1) {
            carry = 0;
            for (int s = 0; s < T; ++s)
                if (row.flags[s]) place(row, s, carry, P);
        }
    }
    const float L = float(lineCount);
    const float w = 8.0f * float(pieces) * float(serialClock + 5) + sum + 48.0f * float(pieces);
    return 2080.0f + float(T) * L * float(extra + 32) + L * (72.0f * float(T) + w);
}

bool CScanCalculator::FieldTableToScanTable(SScanTable* scan, const SFieldTable& table) const {
    if (!scan) return false;
    const int T = table.fieldCount;
    if (T < 1 || T > 16) return false;
    struct Pair {
        uint8_t bit;
        uint32_t duration;
    };
    std::vector<Pair> lists[16];
    int total = 0;
    for (int r = 15; r >= 0; --r)
        for (int s = 0; s < 2 * T; ++s) {
            if (!table.rows[r].flags[s]) continue;
            const float d = std::clamp(table.rows[r].lengths[s] / 8.0f, 0.0f, float(0xFFFFFF));
            lists[s % T].push_back({uint8_t(r), uint32_t(d)});
            ++total;
        }
    if (total >= SScanTable::kMaxEntries) return false;
    scan->fieldCount = uint8_t(T);
    int index = 0;
    for (int f = 0; f < T; ++f) {
        const int first = index;
        for (const Pair& p : lists[f]) scan->SetEntry(index++, p.bit, p.duration);
        scan->SetFieldRange(f, first, first + int(lists[f].size()) - 1);
    }
    return true;
}

float CScanCalculator::CalTargetFrameTime(float refresh, int lineLength) const {
    if (refresh <= 0) return 16666579.0f;
    float v = 1e9f / refresh;
    if (refresh <= 60) v *= 1.0f - 0.0008f * float(lineLength);
    return v - 88.0f;
}

float CScanCalculator::CalMinOEForRefresh(int refresh, int T, int32_t style, int g, int scanLength,
                                          int serialClock, int extra, int lineCount) const {
    const float target = CalTargetFrameTime(float(refresh), scanLength);
    float lower = 0.0001f;
    float upper = 16666667.0f / std::ldexp(1.0f, std::clamp(g, 0, 31));
    float candidate = (upper + 0.0001f) / 2;
    float previousWidth = 1;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const float ft = CalFrameTimeByFieldTable(T, g, candidate, scanLength, serialClock, extra, lineCount,
                                                  style, nullptr);
        if (std::fabs(ft - target) <= 1) return candidate;
        if (ft > target)
            upper = candidate;
        else
            lower = candidate;
        const float width = upper - lower;
        if (width < 0.1f || std::fabs(width - previousWidth) < 0.1f) return lower;
        previousWidth = width;
        candidate = (lower + upper) / 2;
    }
    return lower;
}

double CScanCalculator::CalSegmentsTime(int g, double t, double m) const {
    double sum = 0;
    for (int k = 0; k < g; ++k) sum += std::max(t, m * std::ldexp(1.0, k));
    return sum;
}

int CScanCalculator::CalMaxBaseRefresh(int g, double t) const {
    const double sum = CalSegmentsTime(g, t, 0);
    if (!(sum > 0)) return 0;
    return zk4hw::FloorExact(1e9 / sum);
}
