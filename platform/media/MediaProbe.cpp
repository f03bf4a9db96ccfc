#include "ltplatform/media/MediaProbe.h"

#include <QtCore/QFileInfo>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace lt::media {

HRESULT ProbeMedia(const QString& file, MediaInfo* info) {
    if (!info) return lt::E_PARAM;
    *info = MediaInfo{};
    if (file.isEmpty() || !QFileInfo(file).isFile()) return lt::E_OPENFILE;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* ctx = nullptr;
    const QByteArray path = file.toUtf8();
    if (avformat_open_input(&ctx, path.constData(), nullptr, nullptr) < 0) return lt::E_OPENFILE;
    HRESULT hr = S_OK;
    if (avformat_find_stream_info(ctx, nullptr) < 0 || ctx->nb_streams == 0) {
        hr = lt::E_OPENFILE;
    } else {
        if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
            info->durationMs = ctx->duration / (AV_TIME_BASE / 1000);
        const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVCodecParameters* par = ctx->streams[index]->codecpar;
            info->hasVideo = true;
            info->width = std::abs(par->width);
            info->height = std::abs(par->height);
        }
    }
    avformat_close_input(&ctx);
    return hr;
}

bool CanDecodeVideo() {
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it))
        if (codec->type == AVMEDIA_TYPE_VIDEO && av_codec_is_decoder(codec)) return true;
    return false;
}

}  // namespace lt::media
