#include "PreviewFollow.h"

#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "Numbered.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

CPreviewPage::CPreviewPage(int32_t pageNumber, int32_t dialogId, uint32_t timeMessage, QWidget* parent)
    : CEffectsPage(pageNumber, dialogId, parent), m_timeMessage(timeMessage) {}

CPreviewPage::~CPreviewPage() = default;

void CPreviewPage::MakePreviewControls(QWidget* group, int positionId, int timeId, int elapsedId,
                                       int remainingId) {
    m_position = Numbered(new QSlider(Qt::Horizontal, group), positionId);
    m_position->setRange(0, kPreviewSteps);
    m_position->setTickInterval(500);
    m_position->setTickPosition(QSlider::TicksBelow);
    m_time = Numbered(new CTimeEdit(0, m_timeMessage, group), timeId);
    m_time->SetCtrlId(timeId);
    m_elapsed = Numbered(new QRadioButton(group), elapsedId);
    m_remaining = Numbered(new QRadioButton(group), remainingId);
}

void CPreviewPage::StartFollowing() {
    m_timer = new QTimer(this);
    m_timer->setInterval(kPreviewTimerMs);
    connect(m_timer, &QTimer::timeout, this, &CPreviewPage::PreviewTick);
    m_timer->start();
}

void CPreviewPage::ResetPreview() {
    {
        const QSignalBlocker quiet(m_position);
        m_position->setValue(0);
    }
    m_elapsed->setChecked(true);
    m_time->SetTotalInMS(0);
}

void CPreviewPage::SeekToStep(int step, int32_t lengthMs) {
    const int32_t t = PreviewMsOfStep(step, lengthMs);
    m_time->SetTotalInMS(Remaining() ? int64_t(lengthMs) - t : t);
    SeekPreview(t);
}

bool CPreviewPage::Remaining() const {
    return m_remaining->isChecked();
}

void CPreviewPage::PreviewTick() {
    if (!m_item) return;
    const int32_t p = PreviewPosition();
    const int32_t duration = m_item->GetDuration();
    m_time->SetTotalInMS(Remaining() ? int64_t(duration) - p : p);
    const QSignalBlocker quiet(m_position);
    m_position->setValue(PreviewStepOfMs(p, duration));
}

}  // namespace lt::editor
