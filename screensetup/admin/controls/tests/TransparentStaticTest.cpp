// The transparent label over a gradient parent, read back: its own pixels
// outside the text are the parent's, text changes leave no trace, and the
// background is the one it first saw.
#include <gtest/gtest.h>

#include "OffscreenApplication.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "TransparentStatic.h"

using namespace lt::screensetup;

namespace {

class GradientParent : public QWidget {
public:
    GradientParent() { resize(300, 100); }
    bool flat = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (flat) return p.fillRect(rect(), QColor(200, 30, 30));
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(0, 40, 220));
        g.setColorAt(1, QColor(240, 220, 0));
        p.fillRect(rect(), g);
    }
};

QImage Under(GradientParent& parent, const QRect& r) {
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    parent.render(&image, QPoint(), QRegion(r), QWidget::DrawWindowBackground);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ from the parent's lie inside the text's box; at least one does.
void ExpectOnlyText(CTransparentStatic* label, GradientParent& parent) {
    const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage under = Under(parent, label->geometry());
    const QRect text = QFontMetrics(label->font())
                           .boundingRect(label->contentsRect(), int(label->alignment()), label->text())
                           .adjusted(-2, -2, 2, 2);
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != under.pixel(x, y)) {
                ++differing;
                ASSERT_TRUE(text.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(differing, 0);
}

class TransparentStaticTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lt::screensetup::test::MakeControlsApplication(); }
};

TEST_F(TransparentStaticTest, ShowsTheParentUnderItsText) {
    GradientParent parent;
    auto* label = new CTransparentStatic(&parent);
    label->setGeometry(40, 30, 200, 40);
    label->SetText(QStringLiteral("Relay 1"));
    ExpectOnlyText(label, parent);
}

TEST_F(TransparentStaticTest, TextChangesLeaveNoTrace) {
    GradientParent parent;
    auto* label = new CTransparentStatic(&parent);
    label->setGeometry(40, 30, 200, 40);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->SetText(QStringLiteral("WWWWWWWWWWWW"));
    label->grab();
    label->SetText(QStringLiteral("MMMMM"));
    label->SetText(QStringLiteral("i"));
    ExpectOnlyText(label, parent);
}

TEST_F(TransparentStaticTest, BackgroundIsTakenOnce) {
    GradientParent parent;
    auto* first = new CTransparentStatic(&parent);
    first->setGeometry(10, 10, 100, 30);
    const QImage gradient = first->grab().toImage().convertToFormat(QImage::Format_RGB32);
    parent.flat = true;
    EXPECT_EQ(first->grab().toImage().convertToFormat(QImage::Format_RGB32), gradient);
    delete first;
    auto* again = new CTransparentStatic(&parent);
    again->setGeometry(10, 10, 100, 30);
    EXPECT_EQ(again->grab().toImage().convertToFormat(QImage::Format_RGB32).pixelColor(50, 15),
              QColor(200, 30, 30));
}

}  // namespace
