// The small input controls: what each edit lets through, the stepper's
// range and ends, and the see-through check box over a painted parent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>
#include <cstdlib>

#include "Backdrop.h"
#include "OffscreenApplication.h"
#include "SmallControls.h"

using namespace lt::screensetup;

namespace {

void MakeApplication() {
    lt::screensetup::test::MakeControlsApplication();
}

// A top window with a horizontal gradient as its back buffer.
class GradientWindow : public QWidget, public IBackdrop {
public:
    GradientWindow() {
        resize(200, 100);
        m_back = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        // Red equals the column and blue adds the row, so a snapshot that is off by one pixel
        // shows a wrong colour; window pixel (60, 30) is (60, 195, 90). The width of 200 keeps 255
        // - x above zero.
        for (int y = 0; y < m_back.height(); ++y)
            for (int x = 0; x < m_back.width(); ++x) m_back.setPixel(x, y, qRgb(x, 255 - x, (x + y) % 256));
    }
    const QImage* BackBuffer() const override { return &m_back; }
    const QWidget* BackdropWidget() const override { return this; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_back); }

private:
    QImage m_back;
};

class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override { MakeApplication(); }
};

// Types text into the edit key by key.
void Type(QLineEdit& e, const QString& keys) {
    // Key clicks go through keyPressEvent, where the edits filter; setText would bypass it.
    // toLatin1 limits the keys to Latin-1 characters.
    for (QChar c : keys) QTest::keyClick(&e, c.toLatin1());
}

TEST_F(SmallControlsTest, HexEditTakesTwoHexDigits) {
    CEditHexInput e;
    // Refused keys are dropped without ending the input: in "1 G2" the space and the G vanish and
    // the 2 still arrives. In "abc" the c is a valid digit, but the third one.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"aF", "aF"}, {"G", ""}, {" ", ""}, {"1 G2", "12"}, {"abc", "ab"}, {"0x", "0"}};
    for (const auto& c : cases) {
        e.clear();
        Type(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Backspace must pass the digit filter, or a filled edit could not be corrected.
    e.setText(QStringLiteral("A"));
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), QString());
}

TEST_F(SmallControlsTest, SpinStepsWithinItsEnds) {
    QLineEdit buddy;
    CNumSpinCtrl spin;
    spin.SetBuddy(&buddy);
    spin.Setup(1, 0.0f, 6.6f, 0.1f);
    const struct {
        const char* from;
        int delta;
        bool wrap;
        const char* shown;
    } cases[] = {
        {"6.6", 1, false, "6.6"},  {"6.6", 1, true, "0.0"},  {"6.55", 1, false, "6.6"},
        {"0.0", -1, false, "0.0"}, {"0.0", -1, true, "6.6"}, {"3.0", 1, false, "3.1"},
        {"0.1", -1, false, "0.0"},
    };
    for (const auto& c : cases) {
        // Step works from the text in the buddy, so each case starts by writing it. 6.55 + 0.1 =
        // 6.65 lies beyond 6.6 and stops there; with wrap a step up from 6.6 lands on 0.0 instead.
        buddy.setText(QString::fromLatin1(c.from));
        spin.SetWrap(c.wrap);
        spin.Step(c.delta);
        EXPECT_EQ(buddy.text(), QString::fromLatin1(c.shown))
            << c.from << " " << c.delta << " wrap " << c.wrap;
    }
    // 6.6 / 0.1 is 66 steps. Neither number is exact as a float, so a plainly truncated quotient
    // could come out as 65.
    EXPECT_EQ(spin.IntegerRange(), 66);
}

TEST_F(SmallControlsTest, SpinRangeAndPosition) {
    QLineEdit buddy(QStringLiteral("-40"));
    CNumSpinCtrl spin;
    spin.SetBuddy(&buddy);
    // This gives (100 + 40) / 1 = 140 positions, and a value's position is its distance from the
    // minimum in steps: 30 gives 70.
    spin.Setup(0, -40.0f, 100.0f, 1.0f);
    EXPECT_EQ(spin.IntegerRange(), 140);
    EXPECT_EQ(spin.Position(), 0);
    buddy.setText(QStringLiteral("100"));
    spin.UpdateRange();
    EXPECT_EQ(spin.Position(), 140);
    buddy.setText(QStringLiteral("30"));
    spin.UpdateRange();
    EXPECT_EQ(spin.Position(), 70);
    // Out of the ends the position sticks to them.
    spin.UpdatePos(-100);
    EXPECT_EQ(spin.Position(), 0);
    spin.UpdatePos(1000);
    EXPECT_EQ(spin.Position(), 140);
    // A step of 0 has no range: the last one stays, and stepping keeps the value.
    spin.Setup(0, 0.0f, 10.0f, 0.0f);
    EXPECT_EQ(spin.IntegerRange(), 140);
    buddy.setText(QStringLiteral("5"));
    spin.Step(1);
    EXPECT_EQ(buddy.text(), QStringLiteral("5"));
    // The shortest form with -1 decimals.
    spin.Setup(-1, 0.0f, 10.0f, 0.25f);
    buddy.setText(QStringLiteral("1"));
    spin.Step(1);
    EXPECT_EQ(buddy.text(), QStringLiteral("1.25"));
    EXPECT_EQ(spin.IntegerRange(), 40);
}

TEST_F(SmallControlsTest, OwnerEditSignedKeys) {
    COwnerEdit e;
    e.SignedIntegerMode = true;
    e.setText(QStringLiteral("12"));
    e.selectAll();
    QTest::keyClick(&e, '-');
    // The minus replaces the whole selected number by -0 and leaves the 0 selected, so the next
    // digit overwrites it and gives -5, not -05.
    EXPECT_EQ(e.text(), QStringLiteral("-0"));
    EXPECT_EQ(e.selectedText(), QStringLiteral("0"));
    QTest::keyClick(&e, '5');
    EXPECT_EQ(e.text(), QStringLiteral("-5"));
    // A minus inside the number and a letter are dropped.
    QTest::keyClick(&e, '-');
    QTest::keyClick(&e, 'x');
    EXPECT_EQ(e.text(), QStringLiteral("-5"));
    // Deleting the 5 would leave a lone minus, so the edit falls back to a selected 0 that the
    // next digit replaces.
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), QStringLiteral("0"));
    EXPECT_EQ(e.selectedText(), QStringLiteral("0"));
    // Backspace in a longer number deletes as usual.
    e.setText(QStringLiteral("123"));
    e.end(false);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), QStringLiteral("12"));
    // Everything after the minus selected leaves no number.
    e.setText(QStringLiteral("-34"));
    e.setSelection(1, 2);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), QStringLiteral("0"));
}

TEST_F(SmallControlsTest, OwnerEditModesFilterCharacters) {
    // A lone 0 is refused in the positive mode, but the 0 of 10 is accepted. A leading point is
    // dropped in the signed real mode and kept in the unsigned one; a second point is dropped in
    // both. With no mode set, letters and signs pass.
    const struct {
        const char* mode;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"positive", "0", ""},           {"positive", "10", "10"},       {"positive", "1a-.2", "12"},
        {"unsigned", "1.2.3", "1.23"},   {"unsigned", ".5-", ".5"},      {"signedReal", ".", ""},
        {"signedReal", "3.1.4", "3.14"}, {"signedInteger", "4.2", "42"}, {"none", "a-.b", "a-.b"},
    };
    for (const auto& c : cases) {
        COwnerEdit e;
        const QString mode = QString::fromLatin1(c.mode);
        e.PositiveIntegerMode = mode == QLatin1String("positive");
        e.UnsignedRealMode = mode == QLatin1String("unsigned");
        e.SignedRealMode = mode == QLatin1String("signedReal");
        e.SignedIntegerMode = mode == QLatin1String("signedInteger");
        Type(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown)) << c.mode << " " << c.typed;
    }
}

TEST_F(SmallControlsTest, OwnerEditRealModeKeepsItsDecimals) {
    QWidget window;
    auto* e = new COwnerEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    e->SignedRealMode = true;
    e->DecimalPlaces = 2;
    window.show();
    // Keyboard focus needs an active window, and the edit writes its decimals when the focus comes
    // and goes.
    QApplication::setActiveWindow(&window);
    e->setFocus();
    // Taking the focus already wrote the empty field as 0.00.
    EXPECT_EQ(e->text(), QStringLiteral("0.00"));
    // Selecting first makes the 3 replace 0.00; while the focus stays, the text is left as typed.
    e->selectAll();
    QTest::keyClick(e, '3');
    EXPECT_EQ(e->text(), QStringLiteral("3"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(e->text(), QStringLiteral("3.00"));
    // Text set from outside without the focus is written the same way.
    e->SetText(QStringLiteral("-1.5"));
    EXPECT_EQ(e->text(), QStringLiteral("-1.50"));
    e->SignedRealMode = false;
    e->SetText(QStringLiteral("7"));
    EXPECT_EQ(e->text(), QStringLiteral("7"));
}

TEST_F(SmallControlsTest, CheckBoxShowsTheParentAroundItsBox) {
    GradientWindow window;
    auto* box = new CCheckBoxEx(QString(), &window);
    box->setGeometry(60, 30, 80, 30);
    window.show();
    const QImage shot = box->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The right end lies beyond the indicator: the gradient shows there.
    int matching = 0, compared = 0;
    // Box pixel (60, 0) is window pixel (120, 30) and must be (120, 135, 150). Every third pixel
    // of the last 20 columns is compared, 7 by 10 samples.
    for (int y = 0; y < box->height(); y += 3)
        for (int x = box->width() - 20; x < box->width(); x += 3) {
            ++compared;
            if (shot.pixel(x, y) == qRgb(60 + x, 255 - (60 + x), (60 + x + 30 + y) % 256)) ++matching;
        }
    EXPECT_EQ(matching, compared);
    EXPECT_EQ(box->Snapshot().size(), box->size());
    // Without a backdrop it stays a plain check box.
    QWidget plain;
    auto* bare = new CCheckBoxEx(QString(), &plain);
    plain.show();
    // The grab forces a paint, so the snapshot had its chance to be taken; this parent is no
    // IBackdrop.
    bare->grab();
    EXPECT_TRUE(bare->Snapshot().isNull());
}

TEST_F(SmallControlsTest, EditsPaintTheirBackgrounds) {
    GradientWindow window;
    auto* see = new COwnerEdit(&window);
    see->TransparentBack = true;
    see->setGeometry(20, 10, 60, 24);
    auto* filled = new COwnerEdit(&window);
    filled->BackColour = QColor(0, 200, 0);
    filled->setGeometry(20, 40, 60, 24);
    auto* flat = new CQQEdit(&window);
    flat->setGeometry(100, 10, 80, 24);
    flat->setText(QStringLiteral("Pump"));
    window.show();
    // The formula of GradientWindow again, which needs window coordinates, hence the mapTo calls.
    // Point (50, 12) of the edit at (20, 10) is window pixel (70, 22), so (70, 185, 92).
    const auto gradientAt = [](QPoint p) { return qRgb(p.x(), 255 - p.x(), (p.x() + p.y()) % 256); };
    // Inside the frame, right of any text.
    const QPoint inside(50, 12);
    EXPECT_EQ(see->grab().toImage().pixel(inside), gradientAt(see->mapTo(&window, inside)));
    EXPECT_EQ(QColor(filled->grab().toImage().pixel(inside)), QColor(0, 200, 0));
    const QImage shot = flat->grab().toImage();
    EXPECT_EQ(shot.pixel(75, 3), gradientAt(flat->mapTo(&window, QPoint(75, 3))));
    // The text is drawn over the snapshot.
    int changed = 0;
    // Row 12 is the middle of the edit's 24 rows, where the glyphs cross it and change pixels away
    // from the gradient.
    for (int x = 0; x < 40; ++x)
        if (shot.pixel(x, 12) != gradientAt(flat->mapTo(&window, QPoint(x, 12)))) ++changed;
    EXPECT_GT(changed, 3);

    // The hover frame.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(filled, &enter);
    EXPECT_TRUE(filled->Hovered());
    EXPECT_EQ(QColor(filled->grab().toImage().pixel(1, 10)), QColor(187, 200, 143));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(filled, &leave);
    EXPECT_FALSE(filled->Hovered());
    EXPECT_NE(QColor(filled->grab().toImage().pixel(1, 10)), QColor(187, 200, 143));
}

}  // namespace
