// The context menu of a project node as data: which commands it offers, in
// order, with their label keys and states. The tree shows them; keeping the
// table apart lets it be read without a window.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "showmodel/PrjNode.h"

namespace lt::editor {

struct SMenuEntry {
    int32_t id = 0;  // 0: a separator
    QString key;     // language key of the label
    bool greyed = false;
    bool checkable = false;
    bool checked = false;
};

// The entries of the node's menu; empty when the node opens none.
std::vector<SMenuEntry> NodeMenuEntries(IPrjNode* node);

}  // namespace lt::editor
