/*
 * Checks how a picture becomes card data: the frame is turned to the line direction, cut into one
 * image per card, and held back when too many pages wait. It also checks that no writer is created
 * for a screen with unusable cards. Pixels enter as 32-bit words and leave the splitter as three
 * bytes each, the fourth being dropped. The splitter must be given the buffer size and the cards
 * by Init before Split, and a second Init replaces the first layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SendQueue.h"
#include "StorageImage.h"
#include "StorageWriter.h"
#include "zk4common/AllotypeSender.h"
#include "zk4common/RcvCardsInfo.h"

namespace {

using namespace lt::storage;

// The default is a card with 32 MiB of storage in 2048-byte pages and 128 KiB erase blocks, so a
// case spells out only the value it is about.
CRcvCardInfo Card(int index, int x, int y, int w, int h, uint32_t page = 2048, uint32_t flash = 32u << 20,
                  uint32_t erase = 131072) {
    CRcvCardInfo c;
    c.SetIndex(index);
    c.SetX(x);
    c.SetY(y);
    c.SetWidth(w);
    c.SetHeight(h);
    c.SetPageSize(page);
    c.SetSectionSize(erase);
    c.SetTotalSize(flash);
    return c;
}

TEST(Image, TheLineDirectionTurnsTheFrame) {
    // A 3 x 2 frame: pixel value 10 * row + column.
    const uint32_t frame[] = {0, 1, 2, 10, 11, 12};
    struct SCase {
        int direction;
        std::vector<uint32_t> out;
    };
    const SCase cases[] = {
        {0, {0, 1, 2, 10, 11, 12}},
        {1, {12, 11, 10, 2, 1, 0}},
        // 2 wide, 3 high: row i is column i read bottom-up.
        {2, {10, 0, 11, 1, 12, 2}},
        // row i is column 2 - i read top-down.
        {3, {2, 12, 1, 11, 0, 10}},
    };
    for (const SCase& c : cases) {
        // No expected value equals the fill, so a pixel that OrientFrame leaves unwritten shows up
        // as a mismatch.
        std::vector<uint32_t> out(6, 0xFFFFFFFF);
        OrientFrame(frame, 3, 2, c.direction, out.data());
        EXPECT_EQ(out, c.out) << "direction " << c.direction;
    }
}

TEST(Image, CardsAreCutFromTheBufferWithZerosOutsideIt) {
    // 4 x 2 buffer, pixel bytes (column, row, 0x77, 0xFF).
    std::vector<uint32_t> buffer(8);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) buffer[y * 4 + x] = 0xFF770000u | (y << 8) | x;
    CImageSplitter splitter;
    // The second card starts one column left of the buffer, so only its right pixel has data. The
    // third starts at column 4, one past the last, and stays black.
    splitter.Init(4, 2, {Card(0, 2, 1, 3, 2), Card(1, -1, 0, 2, 1), Card(2, 4, 0, 1, 1)});
    splitter.Split(buffer.data(), false, nullptr, 40);
    ASSERT_EQ(splitter.Count(), 3u);
    // Only (2,1) and (3,1) lie inside for the first card.
    EXPECT_EQ(splitter.Image(0).pixels,
              (std::vector<uint8_t>{2, 1, 0x77, 3, 1, 0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Three pixels of three bytes each, without padding at the end of the row.
    EXPECT_EQ(splitter.Image(0).rowBytes, 9u);
    EXPECT_EQ(splitter.Image(0).durationMs, 40u);
    EXPECT_EQ(splitter.Image(1).pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x77}));
    EXPECT_EQ(splitter.Image(2).pixels, (std::vector<uint8_t>{0, 0, 0}));

    // A hollow screen's lit runs move to the right end before the cut.
    CAllotypeSenderRegion region;
    SLine line;
    line.y = 0;
    line.height = 2;
    line.points = {{0, 1}};
    region.Add(line);
    splitter.Init(4, 2, {Card(0, 0, 0, 4, 1)});
    // Row 0 has one lit pixel, at column 0. It lands in column 3, and the unlit columns come out
    // as zeros although the buffer holds data there.
    splitter.Split(buffer.data(), true, &region, 40);
    EXPECT_EQ(splitter.Image(0).pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x77}));
}

TEST(Image, BackPressureDoublesEvery16PagesAndStopsAt1024Ms) {
    // The values fit 1 << ((waiting - 40) / 16) above 40 pages: 55 gives 1 << 0 = 1, 56 gives 1 <<
    // 1 = 2 and 200 gives 1 << 10 = 1024. The last case would shift far beyond 32 bits without the
    // cap.
    const std::pair<size_t, uint32_t> cases[] = {{0, 0},      {40, 0},         {41, 1},   {55, 1},
                                                 {56, 2},     {72, 4},         {104, 16}, {200, 1024},
                                                 {216, 1024}, {1u << 20, 1024}};
    for (const auto& [waiting, ms] : cases)
        EXPECT_EQ(CStorageSendQueue::BackPressureMs(waiting), ms) << waiting;
}

TEST(Image, ScreensNoPictureCanBeWrittenToAreRefused) {
    struct SCase {
        const char* name;
        std::vector<CRcvCardInfo> cards;
    };
    // At three bytes a pixel, 10000 x 10000 needs 300,000,000 bytes, more than the 268,435,456 of
    // 256 MB. In the last case one bad card is enough to refuse the whole screen.
    const SCase cases[] = {
        {"no card", {}},
        {"page of 3000 bytes", {Card(0, 0, 0, 64, 32, 3000)}},
        {"page of 1024 bytes", {Card(0, 0, 0, 64, 32, 1024)}},
        {"erase block 0", {Card(0, 0, 0, 64, 32, 2048, 32u << 20, 0)}},
        {"0 x 5 card", {Card(0, 0, 0, 0, 5)}},
        {"5 x -1 card", {Card(0, 0, 0, 5, -1)}},
        {"no flash", {Card(0, 0, 0, 64, 32, 2048, 0)}},
        {"10000 x 10000 on 256 MB", {Card(0, 0, 0, 10000, 10000, 4096, 256u << 20)}},
        {"a good card and a bad one", {Card(0, 0, 0, 64, 32), Card(1, 64, 0, 64, 32, 2048, 32u << 20, 0)}},
    };
    for (const SCase& c : cases) {
        CScrnInfo screen;
        screen.SetWidth(128);
        screen.SetHeight(64);
        for (const CRcvCardInfo& card : c.cards) screen.AddRcvCardInfo(new CRcvCardInfo(card));
        // A non-null start value proves that a refusal also clears the output pointer. It is only
        // compared, never dereferenced.
        IStorageWriter* writer = reinterpret_cast<IStorageWriter*>(uintptr_t(1));
        EXPECT_EQ(CreateStorageWriter(&screen, nullptr, 0, 0, 255, &writer), E_FAIL) << c.name;
        EXPECT_EQ(writer, nullptr) << c.name;
    }
    IStorageWriter* writer = nullptr;
    EXPECT_EQ(CreateStorageWriter(nullptr, nullptr, 0, 0, 255, &writer), E_FAIL);
}

}  // namespace
