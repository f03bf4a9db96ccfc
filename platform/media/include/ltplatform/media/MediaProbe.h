// Media files through libavformat/libavcodec: what a file holds, and whether
// video can be decoded here at all.
#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "lt/hresult.h"

namespace lt::media {

struct MediaInfo {
    int64_t durationMs = 0;
    bool hasVideo = false;
    int32_t width = 0;  // of the first video stream; 0 without one
    int32_t height = 0;
};

// Opens the file and reads its stream information. E_OPENFILE (0xE0830008)
// when it cannot be opened or holds no streams libavformat understands.
HRESULT ProbeMedia(const QString& file, MediaInfo* info);

// True when at least one video decoder is available.
bool CanDecodeVideo();

}  // namespace lt::media
