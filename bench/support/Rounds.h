// What the benchmarks' rounds share: the figure a run of rounds reports, and
// the rate of a call repeated within one round.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace lt::bench {

// The middle figure (the upper middle one of an even count); 0 for none.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Calls per second of calls runs of call, one after the other.
template <class F>
double CallsPerSecond(int calls, F call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    return calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace lt::bench
