// Pixel-detect reports of any length and content against card descriptions
// chosen from the input: geometry, split method, void points and a pixel
// sequence that may point anywhere.
#include <cstdint>
#include <cstring>
#include <vector>

#include "PixelDetect.h"
#include "zk4common/HWParamReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = uint8_t(data[0] % 65);
    m.height = uint8_t(data[1] % 33);
    // Mostly a few void points; from 0xF0 on, counts that carry the scan
    // length past 16 bits, as a bad stored image can.
    m.voidPointCount = data[2] >= 0xF0 ? uint16_t(0xFFFF - 4 * (data[2] - 0xF0)) : uint16_t(data[2] % 9);
    g.SetModuleInfo(m);
    g.SetScanMode(uint8_t(data[3] % 33));
    g.SetSplitMethod(uint8_t(data[4] % 7));
    g.SetLineDir(data[5] % 2 ? 0 : data[5] % 3);
    for (int i = 0; i < 16; ++i) g.GetDataSwap()[i] = uint8_t(i);
    const int width = data[6] * 4 - 64, height = data[7] * 2;
    size_t at = 12;
    for (int i = 0; i < 256 && at + 3 <= size && data[8] & 1; ++i, at += 3)
        g.SetPixelSequence(i, SPixelSequence{data[at], uint16_t(data[at + 1] << 8 | data[at + 2])});
    std::vector<uint8_t> part(size_t(width > 0 ? width : 0) * size_t(height));
    size_t feed = at;
    auto ask = [&](uint8_t, uint8_t, uint16_t bits, uint8_t, std::vector<uint8_t>& report) -> HRESULT {
        if (feed >= size) return E_FAIL;
        const size_t n = std::min<size_t>(size - feed, data[feed] % 2 ? (bits + 7) / 8 : data[feed] % 200);
        report.assign(data + feed, data + feed + n);
        feed = feed + 1 < size ? feed + 1 : 0;
        return S_OK;
    };
    zk4::ConvertCardPixels(g, width, height, ask, part.data());
    return 0;
}
