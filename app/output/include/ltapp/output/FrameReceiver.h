// The frame receiver: every frame of every screen passes through it on the
// feeding thread (render engine, desktop copy, picture source) on its way to
// the sending engine, which it reaches only while that runs on Ethernet. What
// it reads of playback and of the settings the UI thread publishes as atomics.
#pragma once

#include <QPoint>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "lt/hresult.h"
#include "render/IRenderEngine.h"

class CZk4Config;
class CHWParamReceiver;

namespace lt::output {

// Show modes of the main window.
enum : int32_t {
    kShowPlayback = 1,
    kShowAdminPictures = 2,
    kShowCardMap = 3,
    kShowLedTest = 4,
    kShowStorage = 5,
    kShowCalibration = 6,
};

struct SPlaybackValues {
    std::atomic<float> framePeriodMs{40.f};
    std::atomic<float> brightness{1.f};  // 0 to 1
    std::atomic<bool> screenOff{false};
    std::atomic<int32_t> showMode{kShowPlayback};
    std::atomic<bool> stopping{false};
    // The administration callback's current screen: the parameter screen of
    // show mode 2 and the screen picture-source shows use.
    std::atomic<int32_t> currentScreen{0};

    // Settings OnFrame reads.
    std::atomic<bool> useRcvParam{false};
    std::atomic<bool> showMouse{true};
    std::atomic<bool> useColorTemp{false};
    std::atomic<int32_t> colorTemp{6500};

    // Copies the settings above from the settings object (UI thread).
    void PublishSettings(const CZk4Config& config);
    // The pointer in desktop coordinates, both halves in one word.
    void SetPointer(QPoint global);
    QPoint Pointer() const;

private:
    std::atomic<int64_t> m_pointer{PackPointer(QPoint(-100000, -100000))};
    static int64_t PackPointer(QPoint p) {
        return (int64_t(uint32_t(p.x())) << 32) | int64_t(uint32_t(p.y()));
    }
};

// The one set of the process.
SPlaybackValues& PlaybackValues();

// 1000 / fps, at least 10 ms.
float FramePeriodFromFps(float fps);

struct SColorTempGains {
    int32_t kelvin;
    double red, green, blue;
};
// The 15 rows, each colour's chromaticity over the largest of the three.
const std::array<SColorTempGains, 15>& ColorTempGainTable();
// The first row at or above kelvin, the last row above the table.
SColorTempGains GetColorTempGains(int32_t kelvin);
// Zk4SetBirghtness with the published brightness and, when colour temperature
// is on, its gains; each value x 255 rounded half away from zero.
int32_t SendBrightness();

// 24 x 24 pointer sprite, row by row, 0 transparent.
constexpr int kPointerSize = 24;
const std::array<uint32_t, kPointerSize * kPointerSize>& PointerSprite();
// Draws the sprite's opaque pixels with its tip at (x, y) into a top-down
// 32-bit picture, clipped to it.
void DrawPointer(uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y);

class CFrameReceiver final : public IScrnBufReciever {
public:
    CFrameReceiver();
    ~CFrameReceiver();

    // Where screen window i's top-left corner lies on the desktop (UI thread,
    // whenever the windows move); the pointer is drawn relative to it.
    void SetScreenOrigins(std::vector<QPoint> origins);
    // The receiving-card parameters sent with the parameter screen's frames
    // while the cards' own are not used; null for none. The object stays
    // the caller's; changes to it are made under ParamsLock().
    void SetReceiverParams(CHWParamReceiver* params);
    CHWParamReceiver* ReceiverParams();
    std::mutex& ParamsLock() { return m_paramsLock; }

    // Not counted: its owner keeps it.
    HRESULT QueryInterface(REFIID, void** out) override;
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override;
    HRESULT OnEnd() override;
    // 1 when not taken (sender not on Ethernet, stopping, no such screen, or
    // fewer bytes than the screen's picture); else the sending engine's status.
    HRESULT OnFrame(int32_t programIndex, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                    int32_t durationMs) override;

    // Called on the feeding thread with every frame that has pixels, as it
    // goes to the engine (the pointer drawn in) or is blacked out: screen
    // index, the pixels and their byte count, valid for the call. Empty: none.
    using CaptureHook = std::function<void(int32_t screen, const uint8_t* pixels, int32_t byteCount)>;
    void SetCaptureHook(CaptureHook hook);

private:
    bool ScreenOrigin(int32_t index, QPoint& origin);
    void SendRealTimeParams();

    // Lock order: the two are never held together; m_paramsLock is held while
    // the sending engine takes its own locks (never the other way round).
    std::mutex m_originsLock;
    std::vector<QPoint> m_origins;
    std::mutex m_paramsLock;
    CHWParamReceiver* m_params = nullptr;
    std::vector<uint8_t> m_paramBuffer;
    // Held while the hook runs, so it is never replaced under a call; taken
    // before whatever lock the hook takes.
    std::mutex m_captureLock;
    CaptureHook m_capture;
    void Capture(int32_t screen, const uint8_t* pixels, int32_t byteCount);
};

}  // namespace lt::output
