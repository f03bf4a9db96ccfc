// The per-frame parameter packet set built from a real-time parameter image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SenderState.h"
#include "lt/hresult.h"

namespace zk4 {

// Builds the packet set of the image and hands each frame (12 address bytes,
// then the pack) to sink in order: void points, gamma, scan table, pixel
// sequence, card offsets, basic parameters, card areas. full: a card-offset
// pack for every valid card (the per-picture set), else only for the cards
// with output offsets. An empty image gives no frame. 0, or the failure of
// the load or of a pack (nothing more is handed on then).
HRESULT BuildParamPacketSet(const uint8_t* image, size_t length, const uint8_t triple[3], bool useRcvParam,
                            bool full, void* context, ParamFrameSink sink);

// The brightness curve: round(255 x (brightness / 255) ^ 0.4).
uint8_t BrightnessLevel(int brightness);

}  // namespace zk4
