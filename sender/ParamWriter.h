// Shared by the parameter writer, the per-frame parameters and the handles:
// loading a parameter set from an image and preparing its basic pack as the
// cards take it.
#pragma once

#include <cstdint>

#include "lt/hresult.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvParamPacks.h"

struct SSenderState;
struct ICommunicator;

namespace zk4 {

// Bytes a basic pack carries before it is filled (kind 5 and the fields the
// builder leaves to its callers).
void PrepareBasicPack(SBasicParamPack& pack);

// The flash layout of the parameter set in block 7 of a receiving card.
constexpr int kParamBlock = 7;
constexpr int kImageRecordFirstPage = 0x80;
constexpr int kImageRecordPages = 128;
// The image record holds a 32-bit length and the image in 128 pages.
constexpr int kMaxStoredImage = kImageRecordPages * 256 - 4;  // 32,764

// Reads length bytes of a card's flash from page on, 1024 bytes a request
// (with progress: the card's detection record first, then event 4 ticks).
HRESULT ReadCardFlash(SSenderState& state, ICommunicator* link, int kind, uint16_t card, uint16_t page,
                      int length, uint8_t* buffer, int port, bool progress);

}  // namespace zk4
