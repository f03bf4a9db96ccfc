/*
 * Plays a media file through a graph of filters: a source, a decoder per rendered stream, and
 * renderers. RenderFile opens the file and links the pins; Run and Pause start one streaming
 * thread, which reads packets, decodes them and hands frames directly to the renderers, where
 * WaitFor holds them until they are due. Transport calls reach that thread through Shared: they
 * change it under its lock, raise generation to make older samples stale, and notify. Times are in
 * units of 100 ns, and stream time counts from the start position.
 */
#include "ltplatform/media/Graph.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

#include "ltplatform/media/FrameScaler.h"
#include "ltplatform/media/ReferenceClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace lt::media {

using Clock = std::chrono::steady_clock;

int PixelFormats::Nv12() {
    return AV_PIX_FMT_NV12;
}
int PixelFormats::Yuv420p() {
    return AV_PIX_FMT_YUV420P;
}
int PixelFormats::Bgra() {
    return AV_PIX_FMT_BGRA;
}

// What the streaming thread and the transport share, under one lock.
struct Graph::Shared {
    std::mutex lock;
    std::condition_variable cv;
    GraphState state = GraphState::Stopped;
    bool clock = true;
    bool quit = false;
    // True at first, so a new graph goes through the same seek and reset as any later change of
    // position.
    bool seekPending = true;
    uint64_t generation = 0;  // changes on every seek and stop: waits give up
    // File positions counted from the source's origin; a negative stop means no limit.
    int64_t start = 0, stop = -1;
    int64_t pausedAt = 0;  // stream time when not running
    ReferenceClock reference;
    // The stream time the audio sink has played, < 0 while it plays
    // nothing; set by the audio renderer that owns the sink and called only
    // on the streaming thread, which owns it.
    std::function<int64_t()> played;
    // Holds (true) or releases the audio sink's output while the graph is
    // paused, so a paused sound stops where it is; streaming thread only.
    std::function<void(bool)> hold;
    // The last request, so that the sink is suspended or resumed only on a change. It is cleared
    // whenever a sink starts, because a started sink plays.
    bool held = false;
    void Hold(bool on) {
        if (held == on) return;
        held = on;
        if (hold) hold(on);
    }
    // How many renderers are connected, and how many of them have had their first sample since the
    // last seek.
    int renderers = 0, prerolled = 0;

    int64_t StreamTime() const {
        return state == GraphState::Running ? reference.Time(Clock::now()) : pausedAt;
    }
    // The same on the streaming thread, with a fresh reading of the sink.
    int64_t ReadClock() {
        if (state != GraphState::Running) return pausedAt;
        return reference.Update(played ? played() : -1, Clock::now());
    }
    // Waits until a sample at stream time t may go out. False when the
    // sample is stale (seek, stop). lead: how far ahead of the clock.
    bool WaitFor(std::unique_lock<std::mutex>& l, uint64_t gen, int64_t t, bool& prerolledFlag, int64_t lead,
                 bool queues) {
        // The lock is released during the waits, so everything is examined again after each
        // wake-up.
        for (;;) {
            if (quit || gen != generation || state == GraphState::Stopped) return false;
            if (state == GraphState::Paused) {
                Hold(true);
                // The first sample after a seek goes out even when paused, so a paused picture
                // shows the new position.
                if (!prerolledFlag) {
                    prerolledFlag = true;
                    ++prerolled;
                    cv.notify_all();
                    return true;
                }
                // Holds the thread only once every renderer has its first sample.
                if (queues && prerolled < renderers) return true;
                // All streams share this one thread: blocking a queueing renderer while only 1 of
                // 2 has prerolled would keep the other's first packet from being read.
                cv.wait(l);
                continue;
            }
            Hold(false);
            if (!prerolledFlag) {
                prerolledFlag = true;
                ++prerolled;
            }
            // Without a sync source, samples go out as fast as they are decoded.
            if (!clock) return true;
            const int64_t now = ReadClock();
            // With a lead of 3000000, a sample at 5000000 goes out once the clock reads 2000000. A
            // sample that is 50 ms early waits in steps of 20, 20 and about 10 ms; no step is set
            // below 1 ms.
            if (t - lead <= now) return true;
            // Wakes at least every 20 ms to read the sink again: the clock
            // stalls and resumes with it.
            cv.wait_for(l,
                        std::chrono::nanoseconds(std::clamp<int64_t>(t - lead - now, 10000, 200000) * 100));
        }
    }
};

Filter::~Filter() = default;

// The filter owns the pin. Its address stays the same when the vector grows, which matters because
// linked pins point at each other.
Pin* Filter::AddPin(PinDirection direction) {
    m_pins.push_back(std::make_unique<Pin>(this, direction));
    return m_pins.back().get();
}

namespace {
class FrameSink;
}
// Turns a renderer into the FrameSink behind it, so a decoder need not know which kind is
// downstream; other filters give null.
struct SinkAccess {
    static FrameSink* Of(Filter* f);
};

namespace {

// The time base of stream time for av_rescale_q: 10000000 units are one second.
constexpr AVRational kUnits{1, 10000000};

// A filter that takes decoded frames on its input.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // False when the frame is stale and the rest of the packet's frames too.
    virtual bool Receive(Graph::Shared& s, AVFrame* frame, int64_t start, int64_t duration, uint64_t gen) = 0;
    // Called on the streaming thread after a seek, before any frame of the new position arrives.
    virtual void Reset() = 0;
    // The streaming thread ends: what lives on it goes with it.
    virtual void Release() {}
};

class SourceFilter final : public Filter {
public:
    ~SourceFilter() override { avformat_close_input(&ctx); }
    HRESULT Open(const QString& path) {
        // A pipe would block the open for good, a device never end: only a
        // regular file (or a link to one) is opened.
        if (!QFileInfo(path).isFile()) return lt::E_OPENFILE;
        av_log_set_level(AV_LOG_QUIET);
        // Only the file protocol, and the name taken as it stands: no
        // network, concat: or other protocol can be named by a project path.
        const QByteArray url = "file:" + path.toUtf8();
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int r = avformat_open_input(&ctx, url.constData(), nullptr, &options);
        // Entries that the open did not use stay in the dictionary, so it is freed on both
        // outcomes.
        av_dict_free(&options);
        if (r < 0) return lt::E_OPENFILE;
        if (avformat_find_stream_info(ctx, nullptr) < 0 || ctx->nb_streams == 0) return lt::E_OPENFILE;
        // Pin i belongs to stream i; RenderFile and Stream index both with the same number.
        for (unsigned i = 0; i < ctx->nb_streams; ++i) streamPins.push_back(AddPin(PinDirection::Output));
        return S_OK;
    }
    // The file's own first timestamp, converted from microseconds: 1400000 gives 14000000. Decode
    // subtracts it and the seek adds it back, so position 0 is the beginning of the file whatever
    // its timestamps start at.
    int64_t Origin() const {
        return ctx->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(ctx->start_time, AV_TIME_BASE_Q, kUnits);
    }
    AVFormatContext* ctx = nullptr;
    std::vector<Pin*> streamPins;
};

class DecoderFilter final : public Filter {
public:
    ~DecoderFilter() override {
        avcodec_free_context(&codec);
        av_frame_free(&frame);
    }
    HRESULT Open(AVStream* s) {
        // Borrowed from the source's AVFormatContext, so it is valid only while the source filter
        // lives.
        stream = s;
        const AVCodec* dec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!dec) return E_FAIL;
        codec = avcodec_alloc_context3(dec);
        if (!codec || avcodec_parameters_to_context(codec, s->codecpar) < 0) return E_FAIL;
        codec->pkt_timebase = s->time_base;
        // Zero lets FFmpeg choose the number of threads. A threaded decoder can hold back several
        // frames, which the drain at the end of the file fetches.
        codec->thread_count = 0;
        if (avcodec_open2(codec, dec, nullptr) < 0) return E_FAIL;
        frame = av_frame_alloc();
        input = AddPin(PinDirection::Input);
        output = AddPin(PinDirection::Output);
        return frame ? S_OK : lt::E_OUTOFMEMORY;
    }
    MediaType OutputType() const {
        MediaType t;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            t.major = kMajorVideo;
            t.width = codec->width;
            t.height = codec->height;
            t.pixelFormat = codec->pix_fmt;
        } else {
            t.major = kMajorAudio;
            t.sampleRate = codec->sample_rate;
            t.channels = codec->ch_layout.nb_channels;
        }
        return t;
    }
    FrameSink* Downstream() const {
        Pin* to = output ? output->ConnectedTo() : nullptr;
        return to ? SinkAccess::Of(to->GetFilter()) : nullptr;
    }
    // Decodes one packet (null: drain). False when the downstream gave up.
    bool Decode(Graph::Shared& s, const AVPacket* packet, int64_t origin, int64_t start, int64_t stop,
                uint64_t gen, bool& past) {
        // A packet the decoder refuses is skipped and playback goes on. For a null packet the
        // result is ignored, and the frames still held are fetched below.
        if (avcodec_send_packet(codec, packet) < 0 && packet) return true;
        FrameSink* sink = Downstream();
        while (avcodec_receive_frame(codec, frame) >= 0) {
            const int64_t ts = frame->best_effort_timestamp;
            // A frame without a timestamp is placed right after the one before it. Otherwise, in a
            // time base of 1/90000, a timestamp of 90000 is 10000000 less the origin.
            int64_t t = ts == AV_NOPTS_VALUE ? last + lastDuration
                                             : av_rescale_q(ts, stream->time_base, kUnits) - origin;
            // The duration comes from the frame, else from its sample count, else from the average
            // frame rate: 1024 samples at 48000 Hz give 213333, and 25 frames a second give
            // 400000.
            int64_t d =
                frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, stream->time_base, kUnits) : 0;
            if (d <= 0 && codec->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0)
                d = int64_t(frame->nb_samples) * 10000000 / frame->sample_rate;
            if (d <= 0 && stream->avg_frame_rate.num > 0)
                d = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), kUnits);
            last = t;
            lastDuration = d;
            bool ok = true;
            // A frame at or after stop is not shown; past tells Stream that this stream has
            // reached its end.
            if (stop >= 0 && t >= stop) {
                past = true;
            } else if (t + std::max<int64_t>(d, 1) > start && sink) {
                // The seek lands at or before start, so frames that end by then are decoded but
                // not passed on. One that straddles start goes out at 0: with start 10000000, a
                // frame at 9800000 lasting 400000 ends at 10200000 and is kept.
                ok = sink->Receive(s, frame, std::max<int64_t>(t - start, 0), d, gen);
            }
            av_frame_unref(frame);
            if (!ok) return false;
        }
        return true;
    }
    // Needed after every seek: it drops frames of the old position and ends the drained state, in
    // which the decoder takes no more packets.
    void Flush() {
        avcodec_flush_buffers(codec);
        last = lastDuration = 0;
    }
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    Pin* input = nullptr;
    Pin* output = nullptr;
    int64_t last = 0, lastDuration = 0;
};

}  // namespace

// ---------------------------------------------------------------- video

struct VideoRenderer::Impl final : FrameSink {
    // Not owned. It is used only under presenterLock, so once SetPresenter has returned, the
    // streaming thread no longer calls the previous presenter.
    IVideoPresenter* presenter = nullptr;
    bool prerolled = false;
    // native is the format of the incoming frames, chosen the one the presenter accepted; -1
    // stands for none.
    int width = 0, height = 0, native = -1, chosen = -1;
    SwsContext* convert = nullptr;
    AVFrame* converted = nullptr;
    std::atomic<int64_t> presented{0};
    std::mutex presenterLock;

    ~Impl() override {
        sws_freeContext(convert);
        av_frame_free(&converted);
    }
    void Reset() override { prerolled = false; }
    HRESULT Negotiate(const AVFrame* f) {
        width = f->width;
        height = f->height;
        native = f->format;
        chosen = -1;
        sws_freeContext(convert);
        convert = nullptr;
        av_frame_free(&converted);
        // In order of preference: the decoder's own format needs no conversion, and the first one
        // the presenter accepts is taken.
        const int candidates[] = {native, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA};
        for (int c : candidates)
            if (LT_SUCCEEDED(presenter->InitializeDevice(width, height, c))) {
                chosen = c;
                break;
            }
        if (chosen < 0) return E_FAIL;
        // convert stays null when the formats agree, and Receive then presents the decoded frame
        // itself.
        if (chosen != native) {
            convert = sws_getContext(width, height, AVPixelFormat(native), width, height,
                                     AVPixelFormat(chosen), SWS_BILINEAR, nullptr, nullptr, nullptr);
            converted = av_frame_alloc();
            if (!convert || !converted) return lt::E_OUTOFMEMORY;
            converted->format = chosen;
            converted->width = width;
            converted->height = height;
            if (av_frame_get_buffer(converted, 0) < 0) return lt::E_OUTOFMEMORY;
        }
        return S_OK;
    }
    bool Receive(Graph::Shared& s, AVFrame* f, int64_t start, int64_t duration, uint64_t gen) override {
        {
            std::unique_lock l(s.lock);
            if (!s.WaitFor(l, gen, start, prerolled, 0, false)) return false;
        }
        // Taken after the shared lock is released, so a slow PresentImage does not hold up Run,
        // Pause or a seek.
        std::lock_guard pl(presenterLock);
        if (!presenter) return true;
        if (f->width != width || f->height != height || f->format != native)
            if (LT_FAILED(Negotiate(f))) return true;
        const AVFrame* out = f;
        if (convert) {
            // If something still refers to the buffer of the last converted frame, this gives the
            // frame a new one before the scaler writes to it.
            if (av_frame_make_writable(converted) < 0) return true;
            sws_scale(convert, f->data, f->linesize, 0, height, converted->data, converted->linesize);
            out = converted;
        }
        VideoSample sample;
        sample.width = width;
        sample.height = height;
        sample.pixelFormat = chosen;
        // The planes are only lent: the decoder releases its frame after Receive, and a converted
        // frame is overwritten by the next, so the pointers hold just for the PresentImage call.
        sample.planes = out->data;
        sample.strides = out->linesize;
        sample.start = start;
        sample.stop = start + duration;
        presenter->PresentImage(sample);
        ++presented;
        return true;
    }
};

VideoRenderer::VideoRenderer() : m(std::make_unique<Impl>()) {
    AddPin(PinDirection::Input);
}
VideoRenderer::~VideoRenderer() = default;
void VideoRenderer::SetPresenter(IVideoPresenter* presenter) {
    std::lock_guard l(m->presenterLock);
    m->presenter = presenter;
    // No decoded frame has format -1, so the next one goes through Negotiate and sets up the new
    // presenter.
    m->native = -1;
}
int64_t VideoRenderer::FramesPresented() const {
    return m->presented.load();
}

// ---------------------------------------------------------------- audio

struct AudioRenderer::Impl final : FrameSink {
    bool prerolled = false;
    std::atomic<int32_t> attenuation{0};
    std::atomic<int32_t> balance{0};
    SwrContext* swr = nullptr;
    int inRate = 0, inFormat = -1, inChannels = 0;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* device = nullptr;
    // Set by the first attempt, whether or not it worked, so a missing output is not looked up
    // again for every frame.
    bool triedSink = false;
    QByteArray pending;
    int64_t pendingAt = 0;  // stream time of pending's first sample
    // Since the sink (re)started: bytes written, the stream time just after
    // them, and the sink's processed time at the start.
    int64_t written = 0, writtenEnd = 0, processedBase = 0;
    // Set only in the renderer whose sink drives the graph's clock, so only that one withdraws the
    // callbacks.
    Graph::Shared* clockOf = nullptr;
    static constexpr int kRate = 48000;
    static constexpr int kFrameBytes = 4;  // S16 stereo

    // One second is 192000 bytes, so 19200 bytes give 1000000 units, which is 100 ms.
    static int64_t Units(int64_t bytes) { return bytes * 10000000 / (kRate * kFrameBytes); }

    ~Impl() override { swr_free(&swr); }
    void Release() override {
        // The callbacks use this object and its sink, so they are withdrawn before the sink is
        // destroyed. That happens here, on the streaming thread, because the sink was created on
        // it.
        if (clockOf) {
            std::lock_guard l(clockOf->lock);
            clockOf->played = nullptr;
            clockOf->hold = nullptr;
            clockOf->held = false;
            clockOf = nullptr;
        }
        device = nullptr;
        sink.reset();
        triedSink = false;
        pending.clear();
    }
    void StartSink() {
        device = sink->start();
        written = 0;
        // Played measures from this reading, so it must be taken together with the reset of
        // written.
        processedBase = sink->processedUSecs();
    }
    void Reset() override {
        prerolled = false;
        pending.clear();
        // Throws away sound of the old position that the sink still holds. StartSink then obtains
        // a new device, as the old pointer must not be used again.
        if (sink) sink->reset();
        device = nullptr;
        if (sink) StartSink();
        if (clockOf) clockOf->held = false;  // a restarted sink plays
    }
    // Hundredths of a decibel to a linear factor: -600 gives about 0.5, and -10000 is full
    // silence.
    qreal Linear() const {
        const int32_t a = attenuation.load();
        return a <= -10000 ? 0.0 : std::pow(10.0, double(a) / 2000.0);
    }
    // The stream time the sink has played: what was written less what it
    // still holds. None while it is idle (starved or at the end) or stopped.
    int64_t Played() const {
        if (!sink || written == 0 || sink->state() != QAudio::ActiveState) return -1;
        // Microseconds times 10 are stream units. With 300 ms written up to stream time 5000000
        // and 200 ms of it processed, 1000000 units are still queued and the sink is at 4000000.
        // The lower limit of 0 keeps the result from passing the end of what was written.
        const int64_t processed = (sink->processedUSecs() - processedBase) * 10;
        return writtenEnd - std::max<int64_t>(Units(written) - processed, 0);
    }
    void OpenSink(Graph::Shared& s) {
        triedSink = true;
        // Qt Multimedia lives with the application object; without one
        // the samples are paced by the clock and dropped.
        if (!QCoreApplication::instance()) return;
        const QAudioDevice out = QMediaDevices::defaultAudioOutput();
        if (out.isNull()) return;
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        sink = std::make_unique<QAudioSink>(out, format);
        sink->setBufferSize(kRate * kFrameBytes / 5);  // 200 ms
        sink->setVolume(Linear());
        StartSink();
        // The graph's clock follows the first sink it has.
        if (!s.played) {
            clockOf = &s;
            s.played = [this] { return Played(); };
            s.hold = [this](bool on) {
                if (!sink) return;
                if (on)
                    sink->suspend();
                else
                    sink->resume();
            };
            s.held = false;
        }
    }
    // The opposite channel of a balance is attenuated by it, in hundredths
    // of a decibel.
    void ApplyBalance(int16_t* samples, int frames) const {
        const int32_t b = balance.load();
        if (b == 0) return;
        // A balance of 2000 either way leaves a tenth of the amplitude on the opposite channel;
        // the full 10000 mutes it.
        const double gain = b <= -10000 || b >= 10000 ? 0.0 : std::pow(10.0, -double(std::abs(b)) / 2000.0);
        // Samples alternate left and right: a positive balance lowers the left ones at even
        // indexes, a negative one the right ones at odd indexes.
        for (int i = b > 0 ? 0 : 1; i < frames * 2; i += 2)
            samples[i] = int16_t(std::lrint(samples[i] * gain));
    }
    bool Convert(const AVFrame* f, int64_t start) {
        // Kept from frame to frame while the input stays the same, because the resampler carries
        // samples over between calls.
        if (!swr || f->sample_rate != inRate || f->format != inFormat ||
            f->ch_layout.nb_channels != inChannels) {
            swr_free(&swr);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kRate,
                                    const_cast<AVChannelLayout*>(&f->ch_layout), AVSampleFormat(f->format),
                                    f->sample_rate, 0, nullptr) < 0 ||
                swr_init(swr) < 0) {
                // Leaves swr null, so the next frame tries the set-up again.
                swr_free(&swr);
                return false;
            }
            inRate = f->sample_rate;
            inFormat = f->format;
            inChannels = f->ch_layout.nb_channels;
        }
        // An upper bound that includes samples held in the resampler. pending grows by this much
        // and is cut back to the n samples that really came, about 480 for 441 samples at 44100
        // Hz.
        const int room = swr_get_out_samples(swr, f->nb_samples);
        if (room <= 0) return true;
        // If bytes are left from an earlier frame, pendingAt already holds their time and the new
        // samples simply follow them.
        if (pending.isEmpty()) pendingAt = start;
        const qsizetype at = pending.size();
        pending.resize(at + qsizetype(room) * kFrameBytes);
        uint8_t* out = reinterpret_cast<uint8_t*>(pending.data() + at);
        // A conversion error is negative and counts as no samples.
        const int n = std::max(
            swr_convert(swr, &out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples), 0);
        ApplyBalance(reinterpret_cast<int16_t*>(out), n);
        pending.resize(at + qsizetype(n) * kFrameBytes);
        return true;
    }
    bool Receive(Graph::Shared& s, AVFrame* f, int64_t start, int64_t, uint64_t gen) override {
        std::unique_lock l(s.lock);
        // Written up to 300 ms ahead of the clock: with less the sink starves
        // and its position, which the clock follows, crawls.
        if (!s.WaitFor(l, gen, start, prerolled, 3000000, true)) return false;
        if (!triedSink) OpenSink(s);
        if (sink) sink->setVolume(Linear());
        Convert(f, start);
        // Samples prerolled during a pause stay in pending and are written with the next frame
        // after Run. Without a device nothing would take them, so they are dropped.
        if (s.state != GraphState::Running || !device) {
            if (!device) pending.clear();
            return true;
        }
        while (!pending.isEmpty()) {
            // The sink takes only what fits in its buffer. pendingAt moves on by the bytes it
            // took, and the rest is offered again after a short wait.
            const qint64 w = device->write(pending);
            if (w > 0) {
                pending.remove(0, qsizetype(w));
                written += w;
                pendingAt += Units(w);
                writtenEnd = pendingAt;
            }
            if (pending.isEmpty()) break;
            s.cv.wait_for(l, std::chrono::milliseconds(5));
            // The wait released the lock, so the state may have changed. A pause keeps the rest in
            // pending and returns true; a seek, stop or quit returns false, which makes Decode
            // give up the frames left in the packet.
            if (s.quit || gen != s.generation || s.state != GraphState::Running)
                return s.state == GraphState::Paused && gen == s.generation;
        }
        return true;
    }
};

AudioRenderer::AudioRenderer() : m(std::make_unique<Impl>()) {
    AddPin(PinDirection::Input);
}
AudioRenderer::~AudioRenderer() = default;
// Only stores the value. The sink belongs to the streaming thread, which applies it with the next
// frame it receives.
HRESULT AudioRenderer::SetVolume(int32_t attenuation) {
    if (attenuation > 0 || attenuation < -10000) return E_INVALIDARG;
    m->attenuation = attenuation;
    return S_OK;
}
int32_t AudioRenderer::Volume() const {
    return m->attenuation.load();
}

// Defined after both Impl types, since the conversion to FrameSink needs to see their base class.
FrameSink* SinkAccess::Of(Filter* f) {
    if (auto* v = dynamic_cast<VideoRenderer*>(f)) return v->m.get();
    if (auto* a = dynamic_cast<AudioRenderer*>(f)) return a->m.get();
    return nullptr;
}
HRESULT AudioRenderer::SetBalance(int32_t balance) {
    if (balance < -10000 || balance > 10000) return E_INVALIDARG;
    // Applied as samples are converted, so sound already queued keeps the old balance.
    m->balance = balance;
    return S_OK;
}
int32_t AudioRenderer::Balance() const {
    return m->balance.load();
}

// ---------------------------------------------------------------- graph

Graph::Graph() : m_shared(std::make_unique<Shared>()) {}

Graph::~Graph() {
    // The streaming thread uses plain pointers to the filters, so it has to end before they are
    // released.
    StopThread();
    m_filters.clear();
}

HRESULT Graph::AddFilter(std::shared_ptr<Filter> filter, const QString& name) {
    if (!filter) return E_POINTER;
    // Stream gathers its filters once, when the thread starts, so the list must not grow while it
    // runs.
    if (m_shared->state != GraphState::Stopped) return E_FAIL;
    filter->m_name = name;
    filter->m_graph = this;
    m_filters.push_back(std::move(filter));
    return S_OK;
}

HRESULT Graph::RemoveFilter(Filter* filter) {
    const auto it =
        std::find_if(m_filters.begin(), m_filters.end(), [&](auto& f) { return f.get() == filter; });
    if (it == m_filters.end()) return E_INVALIDARG;
    const bool running = m_thread != nullptr;
    // Ends the thread first, because it may be inside the very filter that is about to go.
    if (running) StopThread();
    for (auto& pin : filter->m_pins)
        if (pin->m_connected) {
            // Both ends are cleared, so no remaining pin points into the removed filter.
            pin->m_connected->m_connected = nullptr;
            pin->m_connected = nullptr;
        }
    m_filters.erase(it);
    if (running) StartThread();
    return S_OK;
}

size_t Graph::FilterCount() const {
    return m_filters.size();
}
Filter* Graph::GetFilter(size_t i) const {
    return i < m_filters.size() ? m_filters[i].get() : nullptr;
}

std::shared_ptr<Filter> Graph::Holder(Filter* f) const {
    for (auto& h : m_filters)
        if (h.get() == f) return h;
    return nullptr;
}

HRESULT Graph::RenderFile(const QString& path) {
    if (m_shared->state != GraphState::Stopped) return E_FAIL;
    auto source = std::make_shared<SourceFilter>();
    HRESULT hr = source->Open(path);
    if (LT_FAILED(hr)) return hr;
    AddFilter(source, path);
    int rendered = 0, missed = 0;
    for (unsigned i = 0; i < source->ctx->nb_streams; ++i) {
        AVStream* s = source->ctx->streams[i];
        const AVMediaType kind = s->codecpar->codec_type;
        if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO) {
            // Subtitle and data streams, like streams whose decoder fails to open, make the result
            // S_PARTIAL_RENDER.
            ++missed;
            continue;
        }
        // Cover art is stored as a video stream of one picture; it is passed over without counting
        // as missed.
        if (s->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        auto decoder = std::make_shared<DecoderFilter>();
        if (LT_FAILED(decoder->Open(s))) {
            ++missed;
            continue;
        }
        const uint32_t major = kind == AVMEDIA_TYPE_VIDEO ? kMajorVideo : kMajorAudio;
        // A renderer of the major type already in the graph takes the first
        // stream of it; the rest get default renderers.
        Filter* renderer = nullptr;
        for (auto& f : m_filters) {
            const bool fits = major == kMajorVideo ? dynamic_cast<VideoRenderer*>(f.get()) != nullptr
                                                   : dynamic_cast<AudioRenderer*>(f.get()) != nullptr;
            if (fits && !f->GetPin(0)->m_connected) {
                renderer = f.get();
                break;
            }
        }
        if (!renderer) {
            std::shared_ptr<Filter> made;
            if (major == kMajorVideo)
                made = std::make_shared<VideoRenderer>();
            else
                made = std::make_shared<AudioRenderer>();
            renderer = made.get();
            AddFilter(made, major == kMajorVideo ? QStringLiteral("Video Renderer")
                                                 : QStringLiteral("Audio Renderer"));
        }
        AddFilter(decoder, QString::fromUtf8(decoder->codec->codec->name));
        Pin* out = source->streamPins[i];
        // Each link is kept on both pins: Decode follows it downstream, GetUpstreamFilter goes
        // back up, and RemoveFilter clears both ends.
        out->m_connected = decoder->input;
        decoder->input->m_connected = out;
        out->m_type.major = major;
        // The compressed link carries just the major type; the decoded link below gets the size or
        // sample rate as well.
        decoder->input->m_type = out->m_type;
        Pin* in = renderer->GetPin(0);
        decoder->output->m_connected = in;
        in->m_connected = decoder->output;
        decoder->output->m_type = in->m_type = decoder->OutputType();
        ++rendered;
    }
    if (rendered == 0) return E_FAIL;
    return missed ? S_PARTIAL_RENDER : S_OK;
}

void Graph::StopThread() {
    {
        // Changed under the lock, so the thread cannot miss the notification between its check and
        // its wait.
        std::lock_guard l(m_shared->lock);
        m_shared->quit = true;
        ++m_shared->generation;
        m_shared->cv.notify_all();
    }
    if (m_thread) {
        // Waits without the lock, which the thread needs to see quit and leave. Callers must not
        // hold it either.
        m_thread->wait();
        m_thread.reset();
    }
}

void Graph::StartThread() {
    // With a thread already there, Run and Pause have only to wake it, which their notification
    // did.
    if (m_thread) return;
    m_shared->quit = false;
    m_thread.reset(QThread::create([this] { Stream(); }));
    m_thread->start();
}

HRESULT Graph::Run() {
    std::unique_lock l(m_shared->lock);
    if (m_shared->state == GraphState::Running) return S_OK;
    m_shared->state = GraphState::Running;
    // The clock goes on from the frozen time: paused at 30000000, it reads 3 s again from this
    // moment.
    m_shared->reference.Start(m_shared->pausedAt, Clock::now());
    m_shared->cv.notify_all();
    l.unlock();
    StartThread();
    return S_OK;
}

HRESULT Graph::Pause() {
    std::unique_lock l(m_shared->lock);
    // Taken before the state changes, since StreamTime reads the clock only while running. A
    // second Pause keeps the first value.
    if (m_shared->state == GraphState::Running) m_shared->pausedAt = m_shared->StreamTime();
    m_shared->state = GraphState::Paused;
    m_shared->cv.notify_all();
    l.unlock();
    // From the stopped state this starts the thread too, so that the renderers receive their first
    // samples while paused.
    StartThread();
    return S_OK;
}

HRESULT Graph::Stop() {
    {
        std::lock_guard l(m_shared->lock);
        m_shared->state = GraphState::Stopped;
        m_shared->pausedAt = 0;
        // The next Run or Pause then begins with a seek back to the start position.
        m_shared->seekPending = true;
    }
    // StopThread takes the same lock, so the block above has to release it first.
    StopThread();
    return S_OK;
}

GraphState Graph::GetState() const {
    std::lock_guard l(m_shared->lock);
    return m_shared->state;
}

HRESULT Graph::SetPositions(int64_t start, int64_t stop) {
    if (start < 0) return E_INVALIDARG;
    std::lock_guard l(m_shared->lock);
    m_shared->start = start;
    // A negative stop keeps the limit that was set before.
    if (stop >= 0) m_shared->stop = stop;
    m_shared->seekPending = true;
    // Stream time counts from the new start: after a seek to 60 s, the frame at 60 s is due at 0.
    m_shared->pausedAt = 0;
    m_shared->reference.Start(0, Clock::now());
    // Samples already decoded carry the old number and are refused by WaitFor; seekPending makes
    // Stream take up the new position.
    ++m_shared->generation;
    m_shared->cv.notify_all();
    return S_OK;
}

void Graph::SetSyncSource(bool clock) {
    std::lock_guard l(m_shared->lock);
    m_shared->clock = clock;
    m_shared->cv.notify_all();
}

bool Graph::HasSyncSource() const {
    std::lock_guard l(m_shared->lock);
    return m_shared->clock;
}

HRESULT Graph::SetVolume(int32_t attenuation) {
    // Stays so when the graph has no audio renderer; with several, the result is that of the last
    // one.
    HRESULT hr = E_NOINTERFACE;
    for (auto& f : m_filters)
        if (auto* a = dynamic_cast<AudioRenderer*>(f.get())) hr = a->SetVolume(attenuation);
    return hr;
}

HRESULT Graph::SetBalance(int32_t balance) {
    HRESULT hr = E_NOINTERFACE;
    for (auto& f : m_filters)
        if (auto* a = dynamic_cast<AudioRenderer*>(f.get())) hr = a->SetBalance(balance);
    return hr;
}

void Graph::Stream() {
    SourceFilter* source = nullptr;
    std::vector<DecoderFilter*> byStream;
    std::vector<FrameSink*> sinks;
    for (auto& f : m_filters) {
        if (auto* s = dynamic_cast<SourceFilter*>(f.get())) source = s;
        if (auto* v = dynamic_cast<VideoRenderer*>(f.get()); v && v->GetPin(0)->ConnectedTo())
            sinks.push_back(v->m.get());
        if (auto* a = dynamic_cast<AudioRenderer*>(f.get()); a && a->GetPin(0)->ConnectedTo())
            sinks.push_back(a->m.get());
    }
    if (!source) return;
    // Streams without a connected decoder stay null here, and their packets are read and dropped.
    byStream.assign(source->ctx->nb_streams, nullptr);
    for (unsigned i = 0; i < source->ctx->nb_streams; ++i) {
        Pin* to = source->streamPins[i]->ConnectedTo();
        if (to) byStream[i] = dynamic_cast<DecoderFilter*>(to->GetFilter());
    }
    const int64_t origin = source->Origin();
    AVPacket* packet = av_packet_alloc();
    Shared& s = *m_shared;
    bool ended = false;
    std::vector<bool> past(byStream.size(), false);
    uint64_t gen = 0;
    int64_t start = 0, stop = -1;
    for (;;) {
        {
            // Held only for these checks: reading and decoding run without it, and the renderers
            // take it themselves in Receive.
            std::unique_lock l(s.lock);
            if (s.quit) break;
            if (s.seekPending) {
                s.seekPending = false;
                // Copied under the lock together with the positions, so the number and the range
                // belong to the same request. A seek that arrives during the work below sets
                // seekPending again and is handled on the next pass.
                gen = s.generation;
                start = s.start;
                stop = s.stop;
                s.renderers = int(sinks.size());
                // Goes with the Reset of every sink below, which clears the flags this counter is
                // built from.
                s.prerolled = 0;
                l.unlock();
                // Back to file time in microseconds: start 10000000 plus an origin of 14000000
                // gives 2400000. As this is also the upper limit, the seek does not land after
                // start.
                const int64_t target = av_rescale_q(start + origin, kUnits, AV_TIME_BASE_Q);
                avformat_seek_file(source->ctx, -1, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD);
                // After the seek and before the next read, so that no frame of the old position is
                // left to mix with the new ones.
                for (DecoderFilter* d : byStream)
                    if (d) d->Flush();
                for (FrameSink* k : sinks) k->Reset();
                std::fill(past.begin(), past.end(), false);
                ended = false;
                continue;
            }
            if (ended) {
                // The thread stays alive at the end, so a later seek plays on without starting
                // another.
                s.cv.wait(l, [&] { return s.quit || s.seekPending; });
                continue;
            }
        }
        if (av_read_frame(source->ctx, packet) < 0) {
            // At the end of the file or on a read error, a null packet makes each decoder give up
            // the frames it still holds.
            for (size_t i = 0; i < byStream.size(); ++i) {
                bool p = false;
                if (byStream[i]) byStream[i]->Decode(s, nullptr, origin, start, stop, gen, p);
            }
            ended = true;
            continue;
        }
        const unsigned index = unsigned(packet->stream_index);
        // Some formats add streams while being read, so an index can lie beyond byStream.
        if (index < byStream.size() && byStream[index] && !past[index]) {
            bool p = false;
            byStream[index]->Decode(s, packet, origin, start, stop, gen, p);
            if (p) past[index] = true;
            bool all = true;
            for (size_t i = 0; i < byStream.size(); ++i)
                if (byStream[i] && !past[i]) all = false;
            // Every decoded stream has passed stop, so the rest of the file need not be read.
            if (all) ended = true;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Done here, on the thread that opened the audio sinks.
    for (FrameSink* k : sinks) k->Release();
}

// ---------------------------------------------------------------- queries

HRESULT FindRendererByMajorType(Graph* graph, uint32_t major, Filter** out) {
    if (!graph) return E_NOINTERFACE;
    if (!major || !out) return E_POINTER;
    for (size_t i = 0; i < graph->FilterCount(); ++i) {
        Filter* f = graph->GetFilter(i);
        uint32_t in = 0, outs = 0;
        CountPins(f, &in, &outs);
        // A renderer is recognised by its pins, one input and no output, which rules out sources
        // and decoders.
        if (in != 1 || outs != 0) continue;
        Pin* pin = nullptr;
        // The type of an unconnected pin says nothing about a stream in use, so such renderers are
        // passed over.
        if (LT_FAILED(GetFirstInputPin(f, &pin)) || !pin->ConnectedTo()) continue;
        if (pin->ConnectionType().major == major) {
            *out = f;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT FindVideoRenderer(Graph* graph, Filter** out) {
    return FindRendererByMajorType(graph, kMajorVideo, out);
}
HRESULT FindAudioRenderer(Graph* graph, Filter** out) {
    return FindRendererByMajorType(graph, kMajorAudio, out);
}

HRESULT CountPins(Filter* filter, uint32_t* inputs, uint32_t* outputs) {
    if (!filter || !inputs || !outputs) return E_POINTER;
    *inputs = *outputs = 0;
    for (size_t i = 0; i < filter->PinCount(); ++i)
        ++(filter->GetPin(i)->Direction() == PinDirection::Input ? *inputs : *outputs);
    return S_OK;
}

HRESULT GetFirstInputPin(Filter* filter, Pin** out) {
    if (!filter || !out) return E_POINTER;
    for (size_t i = 0; i < filter->PinCount(); ++i)
        if (filter->GetPin(i)->Direction() == PinDirection::Input) {
            *out = filter->GetPin(i);
            return S_OK;
        }
    return E_FAIL;
}

// Takes the first pin, in the order they were added, whose direction and link state both match; on
// failure out is left unchanged.
static HRESULT FindPin(Filter* filter, PinDirection direction, bool connected, Pin** out) {
    if (!filter || !out) return E_POINTER;
    for (size_t i = 0; i < filter->PinCount(); ++i) {
        Pin* p = filter->GetPin(i);
        if (p->Direction() == direction && (p->ConnectedTo() != nullptr) == connected) {
            *out = p;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT GetConnectedPin(Filter* filter, PinDirection direction, Pin** out) {
    return FindPin(filter, direction, true, out);
}

HRESULT GetUnconnectedPin(Filter* filter, PinDirection direction, Pin** out) {
    return FindPin(filter, direction, false, out);
}

HRESULT GetUpstreamFilter(Filter* filter, Filter** out) {
    if (!filter || !out) return E_POINTER;
    Pin* in = nullptr;
    HRESULT hr = GetConnectedPin(filter, PinDirection::Input, &in);
    if (LT_FAILED(hr)) return hr;
    // Follows the first connected input only: from a renderer this leads to its decoder, and from
    // a decoder to the source.
    Filter* up = in->ConnectedTo()->GetFilter();
    if (!up) return E_FAIL;
    *out = up;
    return S_OK;
}

// ---------------------------------------------------------------- scaler

FrameScaler::~FrameScaler() {
    sws_freeContext(m_ctx);
}

HRESULT FrameScaler::Scale(const VideoSample& sample, int sx, int sy, int sw, int sh, uint8_t* dst,
                           int dstStride, int dw, int dh) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(sample.pixelFormat));
    if (!desc || !dst || !sample.planes || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || sx < 0 || sy < 0 ||
        sx + sw > sample.width || sy + sh > sample.height)
        return E_INVALIDARG;
    // The crop starts on a chroma sample.
    const int ax = sx & ~((1 << desc->log2_chroma_w) - 1);
    const int ay = sy & ~((1 << desc->log2_chroma_h) - 1);
    // The size grows by what the start moved back, so the far edge stays in place: in 4:2:0, sx 5
    // with sw 10 becomes 4 with 11.
    sw += sx - ax;
    sh += sy - ay;
    // Bytes from one sample to the next in each plane; NV12 has 1 for luma and 2 for its
    // interleaved chroma.
    int steps[4] = {};
    av_image_fill_max_pixsteps(steps, nullptr, desc);
    const uint8_t* planes[4] = {};
    for (int i = 0; i < 4 && sample.planes[i]; ++i) {
        // Planar RGB has full-size planes 1 and 2, and an alpha plane is full size too, so those
        // are not shifted.
        const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int x = chroma ? ax >> desc->log2_chroma_w : ax;
        const int y = chroma ? ay >> desc->log2_chroma_h : ay;
        // For NV12 cropped at column 4 and row 6, the chroma pointer moves 3 rows and 2 samples of
        // 2 bytes.
        planes[i] = sample.planes[i] + ptrdiff_t(y) * sample.strides[i] + ptrdiff_t(x) * steps[i];
    }
    m_ctx = sws_getCachedContext(m_ctx, sw, sh, AVPixelFormat(sample.pixelFormat), dw, dh, AV_PIX_FMT_BGRA,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_ctx) return E_FAIL;
    uint8_t* out[4] = {dst, nullptr, nullptr, nullptr};
    const int outStride[4] = {dstStride, 0, 0, 0};
    sws_scale(m_ctx, planes, sample.strides, 0, sh, out, outStride);
    return S_OK;
}

}  // namespace lt::media
