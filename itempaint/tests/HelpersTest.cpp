/*
 * Exercises the free helper functions of ItemPaint: the tiled table cloth, picture and media
 * probing, language texts, the time window, JSON events and pixel fills. Most tests write their
 * input into the fixture's temporary directory, call the helper and compare both the result code
 * and the output. The language path and the clock are process-wide state, so the tests that set
 * them put them back at the end. The media test takes its expected values from ffprobe and is
 * skipped where the tools are not installed.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include "itempaint/ItemPaint.h"
#include "zk4common/LanguageFile.h"

// fontconfig keeps its configuration for the life of the process once the
// painter has looked up its font; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its plain C name, so it needs C linkage and default
    // visibility. The rule matches leaks whose stack passes through fontconfig; others are still
    // reported.
    return "leak:libfontconfig.so\n";
}

namespace {

// The static makes one application serve all tests in the process. It is never deleted, and argc
// and argv are static because Qt refers to them for as long as it lives.
QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "itempaint_helpers";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}

class Helpers : public ::testing::Test {
protected:
    // The application must exist before a test draws text, so it is created ahead of everything
    // else.
    void SetUp() override {
        App();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const char* name) { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(Helpers, TableClothTilesThePictureFromTheTopLeft) {
    QImage picture(64, 16, QImage::Format_ARGB32);
    // Red grows by 4 a column and green by 16 a row, so no two pixels of the tile are alike and a
    // shift by even one pixel shows up.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgba(x * 4, y * 16, 7, 255));
    ASSERT_TRUE(picture.save(Path("tile.png")));
    const QString file = Path("tile.png");
    std::vector<uint32_t> px(100 * 100);
    ASSERT_EQ(DrawScrnTableCloth(reinterpret_cast<uint8_t*>(px.data()), 100, 100, QStringLiteral("x"), &file),
              S_OK);
    // 35 % 16 is 3, so this row lies in the third row of tiles and vertical tiling is checked as
    // well.
    const int y = 35;  // a row no text crosses
    EXPECT_EQ(px[y * 100 + 0], picture.pixel(0, y % 16));
    EXPECT_EQ(px[y * 100 + 63], picture.pixel(63, y % 16));
    EXPECT_EQ(px[y * 100 + 64], picture.pixel(0, y % 16));  // second column
    // The second tile starts at column 64 and is cut off at the edge: 99 - 64 = 35.
    EXPECT_EQ(px[y * 100 + 99], picture.pixel(35, y % 16));

    const QString missing = Path("none.png");
    EXPECT_EQ(DrawScrnTableCloth(reinterpret_cast<uint8_t*>(px.data()), 100, 100, QString(), &missing),
              lt::E_OPENFILE);
    // A null buffer, a zero width and a null file pointer count as bad parameters, distinct from a
    // file that cannot be opened.
    EXPECT_EQ(DrawScrnTableCloth(nullptr, 100, 100, QString(), &file), lt::E_PARAM);
    EXPECT_EQ(DrawScrnTableCloth(reinterpret_cast<uint8_t*>(px.data()), 0, 100, QString(), &file),
              lt::E_PARAM);
    EXPECT_EQ(DrawScrnTableCloth(reinterpret_cast<uint8_t*>(px.data()), 100, 100, QString(), nullptr),
              lt::E_PARAM);
}

TEST_F(Helpers, PictureSizes) {
    ASSERT_TRUE(QImage(33, 17, QImage::Format_RGB32).save(Path("a.png")));
    int32_t w = 0, h = 0;
    EXPECT_EQ(GetPicSize(&w, &h, Path("a.png")), S_OK);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 17);
    // Cleared so that the sizes of the call before cannot pass for this one's. The GIF probe is
    // given a PNG and still answers.
    w = h = 0;
    EXPECT_EQ(GetGifSize(&w, &h, Path("a.png")), S_OK);
    EXPECT_EQ(w, 33);
    QFile bad(Path("bad.gif"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("GIF89a not really");
    bad.close();
    EXPECT_EQ(GetGifSize(&w, &h, Path("bad.gif")), lt::E_OPENFILE);
    EXPECT_LT(GetPicSize(&w, &h, Path("bad.gif")), 0);
}

TEST_F(Helpers, LanguageTexts) {
    QFile ini(Path("lang.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file holds a backslash followed by an n, which GetLangString() turns into a line feed.
    // Keys match regardless of case: "one" finds ONE.
    ini.write("[String]\nTWO=a\\nb\nONE=plain\n");
    ini.close();
    SetItemPaintLanguagePath(Path("lang.ini"));
    EXPECT_EQ(GetLanguageFilePath(), Path("lang.ini")) << "the process's one path, no copy of its own";
    EXPECT_EQ(GetLangString(QStringLiteral("missing")), QStringLiteral("Not found"));
    EXPECT_EQ(GetLangString(QStringLiteral("TWO")), QStringLiteral("a\nb"));
    EXPECT_EQ(GetLangString(QStringLiteral("one")), QStringLiteral("plain"));
    // The main program's language choice sets that path: the renderers follow it.
    QFile other(Path("other.ini"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[String]\nONE=chosen\n");
    other.close();
    SetLanguageFilePath(Path("other.ini"));
    EXPECT_EQ(GetLangString(QStringLiteral("one")), QStringLiteral("chosen"));
    // The path is shared by the whole process, so it must not go on pointing into this test's
    // directory, which is about to be deleted.
    SetItemPaintLanguagePath(QString());
}

// Minutes since midnight as reported by the test's clock; a global lets the lambda below do
// without a capture.
int32_t g_minutes = 0;

TEST_F(Helpers, TimeWindowAgainstTheClock) {
    SetItemPaintClock([] { return g_minutes; });
    struct {
        const char* window;
        int hour, minute;
        int32_t expected;
    } const cases[] = {
        {"8:30|17:00", 12, 0, 1}, {"8:30|17:00", 17, 0, 1}, {"8:30|17:00", 17, 1, 0},
        {"8:30|17:00", 8, 29, 0}, {"8:30|17:00", 8, 30, 1}, {"8:30 17:00", 3, 0, 1},
        {"8:30|1700", 3, 0, 1},
    };
    for (const auto& c : cases) {
        g_minutes = c.hour * 60 + c.minute;
        EXPECT_EQ(IsNowInTimeWindow(QString::fromLatin1(c.window)), c.expected)
            << c.window << " at " << c.hour << ":" << c.minute;
    }
    // The hook outlives the test, so it is taken out again.
    SetItemPaintClock(nullptr);
}

TEST_F(Helpers, MediaProbeAgreesWithFfprobe) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffmpeg.isEmpty() || ffprobe.isEmpty()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    // Returns the trimmed standard output and ignores the exit code; a failed ffmpeg run is
    // noticed by the file checks below.
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString audio = Path("tone.wav"), video = Path("clip.mkv");
    run(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", audio});
    run(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x96:rate=25:duration=2", "-c:v",
                 "mpeg4", video});
    ASSERT_TRUE(QFile::exists(audio));
    ASSERT_TRUE(QFile::exists(video));

    // Reused for both files, so the second probe has to overwrite the zeros left by the first.
    SVAInfo info;
    ASSERT_EQ(IRGetVAInfo(&info, audio), S_OK);
    EXPECT_EQ(info.hasVideo, 0);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_NEAR(info.duration, 1500, 30);

    ASSERT_EQ(IRGetVAInfo(&info, video), S_OK);
    // The csv writer with p=0 leaves out the section name, so the output is just "width,height"
    // and splits into two parts.
    const QStringList size = run(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=width,height", "-of", "csv=p=0", video})
                                 .split(QLatin1Char(','));
    const double seconds = run(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of",
                                         "default=noprint_wrappers=1:nokey=1", video})
                               .toDouble();
    ASSERT_EQ(size.size(), 2);
    EXPECT_EQ(info.hasVideo, 1);
    EXPECT_EQ(info.width, size[0].toInt());
    EXPECT_EQ(info.height, size[1].toInt());
    // ffprobe prints seconds, the helper reports milliseconds.
    EXPECT_NEAR(info.duration, seconds * 1000, 1);
    EXPECT_EQ(IsSystemSupportVMR9(), S_OK);

    EXPECT_EQ(IRGetVAInfo(&info, Path("missing.mkv")), lt::E_OPENFILE);
    EXPECT_EQ(IRGetVAInfo(nullptr, video), lt::E_PARAM);
}

// Collects events in order; the callbacks receive it as their untyped context pointer.
struct SJsonSeen {
    std::vector<std::string> events;
};

TEST_F(Helpers, JsonEventsWithinTheGivenLength) {
    SJsonCallbacks cb;
    // The text comes with a length, which is used to build the string, so no terminator is relied
    // on.
    cb.onMapKey = [](void* c, const unsigned char* s, size_t n) {
        static_cast<SJsonSeen*>(c)->events.push_back("key " +
                                                     std::string(reinterpret_cast<const char*>(s), n));
        return 1;
    };
    cb.onString = [](void* c, const unsigned char* s, size_t n) {
        static_cast<SJsonSeen*>(c)->events.push_back("str " +
                                                     std::string(reinterpret_cast<const char*>(s), n));
        return 1;
    };
    cb.onStartArray = [](void* c) {
        static_cast<SJsonSeen*>(c)->events.push_back("[");
        return 1;
    };
    const std::string text = "/* c */ {\"a\": [\"x\", 1, null, true, 2.5], \"b\": \"y\"} {\"later\": \"z\"}";
    SJsonSeen seen;
    // The length ends just after the first closing brace, so the object with "later" must not be
    // seen. The comment is skipped, and the numbers, null and true leave no event because no
    // callback is set for them here.
    EXPECT_EQ(ParseJson(text.data(), text.find('}') + 1, &cb, &seen), S_OK);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"key a", "[", "str x", "key b", "str y"}));

    // Broken input ends the parse without harm.
    SJsonSeen broken;
    const std::string bad = "{\"a\": [\"x\"";
    // Still S_OK: the events up to the break are delivered and the missing brackets are not
    // reported as an error.
    EXPECT_EQ(ParseJson(bad.data(), bad.size(), &cb, &broken), S_OK);
    EXPECT_EQ(broken.events, (std::vector<std::string>{"key a", "[", "str x"}));
}

TEST_F(Helpers, PixelHelpers) {
    // Only the colour bits decide: 0x12000000 is black in spite of its alpha and becomes 0, while
    // the other colours become fully opaque.
    uint32_t px[4] = {0x00000000, 0x12000000, 0x00010203, 0x80FFFFFF};
    MakeBlackTransparent(px, 4);
    EXPECT_EQ(px[0], 0u);
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], 0xFF010203u);
    EXPECT_EQ(px[3], 0xFFFFFFFFu);
    uint32_t q[2] = {0x00123456, 0x7F000000};
    MakeOpaque(q, 2);
    EXPECT_EQ(q[0], 0xFF123456u);
    // Unlike MakeBlackTransparent(), this keeps black and makes it opaque.
    EXPECT_EQ(q[1], 0xFF000000u);
    FillPixels(2, q, 0xABCDEF01);
    EXPECT_EQ(q[1], 0xABCDEF01u);
}

}  // namespace
