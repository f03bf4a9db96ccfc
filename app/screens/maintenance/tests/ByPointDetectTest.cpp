#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <thread>

#include "HWSetFixture.h"
#include "ltapp/maintenance/ByPointDetect.h"

namespace lt::maintenance::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(FaultLines, ListsClearedBitsOfOneColourOneBasedUpToAHundred) {
    Bytes map(size_t(8) * 4, 0xFF);
    map[3] = 0xFF & ~2;  // (3, 0): green only
    EXPECT_EQ(FaultLines(map, 8, 4, 1), QStringList{QStringLiteral("(   4,   1)")});
    EXPECT_TRUE(FaultLines(map, 8, 4, 0).isEmpty());
    EXPECT_TRUE(FaultLines(map, 8, 4, 3).isEmpty());

    Bytes many(size_t(200) * 2, 0xFF);
    for (size_t i = 0; i < 150; ++i) many[i * 2 + 1] = 0xFB;  // blue
    const QStringList lines = FaultLines(many, 200, 2, 2);
    ASSERT_EQ(lines.size(), 100);
    EXPECT_EQ(lines.front(), QStringLiteral("(   2,   1)"));
    EXPECT_EQ(lines.back(), QStringLiteral("( 200,   1)"));
}

class ByPointView : public HWSetTest {
protected:
    void SetUp() override {
        HWSetTest::SetUp();
        m_owned = std::make_unique<CByPointDetectShowWnd>();
        m_owned->resize(410, 300);
    }
    void TearDown() override {
        m_owned.reset();
        HWSetTest::TearDown();
    }
    QImage Shot() { return m_owned->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::unique_ptr<CByPointDetectShowWnd> m_owned;
};

TEST_F(ByPointView, BeforeDetectionOnlyTheGreyRectangle) {
    const QImage shot = Shot();
    EXPECT_EQ(m_owned->MapRect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixel(399, 299), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixel(405, 150), qRgb(0, 0, 0));
    // Nothing but grey and black: no colour is shown yet.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0x80, 0x80, 0x80) || p == qRgb(0, 0, 0)) << x << "," << y;
        }
}

TEST_F(ByPointView, FitZoomAndTheFaultsDrawnWhereTheyLie) {
    Bytes map(size_t(100) * 50, 0xFF);
    map[size_t(20) * 100 + 40] = 0xFE;  // red at (40, 20)
    m_owned->SetMap(map.data(), 100, 50);
    // min((410 - 10) / 100, 300 / 50) = 4, the margin 5 pixels.
    EXPECT_FLOAT_EQ(m_owned->Scale(), 4.0f);
    EXPECT_FLOAT_EQ(m_owned->Origin().x(), 1.25f);
    EXPECT_EQ(m_owned->MapRect(), QRect(5, 0, 400, 200));

    m_owned->SetShownColour(0);
    QImage shot = Shot();
    // Centre ((40 + 1.25 + 0.5) x 4, (20 + 0.5) x 4) = (167, 82).
    EXPECT_EQ(shot.pixel(167, 82), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(100, 100), qRgb(0x80, 0x80, 0x80));
    m_owned->SetShownColour(1);
    EXPECT_EQ(Shot().pixel(167, 82), qRgb(0x80, 0x80, 0x80));

    m_owned->ZoomIn();
    m_owned->ZoomIn();
    EXPECT_NEAR(m_owned->Scale(), 4.0 * 1.44, 1e-4);
    m_owned->ZoomOut();
    EXPECT_NEAR(m_owned->Scale(), 4.0 * 1.2, 1e-4);

    // A side of 1 and a view too narrow for the margin still give a scale.
    CByPointDetectShowWnd narrow;
    narrow.resize(8, 8);
    const uint8_t one = 0;
    narrow.SetMap(&one, 1, 1);
    EXPECT_GT(narrow.Scale(), 0.0f);
}

TEST_F(ByPointView, HoverFindsTheNearestFaultOfTheShownColour) {
    Bytes map(size_t(100) * 50, 0xFF);
    map[size_t(20) * 100 + 40] = 0xFE;
    map[size_t(20) * 100 + 41] = 0xFE;
    map[size_t(30) * 100 + 10] = 0xFD;  // green
    m_owned->SetMap(map.data(), 100, 50);
    m_owned->SetShownColour(0);
    // Near (41, 20): its centre is at ((41 + 1.75) x 4, 20.5 x 4) = (171, 82).
    EXPECT_TRUE(m_owned->HoverAt(QPoint(172, 83)));
    EXPECT_EQ(m_owned->Hovered(), QPoint(41, 20));
    EXPECT_FALSE(m_owned->HoverAt(QPoint(172, 83)));
    EXPECT_TRUE(m_owned->HoverAt(QPoint(166, 82)));
    EXPECT_EQ(m_owned->Hovered(), QPoint(40, 20));
    // Too far (more than 4.5 pixels), of another colour, outside the map.
    m_owned->HoverAt(QPoint(190, 82));
    EXPECT_EQ(m_owned->Hovered(), QPoint(-1, -1));
    m_owned->HoverAt(QPoint(47, 122));
    EXPECT_EQ(m_owned->Hovered(), QPoint(-1, -1));
    m_owned->SetShownColour(1);
    m_owned->HoverAt(QPoint(47, 122));
    EXPECT_EQ(m_owned->Hovered(), QPoint(10, 30));
    m_owned->HoverAt(QPoint(2, 10));
    EXPECT_EQ(m_owned->Hovered(), QPoint(-1, -1));

    // After ten zoom-outs a pixel is far below one screen pixel: the square
    // still covers the map only, and a fault under the cursor is found.
    for (int i = 0; i < 10; ++i) m_owned->ZoomOut();
    const float s = m_owned->Scale();
    const QPoint at(int((10 + 1.25 + 0.5) * s), int((30 + 0.5) * s));
    m_owned->HoverAt(at);
    EXPECT_EQ(m_owned->Hovered(), QPoint(10, 30));
}

TEST_F(ByPointView, TheLabelBoxStaysInsideNearTheEdges) {
    struct Case {
        QPoint cursor;
        QRect box;
    };
    const Case cases[] = {
        {{100, 100}, {115, 100, 75, 16}},  // right of the cursor, level with it
        {{350, 100}, {275, 100, 75, 16}},  // near the right edge: left of it
        {{100, 290}, {100, 274, 75, 16}},  // near the bottom: above, from its x
        {{400, 295}, {325, 279, 75, 16}},  // bottom-right: above and left
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_owned->LabelRect(c.cursor), c.box) << c.cursor.x() << "," << c.cursor.y();

    Bytes map(size_t(100) * 75, 0xFF);
    map[size_t(73) * 100 + 99] = 0xFE;
    m_owned->SetMap(map.data(), 100, 75);  // scale 4: the fault's centre at (403, 294)
    m_owned->SetShownColour(0);
    ASSERT_TRUE(m_owned->HoverAt(QPoint(403, 294)));
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(330, 280), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(404, 280), qRgb(0x80, 0x80, 0x80));  // nothing of it right of the cursor
}

TEST_F(ByPointView, DraggingMovesTheOriginByTheCursorOverTheScale) {
    Bytes map(size_t(100) * 50, 0xFF);
    m_owned->SetMap(map.data(), 100, 50);
    m_owned->show();
    QTest::mousePress(m_owned.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(m_owned.get(), QPoint(140, 80));
    EXPECT_FLOAT_EQ(m_owned->Origin().x(), 1.25f + 10.0f);
    EXPECT_FLOAT_EQ(m_owned->Origin().y(), -5.0f);
    QTest::mouseRelease(m_owned.get(), Qt::LeftButton, {}, QPoint(140, 80));
    QTest::mouseMove(m_owned.get(), QPoint(200, 80));
    EXPECT_FLOAT_EQ(m_owned->Origin().x(), 11.25f);

    // Escape ends a drag as well; a press outside the map starts none.
    QTest::mousePress(m_owned.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClick(m_owned.get(), Qt::Key_Escape);
    QTest::mouseMove(m_owned.get(), QPoint(120, 100));
    EXPECT_FLOAT_EQ(m_owned->Origin().x(), 11.25f);
    QTest::mousePress(m_owned.get(), Qt::LeftButton, {}, QPoint(405, 290));
    QTest::mouseMove(m_owned.get(), QPoint(300, 290));
    EXPECT_FLOAT_EQ(m_owned->Origin().x(), 11.25f);
}

TEST_F(ByPointView, TheDialogsColourRadiosAndZoomButtonsReachTheView) {
    CByPointDetectDlg dialog;
    EXPECT_EQ(dialog.View()->MapWidth(), 400);
    const float start = dialog.View()->Scale();
    dialog.Button(2133)->click();
    dialog.Button(2133)->click();
    EXPECT_NEAR(dialog.View()->Scale(), start * 1.44, 1e-5);
    dialog.Button(2132)->click();
    EXPECT_NEAR(dialog.View()->Scale(), start * 1.2, 1e-5);
    dialog.Radio(2135)->click();
    EXPECT_TRUE(dialog.List()->count() == 0);
    // Progress reports arrive from the engine's thread and reach the bar queued.
    std::thread([&] { dialog.Progress(0.456f, 0); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.ProgressBar()->value(), 46);
    // The engine's failure report (10.0) fills the bar, no further.
    std::thread([&] { dialog.Progress(10.0f, 0); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.ProgressBar()->value(), 100);
}

}  // namespace
}  // namespace lt::maintenance::test
