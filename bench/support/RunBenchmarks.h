// The end every benchmark main shares, once it has made the application its
// benchmarks need.
#pragma once

#include <benchmark/benchmark.h>

namespace lt::bench {

// Runs the benchmarks the command line selects; what main returns.
inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lt::bench
