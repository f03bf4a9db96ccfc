// Runs a libFuzzer target without libFuzzer: every file of the corpus folder
// given as argv[1], then deterministic mutations of each (truncations, byte
// flips, splices), so the dev build under the sanitizers exercises every
// fuzz target on each test run. The fuzz preset links the real libFuzzer.
// A corpus folder that is missing or holds no file fails the run: a wrong
// path would otherwise replay the empty input alone and pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void RunOne(const std::vector<uint8_t>& input) {
    // A copy sized exactly, so the sanitizers see any read past the end.
    std::vector<uint8_t> exact(input);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [rounds]\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> corpus;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (ec || corpus.empty()) {
        std::fprintf(stderr, "%s: no corpus in %s%s%s\n", argv[0], argv[1], ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return 1;
    }
    corpus.emplace_back();  // the empty input
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    std::mt19937 rng(12345);
    size_t runs = 0;
    for (const auto& seed : corpus) {
        RunOne(seed);
        ++runs;
        for (int r = 0; r < rounds; ++r) {
            std::vector<uint8_t> m(seed);
            switch (rng() % 4) {
                case 0:
                    if (!m.empty()) m.resize(rng() % m.size());
                    break;
                case 1:
                    for (int k = 0; k < 1 + int(rng() % 8) && !m.empty(); ++k)
                        m[rng() % m.size()] ^= uint8_t(1u << (rng() % 8));
                    break;
                case 2:
                    for (int k = 0; k < 1 + int(rng() % 4) && !m.empty(); ++k)
                        m[rng() % m.size()] = uint8_t(rng() % 2 ? 0xFF : 0x00);
                    break;
                default: {
                    const auto& other = corpus[rng() % corpus.size()];
                    size_t cut = m.empty() ? 0 : rng() % m.size();
                    m.resize(cut);
                    if (!other.empty()) {
                        size_t from = rng() % other.size();
                        m.insert(m.end(), other.begin() + from, other.end());
                    }
                }
            }
            RunOne(m);
            ++runs;
        }
    }
    std::printf("%zu inputs run without a fault\n", runs);
    return 0;
}
