// A recording dialog fed by the frames of a render engine: the receiver that
// shows them on the screens while no writer runs and writes them, with the
// progress, while one does.
#pragma once

#include <atomic>
#include <cstdint>

#include "RecorderBase.h"
#include "render/IRenderEngine.h"

namespace lt::storage {

class CFrameRecorder : public CRecorderBase, public IScrnBufReciever {
public:
    using CRecorderBase::CRecorderBase;

    // The Stop button's handler, reachable for the tests as a click would.
    void OnStop() { EndRecording(); }

    // Frame receiver, on the engine's render thread; its lifetime is the
    // dialog's.
    HRESULT QueryInterface(REFIID, void** out) override;
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override;
    HRESULT OnFrame(int32_t programIndex, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                    int32_t durationMs) override;
    HRESULT OnEnd() override;

protected:
    // The frames of the recording that begins, asked on the render thread.
    virtual int32_t FramesToRecord() = 0;
    // Back from a recording that ended, failed or was stopped.
    virtual void EndRecording() = 0;

    int32_t m_frameCount = 0;

private:
    void OnSendOver(bool pagesDropped) override;
    void OnProgressMessage(int percent) override { SetProgress(percent); }
    void OnBeginFailedMessage() override;
    bool RefusesCloseWhileRecording() const override { return true; }

    std::atomic<int32_t> m_received{0};
    // The engine renders on after a failed Begin until the dialog stops it.
    std::atomic<bool> m_beginFailed{false};
};

}  // namespace lt::storage
