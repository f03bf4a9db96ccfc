/*
 * Keeps the library's process-wide objects and offers its exported calls. SetColLanguagePara
 * stores the language file and settings that Text, FormatText and Config later read. The two tool
 * exports find a runner by template id and return S_OK even when nothing ran.
 */
#include "Library.h"
#include "huetune/HueTune.h"
#include "zk4common/Zk4Config.h"

namespace lt::huetune {

CLanguage& Language() {
    static CLanguage language;
    return language;
}

namespace {
CZk4Config* g_config = nullptr;

HRESULT RunTool(int templateId, IHueTuneCallbacker* callback) {
    const ToolRunner run = ToolMaker(templateId);
    if (run && callback) run(callback);
    return S_OK;
}
}  // namespace

CZk4Config* Config() {
    return g_config;
}

void SetConfig(CZk4Config* config) {
    g_config = config;
}

CHueTuneShowSource& ShowSource() {
    static CHueTuneShowSource source;
    return source;
}

QString Text(const QString& key) {
    return Language().GetString(key);
}

QString FormatText(const QString& key, std::initializer_list<CLanguage::Arg> args) {
    return CLanguage::FormatText(Text(key), args);
}

ToolRunner& ToolMaker(int templateId) {
    static ToolRunner chroma = nullptr, manual = nullptr, none = nullptr;
    // Cleared on each call, so a runner written through the reference for an unknown id is gone at
    // the next lookup.
    none = nullptr;  // another template has no maker
    return templateId == kChromaDialogId ? chroma : templateId == kManualDialogId ? manual : none;
}

}  // namespace lt::huetune

using namespace lt::huetune;

HRESULT DoChroamCalibration(IHueTuneCallbacker* callback) {
    return RunTool(kChromaDialogId, callback);
}

HRESULT DoManualCorrection(IHueTuneCallbacker* callback) {
    return RunTool(kManualDialogId, callback);
}

// The pointer handed out is to the library's own static object; the caller must not delete it.
HRESULT GetHueTuneShowSource(IShowSource** out) {
    if (!out) return E_POINTER;
    *out = &ShowSource();
    return S_OK;
}

HRESULT SetColLanguagePara(IHueTuneCallbacker* callback) {
    if (!callback) return S_OK;
    Language().SetFile(callback->GetLanguagePath());
    // Starts null, so a callback that sets nothing clears the stored settings.
    CZk4Config* config = nullptr;
    callback->GetConfig(&config);
    SetConfig(config);
    return S_OK;
}
