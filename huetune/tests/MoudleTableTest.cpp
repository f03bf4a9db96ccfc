// The card table of the module writes: cards from detection answers, module
// addresses for every line direction and split method, presence and merging.
#include "MoudleTable.h"

#include <gtest/gtest.h>

#include <utility>

namespace lt::huetune {
namespace {

using Address = std::pair<int, int>;

// The area goes into bytes 17 to 24 as four 16-bit values, high byte first; all other bytes stay
// zero. A right edge of 2049 is 0x0801, so bytes 21 and 22 become 0x08 and 0x01.
std::array<uint8_t, 64> Answer(int left, int top, int right, int bottom) {
    std::array<uint8_t, 64> a{};
    const int v[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i) {
        a[size_t(17 + 2 * i)] = uint8_t(v[i] >> 8);
        a[size_t(18 + 2 * i)] = uint8_t(v[i]);
    }
    return a;
}

// The answer holds edges, not a size, so w and h are added to x and y. An area or module size that
// FromAnswer refuses gives null here, and the tests dereference the card unchecked.
std::unique_ptr<RcvMoudleIndexInfo> Card(int x, int y, int w, int h, int mw, int mh, int sub = 0) {
    const auto a = Answer(x, y, x + w, y + h);
    return RcvMoudleIndexInfo::FromAnswer(a.data(), a.size(), uint16_t(mw), uint16_t(mh), uint8_t(sub));
}

// Modules lie row by row. The column count comes from the card's current width, so changing width
// also changes which record is read.
Address At(const RcvMoudleIndexInfo& card, int j, int k) {
    const int columns = card.width / card.moduleWidth;
    const UMoudleInfo& m = card.modules[size_t(j * columns + k)];
    return {m.group, m.position};
}

TEST(MoudleTable, CardsFromDetectionAnswers) {
    // Only whole modules count: 100 x 40 with modules of 32 x 16 gives 3 columns and 2 rows, so 6.
    // At 2049 modules there is no card at all, not one cut down to 2048.
    struct Case {
        const char* what;
        int left, top, right, bottom, mw, mh;
        size_t modules;  // 0: no card
    } cases[] = {
        {"128 x 64 of 32 x 16", 10, 20, 138, 84, 32, 16, 16},
        {"a part module is no module", 0, 0, 100, 40, 32, 16, 6},
        {"as many modules as presence bits", 0, 0, 2048, 1, 1, 1, 2048},
        {"one more", 0, 0, 2049, 1, 1, 1, 0},
        {"right not beyond left", 100, 0, 100, 64, 32, 16, 0},
        {"right before left", 100, 0, 50, 64, 32, 16, 0},
        {"bottom before top", 0, 70, 128, 64, 32, 16, 0},
        {"no module width", 0, 0, 128, 64, 0, 16, 0},
        {"no module height", 0, 0, 128, 64, 32, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = Answer(c.left, c.top, c.right, c.bottom);
        auto card = RcvMoudleIndexInfo::FromAnswer(a.data(), a.size(), uint16_t(c.mw), uint16_t(c.mh), 2);
        if (c.modules == 0) {
            EXPECT_EQ(card, nullptr);
            continue;
        }
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->x, c.left);
        EXPECT_EQ(card->y, c.top);
        EXPECT_EQ(card->width, c.right - c.left);
        EXPECT_EQ(card->height, c.bottom - c.top);
        EXPECT_EQ(card->subModules, 2);
        EXPECT_EQ(card->modules.size(), c.modules);
        EXPECT_TRUE(card->Present(31, 63));
        // 255 in group and position marks a module without an address. Addresses and rectangles
        // are filled in later by CalcModuleAddress; checking the last record shows that the
        // defaults reach the end.
        const UMoudleInfo& m = card->modules.back();
        EXPECT_EQ(m.group, 255);
        EXPECT_EQ(m.position, 255);
        EXPECT_EQ(m.width, 0);
        const uint8_t head[16] = {0x11, 0x33, 0x55, 0x77, 1, 0, 0, 0, 0x28, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_TRUE(std::equal(std::begin(head), std::end(head), m.reserved.begin()));
        EXPECT_EQ(m.reserved[16], 0);
    }
    // An answer too short to hold the area.
    const auto a = Answer(0, 0, 128, 64);
    // With 24 bytes the last index is 23, which cuts off the low byte of bottom at index 24.
    EXPECT_EQ(RcvMoudleIndexInfo::FromAnswer(a.data(), 24, 32, 16, 0), nullptr);
}

TEST(MoudleTable, AddressesFollowTheLineDirectionAndSplitMethod) {
    // With the row as group, direction 0 counts positions from the right end and direction 1 from
    // the left. Split 1 halves the row and adds 8 to the group of the half counted last: for
    // direction 0 and 4 columns, column 0 of row 0 is (8, 1) and column 3 is (0, 0). Split 3 makes
    // both halves count outwards from the middle. Split 5 uses quarters whose groups lie 4 apart.
    // Directions 2 and 3 take the column as group and the row as position, direction 3 counting
    // from the bottom row.
    struct Case {
        const char* what;
        int line, split, columns, rows, row;
        std::vector<Address> addresses;  // of the row's columns
    } cases[] = {
        {"L0 S0", 0, 0, 4, 4, 1, {{1, 3}, {1, 2}, {1, 1}, {1, 0}}},
        {"L0 S1", 0, 1, 4, 2, 0, {{8, 1}, {8, 0}, {0, 1}, {0, 0}}},
        {"L0 S3", 0, 3, 4, 2, 1, {{9, 1}, {9, 0}, {1, 0}, {1, 1}}},
        {"L0 S5", 0, 5, 8, 1, 0, {{12, 1}, {12, 0}, {8, 1}, {8, 0}, {4, 1}, {4, 0}, {0, 1}, {0, 0}}},
        {"L1 S0", 1, 0, 3, 2, 1, {{1, 0}, {1, 1}, {1, 2}}},
        {"L1 S1", 1, 1, 4, 1, 0, {{0, 0}, {0, 1}, {8, 0}, {8, 1}}},
        {"L1 S3", 1, 3, 4, 1, 0, {{0, 1}, {0, 0}, {8, 0}, {8, 1}}},
        {"L1 S5", 1, 5, 8, 1, 0, {{0, 0}, {0, 1}, {4, 0}, {4, 1}, {8, 0}, {8, 1}, {12, 0}, {12, 1}}},
        {"L2", 2, 7, 3, 4, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"L3", 3, 0, 3, 4, 0, {{0, 3}, {1, 3}, {2, 3}}},
        {"L0 with a split it has no rule for", 0, 2, 2, 1, 0, {{255, 255}, {255, 255}}},
        // An odd column count: the second half runs to the last column.
        {"L0 S1 five columns", 0, 1, 5, 1, 0, {{8, 1}, {8, 0}, {0, 2}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoudleTable table;
        // The card does not start at zero, so a rectangle computed without the card's origin would
        // fail below.
        table.push_back(Card(64, 32, c.columns * 32, c.rows * 16, 32, 16));
        CalcModuleAddress(table, c.line, c.split);
        const RcvMoudleIndexInfo& card = *table[0];
        for (int k = 0; k < c.columns; ++k) {
            EXPECT_EQ(At(card, c.row, k), c.addresses[size_t(k)]) << "column " << k;
            const UMoudleInfo& m = card.modules[size_t(c.row * c.columns + k)];
            EXPECT_EQ(m.x, 64 + 32 * k);
            EXPECT_EQ(m.y, 32 + 16 * c.row);
            EXPECT_EQ(m.width, 32);
            EXPECT_EQ(m.height, 16);
        }
    }
}

TEST(MoudleTable, AbsentModulesLoseTheirAddress) {
    MoudleTable table;
    table.push_back(Card(0, 0, 128, 64, 32, 16));
    table.push_back(Card(0, 64, 8 * 32, 21 * 16, 32, 16));
    table[0]->presence[0] &= 0xFE;  // group 0, position 0
    CalcModuleAddress(table, 0, 0);
    // Direction 0 counts from the right, so of 4 columns it is column 3 that holds position 0 and
    // loses its address.
    EXPECT_EQ(At(*table[0], 0, 3), Address(255, 255));
    EXPECT_EQ(At(*table[0], 0, 2), Address(0, 1));
    table[0]->presence.fill(0);  // a card whose presence read had no answer
    // The first card, with no module present, must not stop the second from being computed. There
    // split 5 adds 12 to the row in the leftmost quarter: row 19 gives group 31, row 20 gives 32.
    CalcModuleAddress(table, 0, 5);
    for (const UMoudleInfo& m : table[0]->modules) EXPECT_EQ(Address(m.group, m.position), Address(255, 255));
    // Groups of 32 and more are past the presence map.
    EXPECT_EQ(At(*table[1], 19, 0), Address(31, 1));
    EXPECT_EQ(At(*table[1], 20, 0), Address(255, 255));
}

TEST(MoudleTable, SubModulesMergeIntoTheFirstOfEachRun) {
    // With 2 sub-modules, neighbours are joined in pairs, down a column for directions 0 and 1 and
    // along a row for 2 and 3. Four rows of 16 become pairs 32 high; three rows leave one over,
    // and then not even the first pair is merged.
    struct Case {
        const char* what;
        int line, columns, rows;
        bool merged;
    } cases[] = {
        {"L0, rows a multiple", 0, 4, 4, true},
        {"L0, rows not a multiple", 0, 4, 3, false},
        {"L2, columns a multiple", 2, 4, 3, true},
        {"L3, columns not a multiple", 3, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoudleTable table;
        table.push_back(Card(0, 0, c.columns * 32, c.rows * 16, 32, 16, 2));
        CalcModuleAddress(table, c.line, 0);
        const RcvMoudleIndexInfo& card = *table[0];
        const bool byRows = c.line <= 1;
        const UMoudleInfo& first = card.modules[0];
        const UMoudleInfo& second = card.modules[byRows ? size_t(c.columns) : 1];
        const UMoudleInfo& third = card.modules[byRows ? size_t(2 * c.columns) : 2];
        EXPECT_EQ(first.width, c.merged && !byRows ? 64 : 32);
        EXPECT_EQ(first.height, c.merged && byRows ? 32 : 16);
        EXPECT_EQ(second.width, c.merged ? 0 : 32);
        EXPECT_EQ(second.height, c.merged ? 0 : 16);
        // The next run starts again.
        EXPECT_EQ(third.width, c.merged && !byRows ? 64 : 32);
        // Merging keeps the addresses.
        EXPECT_NE(second.group, 255);
        EXPECT_EQ(At(card, 0, 0), byRows        ? Address(0, c.columns - 1)
                                  : c.line == 3 ? Address(0, c.rows - 1)
                                                : Address(0, 0));
    }
}

TEST(MoudleTable, ACardItCannotAddressEndsTheComputation) {
    MoudleTable table;
    table.push_back(Card(0, 0, 64, 16, 32, 16));
    table.push_back(Card(0, 16, 64, 16, 32, 16));
    table.push_back(Card(0, 32, 64, 16, 32, 16));
    // This pass gives the cards addresses, so the second card's later loss is a real change. The
    // next pass uses direction 1, which moves column 0 from position 1 to 0 and so proves that the
    // first card was computed again.
    CalcModuleAddress(table, 0, 0);
    ASSERT_EQ(At(*table[0], 0, 0), Address(0, 1));
    // A card whose records do not match its area: it loses its addresses,
    // and the cards after it are not computed.
    table[1]->modules.resize(3);
    // A computed card would get x 0 here, so a surviving -1 shows that the computation did not
    // reach it.
    table[2]->modules[0].x = -1;
    CalcModuleAddress(table, 1, 0);
    EXPECT_EQ(At(*table[0], 0, 0), Address(0, 0));
    for (const UMoudleInfo& m : table[1]->modules) EXPECT_EQ(Address(m.group, m.position), Address(255, 255));
    EXPECT_EQ(table[2]->modules[0].x, -1);
    // A card of an empty area does the same, and another line direction sets nothing.
    table[1] = Card(0, 16, 64, 16, 32, 16);
    table[1]->width = 0;
    CalcModuleAddress(table, 0, 0);
    EXPECT_EQ(table[2]->modules[0].x, -1);
    // The width is put back so that direction 4 is the only reason left for nothing to be set.
    table[1]->width = 64;
    CalcModuleAddress(table, 4, 0);
    EXPECT_EQ(table[2]->modules[0].x, -1);
}

}  // namespace
}  // namespace lt::huetune
