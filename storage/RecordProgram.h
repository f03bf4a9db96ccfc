// Records the recorded screen's program into its cards: the program plays
// once, as fast as it renders, in an engine of its own whose frames reach the
// writer on the engine's render thread.
#pragma once

#include "FrameRecorder.h"

class CTimeEdit;
struct IProgram;

namespace lt::storage {

class CRecordProgramDlg final : public CFrameRecorder {
public:
    CRecordProgramDlg(IZk4StorageCallbacker* callback, CScrnInfo* screen, IProgram* program,
                      QWidget* parent = nullptr);
    ~CRecordProgramDlg() override;

    // The Send button's handler, reachable for the tests as a click would.
    void OnSend();

private:
    // The program's frames, counted when the dialog opened.
    int32_t FramesToRecord() override;
    // A recording that ended or never began: no engine, no writer, idle.
    void EndRecording() override;

    bool StartEngine();
    void StopEngine();

    lt::ComPtr<IProgram> m_program;
    // Made at the send, released at every stop before the writer.
    lt::ComPtr<IRenderEngine> m_engine;

    CTimeEdit* m_longestEdit = nullptr;
    CTimeEdit* m_durationEdit = nullptr;
};

}  // namespace lt::storage
