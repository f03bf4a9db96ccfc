// The writer against the fake card's storage over a veth pair: the pages
// are read back from what the card took.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <vector>

#include "LibraryState.h"
#include "StorageWaits.h"
#include "StorageWriter.h"
#include "lt/endian.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/AllotypeSender.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"

namespace {

using namespace lt::storage;
using Bytes = std::vector<uint8_t>;
using lt::test::CFakeCardStorage;

// Built on the first call and shared by the tests after it, since a process may hold one
// application object. argc and argv are static because Qt keeps referring to them.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "Zk4Storage_net_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A receiving card's rectangle in the screen's pixels, before the offsets given to Create are
// added.
struct SCardSpec {
    int x, y, width, height;
    uint32_t page = 2048;
    int index = -1;  // the position in the list unless set
};

// Screen pixel (x, y) carries blue x, green y, red x ^ y and a fourth byte
// the image must drop.
Bytes Pattern(int width, int height) {
    Bytes frame(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &frame[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // The screens that use this pattern are at most 128 pixels wide and 64 high, so
            // nothing wraps at 256 and blue and green alone name the source pixel. A pixel taken
            // from the wrong place shows up as a wrong value.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = 0xEE;
        }
    return frame;
}

// Filler is told from other frames by bytes 6 to 11. The length check keeps memcmp inside a short
// frame.
bool IsFiller(const lt::test::CFakeReceivingCard::SFrame& f) {
    static const uint8_t kFiller[6] = {0x66, 0x55, 0x44, 0x33, 0x22, 0x22};
    return f.bytes.size() >= 12 && std::memcmp(&f.bytes[6], kFiller, 6) == 0;
}

// Joins a screen, a writer and the fake card's storage. A test calls MakeScreen, then Create, then
// drives m_writer by hand or through Record, and reads the result with Pages. A test that records
// more than once clears m_over in between, or the old end message would satisfy the next wait.
class Writer : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        App();
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Cuts the waits to a twentieth so that the tests run fast; those that depend on real
        // times set 100 again.
        SetWaitPercent(5);
        SpeedIndex() = 4;
        // The engine starts only with a screen; the writer sends no pictures.
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        // Collects the code of each end message: 0 after a full recording, 1 when pages could not
        // be written.
        lt::MessageBus::Listen(&m_window, [this](uint32_t message, uintptr_t w, intptr_t) {
            if (message == kMsgStorageSendOver) m_over.push_back(int(w));
            return intptr_t(0);
        });
    }
    void TearDown() override {
        // The writer is released while the link it sends through still exists; the base TearDown
        // comes last.
        m_writer = nullptr;
        // The wait percentage and the speed are shared settings, so they are put back for the next
        // test.
        SetWaitPercent(100);
        SpeedIndex() = 4;
        CardLinkTest::TearDown();
    }

    // Directions are 0 for straight, 1 for reversed, 2 for clockwise and 3 for counter-clockwise.
    // The call replaces the previous screen, so a writer made from that one should be released
    // first.
    void MakeScreen(int width, int height, const std::vector<SCardSpec>& cards, int direction = 0) {
        m_screen = std::make_unique<CScrnInfo>();
        m_screen->SetWidth(width);
        m_screen->SetHeight(height);
        m_screen->SetLineDirection(direction);
        // An easily recognised value: it comes back as bytes 2 and 3 of the header page, 0x12 and
        // 0x34.
        m_screen->SetScrnMaxInLineDir(0x1234);
        for (size_t i = 0; i < cards.size(); ++i) {
            auto* c = new CRcvCardInfo;
            c->SetIndex(cards[i].index >= 0 ? cards[i].index : int(i));
            c->SetX(cards[i].x);
            c->SetY(cards[i].y);
            c->SetWidth(cards[i].width);
            c->SetHeight(cards[i].height);
            c->SetPageSize(cards[i].page);
            // One section is 64 pages of 2048 bytes, or 16 pictures of a 64 x 32 card; the
            // expected erase counts rest on this.
            c->SetSectionSize(131072);
            c->SetTotalSize(32u << 20);
            m_screen->AddRcvCardInfo(c);
        }
        // The fake answers for as many cards as the screen lists. A test that wants a slow or
        // failing erase must set it after this call, which would otherwise replace it.
        m_storage.ReportEraseState(m_card, int(cards.size()));
    }
    HRESULT Create(int right = 0, int down = 0) {
        return CreateStorageWriter(m_screen.get(), &m_window, right, down, 255, m_writer.Put());
    }
    // The pages a card took: n pages of length from page first on.
    Bytes Pages(int card, int first, int n, uint32_t length) {
        // The card stores a page in parts of 1024 bytes keyed by address, and this joins them
        // again. Pages(0, 5, 4, 2048), for example, reads the eight parts from 10240 up to 18432.
        auto written = m_storage.Written(card);
        Bytes out;
        for (uint64_t at = uint64_t(first) * length; at < uint64_t(first + n) * length; at += 1024) {
            auto it = written.find(uint32_t(at));
            if (it == written.end()) {
                ADD_FAILURE() << "card " << card << " has nothing at " << at;
                // A missing part is reported and filled with 0xCC, so the result keeps its full
                // length and callers can still index into it.
                out.insert(out.end(), 1024, 0xCC);
            } else {
                out.insert(out.end(), it->second.begin(), it->second.end());
            }
        }
        return out;
    }
    bool WaitOver(int ms = 10000) {
        return lt::test::WaitFor([&] { return !m_over.empty(); }, ms);
    }
    // The whole recording: Begin, frames, End, and the end message.
    void Record(const std::vector<Bytes>& frames, uint32_t durationMs = 40) {
        // A failed ASSERT leaves only this function, so callers wrap Record in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(m_writer->Begin(uint32_t(frames.size())), S_OK);
        for (const Bytes& f : frames) ASSERT_EQ(m_writer->Frame(f.data(), f.size(), 0, durationMs), S_OK);
        ASSERT_EQ(m_writer->End(), S_OK);
        ASSERT_TRUE(WaitOver());
        EXPECT_EQ(m_over, std::vector<int>{0});
        // The card's capture may lag behind the last write.
        lt::test::Pump(200);
    }

    QObject m_window;
    std::vector<int> m_over;
    std::unique_ptr<CScrnInfo> m_screen;
    // Declared after m_screen and m_window, so it is destroyed before the screen and the window it
    // was given.
    lt::ComPtr<IStorageWriter> m_writer;
    CFakeCardStorage m_storage{m_card};
};

// The expected picture of a card: the header four times, then the pixels
// the source gives for each card pixel, then zeros to B.
Bytes Picture(const SCardSpec& card, uint64_t pictureBytes, uint32_t durationMs,
              const std::function<const uint8_t*(int x, int y)>& source) {
    Bytes out(pictureBytes, 0);
    uint8_t head[32] = {};
    lt::WriteBE16(head, 1);
    // Bytes in one row of the card: 64 pixels give 192, or 0xC0.
    lt::WriteBE32(head + 2, uint32_t(card.width * 3));
    lt::WriteBE32(head + 6, durationMs);
    unsigned sum = 0;
    // The checksum is the low byte of the sum of the ten bytes set above. For 64 pixels and 40 ms
    // it is 0x01 + 0xC0 + 0x28 = 0xE9.
    for (int i = 0; i < 10; ++i) sum += head[i];
    head[31] = uint8_t(sum);
    // The copies start at 0, 32, 64 and 96, so the pixels begin at 128.
    for (int k = 0; k < 4; ++k) std::memcpy(&out[size_t(32 * k)], head, 32);
    size_t at = 128;
    // The position moves on by three bytes even where the source gives null, so a pixel outside
    // the frame stays black and the later ones keep their places. Three bytes are copied, which
    // drops the fourth of the frame's pixel.
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width; ++x, at += 3)
            if (const uint8_t* p = source(card.x + x, card.y + y)) std::memcpy(&out[at], p, 3);
    return out;
}

// Records each case through the writer and compares the card's pages with pictures built here by
// separate arithmetic. The cases cover page size, clipping, offsets, the four directions and
// hollow screens.
TEST_F(Writer, PicturesAndHeaderPagesReadBackFromTheCards) {
    struct SCase {
        const char* name;
        int width, height, direction;
        std::vector<SCardSpec> cards;
        int frames;
        int right = 0, down = 0;
        bool hollow = false;
    };
    // Sizes are chosen around the page limits. A 32 x 20 card needs 1920 + 128 = 2048 bytes,
    // exactly one page with no padding, while 64 x 32 needs 6144 + 128 = 6272 and is padded to
    // 8192.
    const SCase cases[] = {
        {"64 x 32, four pages a picture", 64, 32, 0, {{0, 0, 64, 32}}, 2},
        {"32 x 20 fills its one page", 32, 20, 0, {{0, 0, 32, 20}}, 2},
        {"4096-byte pages", 64, 32, 0, {{0, 0, 64, 32, 4096}}, 3},
        {"partly and wholly outside", 64, 32, 0, {{48, 8, 32, 32}, {100, 0, 16, 16}}, 1},
        {"offsets move every card", 64, 32, 0, {{0, 0, 32, 16}, {32, 16, 32, 16}}, 1, -8, 4},
        {"reversed", 32, 16, 1, {{0, 0, 32, 16}}, 1},
        {"clockwise", 128, 64, 2, {{0, 0, 64, 128}}, 1},
        {"counter-clockwise", 128, 64, 3, {{0, 0, 64, 64}, {0, 64, 64, 64}}, 1},
        {"hollow", 64, 32, 0, {{0, 0, 64, 32}}, 1, 0, 0, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_over.clear();
        MakeScreen(c.width, c.height, c.cards, c.direction);
        if (c.hollow) {
            // Columns 0-15 of every row carry LEDs.
            SLine line;
            line.y = 0;
            line.height = c.height;
            // Describes the lit columns of one line; with the line's height set to the full screen
            // it stands for every row.
            line.points = {{0, 16}};
            m_screen->GetSenderRegion()->Add(line);
            m_screen->SetIsNeedHollow(1);
        }
        ASSERT_EQ(Create(c.right, c.down), S_OK);
        std::vector<Bytes> frames;
        for (int f = 0; f < c.frames; ++f) {
            frames.push_back(Pattern(c.width, c.height));
            // The fourth byte is filled with the frame's number; it must not turn up in the stored
            // picture.
            for (size_t k = 3; k < frames.back().size(); k += 4) frames.back()[k] = uint8_t(f);
        }
        // Frames differ by their blue byte from the second on.
        for (int f = 1; f < c.frames; ++f)
            for (size_t k = 0; k < frames[size_t(f)].size(); k += 4)
                frames[size_t(f)][k] ^= uint8_t(0x80 * f);
        ASSERT_NO_FATAL_FAILURE(Record(frames));

        const int w = c.width, h = c.height;
        for (size_t i = 0; i < c.cards.size(); ++i) {
            SCardSpec card = c.cards[i];
            // The offsets move the card over the screen, so the expected picture is taken from the
            // shifted rectangle. With -8 and 4, a card at (0, 0) reads from x = -8 and its first
            // eight columns are black.
            card.x += c.right;
            card.y += c.down;
            const uint32_t P = card.page;
            const uint64_t S = uint64_t(card.width) * uint64_t(card.height) * 3;
            // Rounds header and pixels up to whole pages: 6272 bytes become 8192, which is four
            // pages of 2048 or two of 4096.
            const uint64_t B = (S + 128 + P - 1) / P * P;
            const int pages = int(B / P);
            for (int f = 0; f < c.frames; ++f) {
                const Bytes& frame = frames[size_t(f)];
                auto pixel = [&](int fx, int fy) {
                    return &frame[(size_t(fy) * size_t(w) + size_t(fx)) * 4];
                };
                // Where buffer pixel (x, y) comes from in the frame.
                auto source = [&](int x, int y) -> const uint8_t* {
                    // A quarter turn swaps the sides, so a 128 x 64 frame fills a buffer 64 wide
                    // and 128 high.
                    const int bw = (c.direction >= 2) ? h : w, bh = (c.direction >= 2) ? w : h;
                    if (x < 0 || y < 0 || x >= bw || y >= bh) return nullptr;
                    switch (c.direction) {
                        case 1: {
                            // Counts pixels back from the last one, a half turn: in a 32 x 16
                            // frame buffer pixel (0, 0) gives k = 511, which is frame pixel (31,
                            // 15).
                            const int k = w * h - 1 - (y * w + x);
                            return pixel(k % w, k / w);
                        }
                        case 2:
                            // The buffer's top left comes from the frame's bottom left: with h =
                            // 64, (0, 0) reads frame pixel (0, 63).
                            return pixel(y, h - 1 - x);
                        case 3:
                            // The buffer's top left comes from the frame's top right: with w =
                            // 128, (0, 0) reads frame pixel (127, 0).
                            return pixel(w - 1 - y, x);
                        default:
                            // The 16 lit columns are moved to the right edge. At width 64, buffer
                            // column 48 shows frame column 0, column 63 shows column 15, and those
                            // left of 48 are black.
                            if (c.hollow) return x >= w - 16 ? pixel(x - (w - 16), y) : nullptr;
                            return pixel(x, y);
                    }
                };
                // Page 0 is the header, so with four pages a picture, picture 0 starts at page 1
                // and picture 1 at page 5.
                EXPECT_EQ(Pages(int(i), 1 + f * pages, pages, P), Picture(card, B, 40, source))
                    << "card " << i << " picture " << f;
            }
            // The header page: its 256-byte block over the whole page.
            const Bytes header = Pages(int(i), 0, 1, P);
            // The block holds the card's height at bytes 4 and 5, the picture count at 7, the
            // padded picture size at 11 and a checksum in its last byte; the rest stays zero.
            Bytes block(256, 0);
            const uint8_t start[] = {0x00, 0x01, 0x12, 0x34, uint8_t(card.height >> 8), uint8_t(card.height),
                                     0x00};
            std::copy(std::begin(start), std::end(start), block.begin());
            lt::WriteBE32(&block[7], uint32_t(c.frames));
            lt::WriteBE32(&block[11], uint32_t(B));
            unsigned sum = 0;
            for (int k = 0; k < 255; ++k) sum += block[size_t(k)];
            block[255] = uint8_t(sum);
            // The same block is repeated to the end of the page, eight times in 2048 bytes and
            // sixteen in 4096.
            for (uint32_t at = 0; at < P; at += 256)
                EXPECT_EQ(Bytes(header.begin() + at, header.begin() + at + 256), block)
                    << "card " << i << " at " << at;
        }
        // Released here because the next MakeScreen destroys the screen this writer was given.
        m_writer = nullptr;
    }
}

// Checks against bytes written out by hand, so a mistake shared by the writer and the Picture
// helper would still be noticed.
TEST_F(Writer, TheBytesOfThePartsExamples) {
    // 64 x 32 at 2048-byte pages: pictures on pages 1-4 and 5-8, each
    // ending in 1,920 zeros; header 00 01 00 00 00 C0 00 00 00 28 ... E9.
    MakeScreen(64, 32, {{0, 0, 64, 32}});
    ASSERT_EQ(Create(), S_OK);
    const Bytes frame(64 * 32 * 4, 0xFF);
    ASSERT_NO_FATAL_FAILURE(Record({frame, frame, frame}));
    const auto written = m_storage.Written(0);
    // A header page and three pictures of four pages make 13 pages, each stored as two parts: 26.
    EXPECT_EQ(written.size(), size_t(2 * (1 + 3 * 4)));
    for (int picture = 0; picture < 3; ++picture) {
        const Bytes bytes = Pages(0, 1 + 4 * picture, 4, 2048);
        const Bytes head = {0x00, 0x01, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x28};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Bytes(bytes.begin() + 32 * k, bytes.begin() + 32 * k + 10), head);
            EXPECT_EQ(Bytes(bytes.begin() + 32 * k + 10, bytes.begin() + 32 * k + 31), Bytes(21, 0));
            EXPECT_EQ(bytes[size_t(32 * k + 31)], 0xE9);
        }
        // 64 x 32 pixels of three bytes are 6144 bytes; with the 128 before them, 1920 of the 8192
        // are left as zeros.
        EXPECT_EQ(Bytes(bytes.begin() + 128, bytes.begin() + 128 + 6144), Bytes(6144, 0xFF));
        EXPECT_EQ(Bytes(bytes.end() - 1920, bytes.end()), Bytes(1920, 0));
    }
    const Bytes header = Pages(0, 0, 1, 2048);
    // 0x20 is the card's height of 32, 0x03 the number of pictures and 0x2000 the 8192 bytes each
    // one takes.
    const Bytes start = {0x00, 0x01, 0x12, 0x34, 0x00, 0x20, 0x00, 0x00,
                         0x00, 0x00, 0x03, 0x00, 0x00, 0x20, 0x00};
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 15), start);
    EXPECT_EQ(header[255], uint8_t(0x01 + 0x12 + 0x34 + 0x20 + 0x03 + 0x20));
}

TEST_F(Writer, BeginErasesOnePictureMoreThanAnnounced) {
    MakeScreen(128, 64, {{0, 0, 64, 32}, {64, 0, 64, 32}});
    m_storage.ReportEraseState(m_card, 2);
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(m_writer->Begin(0), S_OK);
    ASSERT_EQ(m_writer->Begin(40), S_OK);
    const auto erases = m_storage.Erases();
    ASSERT_EQ(erases.size(), 4u);
    // Each row is card, first block and block count. Begin(40) allows for 41 pictures: 41 x 8192
    // bytes and a 2048-byte header page are 337,920 bytes, which take three blocks of 131,072. One
    // picture and the header fit in one block.
    const int expected[][3] = {{0, 0, 1}, {1, 0, 1}, {0, 0, 3}, {1, 0, 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(erases[i].card, expected[i][0]);
        EXPECT_EQ(erases[i].firstBlock, expected[i][1]);
        EXPECT_EQ(erases[i].blockCount, expected[i][2]);
    }
}

TEST_F(Writer, AnEraseThatNeverEndsHoldsBeginForTheTimeAllowed) {
    // The time itself is measured here, so the shortened waits from SetUp must not apply.
    SetWaitPercent(100);
    MakeScreen(64, 32, {{0, 0, 64, 32}});
    // The -1 makes an erase that never finishes.
    m_storage.ReportEraseState(m_card, 1, -1);
    ASSERT_EQ(Create(), S_OK);
    const int64_t start = lt::MonotonicMs();
    EXPECT_EQ(m_writer->Begin(0), S_OK);  // the last detection answered
    // 500 ms are taken off the measured time, so the limits below allow Begin between 3502 and
    // 4002 ms in all.
    const int64_t held = lt::MonotonicMs() - start - 500;
    EXPECT_GE(held, 3002);
    // The time allowed, a 200 ms pause and one more poll.
    EXPECT_LE(held, 3002 + 200 + 300);
}

TEST_F(Writer, AFailedEraseFailsBegin) {
    MakeScreen(64, 32, {{0, 0, 64, 32}});
    m_storage.ReportEraseState(m_card, 1, 2, true);
    ASSERT_EQ(Create(), S_OK);
    EXPECT_EQ(m_writer->Begin(0), E_FAIL);

    // An erase command that fails ends Begin there: the card after it is not erased.
    MakeScreen(64, 32, {{0, 0, 32, 32}, {32, 0, 32, 32, 2048, 2048}, {0, 0, 8, 8}});
    ASSERT_EQ(Create(), S_OK);
    // The list of erases keeps growing over the test, so the second half counts from here.
    const size_t before = m_storage.Erases().size();
    // Index 2048 of the second card is what the erase command refuses. The first card has had its
    // erase by then, and the third must not get one.
    EXPECT_EQ(m_writer->Begin(0), lt::E_PARAM);
    lt::test::Pump(100);
    const auto erases = m_storage.Erases();
    ASSERT_EQ(erases.size(), before + 1);
    EXPECT_EQ(erases.back().card, 0);
}

// Filler doubles from speed 0 to 1 and again to 2, then stays at 48,448 bytes for 3 and 4.
TEST_F(Writer, FillerEachPassFollowsTheSpeed) {
    const std::pair<int, size_t> cases[] = {{0, 12112}, {1, 24224}, {2, 48448}, {3, 48448}, {4, 48448}};
    for (const auto& [speed, bytes] : cases) {
        SCOPED_TRACE(speed);
        m_over.clear();
        SpeedIndex() = speed;
        MakeScreen(64, 32, {{0, 0, 64, 32}});
        // Drops the frames of earlier cases, which would otherwise be counted as pages and filler
        // of this one.
        m_card.ClearFrames();
        ASSERT_EQ(Create(), S_OK);
        ASSERT_NO_FATAL_FAILURE(Record({Pattern(64, 32), Pattern(64, 32)}));
        m_writer = nullptr;
        // One page a pass for the one card: the filler between two pages is one
        // pass's. A writer that waited for the next page sends whole passes of
        // filler meanwhile, so a slower producer only multiplies the gap.
        std::vector<size_t> between;
        size_t filler = 0;
        bool inPage = false, seenPage = false;
        for (const auto& f : m_card.HostFrames()) {
            if (IsFiller(f)) {
                // The first 12 bytes of a filler frame are not counted, so the totals compare with
                // the table's figures.
                filler += f.bytes.size() - 12;
                inPage = false;
            } else if (f.Type() == 0x30) {
                // A page can arrive as several frames of type 0x30. The first one after filler
                // closes a gap and the others change nothing; filler before the first page has no
                // page ahead of it and is not recorded.
                if (!inPage && seenPage) between.push_back(filler);
                if (!inPage) filler = 0;
                inPage = seenPage = true;
            }
        }
        ASSERT_EQ(between.size(), 8u);  // 9 pages
        for (size_t b : between) EXPECT_EQ(b % bytes, 0u) << b;
        // A slow producer may stretch some gaps to several passes, but at least one must be
        // exactly one pass long.
        EXPECT_EQ(*std::min_element(between.begin(), between.end()), bytes);
    }
}

TEST_F(Writer, AnEmptyQueueSendsFillerAndAnEndWithoutFramesWritesHeaders) {
    MakeScreen(64, 32, {{0, 0, 64, 32}});
    auto fillers = [&] {
        size_t n = 0;
        for (const auto& f : m_card.HostFrames()) n += IsFiller(f);
        return n;
    };
    // Nothing queued yet: the sender idles.
    ASSERT_EQ(Create(), S_OK);
    lt::test::Pump(200);
    EXPECT_EQ(fillers(), 0u);
    // End without Begin or a frame still writes a header page, with a count of 0 and the usual
    // picture size of 8192.
    ASSERT_EQ(m_writer->End(), S_OK);
    ASSERT_TRUE(WaitOver());
    EXPECT_EQ(m_over, std::vector<int>{0});
    lt::test::Pump(200);
    const Bytes header = Pages(0, 0, 1, 2048);
    EXPECT_EQ(lt::ReadBE32(&header[7]), 0u);
    EXPECT_EQ(lt::ReadBE32(&header[11]), 8192u);
    EXPECT_EQ(m_storage.Written(0).size(), 2u);
    m_writer = nullptr;

    // Once the pages of a frame are written, the passes go on with filler alone until End.
    m_over.clear();
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(m_writer->Begin(1), S_OK);
    const Bytes frame = Pattern(64, 32);
    ASSERT_EQ(m_writer->Frame(frame.data(), frame.size(), 0, 40), S_OK);
    // Eight parts are the picture's four pages. The header page is not among them, as it is
    // written after End.
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_storage.Written(0).size() == 8u; }));
    const size_t before = fillers();
    // Growth by more than 100 frames shows that the sender keeps going while it has no page to
    // write.
    EXPECT_TRUE(lt::test::WaitFor([&] { return fillers() > before + 100; }));
    EXPECT_TRUE(m_over.empty());
}

// A release without End waits for the queued pictures to go out, but writes no header page and
// sends no end message. The counts below would be two higher for each card if a header were
// written.
TEST_F(Writer, ReleasingMidRecordingWritesWhatWasQueued) {
    MakeScreen(64, 32, {{0, 0, 64, 32}, {0, 0, 32, 32}});
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(m_writer->Begin(20), S_OK);
    const Bytes frame = Pattern(64, 32);
    for (int f = 0; f < 20; ++f) ASSERT_EQ(m_writer->Frame(frame.data(), frame.size(), 0, 40), S_OK);
    m_writer = nullptr;
    lt::test::Pump(300);
    EXPECT_EQ(m_storage.Written(0).size(), size_t(20 * 4 * 2));  // 4 pages a picture, 2 parts a page
    // The second card needs 3072 + 128 = 3200 bytes a picture, which is two pages.
    EXPECT_EQ(m_storage.Written(1).size(), size_t(20 * 2 * 2));
    EXPECT_TRUE(m_over.empty());
}

TEST_F(Writer, AShortFrameIsRefusedWithNothingQueued) {
    MakeScreen(64, 32, {{0, 0, 64, 32}});
    ASSERT_EQ(Create(), S_OK);
    // One byte less than the 8192 that a 64 x 32 frame of four-byte pixels needs.
    const Bytes frame(64 * 32 * 4 - 1, 0x55);
    EXPECT_EQ(m_writer->Frame(frame.data(), frame.size(), 0, 40), kShortFrame);
    // A null pointer gets the same answer even though the size given is right.
    EXPECT_EQ(m_writer->Frame(nullptr, 64 * 32 * 4, 0, 40), kShortFrame);
    ASSERT_EQ(m_writer->End(), S_OK);
    ASSERT_TRUE(WaitOver());
    lt::test::Pump(200);
    // The header page alone, with no picture counted.
    EXPECT_EQ(m_storage.Written(0).size(), 2u);
    EXPECT_EQ(lt::ReadBE32(&Pages(0, 0, 1, 2048)[7]), 0u);
}

// Removes the network interface with most of the recording still to send. The writer must neither
// hang nor report success: End has to bring its message within 4 s, with code 1.
TEST_F(Writer, ALinkGoneMidRecordingEndsWithPagesNotWritten) {
    SetWaitPercent(100);
    SpeedIndex() = 0;
    MakeScreen(64, 32, {{0, 0, 64, 32}});
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(m_writer->Begin(30), S_OK);
    const Bytes frame = Pattern(64, 32);
    ASSERT_EQ(m_writer->Frame(frame.data(), frame.size(), 0, 40), S_OK);
    ASSERT_TRUE(m_netns->Ip("link del lteng0"));
    // The results are not checked, since the link is already gone.
    for (int f = 0; f < 29; ++f) m_writer->Frame(frame.data(), frame.size(), 0, 40);
    const int64_t end = lt::MonotonicMs();
    ASSERT_EQ(m_writer->End(), S_OK);
    ASSERT_TRUE(WaitOver(4000));
    EXPECT_LE(lt::MonotonicMs() - end, 4000);
    EXPECT_EQ(m_over, std::vector<int>{1});
    const int64_t release = lt::MonotonicMs();
    m_writer = nullptr;
    // The release must not go on trying to send the pages that are left.
    EXPECT_LE(lt::MonotonicMs() - release, 500);
}

}  // namespace

namespace {

// The offsets come from the dialog's edits, any 32-bit number: a card moved
// past either end of the range lies wholly outside the frame and is
// recorded black, its header still there.
TEST_F(Writer, OffsetsAtTheEndsOfTheRangeMoveACardOutOfTheFrame) {
    struct SCase {
        const char* name;
        SCardSpec card;
        int right, down;
    };
    // Each card starts 8 pixels towards the side it is pushed to, so the sum leaves the 32-bit
    // range: 8 + INT32_MAX is 2,147,483,655.
    const SCase cases[] = {
        {"right", {8, 0, 16, 16}, INT32_MAX, 0},
        {"left", {-8, 0, 16, 16}, INT32_MIN, 0},
        {"down", {0, 8, 16, 16}, 0, INT32_MAX},
        {"up", {0, -8, 16, 16}, 0, INT32_MIN},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_over.clear();
        MakeScreen(32, 32, {c.card});
        ASSERT_EQ(Create(c.right, c.down), S_OK);
        // The frame is all white, so a single pixel taken from it by mistake would stand out in
        // the black picture.
        const Bytes frame(32 * 32 * 4, 0xFF);
        ASSERT_NO_FATAL_FAILURE(Record({frame}));
        SCardSpec shown = c.card;
        shown.x = shown.y = 1 << 20;  // nowhere in the frame
        // 16 x 16 pixels take 768 + 128 = 896 bytes, so the picture is one page. The source gives
        // null throughout, which leaves just the headers and zeros.
        EXPECT_EQ(Pages(0, 1, 1, 2048), Picture(shown, 2048, 40, [](int, int) { return nullptr; }));
        m_writer = nullptr;
    }
}

}  // namespace
