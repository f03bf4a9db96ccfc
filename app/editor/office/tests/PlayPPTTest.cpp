// The presentation player against a real headless LibreOffice on an X server
// of its own: the show is read back from the screen. The presentation is a
// flat ODF file of three 4:3 slides (960 x 720 pt) with coloured corners and
// a centre of each slide's own colour, converted to .pptx by LibreOffice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "ltapp/editor/office/PlayPPT.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/officebridge/OfficeProgram.h"
#include "ltplatform/xwin/XWin.h"
#include "ltsupport/OfficeTestKit.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/LanguageFile.h"

namespace lt::editor {
namespace {

// Three minutes, the limit for waits that include starting LibreOffice or opening and exporting a
// file. Page turns are given shorter limits of their own.
constexpr int kOfficeMs = 180000;

TEST(FitSlidePage, WidensOrHeightensThePageToTheWindowsProportions) {
    // The page is 4:3. For 1920 x 540 the height stays and the width becomes 720 x 1920 / 540 =
    // 2560; for 720 x 1920 the width stays and the height becomes 960 x 1920 / 720 = 2560. The
    // 1000 x 1 window sits exactly on the limit of a thousandth, which still counts as too flat;
    // stretching would give a page 720000 pt wide.
    const struct {
        QSize window;
        QSizeF page;
    } cases[] = {
        {{1920, 540}, {2560, 720}},  // wider window: wider page
        {{720, 1920}, {960, 2560}},  // taller window: taller page
        {{1920, 1440}, {960, 720}},  // the slide's own proportions
        {{1000, 1}, {960, 720}},     // no higher than a thousandth of its width
        {{0, 540}, {960, 720}},      // no window
    };
    for (const auto& c : cases) {
        const QSizeF page = FitSlidePage({960, 720}, c.window);
        EXPECT_NEAR(page.width(), c.page.width(), 0.01) << c.window.width() << "x" << c.window.height();
        EXPECT_NEAR(page.height(), c.page.height(), 0.01) << c.window.width() << "x" << c.window.height();
    }
}

// One rectangle in points, measured from the slide's top left corner. The style must be one that
// Presentation defines, as fill and missing outline come from there.
QByteArray Rect(const char* style, int x, int y, int w, int h) {
    return QStringLiteral(
               "<draw:rect draw:style-name=\"%1\" svg:x=\"%2pt\" svg:y=\"%3pt\" svg:width=\"%4pt\" "
               "svg:height=\"%5pt\"/>")
        .arg(QLatin1String(style))
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .toLatin1();
}

// Corners red, green (top), blue, yellow (bottom); centres cyan, magenta, grey.
QByteArray Presentation() {
    QByteArray styles;
    // Pairs of style name and fill colour. The names c0 to c2 must match the slide indexes,
    // because the page loop builds the centre's style name from its counter.
    const char* colours[][2] = {{"tl", "#ff0000"}, {"tr", "#00ff00"}, {"bl", "#0000ff"}, {"br", "#ffff00"},
                                {"c0", "#00ffff"}, {"c1", "#ff00ff"}, {"c2", "#808080"}};
    for (const auto& c : colours)
        styles += QByteArray("<style:style style:name=\"") + c[0] +
                  "\" style:family=\"graphic\"><style:graphic-properties draw:fill=\"solid\" "
                  "draw:fill-color=\"" +
                  c[1] + "\" draw:stroke=\"none\"/></style:style>";
    QByteArray pages;
    // The corner squares touch the page's edges: 900 + 60 = 960 and 660 + 60 = 720. The centre
    // covers 300 to 660 by 240 to 480, so its middle is the slide's middle, and white paper
    // remains between it and the corners. The temporary style name lives until the whole
    // expression ends, so the pointer handed to Rect stays valid.
    for (int i = 0; i < 3; ++i) {
        pages += QByteArray("<draw:page draw:name=\"s") + QByteArray::number(i + 1) +
                 "\" draw:master-page-name=\"Default\">" + Rect("tl", 0, 0, 60, 60) +
                 Rect("tr", 900, 0, 60, 60) + Rect("bl", 0, 660, 60, 60) + Rect("br", 900, 660, 60, 60) +
                 Rect(QByteArray("c" + QByteArray::number(i)).constData(), 300, 240, 360, 240) +
                 "</draw:page>";
    }
    // Each slide names the master page Default, which names the layout PM1, and that sets the 960
    // x 720 pt page. The margins are 0 so that the corner squares really lie at the paper's edge.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles/><office:automatic-styles>
 <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0pt" fo:margin-bottom="0pt"
  fo:margin-left="0pt" fo:margin-right="0pt" fo:page-width="960pt" fo:page-height="720pt"
  style:print-orientation="landscape"/></style:page-layout>
)") + styles +
           R"(</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation>)" +
           pages + "</office:presentation></office:body></office:document>";
}

// Taken before and after the shows to prove that playing leaves the user's file unchanged. A file
// that cannot be opened gives an empty array.
QByteArray Md5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// Each test gets its own home folder, scripted file prompter and message list, and a visible
// window that plays the part of the screen window.
class PlayPPT : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PlayPPTTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        qputenv("LUMENTIDE_HOME", m_home.path().toUtf8());
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            // Some messages have no key, such as the refusal to play without LibreOffice; those
            // are recorded by their text.
            m_boxes << (m.key.isEmpty() ? m.text : m.key);
            return QMessageBox::Ok;
        });
        // The screen window: white, below the middle of the screen.
        m_screen.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // A white window makes the show's black bars tell something: a part the show failed to
        // cover would read white.
        m_screen.setAutoFillBackground(true);
        QPalette pal = m_screen.palette();
        pal.setColor(QPalette::Window, Qt::white);
        m_screen.setPalette(pal);
        // The window takes rows 270 to 809. Lying away from the top, it shows that the show
        // follows the window's position, and being wider than 4:3 it forces bars beside an
        // unfitted slide.
        m_screen.setGeometry(0, 270, 1920, 540);
        m_screen.show();
        // The tests hand windowHandle() to the dialog, and a widget has no such handle until its
        // native window has been created. Showing it first takes care of that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_screen));
    }
    void TearDown() override {
        lt::ui::SetMessageSink({});
        SetLanguageFilePath(QString());
        lt::office::SetOfficeProgram(QString());
        qunsetenv("LUMENTIDE_HOME");
    }
    // The fixture presentation as .pptx in the home folder.
    QString MakePptx() {
        // Needs a real LibreOffice for the conversion, so the tests call it only after the
        // UnoInstalled check. The result takes its base name from the source file.
        const QString fodp = QDir(m_home.path()).filePath(QStringLiteral("slides.fodp"));
        EXPECT_TRUE(lt::officetest::WriteFile(fodp, Presentation()));
        EXPECT_TRUE(lt::officetest::ConvertTo(m_home.path(), "pptx", {fodp}));
        return QDir(m_home.path()).filePath(QStringLiteral("slides.pptx"));
    }
    void Add(CPlayPPT& dialog, const QString& path) {
        // The answer must be scripted before OnAdd, which asks for the file. The wait ends when
        // the start has either succeeded or failed, so a test that needs LibreOffice checks
        // IsOfficeStarted itself. A failed ASSERT here leaves only this helper, not the calling
        // test.
        m_prompter.ScriptFiles({path});
        dialog.OnAdd();
        ASSERT_TRUE(lt::test::WaitFor([&] { return !dialog.IsOfficeStarting(); }, kOfficeMs));
    }
    // An index equal to the slide count waits for the black end after the last slide.
    bool WaitShown(CPlayPPT& dialog, int index, int ms = kOfficeMs) {
        return lt::test::WaitFor([&] { return dialog.ShownSlide() == index; }, ms);
    }
    // The screen at global (x, y), as the X server shows it.
    static QRgb ScreenPixel(int x, int y) {
        // Pending paint events have to be handled before the grab, or the pixel could be from
        // before the last change.
        QCoreApplication::processEvents();
        // Window 0 means the whole screen, so the pixel is whatever lies on top there. The mask
        // drops the alpha byte, which lets the tests write colours as plain 0xRRGGBB.
        return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xFFFFFF;
    }
    // Allows each channel to be off by up to 23, for the small shifts of PDF rendering and
    // scaling. The test colours lie much further apart than that.
    static bool Near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
               std::abs(qBlue(a) - qBlue(b)) < 24;
    }

    QTemporaryDir m_home;
    lt::test::CScriptedPrompter m_prompter;
    QStringList m_boxes;
    QWidget m_screen;
};

// A macro, so that a failure is reported at the line of the test and not in a helper. The message
// reads the pixel afresh, and only when the check has failed.
#define EXPECT_PIXEL(x, y, colour)               \
    EXPECT_TRUE(Near(ScreenPixel(x, y), colour)) \
        << "(" << x << "," << y << ") is " << std::hex << ScreenPixel(x, y)

TEST_F(PlayPPT, WithoutLibreOfficeTheFileStaysAndPlayIsRefused) {
    // Set before the dialog exists, since the first Add is what starts LibreOffice.
    lt::office::SetOfficeProgram(QStringLiteral("/nonexistent/soffice"));
    CPlayPPT dialog;
    dialog.SetScreenWnd(m_screen.windowHandle());
    const QString path = QDir(m_home.path()).filePath(QStringLiteral("talk.pptx"));
    Add(dialog, path);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("IDS_CANNOT_START_PPT")});
    // The file stays in the list although the start failed. It was never created on disk, so
    // adding does not depend on its contents.
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), path);
    const FileRequest asked = m_prompter.Requests().at(0).file;
    EXPECT_EQ(asked.mode, FileRequest::kOpen);
    EXPECT_TRUE(asked.filter.startsWith(QStringLiteral("PowerPoint Files (*.ppt;*.pptx;*.pps;*.ppsx)|")));

    dialog.OnPlay();
    // Entry 0 is the failed start told by Add; entry 1 is the refusal told by Play. The second has
    // no key, hence the plain text.
    EXPECT_EQ(m_boxes.value(1), QStringLiteral("PPT application was not initialized."));
    EXPECT_EQ(dialog.ShowWindow(), nullptr);
    EXPECT_TRUE(dialog.Button(CPlayPPT::kPlay)->isEnabled());

    // Deleting the file to play leaves nothing to play: no message any more.
    dialog.List()->setCurrentRow(0);
    dialog.OnDelete();
    EXPECT_EQ(dialog.List()->count(), 0);
    dialog.OnPlay();
    // Still the two messages from before: with an empty list Play returns without saying anything.
    EXPECT_EQ(m_boxes.size(), 2);
}

TEST_F(PlayPPT, ShowCoversTheScreenWindowFittedOrCentredOnBlack) {
    if (!lt::officetest::UnoInstalled())
        GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
    const QString pptx = MakePptx();
    const QByteArray md5 = Md5(pptx);
    CPlayPPT dialog;
    dialog.SetScreenWnd(m_screen.windowHandle());
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("3600"));  // an hour a page: no turning
    Add(dialog, pptx);
    ASSERT_TRUE(dialog.IsOfficeStarted()) << m_boxes.join(u',').toStdString();

    // Without fit: 720 x 540 in the middle of 1920 x 540.
    dialog.OnPlay();
    // Checked straight after OnPlay, before the worker can have delivered a slide: the buttons
    // change with the call itself, not when the show appears.
    EXPECT_FALSE(dialog.Button(CPlayPPT::kPlay)->isEnabled());
    EXPECT_FALSE(dialog.Button(CPlayPPT::kAdd)->isEnabled());
    EXPECT_TRUE(dialog.Button(CPlayPPT::kStop)->isEnabled());
    ASSERT_TRUE(WaitShown(dialog, 0)) << m_boxes.join(u',').toStdString();
    EXPECT_EQ(dialog.SlideCount(), 3);
    ASSERT_NE(dialog.ShowWindow(), nullptr);
    EXPECT_EQ(dialog.ShowWindow()->geometry(), m_screen.geometry());
    {
        lt::xwin::Windows x;
        // The stacking order is read from the X server. The list is taken as topmost first, so a
        // smaller index means a window further up.
        ASSERT_EQ(x.Open(), S_OK);
        QList<lt::xwin::WindowId> order;
        for (const auto& w : x.ProcessWindows(QCoreApplication::applicationPid())) order << w.id;
        const qsizetype show = order.indexOf(dialog.ShowWindow()->winId());
        const qsizetype screen = order.indexOf(m_screen.winId());
        // indexOf gives -1 for a window that is not listed, and -1 would pass the comparison
        // below, so presence is checked first.
        ASSERT_GE(show, 0);
        ASSERT_GE(screen, 0);
        EXPECT_LT(show, screen) << "the show lies above the screen window";
    }
    // A 4:3 slide 540 high is 720 wide, and (1920 - 720) / 2 = 600, so it fills columns 600 to
    // 1319. Columns 599 and 1320 are the black neighbours right at its edges. Rows 275 and 805 lie
    // just inside the window's top and bottom.
    for (int y : {275, 805}) {
        EXPECT_PIXEL(0, y, 0u);
        EXPECT_PIXEL(599, y, 0u);
        EXPECT_PIXEL(1320, y, 0u);
        EXPECT_PIXEL(1919, y, 0u);
    }
    // The scale is 540 / 720 = 0.75 pixels per point, so a corner square of 60 pt is 45 pixels
    // wide and these points fall well inside it vertically.
    EXPECT_PIXEL(600, 275, 0xFF0000u);
    EXPECT_PIXEL(1319, 275, 0x00FF00u);
    EXPECT_PIXEL(600, 805, 0x0000FFu);
    EXPECT_PIXEL(1319, 805, 0xFFFF00u);
    EXPECT_PIXEL(960, 540, 0x00FFFFu);
    // The centre rectangle begins at 600 + 300 x 0.75 = 825 and the left corner squares end before
    // 645, so column 700 lies on bare paper.
    EXPECT_PIXEL(700, 540, 0xFFFFFFu);  // the slide's own white paper

    // With fit: the slide fills the window.
    dialog.OnStop();
    EXPECT_EQ(dialog.ShowWindow(), nullptr);
    EXPECT_TRUE(dialog.Button(CPlayPPT::kPlay)->isEnabled());
    EXPECT_FALSE(dialog.Button(CPlayPPT::kStop)->isEnabled());
    dialog.findChild<QCheckBox*>()->setChecked(true);
    dialog.OnPlay();
    ASSERT_TRUE(WaitShown(dialog, 0));
    // These columns were black bars in the unfitted show. Stretched over 1920 pixels, a corner
    // square is now 60 / 960 x 1920 = 120 wide and begins at the window's edge.
    EXPECT_PIXEL(3, 273, 0xFF0000u);
    EXPECT_PIXEL(1916, 273, 0x00FF00u);
    EXPECT_PIXEL(3, 806, 0x0000FFu);
    EXPECT_PIXEL(1916, 806, 0xFFFF00u);
    EXPECT_PIXEL(960, 540, 0x00FFFFu);
    dialog.OnStop();

    // A file that is no presentation: told, and back to idle.
    const QString broken = QDir(m_home.path()).filePath(QStringLiteral("broken.pptx"));
    ASSERT_TRUE(lt::officetest::WriteFile(broken, "not a presentation"));
    // LibreOffice is already running, so this Add starts nothing; it makes the broken file the
    // next one to play.
    Add(dialog, broken);
    dialog.OnPlay();
    // The file is opened on the worker, so the failure arrives some time after OnPlay has
    // returned. The list was empty until now, so a single entry also proves that both earlier
    // shows ran without a message.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_boxes.isEmpty(); }, kOfficeMs));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("IDS_PPT_OPENFAIL")});
    EXPECT_EQ(dialog.ShowWindow(), nullptr);
    EXPECT_TRUE(dialog.Button(CPlayPPT::kPlay)->isEnabled());
    EXPECT_EQ(Md5(pptx), md5);
}

TEST_F(PlayPPT, PagesTurnOnTheIntervalOrByPageDownAndPageUp) {
    if (!lt::officetest::UnoInstalled())
        GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
    const QString pptx = MakePptx();
    const QByteArray md5 = Md5(pptx);
    // Held in an optional so that the test can destroy the dialog before its own end and watch
    // LibreOffice quit. The reference must not be used after the reset.
    std::optional<CPlayPPT> holder;
    CPlayPPT& dialog = holder.emplace();
    dialog.SetScreenWnd(m_screen.windowHandle());
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("1"));
    Add(dialog, pptx);
    ASSERT_TRUE(dialog.IsOfficeStarted());

    dialog.OnPlay();
    ASSERT_TRUE(WaitShown(dialog, 0));
    QElapsedTimer since;
    since.start();
    // The clock starts when the test notices slide 0, slightly after it appeared, so a one-second
    // interval may measure a little short; hence 900. Staying within 2000 rules out a turn that
    // took two intervals.
    ASSERT_TRUE(WaitShown(dialog, 1, 2500));
    EXPECT_GE(since.elapsed(), 900);
    EXPECT_LE(since.elapsed(), 2000);
    EXPECT_PIXEL(960, 540, 0xFF00FFu);
    // After the last slide: black until Stop.
    ASSERT_TRUE(WaitShown(dialog, 3, 5000));
    // Longer than one interval, so a further turn, or a return to the first slide, would show up
    // here.
    lt::test::Pump(1200);
    EXPECT_EQ(dialog.ShownSlide(), 3);
    EXPECT_PIXEL(960, 540, 0u);
    // This point was the red corner in the unfitted show, so the whole slide is gone and not just
    // its centre.
    EXPECT_PIXEL(600, 275, 0u);
    dialog.OnStop();

    // By hand, with no selection: the last file added plays again.
    for (auto* radio : dialog.findChildren<QRadioButton*>())
        if (lt::ui::ControlId(radio) == CPlayPPT::kManual) radio->setChecked(true);
    // Row -1 clears the selection.
    dialog.List()->setCurrentRow(-1);
    dialog.OnPlay();
    ASSERT_TRUE(WaitShown(dialog, 0));
    // The interval is still one second, so 1.5 seconds would be enough for an automatic turn.
    lt::test::Pump(1500);
    EXPECT_EQ(dialog.ShownSlide(), 0) << "no turning by hand without a key";
    // The key goes straight to the show's window, so the test does not depend on which window has
    // the keyboard focus.
    QTest::keyClick(dialog.ShowWindow(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitShown(dialog, 1, 30000));
    EXPECT_PIXEL(960, 540, 0xFF00FFu);
    QTest::keyClick(dialog.ShowWindow(), Qt::Key_PageUp);
    ASSERT_TRUE(WaitShown(dialog, 0, 30000));
    EXPECT_PIXEL(960, 540, 0x00FFFFu);
    dialog.OnStop();
    EXPECT_EQ(dialog.ShowWindow(), nullptr);
    EXPECT_EQ(Md5(pptx), md5);
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(u',').toStdString();

    // The private LibreOffice lives as long as the dialog.
    const QList<qint64> office = lt::officetest::Descendants(QCoreApplication::applicationPid());
    // Guards the last check: with no processes found here, waiting for none to be left would prove
    // nothing.
    EXPECT_FALSE(office.isEmpty());
    // The process ids had to be collected before this. Once a parent process has ended, its
    // children are attached to another one, and a new search for descendants could miss one that
    // still runs.
    holder.reset();
    // Up to a minute is allowed, since the processes need not be gone the moment the dialog is.
    EXPECT_TRUE(lt::test::WaitFor([&] { return lt::officetest::StillRunning(office).isEmpty(); }, 60000));
}

}  // namespace
}  // namespace lt::editor
