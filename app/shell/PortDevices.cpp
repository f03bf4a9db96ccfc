/*
 * Turns the kernel's device uevents into calls of one callback. The constructor opens a filtered
 * monitor and a socket notifier, whose activation runs Read on the owner's event loop. When a
 * set-up step fails the object stays alive but idle, with m_monitor null.
 */
#include "PortDevices.h"

#include <libudev.h>

#include <QSocketNotifier>
#include <cstring>

namespace lt::shell {

CPortDevices::CPortDevices(std::function<void()> arrived, QObject* parent)
    : QObject(parent), m_arrived(std::move(arrived)) {
    m_udev = udev_new();
    if (!m_udev) return;
    // The kernel's own messages: the udev daemon's may not exist here.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "kernel");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        if (m_monitor) udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CPortDevices::Read);
}

CPortDevices::~CPortDevices() {
    // The notifier goes first: it watches the descriptor that the monitor owns.
    delete m_notifier;
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

void CPortDevices::Read() {
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        const bool added = action && std::strcmp(action, "add") == 0;
        // The action text belongs to the device, so it is compared before this release.
        udev_device_unref(device);
        if (added && m_arrived) m_arrived();
    }
}

}  // namespace lt::shell
