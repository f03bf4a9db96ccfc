// The media module: video, TV, capture card video and background audio over
// FFmpeg, Qt Multimedia and FrameGrab, and the media file probe.
#include <algorithm>
#include <exception>

#include "CaptureRender.h"

#include "Modules.h"
#include "TVCapture.h"
#include "ltplatform/media/MediaProbe.h"
#include "showmodel/ItemKinds.h"

// Fills one module row with renderer makers, the audio player maker, the decode check, the file
// probe and the capture system setter. The row registers itself while the library's static objects
// are built, so loading the library is enough. ItemPaint then reaches these functions through the
// row's pointers.
CIRBase* MakeVideoRender();
CIRBase* MakeTVRender();
CAudioPlayer* MakeMediaAudioPlayer();

namespace {

HRESULT CanDecodeVideo() {
    return lt::media::CanDecodeVideo() ? S_OK : E_FAIL;
}

HRESULT ProbeMedia(SVAInfo* info, const QString& file) {
    try {
        lt::media::MediaInfo mi;
        const HRESULT hr = lt::media::ProbeMedia(file, &mi);
        if (LT_FAILED(hr)) return hr;
        // Milliseconds are capped to fit 32 bits: 3,000,000,000 becomes 2,147,483,647, about 24.8
        // days. On an early return info is left untouched.
        info->duration = int32_t(std::min<int64_t>(mi.durationMs, INT32_MAX));
        info->hasVideo = mi.hasVideo ? 1 : 0;
        info->width = mi.width;
        info->height = mi.height;
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

constexpr SItemPaintModuleMaker kMakers[] = {
    {ITEM_VIDEO, MakeVideoRender},
    {ITEM_TV, MakeTVRender},
    {ITEM_CAPTURECARD, [] { return static_cast<CIRBase*>(new C10MoonsVCSeriesRender); }},
};

const SItemPaintModule kMedia = [] {
    SItemPaintModule m = ItemPaintModuleRow(EItemPaintModule::Media, kMakers);
    m.makeAudioPlayer = MakeMediaAudioPlayer;
    m.canDecodeVideo = CanDecodeVideo;
    m.probeMedia = ProbeMedia;
    m.setCaptureSystem = ExchangeTVCaptureSystem;
    return m;
}();
[[maybe_unused]] const bool kRegistered = RegisterItemPaintModule(kMedia);

}  // namespace
