/*
 * Builds the controls of each pattern page and ties them to the shared values of
 * TestPatternParams(). Controls are filled from the values before their signals are connected, so
 * building a page writes nothing back and asks for no redraw. Afterwards a change by hand is
 * stored at once and, where the picture should follow immediately, Redraw() tells the page's
 * parent. The grey page's timer changes the values itself and then brings the controls into line,
 * while the moving pages' timer asks for redraws at the pace of the speed slider.
 */
#include "PropPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

#include "ltapp/ledtest/TestPatterns.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::ledtestdlg {

using lt::ledtest::TestPatternParams;

namespace {

constexpr int kSpeedSlider = 1008;
// Timers wait 21 - speed ticks, so speeds 1 to 20 give intervals from 20 down to 1 and never 0.
constexpr int kSpeedMin = 1, kSpeedMax = 20, kSpeedPage = 4;
// The correction packets address every card.
constexpr int kAllCards = 0xFFFF, kAnyPort = 255;
// Used twice in a row, so the correction check stays disabled for about 400 ms.
constexpr int kCorrectionWaitMs = 200;

// Hands the widget back with its own type, so that it can be made, numbered and stored in one
// expression. The id is what Control() finds it by.
template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

QSlider* SpeedSlider(QWidget* page, int value) {
    auto* s = Numbered(new QSlider(Qt::Horizontal, page), kSpeedSlider);
    s->setRange(kSpeedMin, kSpeedMax);
    s->setPageStep(kSpeedPage);
    // A stored value outside the range is shown at the nearest end, while the stored value itself
    // stays as it is until the slider moves.
    s->setValue(std::clamp(value, kSpeedMin, kSpeedMax));
    return s;
}

// An edit with its spin as one control, wrapping at both ends.
QSpinBox* WrappingSpin(QWidget* page, int id, int min, int max, int value) {
    auto* s = Numbered(new QSpinBox(page), id);
    s->setRange(min, max);
    s->setWrapping(true);
    s->setValue(std::clamp(value, min, max));
    return s;
}

QCheckBox* Check(QWidget* page, int id, const QString& text, bool on) {
    auto* c = Numbered(new QCheckBox(text, page), id);
    c->setChecked(on);
    return c;
}

// The caption names the present state, not what a click will do: "Move" strings while moving,
// "Stop" strings while stopped.
QString MoveCaption(bool moving) {
    return lt::ui::LoadLangString(moving ? QStringLiteral("IDS_LEDTEST_MOVE")
                                         : QStringLiteral("IDS_LEDTEST_STOP"));
}

}  // namespace

// The speed slider does not exist yet and the button has no text. A derived constructor has to
// make m_speed, place these widgets in its layout and finish with ShowMoving().
CMovingPage::CMovingPage(int dialogId, int32_t testType, int timerMs, int moveButtonId, int label1,
                         int label2, QWidget* parent)
    : CPropDialog(dialogId, testType, timerMs, parent) {
    m_move = Numbered(new QPushButton(this), moveButtonId);
    m_labels[0] = Numbered(new QLabel(QStringLiteral("Slow"), this), label1);
    m_labels[1] = Numbered(new QLabel(QStringLiteral("Fast"), this), label2);
    connect(m_move, &QPushButton::clicked, this, [this] { ToggleMoving(); });
}

void CMovingPage::OnTimer() {
    // A stopped page does not count either, so the tick count goes on from where it was when
    // moving resumes.
    if (!m_moving) return;
    const int speed = m_speed ? m_speed->value() : kSpeedMin;
    // With speed 11 the tenth tick redraws and the count starts again. The comparison is >=, so
    // raising the speed in the middle of a long wait takes effect on the next tick instead of
    // missing the mark.
    if (++m_ticks >= kSpeedMax + 1 - speed) {
        m_ticks = 0;
        Redraw();
    }
}

void CMovingPage::ToggleMoving() {
    m_moving = !m_moving;
    ShowMoving();
}

void CMovingPage::ShowMoving() {
    m_move->setText(MoveCaption(m_moving));
    if (m_speed) m_speed->setEnabled(m_moving);
    for (QLabel* l : m_labels) l->setEnabled(m_moving);
}

// The timer ticks every 50 ms. At speed 20 each tick is one level, so a colour's 256 levels take
// about 12.8 seconds.
CPropGray::CPropGray(QWidget* parent) : CPropDialog(407, 2, 50, parent) {
    auto& p = TestPatternParams();
    auto* grid = new QGridLayout(this);
    auto* kinds = new QButtonGroup(this);
    const int kindIds[4] = {2134, 2135, 2138, 1004};
    const char* kindNames[4] = {"Red", "Green", "Blue", "White"};
    for (int k = 0; k < 4; ++k) {
        m_kinds[k] = Numbered(new QRadioButton(QLatin1String(kindNames[k]), this), kindIds[k]);
        // The button's id in the group is its index, which the click handler stores directly as
        // grayColorKind: 0 red, 1 green, 2 blue, 3 white.
        kinds->addButton(m_kinds[k], k);
        grid->addWidget(m_kinds[k], 0, k);
    }
    m_level = WrappingSpin(this, 1005, 0, 255, p.grayLevel);
    m_auto = Check(this, 1006, QStringLiteral("Auto increase"), p.grayAutoIncrease);
    m_alternate = Check(this, 1007, QStringLiteral("Alternate colours"), p.grayAlternateColors);
    m_correction = Check(this, 1856, QStringLiteral("Colour correction"),
                         lt::output::HwCalibrationSwitch().on.load() != 0);
    // Speed and step interval mirror each other: interval 4 shows as speed 17. An interval of 0
    // counts as 1 and shows as 20, and one above 20 ends up at speed 1.
    m_speed = SpeedSlider(this, kSpeedMax + 1 - std::max(1, p.grayStepInterval));
    m_labels[0] = Numbered(new QLabel(QStringLiteral("Slow"), this), 1010);
    m_labels[1] = Numbered(new QLabel(QStringLiteral("Fast"), this), 1011);
    grid->addWidget(m_level, 1, 0);
    grid->addWidget(m_auto, 2, 0, 1, 2);
    grid->addWidget(m_labels[0], 3, 0);
    grid->addWidget(m_speed, 3, 1, 1, 2);
    grid->addWidget(m_labels[1], 3, 3);
    grid->addWidget(m_alternate, 4, 0, 1, 2);
    grid->addWidget(m_correction, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    lt::ui::Translator().TranslateWindow(this, DialogId());
    // Runs before the connections below and sets the radio button and the enabled states, which
    // the lines above have left open.
    Refresh();

    // idClicked comes from clicks and not from setChecked(), which is why Refresh() needs no
    // blocker for the radio buttons.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int kind) {
        TestPatternParams().grayColorKind = kind;
        Refresh();
        Redraw();
    });
    connect(m_level, &QSpinBox::valueChanged, this, [this](int level) {
        TestPatternParams().grayLevel = level;
        Refresh();
        Redraw();
    });
    // Refresh() is needed here because the speed, its labels and the alternation check depend on
    // this value.
    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) {
        TestPatternParams().grayAutoIncrease = on;
        Refresh();
        Redraw();
    });
    connect(m_alternate, &QCheckBox::toggled, this, [this](bool on) {
        TestPatternParams().grayAlternateColors = on;
        Refresh();
        Redraw();
    });
    // Just the pace changes, not the picture, so there is no redraw.
    connect(m_speed, &QSlider::valueChanged, this,
            [](int speed) { TestPatternParams().grayStepInterval = kSpeedMax + 1 - speed; });
    // Connected to clicked, not toggled, so setting the check from code sends nothing to the
    // cards.
    connect(m_correction, &QCheckBox::clicked, this, [this] { OnCorrection(); });
}

void CPropGray::Refresh() {
    const auto& p = TestPatternParams();
    // Without the blockers, setting a control would run its handler, which calls Refresh() again.
    // Worse, showing the alternation check as off would store false and lose the user's choice.
    const QSignalBlocker b1(m_level), b2(m_auto), b3(m_alternate);
    // A colour kind outside 0 to 3 leaves the radio buttons as they are instead of indexing past
    // the array.
    if (p.grayColorKind >= 0 && p.grayColorKind < 4) m_kinds[p.grayColorKind]->setChecked(true);
    m_level->setValue(p.grayLevel & 0xFF);
    m_auto->setChecked(p.grayAutoIncrease);
    m_speed->setEnabled(p.grayAutoIncrease);
    for (QLabel* l : m_labels) l->setEnabled(p.grayAutoIncrease);
    m_alternate->setEnabled(p.grayAutoIncrease);
    // Without auto increase the check is merely shown off; the stored value stays and shows again
    // once auto increase returns.
    m_alternate->setChecked(p.grayAutoIncrease && p.grayAlternateColors);
}

// Steps the shared level, so the controls follow the values here and not the other way round. With
// auto increase off it returns before counting the tick.
void CPropGray::OnTimer() {
    auto& p = TestPatternParams();
    if (!p.grayAutoIncrease) return;
    // A step interval below 1 would divide by zero: it counts as 1.
    if (++m_ticks % std::max(1, p.grayStepInterval) != 0) return;
    // Level 255 is followed by 0, and there the colour moves on if alternation is on. White (3)
    // goes back to red (0), so a full round takes 4 * 256 = 1024 steps.
    if (++p.grayLevel > 255) {
        p.grayLevel = 0;
        if (p.grayAlternateColors) p.grayColorKind = p.grayColorKind >= 3 ? 0 : p.grayColorKind + 1;
    }
    Refresh();
    Redraw();
}

// The cards take the switch and then the coefficients with a pause each;
// the check waits meanwhile, the interface keeps answering.
void CPropGray::OnCorrection() {
    const bool on = m_correction->isChecked();
    // Paints the new mark at once, before the engine call below, instead of waiting for the event
    // loop.
    m_correction->repaint();
    m_correction->setEnabled(false);
    Zk4EnableCorrect(on ? 1 : 0, kAllCards, kAnyPort);
    // The page is the timer's context object, so if it is destroyed during the pause, the rest is
    // dropped and no deleted check is touched.
    QTimer::singleShot(kCorrectionWaitMs, this, [this, on] {
        if (on) Zk4LoadRcvCCCoef(kAnyPort);
        // This second pause also runs when switching off, where no load was sent; both directions
        // keep the check disabled equally long.
        QTimer::singleShot(kCorrectionWaitMs, this, [this] { m_correction->setEnabled(true); });
    });
}

CPropGrid::CPropGrid(QWidget* parent) : CMovingPage(408, 3, 100, 1045, 1020, 1021, parent) {
    auto& p = TestPatternParams();
    auto* grid = new QGridLayout(this);
    // The ids do not run in order: 1050 belongs to the first colour. SetDefaultColors() repeats
    // this list and must keep the same order.
    const int colorIds[4] = {1050, 1047, 1048, 1049};
    const int showIds[4] = {1022, 1017, 1018, 1019};
    for (int i = 0; i < 4; ++i) {
        auto* button = Numbered(new CButtonColor(this), colorIds[i]);
        button->SetColor(p.gridColors[i]);
        auto* show = Check(this, showIds[i], QStringLiteral("Colour %1").arg(i + 1), p.gridShowColor[i]);
        grid->addWidget(button, 0, i);
        grid->addWidget(show, 1, i);
        connect(button, &QPushButton::clicked, this, [this, button, i] {
            const QColor chosen = QColorDialog::getColor(ToQColor(button->GetColor()), this);
            // Cancelling the colour dialog gives an invalid colour, and then both the button and
            // the stored value stay.
            if (!chosen.isValid()) return;
            button->SetColor(FromQColor(chosen));
            TestPatternParams().gridColors[i] = FromQColor(chosen);
            Redraw();
        });
        // Stores the value without a redraw, unlike the line checks below.
        connect(show, &QCheckBox::toggled, this, [i](bool on) { TestPatternParams().gridShowColor[i] = on; });
    }
    const int lineIds[4] = {1009, 1010, 1011, 1012};
    const char* lineNames[4] = {"Horizontal", "Vertical", "Left diagonal", "Right diagonal"};
    // These pointers lead into the shared values, not to copies, so one handler can serve four
    // separate fields. They hold as long as that object stays where it is; assigning new contents
    // to it does no harm.
    bool* lines[4] = {&p.gridHorizontal, &p.gridVertical, &p.gridLeftDiagonal, &p.gridRightDiagonal};
    for (int i = 0; i < 4; ++i) {
        auto* check = Check(this, lineIds[i], QLatin1String(lineNames[i]), *lines[i]);
        grid->addWidget(check, 2, i);
        connect(check, &QCheckBox::toggled, this, [this, line = lines[i]](bool on) {
            *line = on;
            Redraw();
        });
    }
    auto* spacing = WrappingSpin(this, 1004, 1, 1000, p.gridSpacing);
    connect(spacing, &QSpinBox::valueChanged, this, [this](int value) {
        TestPatternParams().gridSpacing = value;
        Redraw();
    });
    m_speed = SpeedSlider(this, p.gridSpeed);
    connect(m_speed, &QSlider::valueChanged, this, [](int speed) { TestPatternParams().gridSpeed = speed; });
    auto* defaults = Numbered(new QPushButton(QStringLiteral("Default colours"), this), 1015);
    connect(defaults, &QPushButton::clicked, this, [this] { SetDefaultColors(); });
    grid->addWidget(spacing, 3, 0);
    grid->addWidget(defaults, 3, 3);
    // The labels and the button are private to CMovingPage, so the layout fetches them by the ids
    // passed to its constructor.
    grid->addWidget(Control(1020), 4, 0);
    grid->addWidget(m_speed, 4, 1, 1, 2);
    grid->addWidget(Control(1021), 4, 3);
    grid->addWidget(Control(1045), 5, 3);
    grid->setRowStretch(6, 1);
    lt::ui::Translator().TranslateWindow(this, DialogId());
    // Comes after TranslateWindow(), so the caption for the moving state is the one set last.
    ShowMoving();
}

// Stores the four colours and repaints the buttons, but asks for no redraw of the test pictures.
void CPropGrid::SetDefaultColors() {
    // A COLORREF holds red in its low byte, so the order is white, red, green, blue.
    static constexpr COLORREF kDefaults[4] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
    const int colorIds[4] = {1050, 1047, 1048, 1049};
    for (int i = 0; i < 4; ++i) {
        TestPatternParams().gridColors[i] = kDefaults[i];
        if (auto* button = dynamic_cast<CButtonColor*>(Control(colorIds[i]))) button->SetColor(kDefaults[i]);
    }
}

// The band page has no timer of its own: the picture changes with the checks and the height alone.
CPropBand::CPropBand(QWidget* parent) : CPropDialog(403, 4, 0, parent) {
    auto& p = TestPatternParams();
    auto* grid = new QGridLayout(this);
    static constexpr COLORREF kShown[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const char* names[4] = {"Red", "Green", "Blue", "White"};
    for (int i = 0; i < 4; ++i) {
        // The swatches only show the colours.
        auto* swatch = Numbered(new CButtonColor(this), 1026 + i);
        swatch->SetColor(kShown[i]);
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Together with the line above, this keeps the swatch from being pressed by mouse or
        // reached with the Tab key.
        swatch->setFocusPolicy(Qt::NoFocus);
        auto* show = Check(this, 1022 + i, QLatin1String(names[i]), p.bandShow[i]);
        grid->addWidget(swatch, 0, i);
        grid->addWidget(show, 1, i);
        connect(show, &QCheckBox::toggled, this, [this, i](bool on) {
            TestPatternParams().bandShow[i] = on;
            Redraw();
        });
    }
    auto* height = WrappingSpin(this, 1876, 1, 256, p.bandHeight);
    connect(height, &QSpinBox::valueChanged, this, [this](int value) {
        TestPatternParams().bandHeight = value;
        // The phase belongs to the old height, so a new height starts again from 0.
        TestPatternParams().bandPhase = 0;
        Redraw();
    });
    grid->addWidget(height, 2, 0);
    grid->setRowStretch(3, 1);
    lt::ui::Translator().TranslateWindow(this, DialogId());
}

// The type -1 never equals a tree type, so the dialog makes a new page and pattern each time dots
// are chosen.
CPropDotGrid::CPropDotGrid(QWidget* parent) : CMovingPage(406, -1, 100, 2208, 1010, 1011, parent) {
    auto* grid = new QGridLayout(this);
    m_speed = SpeedSlider(this, TestPatternParams().dotSpeed);
    connect(m_speed, &QSlider::valueChanged, this, [this](int speed) {
        TestPatternParams().dotSpeed = speed;
        Redraw();
    });
    grid->addWidget(Control(1010), 0, 0);
    grid->addWidget(m_speed, 0, 1);
    grid->addWidget(Control(1011), 0, 2);
    grid->addWidget(Control(2208), 1, 2);
    grid->setRowStretch(2, 1);
    lt::ui::Translator().TranslateWindow(this, DialogId());
    ShowMoving();
}

// The timer runs at 20 ms instead of the other moving pages' 100 ms: speed 1 redraws every 400 ms,
// speed 20 every 20 ms.
CPropAgingLine::CPropAgingLine(QWidget* parent) : CMovingPage(404, -1, 20, 2209, 1010, 1011, parent) {
    auto& p = TestPatternParams();
    auto* grid = new QGridLayout(this);
    auto* spacing = WrappingSpin(this, 1004, 1, 1000, p.agingSpacing);
    connect(spacing, &QSpinBox::valueChanged, this, [this](int value) {
        TestPatternParams().agingSpacing = value;
        Redraw();
    });
    m_speed = SpeedSlider(this, p.agingSpeed);
    connect(m_speed, &QSlider::valueChanged, this, [this](int speed) {
        TestPatternParams().agingSpeed = speed;
        Redraw();
    });
    grid->addWidget(spacing, 0, 0);
    grid->addWidget(Control(1010), 1, 0);
    grid->addWidget(m_speed, 1, 1);
    grid->addWidget(Control(1011), 1, 2);
    grid->addWidget(Control(2209), 2, 2);
    grid->setRowStretch(3, 1);
    lt::ui::Translator().TranslateWindow(this, DialogId());
    ShowMoving();
}

}  // namespace lt::ledtestdlg
