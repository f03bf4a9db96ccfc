// The capture SDK over V4L2 (through libv4l2): every capture node that
// streams YUYV is a device, in the order of its /dev/videoN number. Frames
// come from memory-mapped buffers on one thread per started device.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ltplatform/media/V4l2Probe.h"
#include "ltplatform/sa7134capture/Sa7134Capture.h"

#define SDK_API extern "C" __attribute__((visibility("default")))

namespace {

// The number asked for; the driver may grant another, and VCAStartVideoCapture goes by what it
// granted.
constexpr unsigned kBufferCount = 4;

// v4l2_ioctl is variadic, so this gives it the fixed signature that the shared V4L2 helpers take
// as a function argument.
int LibIoctl(int fd, unsigned long request, void* arg) {
    return v4l2_ioctl(fd, request, arg);
}

int Ioctl(int fd, unsigned long request, void* arg) {
    return lt::media::V4l2Retried(LibIoctl, fd, request, arg);
}

// MAP_FAILED, not null, marks a buffer without a mapping, matching what v4l2_mmap returns on
// failure; StopStreaming skips such entries.
struct SBuffer {
    void* start = MAP_FAILED;
    size_t length = 0;
};

// One capture node. fd is -1 while closed, and streaming implies an open fd. The capture thread
// reads fd and buffers without g_lock: both are set before it starts and change only after it has
// been joined. stop is written while it runs, hence the atomic.
struct SDevice {
    std::string node;
    int fd = -1;
    VCAVidCapCallBack callback = nullptr;
    std::vector<SBuffer> buffers;
    std::thread thread;
    std::atomic<bool> stop{false};
    bool streaming = false;
};

// Never destroyed: the client shuts the SDK down from its own exit handler,
// which runs after this library's.
std::mutex& g_lock = *new std::mutex;  // the device table
// Guarded by g_lock as well; it keeps a second VCAInitSdk from adding the same nodes again.
bool g_initialised = false;
std::vector<std::unique_ptr<SDevice>>& g_devices = *new std::vector<std::unique_ptr<SDevice>>;

// A device number is the index into g_devices. The sign is checked before the cast, which would
// turn -1 into a huge index. Callers hold g_lock, and the pointer is good until VCAUnInitSdk
// clears the table.
SDevice* Find(int device) {
    if (device < 0 || size_t(device) >= g_devices.size()) return nullptr;
    return g_devices[size_t(device)].get();
}

// The device's descriptor: its open one, or a short-lived one for queries
// made before it is opened.
class CNode {
public:
    explicit CNode(SDevice* d) : m_device(d) {
        if (!d) return;
        // An open device lends its descriptor and m_own stays false. If a temporary open fails,
        // fd() is -1 and the caller's ioctl reports the failure.
        m_fd = d->fd;
        if (m_fd < 0) {
            m_fd = v4l2_open(d->node.c_str(), O_RDWR | O_NONBLOCK);
            m_own = m_fd >= 0;
        }
    }
    ~CNode() {
        if (m_own) v4l2_close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    SDevice* m_device;
    int m_fd = -1;
    bool m_own = false;
};

// 0 stands for an unknown kind; the colour functions refuse it before touching the device.
uint32_t ControlId(int kind) {
    switch (kind) {
        case 0:
            return V4L2_CID_BRIGHTNESS;
        case 1:
            return V4L2_CID_CONTRAST;
        case 2:
            return V4L2_CID_SATURATION;
        default:
            return 0;
    }
}

// Undoes a full or partly completed start, and does nothing when not streaming. The thread is
// joined first, which waits out a callback in progress, because it dequeues from the driver and
// hands out pointers into the mappings released below.
void StopStreaming(SDevice* d) {
    if (!d->streaming) return;
    d->stop.store(true);
    // Not joinable when VCAStartVideoCapture failed before it created the thread.
    if (d->thread.joinable()) d->thread.join();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Ioctl(d->fd, VIDIOC_STREAMOFF, &type);
    for (SBuffer& b : d->buffers)
        if (b.start != MAP_FAILED) v4l2_munmap(b.start, b.length);
    d->buffers.clear();
    // count stays 0, which asks the driver to free its buffers. This comes after the unmapping
    // because a driver can refuse while buffers are still mapped.
    v4l2_requestbuffers req{};
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    Ioctl(d->fd, VIDIOC_REQBUFS, &req);
    d->streaming = false;
}

// Streaming stops first since that needs the descriptor. Setting fd to -1 lets the device be
// opened again and makes a repeated close harmless.
void CloseNode(SDevice* d) {
    StopStreaming(d);
    if (d->fd >= 0) v4l2_close(d->fd);
    d->fd = -1;
}

// Body of the capture thread. It takes its callback by value, so one registered during capture is
// used from the next start.
void Stream(int device, SDevice* d, VCAVidCapCallBack callback) {
    while (!d->stop.load()) {
        pollfd p{d->fd, POLLIN, 0};
        // The 100 ms limit lets the loop look at stop even when no frames arrive; a timeout or an
        // error simply goes round again.
        const int r = poll(&p, 1, 100);
        if (r <= 0) continue;
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(d->fd, VIDIOC_DQBUF, &buf) < 0) continue;
        // Without a callback, frames are still dequeued and queued again, so the driver keeps
        // running.
        if (buf.index < d->buffers.size() && callback) {
            const SBuffer& b = d->buffers[buf.index];
            // The length passed on never exceeds the mapping, whatever bytesused says.
            callback(device, static_cast<const uint8_t*>(b.start),
                     std::min<uint32_t>(buf.bytesused, uint32_t(b.length)));
        }
        // Given back only after the callback returns, since the driver may then overwrite the
        // memory. A callback that needs the frame later has to copy it.
        Ioctl(d->fd, VIDIOC_QBUF, &buf);
    }
}

}  // namespace

SDK_API int VCAInitSdk() {
    std::lock_guard lock(g_lock);
    if (g_initialised) return 1;
    // Each node is opened just for the probe. Numbers count accepted nodes only: if video0 is
    // refused and video2 accepted, video2 becomes device 0. Finding none still counts as success.
    for (const std::string& node : lt::media::V4l2Nodes()) {
        const int fd = v4l2_open(node.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) continue;
        if (lt::media::IsV4l2Capture(fd, {V4L2_PIX_FMT_YUYV}, LibIoctl)) {
            auto d = std::make_unique<SDevice>();
            d->node = node;
            g_devices.push_back(std::move(d));
        }
        v4l2_close(fd);
    }
    g_initialised = true;
    return 1;
}

SDK_API int VCAGetDevNum() {
    std::lock_guard lock(g_lock);
    return int(g_devices.size());
}

SDK_API int VCAUnInitSdk() {
    std::lock_guard lock(g_lock);
    // Has to come before the clear: destroying an SDevice whose thread is still joinable would
    // terminate the process.
    for (auto& d : g_devices) CloseNode(d.get());
    g_devices.clear();
    g_initialised = false;
    return 1;
}

SDK_API int VCAOpenDevice(int device, uint32_t) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d) return 0;
    if (d->fd >= 0) return 1;
    d->fd = v4l2_open(d->node.c_str(), O_RDWR | O_NONBLOCK);
    if (d->fd < 0) return 0;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Reading the current format first keeps the node's width and height; only pixel format and
    // field order are changed.
    if (Ioctl(d->fd, VIDIOC_G_FMT, &fmt) < 0) {
        CloseNode(d);
        return 0;
    }
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = V4L2_FIELD_INTERLACED;
    // A driver may succeed with a different format from the one requested, so the returned pixel
    // format is checked too.
    if (Ioctl(d->fd, VIDIOC_S_FMT, &fmt) < 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
        CloseNode(d);
        return 0;
    }
    return 1;
}

SDK_API int VCACloseDevice(int device) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d) return 0;
    CloseNode(d);
    return 1;
}

SDK_API int VCASetVidCapColorFormat(int device, int format) {
    std::lock_guard lock(g_lock);
    // Nothing is stored, because VCAOpenDevice sets YUYV regardless.
    return Find(device) && format == 1 ? 1 : 0;
}

SDK_API int VCARegVidCapCallBack(int device, VCAVidCapCallBack callback) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d) return 0;
    d->callback = callback;
    return 1;
}

// Compressed streams and audio capture are not offered: registering and
// enabling them is accepted and changes nothing.
SDK_API int VCARegVidMpegCallBack(int device, VCAMpegCallBack) {
    std::lock_guard lock(g_lock);
    return Find(device) ? 1 : 0;
}
SDK_API int VCARegAudCapCallBack(int device, VCAAudCapCallBack) {
    std::lock_guard lock(g_lock);
    return Find(device) ? 1 : 0;
}
SDK_API int VCARegAudMpegCallBack(int device, VCAMpegCallBack) {
    std::lock_guard lock(g_lock);
    return Find(device) ? 1 : 0;
}
SDK_API int VCAEnableVidMpegProcess(int device, int, int) {
    std::lock_guard lock(g_lock);
    return Find(device) ? 1 : 0;
}
SDK_API int VCAEnableAudMpegProcess(int device, int, int) {
    std::lock_guard lock(g_lock);
    return Find(device) ? 1 : 0;
}
SDK_API int VCASetAudioCardOutOn(int device) {
    std::lock_guard lock(g_lock);
    return Find(device) ? 1 : 0;
}

SDK_API int VCASetVidFieldFrq(int device, int, int frequency) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d) return 0;
    // Other values are accepted and leave the standard as it is.
    if (frequency != 0 && frequency != 1) return 1;
    CNode node(d);
    v4l2_std_id std = frequency == 0 ? V4L2_STD_625_50 : V4L2_STD_525_60;
    // A node without analogue standards (a camera) keeps its timing.
    if (Ioctl(node.fd(), VIDIOC_S_STD, &std) < 0) return errno == ENOTTY || errno == ENODATA ? 1 : 0;
    return 1;
}

SDK_API int VCAGetVidFieldFrq(int device, uint32_t* frequency) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d || !frequency) return 0;
    CNode node(d);
    v4l2_std_id std = 0;
    *frequency = 2;
    if (Ioctl(node.fd(), VIDIOC_G_STD, &std) < 0) return 1;
    const bool is60 = (std & V4L2_STD_525_60) != 0, is50 = (std & V4L2_STD_625_50) != 0;
    // Bits of just one family give 0 for 50 Hz or 1 for 60 Hz. With both, neither, or a failed
    // query, the answer stays 2 and the call still succeeds.
    if (is50 != is60) *frequency = is60 ? 1 : 0;
    return 1;
}

SDK_API int VCAGetVidCapSize(int device, uint32_t* width, uint32_t* height) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d || !width || !height) return 0;
    CNode node(d);
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(node.fd(), VIDIOC_G_FMT, &fmt) < 0) return 0;
    *width = fmt.fmt.pix.width;
    *height = fmt.fmt.pix.height;
    return 1;
}

// Colours cross as 0 to 255 over the control's own range.
SDK_API int VCAGetVidDeviceColor(int device, int kind, uint32_t* value) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    const uint32_t id = ControlId(kind);
    if (!d || !value || !id) return 0;
    CNode node(d);
    v4l2_queryctrl q{};
    q.id = id;
    v4l2_control c{};
    c.id = id;
    if (Ioctl(node.fd(), VIDIOC_QUERYCTRL, &q) < 0 || Ioctl(node.fd(), VIDIOC_G_CTRL, &c) < 0) return 0;
    // 64 bits, since maximum minus minimum can overflow an int. Adding half the span rounds to
    // nearest: on a control from 0 to 127, 64 becomes (64 * 255 + 63) / 127 = 129. An empty range
    // gives 0.
    const int64_t span = int64_t(q.maximum) - q.minimum;
    *value = span > 0 ? uint32_t(((int64_t(c.value) - q.minimum) * 255 + span / 2) / span) : 0;
    return 1;
}

SDK_API int VCASetVidDeviceColor(int device, int kind, uint32_t value) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    const uint32_t id = ControlId(kind);
    if (!d || !id) return 0;
    CNode node(d);
    v4l2_queryctrl q{};
    q.id = id;
    if (Ioctl(node.fd(), VIDIOC_QUERYCTRL, &q) < 0) return 0;
    const int64_t span = int64_t(q.maximum) - q.minimum;
    v4l2_control c{};
    c.id = id;
    // The inverse, with values above 255 clamped and 127 added for rounding: 129 on a control from
    // 0 to 127 gives (129 * 127 + 127) / 255 = 64.
    c.value = int32_t(q.minimum + (int64_t(std::min<uint32_t>(value, 255)) * span + 127) / 255);
    return Ioctl(node.fd(), VIDIOC_S_CTRL, &c) < 0 ? 0 : 1;
}

SDK_API int VCASetVidCapFrameRate(int device, uint32_t rate, int) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d || rate == 0) return 0;
    CNode node(d);
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // V4L2 takes the time per frame, so a rate of 25 is sent as 1/25 second; this is why a rate of
    // 0 is refused.
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = rate;
    return Ioctl(node.fd(), VIDIOC_S_PARM, &parm) < 0 ? 0 : 1;
}

SDK_API int VCAStartVideoCapture(int device, int, int, const char*) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    // The device must have been opened; starting one that already streams succeeds and changes
    // nothing.
    if (!d || d->fd < 0) return 0;
    if (d->streaming) return 1;
    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(d->fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 1) return 0;
    d->streaming = true;  // from here StopStreaming undoes what was done
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        SBuffer b;
        if (Ioctl(d->fd, VIDIOC_QUERYBUF, &buf) == 0) {
            b.length = buf.length;
            b.start = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, d->fd, buf.m.offset);
        }
        // Added before the check so that StopStreaming also unmaps a buffer that was mapped but
        // could not be queued. One entry per index keeps buffers[i] matched to the driver's buffer
        // i.
        d->buffers.push_back(b);
        if (b.start == MAP_FAILED || Ioctl(d->fd, VIDIOC_QBUF, &buf) < 0) {
            StopStreaming(d);
            return 0;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(d->fd, VIDIOC_STREAMON, &type) < 0) {
        StopStreaming(d);
        return 0;
    }
    // StopStreaming leaves stop set, so it is cleared before the thread exists; otherwise a
    // restarted capture would end at once.
    d->stop.store(false);
    d->thread = std::thread(Stream, device, d, d->callback);
    return 1;
}

SDK_API int VCAStopVideoCapture(int device) {
    std::lock_guard lock(g_lock);
    SDevice* d = Find(device);
    if (!d) return 0;
    // The device stays open with its format and can be started again; stopping an idle one also
    // succeeds.
    StopStreaming(d);
    return 1;
}
