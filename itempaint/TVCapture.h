// The TV input's capture side: one capture per pair of device indices in a
// process-wide list shared by every TV renderer naming them. A capture
// drives its device through the capture interface; our deinterlace filter
// takes the device's frames on its own thread and writes each one into the
// capture's frame buffer, from where it is copied into the shared texture.
#pragma once

#include <QtCore/QUuid>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "ltplatform/gfx/Gfx.h"
#include "ltplatform/media/AudioLoop.h"
#include "ltplatform/media/CaptureDevice.h"
#include "ltplatform/media/Deinterlacer.h"

class ID3D;
struct CTVData;

class ITVRenderBuffer {
public:
    virtual HRESULT LockBuffer(uint8_t** bits, int32_t* pitch) = 0;
    virtual HRESULT UnlockBuffer() = 0;
    virtual ~ITVRenderBuffer() = default;
};

// Our counterpart of the deinterlace render filter: frames from the device
// thread are taken over by the filter's own thread (the newest one wins),
// deinterlaced with yadif when enabled, and written into the render buffer.
class CTVDeinterlaceFilter {
public:
    ~CTVDeinterlaceFilter();
    HRESULT SetRenderBuffer(ITVRenderBuffer* buffer);
    HRESULT EnableDeinterlace(int32_t enable);
    // The input connection: what the device delivers.
    void SetConnection(const lt::media::CaptureFormat& format);
    lt::media::CaptureFormat Connection();
    // Streams the device into the filter until Stop.
    HRESULT Run(lt::media::ICaptureDevice* device);
    void Stop();

private:
    void Deliver(const uint8_t* data, size_t bytes);
    void Loop();

    std::mutex m_lock;
    std::condition_variable m_cv;
    ITVRenderBuffer* m_buffer = nullptr;
    std::atomic<int32_t> m_deinterlace{0};
    lt::media::CaptureFormat m_format;
    std::vector<uint8_t> m_pending, m_work;
    bool m_hasPending = false, m_stop = false;
    std::thread m_thread;
    lt::media::ICaptureDevice* m_device = nullptr;
    lt::media::Deinterlacer m_yadif;
};

class IVACapture {
public:
    virtual HRESULT Restart() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetChannel(int32_t channel) = 0;
    virtual HRESULT SetInput(int32_t connector) = 0;
    virtual HRESULT SetCountryCode(int32_t country) = 0;
    virtual HRESULT SetInputType(int32_t type) = 0;
    virtual HRESULT GetConnectionType(uint32_t* fourcc) = 0;
    virtual HRESULT QueryCurrentSize() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t FindInput(int32_t connector) = 0;
    virtual int32_t HasTuner() = 0;
    virtual ~IVACapture() = default;
    virtual HRESULT Open(CTVData* entry) = 0;
    virtual HRESULT Close() = 0;
};

class CTVVideo;

class CTVCapture final : public IVACapture {
public:
    explicit CTVCapture(CTVVideo* video) : m_video(video) {}
    ~CTVCapture() override;

    HRESULT Restart() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT SetChannel(int32_t channel) override;
    HRESULT SetInput(int32_t connector) override;
    HRESULT SetCountryCode(int32_t country) override;
    HRESULT SetInputType(int32_t type) override;
    HRESULT GetConnectionType(uint32_t* fourcc) override;
    HRESULT QueryCurrentSize() override;
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    int32_t FindInput(int32_t connector) override;
    int32_t HasTuner() override { return m_tuner ? 1 : 0; }
    HRESULT Open(CTVData* entry) override;
    HRESULT Close() override;

private:
    HRESULT ChooseTunerFormat();
    HRESULT ChooseLargestFormat();
    HRESULT Accept(lt::media::CaptureFormat format);
    HRESULT Tune();

    CTVVideo* m_video;
    std::string m_videoName, m_audioName;
    std::unique_ptr<lt::media::ICaptureDevice> m_device;
    std::unique_ptr<lt::media::AudioLoop> m_audio;
    std::unique_ptr<CTVDeinterlaceFilter> m_filter;
    int32_t m_width = 0, m_height = 0;
    bool m_audioFound = false, m_tuner = false, m_running = false;
    std::vector<int32_t> m_connectors;
    int32_t m_channel = -1, m_country = -1, m_inputType = -1;
    // Recursive: Open sets the input, channel and country and restarts
    // through the public steps, each of which takes it.
    std::recursive_mutex m_lock;
};

class CTVVideo final : public ITVRenderBuffer {
public:
    CTVVideo() = default;
    ~CTVVideo() override;
    HRESULT Open(CTVData* entry, ID3D* d3d);
    HRESULT LockBuffer(uint8_t** bits, int32_t* pitch) override;
    HRESULT UnlockBuffer() override;
    IVACapture* Capture() { return m_capture.get(); }
    HRESULT GetTexture(lt::gfx::IGfxTexture** texture);
    // The buffer's format code: "YUY2" or "UYVY".
    uint32_t BufferFormat() const { return m_format; }

private:
    std::unique_ptr<CTVCapture> m_capture;
    uint32_t m_format = 0;
    int32_t m_width = 0, m_height = 0, m_textureWidth = 0, m_textureHeight = 0;
    std::vector<uint8_t> m_surface;
    lt::ComPtr<lt::gfx::IGfxTexture> m_texture;
    lt::media::PointScaler m_scaler;
};

struct CTVData {
    int32_t audioIndex = -1, videoIndex = -1;
    int32_t source = 0, channel = 0, country = 0, inputType = 0;
    std::unique_ptr<CTVVideo> video;
    std::vector<GUID> users;
};

// The capture list. One lock guards it: renderers are made on the
// interface and updater threads and closed on the render thread.
HRESULT OpenTVCapture(ID3D* d3d, int32_t audioIndex, int32_t videoIndex, int32_t source, int32_t channel,
                      int32_t country, int32_t inputType);
HRESULT AddTVUser(int32_t audioIndex, int32_t videoIndex, const GUID& id);
HRESULT GetTVTexture(const GUID& id, lt::gfx::IGfxTexture** texture);
HRESULT RemoveTVUser(const GUID& id);
IVACapture* FindTVCapture(int32_t audioIndex, int32_t videoIndex);
void CloseAllTVCaptures();
// The devices the captures open (the V4L2 nodes unless replaced).
lt::media::ICaptureSystem& TVCaptureSystem();
// The capture system TV items open (null: V4L2); the previous one.
lt::media::ICaptureSystem* ExchangeTVCaptureSystem(lt::media::ICaptureSystem* system);
