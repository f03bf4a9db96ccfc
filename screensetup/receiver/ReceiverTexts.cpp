#include "ReceiverTexts.h"

#include "Zk4ScreenSetup.h"

namespace lt::screensetup {

IScreenSetupCallback* Callback() {
    return Entry().Callback();
}

CZk4Config* Config() {
    return Entry().Config();
}

CHWParamReceiver* SharedRcvParam() {
    return Entry().RcvParam();
}

QString Text(const QString& key) {
    return GetLangString(key);
}

QString Format(const QString& key, std::initializer_list<CLanguage::Arg> args) {
    return CLanguage::FormatText(GetLangString(key), args);
}

void Say(const QString& text, PromptIcon icon) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    if (icon == PromptIcon::kNone)
        prompter->ShowMessage(text);
    else
        prompter->Ask(QString(), text, icon, kPromptOk);
}

uint32_t Ask(const QString& key, PromptIcon icon, uint32_t buttons) {
    IHostPrompter* prompter = GetHostPrompter();
    return prompter ? prompter->Ask(QString(), Text(key), icon, buttons) : uint32_t(kPromptNone);
}

QString ChooseParamFile(FileRequest::Mode mode, const QString& extension, const QString& name,
                        const QString& folder) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.folder = folder;
    request.name = name;
    request.defaultExtension = extension;
    request.filter = QStringLiteral("(*.%1)|*.%1|All Files (*.*)|*.*||").arg(extension);
    const QStringList paths = prompter->ChooseFile(request);
    return paths.isEmpty() ? QString() : paths.front();
}

}  // namespace lt::screensetup
