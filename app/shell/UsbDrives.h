// Removable drives as they are mounted and unmounted: the mount table of
// /proc/self/mountinfo, which the kernel wakes poll() on at every change of
// it, read again each time; a drive is a mount of a block device that sysfs
// calls removable. The drive's root is its mount point.
//
// LUMENTIDE_REMOVABLE_MOUNTS, a colon-separated list of mount points, names
// mounts to count as removable whatever their device (tests mount a tmpfs).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

class QSocketNotifier;

namespace lt::shell {

// The mount points of removable drives in a mount table (the text of
// mountinfo), each ending in '/', in table order. removable tells whether the
// device major:minor is removable.
QStringList RemovableMounts(const QByteArray& mountinfo,
                            const std::function<bool(uint32_t, uint32_t)>& removable);

// Whether sysfs calls the block device (or the disk of the partition)
// removable.
bool IsRemovableBlockDevice(uint32_t major, uint32_t minor);

// Calls arrived or removed (UI thread) with the root of each removable drive
// mounted or gone since the last change; the drives mounted at the start are
// the baseline.
class CUsbDriveWatch : public QObject {
public:
    using Handler = std::function<void(const QString& root)>;
    CUsbDriveWatch(Handler arrived, Handler removed, QObject* parent = nullptr);
    ~CUsbDriveWatch() override;
    const QStringList& Mounts() const { return m_mounts; }

private:
    QStringList Read() const;
    void Changed();

    Handler m_arrived, m_removed;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QStringList m_mounts;
};

}  // namespace lt::shell
