// A small media graph shaped like the one the renderers drive: filters with
// pins, a libavformat file source, libavcodec decoders and default
// renderers (a renderless video renderer handing frames to a presenter, an
// audio renderer on QAudioSink). One streaming thread per graph pushes
// packets from the source through the decoders into the renderers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QtCore/QString>

#include "lt/hresult.h"

class QThread;

namespace lt::media {

// Major types as four-character codes.
constexpr uint32_t kMajorVideo = 0x73646976;  // "vids"
constexpr uint32_t kMajorAudio = 0x73647561;  // "auds"

// Some streams could not be rendered.
constexpr HRESULT S_PARTIAL_RENDER = 0x00040242;

// 100-ns units per millisecond.
constexpr int64_t kUnitsPerMs = 10000;

enum class PinDirection { Input, Output };
enum class GraphState { Stopped, Paused, Running };

// Pixel formats the video path names (values of AVPixelFormat).
struct PixelFormats {
    static int Nv12();
    static int Yuv420p();
    static int Bgra();
};

struct MediaType {
    uint32_t major = 0;
    int width = 0, height = 0, pixelFormat = -1;  // video
    int sampleRate = 0, channels = 0;             // audio
};

class Filter;

class Pin {
public:
    Pin(Filter* filter, PinDirection direction) : m_filter(filter), m_direction(direction) {}
    Filter* GetFilter() const { return m_filter; }
    PinDirection Direction() const { return m_direction; }
    Pin* ConnectedTo() const { return m_connected; }
    const MediaType& ConnectionType() const { return m_type; }

private:
    friend class Graph;
    Filter* m_filter;
    PinDirection m_direction;
    Pin* m_connected = nullptr;
    MediaType m_type;
};

class Graph;

class Filter {
public:
    virtual ~Filter();
    const QString& Name() const { return m_name; }
    size_t PinCount() const { return m_pins.size(); }
    Pin* GetPin(size_t i) const { return i < m_pins.size() ? m_pins[i].get() : nullptr; }

protected:
    friend class Graph;
    Pin* AddPin(PinDirection direction);
    QString m_name;
    Graph* m_graph = nullptr;
    std::vector<std::unique_ptr<Pin>> m_pins;
};

// One decoded picture as the video renderer hands it on; the planes are
// valid only during the call.
struct VideoSample {
    int width = 0, height = 0, pixelFormat = -1;
    const uint8_t* const* planes = nullptr;
    const int* strides = nullptr;
    int64_t start = 0, stop = 0;  // 100-ns units since the last run or seek
};

// What the renderless video renderer hands its frames to. Called on the
// graph's streaming thread.
class IVideoPresenter {
public:
    virtual ~IVideoPresenter() = default;
    // The pixel format the renderer proposes; a failure makes it propose
    // another (it converts to the accepted one).
    virtual HRESULT InitializeDevice(int width, int height, int pixelFormat) = 0;
    virtual HRESULT PresentImage(const VideoSample& sample) = 0;
};

class VideoRenderer final : public Filter {
public:
    VideoRenderer();
    ~VideoRenderer() override;
    void SetPresenter(IVideoPresenter* presenter);
    int64_t FramesPresented() const;

private:
    friend class Graph;
    friend struct SinkAccess;
    struct Impl;
    std::unique_ptr<Impl> m;
};

class AudioRenderer final : public Filter {
public:
    AudioRenderer();
    ~AudioRenderer() override;
    // Hundredths of a decibel, -10000 silent .. 0 full.
    HRESULT SetVolume(int32_t attenuation);
    int32_t Volume() const;
    // -10000 (left only) .. 10000 (right only): the other channel is
    // attenuated by the value in hundredths of a decibel.
    HRESULT SetBalance(int32_t balance);
    int32_t Balance() const;

private:
    friend class Graph;
    friend struct SinkAccess;
    struct Impl;
    std::unique_ptr<Impl> m;
};

class Graph {
public:
    Graph();
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // Adds the file source, a decoder for every stream it can decode and a
    // default renderer behind each (the video renderer already in the graph
    // first). E_OPENFILE when the file cannot be opened, E_FAIL when no
    // stream could be rendered, S_PARTIAL_RENDER when some could not.
    HRESULT RenderFile(const QString& path);
    HRESULT AddFilter(std::shared_ptr<Filter> filter, const QString& name);
    HRESULT RemoveFilter(Filter* filter);
    size_t FilterCount() const;
    Filter* GetFilter(size_t i) const;

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    GraphState GetState() const;
    // The play window in 100-ns units; stop < 0 keeps the current stop.
    HRESULT SetPositions(int64_t start, int64_t stop);
    // Without a clock frames go out as fast as they are taken.
    void SetSyncSource(bool clock);
    bool HasSyncSource() const;
    // The audio renderer's volume and balance; E_NOINTERFACE without one.
    HRESULT SetVolume(int32_t attenuation);
    HRESULT SetBalance(int32_t balance);

    // Streaming-thread helpers for the renderers.
    struct Shared;
    Shared& State() { return *m_shared; }

private:
    void Stream();
    void Flush();
    void StopThread();
    std::shared_ptr<Filter> Holder(Filter* f) const;
    std::unique_ptr<Shared> m_shared;
    std::vector<std::shared_ptr<Filter>> m_filters;
    // A QThread: the audio sink made on it uses Qt's timers.
    std::unique_ptr<QThread> m_thread;
    void StartThread();
};

// Graph queries.
HRESULT FindRendererByMajorType(Graph* graph, uint32_t major, Filter** out);
HRESULT FindVideoRenderer(Graph* graph, Filter** out);
HRESULT FindAudioRenderer(Graph* graph, Filter** out);
HRESULT CountPins(Filter* filter, uint32_t* inputs, uint32_t* outputs);
HRESULT GetFirstInputPin(Filter* filter, Pin** out);
HRESULT GetConnectedPin(Filter* filter, PinDirection direction, Pin** out);
HRESULT GetUnconnectedPin(Filter* filter, PinDirection direction, Pin** out);
HRESULT GetUpstreamFilter(Filter* filter, Filter** out);

}  // namespace lt::media
