/*
 * Plays a video file through a filter graph and hands its frames to a presenter. The outer player
 * checks its arguments, creates the inner one in Open and forwards the controls to it, turning
 * linear volume into attenuation. The inner player builds the graph and supplies the play range,
 * which the base class uses for rewinding and seeking. Open must come first: before it Cue fails,
 * while the other controls do nothing and report success.
 */
#include "VideoPlayer.h"

#include <cmath>

using lt::media::Filter;
using lt::media::Graph;
using lt::media::GraphState;
using lt::media::kUnitsPerMs;

namespace {
// A play length of 0 plays to the end of the file.
constexpr int64_t kToTheEnd = INT64_MAX / 2;
}  // namespace

// Interpolates linearly between the table points: 0.5 lies 4/9 of the way from 0.1 to 1.0, giving
// -3000 + 4/9 * 3000, rounded to -1667. The negated test also sends NaN to silence.
int32_t VolumeToAttenuation(float v) {
    if (!(v > 0.0f)) return -10000;
    if (v >= 1.0f) return 0;
    static constexpr double kLevel[] = {0.0, 0.05, 0.1, 1.0};
    static constexpr double kAtt[] = {-10000, -4000, -3000, 0};
    size_t hi = 1;
    while (hi < 3 && kLevel[hi] < v) ++hi;
    const double f = (v - kLevel[hi - 1]) / (kLevel[hi] - kLevel[hi - 1]);
    return int32_t(std::round(kAtt[hi - 1] + f * (kAtt[hi] - kAtt[hi - 1])));
}

CDSPlayer::~CDSPlayer() = default;

HRESULT CDSPlayer::Close() {
    Stop();
    m_graph.reset();
    return S_OK;
}

HRESULT CDSPlayer::Cue() {
    if (!m_graph) return E_FAIL;
    // Positions are set before pausing, so the graph is cued at the start of the play range.
    Rewind();
    return m_graph->Pause();
}

HRESULT CDSPlayer::Run() {
    if (m_graph) m_graph->Run();
    return S_OK;
}

HRESULT CDSPlayer::Pause() {
    return m_graph ? m_graph->Pause() : S_OK;
}

HRESULT CDSPlayer::Stop() {
    return m_graph ? m_graph->Stop() : S_FALSE;
}

HRESULT CDSPlayer::Rewind() {
    if (!m_graph) return E_FAIL;
    int64_t start = 0, stop = 0;
    GetRange(&start, &stop);
    return m_graph->SetPositions(start, stop);
}

HRESULT CDSPlayer::SeekTo(int32_t ms) {
    if (!m_graph) return S_OK;
    int64_t start = 0, stop = 0;
    GetRange(&start, &stop);
    // ms counts from the in point, not from the start of the file. With an in offset of 2000 and a
    // play length of 5000, seeking to 1000 lands at 3000 ms in the file, and 9000 is held at the
    // end, 7000.
    const int64_t target = std::min(int64_t(ms) * kUnitsPerMs + start, stop);
    // A running graph is paused while its position changes and then resumed; one that was not
    // running is not started.
    const bool running = m_graph->GetState() == GraphState::Running;
    if (running) m_graph->Pause();
    const HRESULT hr = m_graph->SetPositions(target, -1);
    if (running) m_graph->Run();
    return hr;
}

HRESULT CDSPlayer::SetVolume(int32_t attenuation) {
    return m_graph ? m_graph->SetVolume(attenuation) : S_OK;
}

HRESULT CDSPlayer::SetBalance(int32_t balance) {
    return m_graph ? m_graph->SetBalance(balance) : S_OK;
}

CVideoVMRPlayer::~CVideoVMRPlayer() {
    // The graph's renderer has this object as its presenter, so the graph is stopped and destroyed
    // here, while the object's own members still exist.
    CDSPlayer::Close();
}

HRESULT CVideoVMRPlayer::GetRange(int64_t* start, int64_t* stop) {
    const int64_t in = int64_t(m_info->inOffset) * kUnitsPerMs;
    if (start) *start = in;
    if (stop) *stop = m_info->playLength > 0 ? in + int64_t(m_info->playLength) * kUnitsPerMs : kToTheEnd;
    return S_OK;
}

HRESULT CVideoVMRPlayer::Open() {
    m_graph = std::make_unique<Graph>();
    auto renderer = std::make_shared<lt::media::VideoRenderer>();
    // The renderer gets its presenter and joins the graph before RenderFile builds the rest of the
    // chain.
    renderer->SetPresenter(this);
    m_graph->AddFilter(renderer, QStringLiteral("VMR-9"));
    HRESULT hr = m_graph->RenderFile(m_info->path);
    if (LT_FAILED(hr)) return hr;
    Filter* video = nullptr;
    if (LT_FAILED(lt::media::FindVideoRenderer(m_graph.get(), &video))) return E_NOVIDEOSTREAM;
    if (!m_realTime) {
        // Frame-exact playback runs silent: the audio branch goes, up to
        // the first filter the video chain shares.
        Filter* audio = nullptr;
        if (LT_SUCCEEDED(lt::media::FindAudioRenderer(m_graph.get(), &audio))) {
            // Collects the video chain from the renderer up to its source, so that the walk up the
            // audio branch knows where to stop. Filters that feed both branches stay.
            std::vector<Filter*> chain;
            for (Filter* f = video; f;) {
                chain.push_back(f);
                Filter* up = nullptr;
                f = LT_SUCCEEDED(lt::media::GetUpstreamFilter(f, &up)) ? up : nullptr;
            }
            for (Filter* f = audio; f && std::find(chain.begin(), chain.end(), f) == chain.end();) {
                Filter* up = nullptr;
                // The next filter up is looked up before this one is removed, since removal takes
                // f out of the graph.
                if (LT_FAILED(lt::media::GetUpstreamFilter(f, &up))) up = nullptr;
                m_graph->RemoveFilter(f);
                f = up;
            }
        }
        m_graph->SetSyncSource(false);
    } else {
        // Volume is set just in this branch, as the other has removed the audio renderer. Mute
        // overrides the stored volume.
        m_graph->SetVolume(m_info->mute ? -10000 : VolumeToAttenuation(m_info->volume));
    }
    return S_OK;
}

HRESULT CVideoVMRPlayer::InitializeDevice(int, int, int pixelFormat) {
    // The texture path takes no NV12; the renderer then converts.
    return pixelFormat == lt::media::PixelFormats::Nv12() ? E_FAIL : S_OK;
}

HRESULT CVideoVMRPlayer::PresentImage(const lt::media::VideoSample& sample) {
    return m_presenter->Present(m_graph.get(), &sample);
}

CVideoPlayer::~CVideoPlayer() = default;

HRESULT CVideoPlayer::Open(const SVideoPlayInfo* info, IVMRPresent* presenter) {
    if (!info || !presenter) return lt::E_PARAM;
    // Whether playback is real-time is asked once, here; it decides if the graph keeps its audio.
    // Opening again replaces the previous inner player.
    m_player = std::make_unique<CVideoVMRPlayer>(info, presenter, presenter->IsRealTime() != 0);
    return m_player->Open();
}

HRESULT CVideoPlayer::Cue() {
    return m_player ? m_player->Cue() : E_FAIL;
}
HRESULT CVideoPlayer::Run() {
    return m_player ? m_player->Run() : S_OK;
}
HRESULT CVideoPlayer::Pause() {
    return m_player ? m_player->Pause() : S_OK;
}
HRESULT CVideoPlayer::Stop() {
    // Stop pauses the graph, so the position is kept and a later Run goes on from there; Cue is
    // what returns to the start. The graph itself is stopped when the inner player is destroyed.
    return m_player ? m_player->Pause() : S_OK;
}
HRESULT CVideoPlayer::SetVolume(float v) {
    return m_player ? m_player->SetVolume(VolumeToAttenuation(v)) : S_OK;
}
HRESULT CVideoPlayer::SeekTo(int32_t ms) {
    return m_player ? m_player->SeekTo(ms) : S_OK;
}
