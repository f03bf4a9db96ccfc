// The background-audio player over the media graph: the file's default
// renderers, the play window from the in-offset and play length, the level
// curve for the volume. Stop pauses so the sound keeps its position.
#include "itempaint/AudioPlayer.h"

#include "VideoPlayer.h"

using lt::media::kUnitsPerMs;

namespace {

class CAudioDSPlayer final : public CDSPlayer {
public:
    ~CAudioDSPlayer() override { CDSPlayer::Close(); }
    HRESULT Open() override {
        m_graph = std::make_unique<lt::media::Graph>();
        const HRESULT hr = m_graph->RenderFile(path);
        if (LT_FAILED(hr)) return hr;
        SetVolume(VolumeToAttenuation(volume));
        Cue();
        return hr;
    }
    HRESULT GetRange(int64_t* start, int64_t* stop) override {
        const int64_t in = int64_t(inOffset) * kUnitsPerMs;
        if (start) *start = in;
        // A play length of 0 plays to the end of the file.
        if (stop) *stop = playLength > 0 ? in + int64_t(playLength) * kUnitsPerMs : INT64_MAX / 2;
        return S_OK;
    }
    QString path;
    int32_t inOffset = 0, playLength = 0;
    float volume = 1.0f;
};

class CMediaAudioPlayer final : public CAudioPlayer {
public:
    HRESULT Start() override { return m_player.Run(); }
    HRESULT Pause() override { return m_player.Pause(); }
    HRESULT Stop() override { return m_player.Pause(); }
    HRESULT SetVolume(float volume) override { return m_player.SetVolume(VolumeToAttenuation(volume)); }
    HRESULT Restart() override { return m_player.SeekTo(0); }

protected:
    HRESULT OpenFile(const SAudioPlayParam& param) override {
        m_player.path = param.path;
        m_player.inOffset = param.inOffset;
        m_player.playLength = param.playLength;
        m_player.volume = param.volume;
        return m_player.Open();
    }

private:
    CAudioDSPlayer m_player;
};

}  // namespace

CAudioPlayer* MakeMediaAudioPlayer() {
    return new CMediaAudioPlayer;
}
