// The calibration show source: areas and the logo on the canvas, sizes
// refused, and a reader on another thread that never sees a half-filled
// canvas.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ShowSource.h"

namespace lt::huetune::test {
namespace {

// A copy of the canvas, row by row, that stays valid after the frame is unlocked. At does no range
// check, and pixels is empty when the source has no canvas.
struct SCanvas {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

SCanvas Read(CHueTuneShowSource& source) {
    SCanvas c;
    const uint8_t* bytes = nullptr;
    // Size and pixels are read under one lock so that they belong to the same canvas.
    EXPECT_EQ(source.LockFrame(&bytes), S_OK);
    c.width = source.GetWidth();
    c.height = source.GetHeight();
    if (bytes) {
        const auto* p = reinterpret_cast<const uint32_t*>(bytes);
        c.pixels.assign(p, p + size_t(c.width) * size_t(c.height));
    }
    source.UnlockFrame();
    return c;
}

// Pixels set in the rectangle [x0, x1) x [y0, y1) and nowhere else.
bool OnlyInside(const SCanvas& c, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // The ends are exclusive, so with 0, 0, 0, 0 no pixel is inside and the whole canvas
            // has to be 0.
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (c.At(x, y) != (inside ? colour : 0u)) return false;
        }
    return true;
}

// The source draws with QPainter on images alone: no application needed.
class ShowSource : public ::testing::Test {};

TEST_F(ShowSource, AreasAreClippedToTheCanvas) {
    CHueTuneShowSource source;
    ASSERT_EQ(source.SetSize(64, 32), S_OK);
    // Areas are cut at the canvas edges: x -5 with width 10 colours 0 to 4. The last two rows test
    // the sums: INT32_MAX - 1 + INT32_MAX does not fit 32 bits, while INT32_MIN + INT32_MAX is -1
    // and so ends left of the canvas.
    struct Case {
        int x, y, w, h;
        int x0, y0, x1, y1;  // what is coloured
    } cases[] = {
        {10, 20, 5, 2, 10, 20, 15, 22},
        {60, 28, 10, 10, 60, 28, 64, 32},
        {-5, -5, 10, 10, 0, 0, 5, 5},
        {70, 0, 4, 4, 0, 0, 0, 0},
        {0, 0, -3, 4, 0, 0, 0, 0},
        {INT32_MAX - 1, 0, INT32_MAX, 1, 0, 0, 0, 0},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The white fill makes the check stricter: SetAreaColor must also clear everything outside
        // its area to 0.
        source.FillAll(0xFFFFFFFF);
        ASSERT_EQ(source.SetAreaColor(0xFF00FF00, c.x, c.y, c.w, c.h), S_OK);
        EXPECT_TRUE(OnlyInside(Read(source), c.x0, c.y0, c.x1, c.y1, 0xFF00FF00)) << c.x << "," << c.y;
        EXPECT_EQ(source.GetShowState(), 0);
    }
    // Through the interface as the main program's commands reach it.
    IShowSource& shown = source;
    ASSERT_EQ(shown.FillRect(0xFFFF0000, 1, 1, 2, 2), S_OK);
    EXPECT_TRUE(OnlyInside(Read(source), 1, 1, 3, 3, 0xFFFF0000));
}

TEST_F(ShowSource, SizesOutsideTheLimitsKeepTheCanvas) {
    CHueTuneShowSource source;
    // Starts as a non-null address, so the null seen below can only have been written by
    // LockFrame.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&source);
    ASSERT_EQ(source.LockFrame(&bytes), S_OK);
    EXPECT_EQ(bytes, nullptr) << "no canvas before a size";
    source.UnlockFrame();
    EXPECT_EQ(source.ShowLogo(0, 0, 60, 60), S_OK);
    EXPECT_EQ(source.GetWidth(), 0);

    ASSERT_EQ(source.SetSize(8, 4), S_OK);
    source.FillAll(0xFF123456);
    // The limit is 16384 * 16384 pixels in all, not a length per side. 16385 * 16384 is 16384 over
    // it, and 65536 * 65536 is 2^32, which would become 0 if multiplied in 32 bits.
    for (auto [w, h] : {std::pair{0, 5}, {16385 * 16384, 1}, {-1, 4}, {4, -1}, {65536, 65536}})
        EXPECT_EQ(source.SetSize(w, h), HRESULT(0xE0830002)) << w << "x" << h;
    EXPECT_EQ(source.SetSize(16384 * 16384 + 1, 1), HRESULT(0xE0830002));
    const SCanvas kept = Read(source);
    EXPECT_EQ(kept.width, 8);
    EXPECT_EQ(kept.height, 4);
    EXPECT_EQ(kept.At(7, 3), 0xFF123456u);
    // A long, thin canvas within the area is taken.
    EXPECT_EQ(source.SetSize(16385, 1), S_OK);
    EXPECT_EQ(source.GetWidth(), 16385);
}

TEST_F(ShowSource, TheLogoSitsCentredInAWhiteFrame) {
    CHueTuneShowSource source;
    ASSERT_EQ(source.SetSize(64, 64), S_OK);
    source.FillAll(0xFF777777);
    ASSERT_EQ(source.ShowLogo(0, 0, 60, 60), S_OK);
    const SCanvas c = Read(source);
    const QImage& logo = source.Logo();
    ASSERT_EQ(logo.width(), 49);
    // The 49-pixel logo in a 60-pixel square starts at (60 - 49) / 2 = 5, rounded down, and ends
    // at 53. The gap up to the frame and everything outside the square must be 0, so the earlier
    // grey fill has to be gone.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t want = 0;
            const bool frame = (x == 0 || x == 59 || y == 0 || y == 59) && x < 60 && y < 60;
            if (frame)
                want = 0xFFFFFFFF;
            else if (x >= 5 && x < 54 && y >= 5 && y < 54)
                want = logo.pixel(x - 5, y - 5);
            ASSERT_EQ(c.At(x, y), want) << x << "," << y;
        }
    // The logo: black corners, the three colours in the disc.
    EXPECT_EQ(logo.pixel(0, 0), 0xFF000000u);
    bool red = false, green = false, blue = false;
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 49; ++x) {
            red |= logo.pixel(x, y) == 0xFFFF0000u;
            green |= logo.pixel(x, y) == 0xFF00FF00u;
            blue |= logo.pixel(x, y) == 0xFF0000FFu;
        }
    EXPECT_TRUE(red && green && blue);

    // Partly outside: only what lies on the canvas, frame included.
    ASSERT_EQ(source.ShowLogo(-5, -5, 10, 10), S_OK);
    // The square runs from -5 to 4, so only its right and bottom frame edges reach the canvas, and
    // (5, 5) lies just outside it.
    const SCanvas cut = Read(source);
    EXPECT_EQ(cut.At(4, 0), 0xFFFFFFFFu) << "the frame's right edge at x 4";
    EXPECT_EQ(cut.At(0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(cut.At(5, 5), 0u);
    ASSERT_EQ(source.ShowLogo(60, 60, 10, 10), S_OK);
    EXPECT_EQ(Read(source).At(60, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Read(source).At(59, 59), 0u);
}

TEST_F(ShowSource, AReaderSeesOnlyWholeCanvases) {
    CHueTuneShowSource source;
    // The reader uses the pointer unchecked and assumes 256 x 128 pixels of one colour, so the
    // size and a first fill come before the thread starts.
    ASSERT_EQ(source.SetSize(256, 128), S_OK);
    source.FillAll(0xFF0000FF);
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0}, reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            const uint8_t* bytes = nullptr;
            source.LockFrame(&bytes);
            const auto* p = reinterpret_cast<const uint32_t*>(bytes);
            const uint32_t first = p[0];
            // Each fill is one colour, so a pixel that differs from the first means a half-filled
            // canvas; the break counts it once.
            for (size_t i = 0; i < 256u * 128u; ++i)
                if (p[i] != first) {
                    ++mixed;
                    break;
                }
            source.UnlockFrame();
            ++reads;
        }
    });
    for (int i = 0; i < 1000; ++i) source.FillAll(i % 2 ? 0xFFFF0000 : 0xFF00FF00);
    while (reads.load() < 10) std::this_thread::yield();
    // Set only after ten reads, so the zero below cannot come from a reader that hardly ran. The
    // join must come before the thread object is destroyed, or std::terminate is called.
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
}  // namespace lt::huetune::test
