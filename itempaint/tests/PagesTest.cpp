// Page pictures: the cache file, the generators and their page writers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <cstdlib>
#include <functional>

#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/MultiPicture.h"
#include "itempaint/TextSources.h"
#include "lt/logfont.h"
#include "ltsupport/FileSizeLimit.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4common/TableFile.h"

using lt::ComPtr;

namespace {

// Painting text needs a QGuiApplication, and Qt allows one per process. The static local makes it
// once, on the first call, and leaves it to live until exit. argc and argv are static because
// QGuiApplication keeps references to them. When an application already exists the result is null,
// so callers use this for its effect and not for its value.
QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "itempaint_pages";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app;
}

// Counts the calls that a generation makes on its watcher. The tests read begins as the sign of
// real work: it goes up when a page file is made and stays put when the cached one is reused. last
// keeps the result handed to the latest End.
class CWatcher : public IProgressWatcher {
public:
    HRESULT Begin() override {
        ++begins;
        return S_OK;
    }
    HRESULT Progress(float, int32_t) override { return S_OK; }
    HRESULT End(HRESULT r) override {
        ++ends;
        last = r;
        return S_OK;
    }
    int begins = 0, ends = 0;
    HRESULT last = S_OK;
};

// A negative height asks for a character height in pixels, a positive one for the height of the
// whole cell, as in Windows LOGFONT. The copy takes the closing zero along: 12 units for the 11
// letters of the face name.
LOGFONTW Font(int32_t height) {
    LOGFONTW f;
    f.lfHeight = height;
    const char16_t face[] = u"DejaVu Sans";
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return f;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers check
// the size or the content.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads four bytes at the offset without a bounds check; the caller must know that at + 4 lies
// within the array.
uint32_t Le32(const QByteArray& b, qsizetype at) {
    return lt::ReadLE32(reinterpret_cast<const uint8_t*>(b.constData() + at));
}

// Gives each test a temporary folder of its own, which holds both the work folder and the home
// folder, so no test finds the cache files of another.
class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(m_dir.isValid());
        // Generation without a work folder falls back to the home folder. Pointing that into the
        // temporary folder keeps such files out of the real home; TearDown takes the variable away
        // again.
        qputenv("LUMENTIDE_HOME", m_dir.filePath("home").toUtf8());
    }
    void TearDown() override { qunsetenv("LUMENTIDE_HOME"); }

    // EXPECT does not stop the test, so after a failed creation the returned pointer may be null.
    ComPtr<IItem> Item(int kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        return item;
    }
    // Asks the item for another of its interfaces. The result holds its own reference and acts on
    // the same object, so a change made through it is seen by the next generation.
    template <class Face>
    ComPtr<Face> As(IItem* item) {
        ComPtr<Face> face;
        EXPECT_EQ(item->QueryInterface(Face::Iid(), face.PutVoid()), S_OK);
        return face;
    }
    ComPtr<IItem> Text(const QString& text, int32_t height = -20) {
        ComPtr<IItem> item = Item(ITEM_SINGLELINETEXT);
        auto slt = As<ISingleLineText>(item.Get());
        // Pages are made for still text only; a scrolling item is refused with E_PARAM, so
        // scrolling has to be off here.
        slt->SetIsScroll(0);
        slt->SetText(text);
        slt->SetLogFont(Font(height));
        slt->SetTextColor(0xFFFFFFFFu);
        return item;
    }
    QString Work() const { return m_dir.filePath("work"); }
    // The folder comes from the work folder and the item's id, so two items never share a cache
    // file. The file name is appended directly because the folder already ends with a slash.
    QString CacheOf(IItem* item, const QString& work) const {
        return MultiPicCacheFolder(work, item->GetId()) + QLatin1String(kMultiPicFileName);
    }
    // An item without a page picture gives -99, which matches no page count that a test expects.
    int32_t PicCount(IItem* item) {
        ComPtr<IMultiPic> mp;
        item->GetMultiPic(mp.Put());
        return mp ? mp->GetPicCount() : -99;
    }
    // Page i of a cache file as an image.
    QImage Page(const QString& file, int32_t i) {
        CMultiPicture mp;
        EXPECT_EQ(mp.OpenForRead(file), S_OK);
        mp.ReadHeader();
        std::unique_ptr<uint8_t[]> px;
        EXPECT_EQ(mp.ReadPage(i, px), S_OK);
        // A failed read gives a null image instead of copying from an empty pointer.
        if (!px) return QImage();
        QImage img(mp.Header().width, mp.Header().height, QImage::Format_ARGB32);
        // A page is packed 32-bit pixels. Format_ARGB32 rows are width * 4 bytes with no padding,
        // so image and page have the same size and one copy is enough.
        std::memcpy(img.bits(), px.get(), size_t(img.sizeInBytes()));
        return img;
    }
    QTemporaryDir m_dir;
};

// Writes a file of three pages and checks it twice: byte by byte against fixed offsets, then
// through the reader. Files already on disk depend on these offsets, so a change in the header's
// layout must fail here.
TEST_F(Pages, CacheFileLayout) {
    const QString path = m_dir.filePath("a.mulpic");
    CMultiPicture out;
    ASSERT_EQ(out.OpenForWrite(path), S_OK);
    SMultiPicHeader h = SMultiPicHeader::Fresh();
    h.width = 100;
    h.height = 50;
    h.count = 3;
    h.SetFingerprint(QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    h.params[3] = 0x11223344;
    std::vector<uint8_t> page(100 * 50 * 4);
    EXPECT_EQ(out.WritePage(page.data()), lt::E_WRITEFILE);  // before the header
    ASSERT_EQ(out.WriteHeader(h), S_OK);
    for (int i = 0; i < 3; ++i) {
        std::fill(page.begin(), page.end(), uint8_t(0x10 + i));
        ASSERT_EQ(out.WritePage(page.data()), S_OK);
    }
    EXPECT_FALSE(QFile::exists(path));  // nothing under the name before the commit
    ASSERT_EQ(out.Commit(), S_OK);

    const QByteArray b = ReadAll(path);
    // 1024 bytes of header and three pages of 100 * 50 * 4 = 20000 bytes: 1024 + 60000 = 61024.
    ASSERT_EQ(b.size(), 61024);
    const uint8_t sig[16] = {0xAF, 0x0B, 0xFB, 0x55, 0x59, 0xBE, 0xBF, 0x49,
                             0xBB, 0x6F, 0xBA, 0x71, 0x24, 0xDA, 0xE7, 0x22};
    EXPECT_EQ(QByteArray(b.constData(), 16), QByteArray(reinterpret_cast<const char*>(sig), 16));
    EXPECT_EQ(Le32(b, 16), 1u);
    EXPECT_EQ(Le32(b, 20), 100u);
    EXPECT_EQ(Le32(b, 24), 50u);
    EXPECT_EQ(Le32(b, 28), 3u);
    // The fingerprint starts at byte 32 in UTF-16, low byte first, so 'A' is followed by a zero
    // byte.
    EXPECT_EQ(b[32], 'A');
    EXPECT_EQ(b[33], 0);
    // The parameter words start at byte 644 with four bytes each, so params[3] is at 644 + 3 * 4 =
    // 656.
    EXPECT_EQ(Le32(b, 644 + 12), 0x11223344u);
    EXPECT_EQ(uint8_t(b[1023]), 0);
    // Page 0 covers bytes 1024 to 21023, page 1 covers 21024 to 41023 and page 2 starts at 41024.
    // The three checks look at the first byte of page 0 and at both sides of the border between
    // pages 1 and 2.
    EXPECT_EQ(uint8_t(b[1024]), 0x10);
    EXPECT_EQ(uint8_t(b[41023]), 0x11);
    EXPECT_EQ(uint8_t(b[41024]), 0x12);

    CMultiPicture in;
    ASSERT_EQ(in.OpenForRead(path), S_OK);
    in.ReadHeader();
    EXPECT_TRUE(in.IsComplete());
    EXPECT_EQ(in.Header().Fingerprint(), QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    std::unique_ptr<uint8_t[]> px;
    ASSERT_EQ(in.ReadPage(2, px), S_OK);
    EXPECT_EQ(px[0], 0x12);
    // With three pages the valid indexes are 0 to 2; the count itself and negative numbers are
    // refused.
    EXPECT_EQ(in.ReadPage(3, px), lt::E_UNKNOWN);
    EXPECT_EQ(in.ReadPage(-1, px), lt::E_UNKNOWN);

    // A short file reads zeros past its end.
    {
        QFile f(m_dir.filePath("s.mulpic"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SMultiPicHeader sh = SMultiPicHeader::Fresh();
        sh.width = 4;
        sh.height = 3;
        sh.count = 1;
        uint8_t bytes[1024];
        sh.ToBytes(bytes);
        f.write(reinterpret_cast<const char*>(bytes), 1024);
        // A 4 x 3 page needs 48 bytes, and only 10 of them are in the file.
        f.write(QByteArray(10, char(0x7F)));
    }
    CMultiPicture shortFile;
    ASSERT_EQ(shortFile.OpenForRead(m_dir.filePath("s.mulpic")), S_OK);
    shortFile.ReadHeader();
    EXPECT_FALSE(shortFile.IsComplete());
    // The fill value 0xEE is neither a file byte nor a zero, so bytes that the reader did not
    // touch can be told from those it cleared.
    std::vector<uint8_t> rows(3 * 20, 0xEE);  // pitch 20 for rows of 16 bytes
    ASSERT_EQ(shortFile.ReadPageInto(0, rows.data(), 20), S_OK);
    // i counts the page's bytes without padding: row i / 16, column i % 16. Byte 17, for example,
    // lies at 1 * 20 + 1 = 21 in the buffer. The first 10 come from the file and the other 38 must
    // be zero.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(rows[size_t(i / 16 * 20 + i % 16)], i < 10 ? 0x7F : 0) << i;
    EXPECT_EQ(rows[16], 0xEE);  // the pitch's padding is left alone

    // No pages: exactly the header.
    CMultiPicture empty;
    ASSERT_EQ(empty.OpenForWrite(m_dir.filePath("e.mulpic")), S_OK);
    h.count = 0;
    ASSERT_EQ(empty.WriteHeader(h), S_OK);
    ASSERT_EQ(empty.Commit(), S_OK);
    EXPECT_EQ(QFileInfo(m_dir.filePath("e.mulpic")).size(), 1024);
}

// Each case is a header with no page data behind it. ReadPage must turn down the sizes, the count
// or the index before it sets up a buffer, since a size taken from the file could otherwise ask
// for a huge block of memory.
TEST_F(Pages, HostileHeadersAreRefusedBeforeAllocating) {
    struct Case {
        int32_t w, h, count, index;
    } cases[] = {
        {0x7FFFFFFF, 0x7FFFFFFF, 1, 0},  // would be an 16 EiB page
        {16384, 16384, 1, 0},            // 1 GiB: past the page bound
        {100, 0, 1, 0},
        {-5, 50, 1, 0},
        {100, 50, -1, 0},  // negative count
        {100, 50, 3, 3},   // index = count
    };
    for (const Case& c : cases) {
        // All cases use the same path; Truncate removes the file of the case before.
        const QString path = m_dir.filePath("h.mulpic");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        SMultiPicHeader h = SMultiPicHeader::Fresh();
        h.width = c.w;
        h.height = c.h;
        h.count = c.count;
        uint8_t bytes[1024];
        h.ToBytes(bytes);
        f.write(reinterpret_cast<const char*>(bytes), 1024);
        f.close();
        CMultiPicture in;
        ASSERT_EQ(in.OpenForRead(path), S_OK);
        in.ReadHeader();
        std::unique_ptr<uint8_t[]> px;
        EXPECT_EQ(in.ReadPage(c.index, px), lt::E_UNKNOWN) << c.w << "x" << c.h << " " << c.count;
        // The refusal leaves the pointer empty, which shows that no page buffer was handed out.
        EXPECT_FALSE(px);
        // The file ends after its 1024 header bytes, so with a positive count it cannot be
        // complete. Other counts are left out of this check.
        EXPECT_FALSE(in.IsComplete() && c.count > 0);
    }
}

// The cache file is kept as long as its fingerprint, parameters, size and length fit the item. The
// test changes these one after the other and uses the watcher's count of Begin calls to tell a
// reuse from a new generation.
TEST_F(Pages, GenerationIsReusedUntilSourceOrParametersChange) {
    ComPtr<IItem> item = Text(QStringLiteral("Hello pages"));
    CWatcher w;
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
    const QString file = CacheOf(item.Get(), Work());
    EXPECT_TRUE(file.startsWith(QDir::cleanPath(Work()) + "/"));
    EXPECT_TRUE(file.endsWith(QString::fromStdString(lt::GuidToString(item->GetId())) + "/Temp.mulpic"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(w.begins, 1);
    EXPECT_EQ(w.ends, 1);
    const int32_t pages = PicCount(item.Get());
    // How many pages the text fills depends on the installed font, so only "more than one" is
    // asked for, and the number itself is kept for comparison.
    EXPECT_GT(pages, 1);
    ComPtr<IMultiPic> mp;
    item->GetMultiPic(mp.Put());
    EXPECT_EQ(mp->GetFilePath(), file);

    // A new file put under the old name shows in the inode number, and a rewrite in place shows in
    // the modification time. Both must stay the same for the file to count as untouched.
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &before), 0);
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // untouched
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(w.begins, 1);
    EXPECT_EQ(PicCount(item.Get()), pages);

    // A fingerprint differing only in case is still the same source.
    {
        QByteArray b = ReadAll(file);
        // Every second byte from 32 on is the low byte of a UTF-16 character of the fingerprint.
        // Lowering it changes letters only; digits and zeros stay, and so does the file's length,
        // so it still counts as complete.
        for (int i = 32; i < 100; i += 2) b[i] = char(QChar::toLower(char16_t(uint8_t(b[i]))));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
    EXPECT_EQ(w.begins, 1);

    // Each parameter word and the size force a new file.
    auto slt = As<ISingleLineText>(item.Get());
    // One generation has run so far. The four changes below raise the count to 5, the new width to
    // 6 and the truncated file to 7.
    int expected = 1;
    // The changes add up: each is compared with the file made after the one before, so each
    // generation is caused by exactly one difference.
    for (auto change : std::vector<std::function<void()>>{
             [&] { item->SetBackColor(0xFF102030u); },
             [&] { slt->SetWordSpacing(3); },
             [&] { slt->SetTextColor(0xFF00FF00u); },
             [&] { slt->SetLogFont(Font(-18)); },
         }) {
        change();
        ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
        EXPECT_EQ(w.begins, ++expected);
    }
    // One pixel more in width is enough; the text and the parameters are the same as in the last
    // run.
    ASSERT_EQ(DoMultiPicGen(item.Get(), 65, 32, Work(), &w), S_OK);
    EXPECT_EQ(w.begins, ++expected);

    // A truncated file is never taken for a whole one.
    QFile::resize(file, QFileInfo(file).size() - 1);
    ASSERT_EQ(DoMultiPicGen(item.Get(), 65, 32, Work(), &w), S_OK);
    EXPECT_EQ(w.begins, ++expected);
    // The length is worked out from the header of the new file, so the check holds for any number
    // of pages.
    EXPECT_EQ(QFileInfo(file).size(), CMultiPicture::ExpectedLength([&] {
                  CMultiPicture m;
                  m.OpenForRead(file);
                  m.ReadHeader();
                  return m.Header();
              }()));
}

// Covers an item that may not have pages at all, and the place of the cache file when the caller
// names no work folder.
TEST_F(Pages, RefusalsAndFolders) {
    CWatcher w;
    ComPtr<IItem> scrolling = Text(QStringLiteral("moving"));
    As<ISingleLineText>(scrolling.Get())->SetIsScroll(1);
    EXPECT_EQ(DoMultiPicGen(scrolling.Get(), 64, 32, Work(), &w), lt::E_PARAM);
    // The refusal comes before anything is written for the item.
    EXPECT_FALSE(QFileInfo::exists(CacheOf(scrolling.Get(), Work())));

    // No work folder: "Temp" below the home folder.
    ComPtr<IItem> item = Text(QStringLiteral("home"));
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, QString(), &w), S_OK);
    const QString expected = m_dir.filePath("home") + "/Temp/" +
                             QString::fromStdString(lt::GuidToString(item->GetId())) + "/Temp.mulpic";
    EXPECT_TRUE(QFile::exists(expected)) << expected.toStdString();
}

// A generation that fails halfway must leave the earlier file, the item's page count and the
// folder as they were, and the next attempt must start afresh.
TEST_F(Pages, FullDiskLeavesNothingReusable) {
    ComPtr<IItem> item = Text(QStringLiteral("a long text that needs several pages to show"));
    CWatcher w;
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
    const QString file = CacheOf(item.Get(), Work());
    const QByteArray old = ReadAll(file);
    // With another background colour the existing file no longer fits the item, so the next call
    // has to write.
    item->SetBackColor(0xFF0000FFu);

    // The disk fills after 4 KiB: every further write fails.
    lt::test::CFileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Set());
    // One page of 200 x 100 takes 80000 bytes, far past the limit, so writing fails within the
    // first page. The result is kept, not checked here, so that the limit is lifted whatever it
    // is.
    const HRESULT hr = DoMultiPicGen(item.Get(), 200, 100, Work(), &w);
    limit.Lift();

    EXPECT_EQ(hr, lt::E_CREATEFILE);
    // The watcher's End receives the same error that the caller gets.
    EXPECT_EQ(w.last, lt::E_CREATEFILE);
    EXPECT_EQ(ReadAll(file), old);  // the earlier file stands, made for other parameters
    // The half-written file is gone too: only the finished one from before is in the folder.
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{"Temp.mulpic"});
    ComPtr<IMultiPic> mp;
    item->GetMultiPic(mp.Put());
    // Byte 28 of the header is the page count, here that of the earlier file.
    EXPECT_EQ(mp->GetPicCount(), int32_t(Le32(old, 28)));  // unchanged
    w.begins = 0;
    ASSERT_EQ(DoMultiPicGen(item.Get(), 200, 100, Work(), &w), S_OK);
    EXPECT_EQ(w.begins, 1);  // not reused
}

// Checks where the text is cut into pages. The widths are measured with the same font and the same
// function as the expected cuts, so the cases hold on machines with other font metrics.
TEST_F(Pages, SingleLineCutting) {
    const QFont font = LogFontToQFont(Font(-20));
    const int32_t exact = GdiTextExtent(font, QStringLiteral("IIII"), 2).width();
    const int32_t wide = GdiTextExtent(font, QStringLiteral("W"), 0).width();
    struct Case {
        QString text;
        int32_t width, spacing, pages;
    } cases[] = {
        {QStringLiteral("IIII"), exact, 2, 2},  // exactly as wide: cut before the last character
        {QStringLiteral("IIII"), exact + 1, 2, 1},
        {QStringLiteral("WWW"), wide - 2, 0, 3},  // each wider than the page: a page each
        {QString(), 64, 0, 0},
    };
    for (const Case& c : cases) {
        ComPtr<IItem> item = Text(c.text);
        As<ISingleLineText>(item.Get())->SetWordSpacing(c.spacing);
        CWatcher w;
        ASSERT_EQ(DoMultiPicGen(item.Get(), c.width, 30, Work(), &w), S_OK) << c.text.toStdString();
        EXPECT_EQ(PicCount(item.Get()), c.pages) << c.text.toStdString();
        // An empty text succeeds too and leaves a file that is only the 1024-byte header.
        if (c.pages == 0) {
            EXPECT_EQ(QFileInfo(CacheOf(item.Get(), Work())).size(), 1024);
        }
    }
    // A surrogate pair is never split.
    ComPtr<IItem> pair = Text(QString::fromUtf16(u"\U0001F600\U0001F600"));
    CWatcher w;
    // A page one pixel wide forces a cut after each character. The two emoji are four UTF-16
    // units, so cutting between units would give four pages and not two.
    ASSERT_EQ(DoMultiPicGen(pair.Get(), 1, 30, Work(), &w), S_OK);
    EXPECT_EQ(PicCount(pair.Get()), 2);
}

// Checks the pixels of a page, then which font height the measuring uses when the word type is 2.
TEST_F(Pages, SingleLinePixelsAndDotMatrixHeight) {
    ComPtr<IItem> item = Text(QStringLiteral("H"));
    item->SetBackColor(0xFF000000u);
    CWatcher w;
    ASSERT_EQ(DoMultiPicGen(item.Get(), 40, 30, Work(), &w), S_OK);
    const QImage page = Page(CacheOf(item.Get(), Work()), 0);
    int lit = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const uint32_t p = page.pixel(x, y);
            if (p & 0xFFFFFF) {
                // Every pixel that has some colour must be fully opaque; its alpha does not follow
                // the strength of the colour.
                EXPECT_EQ(p >> 24, 0xFFu);
                ++lit;
            } else {
                EXPECT_EQ(p, 0u);  // pure black is transparent
            }
        }
    // The bound is low on purpose: it only shows that a letter was drawn, without fixing the
    // font's shape.
    EXPECT_GT(lit, 20);

    // WordType 2 measures at 16 pixels; the header keeps the item's font.
    ComPtr<IItem> dot = Text(QStringLiteral("ABCD"), -60);
    auto slt = As<ISingleLineText>(dot.Get());
    slt->SetWordType(2);
    const int32_t at16 = GdiTextExtent(LogFontToQFont(Font(16)), QStringLiteral("ABCD"), 0).width();
    // At the item's own height of 60 pixels the text would not fit this width. One page therefore
    // proves that it was measured at 16. The extra pixel is needed because text exactly as wide as
    // the page is cut.
    ASSERT_EQ(DoMultiPicGen(dot.Get(), at16 + 1, 30, Work(), &w), S_OK);
    EXPECT_EQ(PicCount(dot.Get()), 1);
    const QByteArray b = ReadAll(CacheOf(dot.Get(), Work()));
    // Byte 656 is the fourth parameter word, the word type for this kind of item. The font record
    // follows at 660.
    EXPECT_EQ(Le32(b, 656), 2u);
    EXPECT_EQ(lt::ReadLogFont(reinterpret_cast<const uint8_t*>(b.constData()) + 660).lfHeight, -60);
}

// Builds two small font files with known bits and compares the whole image, so a pixel too many
// fails as well as one missing.
TEST_F(Pages, DotMatrixLightsExactlyTheGlyphBits) {
    const QString folder = m_dir.filePath("font/");
    QDir().mkpath(folder);
    // HZK16: glyph 1410 (bytes B0 A1) is a diagonal; ASC16 'A' is a top bar.
    QByteArray hzk(1411 * 32, 0);
    // A glyph has 16 rows of two bytes, the leftmost pixel in the highest bit. Row r lights column
    // r: row 9 sets byte 9 * 2 + 1 = 19 to 0x40, which is column 9. The glyph's number comes from
    // its code: (0xB0 - 0xA1) * 94 + 0 = 1410.
    for (int r = 0; r < 16; ++r) hzk[1410 * 32 + r * 2 + r / 8] = char(0x80 >> (r % 8));
    QByteArray asc(256 * 16, 0);
    // A glyph here has 16 rows of one byte, so 'A', code 65, starts at byte 1040, and 0xFF fills
    // its top row.
    asc['A' * 16] = char(0xFF);
    for (auto [name, bytes] : {std::pair{"HZK16", hzk}, std::pair{"ASC16", asc}}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(ToGb2312(QString::fromUtf16(u"\u554AA"), 1023), QByteArray("\xB0\xA1"
                                                                         "A"));
    // Three bytes have room for one two-byte character and half of the next; the half is dropped.
    EXPECT_EQ(ToGb2312(QString::fromUtf16(u"\u554A\u554A"), 3), QByteArray("\xB0\xA1"));  // cut whole

    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(0);
    const int32_t drawn = DrawDotText(img, 1, 0, 0x00FF00, 2,
                                      QByteArray("\xB0\xA1"
                                                 "A"),
                                      16, folder);
    // The spacing is added after each character, the last one included: 16 + 2 + 8 + 2 = 28.
    EXPECT_EQ(drawn, 16 + 2 + 8 + 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool diag = x - 1 == y && y < 16;
            // 'A' starts at 1 + 16 + 2 = 19, after the start offset, the wide glyph and the
            // spacing, and is 8 pixels wide.
            const bool bar = y == 2 && x >= 19 && x < 27;  // ASC16 drawn two rows lower
            EXPECT_EQ(img.pixel(x, y), (diag || bar) ? 0xFF00FF00u : 0u) << x << "," << y;
        }
    // A missing file skips its characters without advancing.
    img.fill(0);
    // Only font files for size 16 were written, so size 12 finds neither, and the returned width
    // stays 0.
    EXPECT_EQ(DrawDotText(img, 0, 0, 0xFFFFFF, 0,
                          QByteArray("\xB0\xA1"
                                     "A"),
                          12, folder),
              0);
}

// A ".tbs" of rows x cols cells, each width x height, colour by position.
struct STableSpec {
    int rows = 2, cols = 2, width = 20, height = 10;
    int32_t titleHeight = -24;
    // Runs last for each cell, with row and column counted from zero, so it can override whatever
    // WriteTable has filled in.
    std::function<void(_Table_Cell&, int, int)> edit;
};

// Writes the table through the same class that handles real table files, so the tests do not
// depend on the byte layout here. The path is returned to allow the call inside another one.
QString WriteTable(const QString& path, const STableSpec& s) {
    _Table_Head h;
    LtSetFixedText(h.szName, QStringLiteral("T"));
    h.nNameLen = 1;
    h.lfTitleFont = Font(s.titleHeight);
    h.clrTitleBack = LtRgb(0, 0, 200);
    h.clrTitleText = LtRgb(200, 200, 200);
    // The head counts one row and one column more than there are cells, and cells are numbered
    // from 1. A 2 x 2 table has counts of 3 and cells (1, 1) to (2, 2).
    h.nRows = s.rows + 1;
    h.nCols = s.cols + 1;
    h.nLineWidth = 1;  // the table file keeps at least 1
    h.clrLine = LtRgb(255, 0, 0);
    TableCellList cells;
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c) {
            _Table_Cell cell;
            cell.nRow = r + 1;
            cell.nCol = c + 1;
            cell.nColWidth = s.width;
            cell.nRowHeight = s.height;
            // Each position has its own colour, so a single pixel tells which cell was drawn
            // there.
            cell.clrBack = LtRgb(uint8_t(10 + r), uint8_t(100 + c), 50);
            cell.lfFont = Font(-8);
            if (s.edit) s.edit(cell, r, c);
            cells << cell;
        }
    CTableFileOperation f(GeneralTable);
    EXPECT_TRUE(f.OpenForWrite(path));
    f.WriteTableContents(&h, &cells);
    EXPECT_EQ(f.Close(), S_OK);
    return path;
}

class TablePages : public Pages {
protected:
    // The item only gets the path; the table file is read when pages are generated, so a test may
    // still change or delete it in between.
    ComPtr<IItem> Table(const QString& tbs, int32_t head, int32_t name) {
        ComPtr<IItem> item = Item(ITEM_TABLE);
        ComPtr<IFileSource> src;
        item->GetFileSource(src.Put(), 0);
        src->SetFilePath(tbs);
        auto t = As<ITable>(item.Get());
        t->SetIsShowHead(head);
        t->SetIsShowTableName(name);
        return item;
    }
    // The cell colour of row r, column c as a page pixel.
    static uint32_t CellPixel(int r, int c) {
        // The colour that WriteTable gives the cell, as an opaque ARGB pixel. Row 1, column 0 is
        // red 11, green 100, blue 50: 0xFF0B6432.
        return 0xFF000000u | uint32_t(10 + r) << 16 | uint32_t(100 + c) << 8 | 50;
    }
};

// The title bar and the heading row appear on every page, and the other rows are divided over what
// is left. A row is never split: if it does not fit, it starts the next page.
TEST_F(TablePages, TitleBarHeadingRowAndRowBreaks) {
    // Rows 10, 30, 10, 10 pixels; heading row repeated; title bar 40.
    STableSpec s;
    s.rows = 5;
    s.edit = [](_Table_Cell& c, int r, int) { c.nRowHeight = r == 2 ? 30 : 10; };
    ComPtr<IItem> item = Table(WriteTable(m_dir.filePath("t.tbs"), s), 1, 1);
    CWatcher w;
    ASSERT_EQ(DoMultiPicGen(item.Get(), 100, 80, Work(), &w), S_OK);
    // top 40 + 10: 30 available; rows 1 (10) | 2 (30) | 3,4 (20).
    ASSERT_EQ(PicCount(item.Get()), 3);
    const QString file = CacheOf(item.Get(), Work());
    // Two columns of 20 pixels are centred in 100, so they start at x = 30 and x = 50. The probes
    // at 35 and 55 lie inside the first and the second column.
    for (int p = 0; p < 3; ++p) {
        const QImage page = Page(file, p);
        EXPECT_EQ(page.pixel(0, 0), 0u) << "the first line width is left free";
        EXPECT_EQ(page.pixel(0, 1), 0xFF0000C8u) << "title bar, page " << p;
        EXPECT_EQ(page.pixel(0, 40), 0xFF0000C8u);
        EXPECT_EQ(page.pixel(35, 41), 0xFFFF0000u) << "grid line above the heading row";
        EXPECT_EQ(page.pixel(35, 45), CellPixel(0, 0)) << "heading row, page " << p;
        EXPECT_EQ(page.pixel(55, 45), CellPixel(0, 1));
    }
    EXPECT_EQ(Page(file, 0).pixel(35, 55), CellPixel(1, 0));
    // Row 1 ends at 60. The 20 pixels below it are too few for row 2 with its 30, so they stay
    // empty.
    EXPECT_EQ(Page(file, 0).pixel(35, 65), 0u);
    // Row 2 covers 50 to 80; a probe near its lower end shows that it has its full height.
    EXPECT_EQ(Page(file, 1).pixel(35, 75), CellPixel(2, 0));
    EXPECT_EQ(Page(file, 2).pixel(35, 55), CellPixel(3, 0));
    EXPECT_EQ(Page(file, 2).pixel(35, 65), CellPixel(4, 0));
    EXPECT_EQ(Page(file, 2).pixel(10, 55), 0u) << "the two columns are centred";
}

// The first cell covers two columns and a fourth column lies past the page. The probes run along
// one pixel row and check each line and fill from left to right.
TEST_F(TablePages, MergedCellsAndColumnsPastThePage) {
    STableSpec s;
    s.rows = 1;
    s.cols = 4;
    s.edit = [](_Table_Cell& c, int, int col) {
        if (col == 0) {
            c.bMerged = 1;
            c.nMergeMaxRow = 0;
            c.nMergeMaxCol = 1;
            c.nMergeWidth = 40;
            c.nMergeHeight = 10;
        }
        // Marks the cell as covered. If it were drawn all the same, its own colour and line would
        // show inside the merged cell.
        if (col == 1) c.bMergeWithOthers = 1;
    };
    ComPtr<IItem> item = Table(WriteTable(m_dir.filePath("m.tbs"), s), 0, 0);
    CWatcher w;
    // Three columns fit below 70 (60 < 70, 80 >= 70); the fourth is never shown.
    ASSERT_EQ(DoMultiPicGen(item.Get(), 70, 20, Work(), &w), S_OK);
    ASSERT_EQ(PicCount(item.Get()), 1);
    const QImage page = Page(CacheOf(item.Get(), Work()), 0);
    const uint32_t line = 0xFFFF0000u;
    EXPECT_EQ(page.pixel(4, 5), 0u);  // offset (70 - 60) / 2 = 5
    EXPECT_EQ(page.pixel(5, 5), line);
    EXPECT_EQ(page.pixel(6, 5), CellPixel(0, 0));
    EXPECT_EQ(page.pixel(44, 5), CellPixel(0, 0));  // merged width 40 over the covered cell
    EXPECT_EQ(page.pixel(45, 5), line);
    // The third column starts at 5 + 40 = 45 with its one-pixel line, so its fill starts at 46.
    EXPECT_EQ(page.pixel(46, 5), CellPixel(0, 2));
    EXPECT_EQ(page.pixel(63, 5), CellPixel(0, 2));
    EXPECT_EQ(page.pixel(64, 5), line);   // right line of the last shown column
    EXPECT_EQ(page.pixel(65, 5), 0u);     // column 3 not drawn
    EXPECT_EQ(page.pixel(20, 10), line);  // bottom line of the table's last row
}

// Covers a table without rows, a moved source, a deleted source and a damaged one.
TEST_F(TablePages, RefusalsAndDamagedFiles) {
    CWatcher w;
    STableSpec none;
    none.rows = 0;
    ComPtr<IItem> empty = Table(WriteTable(m_dir.filePath("e.tbs"), none), 1, 0);
    // There are no rows to show, not even one for the heading, so generation fails and leaves no
    // file.
    EXPECT_EQ(DoMultiPicGen(empty.Get(), 64, 32, Work(), &w), E_FAIL);
    EXPECT_FALSE(QFileInfo::exists(CacheOf(empty.Get(), Work())));

    // A byte-identical copy elsewhere is the same source.
    STableSpec s;
    const QString a = WriteTable(m_dir.filePath("a.tbs"), s);
    ComPtr<IItem> item = Table(a, 0, 0);
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
    const int begins = w.begins;
    ASSERT_TRUE(QFile::copy(a, m_dir.filePath("copy.tbs")));
    ComPtr<IFileSource> src;
    item->GetFileSource(src.Put(), 0);
    src->SetFilePath(m_dir.filePath("copy.tbs"));
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), S_OK);
    // The fingerprint depends on the content and not on the path, so the copy finds the pages
    // already made.
    EXPECT_EQ(w.begins, begins);

    // A deleted table file keeps the old count and path.
    const int32_t count = PicCount(item.Get());
    ComPtr<IMultiPic> mp;
    item->GetMultiPic(mp.Put());
    const QString path = mp->GetFilePath();
    QFile::remove(m_dir.filePath("copy.tbs"));
    // The cached pages are still there, but a missing source is reported as an error and not
    // hidden by the cache. The item keeps pointing to its earlier pages.
    EXPECT_EQ(DoMultiPicGen(item.Get(), 64, 32, Work(), &w), lt::E_FILENOTEXIST);
    EXPECT_EQ(PicCount(item.Get()), count);
    EXPECT_EQ(mp->GetFilePath(), path);

    // A head that claims 1000 x 1000 cells over a truncated file: only the
    // cells read are reached.
    STableSpec big;
    big.rows = 3;
    const QString t = WriteTable(m_dir.filePath("big.tbs"), big);
    QByteArray bytes = ReadAll(t);
    // Overwrites the row count and, four bytes further on, the column count. Both are 1001 because
    // the head stores one more than the number of cells.
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 + 200 + 92 + 8, 1001);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 + 200 + 92 + 12, 1001);
    bytes.chop(100);
    QFile f(t);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ComPtr<IItem> damaged = Table(t, 0, 0);
    const HRESULT hr = DoMultiPicGen(damaged.Get(), 64, 32, Work(), &w);
    // How far a damaged file can be read is left open, so both results are accepted. The point is
    // that the call returns without reaching for cells that were never read.
    EXPECT_TRUE(hr == S_OK || hr == lt::E_FILENOTEXIST);
}

// The text may come from the item or from a file. The byte order mark and the line ends are
// dropped, so three lines become one.
TEST_F(Pages, TextSources) {
    const QString path = m_dir.filePath("three.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "\xEF\xBB\xBF"
            "one\r\ntwo\r\nthree\r\n");
    }
    ComPtr<IItem> item = Text(QStringLiteral("ignored"));
    auto slt = As<ISingleLineText>(item.Get());
    // From here on the file is used and the item's own text is ignored.
    slt->SetIsFromFile(1);
    ComPtr<IFileSource> src;
    item->GetFileSource(src.Put(), 0);
    src->SetFilePath(path);
    QString text;
    EXPECT_EQ(GetSingleLineText(slt.Get(), text, QString()), S_OK);
    EXPECT_EQ(text, QStringLiteral("onetwothree"));
    src->SetFilePath(m_dir.filePath("missing.txt"));
    EXPECT_EQ(GetSingleLineText(slt.Get(), text, QString()), lt::E_FILENOTEXIST);
    EXPECT_EQ(GetSingleLineText(nullptr, text, QString()), lt::E_PARAM);
}

// Checks multi-line text: vertical centring, the stored parameters and the division into pages.
TEST_F(Pages, RichTextPages) {
    ComPtr<IItem> item = Item(ITEM_MULTILINETEXT);
    auto mlt = As<IMultiLineText>(item.Get());
    mlt->SetIsScroll(0);
    mlt->SetSourceType(2);
    mlt->SetText(QStringLiteral("Middle"));
    mlt->SetLogFont(Font(-16));
    mlt->SetTextColor(0xFFFFFFFFu);
    mlt->SetCenteralAlign(1);
    CWatcher w;
    ASSERT_EQ(DoMultiPicGen(item.Get(), 120, 80, Work(), &w), S_OK);
    ASSERT_EQ(PicCount(item.Get()), 1);
    const QImage page = Page(CacheOf(item.Get(), Work()), 0);
    // First and last row with a coloured pixel; top stays -1 when nothing was drawn, which the
    // ASSERT below catches.
    int top = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) & 0xFFFFFF) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    // The middle of the drawn rows must lie within one pixel of 40, half the page height.
    EXPECT_NEAR((top + bottom) / 2, 40, 1);
    const QByteArray b = ReadAll(CacheOf(item.Get(), Work()));
    // The first parameter word of this kind of item is the background colour.
    EXPECT_EQ(Le32(b, 644), item->GetBackColor());
    EXPECT_EQ(Le32(b, 648), 1u);

    // Empty text: no pages. Two pages of text when it is long enough.
    mlt->SetText(QString());
    ASSERT_EQ(DoMultiPicGen(item.Get(), 120, 80, Work(), &w), S_OK);
    EXPECT_EQ(PicCount(item.Get()), 0);
    mlt->SetText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"));
    ASSERT_EQ(DoMultiPicGen(item.Get(), 120, 40, Work(), &w), S_OK);
    // Eight lines of about 16 pixels or more need at least 128 pixels, which is more than three
    // pages of 40. The exact number depends on the font's line height.
    EXPECT_GE(PicCount(item.Get()), 3);
    EXPECT_EQ(
        WriteMultiLineTextPages(0, QByteArray(), QString(), nullptr, 10, 0, 0, m_dir.filePath("x"), nullptr),
        lt::E_CREATEWND);
}

// The prompter lives on the test's stack, so the slot must be set back to null before the test
// ends; otherwise it would keep a pointer to a dead object.
TEST(ItemPaintPrompter, ItsOwnSlotBesideTheHosts) {
    struct CPrompter : IHostPrompter {
        void ShowMessage(const QString&) override {}
        bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    } prompter;
    SetItemPaintHostPrompter(&prompter);
    EXPECT_EQ(GetItemPaintHostPrompter(), &prompter);
    EXPECT_EQ(GetHostPrompter(), nullptr);  // Zk4Common's slot stays as it was
    SetItemPaintHostPrompter(nullptr);
    EXPECT_EQ(GetItemPaintHostPrompter(), nullptr);
}

}  // namespace
