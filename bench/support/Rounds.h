// What the benchmarks' rounds share: the figure a run of rounds reports, the
// figures of rounds that set ours against a peer and the order they run in,
// the time since a start or of one call, the two timed parts of an iteration, and the rate
// of a call repeated within one round.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace lt::bench {

// The middle figure (the upper middle one of an even count); 0 for none.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each round's figure of ours and of the peer, and ours over the peer's.
struct SRoundFigures {
    std::vector<double> ours, peer, ratios;

    void Add(double oursFigure, double peerFigure) {
        ours.push_back(oursFigure);
        peer.push_back(peerFigure);
        ratios.push_back(oursFigure / peerFigure);
    }
};

// One round's figures of ours and of the peer, the one going first turning
// each round so a drifting machine favours neither.
template <class Ours, class Peer>
void TakeTurns(int round, double& oursFigure, double& peerFigure, Ours ours, Peer peer) {
    if (round % 2) {
        peerFigure = peer();
        oursFigure = ours();
    } else {
        oursFigure = ours();
        peerFigure = peer();
    }
}

// Seconds from since to now.
inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds one call of f takes.
inline double Seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two parts of each iteration timed one after the other, ours then the
// peer's, summed over the run.
struct SPartTimes {
    double ours = 0, peer = 0;

    // From start to split is ours, from split to end the peer's.
    void Add(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point split,
             std::chrono::steady_clock::time_point end) {
        ours += std::chrono::duration<double>(split - start).count();
        peer += std::chrono::duration<double>(end - split).count();
    }
};

// The mean ms an iteration of each part under their names, and "ratio": ours
// over the peer's (0 with no peer time).
inline void ReportPartTimes(benchmark::State& state, const SPartTimes& times, const char* oursName,
                            const char* peerName) {
    const double n = double(state.iterations());
    state.counters[oursName] = times.ours / n * 1e3;
    state.counters[peerName] = times.peer / n * 1e3;
    state.counters["ratio"] = times.peer > 0 ? times.ours / times.peer : 0;
}

// Calls per second of calls runs of call, one after the other.
template <class F>
double CallsPerSecond(int calls, F call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    return calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace lt::bench
