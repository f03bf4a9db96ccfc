#include "MainMessages.h"

#include <cstring>

#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "SendingCardWatch.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/Buttons.h"
#include "render/IRenderEngine.h"
#include "screensetup/ILedSysInfoDetector.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {
using namespace lt::output;

ScreenSetupEntry& ScreenSetupEntryPoint() {
    static ScreenSetupEntry entry = &GetZk4ScreenSetup;
    return entry;
}

IZk4ScreenSetup* ScreenSetup() {
    IZk4ScreenSetup* setup = nullptr;
    const ScreenSetupEntry entry = ScreenSetupEntryPoint();
    if (!entry || LT_FAILED(entry(&setup))) return nullptr;
    return setup;
}

ILedSysInfoDetector* CardStateDetector() {
    IZk4ScreenSetup* setup = ScreenSetup();
    ILedSysInfoDetector* detector = nullptr;
    if (!setup || setup->GetSysInfoDetector(&detector) != S_OK) return nullptr;
    return detector;
}

namespace {
int AlarmIcon(uint32_t level) {
    return level == 0 ? kIconAlarm0 : level == 1 ? kIconAlarm1 : kIconAlarm2;
}
}  // namespace

void OnDaemonRequest(uint32_t kind, const QByteArray& request) {
    if (kind != lt::daemon::kBrightness || request.size() < 4) return;
    const uint32_t bits = lt::ReadLE32(reinterpret_cast<const uint8_t*>(request.constData()));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!(value >= 0.f && value <= 1.f)) return;
    PlaybackValues().brightness = value;
    SendBrightness();
}

void RegisterMainMessages(lt::ui::WindowTables& tables, CMainDialog& w) {
    lt::ui::MessageTable& t = tables.messages;

    t.Add(kMsgSendingCardResult, [&w](uintptr_t port, intptr_t record) {
        ApplySendingCardResult(int32_t(port), reinterpret_cast<const uint8_t*>(record));
        // The next restart of the sender opens the port found.
        if (w.Playback()) w.Playback()->SetSendingCardPort(int32_t(port));
        return intptr_t(0);
    });
    t.Add(kMsgDetectSendingCard, [&w](uintptr_t, intptr_t) {
        w.m_watch->DetectNow();
        return intptr_t(0);
    });
    t.Add(kMsgRcvCardAnswer, [&w](uintptr_t answer, intptr_t value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(answer);
        if (!bytes) return intptr_t(0);
        if (IZk4ScreenSetup* setup = ScreenSetup()) {
            if (ILedSysInfoDetector* detector = CardStateDetector())
                detector->OnAnswer(bytes, int32_t(value));
            uint32_t level = 2;
            if (setup->GetMaxAlarmLevel(&level) == S_OK && int32_t(level) != w.m_watch->AlarmLevel()) {
                w.ShowAlarmIcon(AlarmIcon(level));
                w.m_watch->SetAlarmLevel(int32_t(level));
            }
        }
        w.m_rcvRecorder->Record(bytes, w.m_config.GetScreenCount());
        return intptr_t(0);
    });
    t.Add(kMsgFunCardAnswer, [](uintptr_t, intptr_t) {
        SetAnswerSeen();
        return intptr_t(0);
    });
    t.Add(kMsgSendBacklog, [&w](uintptr_t drop, intptr_t) {
        lt::ComPtr<IRenderEngine> engine;
        if (w.Playback() && LT_SUCCEEDED(w.Playback()->GetRenderEngine(engine.Put())) && engine)
            engine->NeedDrop(int32_t(drop));
        return intptr_t(0);
    });
    // Texts from the engines and the adapter come from outside: plain text.
    t.Add(kMsgNotice, [&w](uintptr_t warning, intptr_t text) {
        lt::ComPtr<IRenderEngine> engine;
        const bool playingProject = w.Playback() &&
                                    LT_SUCCEEDED(w.Playback()->GetRenderEngine(engine.Put())) && engine &&
                                    w.Project() && w.Project()->GetId() == w.Playback()->NodeToPlay();
        if (!playingProject && text)
            lt::ui::ShowShellMessage({QString(), QString::fromUtf16(reinterpret_cast<const char16_t*>(text)),
                                      warning == 1 ? QMessageBox::Warning : QMessageBox::Information,
                                      QMessageBox::Ok, QString(), Qt::PlainText});
        return intptr_t(0);
    });
    t.Add(1831, [&w](uintptr_t show, intptr_t) {
        w.ShowMonitoringButton(show != 0);
        if (ILedSysInfoDetector* detector = CardStateDetector()) detector->Enable(show != 0);
        return intptr_t(0);
    });
}

}  // namespace lt::shell
