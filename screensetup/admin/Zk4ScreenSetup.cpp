/*
 * Implements the library's entry object, a single static instance that connects the host to the
 * pages. Init takes the callback and keeps what it supplies; the Show methods then check Ready()
 * and call whichever opener is registered. The language helpers at the end read the same instance,
 * so their texts depend on the file Init set.
 */
#include "Zk4ScreenSetup.h"

#include <QWidget>

#include "LibraryState.h"
#include "MonitorRecords.h"
#include "Openers.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup {
namespace {

CZk4ScreenSetup g_entry;

}  // namespace

CZk4ScreenSetup& Entry() {
    return g_entry;
}

// A null callback is refused before anything is stored, so an earlier set-up stays intact. The
// parameters, configuration and language file are fetched here once; the methods below use the
// kept copies.
HRESULT CZk4ScreenSetup::Init(IScreenSetupCallback* callback) {
    if (!callback) return lt::E_PARAM;
    m_callback = callback;
    m_rcvParam = callback->GetRcvParam();
    m_config = callback->GetConfig();
    m_language.SetFile(callback->GetLanguageFile());
    return S_OK;
}

// S_FALSE is a success code, so a caller testing for failure alone won't notice that nothing
// opened. A missing opener still answers S_OK. The cast yields a null parent when the main window
// is not a widget.
HRESULT CZk4ScreenSetup::ShowScreenManager() {
    if (!Ready()) return S_FALSE;
    if (auto open = Openers().screenManager) open(qobject_cast<QWidget*>(lt::MessageBus::MainWindow()));
    return S_OK;
}

// Unlike the Show methods, a missing opener is an error here, and the caller's pointer is then set
// to null.
HRESULT CZk4ScreenSetup::GetShowSource(IShowSource** source) {
    if (!source) return lt::E_PARAM;
    auto get = Openers().showSource;
    *source = get ? get() : nullptr;
    return *source ? S_OK : lt::E_NOIMPLEMENT;
}

HRESULT CZk4ScreenSetup::GetSysInfoDetector(ILedSysInfoDetector** detector) {
    if (!detector) return lt::E_PARAM;
    auto get = Openers().sysInfoDetector;
    *detector = get ? get() : nullptr;
    return *detector ? S_OK : lt::E_NOIMPLEMENT;
}

HRESULT CZk4ScreenSetup::ShowRcvSetting() {
    if (!Ready()) return S_FALSE;
    if (auto open = Openers().rcvSetting) open();
    return S_OK;
}

HRESULT CZk4ScreenSetup::ShowRcvProgramSwitch() {
    if (!Ready()) return S_FALSE;
    if (auto open = Openers().rcvProgramSwitch) open();
    return S_OK;
}

HRESULT CZk4ScreenSetup::ShowIntelliModule(int32_t port) {
    if (!Ready()) return S_FALSE;
    if (auto open = Openers().intelliModule) open(port);
    return S_OK;
}

HRESULT CZk4ScreenSetup::ShowMonitoring() {
    if (!Ready()) return S_FALSE;
    // Refreshed before the page opens, so that it starts from the ranges of the current
    // configuration.
    RefreshRangeTable(m_config);
    if (auto open = Openers().monitoring) open();
    return S_OK;
}

HRESULT CZk4ScreenSetup::GetMaxAlarmLevel(uint32_t* level) {
    if (!level) return lt::E_PARAM;
    *level = MaxAlarmLevel();
    return S_OK;
}

HRESULT CZk4ScreenSetup::AddMonitorRecord(const uint8_t* answer, int32_t answerSize, int32_t portIndex,
                                          int32_t portCount, int32_t cardCount, uint32_t* level) {
    // The qualified name is needed: inside the class the bare name finds this member, which hides
    // the free function.
    return lt::screensetup::AddMonitorRecord(m_config, answer, answerSize, portIndex, portCount, cardCount,
                                             level);
}

HRESULT CZk4ScreenSetup::GetSendingCardParam(CHWParamSendingCard** param) {
    if (!param) return lt::E_PARAM;
    *param = &m_sendingCardParam;
    return S_OK;
}

QString GetLangString(const QString& key) {
    return g_entry.Language().GetString(key);
}

void LocalizeDialog(QWidget* dialog, int dialogId) {
    ::LocalizeDialog(dialog, dialogId, g_entry.Language(), QStringLiteral("ScreenSetup_"));
}

}  // namespace lt::screensetup

// The same object is handed out on each call. It is static, so the caller must not delete it.
HRESULT GetZk4ScreenSetup(IZk4ScreenSetup** out) {
    if (!out) return E_INVALIDARG;
    *out = &lt::screensetup::Entry();
    return S_OK;
}
