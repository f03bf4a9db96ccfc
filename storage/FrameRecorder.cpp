/*
 * Frames from a render engine go one of two ways, depending on whether a writer exists at the
 * moment of the call: to the screens as a preview, or to the writer as a recording. OnBegin resets
 * the counters and starts the writer, OnFrame counts and passes on, OnEnd closes it. What the
 * dialog has to show travels from the render thread as posted messages.
 */
#include "FrameRecorder.h"

#include <algorithm>

#include "Messages.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::storage {

namespace {

int Percent(int64_t part, int64_t whole) {
    // Rounds to the nearest percent in integers: 1 of 3 gives 203 / 6 = 33, 2 of 3 gives 403 / 6 =
    // 67. The whole must not be 0.
    return int((part * 200 + whole) / (whole * 2));
}

}  // namespace

HRESULT CFrameRecorder::QueryInterface(REFIID, void** out) {
    if (out) *out = nullptr;
    return HRESULT(0xE0830004);
}

HRESULT CFrameRecorder::OnBegin() {
    IStorageWriter* writer = Writer();
    if (!writer) return S_FALSE;
    m_received = 0;
    m_beginFailed = false;
    m_frameCount = FramesToRecord();
    // A negative count is announced as 0, and OnFrame then posts no progress.
    const HRESULT hr = writer->Begin(uint32_t(std::max(m_frameCount, 0)));
    if (LT_FAILED(hr)) {
        m_beginFailed = true;
        MessageBus::Post(this, kMsgStorageBeginFailed, 0, 0);
    }
    return hr;
}

HRESULT CFrameRecorder::OnFrame(int32_t, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                                int32_t durationMs) {
    IStorageWriter* writer = Writer();
    if (!writer) {
        // Previewing: every screen gets the frame, only the recorded one its
        // pixels.
        HRESULT hr = S_FALSE;
        const int32_t own = m_screen->GetIndex();
        for (int32_t s = 0; s < m_screen->GetTotalScrnCount(); ++s)
            hr = s == own ? m_callback->ShowScreenFrame(s, pixels, byteCount, timeMs, durationMs)
                          : m_callback->ShowScreenFrame(s, nullptr, 0, timeMs, durationMs);
        return hr;
    }
    // Cards whose erase failed get no pages.
    if (m_beginFailed) return S_FALSE;
    const int32_t received = ++m_received;
    if (m_frameCount > 0)
        MessageBus::Post(this, kMsgStorageProgress, uintptr_t(Percent(received, m_frameCount)), 0);
    return writer->Frame(pixels, uint64_t(std::max(byteCount, 0)), timeMs, uint32_t(durationMs));
}

HRESULT CFrameRecorder::OnEnd() {
    IStorageWriter* writer = Writer();
    // A writer whose Begin failed gets no End either.
    return writer && !m_beginFailed ? writer->End() : S_FALSE;
}

void CFrameRecorder::OnSendOver(bool pagesDropped) {
    Message(pagesDropped ? "ZK4STORAGE_VideoPic_SendError1" : "ZK4STORAGE_COMMEN_SendOver");
    EndRecording();
}

void CFrameRecorder::OnBeginFailedMessage() {
    // Posted from the render thread: a stop may have come first.
    if (!HasWriter()) return;
    Message("ZK4STORAGE_VideoPic_SendError1");
    EndRecording();
}

}  // namespace lt::storage
