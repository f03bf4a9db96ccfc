/*
 * Checks the heap counters by reading them around known work and comparing the differences, since
 * they are running totals. A table of small routines covers one way of allocating each. Two
 * further tests cover work that must allocate nothing and work spread over several threads.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "AllocCounter.h"

namespace {

// Keeps the optimiser from pairing an allocation with its free and dropping both.
void* volatile g_sink;

// Aligned beyond what plain new guarantees, so new and delete take their std::align_val_t
// overloads.
struct alignas(64) SWide {
    char bytes[64];
};

// Each run must allocate once and free once before it returns.
struct SCase {
    const char* name;
    void (*run)();
};

const SCase kCases[] = {
    {"malloc",
     [] {
         g_sink = std::malloc(24);
         std::free(g_sink);
     }},
    {"calloc",
     [] {
         g_sink = std::calloc(3, 8);
         std::free(g_sink);
     }},
    {"realloc",
     [] {
         // With a null pointer realloc acts as malloc, so this is one allocation and no free.
         void* p = std::realloc(nullptr, 16);
         g_sink = p;
         std::free(p);
     }},
    {"aligned_alloc",
     [] {
         g_sink = std::aligned_alloc(64, 128);
         std::free(g_sink);
     }},
    {"posix_memalign",
     [] {
         void* p = nullptr;
         ASSERT_EQ(posix_memalign(&p, 64, 100), 0);
         g_sink = p;
         std::free(p);
     }},
    {"new",
     [] {
         int* p = new int(7);
         g_sink = p;
         delete p;
     }},
    {"new[]",
     [] {
         char* p = new char[40];
         g_sink = p;
         delete[] p;
     }},
    {"aligned new",
     [] {
         auto* p = new SWide;
         g_sink = p;
         delete p;
     }},
    // Another library's heap use counts as well as ours.
    {"Qt",
     [] {
         // The destructor frees the buffer as the lambda ends, still inside the counted span.
         QByteArray bytes(4096, 'x');
         g_sink = bytes.data();
     }},
    {"strdup",
     [] {
         g_sink = strdup("counted inside libc");
         std::free(g_sink);
     }},
};

TEST(AllocCounter, CountsEveryAllocatorOnce) {
    for (const SCase& c : kCases) {
        // Set before the counters are read, so its own allocations stay out of the differences.
        SCOPED_TRACE(c.name);
        const uint64_t allocations = lt::bench::AllocCount();
        const uint64_t frees = lt::bench::FreeCount();
        c.run();
        // An allocator that calls another must not count at both levels: 2 fails just as 0 does.
        EXPECT_EQ(lt::bench::AllocCount() - allocations, 1u);
        EXPECT_EQ(lt::bench::FreeCount() - frees, 1u);
    }
}

TEST(AllocCounter, NothingCountsWithoutAllocation) {
    std::vector<int> reserved;
    // Room for all 64 values is made before the count is read, so no push_back regrows the vector.
    reserved.reserve(64);
    const uint64_t allocations = lt::bench::AllocCount();
    for (int i = 0; i < 64; ++i) reserved.push_back(i);
    EXPECT_EQ(lt::bench::AllocCount(), allocations);
}

TEST(AllocCounter, CountsOtherThreads) {
    constexpr int kThreads = 4, kEach = 2000;
    const uint64_t before = lt::bench::AllocCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i) {
                void* p = std::malloc(32);
                g_sink = p;
                // Frees its own p, as other threads overwrite g_sink.
                std::free(p);
            }
        });
    for (auto& t : threads) t.join();
    // Starting the threads allocates too; no count is lost between threads.
    EXPECT_GE(lt::bench::AllocCount() - before, uint64_t(kThreads) * kEach);
}

}  // namespace
