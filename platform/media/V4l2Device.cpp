// The capture interface over V4L2: memory-mapped streaming, frames handed
// over on one thread per started device.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "ltplatform/media/CaptureDevice.h"
#include "ltplatform/media/V4l2Probe.h"

namespace lt::media {

namespace {

int KernelIoctl(int fd, unsigned long request, void* arg) {
    return ioctl(fd, request, arg);
}

int Ioctl(int fd, unsigned long request, void* arg) {
    return V4l2Retried(KernelIoctl, fd, request, arg);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

bool Contains(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

bool IsCapture(int fd, std::string* card) {
    return IsV4l2Capture(fd, {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY}, KernelIoctl, card);
}

class V4l2Device final : public ICaptureDevice {
public:
    V4l2Device(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
    ~V4l2Device() override {
        Stop();
        close(m_fd);
    }

    std::string Name() override { return m_name; }

    std::vector<CaptureInput> Inputs() override {
        std::vector<CaptureInput> inputs;
        for (uint32_t i = 0;; ++i) {
            v4l2_input in{};
            in.index = i;
            if (Ioctl(m_fd, VIDIOC_ENUMINPUT, &in) < 0) break;
            CaptureInput c;
            c.name = reinterpret_cast<const char*>(in.name);
            c.tuner = in.type == V4L2_INPUT_TYPE_TUNER;
            c.connector = ConnectorOfInput(c.tuner, c.name);
            c.standards = in.std != 0;
            inputs.push_back(c);
        }
        return inputs;
    }

    HRESULT SetInput(int32_t index) override {
        int i = index;
        return Ioctl(m_fd, VIDIOC_S_INPUT, &i) < 0 ? E_FAIL : S_OK;
    }

    HRESULT RouteAudio(int32_t connector) override {
        for (uint32_t i = 0;; ++i) {
            v4l2_audio a{};
            a.index = i;
            if (Ioctl(m_fd, VIDIOC_ENUMAUDIO, &a) < 0) return S_FALSE;
            const std::string name = Lower(reinterpret_cast<const char*>(a.name));
            const bool tuner = Contains(name, {"tuner", "tv", "radio"});
            if (tuner == (connector == kConnAudioTuner))
                return Ioctl(m_fd, VIDIOC_S_AUDIO, &a) < 0 ? E_FAIL : S_OK;
        }
    }

    HRESULT SetFrequency(uint64_t hz) override {
        int input = 0;
        if (Ioctl(m_fd, VIDIOC_G_INPUT, &input) < 0) return E_FAIL;
        v4l2_input in{};
        in.index = uint32_t(input);
        if (Ioctl(m_fd, VIDIOC_ENUMINPUT, &in) < 0 || in.type != V4L2_INPUT_TYPE_TUNER) return E_FAIL;
        v4l2_tuner t{};
        t.index = in.tuner;
        if (Ioctl(m_fd, VIDIOC_G_TUNER, &t) < 0) return E_FAIL;
        // 62.5 kHz steps, or 62.5 Hz with V4L2_TUNER_CAP_LOW.
        const uint64_t unit = (t.capability & V4L2_TUNER_CAP_LOW) ? 625 : 625000;
        v4l2_frequency f{};
        f.tuner = in.tuner;
        f.type = V4L2_TUNER_ANALOG_TV;
        f.frequency = uint32_t((hz * 10 + unit / 2) / unit);
        return Ioctl(m_fd, VIDIOC_S_FREQUENCY, &f) < 0 ? E_FAIL : S_OK;
    }

    HRESULT SetStandard(uint64_t standard) override {
        v4l2_std_id id = standard;
        return Ioctl(m_fd, VIDIOC_S_STD, &id) < 0 ? E_FAIL : S_OK;
    }

    std::vector<CaptureFormat> Formats() override {
        std::vector<CaptureFormat> formats;
        for (uint32_t fourcc : {kFourccYUYV, kFourccUYVY})
            for (uint32_t i = 0;; ++i) {
                v4l2_frmsizeenum s{};
                s.index = i;
                s.pixel_format = fourcc;
                if (Ioctl(m_fd, VIDIOC_ENUM_FRAMESIZES, &s) < 0) break;
                CaptureFormat f{fourcc, 0, 0, 0};
                if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    f.width = int32_t(s.discrete.width);
                    f.height = int32_t(s.discrete.height);
                } else {
                    f.width = int32_t(s.stepwise.max_width);
                    f.height = int32_t(s.stepwise.max_height);
                }
                f.sizeImage = uint32_t(f.width) * uint32_t(f.height) * 2;
                formats.push_back(f);
                if (s.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
            }
        return formats;
    }

    HRESULT GetFormat(CaptureFormat* format) override {
        if (!format) return E_POINTER;
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(m_fd, VIDIOC_G_FMT, &f) < 0) return E_FAIL;
        *format = {f.fmt.pix.pixelformat, int32_t(f.fmt.pix.width), int32_t(f.fmt.pix.height),
                   f.fmt.pix.sizeimage};
        return S_OK;
    }

    HRESULT SetFormat(CaptureFormat* format) override {
        if (!format || format->width <= 0 || format->height <= 0) return E_INVALIDARG;
        if (m_thread.joinable()) return E_FAIL;
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        f.fmt.pix.pixelformat = format->fourcc;
        f.fmt.pix.width = uint32_t(format->width);
        f.fmt.pix.height = uint32_t(format->height);
        f.fmt.pix.field = V4L2_FIELD_ANY;
        if (Ioctl(m_fd, VIDIOC_S_FMT, &f) < 0) return E_FAIL;
        *format = {f.fmt.pix.pixelformat, int32_t(f.fmt.pix.width), int32_t(f.fmt.pix.height),
                   f.fmt.pix.sizeimage};
        return S_OK;
    }

    HRESULT Start(FrameSink sink) override {
        if (m_thread.joinable()) return S_FALSE;
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 1) return E_FAIL;
        for (uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.index = i;
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(m_fd, VIDIOC_QUERYBUF, &b) < 0) return Unmap(E_FAIL);
            void* p = mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, b.m.offset);
            if (p == MAP_FAILED) return Unmap(E_FAIL);
            m_buffers.push_back({p, b.length});
            if (Ioctl(m_fd, VIDIOC_QBUF, &b) < 0) return Unmap(E_FAIL);
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(m_fd, VIDIOC_STREAMON, &type) < 0) return Unmap(E_FAIL);
        m_stop = false;
        m_thread = std::thread([this, sink = std::move(sink)] { Run(sink); });
        return S_OK;
    }

    HRESULT Stop() override {
        if (!m_thread.joinable()) return S_FALSE;
        m_stop = true;
        m_thread.join();
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
        return Unmap(S_OK);
    }

private:
    struct Mapped {
        void* start;
        size_t length;
    };

    HRESULT Unmap(HRESULT hr) {
        for (const Mapped& m : m_buffers) munmap(m.start, m.length);
        m_buffers.clear();
        v4l2_requestbuffers req{};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        Ioctl(m_fd, VIDIOC_REQBUFS, &req);
        return hr;
    }

    void Run(const FrameSink& sink) {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(m_fd, VIDIOC_DQBUF, &b) < 0) continue;
            if (b.index < m_buffers.size() && !(b.flags & V4L2_BUF_FLAG_ERROR))
                sink(static_cast<const uint8_t*>(m_buffers[b.index].start),
                     std::min<size_t>(b.bytesused, m_buffers[b.index].length));
            Ioctl(m_fd, VIDIOC_QBUF, &b);
        }
    }

    int m_fd;
    std::string m_name;
    std::vector<Mapped> m_buffers;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

class V4l2System final : public ICaptureSystem {
public:
    std::vector<std::string> Devices() override {
        std::vector<std::string> names;
        for (const std::string& node : Capturing()) names.push_back(node);
        return names;
    }

    std::unique_ptr<ICaptureDevice> Open(int32_t index) override {
        const std::vector<std::string> nodes = Capturing();
        if (index < 0 || size_t(index) >= nodes.size()) return nullptr;
        const int fd = open(nodes[size_t(index)].c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        std::string card;
        if (!IsCapture(fd, &card)) {
            close(fd);
            return nullptr;
        }
        return std::make_unique<V4l2Device>(fd, card);
    }

private:
    static std::vector<std::string> Capturing() {
        std::vector<std::string> nodes;
        for (const std::string& node : V4l2Nodes()) {
            const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            if (IsCapture(fd, nullptr)) nodes.push_back(node);
            close(fd);
        }
        return nodes;
    }
};

}  // namespace

int32_t ConnectorOfInput(bool tuner, const std::string& name) {
    if (tuner) return kConnTuner;
    const std::string n = Lower(name);
    if (Contains(n, {"s-video", "svideo", "s video", "y/c"})) return kConnSVideo;
    if (Contains(n, {"component", "ypbpr"})) return kConnYRYBY;
    if (Contains(n, {"rgb", "vga"})) return kConnRgb;
    if (Contains(n, {"hdmi", "dvi", "sdi"})) return kConnSerialDigital;
    if (Contains(n, {"scart"})) return kConnScart;
    if (Contains(n, {"webcam", "camera", "usb"})) return kConnUsb;
    return kConnComposite;
}

ICaptureSystem& V4l2CaptureSystem() {
    static V4l2System system;
    return system;
}

}  // namespace lt::media
