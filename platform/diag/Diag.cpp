/*
 * Keeps one relaxed atomic counter per event; both functions check the range first, so kCount and
 * anything above it reach no counter.
 */
#include "ltplatform/diag/Diag.h"

namespace lt::diag {
namespace {

std::atomic<uint64_t> g_counts[size_t(EEvent::kCount)];

}  // namespace

void Count(EEvent event, uint64_t n) noexcept {
    if (event < EEvent::kCount) g_counts[size_t(event)].fetch_add(n, std::memory_order_relaxed);
}

uint64_t Counted(EEvent event) noexcept {
    return event < EEvent::kCount ? g_counts[size_t(event)].load(std::memory_order_relaxed) : 0;
}

}  // namespace lt::diag
