// A target that never reaches its first input, as one does whose process a
// sanitizer ends while the libraries load.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
struct SAbortAtStart {
    SAbortAtStart() {
        std::fprintf(stderr, "==1==ERROR: planted start-up failure\n");
        std::abort();
    }
} g_abort;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) {
    return 0;
}
