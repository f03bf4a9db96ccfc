// CAudioItemPaint: a page's background audio. Draws nothing; counts frames
// while playing and restarts the audio each time its play length has passed.
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "DrawLock.h"
#include "IRBase.h"
#include "Modules.h"
#include "itempaint/AudioPlayer.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/PrjNode.h"

using lt::ComPtr;

namespace {

std::atomic<AudioPlayerFactory> g_playerFactory{MakeModuleAudioPlayer};

class CAudioItemPaint final : public lt::CUnknownImpl<CAudioItemPaint, IAudioItemPaint, IInstantNotify> {
public:
    // Takes ownership of player, which is freed here if opening fails. An audio without a file
    // source is still opened, with an empty path.
    HRESULT Init(IAudio* audio, float frameInterval, const QString& basePath, CAudioPlayer* player) {
        m_audio = ComPtr<IAudio>(audio);
        ComPtr<IFileSource> source;
        QString path;
        if (LT_SUCCEEDED(audio->GetFileSource(source.Put())) && source) path = source->GetFullPath(basePath);
        m_frameInterval = frameInterval;
        m_basePath = basePath;
        m_player.reset(player);
        const HRESULT hr =
            m_player->Open({path, audio->GetInOffset(), audio->GetPlayLength(), audio->GetVolume()});
        if (LT_FAILED(hr)) {
            m_player.reset();
            return hr;
        }
        m_audioFrames = lt::MsToFrames(audio->GetPlayLength(), frameInterval);
        return hr;
    }

    HRESULT Play() override { return Switch(kRenderPlaying, &CAudioPlayer::Start); }
    HRESULT Pause() override { return Switch(kRenderPaused, &CAudioPlayer::Pause); }
    HRESULT Stop() override { return Switch(kRenderStopped, &CAudioPlayer::Stop); }
    // Restarts the audio once the counted frames reach the play length. With m_audioFrames at 250,
    // counts 0 to 249 return early; 250 resets the count and restarts. The lock ends before
    // Restart, so frame counting on another thread does not wait for the player. The result of
    // Restart is not passed on.
    HRESULT RefreshContent() override {
        {
            std::lock_guard lock(m_lock);
            if (m_frameCount < m_audioFrames) return S_OK;
            m_frameCount = 0;
        }
        Restart();
        return S_OK;
    }
    HRESULT PrepareFrame() override { return S_OK; }
    HRESULT Render(uint32_t) override { return CountFrame(); }
    HRESULT SkipFrame() override { return CountFrame(); }
    HRESULT SetCallBacker(IRenderCallBacker*) override { return lt::E_NOIMPLEMENT; }
    HRESULT GetCallBacker(IRenderCallBacker**) override { return lt::E_NOIMPLEMENT; }
    HRESULT GetRuntimeValue(IPrjNode*, const char16_t*, void*, int32_t) override { return lt::E_NOIMPLEMENT; }
    // After Close there is no player, so this and the state changes answer S_FALSE.
    HRESULT Restart() override { return m_player ? m_player->Restart() : S_FALSE; }
    HRESULT Close() override {
        m_player.reset();
        m_audio = nullptr;
        return S_OK;
    }
    // Reacts to the property "Volume" alone and reads the new value from the audio object, not
    // from the notification.
    HRESULT Notify(IPrjNode*, const char16_t* name) override {
        if (!m_audio || !m_player || !name || QString::fromUtf16(name) != u"Volume") return S_FALSE;
        return m_player->SetVolume(m_audio->GetVolume());
    }

    // IRender is not in the base's interface list, so it is answered here, through the same
    // object.
    bool QueryExtra(REFIID iid, void** out) {
        if (iid != IID_IRender) return false;
        *out = static_cast<IRender*>(this);
        return true;
    }

private:
    friend class lt::CUnknownImpl<CAudioItemPaint, IAudioItemPaint, IInstantNotify>;
    ~CAudioItemPaint() override = default;

    // The exchange lets one of several simultaneous calls for the same state through; the others
    // get S_FALSE and the player is not called twice.
    HRESULT Switch(int32_t state, HRESULT (CAudioPlayer::*op)()) {
        if (m_playState.exchange(state) == state) return S_FALSE;
        return m_player ? (m_player.get()->*op)() : S_FALSE;
    }
    // Rendered and skipped frames both count, so the count follows elapsed frames even when
    // drawing falls behind. Outside the playing state it stands still.
    HRESULT CountFrame() {
        std::lock_guard lock(m_lock);
        if (m_playState.load() == kRenderPlaying) ++m_frameCount;
        return S_OK;
    }

    ComPtr<IAudio> m_audio;
    QString m_basePath;
    float m_frameInterval = 40.0f;
    // Starts as paused, so a Pause before the first Play returns S_FALSE without reaching the
    // player.
    std::atomic<int32_t> m_playState{kRenderPaused};
    int32_t m_frameCount = 0;
    int32_t m_audioFrames = 0;
    std::unique_ptr<CAudioPlayer> m_player;
    std::mutex m_lock;  // the frame count
};

}  // namespace

CAudioPlayer::~CAudioPlayer() = default;

// The check comes before OpenFile, so with media players disabled no implementation touches the
// file.
HRESULT CAudioPlayer::Open(const SAudioPlayParam& param) {
    if (!MediaPlayersEnabled()) return E_FAIL;
    return OpenFile(param);
}

// Returns the previous factory so that a caller can put it back. Items already created keep their
// players.
AudioPlayerFactory SetAudioPlayerFactory(AudioPlayerFactory factory) {
    return g_playerFactory.exchange(factory);
}

HRESULT CreateAudioItemPaint(IAudioItemPaint** out, IAudio* audio, float frameInterval, int32_t, int32_t,
                             const QString& basePath, int32_t, IRenderCallBacker*) {
    if (!out || !audio) return lt::E_PARAM;
    *out = nullptr;
    try {
        // Loaded once, so the factory called and the one compared for the error code are the same
        // even if it is exchanged meanwhile.
        const AudioPlayerFactory factory = g_playerFactory.load();
        CAudioPlayer* player = factory ? factory() : nullptr;
        // Without the media module the audio fails to open as its file would.
        if (!player) return factory == MakeModuleAudioPlayer ? lt::E_OPENFILE : lt::E_NOIMPLEMENT;
        // Adopt takes over the new object's first reference, so a failed Init destroys it; on
        // success QueryInterface gives the caller a reference of its own.
        auto paint = ComPtr<CAudioItemPaint>::Adopt(new CAudioItemPaint);
        const HRESULT hr = paint->Init(audio, frameInterval, basePath, player);
        if (LT_FAILED(hr)) return hr;
        return paint->QueryInterface(IID_IAudioItemPaint, reinterpret_cast<void**>(out));
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
