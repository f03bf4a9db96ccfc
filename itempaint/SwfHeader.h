// The header of a Flash (SWF) file: frame size, frame rate, frame count and
// the background colour, read from the whole file in memory (compressed
// files inflated first).
#pragma once

#include <cstddef>
#include <cstdint>

#include <QtCore/QString>

#include "itempaint_export.h"
#include "lt/hresult.h"

struct SSwfHeader {
    uint8_t red = 0, green = 0, blue = 0;
    char signature[3] = {0, 0, 0};
    uint8_t version = 0;
    uint32_t fileLength = 0;
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // twips
    uint16_t frameRate = 0;                          // 8.8 fixed point
    uint16_t frameCount = 0;

    double FramesPerSecond() const { return double(frameRate >> 8) + double(frameRate & 0xFF) / 256.0; }
};

// E_UNEXPECTED: the file cannot be read, is no Flash file, cannot be
// inflated or states a length outside [8, the bound]; E_FAIL: the frame
// rectangle or a tag runs past the data, or no background tag (rate and
// count are filled then). E_FAIL before the first renderer was created.
ITEMPAINT_EXPORT HRESULT ReadSwfHeader(const QString& path, SSwfHeader* header);
// The same over bytes in memory, without the media-player mark.
HRESULT ParseSwfHeader(const uint8_t* data, size_t size, SSwfHeader* header);
// Largest file, and largest stated length of a compressed one, that is read
// (bytes; 256 MiB by default; 0 restores the default).
void SetSwfSizeLimit(uint32_t bytes);
uint32_t GetSwfSizeLimit();
