// Effect parameters as a project file can carry them (repeat counts, the
// region's rectangle, mirror mode, alpha) and any progress: every calculator
// must stay inside its vertex array and report a count that fits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VertexCalculator.h"

namespace {
template <class T>
T Take(const uint8_t*& data, size_t& size) {
    T v{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    if (n) std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int index = Take<uint8_t>(data, size) % kEffCalculatorCount;
    auto calc = CreateVertexCalculator(index);
    std::vector<SEffVertex> vertices(kEffVertexCapacity);
    // Several frames on one calculator: the mosaics keep state between them.
    for (int frame = 0; frame < 3 && size > 0; ++frame) {
        const int direction = Take<int8_t>(data, size);
        const int repeatX = Take<int32_t>(data, size), repeatY = Take<int32_t>(data, size);
        const float p = Take<float>(data, size);
        const int x = Take<int32_t>(data, size) >> 8, y = Take<int32_t>(data, size) >> 8;
        const int w = Take<int32_t>(data, size) >> 8, h = Take<int32_t>(data, size) >> 8;
        const int mirror = Take<uint8_t>(data, size) % 6;
        const uint8_t alpha = Take<uint8_t>(data, size);
        const float cu = Take<float>(data, size), cv = Take<float>(data, size);
        int type = 0, count = 0, vertexCount = 0;
        calc->Calculate(cu, cv, mirror, alpha, direction, repeatX, repeatY, p, x, y, w, h, &type, &count,
                        &vertexCount, vertices.data());
        if (vertexCount < 0 || vertexCount > kEffVertexCapacity) std::abort();
        if (type == 4 && 3 * count != vertexCount) std::abort();
    }
    return 0;
}
