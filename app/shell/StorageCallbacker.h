// The main program's side of the storage recorder: recording mode over the
// playback, the recorded screen with its window and program, and the
// program-wide serial port handed out by the port creator.
#pragma once

#include <functional>
#include <memory>

#include "lt/unknown.h"
#include "zk4storage/IZk4StorageCallbacker.h"

struct IProject;
struct ISerialPort;

namespace lt::output {
class CScreenWnd;
}

namespace lt::shell {

class CPlaybackControl;

class CZk4StorageCallbacker final : public IZk4StorageCallbacker {
public:
    // The screen window of an index (null outside the windows) and the open
    // project; the window is asked for from the recorder's render thread too.
    struct SHost {
        std::function<output::CScreenWnd*(int32_t)> screenWnd;
        std::function<IProject*()> project;
    };

    CZk4StorageCallbacker(CZk4Config& config, CPlaybackControl& playback, SHost host);
    ~CZk4StorageCallbacker() override;

    // The screen to record: a copy of its record, and the project's program
    // of that index (none when the project has no such program).
    void SetScreenInfo(const CScrnInfo& info);

    int32_t EnterRecordMode() override;
    int32_t LeaveRecordMode() override;
    void SetRecordWnd(QWidget* dialog) override { m_recordWnd = dialog; }
    QWidget* GetRecordWnd() override { return m_recordWnd; }
    HRESULT GetScreenWnd(QWindow** window) override;
    HRESULT GetProgram(IProgram** program) override;
    HRESULT GetScreenInfo(CScrnInfo** info) override;
    HRESULT SetUseNetCard(int32_t on) override;
    HRESULT ShowScreenFrame(int32_t screen, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                            int32_t durationMs) override;
    int32_t HasRcvCards() override;
    CZk4Config* GetConfig() override { return &m_config; }
    QString GetLanguagePath() override;
    float GetFrameInterval() override;
    uint8_t GetRecordFlag() override { return m_recordFlag; }

private:
    CZk4Config& m_config;
    CPlaybackControl& m_playback;
    SHost m_host;
    QWidget* m_recordWnd = nullptr;  // the recorder clears it as the dialog goes
    std::unique_ptr<CScrnInfo> m_screen;
    lt::ComPtr<IProgram> m_program;
    // Every storage command goes to all ports.
    uint8_t m_recordFlag = 255;
};

// Hands out the program's one COM port; made by the main window and given to
// no library.
class ISerialPortCreator {
public:
    // The port with a reference added; 0.
    virtual HRESULT CreateSerialPort(ISerialPort** port) = 0;

protected:
    virtual ~ISerialPortCreator() = default;
};

class CSerialPortCreator final : public ISerialPortCreator {
public:
    // 0xE0830002 for a null out pointer.
    HRESULT CreateSerialPort(ISerialPort** port) override;
};

}  // namespace lt::shell
