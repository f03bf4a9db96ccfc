// Module information blocks, their flash image and the numbering of the
// modules on a card.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "ModuleRecords.h"
#include "lt/endian.h"

using namespace lt::screensetup;

namespace {

// Python's zlib.crc32 of a byte string.
uint32_t PythonCrc(const uint8_t* data, size_t n) {
    // The checksum comes from a separate implementation, so an error in the tested code cannot
    // hide in the expected value as well.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bytes")).toStdString();
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(n));
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys,zlib;print(zlib.crc32(open(sys.argv[1],'rb').read()))"),
              QString::fromStdString(path)});
    EXPECT_TRUE(py.waitForFinished(10000));
    // A CRC can reach 0xFFFFFFFF, more than an int holds, so the text is parsed as 64 bits and
    // then narrowed. Output that is no number gives 0.
    return uint32_t(py.readAllStandardOutput().trimmed().toULongLong());
}

TEST(ModuleBlock, NewBlockAndItsFlashImage) {
    const ModuleInfoBlock b = NewModuleInfoBlock();
    const uint8_t head[12] = {0x11, 0x33, 0x55, 0x77, 1, 0, 0, 0, 0x28, 0x01, 0, 0};
    EXPECT_EQ(std::memcmp(b.bytes.data(), head, sizeof head), 0);
    EXPECT_EQ(b.I32(12), -1);
    // The block ends at byte 296. Past the head and the -1 at 12, a new block is zero throughout.
    for (int at = 16; at < 296; ++at) ASSERT_EQ(b.bytes[size_t(at)], 0) << at;

    ModuleInfoBlock edited = b;
    edited.SetText(ModuleInfoBlock::kProductionNumber, ModuleInfoBlock::kProductionUnits,
                   QStringLiteral("LT-0042"));
    edited.SetF32(ModuleInfoBlock::kCurrent + 8, 17.5f);
    // The edited block runs through the same checks, so a checksum fixed for the blank block would
    // not pass.
    for (const ModuleInfoBlock& block : {b, edited}) {
        const std::array<uint8_t, 1024> image = BuildFlashPages(block);
        EXPECT_TRUE(std::equal(block.bytes.begin(), block.bytes.end(), image.begin()));
        // The image is 1024 bytes: the block in 0 to 295, zeros up to 1019, then in the last four
        // bytes the little-endian CRC of the 1020 bytes before it. The zero padding therefore
        // counts towards the checksum.
        for (int at = 296; at < 1020; ++at) ASSERT_EQ(image[size_t(at)], 0) << at;
        EXPECT_EQ(lt::ReadLE32(image.data() + 1020), PythonCrc(image.data(), 1020));
    }
}

TEST(ModuleBlock, TextsStayInsideTheirFields) {
    ModuleInfoBlock b = NewModuleInfoBlock();
    // A supplier field filled to its end with no terminator, followed by the
    // brightness range: the text ends with the field.
    for (int i = 0; i < 16; ++i) b.SetU16(ModuleInfoBlock::kSupplier + 2 * i, uint16_t('A' + i));
    // Stored little-endian, this value reads as the code units 'A' and 'B'. A read that ran past
    // the field would return "...OPAB".
    b.SetI32(ModuleInfoBlock::kBrightness, 0x00420041);
    EXPECT_EQ(b.Text(ModuleInfoBlock::kSupplier, 16), QStringLiteral("ABCDEFGHIJKLMNOP"));

    // Writing keeps the last code unit and pads with zeros; a longer text is cut.
    b.SetText(ModuleInfoBlock::kSupplier, 16, QStringLiteral(u"Lüx"));
    EXPECT_EQ(b.Text(ModuleInfoBlock::kSupplier, 16), QStringLiteral(u"Lüx"));
    // A field of 16 units takes at most 15 from SetText. The three letters are followed by zeros
    // up to unit 14, while unit 15 still holds the 'P' written by the loop above.
    EXPECT_EQ(b.U16(ModuleInfoBlock::kSupplier + 2 * 14), 0);
    EXPECT_EQ(b.U16(ModuleInfoBlock::kSupplier + 2 * 15), 'P');
    b.SetText(ModuleInfoBlock::kProductionNumber, 32, QString(40, QLatin1Char('9')));
    // 40 characters into a field of 32 units: 31 are kept, and unit 31, at byte offset 62, stays
    // zero as the terminator.
    EXPECT_EQ(b.Text(ModuleInfoBlock::kProductionNumber, 32), QString(31, QLatin1Char('9')));
    EXPECT_EQ(b.U16(ModuleInfoBlock::kProductionNumber + 62), 0);
}

TEST(ModuleBlock, CopyKeepsTheTargetsIdentity) {
    ModuleInfoBlock source = NewModuleInfoBlock(), target = NewModuleInfoBlock();
    // The identity is six 32-bit values at offsets 12 to 35. Source and target get different
    // numbers, 100 to 105 and 200 to 205, so it shows whose values survive.
    for (int w = 0; w < 6; ++w) {
        source.SetI32(12 + 4 * w, 100 + w);
        target.SetI32(12 + 4 * w, 200 + w);
    }
    source.SetI32(ModuleInfoBlock::kWhiteBrightness, 800);
    source.bytes[40] = 0x5A;  // reserved bytes travel with the copy
    // The expected block is the source with the target's 24 identity bytes. It has to be put
    // together before the copy, which overwrites the target.
    ModuleInfoBlock expected = source;
    std::memcpy(expected.bytes.data() + 12, target.bytes.data() + 12, 24);
    CopyBlockKeepingIdentity(source, target);
    EXPECT_EQ(target, expected);
}

// A card of rows x columns modules of 16 x 16 at (32, 48), every module present.
std::unique_ptr<RcvMoudleIndexInfo> Card(int rows, int columns, uint8_t merge = 0) {
    auto card = std::make_unique<RcvMoudleIndexInfo>();
    card->x = 32;
    card->y = 48;
    card->moduleWidth = card->moduleHeight = 16;
    card->width = columns * 16;
    card->height = rows * 16;
    // With every presence bit set, a module is absent only if it got no number or its number lies
    // outside the map.
    card->presence.fill(0xFF);
    card->mergeFactor = merge;
    // Modules start out without number or rectangle; NumberModules fills in both.
    card->modules.resize(size_t(rows * columns));
    return card;
}

// An empty expected list marks the case that is checked for presence instead of for numbers.
struct NumberingCase {
    const char* what;
    int lineDir, split, rows, columns;
    // Group and position per module, row after row.
    std::vector<std::pair<int, int>> expected;
};

TEST(ModuleNumbering, GroupsAndPositionsByLineDirectionAndSplit) {
    // In directions 0 and 1 the group follows the row and the position runs along it, from the
    // right in direction 0 and from the left in direction 1. Split 1 halves the row and adds 8 to
    // the group of the second half; split 5 quarters it in steps of 4. Split 3 halves it too, but
    // both halves count outwards from the middle. In directions 2 and 3 the group is the column
    // and the position runs down or up it.
    const std::vector<NumberingCase> cases = {
        {"direction 0, split 0",
         0,
         0,
         2,
         4,
         {{0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
        {"direction 0, split 1", 0, 1, 1, 4, {{8, 1}, {8, 0}, {0, 1}, {0, 0}}},
        {"direction 0, split 3", 0, 3, 1, 4, {{8, 1}, {8, 0}, {0, 0}, {0, 1}}},
        {"direction 0, split 5",
         0,
         5,
         1,
         8,
         {{12, 1}, {12, 0}, {8, 1}, {8, 0}, {4, 1}, {4, 0}, {0, 1}, {0, 0}}},
        {"direction 1, split 1", 1, 1, 1, 4, {{0, 0}, {0, 1}, {8, 0}, {8, 1}}},
        {"direction 1, split 3", 1, 3, 1, 4, {{0, 1}, {0, 0}, {8, 0}, {8, 1}}},
        {"direction 1, split 5",
         1,
         5,
         2,
         8,
         {{0, 0},
          {0, 1},
          {4, 0},
          {4, 1},
          {8, 0},
          {8, 1},
          {12, 0},
          {12, 1},
          {1, 0},
          {1, 1},
          {5, 0},
          {5, 1},
          {9, 0},
          {9, 1},
          {13, 0},
          {13, 1}}},
        {"direction 2", 2, 9, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"direction 3", 3, 0, 4, 2, {{0, 3}, {1, 3}, {0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        // No numbering for this split: never numbered, so absent.
        {"direction 1, split 2", 1, 2, 1, 2, {{0xFF, 0xFF}, {0xFF, 0xFF}}},
        // Group 32 lies past the presence map.
        {"direction 2, group 32", 2, 0, 1, 34, {}},
    };
    for (const NumberingCase& c : cases) {
        CardList cards;
        cards.push_back(Card(c.rows, c.columns));
        NumberModules(cards, c.lineDir, c.split);
        const auto& modules = cards[0]->modules;
        if (c.expected.empty()) {
            // In direction 2 a single row of 34 modules has one group per column, so the module
            // index equals the group: 31 is the last one the map covers.
            EXPECT_TRUE(modules[31].IsPresent()) << c.what;
            EXPECT_FALSE(modules[32].IsPresent()) << c.what;
            EXPECT_FALSE(modules[33].IsPresent()) << c.what;
            continue;
        }
        // A wrong size must end the test here, because the loop below indexes expected by module.
        ASSERT_EQ(modules.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < modules.size(); ++i) {
            EXPECT_EQ(modules[i].group, c.expected[i].first) << c.what << " module " << i;
            EXPECT_EQ(modules[i].position, c.expected[i].second) << c.what << " module " << i;
        }
        // Rectangles row after row from the card's corner.
        const MoudleInfo& last = modules.back();
        // Rectangles are laid out even for the split that has no numbering. With 8 columns the
        // last module starts at 32 + 7 * 16 = 144.
        EXPECT_EQ(last.x, 32 + (c.columns - 1) * 16) << c.what;
        EXPECT_EQ(last.y, 48 + (c.rows - 1) * 16) << c.what;
        EXPECT_EQ(last.width, 16) << c.what;
    }
}

TEST(ModuleNumbering, PresenceMapDecidesWhichModulesAnswer) {
    CardList cards;
    cards.push_back(Card(2, 2));
    cards[0]->presence.fill(0);
    // Direction 1, split 0: module (r, c) is group r, position c; bit r x 64 + c.
    cards[0]->presence[0] = 0x02;  // group 0 position 1
    // Byte 8 begins at bit 64, the first position of group 1. This is module 2 of the 2 x 2 card;
    // module 3 would need bit 65.
    cards[0]->presence[8] = 0x01;  // group 1 position 0
    NumberModules(cards, 1, 0);
    const auto& m = cards[0]->modules;
    EXPECT_FALSE(m[0].IsPresent());
    EXPECT_TRUE(m[1].IsPresent());
    EXPECT_TRUE(m[2].IsPresent());
    EXPECT_FALSE(m[3].IsPresent());
}

TEST(ModuleNumbering, MergingStacksLogicalModules) {
    // Odd rows: nothing merges.
    CardList cards;
    cards.push_back(Card(3, 2, 2));
    NumberModules(cards, 0, 0);
    // Three rows do not divide by the factor 2, so the card keeps its single modules and no row is
    // left over half merged.
    for (const MoudleInfo& m : cards[0]->modules) EXPECT_EQ(m.height, 16);

    // Four rows, factor 2: the top module of each pair spans both.
    cards.clear();
    cards.push_back(Card(4, 2, 2));
    NumberModules(cards, 1, 0);
    const auto& m = cards[0]->modules;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            const MoudleInfo& one = m[size_t(r * 2 + c)];
            // Merged-away modules keep their number and count as present; what they lose is their
            // rectangle.
            EXPECT_TRUE(one.IsPresent());
            if (r % 2 == 0) {
                EXPECT_EQ(one.x, 32 + c * 16);
                // The pairs start at rows 0 and 2, so their tops are at y = 48 and y = 80, each 32
                // high.
                EXPECT_EQ(one.y, 48 + r * 16);
                EXPECT_EQ(one.width, 16);
                EXPECT_EQ(one.height, 32) << r << "," << c;
            } else {
                EXPECT_EQ(one.width, 0);
                EXPECT_EQ(one.height, 0);
            }
        }

    // Directions 2 and 3 merge side by side.
    cards.clear();
    cards.push_back(Card(1, 4, 2));
    NumberModules(cards, 3, 0);
    // Columns 0 and 1 become one module 32 wide, and columns 2 and 3 the next.
    EXPECT_EQ(cards[0]->modules[0].width, 32);
    EXPECT_EQ(cards[0]->modules[1].width, 0);
    EXPECT_EQ(cards[0]->modules[2].width, 32);
}

TEST(ModuleNumbering, AMismatchedCardStopsTheNumbering) {
    CardList cards;
    cards.push_back(Card(1, 2));
    cards.push_back(Card(1, 2));
    // The rectangle and module size of this card give 1 x 2 modules, which no longer matches a
    // list of three.
    cards[1]->modules.resize(3);
    cards.push_back(Card(1, 2));
    // Direction 1 would number this module group 0, position 0. The values 7 and 9 therefore
    // survive only if the card is not touched.
    cards[2]->modules[0].group = 7;
    cards[2]->modules[0].position = 9;
    NumberModules(cards, 1, 0);
    EXPECT_TRUE(cards[0]->modules[1].IsPresent());
    for (const MoudleInfo& m : cards[1]->modules) EXPECT_FALSE(m.IsPresent());
    // The card after it keeps what it had.
    EXPECT_EQ(cards[2]->modules[0].group, 7);
    EXPECT_EQ(cards[2]->modules[0].position, 9);
    // The width is still 0, so the third card got no rectangles either.
    EXPECT_EQ(cards[2]->modules[0].width, 0);
}

}  // namespace
