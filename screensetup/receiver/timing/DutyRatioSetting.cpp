/*
 * Lets two sliders set the clock's rising and falling edge, with a wave that follows them. Each
 * slider move runs through the rules in DutyRatio to Apply, which corrects both sliders, stores
 * the pair in the parameter set and redraws the wave. As the set changes at once, the opening
 * values are remembered: accept compares against them to mark the set, and reject writes them
 * back.
 */
#include "DutyRatioSetting.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "Controls.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup {

CDutyWaveDlg::CDutyWaveDlg(QWidget* parent) : QWidget(parent) {
    setProperty(kControlIdProperty, 8065);
}

// repaint() paints at once instead of waiting for the event loop, so the wave keeps up with a
// slider being dragged.
void CDutyWaveDlg::SetEdges(float a, float b) {
    m_a = a;
    m_b = b;
    DrawWave();
    repaint();
}

void CDutyWaveDlg::DrawWave() {
    m_picture = DrawDutyWave(size(), m_a, m_b);
}

void CDutyWaveDlg::resizeEvent(QResizeEvent*) {
    DrawWave();
}

void CDutyWaveDlg::paintEvent(QPaintEvent*) {
    // Covers a paint that comes while the picture is missing or has another size than the widget.
    if (m_picture.size() != size()) DrawWave();
    QPainter(this).drawImage(0, 0, m_picture);
}

// Members are initialised in the order of their declaration, where m_period and m_chip stand
// before m_edges, which needs both. The opening values are the raw stored ones, not the defaults
// OpeningEdges may choose: a set opened with 0 gets its 0 back on Cancel.
CDutyRatioSetting::CDutyRatioSetting(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent),
      m_general(general),
      m_period(DutyPeriod(general->GetSerialClockFrequency(), general->GetChipType())),
      m_chip(general->GetChipType()),
      m_edges(
          OpeningEdges(general->GetDutyRatioHighStart(), general->GetDutyRatioHighEnd(), m_period, m_chip)),
      m_openingStart(general->GetDutyRatioHighStart()),
      m_openingEnd(general->GetDutyRatioHighEnd()) {
    setWindowTitle(QStringLiteral("占空比调节"));
    MakeControl<QLabel>(this, 8202, QStringLiteral("上升沿"))->move(10, 14);
    m_rising = MakeControl<QSlider>(this, 8199, Qt::Horizontal);
    m_rising->setGeometry(70, 10, 220, 28);
    MakeControl<QLabel>(this, 8203, QStringLiteral("下降沿"))->move(10, 50);
    m_falling = MakeControl<QSlider>(this, 8200, Qt::Horizontal);
    m_falling->setGeometry(70, 46, 220, 28);
    auto* frame = MakeControl<QFrame>(this, 8201);
    frame->setGeometry(10, 84, 280, 90);
    frame->hide();
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("确定"));
    ok->setGeometry(60, 184, 80, 24);
    auto* cancel = MakeControl<QPushButton>(this, 2, QStringLiteral("取消"));
    cancel->setGeometry(160, 184, 80, 24);
    // accept and reject are virtual, so connecting the base class members still runs the overrides
    // below.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 218);
    LocalizeDialog(this, 8064);

    for (QSlider* s : {m_rising, m_falling}) {
        // The range has to come before the values, as a slider clamps its value to the range and
        // starts with 0 to 99.
        s->setRange(0, m_period);
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(1);
        s->setPageStep(1);
    }
    m_rising->setValue(m_edges.rising);
    m_falling->setValue(m_edges.falling);
    m_wave = new CDutyWaveDlg(this);
    m_wave->setGeometry(frame->geometry());
    m_wave->show();
    UpdateWave();
    // Connected after the sliders have been filled, so opening the dialog stores nothing. Default
    // edges are only shown until a slider moves.
    connect(m_rising, &QSlider::valueChanged, this, &CDutyRatioSetting::OnRising);
    connect(m_falling, &QSlider::valueChanged, this, &CDutyRatioSetting::OnFalling);
}

// The unmoved edge comes from m_edges, which holds the last valid pair, and not from the other
// slider.
void CDutyRatioSetting::OnRising(int position) {
    Apply(MoveRising(position, m_edges.falling, m_period, m_chip));
}

void CDutyRatioSetting::OnFalling(int position) {
    Apply(MoveFalling(position, m_edges.rising, m_period, m_chip));
}

void CDutyRatioSetting::Apply(SDutyEdges edges) {
    m_edges = edges;
    for (auto [slider, value] : {std::pair{m_rising, edges.rising}, std::pair{m_falling, edges.falling}}) {
        // Setting a slider would emit valueChanged and lead back into Apply. The blocker stops
        // that, while the moved slider can still be put back to the position the rules allow.
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    {
        CZk4LockGuard hold(m_general);
        m_general->SetDutyRatioHighStart(uint16_t(edges.rising));
        m_general->SetDutyRatioHighEnd(uint16_t(edges.falling));
    }
    UpdateWave();
}

void CDutyRatioSetting::UpdateWave() {
    // A divider of 0 gives a period of 0; dividing by 1 instead keeps the fractions finite.
    const float t = m_period > 0 ? float(m_period) : 1.0f;
    m_wave->SetEdges(float(m_edges.rising) / t, float(m_edges.falling) / t);
}

void CDutyRatioSetting::accept() {
    // Compares what is stored now with the opening, so edges moved away and back again do not mark
    // the set.
    if (m_general->GetDutyRatioHighStart() != m_openingStart ||
        m_general->GetDutyRatioHighEnd() != m_openingEnd)
        m_general->SetModified(1);
    QDialog::accept();
}

// Escape and the close box end here too, as QDialog turns both into reject(). The modified flag is
// left alone, because the set again holds what it held at the opening.
void CDutyRatioSetting::reject() {
    {
        CZk4LockGuard hold(m_general);
        m_general->SetDutyRatioHighStart(m_openingStart);
        m_general->SetDutyRatioHighEnd(m_openingEnd);
    }
    QDialog::reject();
}

namespace {

void OpenDutyRatioSetting(QWidget* parent, CHWParamRcvGeneral* general) {
    CDutyRatioSetting dialog(general, parent);
    dialog.exec();
}

[[maybe_unused]] const bool g_registered = (SubDialogs().push_back({8033, -1, &OpenDutyRatioSetting}), true);

}  // namespace
}  // namespace lt::screensetup
