/*
 * Checks a screen window on a real X server in two ways: its buffer is read back through
 * CopyBackBuffer, and its visible picture is grabbed from the screen. The fixture supplies a
 * project with one 64 x 32 program at index 0, and each test makes its own windows on it. Pixels
 * come in through SetFrameBits, through a posted recorder event or from the table cloth drawn when
 * idle. Painting happens in the event loop, so the screen tests wait for exposure first and then
 * grab repeatedly until the picture matches. Without a display the tests are skipped.
 */
#include "ltapp/output/ScreenWnd.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <QTemporaryDir>

#include "itempaint/ItemPaint.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"
#include "zk4storage/Zk4Storage.h"

// fontconfig keeps its configuration for the life of the process once the
// table cloth has looked up its font; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace lt::output {
namespace {

class ScreenWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "ScreenWndTest";
        static char* argv[] = {name, nullptr};
        // No widgets are used here, so the plain GUI application is enough. It lives until the
        // process ends and refers to the static argc and argv.
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!QGuiApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        // This reference ends with SetUp. The program lives on through the project, where the
        // windows find it by index.
        ComPtr<IProgram> program;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetName("LED1");
        program->SetWidth(64);
        program->SetHeight(32);
        m_project->AddProgram(program.Get());
    }
    ComPtr<IProject> m_project;
};

TEST_F(ScreenWndTest, FramelessWindowExactlyOverItsRectangleTitledAfterItsProgram) {
    CScreenWnd wnd(m_project.Get(), 0);
    // The two flags are visible and on top; the hidden window below passes false for both and is
    // checked for the opposite.
    ASSERT_EQ(wnd.Create(QRect(40, 30, 64, 32), true, true), S_OK);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    EXPECT_EQ(wnd.geometry(), QRect(40, 30, 64, 32));
    EXPECT_EQ(wnd.title(), "LED1");
    EXPECT_TRUE(wnd.flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wnd.flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(wnd.surfaceType(), QSurface::OpenGLSurface);
    // Closing is ignored: the window stays.
    EXPECT_FALSE(wnd.close());
    // Lets any hiding that was put off to the event loop happen before the visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wnd.isVisible());

    CScreenWnd hidden(m_project.Get(), 0);
    ASSERT_EQ(hidden.Create(QRect(0, 0, 10, 10), false, false), S_OK);
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(hidden.flags() & Qt::WindowStaysOnTopHint);
    // An empty rectangle, here of width 0, is refused with an error code of the window's own.
    EXPECT_EQ(CScreenWnd(m_project.Get(), 0).Create(QRect(0, 0, 0, 10), false, false),
              static_cast<HRESULT>(0xE0830400));
}

TEST_F(ScreenWndTest, FrameBitsCopyAtMostTheProgramsPictureAndNullBlacksOut) {
    CScreenWnd wnd(m_project.Get(), 0);
    ASSERT_EQ(wnd.Create(QRect(0, 0, 64, 32), true, false), S_OK);
    wnd.SetOwnPicture(true);
    // The picture takes 64 * 32 * 4 = 8192 bytes; the extra 100 must be left out.
    std::vector<uint8_t> big(64 * 32 * 4 + 100);
    // Neighbouring bytes differ by 7, so a copy shifted by one byte would not compare equal.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + 1);
    wnd.SetFrameBits(big.data(), int32_t(big.size()));
    int32_t w = 0, h = 0;
    std::vector<uint8_t> got = wnd.CopyBackBuffer(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    ASSERT_EQ(got.size(), size_t(64 * 32 * 4));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin()));

    // A short frame copies only what it has.
    const uint8_t few[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    wnd.SetFrameBits(few, 8);
    got = wnd.CopyBackBuffer(nullptr, nullptr);
    // Eight bytes are two pixels. Byte 7 is the last new one, and byte 8 still has 8 * 7 + 1 = 57
    // from the frame before.
    EXPECT_EQ(got[7], 9);
    EXPECT_EQ(got[8], big[8]);

    wnd.SetFrameBits(nullptr, 0);
    got = wnd.CopyBackBuffer(nullptr, nullptr);
    // A null frame clears the whole buffer, although the size given with it is 0.
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t b) { return b == 0; }));

    // Without a program at its index the window keeps no buffer.
    CScreenWnd orphan(m_project.Get(), 3);
    ASSERT_EQ(orphan.Create(QRect(0, 0, 10, 10), false, false), S_OK);
    // There is no program to take a picture size from, so the 40 bytes go nowhere.
    orphan.SetFrameBits(big.data(), 40);
    EXPECT_TRUE(orphan.CopyBackBuffer(&w, &h).empty());
    // w still held 64 from the first call, so this shows that the size is written even when there
    // is no buffer.
    EXPECT_EQ(w, 0);
}

TEST_F(ScreenWndTest, OwnPictureIsShownOnTheScreen) {
    CScreenWnd wnd(m_project.Get(), 0);
    ASSERT_EQ(wnd.Create(QRect(100, 100, 64, 32), true, true), S_OK);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    wnd.SetOwnPicture(true);
    std::vector<uint8_t> px(64 * 32 * 4);
    for (int i = 0; i < 64 * 32; ++i) {
        // Four bytes a pixel in the order blue, green, red. The fourth stays 0 and has no effect
        // on the picture shown.
        px[i * 4 + 0] = 0x30;  // B
        px[i * 4 + 1] = 0x60;  // G
        px[i * 4 + 2] = 0x90;  // R
    }
    wnd.SetFrameBits(px.data(), int32_t(px.size()));
    QImage shot;
    // At most 50 tries of 20 ms, about a second. The wait also runs the event loop, without which
    // the window could not paint.
    for (int tries = 0; tries < 50; ++tries) {
        QTest::qWait(20);
        // Window 0 means the whole screen, so the grab shows what is really visible at that place.
        // The window is kept on top so that no other one covers it.
        shot = QGuiApplication::primaryScreen()->grabWindow(0, 100, 100, 64, 32).toImage();
        if (shot.pixel(10, 10) == qRgb(0x90, 0x60, 0x30)) break;
    }
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(10, 10), qRgb(0x90, 0x60, 0x30));
    // The last column and row: the picture must fill the window right to its far corner.
    EXPECT_EQ(shot.pixel(63, 31), qRgb(0x90, 0x60, 0x30));
}

// The screen as the window shows it, once it equals want (or after 5 s: a
// loaded machine may take long to paint).
QImage ShownPicture(const QRect& r, const QImage& want) {
    QImage shot;
    for (int tries = 0; tries < 250; ++tries) {
        QTest::qWait(20);
        shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        // The grab may come in another pixel format, and images of different formats never compare
        // equal, so it is converted first.
        if (shot.convertToFormat(QImage::Format_RGB32) == want) break;
    }
    // After a timeout the last grab is returned all the same, and the caller's comparison reports
    // the failure.
    return shot.convertToFormat(QImage::Format_RGB32);
}

// A picture the storage recorder posts is shown byte for byte as the
// window's own.
TEST_F(ScreenWndTest, APostedRecordingPictureIsShownAsItsOwn) {
    CScreenWnd wnd(m_project.Get(), 0);
    const QRect rect(100, 100, 64, 32);
    ASSERT_EQ(wnd.Create(rect, true, true), S_OK);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    QImage picture(64, 32, QImage::Format_RGB32);
    // The largest values are 4 * 63 = 252 and 8 * 31 = 248, so nothing wraps and no two pixels are
    // alike. A shifted or flipped picture would be noticed.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(4 * x, 8 * y, 0x5A));
    // The event queue takes over the event and deletes it, so it has to come from the heap.
    QCoreApplication::postEvent(&wnd, new CStorageFrameEvent(picture));
    EXPECT_EQ(ShownPicture(rect, picture), picture);
    // SetOwnPicture was never called here; the posted picture switches the window over by itself.
    EXPECT_TRUE(wnd.IsOwnPicture());
}

TEST_F(ScreenWndTest, IdleWindowShowsItsProgramsTableClothWhenTheSettingIsOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 5 x 3 does not divide 64 x 32: 12 tiles leave 4 columns and 10 tiles leave 2 rows, so
    // cut-off tiles at the edges are compared too.
    QImage tile(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) tile.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    const QString picture = dir.filePath(QStringLiteral("back.bmp"));
    ASSERT_TRUE(tile.save(picture));

    CZk4Config config;
    config.Init(dir.filePath(QStringLiteral("LUMENTIDE.cfg")));
    ScreenWndHost host;
    host.config = &config;
    host.tableClothPicture = picture;
    const QRect r(100, 100, 64, 32);
    CScreenWnd wnd(m_project.Get(), 0);
    wnd.SetHost(host);
    ASSERT_EQ(wnd.Create(r, true, true), S_OK);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    // No frame is given after this, so the window has only its idle picture to show.
    wnd.SetOwnPicture(true);

    std::vector<uint8_t> cloth(64 * 32 * 4, 0);
    // The expected picture is drawn on this machine by the same function, so the comparison does
    // not depend on which font is installed.
    ASSERT_EQ(DrawScrnTableCloth(cloth.data(), 64, 32, QStringLiteral("LED1"), &picture), S_OK);
    // The image only wraps the vector's memory; the copy gives it pixels of its own.
    const QImage want = QImage(cloth.data(), 64, 32, 64 * 4, QImage::Format_RGB32).copy();
    EXPECT_EQ(ShownPicture(r, want), want);

    // Off: the idle picture is black.
    config.SetIsShowTableCloth(0);
    // The window has already painted the cloth. Dropping the buffer makes it build the idle
    // picture again under the changed setting.
    wnd.DropBackBuffer();
    QImage black(64, 32, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(ShownPicture(r, black), black);
}

}  // namespace
}  // namespace lt::output
