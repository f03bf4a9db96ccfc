// A node's face of one kind, or null when the node has none; and what the
// tree's add-item commands share.
#pragma once

#include <QString>

#include "lt/unknown.h"
#include "ltapp/editor/ItemSource.h"

struct IItem;

namespace lt::editor {

template <class T>
lt::ComPtr<T> Face(IUnknown* node) {
    lt::ComPtr<T> face;
    if (node) node->QueryInterface(T::Iid(), face.PutVoid());
    return face;
}

// The text after the last "/" or "\\".
QString FileNameOf(const QString& path);
// The item's file source takes the path.
void SetItemPath(IItem* item, const QString& path);
// The language's default face in the item's font; each kind keeps its font
// behind its own face.
void SetDefaultFont(IItem* item);

}  // namespace lt::editor
