/*
 * Exercises a growable byte buffer with a read and write position, used like a file. Values are
 * streamed in, the position is moved back to the start, and the same types are streamed out in the
 * same order, since nothing stored tells the types apart. Failures are checked by their error code
 * and by what they leave untouched: the target value, the position and the contents.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <vector>

#include "zk4common/MemoryFile.h"

namespace {

// Copies the contents from the start, whatever the current position is.
std::vector<uint8_t> Bytes(const CMemoryFile& f) {
    return std::vector<uint8_t>(f.GetBufAddress(), f.GetBufAddress() + f.GetFielSize());
}

// Capacity is a multiple of the step and strictly above the size needed: with a step of 16, both
// 16 and 17 bytes give 32.
TEST(MemoryFileTest, GrowsToTheNextMultipleAboveWhatIsNeeded) {
    for (uint32_t count : {16u, 17u}) {
        CMemoryFile f(16);
        std::vector<uint8_t> data(count, 0xAB);
        EXPECT_EQ(f.Write(data.data(), count), count);
        EXPECT_EQ(f.GetCapacity(), 32u) << count;
        EXPECT_EQ(f.GetFielSize(), count);
    }
    CMemoryFile small(1);  // raised to 4
    small << int32_t(7);
    // Four bytes fill one step of 4 exactly, so a second step is added.
    EXPECT_EQ(small.GetCapacity(), 8u);
}

TEST(MemoryFileTest, ValuesRoundTripInTheirStoredForms) {
    CMemoryFile f(16);
    f << u"ab"_qs;
    // A string is a 32-bit count of UTF-16 units, here 2, followed by the units without a
    // terminator.
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{2, 0, 0, 0, 0x61, 0, 0x62, 0}));
    GUID g{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    RECT r{-1, 2, 300, 4};
    FILETIME t{0x01020304, 0x05060708};
    f << g << r << t << 1.5 << 2.5f << int16_t(-2) << true << uint64_t(0x0102030405060708) << QString();
    f.SeekToBegin();
    QString s;
    GUID g2;
    RECT r2;
    FILETIME t2;
    double d = 0;
    float fl = 0;
    int16_t sh = 0;
    bool b = false;
    uint64_t u = 0;
    // Starts non-empty, so the check below proves that reading an empty string clears the target.
    QString empty = u"x"_qs;
    f >> s >> g2 >> r2 >> t2 >> d >> fl >> sh >> b >> u >> empty;
    EXPECT_EQ(f.GetError(), CMemoryFile::kNoError);
    EXPECT_EQ(s, u"ab");
    EXPECT_EQ(g2, g);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(t2.Value(), t.Value());
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(fl, 2.5f);
    EXPECT_EQ(sh, -2);
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 0x0102030405060708u);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(f.GetCurPosition(), f.GetFielSize());
    // GUID: Data1, Data2, Data3 little-endian, Data4 in order.
    EXPECT_EQ(Bytes(f)[8], 0x44);
    // The string takes 8 bytes, so the GUID starts at offset 8: Data1 at 8, Data2 at 12, Data3 at
    // 14 and Data4 at 16.
    EXPECT_EQ(Bytes(f)[12], 0x66);
    EXPECT_EQ(Bytes(f)[16], 1);
}

TEST(MemoryFileTest, ShortReadsAndBadSeeksLeaveValueAndPosition) {
    CMemoryFile f(16);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    f.Write(ten, 10);
    EXPECT_EQ(f.Seek(-1, 2), 9u);
    // One past the end is refused, and the position stays at 9 from the seek before.
    EXPECT_EQ(f.Seek(1, 2), 9u);
    EXPECT_EQ(f.GetError(), CMemoryFile::kBadSeek);

    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"int with 3 bytes left", {1, 2, 3}},
        {"negative string count", {0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0}},
        {"string units missing", {3, 0, 0, 0, 0x61, 0, 0x62}},
    };
    for (const auto& c : cases) {
        CMemoryFile g(16);
        g.Write(c.bytes.data(), uint32_t(c.bytes.size()));
        g.SeekToBegin();
        int32_t v = 42;
        QString s = u"kept"_qs;
        // Only the first case has 3 bytes; the string cases have 6 and 7.
        if (c.bytes.size() == 3)
            g >> v;
        else
            g >> s;
        EXPECT_EQ(g.GetError(), CMemoryFile::kEndOfFile) << c.name;
        EXPECT_EQ(v, 42) << c.name;
        EXPECT_EQ(s, u"kept") << c.name;
        // The strings' 4-byte count could be read, yet the position is back before it, so a failed
        // read takes nothing.
        EXPECT_EQ(g.GetCurPosition(), 0u) << c.name;
    }
}

TEST(MemoryFileTest, GrowthPastThirtyTwoBitsIsOutOfMemory) {
    CMemoryFile f(16);
    uint8_t data[16] = {};
    f.Write(data, 16);
    // 16 + 0xFFFFFFF0 bytes need 2^32: refused before anything is copied.
    EXPECT_EQ(f.Write(data, 0xFFFFFFF0u), 0u);
    EXPECT_EQ(f.GetError(), CMemoryFile::kOutOfMemory);
    // The first write had already raised the capacity to 32.
    EXPECT_EQ(f.GetCapacity(), 32u);
    EXPECT_EQ(f.GetFielSize(), 16u);
    EXPECT_EQ(f.GetCurPosition(), 16u);
}

TEST(MemoryFileTest, CopiesToAndFromFiles) {
    CMemoryFile f(16);
    f << uint32_t(0x04030201) << uint32_t(0x08070605);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_EQ(f.WritToFile(out), 1);
    EXPECT_EQ(f.WritToFile(out, 6, 2), 1);
    // Offset 6 plus 3 bytes passes the end at 8, so nothing is written, not even the 2 bytes that
    // exist.
    EXPECT_EQ(f.WritToFile(out, 6, 3), 0);
    EXPECT_EQ(out.data(), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x07\x08"));

    CMemoryFile g(16);
    uint8_t head = 0xEE;
    g.Write(&head, 1);
    EXPECT_EQ(g.ReadFromFile(out), 1);
    // The device stood at its end after the writes, yet all 10 bytes arrive behind the one already
    // there: reading starts from the device's beginning.
    EXPECT_EQ(g.GetFielSize(), 11u);
    EXPECT_EQ(g.GetCurPosition(), 11u);
    EXPECT_EQ(Bytes(g)[1], 1);
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    EXPECT_EQ(g.ReadFromFile(empty), 0);
    EXPECT_EQ(g.GetCurPosition(), 11u);

    // Detach hands the buffer to the caller, who must free it with delete[], and leaves the file
    // empty.
    uint8_t* taken = g.Detach();
    EXPECT_EQ(g.GetFielSize(), 0u);
    EXPECT_EQ(g.WritToFile(out), 0);
    delete[] taken;
}

}  // namespace
