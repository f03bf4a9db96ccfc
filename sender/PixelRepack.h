// The 4-to-3-byte repack of row frames: each pixel's first three bytes in
// memory order. Vector forms are chosen once by what the processor offers;
// the scalar loop is the fallback and the reference they are checked against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zk4 {

using RepackFn = void (*)(uint8_t* out, const uint8_t* in, size_t pixels);

// Writes exactly 3 x pixels bytes; in and out need no alignment.
void RepackScalar(uint8_t* out, const uint8_t* in, size_t pixels);
// Null when this processor cannot run them.
RepackFn RepackSsse3();
RepackFn RepackAvx2();
// AVX-512 with byte permutes (VBMI): a whole 64-byte block per instruction.
RepackFn RepackVbmi();
// The fastest form this processor runs.
RepackFn BestRepack();

}  // namespace zk4
