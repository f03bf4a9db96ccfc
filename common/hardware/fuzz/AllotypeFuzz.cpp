// Region files as they come from disk: loaded, converted for a small screen
// of each transform, and a frame packed with the result.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zk4common/Allotype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir home;
    static const bool placed = qputenv("LUMENTIDE_HOME", home.path().toLocal8Bit());
    (void)placed;
    CAllotypeData regions;
    {
        QFile file(regions.GetPath());
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (regions.Load() != S_OK) return 0;
    constexpr int kW = 24, kH = 16;
    std::vector<uint32_t> frame(kW * kH, 0x00ABCDEF);
    std::vector<uint16_t> counts(kH);
    for (int i = 0; i < regions.GetRegionCount() && i < 4; ++i) {
        for (int type = 0; type < 4; ++type) {
            CAllotypeRegion region(*regions.GetRegion(i));
            CAllotypeSenderRegion out;
            region.CalSenderRegion(type, kW, kH, &out);
            if (out.DoMoveBufferToLeftOrRight(type & 1, frame.data(), frame.size() * 4, kW, kH, counts.data(),
                                              counts.size()) != S_OK)
                std::abort();
        }
    }
    // What was read is written and read back alike.
    if (regions.Save() != S_OK) std::abort();
    CAllotypeData again;
    if (again.Load() != S_OK || again.GetRegionCount() != regions.GetRegionCount()) std::abort();
    return 0;
}
