// The viewer's message boxes, through the host's prompter. A box raised on a
// thread of the viewer's own is carried to the interface thread, which owns
// the windows, and waits there for its answer.
#pragma once

#include <QString>

#include "zk4common/HostPrompter.h"

namespace walllink {

// caption: the text itself; an OK box; the button chosen.
uint32_t ViewerBox(const QString& caption, const QString& text, PromptIcon icon);

}  // namespace walllink
