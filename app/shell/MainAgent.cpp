// The local management agent's messages to the main window, and the screen
// captures it asks for, completed by the frame receiver on the render
// threads.
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cstring>

#include "MainAgent.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "lt/endian.h"
#include "ltapp/output/SenderEvents.h"
#include "showmodel/PrjNode.h"
#include "zk4common/DeviceState.h"
#include "zk4common/LQdClient.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

namespace {

// Message types of the agent connection.
enum : uint32_t {
    kAgentOpenAndPlay = 3,
    kAgentClose = 4,
    kAgentCapture = 5,
    kAgentCaptureAnswer = 6,
    kAgentState = 8,
    kAgentStateAnswer = 9,
    kAgentDeviceCtrl = 10,
};

constexpr uint32_t kHeader = 12;
// Payload bytes a request must carry: the capture's copied words with the
// screen index at 44 and the value at 52; the state query's 32 copied bytes.
constexpr uint32_t kCapturePayload = 44;
constexpr uint32_t kStatePayload = 32;
constexpr uint32_t kDeviceCtrlAt = 48;
constexpr uint32_t kCaptureScreenAt = 44;
constexpr uint32_t kCapturePixelsAt = 68;

// Power channel words of a screen switched on or off through the
// multi-function card: on in steps from the last channel, off from the first.
constexpr std::array<uint16_t, 4> kPowerOn = {0x8180, 0x8100, 0x8080, 0x8000};
constexpr std::array<uint16_t, 4> kPowerOff = {0x0000, 0x0080, 0x0100, 0x0180};

// A UTF-16 text from at up to its zero or the end of the payload.
QString PayloadText(const uint8_t* message, uint32_t at) {
    const uint32_t end = kHeader + lt::ReadLE32(message + 8);
    if (at >= end) return {};
    const uint32_t most = (end - at) / 2;
    uint32_t n = 0;
    while (n < most && lt::ReadLE16(message + at + 2 * n) != 0) ++n;
    QString text(qsizetype(n), Qt::Uninitialized);
    for (uint32_t i = 0; i < n; ++i) text[qsizetype(i)] = QChar(lt::ReadLE16(message + at + 2 * i));
    return text;
}

QByteArray StateAnswer(const uint8_t* request, int32_t powerState) {
    CDeviceState state;
    // The values the agent expects from a player without sensors, marked
    // unused; only the power state is the card's.
    state.SetCloseScreenTempThreshold(0, 70);
    state.SetScreenShowCtrl(0, 1);
    state.SetEnvirLuminance(0, 30);
    state.SetScreenLuminance(0, 50);
    state.SetBoxTemperature(0, 1, 0);
    state.SetBoxDoorState(0, 1, 1);
    state.SetBoxPowerState(0, 0, 1);
    state.SetScreenPowerCtrl(1, powerState);
    QString xml;
    state.GetXMLString(&xml);
    const uint32_t chars = uint32_t(xml.size());
    QByteArray answer(qsizetype(kHeader + kStatePayload + 4 + 2 * (chars + 1)), 0);
    auto* p = reinterpret_cast<uint8_t*>(answer.data());
    lt::WriteLE32(p, 1);
    lt::WriteLE32(p + 4, kAgentStateAnswer);
    lt::WriteLE32(p + 8, 2 * chars + 38);
    std::memcpy(p + kHeader, request + kHeader, kStatePayload);
    lt::WriteLE32(p + 44, chars + 1);
    for (uint32_t i = 0; i < chars; ++i) lt::WriteLE16(p + 48 + 2 * i, xml.at(qsizetype(i)).unicode());
    return answer;
}

}  // namespace

void CMainDialog::InitAgentCapture() {
    m_capture = std::make_unique<SAgentCapture>();
    if (m_playbackControl)
        m_playbackControl->Receiver().SetCaptureHook(
            [this](int32_t screen, const uint8_t* pixels, int32_t bytes) {
                ServeAgentCapture(screen, pixels, bytes);
            });
}

void CMainDialog::EndAgentCapture() {
    if (m_playbackControl) m_playbackControl->Receiver().SetCaptureHook({});
}

void CMainDialog::ForgetAgent(CLQdClient* agent) {
    std::lock_guard<std::mutex> guard(m_capture->lock);
    ++m_capture->epoch;
    if (m_capture->agent == agent) {
        m_capture->agent = nullptr;
        m_capture->pending = false;
    }
}

void CMainDialog::SendCaptureLater(CLQdClient* agent, QByteArray answer, uint64_t epoch) {
    // The agent connection lives on this window's thread.
    QMetaObject::invokeMethod(
        this,
        [this, agent, answer, epoch] {
            {
                std::lock_guard<std::mutex> guard(m_capture->lock);
                if (epoch != m_capture->epoch) return;
            }
            agent->SendMessageW(reinterpret_cast<const uint8_t*>(answer.constData()));
        },
        Qt::QueuedConnection);
}

HRESULT CMainDialog::OnAgentMessage(CLQdClient& agent, const uint8_t* message) {
    if (!message) return lt::E_PARAM;
    const uint32_t type = lt::ReadLE32(message + 4);
    const uint32_t payload = lt::ReadLE32(message + 8);
    switch (type) {
        case kAgentOpenAndPlay: {
            const QString path = PayloadText(message, kHeader);
            m_tables.commands.Dispatch(32879);
            OpenProject(path, true, false);
            if (m_playbackControl) m_playbackControl->Play(false);
            return S_OK;
        }
        case kAgentClose:
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
            return S_OK;
        case kAgentCapture: {
            if (payload < kCapturePayload) return S_OK;
            const int32_t screen = int32_t(lt::ReadLE32(message + kCaptureScreenAt));
            lt::ComPtr<IProgram> program;
            if (screen < 0 || screen >= m_project->GetProgramCount() ||
                LT_FAILED(m_project->GetProgram(program.Put(), screen)) || !program)
                return S_OK;
            const int32_t w = std::max(program->GetWidth(), 0), h = std::max(program->GetHeight(), 0);
            const uint64_t n = uint64_t(w) * uint64_t(h) * 4;
            if (n > uint64_t(INT32_MAX) - kCapturePixelsAt) return S_OK;
            QByteArray now;
            {
                std::lock_guard<std::mutex> guard(m_capture->lock);
                SAgentCapture& c = *m_capture;
                if (!c.answer.isEmpty()) {
                    lt::WriteLE32(reinterpret_cast<uint8_t*>(c.answer.data()) + kCaptureScreenAt,
                                  uint32_t(screen));
                    if (c.width != w || c.height != h) c.answer.clear();
                }
                if (c.answer.isEmpty()) {
                    c.answer = QByteArray(qsizetype(kCapturePixelsAt + n), 0);
                    auto* p = reinterpret_cast<uint8_t*>(c.answer.data());
                    lt::WriteLE32(p, 1);
                    lt::WriteLE32(p + 4, kAgentCaptureAnswer);
                    lt::WriteLE32(p + 8, uint32_t(n + 56));
                    std::memcpy(p + kHeader, message + kHeader, 40);
                    std::memcpy(p + 52, message + 52, 4);
                    lt::WriteLE32(p + 56, uint32_t(w));
                    lt::WriteLE32(p + 60, uint32_t(h));
                    lt::WriteLE32(p + 64, uint32_t(n));
                    c.width = w;
                    c.height = h;
                }
                c.agent = &agent;
                // With a sending card, which takes the PC's video output, no
                // frame comes to complete it.
                c.pending = !m_config.IsUseSendCard();
                if (!c.pending) now = c.answer;
            }
            if (!now.isEmpty()) agent.SendMessageW(reinterpret_cast<const uint8_t*>(now.constData()));
            return S_OK;
        }
        case kAgentState: {
            if (payload < kStatePayload) return S_OK;
            const int32_t power = lt::output::FunCardBit();
            if (power < 0) return lt::E_UNKNOWN;
            const QByteArray answer = StateAnswer(message, power);
            agent.SendMessageW(reinterpret_cast<const uint8_t*>(answer.constData()));
            return S_OK;
        }
        case kAgentDeviceCtrl: {
            CDeviceCtrl control;
            int32_t used = 0, on = 0;
            if (payload + kHeader > kDeviceCtrlAt &&
                control.LoadXMLString(PayloadText(message, kDeviceCtrlAt)) == S_OK &&
                control.GetScreenPowerCtrl(&used, &on))
                lt::output::QueueFunCardPower(on ? kPowerOn : kPowerOff, false);
            return S_OK;
        }
        default:
            return S_OK;
    }
}

void CMainDialog::ServeAgentCapture(int32_t screen, const uint8_t* pixels, int32_t byteCount) {
    SAgentCapture& c = *m_capture;
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.pending) return;
    if (c.answer.isEmpty() || !c.agent) {
        c.pending = false;
        return;
    }
    auto* p = reinterpret_cast<uint8_t*>(c.answer.data());
    if (int32_t(lt::ReadLE32(p + kCaptureScreenAt)) != screen) return;
    const size_t n = size_t(c.width) * size_t(c.height) * 4;
    std::memcpy(p + kCapturePixelsAt, pixels, std::min(n, size_t(std::max(byteCount, 0))));
    c.pending = false;
    SendCaptureLater(c.agent, c.answer, c.epoch);
}

}  // namespace lt::shell
