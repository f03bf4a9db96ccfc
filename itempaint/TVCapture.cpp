/*
 * Captures video from a device, deinterlaces it on a thread and scales it into a texture that
 * several users share. The device's callback leaves each frame with CTVDeinterlaceFilter, whose
 * thread writes it into CTVVideo's surface, and UnlockBuffer scales that surface into the texture.
 * CTVCapture chooses device, format, input and channel, and starts and stops the filter. A global
 * list holds one entry per pair of audio and video index; OpenTVCapture makes or retunes an entry,
 * AddTVUser registers a user, and the entry closes when its last user is removed.
 */
#include "TVCapture.h"

#include <algorithm>
#include <cstring>

#include "itempaint/ItemPaint.h"
#include "ltplatform/media/AudioLoop.h"
#include "ltplatform/media/ChannelPlan.h"
#include "render/ID3D.h"

using lt::ComPtr;
using namespace lt::media;
using namespace lt::gfx;

namespace {

constexpr HRESULT kNoAudioDevice = LtCode(0xE0830302);
constexpr HRESULT kNoVideoDevice = LtCode(0xE0830303);
constexpr HRESULT kNoTexture = LtCode(0xE0830300);
constexpr uint32_t kNoSignal = 0xFF507D7Du;
constexpr int32_t kPalWidth = 720, kPalHeight = 576, kNtscHeight = 480;

bool Packed422(uint32_t fourcc) {
    return fourcc == kFourccYUYV || fourcc == kFourccUYVY;
}

bool SameId(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// A null pointer selects the V4L2 system.
std::atomic<ICaptureSystem*> g_system{nullptr};

}  // namespace

// ---------------------------------------------------------------------------
// The deinterlace filter.

CTVDeinterlaceFilter::~CTVDeinterlaceFilter() {
    Stop();
}

HRESULT CTVDeinterlaceFilter::SetRenderBuffer(ITVRenderBuffer* buffer) {
    std::lock_guard l(m_lock);
    m_buffer = buffer;
    return S_OK;
}

HRESULT CTVDeinterlaceFilter::EnableDeinterlace(int32_t enable) {
    m_deinterlace.store(enable ? 1 : 0);
    return S_OK;
}

void CTVDeinterlaceFilter::SetConnection(const CaptureFormat& format) {
    std::lock_guard l(m_lock);
    m_format = format;
}

CaptureFormat CTVDeinterlaceFilter::Connection() {
    std::lock_guard l(m_lock);
    return m_format;
}

HRESULT CTVDeinterlaceFilter::Run(ICaptureDevice* device) {
    if (!device) return E_POINTER;
    // A joinable thread means the filter already runs; Stop has to come before another Run.
    if (m_thread.joinable()) return S_FALSE;
    {
        std::lock_guard l(m_lock);
        m_stop = false;
        m_hasPending = false;
    }
    // The thread starts before the device, so the first frame already finds its consumer.
    m_thread = std::thread([this] { Loop(); });
    const HRESULT hr = device->Start([this](const uint8_t* data, size_t bytes) { Deliver(data, bytes); });
    if (LT_FAILED(hr)) {
        // m_device is not set yet, so this only ends the thread.
        Stop();
        return hr;
    }
    m_device = device;
    return S_OK;
}

void CTVDeinterlaceFilter::Stop() {
    // The device stops first and outside m_lock. Deliver takes that lock, so a device that waits
    // for its callback to finish would otherwise deadlock here.
    if (m_device) m_device->Stop();
    m_device = nullptr;
    {
        std::lock_guard l(m_lock);
        m_stop = true;
        m_cv.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
    // Only after the join, since the loop's thread uses m_yadif without a lock.
    m_yadif.Reset();
}

void CTVDeinterlaceFilter::Deliver(const uint8_t* data, size_t bytes) {
    std::lock_guard l(m_lock);
    // A frame not yet fetched is overwritten: when the loop falls behind, it gets the newest frame
    // and no queue builds up.
    m_pending.assign(data, data + bytes);
    m_hasPending = true;
    m_cv.notify_all();
}

void CTVDeinterlaceFilter::Loop() {
    std::unique_lock l(m_lock);
    for (;;) {
        m_cv.wait(l, [&] { return m_stop || m_hasPending; });
        if (m_stop) return;
        // Swapping hands over the frame without copying it and lets both vectors keep their
        // memory. The format and buffer are taken under the same lock, and the slow work below
        // runs without it, so Deliver is not held up.
        m_work.swap(m_pending);
        m_hasPending = false;
        const CaptureFormat f = m_format;
        ITVRenderBuffer* buffer = m_buffer;
        l.unlock();
        // Both 4:2:2 layouts take two bytes per pixel: 720 x 576 gives 829440 bytes. Negative
        // sizes count as 0, and the frame is then skipped.
        const size_t frameBytes = size_t(std::max(f.width, 0)) * size_t(std::max(f.height, 0)) * 2;
        // A short frame (or one of a size the buffer was not made for) is
        // dropped rather than read past its end.
        if (buffer && frameBytes && m_work.size() >= frameBytes) {
            uint8_t* bits = nullptr;
            int32_t pitch = 0;
            if (LT_SUCCEEDED(buffer->LockBuffer(&bits, &pitch)) && bits && pitch >= f.width * 2) {
                // Stays S_FALSE when deinterlacing is off, which selects the plain copy below.
                HRESULT hr = S_FALSE;
                if (m_deinterlace.load())
                    hr =
                        m_yadif.Process(m_work.data(), f.width * 2, bits, pitch, f.width, f.height, f.fourcc);
                else
                    m_yadif.Reset();
                // Copied row by row, because the target's pitch may be larger than the frame's.
                if (hr == S_FALSE && !m_deinterlace.load())
                    for (int y = 0; y < f.height; ++y)
                        std::memcpy(bits + size_t(y) * size_t(pitch),
                                    m_work.data() + size_t(y) * size_t(f.width) * 2, size_t(f.width) * 2);
                // Nothing new to show while yadif waits for its next frame.
                if (hr == S_OK || !m_deinterlace.load()) buffer->UnlockBuffer();
            }
        }
        l.lock();
    }
}

// ---------------------------------------------------------------------------
// The capture.

CTVCapture::~CTVCapture() {
    // Close keeps the filter object but stops its thread; the filter is freed only after that.
    Close();
    m_filter.reset();
}

HRESULT CTVCapture::Open(CTVData* entry) {
    if (!entry) return E_POINTER;
    // Open holds this lock while it calls SetInput, Restart and others that take it again, so the
    // mutex has to be recursive.
    std::lock_guard g(m_lock);
    ICaptureSystem& system = TVCaptureSystem();
    if (entry->videoIndex != -1) {
        const std::vector<std::string> names = system.Devices();
        // Tells a machine without any video device from an index that matches none, which ends in
        // E_FAIL further down.
        if (names.empty()) return kNoVideoDevice;
        if (entry->videoIndex >= 0 && size_t(entry->videoIndex) < names.size()) {
            m_device = system.Open(entry->videoIndex);
            if (m_device) m_videoName = m_device->Name();
        }
    }
    if (entry->audioIndex != -1) {
        const std::vector<std::string> names = AudioInputNames();
        // A missing audio device is not an error.
        if (!names.empty()) {
            m_audioFound = true;
            if (entry->audioIndex >= 0 && size_t(entry->audioIndex) < names.size())
                m_audioName = names[size_t(entry->audioIndex)];
        }
    }

    m_filter = std::make_unique<CTVDeinterlaceFilter>();
    // The filter writes straight into the frame buffer given by m_video, so that buffer has to
    // outlive the filter's thread.
    m_filter->SetRenderBuffer(m_video);
    m_filter->EnableDeinterlace(0);

    if (m_audioFound && !m_audioName.empty()) {
        m_audio = std::make_unique<AudioLoop>();
        m_audio->Start(entry->audioIndex);
    }
    // Sound alone is not enough: without an opened video device the call fails, even if the audio
    // loop has started.
    if (!m_device) return E_FAIL;
    CaptureFormat current;
    if (LT_FAILED(m_device->GetFormat(&current))) return E_FAIL;
    const std::vector<CaptureFormat> formats = m_device->Formats();
    if (!Packed422(current.fourcc) && formats.empty()) return E_FAIL;
    m_filter->SetConnection(current);
    m_connectors.clear();
    m_tuner = false;
    for (const CaptureInput& in : m_device->Inputs()) {
        // Kept in the order of the device's inputs, because FindInput returns the position in this
        // list as the input number.
        m_connectors.push_back(in.connector);
        m_tuner = m_tuner || in.tuner;
    }

    if (m_tuner) {
        m_filter->EnableDeinterlace(1);
        const HRESULT hr = ChooseTunerFormat();
        if (LT_SUCCEEDED(hr)) {
            // Negative settings become 0, so the tuner path always has a connector and a channel
            // to ask for.
            const int32_t input = std::max(entry->source, 0);
            const int32_t channel = std::max(entry->channel, 0);
            entry->inputType = 0;
            SetInput(input);
            SetChannel(channel);
            if (entry->country >= 0) SetCountryCode(entry->country);
            SetInputType(0);
            Restart();
            // Routes the input again once the stream runs; for a tuner connector this also tunes
            // the channel again.
            SetInput(input);
        }
        return hr;
    }
    SetInput(entry->source);
    HRESULT hr = ChooseLargestFormat();
    if (LT_FAILED(hr))
        hr = QueryCurrentSize();
    else
        m_filter->EnableDeinterlace(1);
    if (LT_SUCCEEDED(hr)) Restart();
    return hr;
}

HRESULT CTVCapture::Accept(CaptureFormat format) {
    const CaptureFormat asked = format;
    if (LT_FAILED(m_device->SetFormat(&format))) return E_FAIL;
    // A driver may change the request and still report success, so the result counts only if size
    // and pixel format came back as asked.
    if (format.width != asked.width || format.height != asked.height || format.fourcc != asked.fourcc)
        return E_FAIL;
    m_width = format.width;
    m_height = format.height;
    m_filter->SetConnection(format);
    return S_OK;
}

HRESULT CTVCapture::ChooseTunerFormat() {
    // The standard is set before the formats are listed, so the list is read with that standard in
    // force.
    HRESULT hr = m_device->SetStandard(kStdPalD);
    if (LT_FAILED(hr)) return hr;
    std::vector<CaptureFormat> formats = m_device->Formats();
    // The height is the outer loop: every listed 720 x 576 format is tried before any 720 x 480
    // one.
    for (const int32_t h : {kPalHeight, kNtscHeight})
        for (const CaptureFormat& f : formats)
            if (Packed422(f.fourcc) && f.width == kPalWidth && f.height == h && LT_SUCCEEDED(Accept(f)))
                return S_OK;
    // No listed size was accepted, so the first packed 4:2:2 format is tried with the size forced
    // on it, once per height.
    for (const int32_t h : {kPalHeight, kNtscHeight})
        for (CaptureFormat f : formats)
            if (Packed422(f.fourcc)) {
                f.width = kPalWidth;
                f.height = h;
                f.sizeImage = uint32_t(kPalWidth * h * 2);
                if (LT_SUCCEEDED(Accept(f))) return S_OK;
                break;
            }
    // The last resort takes whatever the device is set to now, including a size left behind by the
    // attempts above.
    CaptureFormat current;
    if (LT_SUCCEEDED(m_device->GetFormat(&current)) && Packed422(current.fourcc) && current.width > 0 &&
        current.height > 0) {
        m_width = current.width;
        m_height = current.height;
        m_filter->SetConnection(current);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CTVCapture::ChooseLargestFormat() {
    // Analogue standards are required here too, though not set.
    const std::vector<CaptureInput> inputs = m_device->Inputs();
    // Open answers this failure by falling back to QueryCurrentSize.
    if (std::none_of(inputs.begin(), inputs.end(), [](const CaptureInput& i) { return i.standards; }))
        return E_NOINTERFACE;
    const CaptureFormat* largest = nullptr;
    const std::vector<CaptureFormat> formats = m_device->Formats();
    for (const CaptureFormat& f : formats)
        if (Packed422(f.fourcc) &&
            (!largest || int64_t(f.width) * f.height > int64_t(largest->width) * largest->height))
            largest = &f;
    if (!largest) return QueryCurrentSize();
    CaptureFormat f = *largest;
    if (LT_FAILED(m_device->SetFormat(&f))) return E_FAIL;
    // 640 x 480 is 307200 pixels, fewer than the 414720 of 720 x 576, so the PAL size is requested
    // as well.
    if (int64_t(f.width) * f.height < int64_t(kPalWidth) * kPalHeight) {
        f.width = kPalWidth;
        f.height = kPalHeight;
        f.sizeImage = uint32_t(kPalWidth * kPalHeight * 2);
        m_device->SetFormat(&f);
    }
    m_width = f.width;
    m_height = f.height;
    m_filter->SetConnection(f);
    return S_OK;
}

HRESULT CTVCapture::Restart() {
    std::lock_guard g(m_lock);
    if (!m_device || !m_filter) return E_FAIL;
    // Joins the filter's thread while m_lock is held. Code on that thread, such as CTVVideo's
    // LockBuffer and UnlockBuffer, must therefore not call a CTVCapture method that takes this
    // lock.
    m_filter->Stop();
    m_running = false;
    const HRESULT hr = m_filter->Run(m_device.get());
    m_running = LT_SUCCEEDED(hr);
    return hr;
}

HRESULT CTVCapture::Pause() {
    std::lock_guard g(m_lock);
    if (!m_device || !m_filter) return E_FAIL;
    m_filter->Stop();
    m_running = false;
    return S_OK;
}

HRESULT CTVCapture::Stop() {
    return Pause();
}

HRESULT CTVCapture::Tune() {
    // The caller holds m_lock and has checked m_device. A country or input type still negative
    // counts as 0, and a frequency of 0 means the plan has no such channel.
    const uint64_t hz = ChannelFrequency(std::max(m_country, 0), std::max(m_inputType, 0), m_channel);
    if (!hz) return E_INVALIDARG;
    return m_device->SetFrequency(hz);
}

HRESULT CTVCapture::SetChannel(int32_t channel) {
    std::lock_guard g(m_lock);
    if (!m_tuner || !m_device) return E_FAIL;
    if (channel == m_channel) return S_OK;
    // Stored before tuning, because SetInput, SetCountryCode and SetInputType tune from the stored
    // number.
    m_channel = channel;
    return Tune();
}

HRESULT CTVCapture::SetCountryCode(int32_t country) {
    std::lock_guard g(m_lock);
    if (!m_tuner || !m_device || country < 0) return E_FAIL;
    if (country == m_country) return S_OK;
    m_country = country;
    // The same channel number lies elsewhere in another country's plan.
    return m_channel >= 0 ? Tune() : S_OK;
}

HRESULT CTVCapture::SetInputType(int32_t type) {
    std::lock_guard g(m_lock);
    if (!m_tuner || !m_device || type < 0) return E_FAIL;
    if (type == m_inputType) return S_OK;
    m_inputType = type;
    return m_channel >= 0 ? Tune() : S_OK;
}

int32_t CTVCapture::FindInput(int32_t connector) {
    std::lock_guard g(m_lock);
    const auto it = std::find(m_connectors.begin(), m_connectors.end(), connector);
    // An unknown connector falls back to the first input.
    return it == m_connectors.end() ? 0 : int32_t(it - m_connectors.begin());
}

HRESULT CTVCapture::SetInput(int32_t connector) {
    std::lock_guard g(m_lock);
    if (!m_device) return E_FAIL;
    const int32_t index = FindInput(connector);
    const HRESULT hr = m_device->SetInput(index);
    if (LT_FAILED(hr)) return hr;
    // A channel asked for while another input was routed is tuned now.
    if (size_t(index) < m_connectors.size() && m_connectors[size_t(index)] == kConnTuner && m_channel >= 0)
        Tune();
    // Sound follows the connector that was asked for, even if FindInput fell back to another
    // input: composite and S-Video use the line input, the rest the tuner's.
    if (m_audioFound)
        m_device->RouteAudio(connector == kConnComposite || connector == kConnSVideo ? kConnAudioLine
                                                                                     : kConnAudioTuner);
    return hr;
}

HRESULT CTVCapture::GetConnectionType(uint32_t* fourcc) {
    if (!fourcc) return E_POINTER;
    std::lock_guard g(m_lock);
    if (!m_filter) return E_FAIL;
    *fourcc = m_filter->Connection().fourcc;
    // A code of 0 means no format has been set on the filter.
    return *fourcc ? S_OK : E_FAIL;
}

HRESULT CTVCapture::QueryCurrentSize() {
    std::lock_guard g(m_lock);
    CaptureFormat f;
    if (!m_device || LT_FAILED(m_device->GetFormat(&f)) || !Packed422(f.fourcc) || f.width <= 0 ||
        f.height <= 0)
        return E_FAIL;
    m_width = f.width;
    m_height = f.height;
    if (m_filter) m_filter->SetConnection(f);
    return S_OK;
}

HRESULT CTVCapture::Close() {
    std::lock_guard g(m_lock);
    // The filter still points to the device and stops it, so it has to come before m_device is
    // released.
    if (m_filter) m_filter->Stop();
    m_running = false;
    m_audio.reset();
    m_device.reset();
    return S_OK;
}

// ---------------------------------------------------------------------------
// The frame buffer.

CTVVideo::~CTVVideo() {
    // The filter's thread writes into this buffer: it stops first.
    m_capture.reset();
}

HRESULT CTVVideo::Open(CTVData* entry, ID3D* d3d) {
    if (!entry || !d3d) return E_POINTER;
    m_capture = std::make_unique<CTVCapture>(this);
    HRESULT hr = m_capture->Open(entry);
    // Open may have left the filter's thread running. It is stopped before the surface and texture
    // are made, as LockBuffer and UnlockBuffer use both without a lock.
    if (LT_FAILED(hr)) return hr;
    // Frames may already arrive: the buffer is only handed out once made.
    m_capture->Pause();
    m_width = m_capture->GetWidth();
    m_height = m_capture->GetHeight();
    // UnlockBuffer leaves out three lines, so a height of 4 is the least that gives the scaler a
    // line to read.
    if (m_width < 2 || m_height < 4) return E_FAIL;
    uint32_t fourcc = 0;
    // Anything but UYVY is treated as YUYV.
    m_format = LT_SUCCEEDED(m_capture->GetConnectionType(&fourcc)) && fourcc == kFourccUYVY ? kFourccUYVY
                                                                                            : kFourccYUYV;
    m_surface.assign(size_t(m_width) * size_t(m_height) * 2, 0);
    m_textureWidth = m_width;
    m_textureHeight = m_height;
    d3d->AdjustTextureSize(&m_textureWidth, &m_textureHeight);
    ComPtr<IGfxDevice> device;
    hr = d3d->GetDevice(device.Put());
    if (LT_FAILED(hr)) return hr;
    // Lockable, so the filter's thread can fill it.
    hr = device->CreateTexture(uint32_t(m_textureWidth), uint32_t(m_textureHeight), 1, 0, Format::X8R8G8B8,
                               Pool::Default, m_texture.Put());
    if (LT_FAILED(hr)) {
        m_texture = nullptr;
        return hr;
    }
    LockedRect lr;
    hr = m_texture->LockRect(0, &lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    for (int y = 0; y < m_textureHeight; ++y) {
        // Rows are found through the pitch, which may be larger than the visible width.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch);
        std::fill(row, row + m_textureWidth, kNoSignal);
    }
    m_texture->UnlockRect(0);
    // Frames flow again only now that the surface and texture are complete; until the first one
    // arrives the texture shows the no-signal colour.
    return m_capture->Restart();
}

HRESULT CTVVideo::LockBuffer(uint8_t** bits, int32_t* pitch) {
    // An empty surface means Open has not got that far, and the filter then drops the frame.
    // Nothing is locked here, so the filter may leave out UnlockBuffer when it has no new picture.
    if (m_surface.empty()) return E_POINTER;
    if (!bits || !pitch) return E_POINTER;
    *bits = m_surface.data();
    *pitch = m_width * 2;
    return S_OK;
}

HRESULT CTVVideo::UnlockBuffer() {
    if (m_surface.empty()) return E_POINTER;
    if (!m_texture) return S_OK;
    LockedRect lr;
    HRESULT hr = m_texture->LockRect(0, &lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    // Without the first and the last two lines, where cards put field
    // noise, over the whole texture.
    const int32_t pitch = m_width * 2;
    hr = m_scaler.Scale(m_surface.data() + pitch, pitch, m_width, m_height - 3, m_format,
                        static_cast<uint8_t*>(lr.bits), int(lr.pitch), m_textureWidth, m_textureHeight);
    m_texture->UnlockRect(0);
    return hr;
}

HRESULT CTVVideo::GetTexture(IGfxTexture** texture) {
    if (!texture) return E_POINTER;
    if (!m_texture) return kNoTexture;
    *texture = m_texture.Get();
    // The caller receives its own reference and has to release it.
    m_texture->AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------
// The capture list.

namespace {

struct CaptureList {
    std::mutex lock;
    // Held by pointer, so an entry keeps its address when the vector grows or another entry is
    // erased.
    std::vector<std::unique_ptr<CTVData>> entries;
    // Runs while the lock and the entries still exist, since members are destroyed after the
    // destructor's body.
    ~CaptureList() { CloseAllTVCaptures(); }
};

CaptureList& List() {
    static CaptureList list;
    return list;
}

// The caller holds the list's lock; the pointer is valid only as long as the entry stays in the
// list.
CTVData* Find(int32_t audioIndex, int32_t videoIndex) {
    for (auto& e : List().entries)
        if (e->audioIndex == audioIndex && e->videoIndex == videoIndex) return e.get();
    return nullptr;
}

}  // namespace

ICaptureSystem& TVCaptureSystem() {
    ICaptureSystem* s = g_system.load();
    return s ? *s : V4l2CaptureSystem();
}

ICaptureSystem* ExchangeTVCaptureSystem(ICaptureSystem* system) {
    // Returns the previous system so that a caller can put it back; ownership does not pass.
    // Entries already open keep their device.
    return g_system.exchange(system);
}

HRESULT OpenTVCapture(ID3D* d3d, int32_t audioIndex, int32_t videoIndex, int32_t source, int32_t channel,
                      int32_t country, int32_t inputType) {
    std::lock_guard l(List().lock);
    if (CTVData* e = Find(audioIndex, videoIndex)) {
        // Both indices match an open entry, so the device is shared: the new settings apply to all
        // its users, and d3d is not used.
        IVACapture* c = e->video->Capture();
        c->SetChannel(channel);
        c->SetInput(source);
        c->SetCountryCode(country);
        c->SetInputType(inputType);
        return S_OK;
    }
    auto e = std::make_unique<CTVData>();
    e->audioIndex = audioIndex;
    e->videoIndex = videoIndex;
    e->source = source;
    e->channel = channel;
    e->country = country;
    e->inputType = inputType;
    e->video = std::make_unique<CTVVideo>();
    const HRESULT hr = e->video->Open(e.get(), d3d);
    if (LT_FAILED(hr)) return hr;
    // Only a completely opened entry is listed. It has no users yet, so AddTVUser has to follow
    // before RemoveTVUser can close it.
    List().entries.push_back(std::move(e));
    return hr;
}

HRESULT AddTVUser(int32_t audioIndex, int32_t videoIndex, const GUID& id) {
    std::lock_guard l(List().lock);
    CTVData* e = Find(audioIndex, videoIndex);
    if (!e) return E_FAIL;
    // Duplicates are kept: an id added twice has to be removed twice before it stops counting.
    e->users.push_back(id);
    return S_OK;
}

HRESULT GetTVTexture(const GUID& id, IGfxTexture** texture) {
    if (!texture) return E_POINTER;
    *texture = nullptr;
    std::lock_guard l(List().lock);
    for (auto& e : List().entries)
        for (const GUID& u : e->users)
            if (SameId(u, id)) return e->video->GetTexture(texture);
    // An unknown id is no error, so callers have to check the texture for null as well as the
    // result.
    return S_OK;
}

HRESULT RemoveTVUser(const GUID& id) {
    std::unique_ptr<CTVData> gone;
    {
        std::lock_guard l(List().lock);
        auto& entries = List().entries;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto& users = (*it)->users;
            const auto u =
                std::find_if(users.begin(), users.end(), [&](const GUID& g) { return SameId(g, id); });
            if (u == users.end()) continue;
            users.erase(u);
            if (users.empty()) {
                // Moved out first, so erasing the list's slot does not destroy the capture under
                // the lock.
                gone = std::move(*it);
                entries.erase(it);
            }
            // The erase invalidates the iterator, and one call removes one registration only.
            break;
        }
    }
    // Stopping the capture joins its threads: outside the list's lock.
    gone.reset();
    return S_OK;
}

IVACapture* FindTVCapture(int32_t audioIndex, int32_t videoIndex) {
    std::lock_guard l(List().lock);
    CTVData* e = Find(audioIndex, videoIndex);
    // The pointer is borrowed and the lock ends with this call: it dangles once the entry's last
    // user is removed or all captures are closed.
    return e ? e->video->Capture() : nullptr;
}

void CloseAllTVCaptures() {
    std::vector<std::unique_ptr<CTVData>> all;
    {
        std::lock_guard l(List().lock);
        // The entries move to a local vector and are destroyed when the function returns, after
        // the lock is released, because closing them joins threads.
        all.swap(List().entries);
    }
}
