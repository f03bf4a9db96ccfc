// The JSON event parser over YAJL, bounded by the caller's length.
#include <yajl/yajl_parse.h>

#include "itempaint/ItemPaint.h"

namespace {

// Lives on ParseJson's stack and reaches each callback as yajl's ctx pointer, so it is valid for
// the length of that one parse.
struct SJsonContext {
    const SJsonCallbacks* callbacks;
    void* user;
};

// Member is a compile-time pointer to the handler slot, so one body serves all the adapters below.
// An empty slot answers 1, which tells yajl to go on; a handler that returns 0 cancels the parse.
template <auto Member, class... Args>
int Forward(void* ctx, Args... args) {
    auto* c = static_cast<SJsonContext*>(ctx);
    const auto fn = c->callbacks->*Member;
    return fn ? fn(c->user, args...) : 1;
}

int OnString(void* ctx, const unsigned char* s, size_t n) {
    return Forward<&SJsonCallbacks::onString>(ctx, s, n);
}
int OnMapKey(void* ctx, const unsigned char* s, size_t n) {
    return Forward<&SJsonCallbacks::onMapKey>(ctx, s, n);
}
int OnNull(void* ctx) {
    return Forward<&SJsonCallbacks::onNull>(ctx);
}
int OnBoolean(void* ctx, int v) {
    return Forward<&SJsonCallbacks::onBoolean>(ctx, v);
}
int OnInteger(void* ctx, long long v) {
    return Forward<&SJsonCallbacks::onInteger>(ctx, v);
}
int OnDouble(void* ctx, double v) {
    return Forward<&SJsonCallbacks::onDouble>(ctx, v);
}
int OnStartMap(void* ctx) {
    return Forward<&SJsonCallbacks::onStartMap>(ctx);
}
int OnEndMap(void* ctx) {
    return Forward<&SJsonCallbacks::onEndMap>(ctx);
}
int OnStartArray(void* ctx) {
    return Forward<&SJsonCallbacks::onStartArray>(ctx);
}
int OnEndArray(void* ctx) {
    return Forward<&SJsonCallbacks::onEndArray>(ctx);
}

// Order is that of yajl's struct. The null slot is yajl_number: if set, yajl would pass numbers
// there as text and OnInteger and OnDouble would not be called.
const yajl_callbacks kCallbacks = {OnNull,     OnBoolean, OnInteger, OnDouble,     nullptr,   OnString,
                                   OnStartMap, OnMapKey,  OnEndMap,  OnStartArray, OnEndArray};

}  // namespace

// The result is S_OK for null arguments and malformed text too; events sent before an error are
// not taken back.
HRESULT ParseJson(const char* text, size_t length, const SJsonCallbacks* callbacks, void* context) {
    if (!text || !callbacks) return S_OK;
    SJsonContext ctx{callbacks, context};
    yajl_handle parser = yajl_alloc(&kCallbacks, nullptr, &ctx);
    if (!parser) return S_OK;
    yajl_config(parser, yajl_allow_comments, 1);
    yajl_status status = yajl_parse(parser, reinterpret_cast<const unsigned char*>(text), length);
    // A number at the very end stays pending, since more digits could follow: for the text "12"
    // onInteger comes from this call.
    if (status == yajl_status_ok) status = yajl_complete_parse(parser);
    if (status == yajl_status_error) {
        unsigned char* error =
            yajl_get_error(parser, 0, reinterpret_cast<const unsigned char*>(text), length);
        yajl_free_error(parser, error);
    }
    yajl_free(parser);
    return S_OK;
}
