#include "ltapp/output/SenderEvents.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QThread>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "lt/endian.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::output {
namespace {

struct SReceivers {
    std::mutex lock;
    QPointer<QObject> main;
    QPointer<QObject> notify;
};
SReceivers& Receivers() {
    static SReceivers r;
    return r;
}

struct SAnswers {
    std::mutex lock;  // the answer lock
    std::array<uint8_t, kFunCardAnswerBytes> funCard{};
    std::array<uint8_t, kFunCardConfigBytes> funConfig{};
};
SAnswers& Answers() {
    static SAnswers a;
    return a;
}

std::atomic<int32_t> g_answerSeen{0};
std::atomic<int32_t> g_funCardBit{-1};

enum class Whom { Main, Notify };
// Which parameter carries the address of the copied bytes.
enum class Carry { None, WParam, LParam };

QPointer<QObject> Receiver(Whom whom) {
    SReceivers& r = Receivers();
    std::lock_guard<std::mutex> guard(r.lock);
    return whom == Whom::Main ? r.main : r.notify;
}

// Bytes a message points to, owned by the call that delivers it: the
// engine's buffers are gone once the event returns.
using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

Bytes Copy(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::make_shared<const std::vector<uint8_t>>(b, b + n);
}

void SendNow(QObject* target, uint32_t message, uintptr_t w, intptr_t l, const Bytes& bytes, Carry carry) {
    if (carry == Carry::WParam) w = uintptr_t(bytes->data());
    if (carry == Carry::LParam) l = intptr_t(bytes->data());
    MessageBus::Send(target, message, w, l);
}

// A sent message runs at once on the receiver's own thread; from any other
// thread it is queued, never waited for, as the handlers call the engine and
// the engine's threads must not wait for the interface. Posted ones always
// queue. The application object is the context: the receiver may be gone
// when the call runs.
void Deliver(Whom whom, bool post, uint32_t message, uintptr_t w, intptr_t l, Bytes bytes = {},
             Carry carry = Carry::None) {
    QPointer<QObject> target = Receiver(whom);
    if (!target) return;
    if (!post && target->thread() == QThread::currentThread()) {
        SendNow(target, message, w, l, bytes, carry);
        return;
    }
    QObject* context = QCoreApplication::instance();
    if (!context) return;
    QMetaObject::invokeMethod(
        context,
        [target, message, w, l, bytes, carry] {
            if (target) SendNow(target, message, w, l, bytes, carry);
        },
        Qt::QueuedConnection);
}

void OnAnswerFrame(const Zk4AnswerFrame* answer) {
    SetAnswerSeen();
    // A frame is read only as far as it was captured.
    if (!answer || !answer->frame || answer->length <= kAnswerTypeOffset) return;
    const uint8_t type = answer->frame[kAnswerTypeOffset];
    if ((type != 8 && type != 0xF2) || answer->length < kAnswerFrameBytes) return;
    if (type == 8) {
        // Once, to the main window, whoever else listens.
        if (!Receiver(Whom::Notify)) return;
        Deliver(Whom::Main, true, kMsgRcvCardAnswer, 0, 0,
                Copy(answer->frame + kAnswerCardOffset, kAnswerFrameBytes - kAnswerCardOffset),
                Carry::WParam);
        return;
    }
    const uint8_t* payload = answer->frame + kAnswerPayloadOffset;
    {
        SAnswers& a = Answers();
        std::lock_guard<std::mutex> guard(a.lock);
        std::memcpy(a.funCard.data(), payload, kFunCardAnswerBytes);
    }
    Deliver(Whom::Notify, true, kMsgFunCardAnswer, 0, 0);
    g_funCardBit.store(payload[770] & 1);
}

}  // namespace

void OnSenderEvent(int code, intptr_t value, intptr_t data) {
    switch (code) {
        case 1:
            Deliver(Whom::Main, true, kMsgSendBacklog, 1, value);
            break;
        case 2:
            OnAnswerFrame(reinterpret_cast<const Zk4AnswerFrame*>(value));
            break;
        case 3:
            SetAnswerSeen();
            Deliver(Whom::Notify, false, kMsgParamWriteProgress, uintptr_t(value), 0);
            break;
        case 4:
            Deliver(Whom::Notify, false, kMsgParamReadProgress, uintptr_t(value), data);
            break;
        case 5:
            Deliver(Whom::Notify, false, kMsgLogicRead, uintptr_t(value), data);
            break;
        case 6:
            Deliver(Whom::Notify, false, kMsgLogicUpgrade, uintptr_t(value), 0);
            break;
        case 7:
            if (value > 0x10000 && value < 0x20000) SetAnswerSeen();
            // A card's record comes with its index, below the end values.
            if (value < 0x10000 && data)
                Deliver(Whom::Notify, false, kMsgCardDetection, uintptr_t(value), 0,
                        Copy(reinterpret_cast<const void*>(data), kSendingCardRecordBytes), Carry::LParam);
            else
                Deliver(Whom::Notify, false, kMsgCardDetection, uintptr_t(value), data);
            break;
        case 8:
            Deliver(Whom::Notify, true, kMsgFunCardWritten, uintptr_t(value), 0);
            break;
        case 9:
            Deliver(Whom::Notify, true, kMsgCoefWrite, uintptr_t(value), 0);
            break;
        case 10:
            Deliver(Whom::Notify, false, kMsgSendingFlashProgress, uintptr_t(value), data);
            break;
        case 11: {
            const char* text = reinterpret_cast<const char*>(value);
            const QString copy = text ? QString::fromLocal8Bit(text) : QString();
            const auto* units = reinterpret_cast<const uint8_t*>(copy.utf16());
            Deliver(Whom::Main, true, kMsgNotice, 0, 0, Copy(units, (copy.size() + 1) * sizeof(char16_t)),
                    Carry::LParam);
            break;
        }
        case 12:
            SetAnswerSeen();
            Deliver(Whom::Notify, false, kMsgParamReadResult, uintptr_t(value), 0);
            break;
        default:
            break;
    }
}

void SetSenderMainWindow(QObject* window) {
    SReceivers& r = Receivers();
    std::lock_guard<std::mutex> guard(r.lock);
    r.main = window;
}

void SetSenderNotifyWindow(QObject* window) {
    SReceivers& r = Receivers();
    std::lock_guard<std::mutex> guard(r.lock);
    r.notify = window;
}

QObject* SenderNotifyWindow() {
    return Receiver(Whom::Notify);
}

namespace {
// The power command written into the configuration block; a copy to queue.
std::array<uint8_t, kFunCardConfigBytes> WritePowerCommand(const std::array<uint16_t, 4>& channels,
                                                           bool sequence) {
    SAnswers& a = Answers();
    std::lock_guard<std::mutex> guard(a.lock);
    for (size_t i = 0; i < channels.size(); ++i) lt::WriteBE16(a.funConfig.data() + 520 + 2 * i, channels[i]);
    a.funConfig[765] = 0xF0;
    a.funConfig[766] = 0;
    if (sequence) a.funConfig[537] = 1;
    return a.funConfig;
}
}  // namespace

int32_t QueueFunCardPower(const std::array<uint16_t, 4>& channels, bool sequence) {
    const std::array<uint8_t, kFunCardConfigBytes> packet = WritePowerCommand(channels, sequence);
    return Zk4Ctrl_ExecFunPower(packet.data(), int(packet.size()));
}

bool ExecFunCardPowerSequence(int32_t option, bool on, bool quiet) {
    static constexpr uint16_t kSteps[] = {256, 384, 512, 640};
    const uint16_t step = option >= 1 && option <= 4 ? kSteps[option - 1] : 128;
    const uint16_t switchOn = on ? 0x8000 : 0;
    const std::array<uint16_t, 4> channels = {uint16_t(3 * step | switchOn), uint16_t(2 * step | switchOn),
                                              uint16_t(step | switchOn), switchOn};
    // The words stay in the block even when the engine cannot take them.
    WritePowerCommand(channels, false);
    if (Zk4IsSenderRunning(255) != 0) {
        if (!quiet) lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail"));
        return false;
    }
    return QueueFunCardPower(channels, true) >= 0;
}

bool AnswerSeen() {
    return g_answerSeen.load() != 0;
}

void SetAnswerSeen() {
    g_answerSeen.store(1);
}

std::array<uint8_t, kFunCardAnswerBytes> FunCardAnswer() {
    SAnswers& a = Answers();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.funCard;
}

int32_t FunCardBit() {
    return g_funCardBit.load();
}

std::array<uint8_t, kFunCardConfigBytes> FunCardConfig() {
    SAnswers& a = Answers();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.funConfig;
}

void SetFunCardConfig(const std::array<uint8_t, kFunCardConfigBytes>& block) {
    SAnswers& a = Answers();
    std::lock_guard<std::mutex> guard(a.lock);
    a.funConfig = block;
}

SHwCalibrationSwitch& HwCalibrationSwitch() {
    static SHwCalibrationSwitch calibration;
    return calibration;
}

SSendingCardState& SendingCardState() {
    static SSendingCardState state;
    return state;
}

void ApplySendingCardResult(int32_t port, const uint8_t* r) {
    SSendingCardState& s = SendingCardState();
    s.port = port;
    if (port == 0 || !r) return;
    s.version = uint16_t(r[2] << 8 | r[3]);
    PlaybackValues().brightness = float(std::pow(r[37] / 255.0, 2.5));
    SetAnswerSeen();
    PlaybackValues().screenOff = r[36] == 0;
    s.autoBrightness = r[58];
    s.type = r[80] == 0x33 ? r[81] : 0;
    // High byte first, as the card sends it.
    const uint16_t kelvin = uint16_t(r[47] << 8 | r[48]);
    s.colorTempKnown = kelvin != 0;
    s.colorTemp = kelvin ? kelvin : 6500;
    Zk4SetSendingCardTypeVersion(s.type, r[2], r[3]);
}

void InitSendingCardRecord(uint8_t* record) {
    static constexpr SSCDetectBack kDefault = SSCDetectBack::Default();
    auto fill = [&](int first, int last) {
        std::memcpy(record + first, kDefault.bytes + first, size_t(last - first + 1));
    };
    fill(0, 79);
    fill(82, 88);
    fill(90, 96);
    fill(100, 109);
}

bool IsRcvCardExtVariant(const uint8_t* a) {
    return (a[1] & 0x80) || CRcvCardInfo::HasModelBytes(a);
}

uint8_t RcvCardModelCode(const uint8_t* a) {
    return CRcvCardInfo::CardTypeOf(a);
}

bool IsRcvCardWithChipInfo(const uint8_t* a) {
    return zk4::IsReceivingCardKind(RcvCardModelCode(a));
}

bool IsRcvCardModelCode8(const uint8_t* a) {
    const uint8_t code = RcvCardModelCode(a);
    return code == 8 || code == 0x88;
}

bool IsRcvCardModelCode16(const uint8_t* a) {
    const uint8_t code = RcvCardModelCode(a);
    return code == 16 || code == 0x90;
}

HRESULT CRcvCardRecorder::Record(const uint8_t* answer, int32_t screenCount) {
    SetAnswerSeen();
    CRcvCardInfo card;
    if (LT_FAILED(card.InitRcvBuf08Ex(answer, CRcvCardInfo::kAnswerBytes, m_names))) return E_FAIL;
    if (card.GetScreenIndex() >= screenCount) return E_FAIL;
    if (card.GetScreenIndex() != m_lastScreen) {
        m_lastScreen = card.GetScreenIndex();
        m_runStart = m_total;
    }
    card.SetIndex(m_total - m_runStart);
    m_list.SetRcvCardInfo(card);
    ++m_total;
    return S_OK;
}

}  // namespace lt::output
