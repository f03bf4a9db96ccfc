// The OpenGL device the render benchmarks draw on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "D3D.h"

namespace lt::bench {

// d3d made w x h and set up for playback; false, the run skipped, when the
// X server gives no OpenGL 3.3 context.
inline bool StartPlaybackDevice(benchmark::State& state, CD3D& d3d, int32_t w, int32_t h) {
    using lt::gfx::Format, lt::gfx::SwapEffect;
    if (LT_FAILED(d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, w, h, 0, 0, 0)) ||
        LT_FAILED(PrepareDeviceForPlayback(d3d))) {
        state.SkipWithError("no OpenGL 3.3 context (DISPLAY?)");
        return false;
    }
    return true;
}

}  // namespace lt::bench
