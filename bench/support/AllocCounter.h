// Counts heap allocations of the whole process: malloc, calloc, realloc, the
// aligned allocators and operator new, from every thread and every library.
// Linking the counter into a benchmark binary is all it takes; no preload.
#pragma once

#include <cstdint>

namespace lt::bench {

// Allocations (a realloc counts as one) since the process started.
uint64_t AllocCount();
// Blocks given back through free or operator delete.
uint64_t FreeCount();

}  // namespace lt::bench
