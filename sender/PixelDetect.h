// The pixel detection map: the cards' per-output, per-scan-line test reports
// turned into one byte per pixel of a screen through each card's own wiring
// description (module, scan, split method, output tables, void points and
// pixel sequence).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lt/hresult.h"
#include "zk4common/HWParamRcvGeneral.h"

namespace zk4 {

constexpr uint8_t kPixelDetectAnswerType = 13;
constexpr int kMaxPixelRow = 8192;  // bytes of one raw row
constexpr int kMaxMapSide = 20480;  // a card's far edge
constexpr int64_t kMaxMapArea = 0x500000;

// One request to a card: the report's bytes (bit k in bit k mod 8 of byte
// k / 8), as many as the answer holds. Fails when the card does not answer.
using PixelRequest = std::function<HRESULT(uint8_t output, uint8_t scanLine, uint16_t bits, uint8_t selector,
                                           std::vector<uint8_t>& report)>;

// The card's module grid and scan lengths; false when the card cannot be
// converted (module or scan 0, no module column or row).
struct SPixelGeometry {
    int mw = 0, mh = 0, scan = 0, voids = 0, L = 0, Lx = 0, C = 0, R = 0;
    bool From(const CHWParamRcvGeneral& g, int width, int height);
};

// Reads a W x H card through ask and writes its part of the map. S_OK, or
// E_FAIL when the card cannot be converted; part keeps what was reached.
HRESULT ConvertCardPixels(const CHWParamRcvGeneral& g, int width, int height, const PixelRequest& ask,
                          uint8_t* part);

// Moves raw rows (R x S rows of rowBytes, each module column's segment L
// bytes long after compaction) into the part: columns from firstColumn on,
// modules of cols columns, mirrored within each module when asked.
void PlaceRawRows(const CHWParamRcvGeneral& g, const SPixelGeometry& geo, const uint8_t* raw, int rowBytes,
                  int cols, int firstColumn, bool mirror, int width, uint8_t* part);

}  // namespace zk4
