/*
 * Tests the binary parameter image of CHWParamReceiver, in memory and as a file. An image is a
 * 16-byte signature, a 4-byte version, a run of chunks and a closing CRC; flag 1 selects the
 * general part and flag 2 the card layout. Most tests save a set, alter bytes at known offsets,
 * recompute the CRC with Reseal and load the result into another set. Comparing saved images
 * serves as the equality test for whole sets, so a refused load is proved harmless by equal bytes
 * before and after.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "lt/endian.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvParamPacks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bit by bit, independent of the table-driven code under test.
uint32_t ReferenceCrc(const uint8_t* p, size_t n) {
    // The register starts at 0 and is not inverted at the end, unlike the common zlib CRC-32, so a
    // library crc32 with its usual settings would give other values.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return crc;
}

// The length depends on the flags, so the same flags must go to both calls. Any status but S_OK is
// recorded as a test failure, and the image is returned all the same.
Bytes Save(CHWParamReceiver& set, uint32_t flags) {
    Bytes image(size_t(set.GetFileLength(flags)));
    EXPECT_EQ(set.SaveToBuffer(image.data(), uint32_t(image.size()), flags), S_OK);
    return image;
}

// Call this after the last edit: the final four bytes hold the CRC, low byte first, of everything
// before them. Without it the loader would stop at the checksum and never reach the check a test
// is aimed at.
void Reseal(Bytes& image) {
    lt::WriteLE32(image.data() + image.size() - 4, ReferenceCrc(image.data(), image.size() - 4));
}

// Offsets of the chunks of an image, by walking their length fields.
struct SChunk {
    size_t offset;
    // Counts the four header bytes too, so offset + length is the next chunk.
    uint16_t length;
    uint8_t version;
    uint8_t type;
};
// Chunks begin after the 20-byte head and end before the 4-byte CRC. The image must have at least
// those 24 bytes, since the subtraction is unsigned; with exactly 24 the list is empty.
std::vector<SChunk> Chunks(const Bytes& image) {
    std::vector<SChunk> out;
    for (size_t pos = 20; pos + 4 <= image.size() - 4;) {
        SChunk c{pos, lt::ReadLE16(&image[pos]), image[pos + 2], image[pos + 3]};
        out.push_back(c);
        // A length below the header size cannot lead to a next chunk, and a length of 0 would keep
        // the loop in place forever.
        if (c.length < 4) break;
        pos += c.length;
    }
    return out;
}
// Returns 0 when the type is absent, which no real chunk can have because the first starts at 20.
// Callers here use the result unchecked, so the chunk must be known to exist.
size_t ChunkOf(const Bytes& image, uint8_t type) {
    for (const auto& c : Chunks(image))
        if (c.type == type) return c.offset;
    return 0;
}

// A set that exercises every chunk: void points, modified gamma, custom scan
// table, a free layout with output offsets.
void FillRich(CHWParamReceiver& set) {
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    // 20 x 11 gives 220 pixels, the number of sequence entries set below and the count the pixel
    // chunk carries. It differs from the default 256, so a reader that assumes the default is
    // noticed.
    m.width = 20;
    m.height = 11;
    g.SetModuleInfo(m);
    g.SetGamma(2.4f);
    g.SetScanMode(4);
    g.SetLuminanceLevelInc(300);
    g.SetRedCorrection(200);
    // Two different bytes, so a swapped byte order shows up.
    g.SetLineBlanking(0x1234);
    g.SetEnableHueTune(1);
    g.SetIs4051LowValid(1);
    for (int i = 0; i < 220; ++i) g.SetPixelSequence(i, SPixelSequence{uint8_t(i % 4), uint16_t(1000 + i)});
    SVoidPointInfo v;
    v.mode = 1;
    v.runLength1 = 5;
    v.runLength2 = 2;
    v.map[7] = 0x42;
    g.SetVoidPointInfo(v);
    g.SetUseModifiedGama(1);
    for (int i = 0; i < 768; ++i) g.GetGamaTableModified()[i] = uint8_t(i * 7);
    g.SetIsUseCustomScanTable(1);
    g.GetCustomScanTable()->SetEntry(3, 5, 0x123456);

    CRcvLayout& l = *set.GetRcvLayOut();
    l.SetSimpleStyle(false);
    // ASSERT leaves only this function, not the calling test, and it requires the void return
    // type.
    ASSERT_EQ(l.ChangeTotalCount(3), 1);
    for (int k = 0; k < 3; ++k) {
        SRcvRegionData r;
        l.GetRcvRegion(k, r);
        r.cardIndex = int16_t(k);
        r.x = int16_t(100 * k);
        r.width = 100;
        r.height = 50;
        // Only the middle card has offsets, which makes the card entries unequal in length: 13, 29
        // and 13 bytes. A reader that steps by a fixed size would misplace the third card.
        if (k == 1) {
            r.flags |= SRcvRegionData::kOutOffset;
            for (int i = 0; i < 16; ++i) r.outputOffsets[i] = uint8_t(0xA0 + i);
        }
        l.SetRcvRegion(k, r);
    }
}

TEST(ParamImage, DefaultSetHasTheKnownEnvelopeChunksAndCrc) {
    CHWParamReceiver set;
    const Bytes image = Save(set, 255);
    // 20 head + 256 basic + 28 layout + 774 pixel sequence + 4 CRC = 1082.
    ASSERT_EQ(image.size(), 1082u);
    const uint8_t head[20] = {0x8B, 0x2D, 0xA6, 0x43, 0xE9, 0xCB, 0xE2, 0x43, 0x9B, 0xB4,
                              0xE7, 0xA3, 0xB3, 0xE6, 0xC3, 0x0D, 0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(image.data(), head, 20));
    const auto chunks = Chunks(image);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, 1);
    EXPECT_EQ(chunks[0].length, 256);
    EXPECT_EQ(chunks[1].type, 2);
    EXPECT_EQ(chunks[1].length, 15 + 13);
    EXPECT_EQ(chunks[2].type, 3);
    // A 6-byte head, then three bytes for each of the 16 x 16 pixels.
    EXPECT_EQ(chunks[2].length, 6 + 3 * 256);
    for (const auto& c : chunks) EXPECT_EQ(c.version, 6);
    EXPECT_EQ(lt::ReadLE32(&image[1078]), ReferenceCrc(image.data(), 1078));
    EXPECT_EQ(Zk4ParamImageCrc(image.data(), 1078), ReferenceCrc(image.data(), 1078));

    const Bytes general = Save(set, 1);
    // The 28-byte layout chunk is gone and the pixel sequence stays, so the latter belongs to the
    // general part.
    EXPECT_EQ(general.size(), 1054u);
    // The signature depends on the parts saved: its first byte is 0x8B for both, 0xCB for the
    // general part and 0x97 for the layout. This is how a loader tells a file of the wrong kind.
    EXPECT_EQ(general[0], 0xCB);
    const Bytes layout = Save(set, 2);
    EXPECT_EQ(layout.size(), 24u + 28u);
    EXPECT_EQ(layout[0], 0x97);
    // Flags 3 and 255 name both parts alike.
    EXPECT_EQ(Save(set, 3), image);
}

// Basic-chunk fields written by hand at their offsets: the reader takes each
// from its place, and the writer puts it back there (a round trip alone would
// pass two mirrored mistakes).
TEST(ParamImage, BasicChunkFieldsSitAtTheirOffsets) {
    CHWParamReceiver plain;
    Bytes b = Save(plain, 255);
    // Points into the vector, so b must not be resized while it is in use; offsets below count
    // from the start of the chunk, its header included.
    uint8_t* basic = &b[20];
    // Bits 0, 7 and 15 are options read back below; bits 2 and 20 are reserved.
    lt::WriteLE32(basic + 28, (1u << 0) | (1u << 7) | (1u << 15) | (1u << 2) | (1u << 20));
    lt::WriteLEFloat(basic + 32, 2.5f);
    basic[44] = 201;  // red correction
    basic[52] = 77;   // temperature threshold
    basic[53] = 33;   // grey clock
    basic[57] = 19;   // virtual-red current
    lt::WriteLE16(basic + 60, 0x1357);
    lt::WriteLE16(basic + 62, 0x2468);
    lt::WriteLE16(basic + 69, 0x0321);  // LED frame rate
    basic[75] = 0x12;                   // line blanking, high byte first
    basic[76] = 0x34;
    lt::WriteLE16(basic + 79, 0x0155);  // duty ratio high end
    basic[91] = 48;                     // real module width
    // The float fills bytes 87 to 90 and ends right before the module width at 91. Such fields are
    // unaligned, which is why the helpers write them.
    lt::WriteLEFloat(basic + 87, 50.0f);
    basic[142 + 31] = 0x63;  // last byte of the 64-output swap table
    basic[182] = 2;          // high-refresh scan style
    basic[183] = 3;          // hub type
    lt::WriteLEFloat(basic + 192, 0.75f);
    Reseal(b);

    CHWParamReceiver t;
    ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
    const CHWParamRcvGeneral& g = *t.GetParamGeneral();
    EXPECT_TRUE(g.IsOeHighValid());
    EXPECT_TRUE(g.IsVerticalRoutine());
    EXPECT_TRUE(g.IsBrightFrom1());
    EXPECT_FALSE(g.IsDataReverse());
    EXPECT_FLOAT_EQ(g.GetGamma(), 2.5f);
    EXPECT_EQ(g.GetRedCorrection(), 201);
    EXPECT_EQ(g.GetTemptureThreshold(), 77);
    EXPECT_EQ(g.GetGClock(), 33);
    EXPECT_EQ(g.GetVirtualRedCurrent(), 19);
    EXPECT_EQ(g.GetClipReg(), 0x1357);
    EXPECT_EQ(g.GetClipRegEx(), 0x2468);
    EXPECT_EQ(g.GetLedFrameRate(), 0x0321);
    EXPECT_EQ(g.GetLineBlanking(), 0x1234);
    EXPECT_EQ(g.GetDutyRatioHighEnd(), 0x0155);
    EXPECT_EQ(g.GetRealMoudleWidth(), 48);
    EXPECT_FLOAT_EQ(g.GetSourceFreq(), 50.0f);
    EXPECT_EQ(g.GetDataSwapEx64()[31], 0x63);
    EXPECT_EQ(g.HR_GetScanStyle(), 2);
    EXPECT_EQ(g.GetHubType(), 3);
    EXPECT_FLOAT_EQ(g.Get4051EnableToLineSwitchPercent(), 0.75f);

    // Written back in place; the reserved flag bits come back clear.
    const Bytes again = Save(t, 255);
    // Everything but the flag word must equal the hand-edited image, so the comparison also
    // catches a field written to a wrong place or a neighbour disturbed.
    const Bytes expected = [&] {
        Bytes e = b;
        lt::WriteLE32(&e[20 + 28], (1u << 0) | (1u << 7) | (1u << 15));
        Reseal(e);
        return e;
    }();
    EXPECT_EQ(again, expected);
}

TEST(ParamImage, EveryChunkSurvivesARoundTrip) {
    CHWParamReceiver set;
    FillRich(set);
    const Bytes image = Save(set, 255);
    // The terms follow the chunk order: envelope, basic, void points, modified gamma, scan table,
    // then the layout as 15 + 3 x 13 + 16 offsets, then the pixel sequence as 6 + 3 x 220.
    EXPECT_EQ(image.size(), 24u + 256 + 1040 + 772 + 1028 + 15 + 39 + 16 + 6 + 660);
    std::vector<uint8_t> types;
    for (const auto& c : Chunks(image)) types.push_back(c.type);
    // The layout is written ahead of the pixel sequence although the latter belongs to the general
    // part, so chunk order does not follow the parts.
    EXPECT_EQ(types, (std::vector<uint8_t>{1, 4, 8, 16, 2, 3}));

    CHWParamReceiver loaded;
    ASSERT_EQ(loaded.LoadFromBuffer(image.data(), uint32_t(image.size()), 255), S_OK);
    // Saving again covers every stored field at once; the getters after it confirm that a few
    // values also mean the same.
    EXPECT_EQ(Save(loaded, 255), image);
    EXPECT_EQ(loaded.GetParamGeneral()->GetLineBlanking(), 0x1234);
    EXPECT_EQ(loaded.GetRcvLayOut()->GetRcvRegion(1)->outputOffsets[15], 0xAF);
    EXPECT_FALSE(loaded.GetRcvLayOut()->IsSimpleStyle());
    // The flagless overloads are the both-parts image.
    EXPECT_EQ(loaded.GetFileLength(), int(image.size()));
    CHWParamReceiver again;
    EXPECT_EQ(again.LoadFromBuffer(image.data(), uint32_t(image.size())), S_OK);
}

TEST(ParamImage, RefusedImagesLeaveTheSetAsItWas) {
    CHWParamReceiver rich;
    FillRich(rich);
    const Bytes good = Save(rich, 255);
    const Bytes generalOnly = Save(rich, 1);
    const size_t pixel = ChunkOf(good, 3);
    const size_t layout = ChunkOf(good, 2);

    struct Case {
        const char* name;
        Bytes image;
        uint32_t flags;
        HRESULT expected;
    };
    std::vector<Case> cases;
    cases.push_back({"general file as both parts", generalOnly, 255, lt::E_INVALIDFILE});
    cases.push_back({"both parts as general", good, 1, lt::E_INVALIDFILE});
    // One byte less than the 24 an envelope needs.
    cases.push_back(
        {"shorter than an envelope", Bytes(good.begin(), good.begin() + 23), 255, lt::E_INVALIDFILE});
    {
        Bytes b = good;
        // The CRC no longer matches either, yet the expected code is E_INVALIDFILE: the signature
        // is judged before the checksum.
        b[5] ^= 0x01;
        cases.push_back({"flipped signature byte", b, 255, lt::E_INVALIDFILE});
    }
    // One position in each region: the version, the chunk data, the last byte under the CRC and
    // the CRC itself. They are not resealed, because the mismatch is the point.
    for (size_t at : {size_t(16), size_t(300), good.size() - 5, good.size() - 1}) {
        Bytes b = good;
        b[at] ^= 0x40;
        cases.push_back({"flipped byte", b, 255, lt::E_CHECKSUM});
    }
    {
        Bytes b = good;
        // Shorter than the chunk's own 4-byte header.
        lt::WriteLE16(&b[pixel], 2);
        Reseal(b);
        cases.push_back({"chunk length 2", b, 255, lt::E_READFILE});
    }
    {
        Bytes b = good;
        // The image has 3856 bytes, so the cast to 16 bits loses nothing.
        lt::WriteLE16(&b[pixel], uint16_t(b.size()));
        Reseal(b);
        cases.push_back({"chunk longer than the image", b, 255, lt::E_READFILE});
    }
    {
        Bytes b = good;
        // 300 entries would need 6 + 3 x 300 = 906 bytes, but the chunk has 666.
        lt::WriteLE16(&b[pixel + 4], 300);  // 300 entries in a chunk of 220
        Reseal(b);
        cases.push_back({"pixel count beyond its chunk", b, 255, lt::E_READFILE});
    }
    {
        Bytes b = good;
        // Even without offsets, 40 cards would take 15 + 40 x 13 = 535 bytes, and the chunk has
        // 70.
        lt::WriteLE16(&b[layout + 5], 40);  // 40 cards in a chunk of 3
        Reseal(b);
        cases.push_back({"card count beyond its chunk", b, 255, lt::E_READFILE});
    }
    {
        Bytes b = good;
        b[pixel + 3] = 5;  // the pixel sequence becomes an unknown chunk
        Reseal(b);
        cases.push_back({"pixel sequence missing", b, 255, lt::E_READFILE});
    }
    {
        Bytes b = good;
        // The general chunks are intact here, so a loader that applied each chunk as it was read
        // would already have changed the set before missing the layout.
        b[layout + 3] = 5;
        Reseal(b);
        cases.push_back({"layout missing (general part stays unchanged too)", b, 255, lt::E_READFILE});
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHWParamReceiver target;
        // Moves the target away from its defaults; otherwise a failed load that reset the set
        // would pass unnoticed.
        target.GetParamGeneral()->SetGamma(1.7f);
        const Bytes before = Save(target, 255);
        EXPECT_EQ(target.LoadFromBuffer(c.image.data(), uint32_t(c.image.size()), c.flags), c.expected);
        EXPECT_EQ(Save(target, 255), before);
    }
}

TEST(ParamImage, ReaderAcceptsWhatOlderAndOtherWritersProduce) {
    CHWParamReceiver rich;
    FillRich(rich);
    const Bytes good = Save(rich, 255);

    {  // unknown chunk types are passed over
        Bytes b(good.begin(), good.end() - 4);
        // A complete chunk: length 8, version 6, type 5 and four data bytes. The old CRC is cut
        // off first and room for a new one added after the insertion.
        const uint8_t extra[8] = {8, 0, 6, 5, 1, 2, 3, 4};
        b.insert(b.begin() + 20, extra, extra + 8);
        b.resize(b.size() + 4);
        Reseal(b);
        CHWParamReceiver t;
        EXPECT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
        // The unknown chunk is dropped on load, so saving gives the image without it.
        EXPECT_EQ(Save(t, 255), good);
    }
    {  // a version-2 image counts cards from 1
        Bytes b = good;
        b[16] = 2;
        const size_t l = ChunkOf(b, 2);
        // Stores 0, 2 and 3, which must load as 0, 1 and 2: one is subtracted, but 0 stays 0 and
        // does not turn negative. Each card entry is 13 bytes long and starts with its index.
        for (int k = 0; k < 3; ++k) lt::WriteLE16(&b[l + 15 + 13 * k], uint16_t(k == 0 ? 0 : k + 1));
        Reseal(b);
        CHWParamReceiver t;
        ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
        EXPECT_EQ(t.GetRcvLayOut()->GetRcvRegion(0)->cardIndex, 0);
        EXPECT_EQ(t.GetRcvLayOut()->GetRcvRegion(1)->cardIndex, 1);
        EXPECT_EQ(t.GetRcvLayOut()->GetRcvRegion(2)->cardIndex, 2);
    }
    {  // a version-5 basic chunk: scan-method fields and high-refresh defaults
        Bytes b = good;
        // This is the version of the basic chunk alone; the image version at byte 16 is unchanged.
        b[20 + 2] = 5;
        b[20 + 65] = 0x21;
        // The 0.9 must appear in neither percentage below.
        lt::WriteLEFloat(&b[20 + 184], 0.9f);
        Reseal(b);
        CHWParamReceiver t;
        ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
        EXPECT_EQ(t.GetParamGeneral()->GetScanMethod(), 0x31);
        EXPECT_FLOAT_EQ(t.GetParamGeneral()->GetCloseStartTo4051EnablePercent(), 0.25f);
        EXPECT_FLOAT_EQ(t.GetParamGeneral()->Get4051EnableToLineSwitchPercent(), 0.5f);
        // The minimum OE is worked out again: 8 x increment, times the serial
        // clock unless the 8 ns OE flag is set.
        const CHWParamRcvGeneral& g = *t.GetParamGeneral();
        // FillRich set the increment to 300. With a serial clock of 8 this gives 19200, and with
        // the 8 ns flag 2400.
        EXPECT_FLOAT_EQ(g.HR_GetMinOE(), 8.0f * 300 * float(g.GetSerialClockFrequency()));
        b[20 + 84] = 1;
        Reseal(b);
        ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
        EXPECT_FLOAT_EQ(t.GetParamGeneral()->HR_GetMinOE(), 8.0f * 300);
    }
    {  // chip 16: old images kept the currents outside the register image,
       // which decides from version 6 on; its own grey clock is marked in it
        CHWParamReceiver plain;
        for (uint8_t version : {uint8_t(5), uint8_t(6)}) {
            Bytes b = Save(plain, 255);
            b[20 + 2] = version;
            b[20 + 58] = 16;
            b[20 + 54] = 10;
            b[20 + 55] = 20;
            b[20 + 56] = 30;
            // Zeroes the register image, so the source of a current is plain: 10 and 30 can only
            // come from the bytes at 54 and 56, 0 only from the registers.
            std::memset(&b[20 + 110], 0, 16);
            Reseal(b);
            CHWParamReceiver t;
            ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
            const CHWParamRcvGeneral& g = *t.GetParamGeneral();
            EXPECT_EQ(g.GetRedCurrent(), version == 5 ? 10 : 0);
            EXPECT_EQ(g.GetBlueCurrent(), version == 5 ? 30 : 0);
            EXPECT_EQ(g.GetChipCustom().bytes[0], 0x80);
            EXPECT_EQ(g.GetChipCustom().bytes[1], 8);  // the serial clock of the image
        }
    }
    {  // a short modified-gamma chunk repeats its first 128 bytes
        CHWParamReceiver plain;
        plain.GetParamGeneral()->SetUseModifiedGama(1);
        for (int i = 0; i < 768; ++i) plain.GetParamGeneral()->GetGamaTableModified()[i] = uint8_t(i);
        Bytes b = Save(plain, 255);
        const size_t at = ChunkOf(b, 8);
        // Copied before the resize below discards it. The old CRC comes along as the last four
        // bytes, which Reseal then overwrites.
        const Bytes tail(b.begin() + long(at) + 772, b.end());
        // Keeps the 4-byte chunk header and 512 table bytes, two thirds of the table.
        b.resize(at + 516);
        lt::WriteLE16(&b[at], 516);
        b.insert(b.end(), tail.begin(), tail.end());
        Reseal(b);
        CHWParamReceiver t;
        ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 255), S_OK);
        const uint8_t* table = t.GetParamGeneral()->GetGamaTableModified();
        EXPECT_EQ(table[511], uint8_t(511));
        EXPECT_EQ(table[512], 0);
        // Entry 767 of the full table was 255, so 127 proves that this block was filled by
        // repetition.
        EXPECT_EQ(table[640 + 127], 127);
    }
    {  // a short basic chunk lies over the defaults; flags 4 carry no chunk
        CHWParamReceiver t;
        const Bytes empty = Save(t, 4);
        EXPECT_EQ(empty.size(), 24u);
        // From memory a bare envelope is accepted when the flags ask for neither part; the file
        // loader refuses the same 24 bytes.
        EXPECT_EQ(t.LoadFromBuffer(empty.data(), 24, 4), S_OK);
        Bytes b = Save(t, 1);
        const Bytes rest(b.begin() + 20 + 256, b.end());
        // Cuts the basic chunk to 30 bytes, so the gamma at offset 32 is no longer in it. The
        // values expected below are the loader's own defaults, which differ from those of a new
        // set.
        b.resize(20 + 30);
        lt::WriteLE16(&b[20], 30);
        b.insert(b.end(), rest.begin(), rest.end());
        Reseal(b);
        ASSERT_EQ(t.LoadFromBuffer(b.data(), uint32_t(b.size()), 1), S_OK);
        EXPECT_EQ(t.GetParamGeneral()->GetScanMode(), 8);  // default, not the set's 16
        EXPECT_FLOAT_EQ(t.GetParamGeneral()->GetGamma(), 2.2f);
    }
}

TEST(ParamImage, SaveRefusesAShortBuffer) {
    CHWParamReceiver set;
    // One byte less than the default set needs. The size must be checked before writing begins, so
    // the fill value is still there afterwards.
    Bytes image(1081, 0xEE);
    EXPECT_EQ(set.SaveToBuffer(image.data(), 1081, 255), lt::E_BUFFERTOOSMALL);
    EXPECT_EQ(image[0], 0xEE);
}

TEST(ParamFile, SavedFileLoadsBackAndBadFilesAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CHWParamReceiver rich;
    FillRich(rich);
    const QString path = dir.filePath("screen.rcvp");
    ASSERT_EQ(rich.SaveToFile(path, 255), S_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The file is the memory image byte for byte, with no wrapper around it.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Save(rich, 255));
    // Nothing but the file itself is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    CHWParamReceiver loaded;
    EXPECT_EQ(loaded.LoadFromFile(path, 255), S_OK);
    EXPECT_EQ(Save(loaded, 255), Save(rich, 255));
    EXPECT_EQ(loaded.LoadFromFile(path, 1), lt::E_INVALIDFILE);

    const QString general = dir.filePath("screen.rcvbp");
    ASSERT_EQ(rich.SaveToFile(general, 1), S_OK);
    CHWParamReceiver g;
    EXPECT_EQ(g.LoadFromFile(general, 1), S_OK);
    // Without flags both parts are wanted, so the file just loaded with flag 1 is refused.
    EXPECT_EQ(g.LoadFromFile(general), lt::E_INVALIDFILE);

    const QString empty = dir.filePath("empty.rcvp");
    ASSERT_EQ(rich.SaveToFile(empty, 4), S_OK);
    EXPECT_EQ(g.LoadFromFile(empty, 4), lt::E_INVALIDFILE);  // 24 bytes or less

    const QString huge = dir.filePath("huge.rcvp");
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 4 MiB of one repeated byte, far larger than any image saved in these tests.
    big.write(QByteArray(4 << 20, 'x'));
    big.close();
    EXPECT_EQ(g.LoadFromFile(huge, 255), lt::E_INVALIDFILE);
    EXPECT_EQ(g.LoadFromFile(dir.filePath("missing.rcvp"), 255), lt::E_OPENFILE);
    // Missing folders are not created; saving fails with the same code as opening a file that is
    // not there.
    EXPECT_EQ(rich.SaveToFile(dir.filePath("no/such/folder.rcvp"), 255), lt::E_OPENFILE);
}

}  // namespace
