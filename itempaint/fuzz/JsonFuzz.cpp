// The JSON event parser over arbitrary bytes, with every callback set.
#include <cstddef>
#include <cstdint>

#include "itempaint/ItemPaint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SJsonCallbacks cb;
    cb.onNull = [](void*) { return 1; };
    cb.onBoolean = [](void*, int) { return 1; };
    cb.onInteger = [](void*, long long) { return 1; };
    cb.onDouble = [](void*, double) { return 1; };
    // Reading the last byte here, and the first in onMapKey, lets a sanitizer catch a bad pointer
    // or length. An empty string is not read, as n - 1 would wrap.
    cb.onString = [](void* c, const unsigned char* s, size_t n) {
        *static_cast<size_t*>(c) += n ? s[n - 1] : 0;
        return 1;
    };
    cb.onMapKey = [](void* c, const unsigned char* s, size_t n) {
        *static_cast<size_t*>(c) += n ? s[0] : 0;
        return 1;
    };
    cb.onStartMap = [](void*) { return 1; };
    cb.onEndMap = [](void*) { return 1; };
    cb.onStartArray = [](void*) { return 1; };
    cb.onEndArray = [](void*) { return 1; };
    size_t sum = 0;
    // The input has no terminator, so its length alone bounds the parse.
    ParseJson(reinterpret_cast<const char*>(data), size, &cb, &sum);
    return 0;
}
