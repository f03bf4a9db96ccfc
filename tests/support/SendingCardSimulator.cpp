/*
 * Plays a sending card at the far end of a serial device. One thread reads bytes, cuts them into
 * frames, records each frame and answers it. On the way to its handler a frame is checked against
 * the fault rules, which can suppress or damage the answer. The record, flash contents, rules and
 * prepared answers are shared with the test under m_lock, while the buffer of unparsed bytes is
 * used by the thread alone.
 */
#include "SendingCardSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lt::test {
namespace {

// Five header bytes, a 256-byte page and the checksum at byte 261.
constexpr int kFlashFrameSize = 262;

// Covers from up to but not including to, so a checksum can be computed without its own byte.
uint8_t Xor(const std::vector<uint8_t>& b, size_t from, size_t to) {
    uint8_t x = 0;
    for (size_t i = from; i < to; ++i) x ^= b[i];
    return x;
}

}  // namespace

CSendingCardSimulator::CSendingCardSimulator() {
    m_detectAnswer[0] = 0xAA;
    m_detectAnswer[2] = 1;  // firmware 1.0
    m_detectAnswer[80] = 0x33;
    m_detectAnswer[81] = 3;
}

CSendingCardSimulator::~CSendingCardSimulator() {
    Stop();
}

bool CSendingCardSimulator::Start(const std::string& devicePath) {
    Stop();
    m_fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return false;
    termios t{};
    // Raw mode keeps the terminal layer from echoing or translating binary bytes. A path that is
    // no terminal fails tcgetattr and is used as it is.
    if (tcgetattr(m_fd, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The flag also ends a Send that is waiting for room. The descriptor is closed only once the
// thread no longer uses it.
void CSendingCardSimulator::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Replaces the whole setup, chains included. An output listed here answers detection for any card
// number.
void CSendingCardSimulator::SetCardOutputs(std::set<int> outputs) {
    std::lock_guard lock(m_lock);
    m_outputs = std::move(outputs);
    m_chains.clear();
}

// The output leaves the plain set, so card numbers beyond the end of its chain get no answer.
void CSendingCardSimulator::SetCardOutputs(int output, std::vector<CardAnswer> chain) {
    std::lock_guard lock(m_lock);
    m_outputs.erase(output);
    m_chains[output] = std::move(chain);
}

void CSendingCardSimulator::SetDetectAnswer(const std::array<uint8_t, kAnswerSize>& answer) {
    std::lock_guard lock(m_lock);
    m_detectAnswer = answer;
}

void CSendingCardSimulator::SetFunctionCardOutputs(std::set<int> outputs) {
    std::lock_guard lock(m_lock);
    m_functionCardOutputs = std::move(outputs);
}

void CSendingCardSimulator::SetRawReply(std::vector<uint8_t> reply) {
    std::lock_guard lock(m_lock);
    m_rawReply = std::move(reply);
}

// times is the number of frames the rule acts on; a negative one never runs out. match is called
// with m_lock held, so it must not call methods of this object that lock.
void CSendingCardSimulator::AddFault(std::function<bool(const SimFrame&)> match, SimFault fault, int times) {
    std::lock_guard lock(m_lock);
    m_rules.push_back({std::move(match), fault, times});
}

void CSendingCardSimulator::ClearFaults() {
    std::lock_guard lock(m_lock);
    m_rules.clear();
}

std::vector<SimFrame> CSendingCardSimulator::Frames() const {
    std::lock_guard lock(m_lock);
    return m_frames;
}

std::vector<SimFrame> CSendingCardSimulator::Frames(SimFrame::Kind kind) const {
    std::lock_guard lock(m_lock);
    std::vector<SimFrame> out;
    for (const SimFrame& f : m_frames)
        if (f.kind == kind) out.push_back(f);
    return out;
}

void CSendingCardSimulator::ClearFrames() {
    std::lock_guard lock(m_lock);
    m_frames.clear();
}

// Counts the frames in the record, earlier ones included. It can return before the last frame is
// answered, as Parse notifies before it calls Handle.
bool CSendingCardSimulator::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_lock);
    return m_received.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

// The caller must hold m_lock. The key has the bank in its top byte and the page address below:
// bank 1, address 0x012345 gives 0x01012300. A page is created in the erased state when first
// asked for.
uint8_t* CSendingCardSimulator::FlashPage(int bank, uint32_t address) {
    uint32_t key = uint32_t(bank & 0xFF) << 24 | (address & 0xFFFF00);
    auto it = m_flash.find(key);
    if (it == m_flash.end()) {
        it = m_flash.emplace(key, std::array<uint8_t, 256>{}).first;
        it->second.fill(kFlashErased);
    }
    return it->second.data();
}

// Looks pages up without creating them; untouched ones read as erased. The key is worked out for
// each byte, so a range may cross pages.
std::vector<uint8_t> CSendingCardSimulator::ReadFlash(int bank, uint32_t address, size_t length) const {
    std::lock_guard lock(m_lock);
    std::vector<uint8_t> out(length, kFlashErased);
    for (size_t i = 0; i < length; ++i) {
        uint32_t a = address + uint32_t(i);
        auto it = m_flash.find(uint32_t(bank & 0xFF) << 24 | (a & 0xFFFF00));
        if (it != m_flash.end()) out[i] = it->second[a & 0xFF];
    }
    return out;
}

// Programming only clears bits, as in NOR flash: writing 0xF0 over 0x3C leaves 0x30. Setting bits
// again takes an erase.
void CSendingCardSimulator::ProgramFlash(int bank, uint32_t address, const std::vector<uint8_t>& data) {
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < data.size(); ++i) {
        uint32_t a = address + uint32_t(i);
        FlashPage(bank, a)[a & 0xFF] &= data[i];
    }
}

std::vector<uint8_t> CSendingCardSimulator::DetectAnswerFrame(int output) {
    // A receiving card's answer as it would arrive over Ethernet: broadcast
    // destination, the card's source address, answer type 8, then its record.
    std::vector<uint8_t> f(12 + 114, 0);
    std::fill(f.begin(), f.begin() + 6, 0xFF);
    const uint8_t src[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    std::copy(src, src + 6, f.begin() + 6);
    f[12] = 8;
    // A pattern that depends on position and output: byte 13 is 91 for output 0 and 92 for output
    // 1.
    for (size_t i = 13; i < f.size(); ++i) f[i] = uint8_t(i * 7 + output);
    return f;
}

// Keeps the 13 header bytes of the other overload and puts the given record in place of its
// pattern.
std::vector<uint8_t> CSendingCardSimulator::DetectAnswerFrame(const CardAnswer& answer) {
    std::vector<uint8_t> f = DetectAnswerFrame(0);
    f.resize(13 + answer.size());
    std::copy(answer.begin(), answer.end(), f.begin() + 13);
    return f;
}

// Parse is called each round even without new bytes, because its 200 ms limit has to run out on a
// silent line.
void CSendingCardSimulator::Run() {
    uint8_t buf[4096];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        int r = poll(&p, 1, 5);
        if (r > 0 && (p.revents & POLLIN)) {
            ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                if (m_pending.empty()) m_pendingSince = std::chrono::steady_clock::now();
                m_pending.insert(m_pending.end(), buf, buf + n);
            }
        } else if (r > 0 && (p.revents & (POLLHUP | POLLERR))) {
            // With the other end closed, poll returns at once, so the pause keeps the loop from
            // spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Parse();
    }
}

// Takes frames off the front of m_pending until it is empty or holds an unfinished one. The first
// byte decides the kind: 0xAA has a fixed size, 0xCC and 0x99 carry their total length in bytes 2
// and 3, high byte first, and anything else takes all pending bytes as raw.
void CSendingCardSimulator::Parse() {
    using namespace std::chrono;
    while (!m_pending.empty()) {
        const uint8_t head = m_pending[0];
        size_t need = 0;
        SimFrame::Kind kind = SimFrame::kRaw;
        if (head == 0xAA) {
            kind = SimFrame::kFlash;
            need = kFlashFrameSize;
        } else if ((head == 0xCC || head == 0x99) && m_pending.size() >= 4) {
            kind = head == 0xCC ? SimFrame::kData : SimFrame::kCommand99;
            need = size_t(m_pending[2]) << 8 | m_pending[3];
            // A length below 8 is not accepted as a frame, so the pending bytes become raw.
            if (need < 8) kind = SimFrame::kRaw;
        } else if (head == 0xCC || head == 0x99) {
            // The length bytes are not here yet; asking for 4 makes the check below wait for them.
            need = 4;
            kind = head == 0xCC ? SimFrame::kData : SimFrame::kCommand99;
        }
        // A frame still arriving; bytes that never complete one within 200 ms
        // are taken as a raw command.
        const bool stale = steady_clock::now() - m_pendingSince > milliseconds(200);
        if (kind != SimFrame::kRaw && m_pending.size() < need && !stale) return;
        size_t take = kind == SimFrame::kRaw || m_pending.size() < need ? m_pending.size() : need;
        if (kind != SimFrame::kRaw && m_pending.size() < need) kind = SimFrame::kRaw;
        SimFrame frame{kind, std::vector<uint8_t>(m_pending.begin(), m_pending.begin() + long(take)),
                       steady_clock::now()};
        m_pending.erase(m_pending.begin(), m_pending.begin() + long(take));
        // Bytes left over begin a new 200 ms wait of their own.
        m_pendingSince = steady_clock::now();
        {
            std::lock_guard lock(m_lock);
            // Recorded before any checksum or fault is looked at, so rejected and withheld frames
            // appear here too.
            m_frames.push_back(frame);
        }
        m_received.notify_all();
        Handle(frame);
    }
}

// The first matching rule wins and uses up one of its times. Two rules with times 1 and the same
// match therefore act on the first and the second such frame.
bool CSendingCardSimulator::TakeFault(const SimFrame& frame, SimFault& fault) {
    std::lock_guard lock(m_lock);
    for (Rule& rule : m_rules) {
        if (rule.times != 0 && rule.match(frame)) {
            if (rule.times > 0) --rule.times;
            fault = rule.fault;
            return true;
        }
    }
    return false;
}

void CSendingCardSimulator::Handle(const SimFrame& frame) {
    SimFault fault{};
    SimFault* f = TakeFault(frame, fault) ? &fault : nullptr;
    // Withholding drops the frame entirely: a withheld flash write leaves the flash unchanged as
    // well.
    if (f && *f == SimFault::kWithhold) return;
    switch (frame.kind) {
        case SimFrame::kData:
            HandleData(frame, f);
            break;
        case SimFrame::kFlash:
            HandleFlash(frame, f);
            break;
        case SimFrame::kCommand99:
            Handle99(frame, f);
            break;
        case SimFrame::kRaw: {
            std::vector<uint8_t> reply;
            {
                std::lock_guard lock(m_lock);
                reply = m_rawReply;
            }
            if (!reply.empty()) Send(reply);
            break;
        }
    }
}

// Acknowledges first; codes 0xF4 and 0x07 then bring a second reply if a card is set up on the
// output in the low four bits of byte 1. Otherwise the acknowledgement is all the host gets.
void CSendingCardSimulator::HandleData(const SimFrame& frame, SimFault* fault) {
    const std::vector<uint8_t>& b = frame.bytes;
    if (b.size() < 9) return;
    const uint8_t selector = b[1];
    const uint8_t code = b[4];
    if (code == 0x40) return;  // the card takes these without acknowledging
    std::vector<uint8_t> ack{0xCC, selector, 0xFF, 0xFF, 0xFF, 0xFF};
    if (fault && *fault == SimFault::kCorruptAck) ack[5] = 0xFE;
    Send(ack);
    const int output = selector & 0x0F;
    if (code == 0xF4) {
        {
            std::lock_guard lock(m_lock);
            if (!m_functionCardOutputs.count(output)) return;
        }
        std::vector<uint8_t> answer(15, 0);
        std::fill(answer.begin(), answer.begin() + 6, 0xFF);
        const uint8_t src[6] = {0x11, 0x22, 0x33, 0x00, 0x00, 0x00};
        std::copy(src, src + 6, answer.begin() + 6);
        answer[12] = 0xF5;
        answer[14] = 'f';
        SendReply(output, answer, fault);
        return;
    }
    if (code != 0x07) return;
    std::vector<uint8_t> reply;
    {
        // Held until the reply is built, since chain points into m_chains, which a test may
        // replace.
        std::lock_guard lock(m_lock);
        // The packet's bytes 3 and 4 name the card, high byte first.
        const size_t card = size_t(b[7]) << 8 | b[8];
        auto chain = m_chains.find(output);
        if (chain != m_chains.end() && card < chain->second.size())
            reply = DetectAnswerFrame(chain->second[card]);
        else if (m_outputs.count(output))
            reply = DetectAnswerFrame(output);
        else
            return;
    }
    SendReply(output, reply, fault);
}

// Wraps a card's answer in 0xEE, the output, a length and a closing zero. The 5 taken off are the
// four header bytes and that zero, so a 15-byte answer is sent as 20 bytes with length 15.
// kCorruptReply makes the length one too high.
void CSendingCardSimulator::SendReply(int output, const std::vector<uint8_t>& answer, SimFault* fault) {
    std::vector<uint8_t> reply{0xEE, uint8_t(output), 0, 0};
    reply.insert(reply.end(), answer.begin(), answer.end());
    reply.push_back(0);
    uint16_t n = uint16_t(reply.size() - 5);
    if (fault && *fault == SimFault::kCorruptReply) ++n;
    reply[2] = uint8_t(n >> 8);
    reply[3] = uint8_t(n);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Send(reply);
}

void CSendingCardSimulator::HandleFlash(const SimFrame& frame, SimFault* fault) {
    const std::vector<uint8_t>& b = frame.bytes;
    if (b.size() != kFlashFrameSize) return;
    const uint8_t sub = b[1];
    // 0x44 has two uses, told apart by the checksum: a frame with the right XOR of bytes 1-260
    // goes on to the switch below, any other is a detection request.
    if (sub == 0x44 && b[261] != Xor(b, 1, 261)) {
        // Detection: the frame carries no checksum.
        std::array<uint8_t, kAnswerSize> answer;
        {
            std::lock_guard lock(m_lock);
            answer = m_detectAnswer;
        }
        answer[0] = 0xAA;
        // The high four bits echo the request, the low four come from the prepared answer: 0x30
        // and 0x05 give 0x35.
        answer[1] = uint8_t((b[2] & 0xF0) | (answer[1] & 0x0F));
        if (fault && *fault == SimFault::kCorruptAck) answer[0] = 0xAB;
        Send(std::vector<uint8_t>(answer.begin(), answer.end()));
        return;
    }
    // Flash frames carry the XOR of bytes 0-260, the parameter write of 1-260.
    if (b[261] != Xor(b, 0, 261) && b[261] != Xor(b, 1, 261)) return;
    // Two address layouts share the bank in the high half of byte 2. The extended one has the
    // sector in byte 3 and the page in byte 4; the other has the sector in the low half of byte 2
    // and the page in byte 3. So AA 85 12 34 means bank 1, address 0x023400.
    const bool extended = sub == 0x67 || sub == 0x66 || sub == 0x77 || sub == 0x96;
    const int bank = b[2] >> 4;
    const uint32_t sector = extended ? b[3] : (b[2] & 0x0F);
    const uint32_t page = extended ? b[4] : b[3];
    const uint32_t address = sector << 16 | page << 8;
    std::vector<uint8_t> ack{0xAA, 0x03, b[2], b[3], b[4]};
    {
        std::lock_guard lock(m_lock);
        switch (sub) {
            case 0x23:
            case 0x67:
                // Erases a whole sector of 256 pages, 64 KiB.
                for (uint32_t p = 0; p < 256; ++p)
                    std::memset(FlashPage(bank, sector << 16 | p << 8), 0xFF, 256);
                break;
            case 0xED:
            case 0x66:
                // Erases 16 pages, 4 KiB, from the address rounded down: 0x023400 clears 0x023000
                // to 0x023FFF.
                for (uint32_t p = 0; p < 16; ++p)
                    std::memset(FlashPage(bank, (address & ~0xFFFu) + (p << 8)), 0xFF, 256);
                break;
            case 0x85:
            case 0x77: {
                // Page data starts at byte 5. It is ANDed in, so the page must be erased first to
                // take on arbitrary values.
                uint8_t* dst = FlashPage(bank, address);
                for (int i = 0; i < 256; ++i) dst[i] &= b[5 + i];
                break;
            }
            case 0x55:
            case 0x96: {
                // A read is answered with two header bytes, the page and a zero, 259 bytes in all.
                const uint8_t* src = FlashPage(bank, address);
                ack.assign({0xAA, 0x03});
                ack.insert(ack.end(), src, src + 256);
                ack.push_back(0);
                break;
            }
            case 0x44:
                break;  // closes a parameter write
            default:
                // An unknown command gets no acknowledgement.
                return;
        }
    }
    if (fault && *fault == SimFault::kCorruptAck) ack[1] = 0x04;
    // Flips byte 17 of the page that was read. The size test limits this to reads, as the other
    // acknowledgements are 5 bytes long.
    if (fault && *fault == SimFault::kFlipReadByte && ack.size() > 2 + 17) ack[2 + 17] ^= 0xFF;
    Send(ack);
}

// The last byte must be the sum of all the others modulo 256; a frame that fails this is dropped
// without an answer.
void CSendingCardSimulator::Handle99(const SimFrame& frame, SimFault* fault) {
    const std::vector<uint8_t>& b = frame.bytes;
    if (b.size() < 8) return;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i) sum = uint8_t(sum + b[i]);
    if (sum != b.back()) return;
    const uint8_t sub = b[4];
    // The gamma command is answered with 3 in byte 1, the others in byte 2.
    std::vector<uint8_t> ack =
        sub == 1 ? std::vector<uint8_t>{0x99, 0x03, sub, 0x00} : std::vector<uint8_t>{0x99, b[1], 0x03, sub};
    // Damages the byte that holds the 3, whose place depends on the command.
    if (fault && *fault == SimFault::kCorruptAck) ack[sub == 1 ? 1 : 2] = 0x04;
    Send(ack);
}

// The descriptor does not block, so a full line gives EAGAIN and a wait of up to 10 ms for room.
// m_stop is checked each round, so a peer that does not read cannot hold up Stop. Any other error
// drops the rest.
void CSendingCardSimulator::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !m_stop) {
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_fd, POLLOUT, 0};
            poll(&p, 1, 10);
        } else {
            return;
        }
    }
}

}  // namespace lt::test
