// Which property page shows a node: the page numbers 1 to 26.
#pragma once

#include <cstdint>

#include "showmodel/PrjNode.h"

namespace lt::editor {

constexpr int32_t kPageCount = 26;

// The page number of the node by its type and, for items, its kind; 0 for a
// node without a page (the project, score boards, run-time kinds).
int32_t GetPropertyPageKind(IPrjNode* node);
int32_t PageOfItemKind(int32_t kind);

}  // namespace lt::editor
