// The sending-card pages' rules as tables: bandwidth, presets, DVI texts,
// feature masks, take-out limits, factory layout, resolution and EDID
// (read back by edid-decode), flash progress, clock bytes, logo and
// day-period blocks.
#include <gtest/gtest.h>

#include <QImage>

#include "EdidDecode.h"
#include "SendCardRules.h"
#include "lt/endian.h"

using namespace lt::screensetup;

namespace {

// Only ports 1 and 2 are filled; ports 3 and 4 stay empty areas. In these tables the last two
// numbers of an area are its sides, so {0, 0, 1024, 640} stands for 1024 * 640 = 655360 pixels.
PortAreas Areas(SPortArea first, SPortArea second = {}) {
    return {{first, second, {}, {}}};
}

// Sets just the four bytes that the rules under test read. The family is the character '3', that
// is 0x33, and not the number 3.
SSCDetectBack Card(uint8_t family, uint8_t cls, uint8_t major, uint8_t minor) {
    SSCDetectBack r;
    r.bytes[SSCDetectBack::kFamily] = family;
    r.bytes[SSCDetectBack::kModel] = cls;
    r.bytes[SSCDetectBack::kVersionMajor] = major;
    r.bytes[SSCDetectBack::kVersionMinor] = minor;
    return r;
}

}  // namespace

// Each limit is met exactly by one case and passed by the next. With no DVI rate, 655360 pixels
// fit at 60 Hz, one more row does not, and 30 Hz allows twice as many. With DVI at 75 Hz the limit
// falls to 534773, so 534774 is refused although the frame rate alone would allow it. Scaled to 60
// Hz that is about 668466, so 668468 fails at a DVI rate of 50, where an unclamped 50 would have
// let it pass.
TEST(SendCardRules, BandwidthByFrameRateAndDviRate) {
    struct Case {
        int frameRate;
        double dvi;
        PortAreas areas;
        Bandwidth want;
    } cases[] = {
        {60, 0, Areas({0, 0, 1024, 640}), Bandwidth::kFits},
        {60, 0, Areas({0, 0, 1024, 641}), Bandwidth::kPort1TooBig},
        {60, 0, Areas({0, 0, 1024, 512}, {0, 0, 1024, 641}), Bandwidth::kPort2TooBig},
        {30, 0, Areas({0, 0, 1024, 1280}), Bandwidth::kFits},
        {30, 0, Areas({0, 0, 1024, 1281}), Bandwidth::kPort1TooBig},
        {60, 75, Areas({0, 0, 534773, 1}), Bandwidth::kFits},
        {60, 75, Areas({0, 0, 534774, 1}), Bandwidth::kDviTooHigh},
        // Below 60 Hz the DVI rate counts as 60.
        {60, 50, Areas({0, 0, 668468, 1}), Bandwidth::kDviTooHigh},
        // Ports 3 and 4 are not checked.
        {60, 0, {{{}, {}, {0, 0, 4000, 4000}, {}}}, Bandwidth::kFits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBandwidth(c.areas, c.frameRate, c.dvi), c.want) << c.frameRate << " " << c.dvi;
    // Ties the figure used in the cases above to the function itself, with the fraction cut off.
    EXPECT_EQ(PortCapacity(60, 75), 534773);
}

// Writes preset 4 into a raw detect record, reads it back with AreasOfRecord and looks the preset
// up again. Ports 3 and 4 get areas foreign to the preset, which shows that the port count decides
// how many areas must agree.
TEST(SendCardRules, PresetMatchingByPortCount) {
    SSCDetectBack r;
    const PortAreas& p4 = OutputPresets()[4].ports;
    for (int port = 0; port < 4; ++port) {
        // Record order per port: row start, row height, column start, column length.
        const SPortArea a = port < 2 ? p4[size_t(port)] : SPortArea{5, 6, 7, 8};
        const uint16_t v[4] = {uint16_t(a.rowStart), uint16_t(a.rowHeight), uint16_t(a.colStart),
                               uint16_t(a.colLength)};
        // The areas start at byte 4, eight bytes a port, as little-endian 16-bit values. The row
        // height of port index 2, for example, lies at 4 + 16 + 2 = 22.
        for (int i = 0; i < 4; ++i) lt::WriteLE16(r.bytes + 4 + 8 * port + 2 * i, v[i]);
    }
    const PortAreas areas = AreasOfRecord(r);
    EXPECT_EQ(areas[0], p4[0]);
    EXPECT_EQ(areas[2], (SPortArea{5, 6, 7, 8}));
    // With two ports the foreign areas of the others are ignored; with four, the same record is a
    // custom layout.
    EXPECT_EQ(MatchPreset(areas, 2), 4);
    EXPECT_EQ(MatchPreset(areas, 4), kCustomLayout);
    EXPECT_EQ(MatchPreset(OutputPresets()[5].ports, 4), 5);
}

// The counts are big-endian, unlike the port areas, and run in ticks of 8 ns. 125000000 / 2083333
// gives 60.00 Hz, and the blank is (2200 - 1920) * 8 = 2240 ns. 1920 pixels in 1920 active ticks
// make a pixel clock of 125 MHz.
TEST(SendCardRules, DviMeasurementsAndTheirTexts) {
    SSCDetectBack r;
    lt::WriteBE32(r.bytes + 60, 2083333);
    lt::WriteBE16(r.bytes + 64, 2200);
    lt::WriteBE16(r.bytes + 66, 1920);
    lt::WriteBE16(r.bytes + 68, 1920);
    lt::WriteBE16(r.bytes + 70, 1080);
    SDviMeasures m = DviMeasures(r);
    EXPECT_EQ(DviRateText(m.frameRate), QStringLiteral("60.00hz"));
    EXPECT_EQ(DviBlankText(m.blankNs), QStringLiteral("2240ns"));
    EXPECT_EQ(DviClockText(m.pixelClockMHz), QStringLiteral("125.000Mhz"));
    EXPECT_EQ(m.width, 1920);

    // No counts, a 0xFFFF height: nothing measured, nothing divided by zero.
    SSCDetectBack empty;
    // The width is present while the active count is still zero, so the pixel clock has to come
    // out as 0 and not as infinity.
    lt::WriteBE16(empty.bytes + 68, 1920);
    lt::WriteBE16(empty.bytes + 70, 0xFFFF);
    m = DviMeasures(empty);
    EXPECT_EQ(m.frameRate, 0.0);
    EXPECT_EQ(m.pixelClockMHz, 0.0);
    EXPECT_EQ(m.height, 0);
    // A blank count below the active one wraps as an unsigned number.
    lt::WriteBE16(empty.bytes + 66, 1);
    // The total count is still 0, so 0 - 1 wraps in 32 bits to 4294967295. The multiplication by 8
    // must then be done in a wider type, as the product no longer fits 32 bits.
    EXPECT_EQ(DviMeasures(empty).blankNs, 4294967295.0 * 8);
}

TEST(SendCardRules, FeatureMaskByClassAndFirmware) {
    struct Case {
        uint8_t cls, major, minor;
        uint32_t mask;
    } cases[] = {{1, 1, 12, 0x1EFF}, {1, 1, 30, 0x1FFF}, {2, 1, 5, 0x6FF},
                 {1, 2, 0, 0x1FDF},  {3, 1, 0, 0x3EDF},  {0, 10, 59, 0x601},
                 {0, 10, 60, 0x6C1}, {0, 11, 0, 0x6C1},  {5, 2, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(FeatureMask(c.cls, c.major, c.minor), c.mask) << int(c.cls);
    // The named bits are checked too, so that a renumbered constant cannot slip past the plain hex
    // masks.
    EXPECT_TRUE(FeatureMask(1, 1, 12) & kFeatureTakeOut);
    EXPECT_FALSE(FeatureMask(1, 1, 12) & kFeatureLogo);
    EXPECT_TRUE(FeatureMask(1, 1, 30) & kFeatureLogo);
    EXPECT_TRUE(FeatureMask(1, 2, 0) & kFeatureLogo);
}

// A step of 0 is kept and forces the index to 0. Other steps below 2 become 2, and the index is
// then held within 1 to the step: step 4 turns index 5 into 4 and index 0 into 1.
TEST(SendCardRules, TakeOutStepAndIndexLimits) {
    struct Case {
        int32_t step, index, wantStep, wantIndex;
    } steps[] = {{1, 1, 2, 1}, {4, 5, 4, 4}, {4, 0, 4, 1}, {-3, 1, 2, 1}, {0, 3, 0, 0}, {6, 3, 6, 3}};
    // A copy is taken because FixTakeOutStep changes both values in place.
    for (Case c : steps) {
        FixTakeOutStep(c.step, c.index);
        EXPECT_EQ(c.step, c.wantStep);
        EXPECT_EQ(c.index, c.wantIndex);
    }
    int32_t index = -2;
    FixTakeOutIndex(4, index);
    EXPECT_EQ(index, 1);
    index = 9;
    FixTakeOutIndex(4, index);
    EXPECT_EQ(index, 4);
}

// The layout depends on family, class and version together. Family '2' stays at 1280 even with
// version 11.0, while family '3' reaches 1920 in several ways.
TEST(SendCardRules, FactoryLayoutByCard) {
    struct Case {
        SSCDetectBack card;
        int width;
    } cases[] = {{Card('3', 1, 2, 0), 1920},  {Card('3', 3, 11, 0), 1920}, {Card('3', 1, 1, 5), 1280},
                 {Card('3', 2, 1, 10), 1920}, {Card('3', 3, 1, 60), 1920}, {Card('2', 1, 11, 0), 1280}};
    for (const Case& c : cases) EXPECT_EQ(FactoryLayout(c.card).width, c.width);
    const SFactoryLayout wide = FactoryLayout(Card('3', 1, 2, 0));
    // An area here is start row, rows, start column, columns. The fourth port begins at row 960
    // and its 120 rows end at 1080.
    EXPECT_EQ(wide.rects[3], (SSCAreaInfo{{960, 120, 0, 1920}}));
    const SFactoryLayout narrow = FactoryLayout(Card('3', 1, 1, 5));
    EXPECT_EQ(narrow.height, 1024);
    // Two ports of 512 rows make up the height of 1024, so the third area must stay empty.
    EXPECT_EQ(narrow.rects[1], (SSCAreaInfo{{512, 512, 0, 1280}}));
    EXPECT_EQ(narrow.rects[2], SSCAreaInfo{});
    EXPECT_EQ(FactoryBrightnessBlock(), (std::array<uint8_t, 7>{0xFF, 0xFE, 0xFE, 0xFF, 0xFF, 0x19, 0x64}));
}

// The block is two halves: a short head padded with zeros to byte 127, then the EDID from byte
// 128. Width and height follow the first byte in big-endian order, 1920 as 07 80 and 1080 as 04
// 38.
TEST(SendCardRules, ResolutionBlockCarriesAnEdidOfItsSize) {
    std::array<uint8_t, 256> block{};
    ASSERT_EQ(ResolutionBlock(1920, 1080, 60, block), S_OK);
    EXPECT_EQ((std::vector<uint8_t>(block.begin(), block.begin() + 5)),
              (std::vector<uint8_t>{0x01, 0x07, 0x80, 0x04, 0x38}));
    EXPECT_TRUE(std::all_of(block.begin() + 5, block.begin() + 128, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(lt::test::EdidDecodedSize(block.data() + 128), QSize(1920, 1080));
    // A side the EDID cannot hold: refused, the block as it was.
    std::array<uint8_t, 256> kept{};
    kept.fill(0xAB);
    // An EDID detailed timing has 12 bits for a side, so 4095 is its largest and 5000 cannot be
    // stored. The cast is needed because an HRESULT is signed.
    EXPECT_EQ(uint32_t(ResolutionBlock(5000, 1080, 60, kept)), 0xE0830002u);
    EXPECT_EQ(kept[0], 0xAB);

    EXPECT_EQ(ResolutionList(false).size(), 12u);
    EXPECT_EQ(ResolutionList(true).size(), 17u);
    EXPECT_EQ(ResolutionList(false)[2], QSize(1024, 768));
}

TEST(SendCardRules, FlashProgressReports) {
    struct Case {
        double before;
        uintptr_t report;
        double after;
    } cases[] = {{0, 0x10000, 0.2}, {0, 0x20000, 0.4}, {0, 0x30000, 0.8},     {0.4, 0, 0.6},
                 {0.9, 0, 1.0},     {1.0, 0, 1.0},     {0.3, 0x1000000, 1.0}, {0.3, 0x2000000, 1.0}};
    // A report of 0 adds 0.2 and stops at 1.0, so 0.9 becomes 1.0. The tolerant comparison
    // matters, since 0.4 + 0.2 is not exactly 0.6 in binary.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FlashProgressAfter(c.before, c.report), c.after) << c.report;
}

// The order is year, month, day, hour, minute, second, weekday. Each value is BCD, so the year
// 2024 is kept as 0x24, and Sunday is 7 as in Qt.
TEST(SendCardRules, ClockBytesBcdAndTheirChecks) {
    const QDateTime sunday(QDate(2024, 6, 2), QTime(12, 34, 56));
    EXPECT_EQ(ClockBytes(sunday), (std::array<uint8_t, 7>{0x24, 0x06, 0x02, 0x12, 0x34, 0x56, 0x07}));
    struct Case {
        std::array<uint8_t, 7> bytes;
        bool valid;
    } cases[] = {
        {{0x13, 0x02, 0x30, 0x08, 0x15, 0x00, 3}, true},  // 30 February: only the day's range counts
        {{0x24, 0x06, 0x02, 0x12, 0x34, 0x56, 7}, true},  // Sunday as 7
        {{0, 0, 0, 0, 0, 0, 0}, false},                   // no clock
        {{0x24, 0x13, 0x01, 0, 0, 0, 1}, false},          // month 13
        {{0x24, 0x01, 0x32, 0, 0, 0, 1}, false},          // day 32
        {{0x24, 0x01, 0x01, 0x24, 0, 0, 1}, false},       // hour 24
        {{0x24, 0x01, 0x01, 0, 0x60, 0, 1}, false},       // minute 60
        {{0x24, 0x01, 0x01, 0, 0, 0x60, 1}, false},       // second 60
        {{0x24, 0x01, 0x01, 0, 0, 0, 8}, false},          // weekday 8
    };
    for (const Case& c : cases) EXPECT_EQ(ClockBytesValid(c.bytes.data()), c.valid) << int(c.bytes[1]);
    const uint8_t february[7] = {0x13, 0x02, 0x30, 0x08, 0x15, 0x00, 3};
    // 30 February passes the range check, so the conversion has to pull the day back to the
    // month's last, here the 28th, to give a valid date.
    EXPECT_EQ(ClockTime(february), QDateTime(QDate(2013, 2, 28), QTime(8, 15, 0)));
}

// The flag selects the older format, whose scaled rows are a multiple of 4 pixels wide; the later
// one uses multiples of 8, so 60 becomes 64 and 100 becomes 104. At three bytes a pixel, 64 x 32
// takes 6144 bytes and needs no scaling, while 104 x 40 takes 12480 and does.
TEST(SendCardRules, LogoSizesAndBlock) {
    EXPECT_EQ(LogoPaddedWidth(64, true), 64);
    EXPECT_EQ(LogoPaddedWidth(60, false), 64);
    EXPECT_EQ(LogoPaddedWidth(100, false), 104);
    EXPECT_FALSE(LogoNeedsScaling(64, 32, true));
    EXPECT_TRUE(LogoNeedsScaling(100, 40, false));
    // Narrow enough for the block, too wide for its width byte.
    EXPECT_TRUE(LogoNeedsScaling(300, 2, false));
    // One picture too large in bytes, one too wide only, and one that is both. A multiple of 8
    // that fits one byte can be 248 at most.
    for (QSize s : {QSize(100, 40), QSize(300, 2), QSize(1920, 1080)}) {
        const QSize scaled = LogoScaledSize(s.width(), s.height(), false);
        EXPECT_LE(scaled.width() * scaled.height() * 3, kLogoPixelBytes) << s.width();
        EXPECT_LE(scaled.width(), 255);
        EXPECT_EQ(scaled.width() % 8, 0);
    }
    EXPECT_EQ(LogoScaledSize(100, 40, true).width() % 4, 0);

    QImage picture(60, 10, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    std::vector<uint8_t> later = LogoBlock(picture, 64, false);
    // Has to be fatal, because the checks below index into the block.
    ASSERT_EQ(later.size(), size_t(kLogoBlockBytes));
    // The width byte holds the picture's own 60, not the padded 64. Pixels begin at byte 16.
    EXPECT_EQ((std::vector<uint8_t>(later.begin(), later.begin() + 4)),
              (std::vector<uint8_t>{1, 60, 10, 0x30}));
    EXPECT_EQ((std::vector<uint8_t>(later.begin() + 16, later.begin() + 19)),
              (std::vector<uint8_t>{1, 2, 3}));
    // Row 0 ends in four zero pixels, row 1 starts 64 pixels in.
    EXPECT_TRUE(
        std::all_of(later.begin() + 16 + 60 * 3, later.begin() + 16 + 64 * 3, [](uint8_t b) { return !b; }));
    // Row 1 starts at 16 + 64 * 3 = 208; the padding before it covers bytes 196 to 207.
    EXPECT_EQ(later[16 + 64 * 3], 1);
    std::vector<uint8_t> old = LogoBlock(picture, 60, true);
    // The older format stores blue, green, red, the later one red, green, blue. A width of 60 is
    // already a multiple of 4 and needs no padding.
    EXPECT_EQ((std::vector<uint8_t>(old.begin() + 16, old.begin() + 19)), (std::vector<uint8_t>{3, 2, 1}));
}

// Byte 1 is the row count and rows of three bytes follow from byte 2: brightness, then hour and
// minute in BCD, so 0x20 0x30 reads as 20:30.
TEST(SendCardRules, DayPeriodTableBytesAndPercent) {
    std::array<uint8_t, 256> flash{};
    flash[0] = '3';
    flash[1] = 2;
    const uint8_t rows[] = {128, 0x00, 0x00, 255, 0x20, 0x30};
    std::copy(std::begin(rows), std::end(rows), flash.begin() + 2);
    SDayPeriodTable t = DayPeriodFromFlash(flash.data());
    EXPECT_EQ(t.enabled, 1);
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.entries[1].hour, 20);
    EXPECT_EQ(t.entries[1].minute, 30);
    // Comparing the whole array also proves that the bytes after the last row are written as zero.
    EXPECT_EQ(DayPeriodToFlash(t), flash);
    // Erased flash: no table, and the read stops at the table's eight rows.
    flash.fill(0xFF);
    EXPECT_EQ(DayPeriodFromFlash(flash.data()).count, 0);

    struct Case {
        int percent;
        uint8_t byte;
    } cases[] = {{50, 128}, {100, 255}, {101, 255}, {0, 0}, {1, 3}, {-5, 0}};
    // Percent is held within 0 to 100 and halves round up: 50 gives 127.5 and so 128, 1 gives 2.55
    // and so 3.
    for (const Case& c : cases) EXPECT_EQ(BrightnessOfPercent(c.percent), c.byte) << c.percent;
    EXPECT_EQ(PercentOfBrightness(128), 50);
    EXPECT_EQ(PercentOfBrightness(255), 100);
}
