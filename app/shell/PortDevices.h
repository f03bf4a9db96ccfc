// Arrivals of serial and USB port devices: the kernel's "tty" and "usb"
// uevents, read straight from its netlink socket (no udev daemon needed) on
// the owner thread's event loop.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace lt::shell {

class CPortDevices : public QObject {
public:
    // arrived runs for every device added.
    CPortDevices(std::function<void()> arrived, QObject* parent = nullptr);
    ~CPortDevices() override;
    // False when the kernel's uevents cannot be had (the watch then relies on
    // its own retries).
    bool IsListening() const { return m_monitor != nullptr; }

private:
    void Read();

    std::function<void()> m_arrived;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace lt::shell
