#include "VncExceptions.h"

#include "ViewerBox.h"
#include "walllink/WallLinkText.h"

namespace walllink {

void WarningException::Show() const {
    ViewerBox(LanguageText("WallLink_Client_Warning_Info"), Text(), PromptIcon::kWarning);
}

void ErrorException::Show() const {
    ViewerBox(LanguageText("WallLink_Client_Warning_Info"), Text(), PromptIcon::kCritical);
}

void AuthException::Show() const {
    ViewerBox(LanguageText("WallLink_Authentication"), Text(), PromptIcon::kWarning);
}

}  // namespace walllink
