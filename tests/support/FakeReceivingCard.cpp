/*
 * Plays a chain of receiving cards on one network interface through a raw packet socket. Open
 * starts a thread whose loop records incoming frames with their arrival times, wakes waiting
 * tests, and passes a host frame addressed to the cards to the handler for its packet type. Tests
 * read the record as copies or have a picture rebuilt from its row frames. One mutex guards the
 * frames, the handlers and the chain settings; the descriptor is set before the thread starts and
 * closed only after it is joined.
 */
#include "ltsupport/FakeReceivingCard.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace lt::test {

namespace {
// Monotonic time, so the distance between two arrivals does not change when the wall clock is set.
int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

// Bytes 6 to 11 of an Ethernet frame are its source address. Either of two addresses counts as the
// host, and a frame too short to hold a source address does not.
bool CFakeReceivingCard::SFrame::FromHost() const {
    static const uint8_t kHost[6] = {0x22, 0x22, 0x33, 0x44, 0x55, 0x66};
    static const uint8_t kFiller[6] = {0x66, 0x55, 0x44, 0x33, 0x22, 0x22};
    return bytes.size() >= 12 &&
           (std::memcmp(&bytes[6], kHost, 6) == 0 || std::memcmp(&bytes[6], kFiller, 6) == 0);
}

CFakeReceivingCard::CFakeReceivingCard() {
    // Detection is an ordinary entry of the table, so SetHandler with kDetectCommand replaces it.
    m_handlers[kDetectCommand] = [](CFakeReceivingCard& card, const SFrame& f) { card.AnswerDetection(f); };
}

CFakeReceivingCard::~CFakeReceivingCard() {
    Close();
}

// Closes first, so it can be called again for another interface; recorded frames, handlers and
// chain settings are kept.
bool CFakeReceivingCard::Open(const std::string& interfaceName, std::string& error) {
    Close();
    m_ifindex = int(if_nametoindex(interfaceName.c_str()));
    if (m_ifindex == 0) {
        error = "no interface " + interfaceName;
        return false;
    }
    // ETH_P_ALL also delivers the frames this machine sends on the interface, which Run has to
    // drop by packet type.
    m_fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (m_fd < 0) {
        error = std::string("raw socket: ") + std::strerror(errno);
        return false;
    }
    // A 1080-row picture is thousands of frames in one burst.
    int bytes = 64 << 20;
    // 64 << 20 is 64 MiB. The FORCE option may exceed the system's limit but needs CAP_NET_ADMIN;
    // if it is refused, Open goes on with the buffer it has.
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
    // Arrival times from the kernel: this thread may run late under load,
    // and tests measure the pauses between frames.
    int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_ll addr{};
    addr.sll_family = AF_PACKET;
    addr.sll_protocol = htons(ETH_P_ALL);
    addr.sll_ifindex = m_ifindex;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = std::string("bind: ") + std::strerror(errno);
        close(m_fd);
        m_fd = -1;
        return false;
    }
    // Must be reset before the thread starts, or Run would return at once after an earlier Close.
    m_stop = false;
    m_thread = std::thread(&CFakeReceivingCard::Run, this);
    return true;
}

// The thread is joined before the descriptor is closed, because Run polls it and the number could
// be reused. A handler must not call this: it runs on the thread being joined.
void CFakeReceivingCard::Close() {
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

void CFakeReceivingCard::SetChain(int cards, uint8_t kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_chain = cards;
    m_kind = kind;
}

// Replaces the handler for this type. Run works on a copy, so the old one may still be running
// when this returns.
void CFakeReceivingCard::SetHandler(uint8_t packetType, Handler handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers[packetType] = std::move(handler);
}

// Sends the frame as given, Ethernet header included. An error of -1 never equals the frame size,
// so it comes out as false.
bool CFakeReceivingCard::SendRaw(const std::vector<uint8_t>& frame) {
    if (m_fd < 0) return false;
    sockaddr_ll addr{};
    addr.sll_family = AF_PACKET;
    addr.sll_ifindex = m_ifindex;
    addr.sll_halen = 6;
    std::memcpy(addr.sll_addr, frame.data(), frame.size() >= 6 ? 6 : frame.size());
    return sendto(m_fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ==
           ssize_t(frame.size());
}

// The card index forms the last two bytes of the source address, high byte first: card 300 sends
// from an address ending in 01 2C. The answer type is byte 12, and the payload follows.
bool CFakeReceivingCard::SendAnswer(int cardIndex, uint8_t answerType, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame = {0xFF,
                                  0xFF,
                                  0xFF,
                                  0xFF,
                                  0xFF,
                                  0xFF,
                                  0x11,
                                  0x22,
                                  0x33,
                                  0x00,
                                  uint8_t(cardIndex >> 8),
                                  uint8_t(cardIndex),
                                  answerType};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return SendRaw(frame);
}

// 0xFFFF addresses every card, any other number just the card with that index. In a chain of 3,
// number 1 brings one answer and number 7 none.
void CFakeReceivingCard::AnswerDetection(const SFrame& f) {
    if (f.bytes.size() < 17) return;
    const int addressed = f.bytes[15] << 8 | f.bytes[16];  // command bytes 3-4
    // Both settings are copied under one lock, so they come from the same SetChain call and the
    // lock is free while sending.
    int chain;
    uint8_t kind;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        chain = m_chain;
        kind = m_kind;
    }
    for (int i = 0; i < chain; ++i) {
        if (addressed != 0xFFFF && addressed != i) continue;
        std::vector<uint8_t> record(kDetectRecordBytes, 0);
        record[1] = kind;
        record[2] = uint8_t(i >> 8);
        record[3] = uint8_t(i);
        SendAnswer(i, kDetectAnswer, record);
    }
}

// Handlers run on this thread too, so a slow one leaves later frames waiting in the socket buffer.
void CFakeReceivingCard::Run() {
    std::vector<uint8_t> buffer(65536);
    while (!m_stop.load()) {
        pollfd p{m_fd, POLLIN, 0};
        // The 20 ms limit bounds how long a stop request goes unseen on a quiet line.
        if (poll(&p, 1, 20) <= 0) continue;
        sockaddr_ll from{};
        iovec iov{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        // Built anew each round, since recvmsg overwrites the name and control lengths with those
        // it used.
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = recvmsg(m_fd, &msg, MSG_DONTWAIT);
        if (n <= 0) continue;
        if (from.sll_pkttype == PACKET_OUTGOING) continue;  // the card's own answers
        // The reading time stands if no usable kernel stamp is found.
        int64_t arrived = NowNs();
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            timespec wall{}, now{};
            std::memcpy(&wall, CMSG_DATA(c), sizeof wall);
            clock_gettime(CLOCK_REALTIME, &now);
            // The stamp is wall-clock time: moved onto the monotonic clock by
            // how long ago it was.
            const int64_t ago =
                (int64_t(now.tv_sec) - wall.tv_sec) * 1'000'000'000 + (now.tv_nsec - wall.tv_nsec);
            // A negative age, or one of a minute or more, as after a clock change, is ignored.
            // Read at 5.000 s with a stamp 3 ms old, the frame counts as arrived at 4.997 s.
            if (ago >= 0 && ago < 60'000'000'000) arrived -= ago;
        }
        SFrame frame{arrived, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)};
        // The handler is copied and called without the lock, because AnswerDetection takes the
        // same mutex and would deadlock.
        Handler handler;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Recording takes frames from any sender; only the answer depends on the addresses.
            m_frames.push_back(frame);
            auto it = m_handlers.find(frame.Type());
            // Cards answer only what is addressed to them.
            static const uint8_t kCardMac[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
            if (it != m_handlers.end() && frame.bytes.size() >= 13 && frame.FromHost() &&
                std::memcmp(frame.bytes.data(), kCardMac, 6) == 0)
                handler = it->second;
        }
        // Waiters wake before the handler runs, so a test may see the frame before its answer has
        // been sent.
        m_arrived.notify_all();
        if (handler) handler(*this, frame);
    }
}

std::vector<CFakeReceivingCard::SFrame> CFakeReceivingCard::Frames() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

std::vector<CFakeReceivingCard::SFrame> CFakeReceivingCard::HostFrames() {
    std::vector<SFrame> out;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& f : m_frames)
        if (f.FromHost()) out.push_back(f);
    return out;
}

std::vector<CFakeReceivingCard::SFrame> CFakeReceivingCard::FramesOfType(uint8_t type) {
    std::vector<SFrame> out;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& f : m_frames)
        if (f.FromHost() && f.Type() == type) out.push_back(f);
    return out;
}

void CFakeReceivingCard::ClearFrames() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames.clear();
}

// Counts the frames now in the record, including those from before the call; use ClearFrames first
// to wait for new ones.
bool CFakeReceivingCard::WaitForHostFrames(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return size_t(std::count_if(m_frames.begin(), m_frames.end(),
                                    [](const SFrame& f) { return f.FromHost(); })) >= count;
    });
}

// The strict form: each row needs at least one frame. It does not check that the frames cover the
// full width; pixels not received stay 0.
bool CFakeReceivingCard::AssemblePicture(uint8_t rowType, uint16_t rowBase, int width, int height,
                                         std::vector<uint32_t>& pixels, std::string& why) {
    std::vector<bool> seen;
    if (!AssemblePicture(rowType, rowBase, width, height, pixels, seen, why)) return false;
    for (int r = 0; r < height; ++r) {
        if (!seen[size_t(r)]) {
            why = "row " + std::to_string(r) + " never arrived";
            return false;
        }
    }
    return true;
}

// Applies the frames in arrival order, so a later one overwrites the same pixels. A malformed
// frame ends it with false and a reason, leaving the outputs partly filled.
bool CFakeReceivingCard::AssemblePicture(uint8_t rowType, uint16_t rowBase, int width, int height,
                                         std::vector<uint32_t>& pixels, std::vector<bool>& seen,
                                         std::string& why) {
    pixels.assign(size_t(width) * size_t(height), 0);
    seen.assign(size_t(height), false);
    for (const SFrame& f : FramesOfType(rowType)) {
        const auto& b = f.bytes;
        if (b.size() < 21) {
            why = "row frame of " + std::to_string(b.size()) + " bytes";
            return false;
        }
        const int count = b[17] << 8 | b[18];
        // The length must match the pixel count exactly: 497 pixels make 21 + 1491 = 1512 bytes.
        if (count > 497 || b.size() != 21 + 3 * size_t(count) || b[19] != 0x08 || b[20] != 0x88) {
            why = "malformed row frame of " + std::to_string(b.size()) + " bytes";
            return false;
        }
        // The 16-bit wrap also turns rows below the base into large numbers: with base 0x0100, row
        // 0x0105 becomes 5 and 0x00FF becomes 65535, which the next line skips.
        const int row = uint16_t((b[13] << 8 | b[14]) - rowBase);
        if (row >= height) continue;  // another screen's band
        seen[size_t(row)] = true;
        const int first = b[15] << 8 | b[16];
        for (int i = 0; i < count && first + i < width; ++i) {
            const uint8_t* p = &b[21 + 3 * size_t(i)];
            // The first byte lands in the lowest bits: 10 20 30 hex becomes 0x302010.
            pixels[size_t(row) * size_t(width) + size_t(first + i)] =
                uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
    }
    return true;
}

}  // namespace lt::test
