/*
 * Records pictures into a file, reads them back and compares them with an independent walk of the
 * stored bytes. A writer goes through Init, BeginWrite, WritePicture and FinishWrite; a reader
 * through Init, OpenForRead, then reads by index, by time or in sequence. Frames are JPEGs stored
 * in packs of fixed size, and a frame may run on from one pack into the next. WalkFile and
 * DecodeBottomUp know the layout on their own, so a mistake shared by writer and reader would
 * still show. Later tests damage files byte by byte at offsets in that layout.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <random>

#include "lt/endian.h"
#include "ltsupport/FileSizeLimit.h"
#include "zk4common/GVXFile.h"

namespace {

// Durations count units of 100 ns, so 40 ms is 400000.
constexpr uint64_t k40ms = 400000;

QByteArray ReadAll(const QString& path) {
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::vector<uint8_t> Noise(int w, int h, uint32_t seed) {
    // The seed fixes the picture, so a frame can be made again. Random pixels compress badly,
    // which makes the JPEGs large enough to run across pack ends.
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (auto& b : px) b = uint8_t(rng());
    return px;
}

// Each row one grey level, so a row survives JPEG and chroma subsampling
// almost unchanged and the order of rows can be told.
std::vector<uint8_t> Bands(int w, int h, int first, int step) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    // Only the three colour bytes are set; the fourth stays 0. Grey levels wrap at 256: first 0
    // and step 3 give row 23 the level 69.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memset(&px[(size_t(y) * w + x) * 4], (first + y * step) & 0xFF, 3);
    return px;
}

// One frame as the file stores it, read by walking the layout directly.
struct StoredFrame {
    uint32_t index;
    uint64_t start, duration;
    QByteArray jpeg;
    bool crossesPack;
};

std::vector<StoredFrame> WalkFile(const QByteArray& file) {
    std::vector<StoredFrame> frames;
    // Nothing here is checked against the file's length, so this is only for recordings that were
    // just written whole, never for the damaged copies.
    const auto* b = reinterpret_cast<const uint8_t*>(file.constData());
    const uint32_t packSize = lt::ReadLE32(b + 44);
    // The file header takes 256 bytes. Packs follow at equal distances, each with a 64-byte
    // header, and the last one may be shorter than packSize.
    for (qsizetype pack = 256; pack + 64 <= file.size(); pack += packSize) {
        const uint32_t count = lt::ReadLE32(b + pack + 28);
        // The pack header gives at offset 32 how many bytes at its start still belong to the
        // previous pack's last frame; the first record of its own comes after them.
        qsizetype at = pack + 64 + lt::ReadLE32(b + pack + 32);
        for (uint32_t k = 0; k < count; ++k) {
            EXPECT_EQ(lt::ReadLE32(b + at), 0xAABBCCDDu);
            StoredFrame f{
                lt::ReadLE32(b + at + 8), lt::ReadLE64(b + at + 16), lt::ReadLE64(b + at + 24), {}, false};
            const uint32_t length = lt::ReadLE32(b + at + 12);
            // A 64-byte record header precedes the JPEG, and the pack ends at a fixed place
            // whatever the JPEG's length is.
            const qsizetype data = at + 64, end = pack + packSize;
            if (data + length <= end) {
                f.jpeg = file.mid(data, length);
            } else {
                f.crossesPack = true;
                f.jpeg = file.mid(data, end - data);
                // The next pack must announce exactly the bytes still missing. They start after
                // its 64-byte header, so the two pieces are joined without it.
                EXPECT_EQ(lt::ReadLE32(b + end + 32), length - f.jpeg.size());
                f.jpeg += file.mid(end + 64, length - f.jpeg.size());
            }
            frames.push_back(f);
            // After a crossing frame this points beyond the pack, which does no harm because such
            // a frame is the last one counted in it.
            at = data + length;
        }
    }
    return frames;
}

// TurboJPEG's own decode of stored bytes, bottom-up BGR rows padded to 4.
std::vector<uint8_t> DecodeBottomUp(const QByteArray& jpeg, int w, int h) {
    // Rows are rounded up to a multiple of 4: width 3 gives 9 bytes and a stride of 12, width 64
    // gives 192 with nothing added.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> out(size_t(stride) * h);
    tjhandle d = tjInitDecompress();
    // The stored JPEG is upside down, so decoding it bottom-up puts the writer's first row first
    // in memory.
    EXPECT_EQ(tjDecompress2(d, reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size(),
                            out.data(), w, stride, h, TJPF_BGR, TJFLAG_BOTTOMUP),
              0);
    tjDestroy(d);
    return out;
}

class GVXFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(name); }

    // A recording of the given frames, each 40 ms.
    void Record(const QString& path, int w, int h, const std::vector<std::vector<uint8_t>>& frames) {
        CGVXFile gvx;
        // The last argument chooses the pixel form: 1 is four bytes a pixel, 0 is three bytes with
        // rows padded to 4.
        ASSERT_EQ(gvx.Init(path, w, h, 1), S_OK);
        ASSERT_EQ(gvx.BeginWrite(), S_OK);
        for (const auto& f : frames) ASSERT_EQ(gvx.WritePicture(f.data(), f.size(), k40ms), S_OK);
        ASSERT_EQ(gvx.FinishWrite(), S_OK);
    }
};

TEST_F(GVXFile, IdenticalFramesAreStoredOnceWithTheirSummedDuration) {
    const int w = 32, h = 24;
    const auto a = Bands(w, h, 0, 3), b = Bands(w, h, 100, 1);
    // Five equal frames of 400000 become one record of 2000000, and the sixth gets a record of its
    // own: two frames, 2400000 in all.
    Record(Path("r.gvx"), w, h, {a, a, a, a, a, b});
    const QByteArray file = ReadAll(Path("r.gvx"));
    ASSERT_GE(file.size(), 256 + 64);
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    EXPECT_EQ(std::memcmp(p, CGVXFile::kSignature, 16), 0);
    EXPECT_EQ(lt::ReadLE32(p + 20), uint32_t(w));
    EXPECT_EQ(lt::ReadLE32(p + 24), uint32_t(h));
    EXPECT_EQ(lt::ReadLE64(p + 32), 2400000u);
    EXPECT_EQ(lt::ReadLE32(p + 40), 2u);
    // The pack size follows from the picture size: ten times 54 plus the bytes of a four-byte
    // picture, here 10 * (54 + 3072) = 31260.
    EXPECT_EQ(lt::ReadLE32(p + 44), uint32_t(10 * (54 + w * h * 4)));
    // The pack header: start 0, both frames, first index 0, no continuation.
    EXPECT_EQ(lt::ReadLE64(p + 256 + 8), 0u);
    EXPECT_EQ(lt::ReadLE64(p + 256 + 16), 2400000u);
    EXPECT_EQ(lt::ReadLE32(p + 256 + 28), 2u);
    const auto frames = WalkFile(file);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].index, 0u);
    EXPECT_EQ(frames[0].start, 0u);
    EXPECT_EQ(frames[0].duration, 2000000u);
    EXPECT_EQ(frames[1].index, 1u);
    EXPECT_EQ(frames[1].start, 2000000u);
    EXPECT_EQ(frames[1].duration, 400000u);
    // The last pack ends after its last used byte.
    EXPECT_EQ(file.size(), 256 + 64 + 2 * 64 + frames[0].jpeg.size() + frames[1].jpeg.size());

    CGVXFile gvx;
    ASSERT_EQ(gvx.Init(Path("r.gvx"), w, h, 1), S_OK);
    ASSERT_EQ(gvx.OpenForRead(), S_OK);
    EXPECT_EQ(gvx.GetHeader().frameCount, 2u);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    uint64_t duration = 0;
    EXPECT_EQ(gvx.ReadPicture(0, &duration, out.data(), out.size()), S_OK);
    EXPECT_EQ(duration, 2000000u);
    // ReadPicture also sets the place for sequential reading, so the next read gives frame 1, and
    // the one after it fails at the end.
    EXPECT_EQ(gvx.ReadNextPicture2(&duration, out.data(), out.size()), S_OK);
    EXPECT_EQ(duration, 400000u);
    EXPECT_EQ(gvx.ReadNextPicture2(&duration, out.data(), out.size()), E_FAIL);
    EXPECT_EQ(gvx.FinishRead(), S_OK);
}

TEST_F(GVXFile, FramesCrossingPacksReadBackAsTurboJpegDecodesThem) {
    const int w = 64, h = 48;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 40; ++i) frames.push_back(Noise(w, h, i));
    Record(Path("n.gvx"), w, h, frames);
    const auto stored = WalkFile(ReadAll(Path("n.gvx")));
    ASSERT_EQ(stored.size(), frames.size());
    int crossing = 0;
    for (const auto& f : stored) crossing += f.crossesPack;
    // Without a crossing frame the comparisons below would pass without testing the joining of
    // pieces, so the test stops here instead.
    ASSERT_GT(crossing, 0) << "no frame crosses a pack: the case is not exercised";

    const int stride = (w * 3 + 3) & ~3;
    for (int form : {0, 1}) {
        // Two readers take different ways through the same file, one by index and one in sequence,
        // and must produce equal pixels for every frame.
        CGVXFile byIndex, sequential;
        ASSERT_EQ(byIndex.Init(Path("n.gvx"), w, h, form), S_OK);
        ASSERT_EQ(sequential.Init(Path("n.gvx"), w, h, form), S_OK);
        ASSERT_EQ(byIndex.OpenForRead(), S_OK);
        ASSERT_EQ(sequential.OpenForRead(), S_OK);
        // For 64 by 48, form 0 needs 192 * 48 = 9216 bytes and form 1 needs 12288.
        const size_t size = form == 0 ? size_t(stride) * h : size_t(w) * h * 4;
        std::vector<uint8_t> a(size), b(size);
        for (const auto& f : stored) {
            SCOPED_TRACE(testing::Message()
                         << "form " << form << " frame " << f.index << " crossing " << f.crossesPack);
            ASSERT_EQ(byIndex.ReadPicture(int32_t(f.index), nullptr, a.data(), a.size()), S_OK);
            uint64_t duration = 0;
            ASSERT_EQ(sequential.ReadNextPicture2(&duration, b.data(), b.size()), S_OK);
            EXPECT_EQ(duration, k40ms);
            EXPECT_EQ(a, b);
            const auto expected = DecodeBottomUp(f.jpeg, w, h);
            if (form == 0) {
                EXPECT_EQ(a, expected);
            } else {
                bool same = true;
                for (int y = 0; y < h && same; ++y)
                    for (int x = 0; x < w && same; ++x)
                        same = std::memcmp(&a[(size_t(y) * w + x) * 4], &expected[size_t(y) * stride + x * 3],
                                           3) == 0;
                EXPECT_TRUE(same);
            }
        }
        EXPECT_EQ(sequential.ReadNextPicture2(nullptr, b.data(), b.size()), E_FAIL);
    }
}

TEST_F(GVXFile, RowsComeBackInTheWritersOrderWhileTheJpegIsUpsideDown) {
    const int w = 32, h = 32;
    const auto top = Bands(w, h, 0, 8);  // row 0 black, the last row bright
    Record(Path("o.gvx"), w, h, {top});
    CGVXFile gvx;
    ASSERT_EQ(gvx.Init(Path("o.gvx"), w, h, 1), S_OK);
    ASSERT_EQ(gvx.OpenForRead(), S_OK);
    // The fill value shows which bytes the reader leaves alone.
    std::vector<uint8_t> out(size_t(w) * h * 4, 0xEE);
    ASSERT_EQ(gvx.ReadPicture(0, nullptr, out.data(), out.size()), S_OK);
    // JPEG is lossy, so each row may be off by up to 3; neighbouring rows are 8 apart and cannot
    // be mistaken for one another.
    for (int y = 0; y < h; ++y) EXPECT_NEAR(out[size_t(y) * w * 4], y * 8, 3) << "row " << y;
    EXPECT_EQ(out[3], 0xEE);  // the fourth byte is left as it was

    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    // The checks above have already run, so a missing tool skips only the comparison with an
    // outside decoder.
    if (djpeg.isEmpty()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    WriteAll(Path("frame0.jpg"), WalkFile(ReadAll(Path("o.gvx")))[0].jpeg);
    QProcess p;
    p.start(djpeg, {"-grayscale", "-pnm", Path("frame0.jpg")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QByteArray pgm = p.readAllStandardOutput();
    ASSERT_TRUE(pgm.startsWith("P5\n32 32\n255\n")) << pgm.left(20).toStdString();
    // The pixels are found from the end: the last 32 * 32 bytes, whatever the length of the text
    // header.
    const auto* pix = reinterpret_cast<const uint8_t*>(pgm.constData()) + pgm.size() - w * h;
    // djpeg shows rows top-down: the writer's first row is at the bottom.
    EXPECT_NEAR(pix[0], (h - 1) * 8, 3);
    EXPECT_NEAR(pix[(h - 1) * w], 0, 3);
}

TEST_F(GVXFile, ReadsThatMustFail) {
    const int w = 16, h = 16;
    Record(Path("g.gvx"), w, h, {Bands(w, h, 0, 1), Bands(w, h, 50, 2)});
    std::vector<uint8_t> out(size_t(w) * h * 4);

    // Too small an output buffer; an index past the frames.
    CGVXFile gvx;
    ASSERT_EQ(gvx.Init(Path("g.gvx"), w, h, 1), S_OK);
    ASSERT_EQ(gvx.OpenForRead(), S_OK);
    // One byte too few must be refused before anything is written past the buffer. The valid read
    // at the end shows that the refusals leave the reader usable.
    EXPECT_EQ(gvx.ReadPicture(0, nullptr, out.data(), out.size() - 1), E_FAIL);
    EXPECT_EQ(gvx.ReadPicture(2, nullptr, out.data(), out.size()), E_FAIL);
    EXPECT_EQ(gvx.ReadPicture(-1, nullptr, out.data(), out.size()), E_FAIL);
    EXPECT_EQ(gvx.ReadPicture(1, nullptr, out.data(), out.size()), S_OK);
    gvx.FinishRead();

    // A changed signature: the rereading and the sequential reads fail.
    QByteArray bytes = ReadAll(Path("g.gvx"));
    bytes[3] = char(bytes[3] ^ 1);
    WriteAll(Path("sig.gvx"), bytes);
    CGVXFile sig;
    ASSERT_EQ(sig.Init(Path("sig.gvx"), w, h, 1), S_OK);
    // Opening does not reject the changed signature; the reads and ReadHeader do.
    ASSERT_EQ(sig.OpenForRead(), S_OK);
    EXPECT_EQ(sig.ReadPicture(0, nullptr, out.data(), out.size()), E_FAIL);
    EXPECT_EQ(sig.ReadNextPicture2(nullptr, out.data(), out.size()), E_FAIL);
    EXPECT_EQ(sig.ReadHeader(), E_FAIL);

    // A recording of no frames: a header of 0 frames, every read fails.
    {
        CGVXFile none;
        ASSERT_EQ(none.Init(Path("none.gvx"), w, h, 1), S_OK);
        ASSERT_EQ(none.BeginWrite(), S_OK);
        ASSERT_EQ(none.FinishWrite(), S_OK);
    }
    CGVXFile none;
    ASSERT_EQ(none.Init(Path("none.gvx"), w, h, 1), S_OK);
    ASSERT_EQ(none.OpenForRead(), S_OK);
    EXPECT_EQ(none.GetHeader().frameCount, 0u);
    EXPECT_EQ(none.ReadPicture(0, nullptr, out.data(), out.size()), E_FAIL);
    EXPECT_EQ(none.ReadNextPicture2(nullptr, out.data(), out.size()), E_FAIL);
    // The cast picks the overload that takes a time; a plain 0 elsewhere is an index.
    EXPECT_EQ(none.ReadPicture(uint64_t(0), out.data(), out.size()), E_FAIL);

    // The header's pack size must match its own frame size; the reader then
    // uses the header's size, whatever Init was given.
    bytes = ReadAll(Path("g.gvx"));
    // The planted value is 3100, right for the 8 by 8 given to Init, while the header's own 16 by
    // 16 calls for 10780. Opening must fail, as the header is judged by itself.
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 44, 10 * (54 + 8 * 8 * 4));
    WriteAll(Path("pack.gvx"), bytes);
    CGVXFile pack;
    ASSERT_EQ(pack.Init(Path("pack.gvx"), 8, 8, 1), S_OK);
    EXPECT_EQ(pack.OpenForRead(), E_FAIL);
    CGVXFile other;
    ASSERT_EQ(other.Init(Path("g.gvx"), 64, 64, 1), S_OK);
    ASSERT_EQ(other.OpenForRead(), S_OK);
    // The buffer is sized for 16 by 16 and would be too small for the 64 by 64 given to Init.
    EXPECT_EQ(other.ReadPicture(1, nullptr, out.data(), out.size()), S_OK);
    CGVXFile missing;
    // Init does not need the file to exist; its absence shows only on opening.
    ASSERT_EQ(missing.Init(Path("absent.gvx"), w, h, 1), S_OK);
    EXPECT_EQ(missing.OpenForRead(), E_FAIL);
}

TEST_F(GVXFile, DamagedFilesFailCleanly) {
    const int w = 64, h = 48;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 30; ++i) frames.push_back(Noise(w, h, 100 + i));
    Record(Path("d.gvx"), w, h, frames);
    const QByteArray good = ReadAll(Path("d.gvx"));
    const auto stored = WalkFile(good);
    std::vector<uint8_t> out(size_t(w) * h * 4);

    // Returns -1 if the file does not open, 0 if frame 0 fails, and otherwise the number of frames
    // read before the first failure. The undamaged file must give all of them, which proves the
    // counting itself.
    auto readAll = [&](const QByteArray& bytes) {
        WriteAll(Path("bad.gvx"), bytes);
        CGVXFile gvx;
        EXPECT_EQ(gvx.Init(Path("bad.gvx"), w, h, 1), S_OK);
        if (gvx.OpenForRead() != S_OK) return -1;
        int read = 0;
        if (gvx.ReadPicture(0, nullptr, out.data(), out.size()) != S_OK) return read;
        for (++read; gvx.ReadNextPicture2(nullptr, out.data(), out.size()) == S_OK;) ++read;
        return read;
    };
    EXPECT_EQ(readAll(good), int(stored.size()));

    // Truncated within the second pack: the frames before it read, the rest fail.
    const uint32_t packSize = lt::ReadLE32(reinterpret_cast<const uint8_t*>(good.constData()) + 44);
    const int inFirstPack = int(lt::ReadLE32(reinterpret_cast<const uint8_t*>(good.constData()) + 256 + 28));
    // This leaves the second pack its 64-byte header and 36 bytes more. The first pack's last
    // frame may need bytes from there, so one frame fewer than that pack holds is still
    // acceptable.
    const int truncatedRead = readAll(good.left(256 + packSize + 100));
    EXPECT_GE(truncatedRead, inFirstPack - 1);
    EXPECT_LT(truncatedRead, int(stored.size()));
    // 200 bytes do not even hold the 256-byte header.
    EXPECT_EQ(readAll(good.left(200)), -1);

    // A JPEG length that runs past the pack, for the first and for the last record of a pack.
    const auto* b = reinterpret_cast<const uint8_t*>(good.constData());
    const qsizetype firstRecord = 256 + 64 + lt::ReadLE32(b + 256 + 32);
    QByteArray bad = good;
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bad.data()) + firstRecord + 12, packSize);
    EXPECT_EQ(readAll(bad), 0);
    bad = good;
    // Added to an offset in 32 bits this length would wrap: 0xFFFFFFF0 + 128 gives 112, which
    // would look as if it fitted.
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bad.data()) + firstRecord + 12, 0xFFFFFFF0u);
    EXPECT_EQ(readAll(bad), 0);
    // A continuation count past the pack.
    bad = good;
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bad.data()) + 256 + packSize + 32, packSize);
    // Only a frame that continues into the second pack is lost with it; if the first pack ends on
    // a whole frame, all its frames still read.
    EXPECT_EQ(readAll(bad), inFirstPack - (stored[size_t(inFirstPack - 1)].crossesPack ? 1 : 0));
    // A record count past what the pack holds.
    bad = good;
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bad.data()) + 256 + 28, 0x7FFFFFFF);
    EXPECT_LT(readAll(bad), int(stored.size()));
    // A JPEG whose own size differs from the header's.
    bad = good;
    // FF C0 starts the baseline frame header. The height comes five bytes on, after the marker, a
    // two-byte length and the precision byte.
    const qsizetype sof = bad.indexOf(QByteArray("\xFF\xC0", 2), firstRecord);
    ASSERT_GT(sof, 0);
    lt::WriteLE16(reinterpret_cast<uint8_t*>(bad.data()) + sof + 5, uint16_t(h * 2));
    EXPECT_EQ(readAll(bad), 0);
}

TEST_F(GVXFile, ShortFramesAndSecondRecordingWithOneObject) {
    const int w = 16, h = 8;
    CGVXFile gvx;
    for (const char* name : {"one.gvx", "two.gvx"}) {
        ASSERT_EQ(gvx.Init(Path(name), w, h, 1), S_OK);
        ASSERT_EQ(gvx.BeginWrite(), S_OK);
        // The first grey level is the name's first letter, 111 or 116, so the two files can be
        // told apart when they are read back.
        const auto a = Bands(w, h, name[0], 1), b = Bands(w, h, 200, 2);
        ASSERT_EQ(gvx.WritePicture(a.data(), a.size(), k40ms), S_OK);
        // A frame one byte short and a null one are refused, yet the recording goes on: only the
        // two valid frames count, with 800000 in total.
        EXPECT_EQ(gvx.WritePicture(b.data(), b.size() - 1, k40ms), E_FAIL);
        EXPECT_EQ(gvx.WritePicture(nullptr, b.size(), k40ms), E_FAIL);
        ASSERT_EQ(gvx.WritePicture(b.data(), b.size(), k40ms), S_OK);
        ASSERT_EQ(gvx.FinishWrite(), S_OK);
    }
    for (const char* name : {"one.gvx", "two.gvx"}) {
        CGVXFile r;
        ASSERT_EQ(r.Init(Path(name), w, h, 1), S_OK);
        ASSERT_EQ(r.OpenForRead(), S_OK);
        EXPECT_EQ(r.GetHeader().frameCount, 2u);
        EXPECT_EQ(r.GetHeader().totalDuration, 2 * k40ms);
        std::vector<uint8_t> out(size_t(w) * h * 4);
        uint64_t duration = 0;
        ASSERT_EQ(r.ReadPicture(0, &duration, out.data(), out.size()), S_OK);
        EXPECT_NEAR(out[0], name[0], 3);
        EXPECT_EQ(r.ReadNextPicture2(&duration, out.data(), out.size()), S_OK);
        EXPECT_NEAR(out[0], 200, 3);
    }
    // Sizes whose pack size would not fit its field, or could not hold a JPEG.
    EXPECT_EQ(gvx.Init(Path("x.gvx"), 0, 10, 1), E_INVALIDARG);
    // 20000 by 20000 would need a pack size of about 16 billion, far beyond a 32-bit field; 1 by 1
    // would give only 580 bytes.
    EXPECT_EQ(gvx.Init(Path("x.gvx"), 20000, 20000, 1), E_INVALIDARG);
    EXPECT_EQ(gvx.Init(Path("x.gvx"), 1, 1, 1), E_INVALIDARG);
    // A refused Init also withdraws the earlier one, so the object cannot start a recording on the
    // old path.
    EXPECT_EQ(gvx.BeginWrite(), E_FAIL);
}

TEST_F(GVXFile, ReadsByTime) {
    const int w = 16, h = 16;
    const auto a = Bands(w, h, 10, 0), b = Bands(w, h, 90, 0), c = Bands(w, h, 170, 0);
    Record(Path("t.gvx"), w, h, {a, a, b, c, c, c});  // a 0-80 ms, b 80-120, c 120-240
    CGVXFile gvx;
    ASSERT_EQ(gvx.Init(Path("t.gvx"), w, h, 1), S_OK);
    ASSERT_EQ(gvx.OpenForRead(), S_OK);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    // The overload for a time gets 500000, which falls within the first frame's 0 to 800000. The
    // two steps of 400000 then reach 900000 and 1300000, in the second and third frames.
    ASSERT_EQ(gvx.ReadPicture(uint64_t(500000), out.data(), out.size()), S_OK);  // 50 ms
    EXPECT_NEAR(out[0], 10, 3);
    ASSERT_EQ(gvx.ReadNextPicture(400000, out.data(), out.size()), S_OK);  // 90 ms
    EXPECT_NEAR(out[0], 90, 3);
    ASSERT_EQ(gvx.ReadNextPicture(400000, out.data(), out.size()), S_OK);  // 130 ms
    EXPECT_NEAR(out[0], 170, 3);
    EXPECT_EQ(gvx.ReadNextPicture(1200000, out.data(), out.size()), E_FAIL);  // 250 ms: past the end
    // The total is 2400000, so this is the first unit past the end.
    EXPECT_EQ(gvx.ReadPicture(uint64_t(2400001), out.data(), out.size()), E_FAIL);
}

// A full disk: the recording reports it and the file that stood stays.
TEST_F(GVXFile, WriteFailuresAreStatusesAndKeepThePreviousFile) {
    const int w = 64, h = 48;
    // The file to be preserved is recorded before the limit applies.
    Record(Path("keep.gvx"), w, h, {Bands(w, h, 0, 1)});
    const QByteArray before = ReadAll(Path("keep.gvx"));

    // 204800 bytes hold the header and one full pack of 123420, but not a second one, so the
    // failure comes in the middle of a recording.
    lt::test::CFileSizeLimit limit(200 * 1024);
    ASSERT_TRUE(limit.Set());

    CGVXFile gvx;
    HRESULT written = S_OK;
    ASSERT_EQ(gvx.Init(Path("keep.gvx"), w, h, 1), S_OK);
    ASSERT_EQ(gvx.BeginWrite(), S_OK);
    // Noise gives frames that differ, so none is merged with the one before and the file keeps
    // growing. The loop stops at the first failure.
    for (uint32_t i = 0; i < 200 && written == S_OK; ++i) {
        const auto f = Noise(w, h, i);
        written = gvx.WritePicture(f.data(), f.size(), k40ms);
    }
    // FinishWrite is called even after a failed write and must report the failure again, not put
    // an incomplete recording in place of the old file.
    const HRESULT finished = gvx.FinishWrite();

    // Lifted before the checks, so that reading the file back and reporting run without the limit.
    limit.Lift();
    EXPECT_EQ(written, E_FAIL);
    EXPECT_EQ(finished, E_FAIL);
    EXPECT_EQ(ReadAll(Path("keep.gvx")), before);
}

}  // namespace
