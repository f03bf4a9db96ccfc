// Players over the media graph: one graph per file, driven by the item
// renderers. Positions are milliseconds here, 100-ns units in the graph.
// A stopped player keeps its graph paused so the last frame stays.
#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QString>

#include "lt/hresult.h"
#include "ltplatform/media/Graph.h"

struct SVideoPlayInfo {
    QString path;
    int32_t mute = 0;
    float volume = 1.0f;
    int32_t inOffset = 0;    // ms
    int32_t playLength = 0;  // ms; 0: to the end of the file
};

// Hundredths of a decibel for a volume 0 .. 1 on the level curve.
int32_t VolumeToAttenuation(float volume);

// Receives the frames of a video player on the graph's streaming thread.
class IVMRPresent {
public:
    virtual ~IVMRPresent() = default;
    // graphAlive 0: the player dropped its graph, the frame is ignored.
    virtual HRESULT Present(const void* graphAlive, const lt::media::VideoSample* sample) = 0;
    virtual int32_t IsRealTime() = 0;
};

class CDSPlayer {
public:
    virtual ~CDSPlayer();
    virtual HRESULT Open() = 0;
    virtual HRESULT Close();
    virtual HRESULT Cue();
    virtual HRESULT Run();
    virtual HRESULT Pause();
    virtual HRESULT Stop();
    virtual HRESULT Rewind();
    virtual HRESULT SeekTo(int32_t ms);
    virtual HRESULT SetVolume(int32_t attenuation);
    // -10000 (left only) .. 10000 (right only).
    virtual HRESULT SetBalance(int32_t balance);
    // The play window in 100-ns units; either pointer may be null.
    virtual HRESULT GetRange(int64_t* start, int64_t* stop) = 0;
    lt::media::Graph* GetGraph() const { return m_graph.get(); }

protected:
    std::unique_ptr<lt::media::Graph> m_graph;
};

class CVideoVMRPlayer final : public CDSPlayer, public lt::media::IVideoPresenter {
public:
    CVideoVMRPlayer(const SVideoPlayInfo* info, IVMRPresent* presenter, bool realTime)
        : m_info(info), m_presenter(presenter), m_realTime(realTime) {}
    ~CVideoVMRPlayer() override;
    HRESULT Open() override;
    HRESULT GetRange(int64_t* start, int64_t* stop) override;
    HRESULT InitializeDevice(int width, int height, int pixelFormat) override;
    HRESULT PresentImage(const lt::media::VideoSample& sample) override;

private:
    const SVideoPlayInfo* m_info;
    IVMRPresent* m_presenter;
    bool m_realTime;
};

// What the video renderer holds.
class CVideoPlayer {
public:
    ~CVideoPlayer();
    // 0xE0830002 for a null argument; 0xE0830308 for a file without video.
    HRESULT Open(const SVideoPlayInfo* info, IVMRPresent* presenter);
    HRESULT Cue();
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();  // pauses
    HRESULT SetVolume(float volume);
    HRESULT SeekTo(int32_t ms);
    CDSPlayer* Player() const { return m_player.get(); }

private:
    std::unique_ptr<CVideoVMRPlayer> m_player;
};

constexpr HRESULT E_NOVIDEOSTREAM = LtCode(0xE0830308);
