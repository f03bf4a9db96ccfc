// Keeps looking for the sending card while none answers: timer 1000 raises
// the alarm for a missing card on every tick and, at growing intervals,
// detects again on a worker, one detection at a time. A port device's
// arrival or an explicit request starts the retries over.
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class IZk4ScreenSetup;

namespace lt::shell {

constexpr int kIconAlarm0 = 402, kIconAlarm1 = 403, kIconAlarm2 = 401;
// After the attempt with this counter the retries end.
constexpr int32_t kLastRetry = 30;

class CSendingCardWatch : public QObject {
public:
    struct SHooks {
        std::function<IZk4ScreenSetup*()> screenSetup;  // null while it cannot be had
        std::function<void(int icon)> showAlarmIcon;
        std::function<void()> pauseDetector;
        std::function<void()> resumeDetector;
        // The result as message 1553 (port or 0, the 114-byte record).
        std::function<void(int32_t port, const uint8_t* record)> result;
        std::function<void()> restartSender;
    };

    explicit CSendingCardWatch(SHooks hooks, QObject* parent = nullptr);
    ~CSendingCardWatch() override;

    // Timer 1000's tick while a sending card is used.
    void Tick(uint32_t tickCount);
    // A serial or USB port device arrived: retry from the start.
    void PortArrived() { m_retry = 1; }
    // Message 1554: detect on every port now; the result and the restart
    // come back on this thread.
    void DetectNow();

    int32_t Retry() const { return m_retry; }
    bool Detecting() const { return m_busy.load(); }
    int32_t AlarmLevel() const { return m_level; }
    void SetAlarmLevel(int32_t level) { m_level = level; }

private:
    // usbFirst: the USB device, then every port; else every port.
    void Start(bool usbFirst, bool pause);
    void Finish(int32_t port, std::array<uint8_t, 114> record, bool resume);

    SHooks m_hooks;
    int32_t m_retry = 1;
    int32_t m_level = 2;
    std::atomic<bool> m_busy{false};
    std::thread m_worker;
};

}  // namespace lt::shell
