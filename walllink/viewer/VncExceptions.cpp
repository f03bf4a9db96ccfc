#include "VncExceptions.h"

#include "zk4common/HostPrompter.h"

namespace walllink {

namespace {
void Box(const QString& text) {
    if (IHostPrompter* prompter = GetHostPrompter()) prompter->ShowMessage(text);
}
}  // namespace

void WarningException::Show() const {
    Box(Text());
}

void ErrorException::Show() const {
    Box(Text());
}

void AuthException::Show() const {
    Box(Text());
}

}  // namespace walllink
