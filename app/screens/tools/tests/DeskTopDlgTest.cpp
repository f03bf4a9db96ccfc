/*
 * Tests the desktop magnifier against a real X server, and the screen choice dialog along with it.
 * For the magnifier, a helper process shows a window of known colour, the dialog freezes the
 * desktop, and a separate screen grabber reads what is then visible. Waiting is done by polling,
 * since the server and the helper work asynchronously. Tests of box placement and closing supply
 * their own image, so they do not depend on the desktop's contents. Without DISPLAY no application
 * is created and the tests are skipped.
 */
#include "ltapp/screentools/DeskTopDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ltapp/screentools/SreenNumSelect.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/xwin/XWin.h"

namespace lt::screentools {
namespace {

// One application for the process, on the test's X server when there is one.
void App() {
    // Creating a QApplication on the X platform without a server ends the process, so the tests
    // look for the missing instance and skip instead.
    if (!qEnvironmentVariableIsSet("DISPLAY")) return;
    static int argc = 1;
    static char name[] = "DeskTopDlgTest";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

class DeskTopDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override {
        if (!QApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        ASSERT_EQ(m_grab.Open(), S_OK);
        // The position's text comes from the language file.
        ASSERT_TRUE(m_home.isValid());
        // Set before SelectLanguage, so that the language file is looked up in the temporary
        // folder.
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        QFile lang(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        // The two %d take the pointer's x and y, so (40, 30) reads "x=40 y=30".
        lang.write("[String]\nLumentide_DeskTop_Pos=x=%d y=%d\n");
        lang.close();
        ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    }
    void TearDown() override {
        StopClient();
        qunsetenv("LUMENTIDE_HOME");
    }

    uint32_t ScreenPixel(int x, int y) {
        uint32_t px = 0;
        m_grab.Grab(x, y, 1, 1, &px, 4);
        // Keeps the 24 colour bits; the top byte carries no colour.
        return px & 0xFFFFFF;
    }
    // Waits until the screen shows want at (x, y).
    bool Shows(int x, int y, uint32_t want) {
        // Up to 150 rounds of 20 ms, about 3 seconds; qWait also runs the event loop, without
        // which a dialog of this process could not paint.
        for (int i = 0; i < 150; ++i) {
            if (ScreenPixel(x, y) == want) return true;
            QTest::qWait(20);
        }
        return false;
    }
    // Another program's window of one colour at the top-left corner.
    void StartClient() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The window covers x 0 to 99 and y 0 to 79, which bounds the points the tests can sample.
        env.insert("LT_XCLIENT_GEOMETRY", "100x80+0+0");
        env.insert("LT_XCLIENT_COLOUR", "0x123456");
        m_client.setProcessEnvironment(env);
        m_client.start(LT_XCLIENT_PATH, {});
        ASSERT_TRUE(m_client.waitForStarted(5000));
        ASSERT_TRUE(Shows(10, 10, 0x123456)) << "the client's window never showed";
    }
    void StopClient() {
        // Called by a test and again by TearDown; the second call returns here.
        if (m_client.state() == QProcess::NotRunning) return;
        m_client.kill();
        m_client.waitForFinished(5000);
    }

    QTemporaryDir m_home;
    lt::xwin::ScreenGrab m_grab;
    QProcess m_client;
};

TEST_F(DeskTopDlgTest, ColourComesFromTheFrozenPicture) {
    StartClient();
    CDeskTopDlg dlg(false);
    ASSERT_TRUE(dlg.Freeze());
    // The dialog covers the screen from (0, 0), so its client points equal desktop points.
    EXPECT_EQ(dlg.geometry(), QRect(0, 0, m_grab.ScreenWidth(), m_grab.ScreenHeight()));
    // Ended after the freeze: the live desktop is black from here on, so the colour read below can
    // come only from the picture.
    StopClient();
    ASSERT_TRUE(Shows(10, 10, 0x000000)) << "the window is gone from the desktop";
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseMove(&dlg, QPoint(10, 10));
    // 0x123456 splits into 0x12 = 18, 0x34 = 52 and 0x56 = 86.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Text() == QStringLiteral("RGB[18,52,86]"); }, 3000))
        << dlg.Text().toStdString();
    // The box starts 15 pixels right of and below the pointer: 10 + 15 = 25.
    EXPECT_EQ(dlg.TextRect().topLeft(), QPoint(25, 25));
    // The dialog shows the frozen window and the read-out box.
    EXPECT_TRUE(Shows(5, 5, 0x123456));
    EXPECT_TRUE(Shows(dlg.TextRect().left(), dlg.TextRect().top(), 0xFFFFFF));
}

TEST_F(DeskTopDlgTest, PositionLinesInvertTheDesktop) {
    StartClient();
    CDeskTopDlg dlg(true);
    ASSERT_TRUE(dlg.Freeze());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The lines run through x = 40 and y = 30. An inverted pixel is 0xFFFFFF less its colour:
    // 0xFFFFFF - 0x123456 = 0xEDCBA9.
    QTest::mouseMove(&dlg, QPoint(40, 30));
    // The text stays empty until the first pointer move has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.Text().isEmpty(); }, 3000));
    EXPECT_EQ(dlg.Text(), u"x=40 y=30");
    // The box starts at (55, 45): these line pixels lie outside it.
    EXPECT_TRUE(Shows(40, 70, 0xEDCBA9)) << std::hex << ScreenPixel(40, 70);
    EXPECT_TRUE(Shows(90, 30, 0xEDCBA9)) << std::hex << ScreenPixel(90, 30);
    EXPECT_TRUE(Shows(20, 20, 0x123456)) << "off the lines";
    // A later move puts the old lines back.
    QTest::mouseMove(&dlg, QPoint(60, 10));
    EXPECT_TRUE(Shows(40, 70, 0x123456)) << std::hex << ScreenPixel(40, 70);
    EXPECT_TRUE(Shows(60, 70, 0xEDCBA9)) << std::hex << ScreenPixel(60, 70);
    // The picture in memory is restored too, not just the window on the screen.
    EXPECT_EQ(dlg.Picture().pixel(40, 70) & 0xFFFFFF, 0x123456u);
}

TEST_F(DeskTopDlgTest, BoxKeepsInsideTheDesktop) {
    QImage desktop(200, 100, QImage::Format_RGB32);
    desktop.fill(0x000080);
    CDeskTopDlg dlg(false);
    dlg.Freeze(desktop);
    // Below and right, the box would start at (210, 110), outside the 200 by 100 picture, so it
    // flips to the other side on both axes.
    dlg.PointerAt(QPoint(195, 95));
    EXPECT_EQ(dlg.Text(), QStringLiteral("RGB[0,0,128]"));
    const QRect box = dlg.TextRect();
    // QRect::right() is the last column inside, hence the extra 1: the box ends at 179, 15 pixels
    // short of the pointer with column 180 as its exclusive edge.
    EXPECT_EQ(box.right(), 195 - 15 - 1);
    EXPECT_EQ(box.bottom(), 95 - 15 - 1);
    EXPECT_EQ(dlg.Picture().pixel(box.topLeft()), 0xFFFFFFFFu);
    // In the middle it stays below and right.
    dlg.PointerAt(QPoint(20, 10));
    // This box is below and right again: 20 + 15 = 35 and 10 + 15 = 25. The copy in box still
    // names the old place for the check that follows.
    EXPECT_EQ(dlg.TextRect().topLeft(), QPoint(35, 25));
    EXPECT_EQ(dlg.Picture().pixel(box.topLeft()), 0xFF000080u) << "the old box is gone";
}

TEST_F(DeskTopDlgTest, AnyKeyOrClickClosesWithOk) {
    QImage desktop(120, 80, QImage::Format_RGB32);
    desktop.fill(Qt::gray);
    const std::function<void(QWidget*)> inputs[] = {
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); },
        [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5)); },
        [](QWidget* w) { QTest::mousePress(w, Qt::RightButton, {}, QPoint(5, 5)); },
        [](QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(5, 5)); },
    };
    // An input closes its dialog, so each one gets a new dialog.
    for (size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(i);
        CDeskTopDlg dlg(true);
        dlg.Freeze(desktop);
        // open() returns at once, where exec() would block before the input could be sent.
        dlg.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        inputs[i](&dlg);
        EXPECT_FALSE(dlg.isVisible());
        // Accepted holds for Escape too, which a plain QDialog would answer with Rejected.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    CDeskTopDlg dlg(true);
    dlg.Freeze(desktop);
    dlg.open();
    QTest::mousePress(&dlg, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dlg.isVisible()) << "the middle button is no close";
}

TEST(SreenNumSelectTest, OffersOneItemPerScreen) {
    App();
    if (!QApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
    CSreenNumSelect one(1);
    // The constructor leaves the combo empty; the items come from InitDialog.
    one.InitDialog();
    ASSERT_EQ(one.Combo()->count(), 1);
    EXPECT_EQ(one.Combo()->itemText(0), QStringLiteral("LED1"));
    EXPECT_EQ(one.ChosenIndex(), 0);

    // Of three, the third chosen and confirmed.
    CSreenNumSelect three(3);
    // The timer fires inside exec()'s event loop, by which time InitDialog has filled the combo; a
    // choice made before exec() would be reset.
    QTimer::singleShot(0, &three, [&three] {
        ASSERT_EQ(three.Combo()->count(), 3);
        EXPECT_EQ(three.Combo()->itemText(2), QStringLiteral("LED3"));
        three.Combo()->setCurrentIndex(2);
        // OK is found by its control id, because translation may change its caption.
        for (auto* b : three.findChildren<QPushButton*>())
            if (ui::ControlId(b) == 1730) b->click();
    });
    EXPECT_EQ(three.exec(), QDialog::Accepted);
    // The index is still readable after the dialog has closed, which is how a caller gets the
    // choice.
    EXPECT_EQ(three.ChosenIndex(), 2);
    three.InitDialog();
    EXPECT_EQ(three.ChosenIndex(), 0) << "each run starts at the first";
}

}  // namespace
}  // namespace lt::screentools
