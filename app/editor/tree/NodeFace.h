// A node's face of one kind, or null when the node has none.
#pragma once

#include "lt/unknown.h"

namespace lt::editor {

template <class T>
lt::ComPtr<T> Face(IUnknown* node) {
    lt::ComPtr<T> face;
    if (node) node->QueryInterface(T::Iid(), face.PutVoid());
    return face;
}

}  // namespace lt::editor
