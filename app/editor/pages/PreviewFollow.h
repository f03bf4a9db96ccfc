// What the video and Flash pages share to follow the item's preview in the
// main window: a position slider of 10000 steps over the item's length, the
// time field counting up or down, the timer that asks for the position, the
// two questions to the main window and the length field's form.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>

#include "EffectsPage.h"
#include "ltapp/editor/EditorMessages.h"

class CTimeEdit;
class QRadioButton;
class QSlider;
class QTimer;

namespace lt::editor {

constexpr int kPreviewSteps = 10000;
constexpr int kPreviewTimerMs = 200;

// The ms a slider position names on a length; 64-bit, as positions times
// lengths of hours pass 32 bits.
inline int32_t PreviewMsOfStep(int step, int32_t lengthMs) {
    return int32_t(int64_t(step) * int64_t(lengthMs) / kPreviewSteps);
}

// The slider position of a preview position; 0 on an empty length.
inline int PreviewStepOfMs(int32_t ms, int32_t lengthMs) {
    if (lengthMs <= 0) return 0;
    return int(int64_t(ms) * kPreviewSteps / int64_t(lengthMs));
}

// 1273: the main window seeks its preview.
inline void SeekPreview(int32_t ms) {
    SendToMainWindow(kMsgSeekPreview, uintptr_t(uint32_t(ms)), 0);
}

// 1274: the preview's position in ms, 0 when nothing previews.
inline int32_t PreviewPosition() {
    int32_t ms = 0;
    SendToMainWindow(kMsgPreviewPos, reinterpret_cast<uintptr_t>(&ms), 0);
    return ms;
}

// hh:mm:ss of a length, none below 0.
inline QString LengthText(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                             int(seconds % 60));
}

// The base of the pages whose item previews in the main window.
class CPreviewPage : public CEffectsPage {
    Q_OBJECT
public:
    // One tick of the 200 ms timer: the preview's position into the slider
    // and the time field.
    void PreviewTick();
    QTimer* PreviewTimer() const { return m_timer; }

protected:
    // timeMessage: the time field's change notice, which only shows.
    CPreviewPage(int32_t pageNumber, int32_t dialogId, uint32_t timeMessage, QWidget* parent);
    ~CPreviewPage() override;

    // The slider, the time field and its two radios, made on the group in
    // the pages' order and numbered as the page says.
    void MakePreviewControls(QWidget* group, int positionId, int timeId, int elapsedId, int remainingId);
    // The timer starts once the page is made.
    void StartFollowing();
    // The slider at the start, the time at 0, counted from the start.
    void ResetPreview();
    // The slider moved over a length: the time there and the seek.
    void SeekToStep(int step, int32_t lengthMs);
    bool Remaining() const;

    lt::ComPtr<IItem> m_item;
    QSlider* m_position = nullptr;
    CTimeEdit* m_time = nullptr;
    QRadioButton* m_elapsed = nullptr;
    QRadioButton* m_remaining = nullptr;

private:
    uint32_t m_timeMessage;
    QTimer* m_timer = nullptr;
};

}  // namespace lt::editor
