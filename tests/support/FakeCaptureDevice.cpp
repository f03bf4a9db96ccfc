/*
 * Simulates capture devices in memory, so that a test can describe them, supply a frame and read
 * back what the code under test has set. Each device has one state object, shared between the
 * system and the device objects that Open hands out: the devices write settings into it and the
 * system's getters read them by index. While streaming, a thread passes the current frame to the
 * sink until Stop. Where both locks are needed, the system's is taken before the state's.
 */
#include "ltsupport/FakeCaptureDevice.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace lt::media;

namespace lt::test {

// Held by shared_ptr, so a device that is still open keeps its state alive after SetDevices has
// replaced the list.
struct CFakeCaptureSystem::SState {
    mutable std::mutex lock;
    SDevice config;
    std::vector<uint8_t> frame;
    // An input of -1 means that none has been selected yet.
    int opens = 0, openNow = 0, input = -1;
    uint64_t frequency = 0, standard = 0;
    int32_t audio = 0;
    CaptureFormat format;
    bool streaming = false;
    // Atomic because the streaming thread raises it without holding the lock.
    std::atomic<int> sent{0};
};

namespace {

using State = CFakeCaptureSystem::SState;

class FakeDevice final : public ICaptureDevice {
public:
    explicit FakeDevice(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    // Stops the thread first, since it uses this object; once openNow drops, this device sends no
    // more frames.
    ~FakeDevice() override {
        Stop();
        std::lock_guard l(m_s->lock);
        --m_s->openNow;
    }
    std::string Name() override {
        std::lock_guard l(m_s->lock);
        return m_s->config.name;
    }
    std::vector<CaptureInput> Inputs() override {
        std::lock_guard l(m_s->lock);
        return m_s->config.inputs;
    }
    HRESULT SetInput(int32_t index) override {
        std::lock_guard l(m_s->lock);
        if (index < 0 || size_t(index) >= m_s->config.inputs.size()) return E_INVALIDARG;
        m_s->input = index;
        return S_OK;
    }
    HRESULT RouteAudio(int32_t connector) override {
        std::lock_guard l(m_s->lock);
        m_s->audio = connector;
        return S_OK;
    }
    HRESULT SetFrequency(uint64_t hz) override {
        std::lock_guard l(m_s->lock);
        // A frequency needs a selected input that has a tuner; with input still at -1 the call
        // fails before the list is indexed.
        if (m_s->input < 0 || !m_s->config.inputs[size_t(m_s->input)].tuner) return E_FAIL;
        m_s->frequency = hz;
        return S_OK;
    }
    HRESULT SetStandard(uint64_t standard) override {
        std::lock_guard l(m_s->lock);
        // Before any SetInput the first input decides, so -1 becomes 0; an empty input list then
        // fails the range check.
        const int i = std::max(m_s->input, 0);
        if (size_t(i) >= m_s->config.inputs.size() || !m_s->config.inputs[size_t(i)].standards) return E_FAIL;
        m_s->standard = standard;
        return S_OK;
    }
    std::vector<CaptureFormat> Formats() override {
        std::lock_guard l(m_s->lock);
        return m_s->config.formats;
    }
    HRESULT GetFormat(CaptureFormat* format) override {
        if (!format) return E_POINTER;
        std::lock_guard l(m_s->lock);
        *format = m_s->format;
        return S_OK;
    }
    // Negotiates through the caller's struct: unsupported values are replaced, not refused, and
    // the caller must read back what was chosen. Only non-positive sizes and a running stream are
    // errors.
    HRESULT SetFormat(CaptureFormat* format) override {
        if (!format || format->width <= 0 || format->height <= 0) return E_INVALIDARG;
        std::lock_guard l(m_s->lock);
        if (m_s->streaming) return E_FAIL;
        if (format->fourcc != kFourccYUYV && format->fourcc != kFourccUYVY) format->fourcc = kFourccYUYV;
        // A device that can't scale forces the size of its first listed format, whatever was asked
        // for.
        if (!m_s->config.scales && !m_s->config.formats.empty()) {
            const CaptureFormat& f = m_s->config.formats.front();
            format->width = f.width;
            format->height = f.height;
        }
        // Both accepted formats take two bytes per pixel, so 720x576 gives 829440 bytes.
        format->sizeImage = uint32_t(format->width) * uint32_t(format->height) * 2;
        m_s->format = *format;
        return S_OK;
    }
    HRESULT Start(FrameSink sink) override {
        // A joinable thread means that streaming is already on; assigning a new one over it would
        // terminate the process.
        if (m_thread.joinable()) return S_FALSE;
        {
            std::lock_guard l(m_s->lock);
            m_s->streaming = true;
        }
        m_stop = false;
        m_thread = std::thread([this, sink = std::move(sink)] {
            std::vector<uint8_t> frame;
            while (!m_stop) {
                {
                    std::lock_guard l(m_s->lock);
                    // Copied on each round, so SetFrame can change the picture in mid-stream and
                    // the sink runs without the lock held.
                    frame = m_s->frame;
                }
                // With no frame set the thread keeps polling, and neither calls the sink nor
                // counts.
                if (!frame.empty()) {
                    sink(frame.data(), frame.size());
                    ++m_s->sent;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        return S_OK;
    }
    HRESULT Stop() override {
        if (!m_thread.joinable()) return S_FALSE;
        m_stop = true;
        // Joined before the lock is taken: the thread needs that lock to finish its round, so
        // holding it here could deadlock. The sink must not call Stop, as the thread would then
        // join itself.
        m_thread.join();
        std::lock_guard l(m_s->lock);
        m_s->streaming = false;
        return S_OK;
    }

private:
    std::shared_ptr<State> m_s;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

}  // namespace

CFakeCaptureSystem::CFakeCaptureSystem() = default;
CFakeCaptureSystem::~CFakeCaptureSystem() = default;

// Replaces every state, so counters and settings start afresh, and devices opened earlier no
// longer show up in the getters.
void CFakeCaptureSystem::SetDevices(std::vector<SDevice> devices) {
    std::lock_guard l(m_lock);
    m_states.clear();
    for (SDevice& d : devices) {
        auto s = std::make_shared<State>();
        // Must come before the move below, which empties d.
        if (!d.formats.empty()) s->format = d.formats.front();
        s->config = std::move(d);
        m_states.push_back(std::move(s));
    }
}

void CFakeCaptureSystem::SetFrame(int device, std::vector<uint8_t> frame) {
    std::lock_guard l(m_lock);
    if (device < 0 || size_t(device) >= m_states.size()) return;
    std::lock_guard s(m_states[size_t(device)]->lock);
    m_states[size_t(device)]->frame = std::move(frame);
}

// Body shared by the getters: an unknown index yields the fallback, otherwise the field is copied
// out while both locks are held.
#define LT_FAKE_READ(field, fallback)                                     \
    std::lock_guard l(m_lock);                                            \
    if (device < 0 || size_t(device) >= m_states.size()) return fallback; \
    std::lock_guard s(m_states[size_t(device)]->lock);                    \
    return m_states[size_t(device)]->field;

int CFakeCaptureSystem::Opens(int device) const {
    LT_FAKE_READ(opens, 0)
}
int CFakeCaptureSystem::OpenNow(int device) const {
    LT_FAKE_READ(openNow, 0)
}
int CFakeCaptureSystem::Input(int device) const {
    LT_FAKE_READ(input, -1)} uint64_t CFakeCaptureSystem::Frequency(int device) const {
    LT_FAKE_READ(frequency, 0)} uint64_t CFakeCaptureSystem::Standard(int device) const {
    LT_FAKE_READ(standard, 0)} int32_t CFakeCaptureSystem::AudioRoute(int device) const {
    LT_FAKE_READ(audio, 0)} CaptureFormat CFakeCaptureSystem::Format(int device) const {
    LT_FAKE_READ(format, CaptureFormat{})
}
bool CFakeCaptureSystem::Streaming(int device) const {
    LT_FAKE_READ(streaming, false)
}
int CFakeCaptureSystem::FramesSent(int device) const {LT_FAKE_READ(sent.load(), 0)}
#undef LT_FAKE_READ

std::vector<std::string> CFakeCaptureSystem::Devices() {
    std::lock_guard l(m_lock);
    std::vector<std::string> names;
    // The state locks aren't needed, as config is filled in before a state joins the list and only
    // read afterwards.
    for (const auto& s : m_states) names.push_back(s->config.name);
    return names;
}

std::unique_ptr<ICaptureDevice> CFakeCaptureSystem::Open(int32_t index) {
    std::lock_guard l(m_lock);
    if (index < 0 || size_t(index) >= m_states.size()) return nullptr;
    const auto& s = m_states[size_t(index)];
    {
        std::lock_guard g(s->lock);
        // Counts every open over time, while openNow falls again when the device object is
        // destroyed.
        ++s->opens;
        ++s->openNow;
    }
    return std::make_unique<FakeDevice>(s);
}

std::vector<uint8_t> YuyvFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 2);
    for (int r = 0; r < height; ++r) PaintYuyvRow(frame, width, r, y, u, v);
    return frame;
}

// Writes one row as groups of four bytes, Y U Y V, each covering two pixels that share their
// colour. An odd width leaves the last pixel untouched: with width 5, two groups cover four
// pixels. The row must lie inside the frame, as nothing checks it.
void PaintYuyvRow(std::vector<uint8_t>& frame, int width, int row, uint8_t y, uint8_t u, uint8_t v) {
    uint8_t* q = frame.data() + size_t(row) * size_t(width) * 2;
    for (int p = 0; p < width / 2; ++p, q += 4) {
        q[0] = q[2] = y;
        q[1] = u;
        q[3] = v;
    }
}

}  // namespace lt::test
