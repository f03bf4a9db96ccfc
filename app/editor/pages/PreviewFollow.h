// What the video and Flash pages share to follow the item's preview in the
// main window: a position slider of 10000 steps over the item's length and
// the two questions to the main window.
#pragma once

#include <cstdint>

#include "ltapp/editor/EditorMessages.h"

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

}  // namespace lt::editor
