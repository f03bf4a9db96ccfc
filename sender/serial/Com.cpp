/*
 * Sends control packets to receiving cards through a serial or USB port and reads the cards'
 * answers back. SendControl wraps a command in a 0xCC frame and repeats it on each wanted output
 * until the sending card acknowledges it. Receive makes one attempt at a 0xEE reply, WaitAnswer
 * repeats it until a deadline, and SendAndWait joins sending and waiting. A frame handed out
 * points into the link's own receive buffer, so it holds only until the next Receive. A send
 * purges the port first, which drops answers still unread.
 */
#include "Com.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Log.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "lt/endian.h"

namespace zk4serial {
namespace {
std::atomic<int> g_waitPercent{100};
}

// One value for the whole process, so it affects every link; 250 is stored as 100 and -5 as 0.
void SetWaitPercent(int percent) {
    g_waitPercent = std::clamp(percent, 0, 100);
}
int WaitPercent() {
    return g_waitPercent;
}

void Wait(uint32_t ms) {
    const int percent = g_waitPercent.load();
    if (ms == 0 || percent == 0) return;
    // The product is taken in 64 bits so a long wait cannot overflow. A wait scaled below 1 ms
    // still lasts 1 ms: 50 ms at 1 percent gives 0, raised to 1.
    uint32_t scaled = std::max<uint32_t>(1, uint32_t(uint64_t(ms) * uint32_t(percent) / 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}

}  // namespace zk4serial

namespace {

constexpr uint8_t kDataFrame = 0xCC;
constexpr uint8_t kReplyFrame = 0xEE;
constexpr int kAckBytes = 6;
constexpr int kMaxDataWrites = 10;

// Codes whose answers the link reads itself after a queued send: receiving-
// card detection and the function-card commands.
bool ReadsOwnAnswer(uint8_t code) {
    return code == 0x07 || code == 0xF0 || code == 0xF1 || code == 0xF4;
}

// The sending card does not acknowledge these.
constexpr uint8_t kUnacknowledgedCode = 0x40;

// Registers the serial link with the process's engine when the library loads.
const bool g_registered = [] {
    SenderState().linkFactories[ZK4_LINK_SERIAL] = &CreateComLink;
    return true;
}();

}  // namespace

HRESULT CreateComLink(SSenderState& state, lt::ComPtr<ICommunicator>& out) {
    try {
        out = lt::ComPtr<ICommunicator>::Adopt(new CCOM(state));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    }
}

CCOM::CCOM(SSenderState& state) : m_state(state) {
    (void)g_registered;
}

CCOM::~CCOM() {
    Close();
}

HRESULT CCOM::Open(const void* target) {
    if (!target) return lt::E_PARAM;
    const int number = *static_cast<const int*>(target);
    if (m_port) m_port->Close();
    m_usb = number == lt::serial::kUsbPortNumber;
    m_port = lt::ComPtr<ISerialPort>::Adopt(m_usb ? lt::serial::GetUSBSerialPort()
                                                  : lt::serial::GetNormalSerialPort());
    if (!m_port->Open(number, 115200, lt::serial::kParityNone, 8, lt::serial::kStopOne,
                      lt::serial::kFlowNone))
        return lt::E_SERIALOPEN;
    return S_OK;
}

// Takes a port without opening it; while that port is closed, sends and receives return
// E_SERIALNOTOPEN.
HRESULT CCOM::OpenOn(ISerialPort* port, bool usb) {
    if (!port) return lt::E_PARAM;
    m_port = lt::ComPtr<ISerialPort>(port);
    m_usb = usb;
    return S_OK;
}

HRESULT CCOM::Close() {
    if (m_port) m_port->Close();
    return S_OK;
}

// A port that is open but not ready is closed here, so the link needs a new Open before it can
// send again.
HRESULT CCOM::OpenChecks() {
    if (!m_port || !m_port->IsOpen()) return lt::E_SERIALNOTOPEN;
    if (!m_port->IsReady()) {
        m_port->Close();
        return E_FAIL;
    }
    return S_OK;
}

// Needs a port that OpenChecks has passed. Emptying the receive side keeps a late answer from
// being read as the acknowledgement of the next frame.
HRESULT CCOM::Purge() {
    if (!m_port->PurgeTx() || !m_port->PurgeRx()) {
        m_port->Close();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CCOM::Preamble() {
    HRESULT hr = OpenChecks();
    return LT_FAILED(hr) ? hr : Purge();
}

bool CCOM::WriteFrame(const uint8_t* frame, int length) {
    return m_port->Write(frame, length) == length;
}

HRESULT CCOM::SendControl(const CSendControl& entry, int noAnswer) {
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    // Must come before the first command byte is read, since an entry with only its header has
    // none.
    if (entry.Length() <= CSendControl::kHeaderBytes || entry.CommandLength() > size_t(kMaxPacketBytes))
        return lt::E_PARAM;
    const int n = int(entry.CommandLength());
    const uint8_t code = entry.Command()[0];
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    m_sendBuffer[0] = kDataFrame;
    // The length field counts the whole frame: 4 leading bytes, the command and 4 trailing bytes
    // left zero by the memset. A 20-byte command gives 28.
    lt::WriteBE16(m_sendBuffer + 2, uint16_t(n + 8));
    std::memcpy(m_sendBuffer + 4, entry.Command(), size_t(n));
    const int frameLength = n + 8;

    int outputs = 2;
    {
        std::lock_guard<std::recursive_mutex> guard(m_state.lock);
        if (m_state.sendingCardType > 0) outputs = 4;
    }
    const int port = entry.m_port;
    for (int i = 0; i < outputs; ++i) {
        uint8_t selector;
        if (port == CSendControl::kAllPorts) {
            selector = uint8_t(i);
        } else {
            if (i != port % outputs) continue;
            // The low half picks the output, the high half the group of outputs. Port 5 gives 0x21
            // with two outputs and 0x11 with four.
            selector = uint8_t((port / outputs) * 16 + port % outputs);
        }
        if (code == kUnacknowledgedCode) {
            if (i == 0) {
                m_sendBuffer[1] = selector;
                WriteFrame(m_sendBuffer, frameLength);
            }
            continue;
        }
        m_sendBuffer[1] = selector;
        bool acknowledged = false;
        // A short write needs no check of its own, because the missing acknowledgement brings a
        // rewrite. A partial acknowledgement also ends the reads and counts as none. Without USB,
        // the pauses for one silent output add up to 10 x 150 ms at full wait percent.
        for (int write = 0; write < kMaxDataWrites && !acknowledged; ++write) {
            WriteFrame(m_sendBuffer, frameLength);
            uint8_t ack[kAckBytes] = {};
            int got = 0;
            for (int read = 0; read < 2 && got == 0; ++read) {
                if (!m_usb) zk4serial::Wait(read == 0 ? 50 : 100);
                got = m_port->Read(ack, kAckBytes);
            }
            acknowledged =
                got == kAckBytes && ack[2] == 0xFF && ack[3] == 0xFF && ack[4] == 0xFF && ack[5] == 0xFF;
        }
        if (!acknowledged) return lt::E_SERIALNOACK;
        // The answer is read before the next output's frame goes out.
        if (noAnswer == 0 && ReadsOwnAnswer(code)) {
            zk4serial::Wait(50);
            ReceiveStep(m_state);
        }
    }
    return S_OK;
}

HRESULT CCOM::Receive(const uint8_t** frame, int* length, int) {
    if (!m_port || !m_port->IsOpen()) return lt::E_SERIALNOTOPEN;
    std::memset(m_receiveBuffer, 0, sizeof m_receiveBuffer);
    int total = 0;
    while (total < kBufferBytes) {
        // Reads until the line falls silent, pausing 2 ms so that bytes still arriving join the
        // same frame.
        int n = m_port->Read(m_receiveBuffer + total, kBufferBytes - total);
        if (n <= 0) break;
        total += n;
        zk4serial::Wait(2);
    }
    // A reply frame from a receiving card: the card's source address sits at
    // reply bytes 10-12, so anything shorter than 13 bytes cannot be one.
    const uint8_t* r = m_receiveBuffer;
    // The length field must equal the total less 5: 4 leading bytes and 1 trailing byte, which is
    // not handed out. A 105-byte reply must state 100.
    if (total < 13 || r[0] != kReplyFrame || lt::ReadBE16(r + 2) != total - 5 || r[10] != 0x11 ||
        r[11] != 0x22 || r[12] != 0x33)
        return lt::E_NOTFROMRCV;
    const int frameLength = total - 5;
    // Detection answers carry the sending card's output they came in on.
    if (r[4 + 12] == 8 && frameLength > 99) m_receiveBuffer[4 + 99] = r[1];
    if (frame) *frame = m_receiveBuffer + 4;
    if (length) *length = frameLength;
    return S_OK;
}

HRESULT CCOM::WaitAnswer(const uint8_t** frame, int* length, uint8_t answerType, uint32_t timeoutMs,
                         int port) {
    if (!frame || !length) return lt::E_PARAM;
    // The deadline is tested after a read, so even a timeout of 0 polls once. The wait percent
    // does not shorten this timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        HRESULT hr = Receive(frame, length, port);
        if (hr == lt::E_SERIALNOTOPEN) return hr;
        if (hr == S_OK) {
            // Type 0 accepts a frame of any length, so such a caller must check the length before
            // reading byte 12. Answers of another type are noted and dropped.
            if (answerType == 0 || (*length > 12 && (*frame)[12] == answerType)) return S_OK;
            if (*length > 12) zk4::NoteLostAnswer("serial line", (*frame)[12], answerType);
        }
        if (std::chrono::steady_clock::now() >= deadline) return lt::E_NICREADTIMEOUT;
        // Nothing waiting on the line: do not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Only a missing answer of type 9 leads to another send, three in all; a failed send returns at
// once.
HRESULT CCOM::SendAndWait(const CSendControl& entry, const uint8_t** frame, int* length) {
    HRESULT hr = lt::E_NICREADTIMEOUT;
    for (int attempt = 0; attempt < 3; ++attempt) {
        hr = SendControl(entry, 0);
        if (LT_FAILED(hr)) return hr;
        zk4serial::Wait(100);
        hr = WaitAnswer(frame, length, 9, 1000, entry.m_port);
        if (LT_SUCCEEDED(hr)) return S_OK;
    }
    return hr;
}
