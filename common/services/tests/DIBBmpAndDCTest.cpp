/*
 * Checks a bitmap whose pixel memory and QPainter work on the same bytes. Create lays out the
 * memory from a size or a header, GetDC draws into it, and the tests compare raw bytes with what
 * was drawn. The sign of the header's height decides whether memory row 0 is the top or the bottom
 * of the picture. Refused sizes leave the object empty, and Destroy returns it to that state,
 * ready for another Create.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "zk4common/DIBBmpAndDC.h"

namespace {

// Rows of memory in which any byte of a 32-bit pixel is set.
std::vector<int> RowsTouched(const CDIBBmpAndDC& dib) {
    std::vector<int> rows;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        const uint8_t* row = dib.GetBmpBits() + size_t(y) * size_t(dib.GetStride());
        // The scan covers the whole stride, so stray writes into row padding would count too.
        // Leaving at the first set byte lists a row only once.
        for (int x = 0; x < dib.GetStride(); ++x)
            if (row[x]) {
                rows.push_back(y);
                break;
            }
    }
    return rows;
}

class DIBBmpAndDC : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QGuiApplication keeps references to argc and argv, so they have to be static and outlive
        // this function. The application is left alive for the rest of the process, and one that
        // already exists is reused.
        static int argc = 1;
        static char name[] = "dib";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
};

TEST_F(DIBBmpAndDC, TopDownBitmapMemoryIsThePicture) {
    CDIBBmpAndDC dib;
    ASSERT_EQ(dib.Create(nullptr, 640, 480), 1);
    EXPECT_EQ(dib.GetBmpHeader().biSize, 40u);
    // Create with a width and height makes a top-down bitmap, which the header marks by a negative
    // height.
    EXPECT_EQ(dib.GetBmpHeader().biHeight, -480);
    EXPECT_EQ(dib.GetBmpHeader().biBitCount, 32);
    EXPECT_EQ(dib.GetWidth(), 640);
    EXPECT_EQ(dib.GetHeight(), 480);
    EXPECT_EQ(dib.GetStride(), 640 * 4);
    // Every byte is ours to write (the sanitizers see a short buffer).
    std::memset(dib.GetBmpBits(), 0, 640 * 480 * 4);

    QPainter* p = dib.GetDC();
    ASSERT_NE(p, nullptr);
    p->setPen(QColor(10, 20, 30));
    p->drawLine(0, 0, 639, 0);
    p->fillRect(5, 100, 1, 1, QColor(200, 100, 50));
    EXPECT_EQ(RowsTouched(dib), (std::vector<int>{0, 100}));
    const uint8_t* px = dib.GetBmpBits();
    EXPECT_EQ(px[0], 30);  // B, G, R, A
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
    EXPECT_EQ(px[3], 255);
    // Row 100, pixel 5, at four bytes a pixel.
    const uint8_t* dot = dib.GetBmpBits() + 100 * dib.GetStride() + 5 * 4;
    EXPECT_EQ(dot[0], 50);
    EXPECT_EQ(dot[2], 200);

    // Memory written directly is what the bitmap shows.
    uint8_t* last = dib.GetBmpBits() + 479 * dib.GetStride() + 639 * 4;
    last[0] = 1, last[1] = 2, last[2] = 3, last[3] = 255;
    EXPECT_EQ(dib.GetBitmap()->pixel(639, 479), qRgba(3, 2, 1, 255));
}

TEST_F(DIBBmpAndDC, BottomUpBitmapKeepsRowZeroAtTheBottom) {
    BITMAPINFOHEADER info;
    info.biSize = 40;
    info.biWidth = 640;
    // A positive height means bottom-up: picture row y lies in memory row 479 - y.
    info.biHeight = 480;
    info.biPlanes = 1;
    info.biBitCount = 32;
    CDIBBmpAndDC dib;
    ASSERT_EQ(dib.Create(nullptr, &info), 1);
    EXPECT_EQ(dib.GetBmpHeader(), info);
    dib.GetDC()->setPen(Qt::white);
    dib.GetDC()->drawLine(0, 0, 639, 0);
    dib.GetDC()->fillRect(0, 479, 1, 1, Qt::red);
    EXPECT_EQ(RowsTouched(dib), (std::vector<int>{0, 479}));
    // Byte offset 100 * 4 is a pixel well away from the dot, so it tests the line alone.
    EXPECT_EQ(dib.GetBmpBits()[479 * dib.GetStride() + 100 * 4], 255);  // the line: the last memory row
    EXPECT_EQ(dib.GetBmpBits()[2], 255);                                // the red dot: memory row 0
    // Blue is 0 here, which tells the red dot from the white line.
    EXPECT_EQ(dib.GetBmpBits()[0], 0);

    // 24-bit rows are padded to 4 bytes.
    info.biWidth = 3;
    info.biHeight = -2;
    info.biBitCount = 24;
    CDIBBmpAndDC small;
    ASSERT_EQ(small.Create(nullptr, &info), 1);
    // Three pixels of three bytes make 9, rounded up to 12.
    EXPECT_EQ(small.GetStride(), 12);
    small.GetDC()->fillRect(2, 1, 1, 1, QColor(7, 8, 9));
    // The height is -2, so picture row 1 is also memory row 1: 12 bytes down, then two pixels of
    // three bytes.
    const uint8_t* px = small.GetBmpBits() + 12 + 2 * 3;
    EXPECT_EQ(px[0], 9);
    EXPECT_EQ(px[1], 8);
    EXPECT_EQ(px[2], 7);
}

TEST_F(DIBBmpAndDC, RefusedSizesAndDestroy) {
    CDIBBmpAndDC empty;
    empty.Destroy();
    EXPECT_EQ(empty.GetBmpBits(), nullptr);
    EXPECT_EQ(empty.GetDC(), nullptr);
    EXPECT_EQ(empty.GetBmpHeader(), BITMAPINFOHEADER{});

    // A negative height is refused here, although a header may carry one. 40000 by 10 is a small
    // area, so the width alone rules it out; 20000 by 20000 would take 1.6 billion bytes, and
    // INT32_MIN has no positive counterpart in 32 bits.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}, std::pair{10, -5},
                        std::pair{40000, 10}, std::pair{20000, 20000}, std::pair{INT32_MIN, INT32_MIN}}) {
        CDIBBmpAndDC dib;
        EXPECT_EQ(dib.Create(nullptr, w, h), 0) << w << "x" << h;
        EXPECT_EQ(dib.GetBmpBits(), nullptr);
        EXPECT_EQ(dib.GetDC(), nullptr);
    }
    BITMAPINFOHEADER info;
    info.biWidth = 4;
    info.biHeight = 4;
    info.biPlanes = 1;
    info.biBitCount = 8;
    CDIBBmpAndDC dib;
    EXPECT_EQ(dib.Create(nullptr, &info), 0);
    EXPECT_EQ(dib.Create(nullptr, nullptr), 0);

    // The object that just refused two headers is used again, so a refusal must not spoil it. The
    // second Destroy has nothing left to release.
    ASSERT_EQ(dib.Create(nullptr, 16, 16), 1);
    dib.Destroy();
    dib.Destroy();
    EXPECT_EQ(dib.GetBmpBits(), nullptr);
    EXPECT_EQ(dib.GetBitmap(), nullptr);
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.GetHeight(), 0);
    // Usable again after Destroy.
    EXPECT_EQ(dib.Create(nullptr, 8, 8), 1);
}

}  // namespace
