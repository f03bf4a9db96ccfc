// Exports answer with a status: nothing the engine throws may cross the flat
// interface.
#pragma once

#include <cstdint>
#include <new>

#include "lt/hresult.h"

namespace zk4 {

template <class F>
int32_t Guarded(F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace zk4
