// Gives a page's control its number, which the translation keys use, and
// hands the control back so it can be made and numbered in one line.
#pragma once

#include "ltapp/ui/LangText.h"

namespace lt::editor {

template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

}  // namespace lt::editor
