// CVideoRender: a video item (kind 3). Frames of its player arrive on the
// graph's streaming thread and are scaled straight into the locked texture,
// cropped to the show region and letterboxed when the aspect is kept. In
// frame-exact mode (not real-time) presenter and render thread wait for
// each other so every frame is drawn exactly once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "IRBase.h"
#include "VideoPlayer.h"
#include "ltplatform/media/FrameScaler.h"
#include "showmodel/ItemKinds.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

// The stop event of the waits: set by Stop, cleared by Play.
class StopEvent {
public:
    // The flag stays set until Reset, so a thread that starts to wait after Set still sees it at
    // once.
    void Set() {
        std::lock_guard l(m_lock);
        m_set = true;
        m_cv.notify_all();
    }
    void Reset() {
        std::lock_guard l(m_lock);
        m_set = false;
    }
    // True when set (within 1 ms).
    bool Wait1ms() {
        std::unique_lock l(m_lock);
        // The predicate is tested before sleeping and after each wake-up, so a Set that came
        // earlier is not missed and a spurious wake-up does not count as one.
        return m_cv.wait_for(l, std::chrono::milliseconds(1), [&] { return m_set; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_set = false;
};

// m_lock guards what Copy reads while another thread may change it: m_draw and the show settings.
// The frame clock goes through atomics instead, because each side polls it while waiting and must
// not hold a lock the other needs.
class CVideoRender final : public CIRBase, public IVMRPresent {
public:
    CVideoRender() {
        // Filled by the presenter from any thread, so lockable.
        m_textureUsage = 0;
        m_textureFormat = Format::X8R8G8B8;
        m_texturePool = Pool::Default;
        SetRecordable(1);
    }

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override {
        if (!item || item->GetKind() != ITEM_VIDEO) return lt::E_PARAM;
        HRESULT hr = CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1,
                                     basePath, reserved2);
        if (LT_FAILED(hr)) return hr;
        hr = item->QueryInterface(IID_IVideo, m_video.PutVoid());
        if (LT_FAILED(hr)) return hr;
        m_draw = QRect(0, 0, rect.width(), rect.height());
        m_contentWidth = std::max(rect.width(), 1);
        m_contentHeight = std::max(rect.height(), 1);
        SetTextureSize();
        ComPtr<IFileSource> source;
        if (LT_SUCCEEDED(m_video->GetFileSource(source.Put())) && source)
            m_info.path = source->GetFullPath(basePath);
        // Backslashes become forward slashes, the separator Qt uses on every platform.
        m_info.path.replace(u'\\', u'/');
        m_info.mute = 0;
        m_info.volume = m_video->GetVolume();
        if (m_video->GetIsSetPlayLen()) {
            m_info.inOffset = m_video->GetInOffset();
            m_info.playLength = m_video->GetPlayLength();
        } else {
            m_info.inOffset = 0;
            m_info.playLength = m_video->GetLength();
        }
        m_totalFrames = lt::MsToFrames(item->GetDuration(), frameInterval);
        // Must come before Open and Cue: from then on Present may run Copy, which reads these
        // settings.
        CopyShowSettings(m_video.Get());
        m_player = std::make_unique<CVideoPlayer>();
        // CVideoVMRPlayer keeps the pointers it is given, so m_info and this renderer must outlive
        // the player.
        hr = m_player->Open(&m_info, this);
        if (LT_FAILED(hr)) return hr;
        m_player->Cue();
        m_player->SetVolume(m_info.volume);
        return hr;
    }

    HRESULT Load() override { return S_OK; }

    HRESULT Play() override {
        if (Playing()) return S_FALSE;
        // Cleared before the player runs; with the event still set from an earlier Stop, the first
        // wait of either thread would end in E_FAIL.
        m_stop.Reset();
        const HRESULT hr = CIRBase::Play();
        if (LT_FAILED(hr)) return hr;
        return m_player ? m_player->Run() : S_FALSE;
    }
    HRESULT Pause() override {
        if (m_playState == kRenderPaused) return S_FALSE;
        CIRBase::Pause();
        return m_player ? m_player->Pause() : S_OK;
    }
    HRESULT Stop() override {
        if (m_playState == kRenderStopped) return S_FALSE;
        // Set first, so that a thread waiting in Present or PrepareFrame leaves its loop before
        // the player is asked to stop.
        m_stop.Set();
        CIRBase::Stop();
        return m_player ? m_player->Stop() : S_OK;
    }

    HRESULT PrepareFrame() override {
        if (!RealTime()) {
            // While a restart is pending, m_presented may still hold the position of the old run,
            // so it is not compared. The render thread goes on only when Present has cleared the
            // flag.
            if (m_restartPending.load()) {
                while (m_restartPending.load())
                    if (m_stop.Wait1ms()) return E_FAIL;
            } else {
                // Waits until the frame for this render time has been presented.
                for (int i = 0;; ++i) {
                    const double t = double(m_frameCounter.load()) * m_frameInterval;
                    // Half a frame of slack absorbs rounding in the time stamps. At 40 ms per
                    // frame, counter 1 gives t = 40, which passes once a frame at 20 ms or later
                    // has been presented.
                    if (t <= m_presented.load() + 0.5 * m_frameInterval) break;
                    if (m_stop.Wait1ms()) return E_FAIL;
                    // Near the end the file may have no frame left for this time, so the wait
                    // gives up after 500 rounds, with a tolerance that grows. With a play length
                    // of 10000 ms, t = 9840 passes at once (10040 > 10000), t = 9500 only after
                    // 2000 rounds (10500 > 10000), and t = 5000 waits until a frame or a stop
                    // comes.
                    if (i > 500 && m_restartPending.load() == 0) {
                        const double tolerance = i <= 1000 ? 200 : i <= 2000 ? 400 : 1000;
                        if (t + tolerance > m_info.playLength) break;
                    }
                }
            }
        }
        return CIRBase::PrepareFrame();
    }

    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override {
        // Without a rect the last one stays in use for the aspect calculation in Copy.
        if (rect) {
            std::lock_guard l(m_lock);
            m_draw = *rect;
        }
        const HRESULT hr = CIRBase::RenderRect(rect, list, flags);
        // At the end of the item the counter starts again at 0; the video itself is rewound only
        // when m_reserved1 is set. A total of 0 frames turns this off.
        if (m_totalFrames > 0 && m_frameCounter.load() >= m_totalFrames) {
            m_frameCounter.store(0);
            if (m_player && m_reserved1) {
                // Raised before the seek: a presenter waiting with a late frame, say 9960 ms,
                // would never see the counter get there now that it is back at 0. The flag makes
                // it drop the frame and free the streaming thread.
                m_restartPending.store(1);
                m_player->SeekTo(0);
            }
        }
        return hr;
    }

    HRESULT Close() override {
        // The waits are ended first and the player is destroyed before the base closes, so that
        // the frame source is gone when the base and the item are let go.
        m_stop.Set();
        if (m_player) m_player->Stop();
        m_player.reset();
        CIRBase::Close();
        m_video = nullptr;
        return S_OK;
    }

    HRESULT GetItem(IItem** item) override {
        if (!item) return lt::E_PARAM;
        // After Close there is no item any more. On success the caller receives its own reference
        // and has to release it.
        if (!m_video) return E_FAIL;
        return m_video->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
    }

    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override {
        const HRESULT base = CIRBase::OnPropertyChanged(changed, name);
        // S_FALSE means the base did not handle the property; any other result, success or
        // failure, is final.
        if (base != S_FALSE) return base;
        ComPtr<IVideo> from;
        const HRESULT hr = changed->QueryInterface(IID_IVideo, from.PutVoid());
        if (LT_FAILED(hr)) return hr;
        const QString n = QString::fromUtf16(name);
        if (n == u"Volume") {
            m_video->SetVolume(from->GetVolume());
            if (m_player) m_player->SetVolume(from->GetVolume());
        } else if (n == u"ReserveAS") {
            // Copy reads these values on the streaming thread, so a frame sees either the old
            // settings or the new ones, not a mix.
            std::lock_guard l(m_lock);
            m_video->SetReserveAS(from->GetReserveAS());
            m_reserveAS = from->GetReserveAS();
        } else if (n == u"IsSetShowRegion") {
            std::lock_guard l(m_lock);
            m_video->SetIsSetShowRegion(from->GetIsSetShowRegion());
            m_video->SetShowX(from->GetShowX());
            m_video->SetShowY(from->GetShowY());
            m_video->SetShowWidth(from->GetShowWidth());
            m_video->SetShowHeight(from->GetShowHeight());
            CopyShowSettings(from.Get());
        }
        return hr;
    }

    // Seeks to a frame; refused in frame-exact mode.
    HRESULT SetPosition(int32_t frame) override {
        if (!m_player) return lt::E_NULLPOINT;
        if (!RealTime()) return lt::E_NOIMPLEMENT;
        // The frame number becomes milliseconds: frame 75 at 40 ms seeks to 3000. The counter
        // follows only when the seek succeeded, so both stay in step.
        const HRESULT hr = m_player->SeekTo(int32_t(m_frameInterval * float(frame)));
        if (LT_SUCCEEDED(hr)) m_frameCounter.store(frame);
        return hr;
    }

    int32_t IsRealTime() override { return m_reserved2; }

    HRESULT Present(const void* graphAlive, const lt::media::VideoSample* sample) override {
        if (!graphAlive) return S_OK;
        if (!sample || !sample->planes) return E_POINTER;
        const double startMs = double(sample->start) / double(lt::media::kUnitsPerMs);
        bool restarts = false;
        if (!RealTime()) {
            if (m_restartPending.load()) {
                // A frame from the first half second is taken as the start of the new run. A later
                // one is still copied but leaves the restart pending.
                restarts = startMs < 500;
            } else {
                // Holds the frame back until the render thread has reached its time: at 40 ms per
                // frame, the frame at 80 ms waits for counter 2. This keeps the decoder from
                // overwriting a picture not yet drawn.
                while (double(m_frameCounter.load()) * m_frameInterval < startMs) {
                    if (m_stop.Wait1ms()) return E_FAIL;
                    // A seek came in: this frame belongs to the old run.
                    if (m_restartPending.load()) return S_OK;
                }
            }
        }
        if (m_playState == kRenderStopped) return S_OK;
        const HRESULT hr = Copy(*sample);
        if (!RealTime()) {
            // Only now may the render thread draw the frame; a frame that
            // could not be copied leaves the previous picture.
            m_presented.store(startMs);
            // Cleared after m_presented is written; the other way round, the render thread could
            // compare its time with the last position of the old run and go on too early.
            if (restarts) m_restartPending.store(0);
        }
        return hr;
    }

private:
    HRESULT Copy(const lt::media::VideoSample& frame) {
        const lt::media::VideoSample* sample = &frame;
        std::lock_guard l(m_lock);
        HRESULT hr = CreateTexture();
        if (LT_FAILED(hr)) return hr;
        const int W = sample->width, H = sample->height;
        int left = 0, top = 0, right = W, bottom = H;
        // The region is clipped to the frame: x = -10 with width 100 leaves columns 0 to 90. An
        // axis with nothing left, such as x = 2000 in a frame 1920 wide, falls back to its full
        // extent.
        if (m_showRegion) {
            left = std::max(m_showX, 0);
            top = std::max(m_showY, 0);
            right = std::min(m_showX + m_showW, W);
            bottom = std::min(m_showY + m_showH, H);
            if (right <= left) left = 0, right = W;
            if (bottom <= top) top = 0, bottom = H;
        }
        const int TW = m_contentWidth, TH = m_contentHeight;
        int x0 = 0, x1 = TW, y0 = 0, y1 = TH;
        const double w = m_draw.width(), h = m_draw.height();
        if (m_reserveAS && w > 0 && h > 0) {
            const double s = double(right - left) / double(bottom - top), t = w / h;
            double a0 = 0, a1 = w, b0 = 0, b1 = h;
            // A source wider than the target gets bars above and below, otherwise left and right.
            // For 1920x1080 in 400x400, d = (400 - 225) / 2 = 87.5, so the picture runs from row
            // 88 to row 313.
            if (s > t) {
                const double d = (h - w / s) * 0.5;
                b0 = double(lt::RoundHalfAway(d));
                b1 = double(lt::RoundHalfAway(h - d));
            } else {
                const double d = (w - s * h) * 0.5;
                a0 = double(lt::RoundHalfAway(d));
                a1 = double(lt::RoundHalfAway(w - d));
            }
            // The bars were computed in units of the draw rect; here they are scaled to the
            // content size of the texture, which may differ.
            x0 = int(lt::RoundHalfAway(TW * a0 / w));
            x1 = int(lt::RoundHalfAway(TW * a1 / w));
            y0 = int(lt::RoundHalfAway(TH * b0 / h));
            y1 = int(lt::RoundHalfAway(TH * b1 / h));
            // Bars thinner than 3 texels are dropped and the picture is stretched over the whole
            // axis.
            if (x0 < 3 || x1 <= x0) x0 = 0, x1 = TW;
            if (y0 < 3 || y1 <= y0) y0 = 0, y1 = TH;
        }
        LockedRect lr;
        hr = m_texture->LockRect(0, &lr, nullptr, 0);
        if (LT_FAILED(hr)) return hr;
        auto* bits = static_cast<uint8_t*>(lr.bits);
        // Opaque black goes over the whole texture before scaling, so no rest of an earlier
        // picture shows in the bars. Without bars the picture covers the content area and the fill
        // is saved.
        if (x0 || y0)
            for (int y = 0; y < m_textureHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * lr.pitch);
                std::fill(row, row + m_textureWidth, 0xFF000000u);
            }
        hr = m_scaler.Scale(*sample, left, top, right - left, bottom - top,
                            bits + size_t(y0) * lr.pitch + size_t(x0) * 4, int(lr.pitch), x1 - x0, y1 - y0);
        // Unlocked whether or not the scaling worked; only its result decides about the
        // coordinates below.
        m_texture->UnlockRect(0);
        if (LT_SUCCEEDED(hr)) {
            // The texture may be larger than the content, so only this fraction of it is to be
            // drawn.
            m_u1 = float(TW) / float(m_textureWidth);
            m_v1 = float(TH) / float(m_textureHeight);
        }
        return hr;
    }

    // Private, so the object cannot live on the stack or be deleted through this type.
    ~CVideoRender() override = default;
    bool RealTime() const { return m_reserved2 != 0; }
    void CopyShowSettings(IVideo* v) {
        m_reserveAS = v->GetReserveAS();
        m_showRegion = v->GetIsSetShowRegion();
        m_showX = v->GetShowX();
        m_showY = v->GetShowY();
        m_showW = v->GetShowWidth();
        m_showH = v->GetShowHeight();
    }

    ComPtr<IVideo> m_video;
    SVideoPlayInfo m_info;
    int32_t m_totalFrames = 0;
    std::unique_ptr<CVideoPlayer> m_player;
    std::mutex m_lock;
    StopEvent m_stop;
    // Start time in milliseconds of the last presented frame, written in frame-exact mode only.
    std::atomic<double> m_presented{0};
    // Starts at 1, so the first PrepareFrame in frame-exact mode waits for the first frame of the
    // video.
    std::atomic<int32_t> m_restartPending{1};
    QRect m_draw;
    lt::media::FrameScaler m_scaler;
    int32_t m_reserveAS = 0, m_showRegion = 0, m_showX = 0, m_showY = 0, m_showW = 0, m_showH = 0;
};

}  // namespace

CIRBase* MakeVideoRender() {
    return new CVideoRender;
}
