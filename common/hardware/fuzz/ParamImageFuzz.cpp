// The parameter image reader on arbitrary bytes: as they stand, and resealed
// with a valid signature and CRC so the chunk walker sees every mutation.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lt/endian.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvParamPacks.h"

namespace {
const uint8_t kSignatures[3][16] = {
    {0xCB, 0x3A, 0x3F, 0x21, 0x52, 0x07, 0x3D, 0x45, 0xA8, 0xD6, 0x08, 0x43, 0x5F, 0x7A, 0x6C, 0xD5},
    {0x97, 0xFB, 0x0A, 0xBA, 0xC7, 0xEE, 0x7C, 0x4C, 0xBF, 0x48, 0xD2, 0x59, 0x0E, 0x3E, 0x80, 0x3E},
    {0x8B, 0x2D, 0xA6, 0x43, 0xE9, 0xCB, 0xE2, 0x43, 0x9B, 0xB4, 0xE7, 0xA3, 0xB3, 0xE6, 0xC3, 0x0D}};
const uint32_t kFlags[3] = {1, 2, 255};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CHWParamReceiver set;
    set.LoadFromBuffer(data, uint32_t(size), 255);
    if (size < 24 || size > 200000) return 0;
    std::vector<uint8_t> image(data, data + size);
    const int kind = image[17] % 3;
    std::memcpy(image.data(), kSignatures[kind], 16);
    lt::WriteLE32(image.data() + size - 4, Zk4ParamImageCrc(image.data(), size - 4));
    if (set.LoadFromBuffer(image.data(), uint32_t(size), kFlags[kind]) != S_OK) return 0;
    // What was accepted saves and loads again.
    std::vector<uint8_t> again(size_t(set.GetFileLength(kFlags[kind])));
    if (set.SaveToBuffer(again.data(), uint32_t(again.size()), kFlags[kind]) != S_OK) std::abort();
    CHWParamReceiver copy;
    if (copy.LoadFromBuffer(again.data(), uint32_t(again.size()), kFlags[kind]) != S_OK) std::abort();
    return 0;
}
