// Records a frame file (.gvx) into the recorded screen's cards: a thread of
// its own reads the pictures and feeds them to the writer, and posts a copy
// of each to the screen's window.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "RecorderBase.h"
#include "zk4common/DIBBmpAndDC.h"
#include "zk4common/GVXFile.h"
#include "zk4common/UserThread.h"

class CTimeEdit;
class QLineEdit;

namespace lt::storage {

class CRecordGvx final : public CRecorderBase {
public:
    CRecordGvx(IZk4StorageCallbacker* callback, CScrnInfo* screen, QWidget* parent = nullptr);
    ~CRecordGvx() override;

    // The control handlers, reachable for the tests as a click would.
    void OnChoose();
    void OnSend();
    void OnStop();

    // Frame receiver: OnBegin on the interface thread, the others on the
    // reader thread.
    HRESULT OnBegin();
    HRESULT OnFrame(int32_t index, const uint8_t* bits, uint64_t bytes, int64_t timeMs, uint32_t durationMs);
    HRESULT OnEnd();

private:
    class CReader final : public CUserThread {
    public:
        explicit CReader(CRecordGvx* owner) : m_owner(owner) {}
        ~CReader() override { End(); }
        uint32_t ThreadProc() override;

    private:
        CRecordGvx* m_owner;
    };

    void OnSendOver(bool pagesDropped) override;
    // The first picture could not be read: nothing will end the recording.
    void OnNothingRead();
    void ShowFile();
    void EndRecording();

    int32_t m_screenWidth = 0, m_screenHeight = 0;
    QString m_path;
    bool m_chosen = false;
    SGVXHead m_head;
    std::unique_ptr<CGVXFile> m_file;
    std::vector<uint8_t> m_buffer;
    CDIBBmpAndDC m_display;
    CReader m_reader{this};
    int32_t m_right = 0, m_down = 0;

    QLineEdit* m_pathEdit = nullptr;
    QLineEdit* m_capacityEdit = nullptr;
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QLineEdit* m_countEdit = nullptr;
    CTimeEdit* m_timeEdit = nullptr;
    QLineEdit* m_rightEdit = nullptr;
    QLineEdit* m_downEdit = nullptr;
};

}  // namespace lt::storage
