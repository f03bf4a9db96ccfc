/*
 * Works out where a receiving card's modules lie on the screen and under which group and position
 * they are reached. FromAnswer builds a card with blank module records, and CalcModuleAddress
 * fills them in from the rule table, drops the addresses of absent modules and merges sub-modules.
 * ChromaModuleBlock then cuts one module's pixels out of a coefficient set. The presence map has
 * to be current before CalcModuleAddress runs, and a later run with a new map rewrites the
 * rectangles and addresses.
 */
#include "MoudleTable.h"

#include <algorithm>
#include <cstring>

#include "zk4common/CoefMaps.h"

namespace lt::huetune {

namespace {

constexpr int kToEnd = -1;  // a column range running to the last column
constexpr int kAnySplit = -1;

// One address rule: for a line direction and split method, the columns
// lo * unit .. hi * unit - 1, where unit is the columns of a split part
// (half or quarter; all columns without a split). group and position are
// linear in the row j and the column k:
//   group    = g[0] j + g[1] k + g[2]
//   position = p[0] unit + p[1] C + p[2] R + p[3] k + p[4] j + p[5]
struct SAddressRule {
    int line, split;
    int lo, hi;
    int g[3];
    int p[6];
};
constexpr SAddressRule kRules[] = {
    {0, 0, 0, kToEnd, {1, 0, 0}, {0, 1, 0, -1, 0, -1}},
    {0, 1, 0, 1, {1, 0, 8}, {1, 0, 0, -1, 0, -1}},
    {0, 1, 1, kToEnd, {1, 0, 0}, {0, 1, 0, -1, 0, -1}},
    {0, 3, 0, 1, {1, 0, 8}, {1, 0, 0, -1, 0, -1}},
    {0, 3, 1, kToEnd, {1, 0, 0}, {-1, 0, 0, 1, 0, 0}},
    {0, 5, 0, 1, {1, 0, 12}, {1, 0, 0, -1, 0, -1}},
    {0, 5, 1, 2, {1, 0, 8}, {2, 0, 0, -1, 0, -1}},
    {0, 5, 2, 3, {1, 0, 4}, {3, 0, 0, -1, 0, -1}},
    {0, 5, 3, kToEnd, {1, 0, 0}, {4, 0, 0, -1, 0, -1}},
    {1, 0, 0, kToEnd, {1, 0, 0}, {0, 0, 0, 1, 0, 0}},
    {1, 1, 0, 1, {1, 0, 0}, {0, 0, 0, 1, 0, 0}},
    {1, 1, 1, kToEnd, {1, 0, 8}, {-1, 0, 0, 1, 0, 0}},
    {1, 3, 0, 1, {1, 0, 0}, {1, 0, 0, -1, 0, -1}},
    {1, 3, 1, kToEnd, {1, 0, 8}, {-1, 0, 0, 1, 0, 0}},
    {1, 5, 0, 1, {1, 0, 0}, {0, 0, 0, 1, 0, 0}},
    {1, 5, 1, 2, {1, 0, 4}, {-1, 0, 0, 1, 0, 0}},
    {1, 5, 2, 3, {1, 0, 8}, {-2, 0, 0, 1, 0, 0}},
    {1, 5, 3, kToEnd, {1, 0, 12}, {-3, 0, 0, 1, 0, 0}},
    {2, kAnySplit, 0, kToEnd, {0, 1, 0}, {0, 0, 0, 0, 1, 0}},
    {3, kAnySplit, 0, kToEnd, {0, 1, 0}, {0, 0, 1, 0, -1, -1}},
};

// Division drops the remainder: 7 columns in halves give a unit of 3, and the range running to
// kToEnd takes the odd column. With fewer columns than parts the unit is 0, the bounded ranges are
// empty and the last one covers the card.
int UnitOf(int split, int columns) {
    switch (split) {
        case 1:
        case 3:
            return columns / 2;
        case 5:
            return columns / 4;
        default:
            return columns;
    }
}

const SAddressRule* RuleFor(int line, int split, int columns, int k) {
    const int unit = UnitOf(split, columns);
    for (const SAddressRule& r : kRules) {
        if (r.line != line || (r.split != kAnySplit && r.split != split)) continue;
        const int end = r.hi == kToEnd ? columns : r.hi * unit;
        if (k >= r.lo * unit && k < end) return &r;
    }
    return nullptr;
}

int32_t BigEndian16(const uint8_t* p) {
    return int32_t(p[0]) << 8 | p[1];
}

// The first module of each run of n takes the run's bounding rectangle, the
// others none; step walks from one module of the run to the next.
void MergeRun(std::vector<UMoudleInfo>& modules, size_t first, size_t step, int n) {
    UMoudleInfo& head = modules[first];
    // Edges are kept in 64 bits so that adding a width to a large start cannot overflow. Three 32
    // x 16 modules stacked at y = 0, 16 and 32 leave the first one as 32 x 48.
    int64_t left = head.x, top = head.y, right = int64_t(head.x) + head.width,
            bottom = int64_t(head.y) + head.height;
    for (int i = 1; i < n; ++i) {
        UMoudleInfo& m = modules[first + size_t(i) * step];
        left = std::min<int64_t>(left, m.x);
        top = std::min<int64_t>(top, m.y);
        right = std::max<int64_t>(right, int64_t(m.x) + m.width);
        bottom = std::max<int64_t>(bottom, int64_t(m.y) + m.height);
        // The zero size is what makes ChromaModuleBlock pass over a merged module; its address
        // stays.
        m.width = m.height = 0;
    }
    head.x = int32_t(left);
    head.y = int32_t(top);
    head.width = int32_t(right - left);
    head.height = int32_t(bottom - top);
}

}  // namespace

UMoudleInfo::UMoudleInfo() {
    static constexpr uint8_t kHead[16] = {0x11, 0x33, 0x55, 0x77, 1,    0,    0,    0,
                                          0x28, 0x01, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
    // The member initializer has already zeroed reserved, so the bytes after the head stay 0.
    std::memcpy(reserved.data(), kHead, sizeof kHead);
}

std::unique_ptr<RcvMoudleIndexInfo> RcvMoudleIndexInfo::FromAnswer(const uint8_t* answer, size_t bytes,
                                                                   uint16_t moduleWidth,
                                                                   uint16_t moduleHeight,
                                                                   uint8_t subModules) {
    // The area is read up to byte 24, so a shorter answer is refused before any byte is touched.
    if (!answer || bytes < kAnswerBytes || moduleWidth == 0 || moduleHeight == 0) return nullptr;
    const int32_t x = BigEndian16(answer + 17), y = BigEndian16(answer + 19);
    const int32_t right = BigEndian16(answer + 21), bottom = BigEndian16(answer + 23);
    // A right or bottom not beyond the start is an empty card, not a huge one.
    if (right <= x || bottom <= y) return nullptr;
    // A partial module at the edge is not counted: 100 pixels with 32-pixel modules give 3
    // columns. An area smaller than one module gives a card with no records.
    const int64_t rows = (bottom - y) / moduleHeight, columns = (right - x) / moduleWidth;
    if (rows * columns > kMaxModules) return nullptr;
    auto card = std::make_unique<RcvMoudleIndexInfo>();
    card->x = x;
    card->y = y;
    card->width = right - x;
    card->height = bottom - y;
    card->moduleWidth = moduleWidth;
    card->moduleHeight = moduleHeight;
    card->subModules = subModules;
    // With every bit set, addresses can be calculated before the real module states have been
    // read.
    card->presence.fill(0xFF);
    card->modules.resize(size_t(rows * columns));
    return card;
}

bool RcvMoudleIndexInfo::Present(int group, int position) const {
    // A group spans 64 positions: group 2, position 3 is bit 131, which is bit 3 of byte 16.
    const int64_t bit = int64_t(group) * 64 + position;
    if (bit < 0 || bit >= kMaxModules) return false;
    return (presence[size_t(bit / 8)] >> (bit % 8)) & 1;
}

bool ChromaModuleBlock(const CChromaCorrectCoef& set, const UMoudleInfo& m, CChromaCorrectCoef& block) {
    // Modules merged into another have no pixels of their own.
    if (m.group == UMoudleInfo::kNoAddress || m.position == UMoudleInfo::kNoAddress || m.width <= 0 ||
        m.height <= 0)
        return false;
    // The block takes the module's size before the import, which starts at the module's screen
    // position. If there is still no buffer afterwards, the module is reported as having no
    // pixels.
    block.ChangeWidthHeight(m.width, m.height);
    block.ImportFrom(set, m.x, m.y);
    return block.GetParamBuf(0, 0) != nullptr;
}

void CalcModuleAddress(MoudleTable& table, int lineDirection, int splitMethod) {
    for (const std::unique_ptr<RcvMoudleIndexInfo>& card : table) {
        // A null card or one without whole modules ends the pass for the rest of the table, while
        // an unknown line direction further down skips just its own card.
        if (!card) return;
        RcvMoudleIndexInfo& c = *card;
        const int rows = c.moduleHeight ? c.height / c.moduleHeight : 0;
        const int columns = c.moduleWidth ? c.width / c.moduleWidth : 0;
        if (c.width <= 0 || c.height <= 0 || rows == 0 || columns == 0) return;
        // The loops index modules by rows x columns, so a list of another size cannot be walked;
        // its addresses are removed instead.
        if (c.modules.size() != size_t(rows) * size_t(columns)) {
            for (UMoudleInfo& m : c.modules) m.group = m.position = UMoudleInfo::kNoAddress;
            return;
        }
        if (lineDirection < 0 || lineDirection > 3) continue;
        const int unit = UnitOf(splitMethod, columns);
        for (int j = 0; j < rows; ++j)
            for (int k = 0; k < columns; ++k) {
                UMoudleInfo& m = c.modules[size_t(j) * size_t(columns) + size_t(k)];
                m.x = int32_t(int64_t(c.x) + int64_t(k) * c.moduleWidth);
                m.y = int32_t(int64_t(c.y) + int64_t(j) * c.moduleHeight);
                m.width = c.moduleWidth;
                m.height = c.moduleHeight;
                // Cleared before the lookup, so a module without a rule or no longer present does
                // not keep an address from an earlier run.
                m.group = m.position = UMoudleInfo::kNoAddress;
                const SAddressRule* r = RuleFor(lineDirection, splitMethod, columns, k);
                if (!r) continue;
                // Address bytes are 8-bit.
                const uint8_t group = uint8_t(r->g[0] * j + r->g[1] * k + r->g[2]);
                const uint8_t position = uint8_t(r->p[0] * unit + r->p[1] * columns + r->p[2] * rows +
                                                 r->p[3] * k + r->p[4] * j + r->p[5]);
                if (!c.Present(group, position)) continue;
                m.group = group;
                m.position = position;
            }
        const int n = c.subModules;
        if (n < 2) continue;
        if (lineDirection <= 1 && rows % n == 0) {
            for (int k = 0; k < columns; ++k)
                for (int j = 0; j < rows; j += n)
                    MergeRun(c.modules, size_t(j) * size_t(columns) + size_t(k), size_t(columns), n);
        } else if (lineDirection >= 2 && columns % n == 0) {
            for (int j = 0; j < rows; ++j)
                for (int k = 0; k < columns; k += n)
                    MergeRun(c.modules, size_t(j) * size_t(columns) + size_t(k), 1, n);
        }
    }
}

}  // namespace lt::huetune
