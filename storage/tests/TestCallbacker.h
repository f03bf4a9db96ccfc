// A main program for the recorder's tests: answers from its fields and
// counts every call by operation name.
#pragma once

#include <QString>
#include <map>
#include <mutex>
#include <string>

#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::storage::test {

class CTestCallbacker final : public IZk4StorageCallbacker {
public:
    ~CTestCallbacker() override = default;

    int32_t EnterRecordMode() override;
    int32_t LeaveRecordMode() override;
    void SetRecordWnd(QWidget* dialog) override;
    QWidget* GetRecordWnd() override;
    HRESULT GetScreenWnd(QWindow** window) override;
    HRESULT GetProgram(IProgram** program) override;
    HRESULT GetScreenInfo(CScrnInfo** info) override;
    HRESULT SetUseNetCard(int32_t on) override;
    HRESULT ShowScreenFrame(int32_t screen, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                            int32_t durationMs) override;
    int32_t HasRcvCards() override;
    CZk4Config* GetConfig() override;
    QString GetLanguagePath() override;
    float GetFrameInterval() override;
    uint8_t GetRecordFlag() override;

    // The name must match the method's own spelling, as in "ShowScreenFrame"; a misspelt one gives
    // 0.
    int Calls(const std::string& operation);

    // What the operations answer.
    QString languagePath;
    // The pointers are borrowed: the defaulted destructor frees none of them, so what a test
    // stores here must outlive its use through the callbacks.
    CZk4Config* config = nullptr;
    float frameInterval = 40.0f;
    CScrnInfo* screen = nullptr;
    QWindow* screenWindow = nullptr;
    IProgram* program = nullptr;
    int32_t hasRcvCards = 1;
    uint8_t recordFlag = 255;
    // SetRecordWnd overwrites this, so a test can see which window was registered last and whether
    // it was cleared to null.
    QWidget* recordWnd = nullptr;
    int32_t useNetCard = 0;

private:
    // Takes m_lock itself; std::mutex is not recursive, so a caller must not already hold it.
    void Count(const char* operation);
    std::mutex m_lock;
    std::map<std::string, int> m_calls;
};

}  // namespace lt::storage::test
