// Converts one program into a frame-recording file for the storage recorder:
// the program is drawn once, as fast as it draws, and every frame goes into
// the file with its duration. The frames come on the engine's thread, which
// alone touches the file while it runs; progress and the end reach the
// dialog as queued calls.
#pragma once

#include <QDialog>
#include <atomic>

#include "render/IRenderEngine.h"
#include "showmodel/PrjNode.h"
#include "zk4common/GVXFile.h"

class QProgressBar;
class QPushButton;
class QWindow;

namespace lt::editor {

class CGvxFileDlg final : public QDialog, private IScrnBufReciever {
    Q_OBJECT
public:
    static constexpr int kDialogId = 356;
    enum : int { kStart = 1844, kCancel = 1731, kProgress = 1845 };
    // The main window's Stop command, sent before a conversion frees the screen window.
    static constexpr int kStopCommand = 32879;

    // owner: the main window (its commands); framePeriodMs: its frame period.
    CGvxFileDlg(QWidget* owner, float framePeriodMs);
    ~CGvxFileDlg() override;

    void SetProgram(int32_t screenIndex, QWindow* screenWnd, IProgram* program, int32_t width,
                    int32_t height);
    int32_t FrameCount() const { return m_frameCount; }
    bool IsConverting() const { return bool(m_engine); }
    void Start();
    void Cancel();

    // The receiver face the engine calls (on its thread).
    IScrnBufReciever* Receiver() { return this; }

private:
    HRESULT QueryInterface(REFIID, void**) override { return lt::E_NOIMPLEMENT; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override { return S_OK; }
    HRESULT OnFrame(int32_t programIndex, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                    int32_t durationMs) override;
    HRESULT OnEnd() override;

    void ShowProgress(int32_t received);
    void Finish();
    void Detach();
    void Fail(HRESULT status);

    QWidget* m_owner;
    float m_framePeriodMs;
    int32_t m_screenIndex = 0;
    QWindow* m_screenWnd = nullptr;
    lt::ComPtr<IProgram> m_program;
    int32_t m_width = 0, m_height = 0;
    int32_t m_frameCount = 0;
    std::atomic<int32_t> m_received{0};
    lt::ComPtr<IRenderEngine> m_engine;
    CGVXFile m_file;
    QProgressBar* m_progress;
    QPushButton* m_start;
    QPushButton* m_cancelButton;
};

}  // namespace lt::editor
