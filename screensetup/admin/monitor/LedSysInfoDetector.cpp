/*
 * Polls the card chain one request at a time and turns the answers into the monitoring tables.
 * While enabled, a timer tick first collects a finished detection thread, then either checks the
 * open request for a time-out or sends the one in m_next; answers arrive separately and prepare
 * the next target. m_waiting marks an open request, m_current holds what it asks and m_tries
 * counts its repeats. A receiving card that stays silent ends its port, a sending card that stays
 * silent ends the chain, and the records from there on are dropped. SetMode leaves polling
 * disabled, so Enable has to follow it.
 */
#include "LedSysInfoDetector.h"

#include <algorithm>
#include <cstring>

#include "LibraryState.h"
#include "MonitorRecords.h"
#include "MonitorTables.h"
#include "Openers.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/clock/SettableClock.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {

namespace {

constexpr int32_t kUsbPort = 1025;
constexpr uint32_t kRcvCardWaitMs = 1000;
constexpr uint32_t kSendingCardWaitMs = 3000;
// Repeats come on top of the first request: a silent receiving card is asked at most 1 + 3 = 4
// times, a silent sending card 1 + 2 = 3 times.
constexpr int32_t kRcvCardRepeats = 3;
constexpr int32_t kSendingCardRepeats = 2;
// A refused repeat: the next time-out check gives the card up.
constexpr int32_t kGiveUp = 10000;

// The error bits of each channel, under and over its normal range.
struct SChannelBits {
    uint32_t below, above;
};
// Indexed by channel number, so the rows must keep the order of the channel constants. A {0, 0}
// row adds no error bit, whatever level its channel reaches.
constexpr SChannelBits kChannelBits[kChannelCount] = {
    {0, 0},
    {kErrTemperatureLow, kErrTemperatureHigh},
    {kErrHumidityLow, kErrHumidityHigh},
    {0, 0},
    {kErrRcvVoltageLow, kErrRcvVoltageHigh},
    {kErrFirstExtVoltageLow, kErrFirstExtVoltageHigh},
    {kErrSecondExtVoltageLow, kErrSecondExtVoltageHigh},
    {kErrSmokeLow, kErrSmokeHigh},
    {0, 0},
    {kErrBatteryVoltageLow, kErrBatteryVoltageHigh},
    {kErrErrorInfoLow, kErrErrorInfoHigh},
};

CLedSysInfoDetector g_detector;

// The entry's GetSysInfoDetector row.
[[maybe_unused]] const bool g_registered = (
    Openers().sysInfoDetector = []() -> ILedSysInfoDetector* { return &g_detector; }, true);

bool IsMonitoredRcvCard(uint8_t type) {
    return type == 0x08 || type == 0x88;
}

bool IsMonitoredSendingCard(const SSCDetectBack& answer) {
    return answer.bytes[SSCDetectBack::kFamily] == 0x33 && answer.bytes[SSCDetectBack::kModel] == 3;
}

}  // namespace

CLedSysInfoDetector& SysInfoDetector() {
    return g_detector;
}

CDetectSenderThrd::CDetectSenderThrd(CLedSysInfoDetector* detector, int32_t sendingCard)
    : m_detector(detector), m_sendingCard(sendingCard) {}

// Ends the thread here because ThreadProc writes members of this class, which are gone by the time
// the base destructor runs.
CDetectSenderThrd::~CDetectSenderThrd() {
    End();
}

// Tries kUsbPort first and port 0 second. The port variable is passed by address, and what the
// successful call leaves in it becomes m_port; after two failures m_port is 0.
uint32_t CDetectSenderThrd::ThreadProc() {
    if (m_detector) {
        int port = kUsbPort;
        const auto target = uint8_t(m_sendingCard);
        HRESULT hr = Zk4DetectSendingCard(&port, target, m_answer.bytes, SSCDetectBack::kSize);
        if (LT_FAILED(hr)) {
            port = 0;
            hr = Zk4DetectSendingCard(&port, target, m_answer.bytes, SSCDetectBack::kSize);
            if (LT_FAILED(hr)) port = 0;
        }
        m_port = port;
        m_result = hr;
    }
    // Set last: a reader that sees m_ended true also sees the port, result and answer written
    // before it.
    m_ended = true;
    return 0;
}

CLedSysInfoDetector::~CLedSysInfoDetector() = default;

// Mode 0 starts by polling receiving card 0; another mode starts by detecting sending card 0. A
// running detection thread is left alone, but with m_waiting at 0 its late answer no longer
// changes the tables or the walk.
HRESULT CLedSysInfoDetector::Reset() {
    m_enabled = 0;
    m_requestTick = 0;
    m_waiting = 0;
    m_tries = 0;
    m_portCount = 2;
    m_next = SDetectTarget{m_mode == 0 ? 1 : 0, 0, 0, 0};
    return S_OK;
}

HRESULT CLedSysInfoDetector::OnTimer() {
    if (!m_enabled) return S_OK;
    CheckThread();
    if (m_thread) return S_OK;
    if (m_waiting) {
        CheckTimeout();
    } else {
        m_tries = 0;
        SendRequest(m_next);
    }
    return S_OK;
}

HRESULT CLedSysInfoDetector::Enable(int32_t enabled) {
    // OnTimer does nothing once disabled, so the thread is collected here; otherwise the sender it
    // stopped would not be started again.
    if (!enabled && m_thread) {
        m_thread->End();
        CheckThread();
    }
    m_enabled = enabled;
    return S_OK;
}

HRESULT CLedSysInfoDetector::SetMode(int32_t mode) {
    CheckThread();
    m_mode = mode;
    return Reset();
}

// Opens a request for target and makes it m_current. It leaves m_tries to the callers: OnTimer
// zeroes it for a new target, CheckTimeout counts it up after a repeat.
HRESULT CLedSysInfoDetector::SendRequest(const SDetectTarget& target) {
    if (target.IsSendingCard()) {
        if (m_thread) return E_FAIL;
        m_requestTick = lt::Tick();
        m_waiting = 1;
        // The detection needs the serial link the running sender holds.
        if (IScreenSetupCallback* host = Entry().Callback()) host->RestartSender(0);
        m_thread = std::make_unique<CDetectSenderThrd>(this, target.sendingCard);
        m_current = target;
        if (m_thread->Begin(0) != S_OK) {
            // No thread: the request times out like a silent card.
            m_thread.reset();
            if (IScreenSetupCallback* host = Entry().Callback()) host->RestartSender(1);
        }
        return S_OK;
    }
    if (LT_SUCCEEDED(Zk4Ctrl_DetectRcvCard(target.card, target.PortByte()))) {
        m_requestTick = lt::Tick();
        m_waiting = 1;
    } else {
        // For a repeat m_waiting is still 1, and 10000 tries are past the limit of 3. For a first
        // request m_waiting stays 0, so the next tick simply sends the same m_next again.
        m_requestTick = 0;
        m_tries = kGiveUp;
    }
    m_current = target;
    return S_OK;
}

void CLedSysInfoDetector::CheckThread() {
    if (!m_thread || !m_thread->HasEnded()) return;
    m_thread->End();
    // A failed detection leaves m_waiting set, so CheckTimeout decides about a repeat once the
    // wait has run out.
    if (LT_SUCCEEDED(m_thread->Result())) {
        const SSCDetectBack answer = m_thread->Answer();
        const int32_t port = m_thread->Port();
        OnSendingCardAnswer(answer, port);
        if (IScreenSetupCallback* host = Entry().Callback()) host->PostMonitorResult(port, answer);
    }
    m_thread.reset();
    // Whether or not a card answered, the sender runs again.
    if (IScreenSetupCallback* host = Entry().Callback()) host->RestartSender(1);
}

void CLedSysInfoDetector::CheckTimeout() {
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF00 to 0x100 it is
    // 0x200, that is 512 ms.
    const uint32_t elapsed = lt::Tick() - m_requestTick;
    if (!m_current.IsSendingCard()) {
        if (elapsed <= kRcvCardWaitMs) return;
        if (m_tries < kRcvCardRepeats) {
            SendRequest(m_current);
            ++m_tries;
            return;
        }
        m_waiting = 0;
        // Silence is taken as the end of the port: if card 3 does not answer, the records of cards
        // 3 and up on this port go and 0 to 2 stay.
        RemoveRcvRecords(m_current.card, m_current.PortByte());
        // Mode 0 starts the same port again at card 0. Otherwise the next port follows, and after
        // the last one the next sending card: with two ports, port 0 leads to port 1, and port 1
        // to detecting sendingCard + 1.
        if (m_mode == 0)
            m_next = SDetectTarget{1, 0, m_current.sendingCard, m_current.port};
        else if (m_current.port < m_portCount - 1)
            m_next = SDetectTarget{1, 0, m_current.sendingCard, uint8_t(m_current.port + 1)};
        else
            m_next = SDetectTarget{0, 0, uint8_t(m_current.sendingCard + 1), 0};
        return;
    }
    if (elapsed <= kSendingCardWaitMs) return;
    if (m_tries < kSendingCardRepeats) {
        SendRequest(m_current);
        ++m_tries;
        return;
    }
    m_waiting = 0;
    // No sending card at this index means none behind it either, so the walk starts over from the
    // beginning.
    RemoveSendingCards(m_current.sendingCard);
    m_next = SDetectTarget{m_mode == 0 ? 1 : 0, 0, 0, 0};
}

// Takes an answer only while a receiving card is awaited; a null, late or unrequested one is
// ignored without an error.
HRESULT CLedSysInfoDetector::OnAnswer(const uint8_t* answer, int32_t) {
    if (!answer || !m_waiting || m_current.IsSendingCard()) return S_OK;
    if (!IsMonitoredRcvCard(answer[1])) {
        // The request stays open and times out: the card counts as silent.
        ErrorTipTable.Write(CErrorTipTable::kUnsupportedRcvCard, CErrorTipTable::kUnsupportedRcvCard,
                            QStringLiteral(u"探测到非IJx6类型的接收卡，不支持监控功能！"), lt::WallSeconds());
        return S_OK;
    }
    const uint8_t portByte = answer[86];
    if (m_mode == 0 || (portByte >> 4) == m_current.sendingCard || (portByte & 0x0F) == m_current.port)
        OnRcvCardAnswer(answer);
    // The number of cards on a port is not known here, so the index just goes up by one until a
    // card stays silent.
    m_next = m_current;
    m_next.card = uint16_t(m_current.card + 1);
    m_waiting = 0;
    return S_OK;
}

// Grades the shown channels, then updates the error list and finally the card's record. The level
// is the worst of the channels, while the bits are collected from all of them: temperature and
// smoke both too high give 0x2 | 0x800 = 0x802.
void CLedSysInfoDetector::OnRcvCardAnswer(const uint8_t* answer) {
    uint32_t level = 0, bits = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (!ShowFlags.ForChannel(ch)) continue;
        int32_t below = 0, above = 0;
        // The run time is not decoded: it never raises the level.
        const int32_t flag = ch == kChRunTime ? -1 : 1;
        level = std::max(
            level, ClassifyValue(RangeTable[size_t(ch)], flag, MonitorReading(answer, ch), &below, &above));
        if (below) bits |= kChannelBits[ch].below;
        if (above) bits |= kChannelBits[ch].above;
    }

    const uint8_t portByte = answer[86];
    // Splits the port byte as PortByte() builds it: 0x21 is sending card 2, port 1.
    const uint8_t sendingCard = portByte >> 4, port = portByte & 0x0F;
    // The card index is stored high byte first: 0x01, 0x2C is card 300.
    const int32_t card = answer[84] << 8 | answer[85];
    auto entry = std::find_if(ErrorInfoList.begin(), ErrorInfoList.end(), [&](const LEDERRORINFO& e) {
        return e.sendingCard == sendingCard && e.port == port && e.card == card;
    });
    if (entry != ErrorInfoList.end()) {
        if (level == 0) {
            ErrorInfoList.erase(entry);
        } else if (level == 1) {
            // A changed set of errors counts as not mailed yet, so the last report time goes back
            // to 0.
            if (entry->errorBits != bits) entry->lastReportTick = 0;
            entry->errorBits = bits;
        } else {
            ErrorInfoList.clear();
        }
    } else if (level == 1) {
        ErrorInfoList.push_back({sendingCard, port, card, bits, 0});
    }

    for (auto it = RcvStateList.begin(); it != RcvStateList.end(); ++it) {
        ScreenRCVStateInfo& r = **it;
        // A known card is overwritten in place, which keeps one record for each pair of port byte
        // and card index.
        if (r.PortCode() == portByte && r.CardIndex() == card) {
            std::memcpy(r.answer, answer, sizeof r.answer);
            r.level = level;
            return;
        }
    }
    auto record = std::make_unique<ScreenRCVStateInfo>();
    std::memcpy(record->answer, answer, sizeof record->answer);
    record->level = level;
    // Before the first record of a greater port byte or a greater card
    // index: polled port by port, card by card, the list runs by card first.
    auto at = std::find_if(RcvStateList.begin(), RcvStateList.end(),
                           [&](const auto& r) { return r->PortCode() > portByte || r->CardIndex() > card; });
    RcvStateList.insert(at, std::move(record));
}

// Called from CheckThread on the interface thread. An answer of an unsupported card leaves the
// request open, so it runs into the time-out like silence.
void CLedSysInfoDetector::OnSendingCardAnswer(const SSCDetectBack& answer, int32_t port) {
    if (!m_waiting || !m_current.IsSendingCard()) return;
    if (!IsMonitoredSendingCard(answer)) {
        ErrorTipTable.Write(CErrorTipTable::kUnsupportedSendingCard, CErrorTipTable::kUnsupportedSendingCard,
                            QStringLiteral(u"探测到非IHq4类型的发送卡，不支持监控功能！"), lt::WallSeconds());
        return;
    }
    if ((answer.bytes[SSCDetectBack::kTarget] >> 4) == m_current.sendingCard) StoreSendingCard(answer);
    // CheckTimeout uses this count to tell the last port of the card, so it has to be set before
    // the receiving cards are polled.
    m_portCount = PortsPerSendingCard(answer);
    SetCurrentSendingCard(answer, port);
    m_next = SDetectTarget{1, 0, m_current.sendingCard, 0};
    m_waiting = 0;
}

void CLedSysInfoDetector::StoreSendingCard(const SSCDetectBack& answer) {
    const uint8_t key = answer.bytes[SSCDetectBack::kTarget];
    // Keeps the list in ascending order of the target byte without duplicates: 0x10 goes between
    // 0x00 and 0x20. The insertion invalidates the iterator, hence the immediate return.
    for (auto it = SendingCardList.begin(); it != SendingCardList.end(); ++it) {
        const uint8_t other = (*it)->bytes[SSCDetectBack::kTarget];
        if (other == key) {
            **it = answer;
            return;
        }
        if (other > key) {
            SendingCardList.insert(it, std::make_unique<SSCDetectBack>(answer));
            return;
        }
    }
    SendingCardList.push_back(std::make_unique<SSCDetectBack>(answer));
}

// The sending card is the high half of both bytes: index 1 removes 0x10, 0x11 and 0x20 but keeps
// 0x01, and index 0 empties both lists.
void RemoveSendingCards(int32_t index) {
    std::erase_if(SendingCardList,
                  [&](const auto& r) { return (r->bytes[SSCDetectBack::kTarget] >> 4) >= index; });
    std::erase_if(RcvStateList, [&](const auto& r) { return (r->PortCode() >> 4) >= index; });
}

void RemoveRcvRecords(int32_t card, uint8_t portByte) {
    std::erase_if(RcvStateList,
                  [&](const auto& r) { return r->PortCode() == portByte && r->CardIndex() >= card; });
}

}  // namespace lt::screensetup
