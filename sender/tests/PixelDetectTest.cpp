// Conversion of pixel-detect reports into a card's part of the map, against
// an in-process card whose reports come from a fault pattern; the expected
// map is worked out pixel by pixel from the pixel sequence.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PixelDetect.h"
#include "zk4common/HWParamReceiver.h"

namespace {

using Pattern = std::function<bool(int output, int scanLine, int selector, int bit)>;

struct SCard {
    int mw, mh, scan, split, voids;
};

// A card's general parameters: module mw x mh at the scan, a pixel sequence
// that spreads each module's pixels over its scan lines, one-to-one outputs.
void Configure(CHWParamRcvGeneral& g, const SCard& c) {
    // Starting from the current module info keeps the fields that are not set here.
    SModuleInfo m = g.GetModuleInfo();
    m.width = uint8_t(c.mw);
    m.height = uint8_t(c.mh);
    m.voidPointCount = uint16_t(c.voids);
    g.SetModuleInfo(m);
    g.SetScanMode(uint8_t(c.scan));
    g.SetSplitMethod(uint8_t(c.split));
    for (int i = 0; i < 16; ++i) g.GetDataSwap()[i] = uint8_t(i);
    // The scan test comes first because the body divides by it; the "scan 0" case relies on that.
    // With a module width of 0 the loop does not run either.
    for (int i = 0; c.scan && i < c.mw * c.mh; ++i)
        g.SetPixelSequence(i, SPixelSequence{uint8_t(i % c.scan), uint16_t(i / c.scan)});
}

// Gives exactly 0 or 1, so the passes can be shifted and joined into one map value.
int Bit(const Pattern& p, int output, int s, int sel, int k) {
    return p(output, s, sel, k) ? 1 : 0;
}

// What one conversion produced and asked for, so tests can check the map and the traffic together.
struct SRun {
    std::vector<uint8_t> part;
    int requests = 0;
    std::vector<int> bitsAsked;
};

SRun Convert(const CHWParamRcvGeneral& g, int w, int h, const Pattern& pattern, HRESULT expected = S_OK,
             size_t shortBy = 0) {
    SRun run;
    // Starts at 0, so a pixel the conversion leaves alone reads as having no fault.
    run.part.assign(size_t(w) * size_t(h), 0);
    auto ask = [&](uint8_t output, uint8_t s, uint16_t bits, uint8_t sel, std::vector<uint8_t>& report) {
        ++run.requests;
        run.bitsAsked.push_back(bits);
        // The bit count is rounded up to whole bytes, and shortBy is capped at that size so the
        // subtraction cannot wrap. 512 bits with shortBy 1 give 63 bytes.
        report.assign((size_t(bits) + 7) / 8 - std::min<size_t>(shortBy, (size_t(bits) + 7) / 8), 0);
        // Bit k goes to byte k / 8, lowest bit first.
        for (int k = 0; k < int(report.size()) * 8; ++k)
            if (pattern(output, s, sel, k)) report[size_t(k) / 8] |= uint8_t(1 << (k % 8));
        // A short report still returns S_OK, so its length is the only sign that something is
        // wrong.
        return S_OK;
    };
    EXPECT_EQ(zk4::ConvertCardPixels(g, w, h, ask, run.part.data()), expected);
    return run;
}

// Each argument has its own factor, none a multiple of 13, so being off by one in output, scan
// line, selector or bit changes the sum mod 13. Four of any 13 consecutive bits are faults.
Pattern Faults() {
    return
        [](int output, int s, int sel, int k) { return ((output * 7 + s * 3 + sel * 5 + k * 11) % 13) < 4; };
}

TEST(PixelDetectTest, WholeCardBitsLandWhereThePixelSequencePutsThem) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    const SCard c{32, 16, 8, 0, 0};
    Configure(g, c);
    const Pattern p = Faults();
    SRun run = Convert(g, 256, 32, p);
    // 3 passes x 2 module rows x 8 scan lines.
    EXPECT_EQ(run.requests, 3 * 2 * 8);
    for (int bits : run.bitsAsked) EXPECT_EQ(bits, 512);
    // Offsets per module and scan line: 32 x 16 / 8.
    const int L = 64;
    int mismatches = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            const int col = x / 32, u = x % 32, r = y / 16, v = y % 16;
            const int i = v * 32 + u;
            const int q = i % 8, o = i / 8 + col * L;
            const int out = g.FindOutputAddress(r);
            // Selector n supplies bit n of the map value, so a pixel ranges from 0 to 7.
            const int want = Bit(p, out, q, 0, o) | Bit(p, out, q, 1, o) << 1 | Bit(p, out, q, 2, o) << 2;
            mismatches += run.part[size_t(y) * 256 + size_t(x)] != want;
        }
    EXPECT_EQ(mismatches, 0);

    // A report shorter than the bits asked counts as none.
    SRun shortRun = Convert(g, 256, 32, p, S_OK, 1);
    // One missing byte drops the whole report, not just its last 8 pixels.
    EXPECT_EQ(std::count(shortRun.part.begin(), shortRun.part.end(), 0), 256 * 32);
}

TEST(PixelDetectTest, SplitMethodsReadTheirPartsOnTheirOutputs) {
    const Pattern p = Faults();
    // Each split cuts the card's width into parts, and step is the distance between the outputs of
    // neighbouring parts. Parts x step is 16 in each case.
    struct SCase {
        int split, parts, step;
    } cases[] = {{1, 2, 8}, {5, 4, 4}, {3, 2, 8}};
    for (const auto& sc : cases) {
        CHWParamReceiver set;
        CHWParamRcvGeneral& g = *set.GetParamGeneral();
        Configure(g, SCard{16, 16, 4, sc.split, 0});
        // Eight module columns, shared evenly by the parts; L is 16 x 16 / 4.
        const int W = 128, H = 32, C = 8, cols = C / sc.parts, L = 64;
        SRun run = Convert(g, W, H, p);
        int mismatches = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int col = x / 16, r = y / 16, v = y % 16;
                // Parts count from the right. With split 1, column 0 is in part 1 and reads output
                // r + 8, while column 5 is in part 0 as its second column (m = 1).
                const int k = sc.parts - 1 - col / cols;  // part k holds columns from (parts-1-k) x cols
                const int m = col % cols;
                int u = x % 16;
                if (sc.split == 3 && k == 0) u = 15 - u;  // part 0 mirrored
                const int i = v * 16 + u;
                const int q = i % 4, o = i / 4;
                const int out = g.FindOutputAddress(r + sc.step * k);
                int want;
                if (sc.split == 3) {
                    // Lx bits asked: the answer holds Lx / 4 of the module's 4-bit values, low
                    // nibble first; the values it does not hold stay 0.
                    want = 0;
                    // 64 bits hold 16 values of 4 bits, so offsets 0 to 15 are answered and 16 to
                    // 63 are not. Offset 5 is read from bits 20 to 23. The selector carries the
                    // column's start, 64 x m, instead of a pass number.
                    if (o < L / 4)
                        for (int b = 0; b < 4; ++b) want |= Bit(p, out, q, (L * m) & 0xFF, o * 4 + b) << b;
                } else {
                    // The columns of a part follow one another in its raw row: offset 3 in column
                    // m = 1 is bit 67.
                    const int at = o + m * L;
                    want = Bit(p, out, q, 0, at) | Bit(p, out, q, 1, at) << 1 | Bit(p, out, q, 2, at) << 2;
                }
                mismatches += run.part[size_t(y) * size_t(W) + size_t(x)] != want;
            }
        EXPECT_EQ(mismatches, 0) << "split " << sc.split;
        if (sc.split == 3) {
            // 2 parts x 2 module rows x 4 scan lines, once per column, since each request covers
            // one module's L bits only.
            EXPECT_EQ(run.requests, 2 * 2 * 4 * cols);
            for (int bits : run.bitsAsked) EXPECT_EQ(bits, L);
        }
    }
}

TEST(PixelDetectTest, VoidPointsAreSkipped) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    Configure(g, SCard{16, 16, 4, 0, 4});
    // 16 x 16 / 4 = 64 real offsets, stretched to 68 by the 4 void points. Two columns make 136
    // bits per request.
    const int L = 64, Lx = 68;
    const Pattern p = Faults();
    SRun run = Convert(g, 32, 16, p);
    for (int bits : run.bitsAsked) EXPECT_EQ(bits, 2 * Lx);
    int mismatches = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const int col = x / 16, u = x % 16, i = y * 16 + u;
            const int q = i % 4, o = i / 4;
            // Offsets count real pixels only, so each is first moved to its place in the stretched
            // line. Columns are then Lx apart, not L.
            const int at = g.RealPointToVoidPoint(o);
            const int raw = col * Lx + at;
            const int out = g.FindOutputAddress(0);
            // A place outside the stretched line has no bit to read, so the pixel is expected to
            // be 0.
            const int want = at < 0 || at >= Lx ? 0
                                                : Bit(p, out, q, 0, raw) | Bit(p, out, q, 1, raw) << 1 |
                                                      Bit(p, out, q, 2, raw) << 2;
            mismatches += run.part[size_t(y) * 32 + size_t(x)] != want;
        }
    EXPECT_EQ(mismatches, 0);
    (void)L;
}

TEST(PixelDetectTest, CardsThatCannotBeConvertedFail) {
    const Pattern p = Faults();
    // Each row breaks one rule. Split 5 needs 4 parts but 64 / 32 gives 2 columns; at scan 1 a
    // module takes 512 bits, so 17 columns make 8704, past 8192.
    struct SCase {
        const char* name;
        SCard card;
        int w, h, lineDir;
    } cases[] = {
        {"module width 0", {0, 16, 8, 0, 0}, 64, 32, 0},
        {"scan 0", {32, 16, 0, 0, 0}, 64, 32, 0},
        {"split 2", {32, 16, 8, 2, 0}, 64, 32, 0},
        {"line direction 1", {32, 16, 8, 0, 0}, 64, 32, 1},
        {"columns not divisible", {32, 16, 8, 5, 0}, 64, 32, 0},
        {"raw row past 8192", {32, 16, 1, 0, 0}, 32 * 17, 16, 0},
        {"negative width", {32, 16, 8, 0, 0}, -64, 32, 0},
        // L = 64; L + V past 16 bits would wrap to 28.
        {"void points past the 16-bit scan length", {32, 16, 8, 0, 65500}, 256, 32, 0},
    };
    for (const auto& c : cases) {
        CHWParamReceiver set;
        CHWParamRcvGeneral& g = *set.GetParamGeneral();
        Configure(g, c.card);
        g.SetLineDir(c.lineDir);
        // A fixed size that covers the largest card in the table, 544 x 16; w x h would not work
        // for the negative width.
        std::vector<uint8_t> part(64 * 32 + 32 * 17 * 16, 0);
        int asked = 0;
        auto ask = [&](uint8_t, uint8_t, uint16_t, uint8_t, std::vector<uint8_t>&) {
            ++asked;
            return S_OK;
        };
        EXPECT_EQ(zk4::ConvertCardPixels(g, c.w, c.h, ask, part.data()), E_FAIL) << c.name;
        // The settings must be refused before the card is asked anything.
        EXPECT_EQ(asked, 0) << c.name;
    }
    // An entry outside the raw rows leaves its pixel 0.
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    Configure(g, SCard{16, 16, 4, 0, 0});
    g.SetPixelSequence(0, SPixelSequence{9, 0});
    g.SetPixelSequence(1, SPixelSequence{0, 5000});
    SRun run = Convert(g, 16, 16, [](int, int, int, int) { return true; });
    EXPECT_EQ(run.part[0], 0);
    EXPECT_EQ(run.part[1], 0);
    EXPECT_EQ(run.part[2], 7);
}

// A 1024 x 1024 card of 32 x 16 modules at scan 32: 1 MB of raw rows.
TEST(PixelDetectTest, LargeCardConvertsWhole) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    Configure(g, SCard{32, 16, 32, 0, 0});
    const Pattern p = Faults();
    SRun run = Convert(g, 1024, 1024, p);
    // 3 passes x 64 module rows x 32 scan lines, 6144 in all.
    EXPECT_EQ(run.requests, 3 * 64 * 32);
    const int L = 16;
    int mismatches = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const int col = x / 32, u = x % 32, r = y / 16, v = y % 16;
            const int i = v * 32 + u;
            const int q = i % 32, o = i / 32 + col * L;
            // Rows run to 63 while Configure sets 16 swap entries, so the output is looked up
            // rather than assumed equal to the row.
            const int out = g.FindOutputAddress(r);
            const int want = Bit(p, out, q, 0, o) | Bit(p, out, q, 1, o) << 1 | Bit(p, out, q, 2, o) << 2;
            mismatches += run.part[size_t(y) * 1024 + size_t(x)] != want;
        }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
