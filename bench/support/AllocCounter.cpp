/*
 * Keeps two process-wide atomic counts, allocations and frees, and puts counting code in the path
 * of heap calls. Under AddressSanitizer the counts come from hooks the sanitizer calls. Otherwise
 * the malloc family is defined here, counts, and forwards to glibc, while operator new and delete
 * are built on those same functions. Readers take AllocCount() before and after a piece of work
 * and subtract; other threads' allocations in between are included.
 */
#include "AllocCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialized, so both counters are ready before any dynamic initializer allocates.
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_frees{0};

void CountAllocation() {
    // Relaxed order is enough: no increment is lost, and no other data is published through the
    // counter.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void CountFree() {
    g_frees.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace lt::bench {
uint64_t AllocCount() {
    return g_allocations.load(std::memory_order_relaxed);
}
uint64_t FreeCount() {
    return g_frees.load(std::memory_order_relaxed);
}
}  // namespace lt::bench

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the heap: replacing malloc would hand its blocks to glibc.
// Its own hooks see every allocation, operator new included.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, size_t) {
    CountAllocation();
}
void OnFree(const volatile void*) {
    CountFree();
}
// The initializer is there for its side effect, registering the hooks during start-up; the value
// itself is not read.
[[maybe_unused]] const int g_installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace

#else
// The executable's definitions interpose on glibc's for every library loaded,
// and hand the work to glibc's own entry points.
extern "C" {
// The forwarding goes through these names because a call to plain malloc here would come straight
// back to the definition below.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);

void* malloc(size_t n) noexcept {
    CountAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t n) noexcept {
    CountAllocation();
    return __libc_calloc(count, n);
}
// Adds an allocation but no free for the old block. A malloc, a growing realloc and a free give 2
// allocations and 1 free, so the difference of the counts is not the number of live blocks.
void* realloc(void* p, size_t n) noexcept {
    CountAllocation();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) noexcept {
    CountAllocation();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) noexcept {
    CountAllocation();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) noexcept {
    // A power of two shares no bit with itself minus one: 24 & 23 is 16, so 24 is refused, as are
    // 0 and 4 where pointers take 8 bytes. Refused calls are not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    CountAllocation();
    void* p = __libc_memalign(alignment, n);
    // The error is returned, not set in errno, and *out stays untouched. The attempt has been
    // counted already.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) noexcept {
    CountAllocation();
    return __libc_valloc(n);
}
void* pvalloc(size_t n) noexcept {
    CountAllocation();
    return __libc_pvalloc(n);
}
void free(void* p) noexcept {
    // Freeing null gives no block back, so it is left out of the count.
    if (!p) return;
    CountFree();
    __libc_free(p);
}
}  // extern "C"

// operator new goes through the counted malloc above, so each block counts once.
namespace {
// Asks for one byte when n is 0, since operator new must return a non-null pointer. On failure the
// new handler runs and the allocation is tried again, until it succeeds, the handler throws or no
// handler is set. Each try counts.
void* NewBlock(size_t n) {
    for (;;) {
        if (void* p = malloc(n ? n : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
void* NewAligned(size_t n, std::align_val_t al) {
    // Small alignments are raised to the pointer size, for example 4 to 8.
    const size_t alignment = std::max(size_t(al), sizeof(void*));
    for (;;) {
        if (void* p = memalign(alignment, n ? n : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
}  // namespace

void* operator new(size_t n) {
    return NewBlock(n);
}
void* operator new[](size_t n) {
    return NewBlock(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        // Going through the throwing version keeps the new handler in play; whatever it throws
        // becomes null here.
        return NewBlock(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return NewBlock(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t n, std::align_val_t al) {
    return NewAligned(n, al);
}
void* operator new[](size_t n, std::align_val_t al) {
    return NewAligned(n, al);
}
void* operator new(size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    try {
        return NewAligned(n, al);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    try {
        return NewAligned(n, al);
    } catch (...) {
        return nullptr;
    }
}
// All forms of delete end in free and ignore size and alignment. That works because NewBlock and
// NewAligned both take their blocks from glibc's heap, which __libc_free accepts either way.
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free(p);
}
#endif
