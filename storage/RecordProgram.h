// Records the recorded screen's program into its cards: the program plays
// once, as fast as it renders, in an engine of its own whose frames reach the
// writer on the engine's render thread.
#pragma once

#include <atomic>

#include "RecorderBase.h"
#include "render/IRenderEngine.h"

class CTimeEdit;
struct IProgram;

namespace lt::storage {

class CRecordProgramDlg final : public CRecorderBase, public IScrnBufReciever {
public:
    CRecordProgramDlg(IZk4StorageCallbacker* callback, CScrnInfo* screen, IProgram* program,
                      QWidget* parent = nullptr);
    ~CRecordProgramDlg() override;

    // The control handlers, reachable for the tests as a click would.
    void OnSend();
    void OnStop();

    // Frame receiver, on the engine's render thread; its lifetime is the
    // dialog's.
    HRESULT QueryInterface(REFIID, void** out) override;
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override;
    HRESULT OnFrame(int32_t programIndex, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                    int32_t durationMs) override;
    HRESULT OnEnd() override;

private:
    void OnSendOver(bool pagesDropped) override;
    void OnProgressMessage(int percent) override { SetProgress(percent); }
    void OnBeginFailedMessage() override;
    bool RefusesCloseWhileRecording() const override { return true; }

    bool StartEngine();
    void StopEngine();
    // A recording that ended or never began: no engine, no writer, idle.
    void BackToIdle();

    lt::ComPtr<IProgram> m_program;
    int32_t m_frameCount = 0;
    std::atomic<int32_t> m_received{0};
    // Made at the send, released at every stop before the writer.
    lt::ComPtr<IRenderEngine> m_engine;

    CTimeEdit* m_longestEdit = nullptr;
    CTimeEdit* m_durationEdit = nullptr;
};

}  // namespace lt::storage
