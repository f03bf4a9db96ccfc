/*
 * Carries frames, each a 4-byte little-endian length and its payload, over one non-blocking stream
 * socket driven by Qt's event loop. OnReceive and Consume cut the incoming bytes into payloads for
 * OnMessage. Outgoing frames gather in a list of blocks through Hold, Queue or SendTypedParts, and
 * SendPending empties it; when the network is full, the write notifier resumes the work. Callbacks
 * may close the socket or even connect it again, so code that goes on after one compares
 * m_closeSerial first. The controller socket at the end passes the events to its owner.
 */
#include "walllink/BaseSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "lt/endian.h"

namespace {

// Bytes taken per read notification when no large payload is being filled.
constexpr size_t kReadChunk = 64 * 1024;
// Small frames are held until this many frames or bytes are queued (or the
// event loop turns), so they do not cost a send call each.
constexpr int kBatchFrames = 64;
constexpr size_t kBatchBytes = 64 * 1024;
// Blocks of small frames; blocks handed to one sendmsg.
constexpr size_t kBlockBytes = 64 * 1024;
// A block may take two entries, its head and a shared body, so one call carries at least 32 blocks
// when that many wait.
constexpr int kMaxIov = 64;
// Emptied blocks kept for reuse, at most 256 KiB in all.
constexpr size_t kMaxSpare = 4;

int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, which would end frames early or
    // late.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Posted calls, notifiers and the deadline timer all hang on this object. Destroying it drops
// them, so no lambda holding this runs after the socket is gone.
CBaseSocket::CBaseSocket() : m_context(std::make_unique<QObject>()) {}

// Held frames get one attempt that does not wait; what the network refuses is lost. Close is not
// called, so an owner hears nothing of a socket being destroyed.
CBaseSocket::~CBaseSocket() {
    StopWatching();
    if (m_fd >= 0) {
        if (CanSendNow()) SendPending();
        ::close(m_fd);
    }
}

void CBaseSocket::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(m_context.get(), std::move(call), Qt::QueuedConnection);
}

// S_OK means only that the attempt has begun; OnConnect brings the outcome. Failures found here
// are posted too, so OnConnect does not run before Connect has returned. A socket already in use
// gives E_FAIL without any callback. The name lookup blocks the calling thread, and only the first
// address found is tried.
HRESULT CBaseSocket::Connect(const QString& host, uint16_t port) {
    if (m_fd >= 0) return E_FAIL;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (name.isEmpty() || getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0 || !found) {
        Post([this] { OnConnect(EHOSTUNREACH); });
        return E_FAIL;
    }
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int error = fd < 0 ? errno : 0;
    // EINPROGRESS is the normal answer of a non-blocking connect. An immediate success takes the
    // same way, as the socket is then writable and the write notifier fires at once.
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
        error = errno;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0) {
        Post([this, error] { OnConnect(error); });
        return E_FAIL;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    m_mode = Mode::Connecting;
    Watch(true);
    return S_OK;
}

// Takes over a connected descriptor. On E_FAIL it still belongs to the caller; on S_OK this object
// closes it. OnConnect is not called.
HRESULT CBaseSocket::Attach(int fd) {
    if (m_fd >= 0 || fd < 0) return E_FAIL;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return E_FAIL;
    m_fd = fd;
    m_mode = Mode::Open;
    Watch(false);
    return S_OK;
}

// While connecting, writability marks the end of the attempt, so only the write notifier is on. On
// an open socket it stays off until output is stuck, because an idle socket is nearly always
// writable and would keep the event loop busy.
void CBaseSocket::Watch(bool connecting) {
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, m_context.get());
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, m_context.get());
    QObject::connect(m_readNotifier, &QSocketNotifier::activated, m_context.get(), [this] { OnReceive(0); });
    QObject::connect(m_writeNotifier, &QSocketNotifier::activated, m_context.get(), [this] {
        if (m_mode == Mode::Connecting)
            ConnectDone();
        else
            OnSend(0);
    });
    m_readNotifier->setEnabled(!connecting);
    m_writeNotifier->setEnabled(connecting);
}

void CBaseSocket::StopWatching() {
    // A notifier may be the one whose signal is running: disable it now and
    // let the event loop free it.
    for (QSocketNotifier** n : {&m_readNotifier, &m_writeNotifier}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
}

void CBaseSocket::ConnectDone() {
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error == EINPROGRESS) return;
    if (error) {
        // A failed attempt is no close: the owner hears only the connect.
        CBaseSocket::Close();
        OnConnect(error);
        return;
    }
    // The mode changes before OnConnect, so the callback may send at once.
    m_mode = Mode::Open;
    m_readNotifier->setEnabled(true);
    m_writeNotifier->setEnabled(false);
    // The descriptor alone cannot show whether OnConnect closed and reconnected, since the system
    // may hand out the same number again; the serial can. Flush then sends what was queued before
    // the connection stood.
    const uint64_t serial = m_closeSerial;
    OnConnect(0);
    if (serial == m_closeSerial && m_fd >= 0) Flush();
}

// Does nothing on a closed socket. SendPending is used rather than Flush, as Flush may itself call
// Close. The notifiers go before the descriptor, so that they never watch a number that has been
// closed and perhaps reused.
void CBaseSocket::Close() {
    if (m_fd < 0) return;
    // Held frames were as good as sent to the caller.
    if (CanSendNow()) SendPending();
    StopWatching();
    ::close(m_fd);
    m_fd = -1;
    m_mode = Mode::None;
    ClearPending();
    m_waitingToSend = false;
    ResetReceive();
    ++m_closeSerial;
}

// Runs before OnMessage when a collected payload is delivered, so a handler that reconnects or
// turns the event loop finds a clean state for the next frame.
void CBaseSocket::ResetReceive() {
    m_headerBytes = 0;
    std::memset(m_header, 0, sizeof m_header);
    m_receive = {};
    m_received = 0;
    m_expected = 0;
    m_inPayload = false;
}

// Applies to incoming frames only; a longer one closes the connection.
void CBaseSocket::SetFrameLimit(int32_t limit) {
    m_frameLimit = std::clamp(limit, int32_t(0), kMaxFrameLength);
}

// Zero or less turns the deadline off. A deadline of 1000 ms is checked every 125 ms, one of 60000
// ms every 250 ms.
void CBaseSocket::SetFrameDeadline(int ms) {
    m_frameDeadlineMs = std::max(ms, 0);
    if (!m_frameDeadlineMs) {
        delete m_deadlineTimer;
        m_deadlineTimer = nullptr;
        return;
    }
    if (!m_deadlineTimer) {
        m_deadlineTimer = new QTimer(m_context.get());
        QObject::connect(m_deadlineTimer, &QTimer::timeout, m_context.get(),
                         [this] { CheckFrameDeadline(); });
    }
    // Checked a few times within the deadline: a late frame ends at most a
    // check's period past it.
    m_deadlineTimer->start(std::clamp(m_frameDeadlineMs / 8, 1, 250));
}

void CBaseSocket::CheckFrameDeadline() {
    const bool receiving = m_headerBytes > 0 || m_inPayload;
    // Silence between frames never expires, and a frame without a stamp has no start time to be
    // judged by.
    if (m_fd < 0 || !receiving || m_stampedFrame != m_frames) return;
    if (NowMs() - m_frameStartMs >= m_frameDeadlineMs) Close();
}

// For a payload of 1 MiB the buffer starts at 64 KiB, then goes to 128 KiB and so on, up to the
// announced length. Callers must keep want within what the payload still lacks; the buffer then
// never exceeds m_expected.
void CBaseSocket::Grow(size_t want) {
    const size_t need = m_received + want;
    if (m_receive.size() >= need) return;
    // Doubling keeps the copies linear; the announced length alone reserves nothing.
    m_receive.resize(std::max(need, std::min(m_expected, std::max(m_receive.size() * 2, kReadChunk))));
}

void CBaseSocket::OnMessage(const uint8_t*, int32_t) {}
void CBaseSocket::OnConnect(int) {}
// The peer has ended the stream. An override must close as well, since an ended stream stays
// readable and the read notifier would keep firing.
void CBaseSocket::OnClose(int) {
    Close();
}

// Reads once per notification. Bytes left over raise the next one, so a busy connection lets other
// events in between.
void CBaseSocket::OnReceive(int error) {
    if (error) {
        Close();
        return;
    }
    if (m_fd < 0 || m_mode != Mode::Open) return;
    // A large payload is read straight into its buffer; anything else through
    // a chunk that may hold the ends and starts of several frames.
    const size_t left = m_inPayload ? m_expected - m_received : 0;
    ssize_t n;
    uint8_t chunk[kReadChunk];
    // Direct reading needs at least a full chunk still missing. The buffer is no longer than the
    // payload, so this read cannot run into the next frame.
    const bool direct = left >= kReadChunk;
    if (direct) Grow(kReadChunk);
    do {
        n = direct ? ::recv(m_fd, m_receive.data() + m_received, m_receive.size() - m_received, 0)
                   : ::recv(m_fd, chunk, sizeof chunk, 0);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        OnClose(0);
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) Close();
        return;
    }
    if (!direct) {
        // After false the receive state is no longer that of the connection these bytes came from,
        // so it must not be stamped.
        if (Consume(chunk, size_t(n))) StampFrame();
        return;
    }
    m_received += size_t(n);
    if (m_received == m_expected) {
        // The payload is moved out and the state reset before the callback. Nothing is touched
        // after it, so no serial check is needed here.
        std::vector<uint8_t> payload = std::move(m_receive);
        ResetReceive();
        OnMessage(payload.data(), int32_t(payload.size()));
    }
}

void CBaseSocket::StampFrame() {
    // The deadline counts from the read that began the frame.
    if (m_frameDeadlineMs && m_stampedFrame != m_frames && (m_headerBytes > 0 || m_inPayload)) {
        m_stampedFrame = m_frames;
        m_frameStartMs = NowMs();
    }
}

// Returns false when the connection ended on the way. For the 9 bytes 03 00 00 00 a b c 02 00, the
// first frame is delivered in place and n drops from 9 to 2; those two bytes wait in m_header for
// the rest of the length.
bool CBaseSocket::Consume(const uint8_t* data, size_t n) {
    while (n > 0) {
        // A frame that arrived whole is delivered from where it lies.
        if (!m_inPayload && m_headerBytes == 0 && n >= sizeof m_header) {
            const int32_t length = int32_t(lt::ReadLE32(data));
            // Lengths from 2^31 on read as negative. A bad length is not handled here but falls
            // through to the code below, which closes.
            if (length >= 0 && length <= m_frameLimit && size_t(length) <= n - sizeof m_header) {
                ++m_frames;
                const uint64_t serial = m_closeSerial;
                OnMessage(data + sizeof m_header, length);
                if (serial != m_closeSerial || m_fd < 0) return false;
                data += sizeof m_header + size_t(length);
                n -= sizeof m_header + size_t(length);
                continue;
            }
        }
        if (!m_inPayload) {
            // Counted at its first byte, so that m_frames names the frame in progress for the
            // deadline.
            if (m_headerBytes == 0) ++m_frames;
            const size_t take = std::min(n, sizeof m_header - m_headerBytes);
            std::memcpy(m_header + m_headerBytes, data, take);
            m_headerBytes += take;
            data += take;
            n -= take;
            if (m_headerBytes < sizeof m_header) return true;
            const int32_t length = int32_t(lt::ReadLE32(m_header));
            if (length < 0 || length > m_frameLimit) {
                Close();
                return false;
            }
            m_expected = size_t(length);
            m_received = 0;
            m_inPayload = true;
        }
        const size_t take = std::min(n, m_expected - m_received);
        // An empty payload whose header came in pieces copies nothing and is still delivered
        // below. Its pointer may then be null, so handlers must go by the length.
        if (take) {
            Grow(take);
            std::memcpy(m_receive.data() + m_received, data, take);
        }
        m_received += take;
        data += take;
        n -= take;
        if (m_received < m_expected) return true;
        std::vector<uint8_t> payload = std::move(m_receive);
        ResetReceive();
        const uint64_t serial = m_closeSerial;
        OnMessage(payload.data(), int32_t(payload.size()));
        if (serial != m_closeSerial || m_fd < 0) return false;
    }
    return true;
}

// The common case, kept small: a small frame joining those held in the
// newest block, with a flush already posted and the batch not yet full.
inline bool CBaseSocket::Hold(const uint8_t* head, size_t headLength, const void* data, int32_t length) {
    const size_t n = headLength + size_t(length);
    // The count stops one short of a full batch: 63 frames can be held here, and the 64th goes
    // through Queue, where Batch flushes. Without a posted flush a held frame could lie here
    // unsent, hence that condition.
    if (length < 0 || !m_back || !m_flushPosted || !CanSendNow() || m_heldFrames + 1 >= kBatchFrames ||
        m_unsent + int64_t(n) >= int64_t(kBatchBytes) || m_back->capacity - m_back->size < n ||
        (length > 0 && !data))
        return false;
    uint8_t* to = m_back->data.get() + m_back->size;
    std::memcpy(to, head, headLength);
    if (length) std::memcpy(to + headLength, data, size_t(length));
    m_back->size += n;
    m_unsent += int64_t(n);
    ++m_heldFrames;
    return true;
}

// S_OK means the frame was accepted, not that it arrived; a later send error shows as a close.
HRESULT CBaseSocket::SendFrame(const void* payload, int32_t length) {
    uint8_t head[4];
    if (length < 0) return E_FAIL;
    lt::WriteLE32(head, uint32_t(length));
    if (Hold(head, sizeof head, payload, length)) return S_OK;
    return Queue(head, sizeof head, payload, length);
}

HRESULT CBaseSocket::SendTyped(uint16_t type, const void* body, int32_t length) {
    uint8_t head[6];
    if (length < 0 || length > kMaxFrameLength - 2) return E_FAIL;
    // The length counts the two type bytes: a body of 10 bytes announces 12 and takes 16 on the
    // wire.
    lt::WriteLE32(head, uint32_t(length + 2));
    lt::WriteLE16(head + 4, type);
    if (Hold(head, sizeof head, body, length)) return S_OK;
    return Queue(head, sizeof head, body, length);
}

// Sends the body without copying it. keep holds the memory until the block leaves the list, and
// the bytes must not change before that. The prefix is copied, so its buffer is free again on
// return.
HRESULT CBaseSocket::SendTypedParts(uint16_t type, const void* prefix, int32_t prefixLength,
                                    std::shared_ptr<const uint8_t[]> keep, const uint8_t* body,
                                    int32_t length) {
    if (prefixLength < 0 || prefixLength > 16 || (prefixLength > 0 && !prefix) || length < 0 ||
        (length > 0 && (!body || !keep)) || int64_t(length) + prefixLength > kMaxFrameLength - 2)
        return E_FAIL;
    if (m_fd < 0) return E_FAIL;
    Block b;
    lt::WriteLE32(b.head, uint32_t(length + prefixLength + 2));
    lt::WriteLE16(b.head + 4, type);
    if (prefixLength) std::memcpy(b.head + 6, prefix, size_t(prefixLength));
    b.size = 6 + size_t(prefixLength);
    b.keep = length > 0 ? std::move(keep) : nullptr;
    if (!b.keep) {
        // Nothing to share: the head alone joins the small frames.
        if (Hold(b.head, b.size, nullptr, 0)) return S_OK;
        return Queue(b.head, b.size, nullptr, 0);
    }
    b.body = body;
    b.bodySize = size_t(length);
    m_unsent += int64_t(b.Total());
    // Any older block lies ahead of this one; adding later frames there would send them before
    // this body, so m_back is cleared.
    m_pending.push_back(std::move(b));
    // Frames after it start a block of their own.
    m_back = nullptr;
    ++m_heldFrames;
    return Batch();
}

void CBaseSocket::WaitToSend(bool wait) {
    m_waitingToSend = wait;
    if (m_writeNotifier) m_writeNotifier->setEnabled(wait);
}

// Copies into the newest block if the whole piece fits, else into a spare or new one. A piece of
// 500 bytes gets a 64 KiB block, one of 100000 bytes a block of exactly that size.
bool CBaseSocket::Append(const uint8_t* head, size_t headLength, const void* data, size_t length) {
    const size_t n = headLength + length;
    if (!m_back || m_back->capacity - m_back->size < n) {
        Block b;
        if (n <= kBlockBytes && !m_spare.empty()) {
            b = std::move(m_spare.back());
            m_spare.pop_back();
        } else {
            b.capacity = std::max(n, kBlockBytes);
            b.data.reset(new (std::nothrow) uint8_t[b.capacity]);
            if (!b.data) return false;
        }
        b.size = 0;
        m_pending.push_back(std::move(b));
        // m_back points into the list, so m_pending must be a container whose elements stay put on
        // push_back and pop_front.
        m_back = &m_pending.back();
    }
    uint8_t* to = m_back->data.get() + m_back->size;
    std::memcpy(to, head, headLength);
    if (length) std::memcpy(to + headLength, data, length);
    m_back->size += n;
    m_unsent += int64_t(n);
    return true;
}

void CBaseSocket::ClearPending() {
    m_pending.clear();
    m_back = nullptr;
    m_pendingOffset = 0;
    m_unsent = 0;
    m_heldFrames = 0;
}

HRESULT CBaseSocket::Queue(const uint8_t* head, size_t headLength, const void* data, int32_t length) {
    const int64_t frameLength = int64_t(lt::ReadLE32(head));
    if (length < 0 || frameLength > kMaxFrameLength || (length > 0 && !data)) return E_FAIL;
    if (m_fd < 0) return E_FAIL;
    const size_t n = headLength + size_t(length);
    if (CanSendNow() && n >= kBatchBytes) {
        // A large frame goes out from the caller's buffer; only what the
        // network does not take now is copied.
        if (!m_pending.empty() && !Flush()) return E_FAIL;
        // Still not empty means the network is full: the frame must then queue behind the older
        // ones to keep the order.
        if (m_pending.empty()) {
            const auto* body = static_cast<const uint8_t*>(data);
            size_t sent = 0;
            while (sent < n) {
                iovec part[2];
                size_t count = 0;
                // With a 6-byte head, after 4 bytes sent the next try starts with the head's last
                // 2; after 50000 the head is left out and the body goes on at 49994.
                if (sent < headLength) part[count++] = {const_cast<uint8_t*>(head) + sent, headLength - sent};
                const size_t skip = sent > headLength ? sent - headLength : 0;
                part[count++] = {const_cast<uint8_t*>(body) + skip, size_t(length) - skip};
                msghdr msg{};
                msg.msg_iov = part;
                msg.msg_iovlen = count;
                // MSG_NOSIGNAL turns a broken connection into an error code instead of a SIGPIPE
                // that would end the process.
                const ssize_t k = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (k < 0) {
                    if (errno == EINTR) continue;
                    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                    Close();
                    return E_FAIL;
                }
                sent += size_t(k);
            }
            if (sent == n) return S_OK;
            // The list is empty here, so the copied rest is the next thing on the wire and
            // completes the frame already begun.
            const size_t headSent = std::min(sent, headLength), bodySent = sent - headSent;
            if (!Append(head + headSent, headLength - headSent, body + bodySent, size_t(length) - bodySent))
                return E_OUTOFMEMORY;
            WaitToSend(true);
            return S_OK;
        }
    }
    if (!Append(head, headLength, data, size_t(length))) return E_OUTOFMEMORY;
    ++m_heldFrames;
    return Batch();
}

HRESULT CBaseSocket::Batch() {
    // While the network is full the send-ready notification takes it from here.
    if (!CanSendNow()) return S_OK;
    if (m_heldFrames >= kBatchFrames || m_unsent >= int64_t(kBatchBytes)) return Flush() ? S_OK : E_FAIL;
    if (!m_flushPosted) {
        // At most one flush is posted at a time. Close leaves the flag alone: the call still
        // comes, and finds either no descriptor or the frames of the next connection.
        m_flushPosted = true;
        Post([this] {
            m_flushPosted = false;
            if (m_fd >= 0 && CanSendNow()) Flush();
        });
    }
    return S_OK;
}

// Blocks of 100 and 50 bytes with an offset of 30: taking 90 uses up the first block's 70 and
// leaves the offset at 20 in the second. A partly sent block may still be m_back and grow at its
// end.
void CBaseSocket::Taken(size_t taken) {
    m_unsent -= int64_t(taken);
    while (taken > 0) {
        Block& front = m_pending.front();
        const size_t left = front.Total() - m_pendingOffset;
        if (taken < left) {
            m_pendingOffset += taken;
            return;
        }
        taken -= left;
        // Must come before the block is moved or popped, or m_back would point at a block that is
        // gone.
        if (&front == m_back) m_back = nullptr;
        if (!front.keep && front.capacity == kBlockBytes && m_spare.size() < kMaxSpare)
            m_spare.push_back(std::move(front));
        m_pending.pop_front();
        m_pendingOffset = 0;
    }
}

// Returns 0 when all is sent, EAGAIN when the network is full, else the error. It never closes,
// which lets Close and the destructor use it.
int CBaseSocket::SendPending() {
    m_heldFrames = 0;
    while (!m_pending.empty()) {
        iovec iov[kMaxIov];
        int count = 0;
        for (auto it = m_pending.begin(); it != m_pending.end() && count + 2 <= kMaxIov; ++it) {
            const size_t skip = it == m_pending.begin() ? m_pendingOffset : 0;
            // The offset counts through head and body together: with a 6-byte head and an offset
            // of 106, the head is left out and the body starts at 100.
            if (skip < it->size) iov[count++] = {const_cast<uint8_t*>(it->Bytes()) + skip, it->size - skip};
            if (it->bodySize) {
                const size_t into = skip > it->size ? skip - it->size : 0;
                iov[count++] = {const_cast<uint8_t*>(it->body) + into, it->bodySize - into};
            }
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(count);
        const ssize_t k = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k < 0) {
            if (errno == EINTR) continue;
            return errno == EWOULDBLOCK ? EAGAIN : errno;
        }
        Taken(size_t(k));
    }
    return 0;
}

// True means the connection still stands, not that everything has gone out.
bool CBaseSocket::Flush() {
    const int error = SendPending();
    if (error == EAGAIN) {
        WaitToSend(true);
        return true;
    }
    if (error) {
        // Cleared first, as Close would otherwise try to send the same blocks on the failed
        // socket.
        ClearPending();
        Close();
        return false;
    }
    WaitToSend(false);
    return true;
}

void CBaseSocket::OnSend(int error) {
    if (error) {
        Close();
        return;
    }
    if (m_fd >= 0 && m_mode == Mode::Open) Flush();
}

// ---- controller socket ---------------------------------------------------------------

void CClientSocket::Close() {
    // Makes OnClosed come once per connection, whether the peer, an error or the caller ended it.
    // The base has finished closing by then, so the owner may connect again from the callback.
    if (!IsOpen()) return;
    CBaseSocket::Close();
    if (m_owner) m_owner->OnClosed();
}

// The payload lies in the read chunk or a local buffer and is gone after the call; an owner that
// needs it longer must copy it.
void CClientSocket::OnMessage(const uint8_t* payload, int32_t length) {
    if (m_owner) m_owner->OnMessage(payload, length);
}

void CClientSocket::OnConnect(int error) {
    if (m_owner) m_owner->OnConnected(error);
}

void CClientSocket::OnClose(int) {
    Close();
}
