#include "Nic.h"

#include <net/if.h>
#include <pcap/pcap.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "Log.h"
#include "NetAdapters.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "lt/endian.h"
#include "ltplatform/clock/Clock.h"

namespace zk4 {

uint32_t RowBase(int screenNumber) {
    if (screenNumber <= 9) return uint32_t(screenNumber - 1) * 4096;
    return uint32_t(320 * screenNumber + 29888);
}

bool IsCardAnswer(const uint8_t* frame, size_t captured) {
    return frame && captured >= 9 && frame[6] == 0x11 && frame[7] == 0x22 && frame[8] == 0x33;
}

bool IsAnswerOfType(const uint8_t* frame, size_t captured, uint8_t answerType) {
    return answerType == 0 || (frame && captured > 12 && frame[12] == answerType);
}

uint64_t SendCapacityFor(int width, int height) {
    auto rowBytes = [](uint64_t p) -> uint64_t {
        const uint64_t full = p / kPixelsPerFrame, rest = p % kPixelsPerFrame;
        return full * (kMaxFrameBytes + kRecordHeaderBytes) +
               (rest ? 3 * rest + kRowHeaderBytes + kRecordHeaderBytes : 0);
    };
    const uint64_t w = uint64_t(std::max(width, 0)), h = uint64_t(std::max(height, 0));
    const uint64_t a = rowBytes(std::max<uint64_t>(w, 16)) * std::max<uint64_t>(h, 16) + 0x100000;
    const uint64_t b = rowBytes(h) * w + 0x100000;
    return 2 * std::max(a, b);
}

bool CFrameBatch::Allocate(size_t capacity) {
    try {
        m_buffer.reset(new uint8_t[capacity]);
    } catch (const std::bad_alloc&) {
        m_buffer.reset();
        m_capacity = m_used = 0;
        return false;
    }
    m_capacity = capacity;
    m_used = 0;
    return true;
}

void CFrameBatch::Release() {
    m_buffer.reset();
    m_capacity = m_used = 0;
}

uint8_t* CFrameBatch::Append(size_t n, Transmit transmit, void* context) {
    if (kRecordHeaderBytes + n > m_capacity) return nullptr;
    if (!Fits(n)) Flush(transmit, context);
    uint8_t* record = m_buffer.get() + m_used;
    // The record header as the capture library's send queue keeps it: time
    // stamp (unused, zero), captured length, wire length.
    std::memset(record, 0, 8);
    lt::WriteLE32(record + 8, uint32_t(n));
    lt::WriteLE32(record + 12, uint32_t(n));
    m_used += kRecordHeaderBytes + n;
    return record + kRecordHeaderBytes;
}

void CFrameBatch::Flush(Transmit transmit, void* context) {
    size_t pos = 0;
    while (pos + kRecordHeaderBytes <= m_used) {
        const size_t n = lt::ReadLE32(m_buffer.get() + pos + 8);
        transmit(context, m_buffer.get() + pos + kRecordHeaderBytes, n);
        pos += kRecordHeaderBytes + n;
    }
    m_used = 0;
}

// How far ahead of the repack the source pixels are asked for: two frames.
constexpr size_t kPrefetchBytes = 4096;

HRESULT WriteRowFrames(const CSendBuf& entry, uint8_t typeByte, RepackFn repack, void* context,
                       FrameRoom room) {
    return WriteRowFrames(entry, entry.m_pixels.get(), typeByte, repack, context, room);
}

HRESULT WriteRowFrames(const CSendBuf& entry, const uint8_t* pixels, uint8_t typeByte, RepackFn repack,
                       void* context, FrameRoom room) {
    const int width = std::max(entry.m_width, 0), height = std::max(entry.m_height, 0);
    if (uint64_t(width) * uint64_t(height) * 4 > entry.m_pixelBytes) return lt::E_PARAM;
    const int n = std::max(width, 16);
    const int fullFrames = n / kPixelsPerFrame, lastPixels = n % kPixelsPerFrame;
    const uint32_t base = RowBase(entry.m_screenNumber);
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;

    for (int r = 0; r < height; ++r) {
        if (entry.m_hollowMark && (r >= CSendBuf::kRowMaskRows || entry.m_rowMask[r] == 0)) continue;
        const uint16_t address = uint16_t((base + uint32_t(r)) & 0xFFFF);
        const size_t rowStart = size_t(r) * size_t(width) * 4;
        for (int f = 0; f <= fullFrames; ++f) {
            const int count = f < fullFrames ? kPixelsPerFrame : lastPixels;
            const int first = f * kPixelsPerFrame;
            uint8_t* frame = room(context, kRowHeaderBytes + 3 * size_t(count));
            if (!frame) return lt::E_BUFFEROVERFLOW;
            std::memcpy(frame, kCardMac, 6);
            std::memcpy(frame + 6, kHostMac, 6);
            frame[12] = typeByte;
            lt::WriteBE16(frame + 13, address);
            lt::WriteBE16(frame + 15, uint16_t(first));
            lt::WriteBE16(frame + 17, uint16_t(count));
            frame[19] = 0x08;
            frame[20] = 0x88;
            uint8_t* out = frame + kRowHeaderBytes;
            const int own = std::clamp(width - first, 0, count);
            const size_t from = rowStart + size_t(first) * 4;
            // The hardware's streamer stops at each page and the sends between
            // batches leave it idle: ask for the pixels a few frames ahead.
            const size_t ahead = from + kPrefetchBytes;
            for (size_t at = ahead; at < std::min(ahead + 4 * size_t(own), pixelBytes); at += 64)
                __builtin_prefetch(pixels + at, 0, 3);
            repack(out, pixels + from, size_t(own));
            if (own < count) std::memset(out + 3 * size_t(own), 0, 3 * size_t(count - own));
        }
    }
    return S_OK;
}

uint64_t PrebuiltFramesLimit() {
    // Frames built ahead pay only while they are still in the cache when the
    // link sends them; beyond it they make a round trip through memory.
    static const uint64_t limit = [] {
        const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        return l3 > 0 ? uint64_t(l3) / 2 : uint64_t(8) << 20;
    }();
    return limit;
}

bool PrepareRowFrames(CSendBuf& entry) {
    entry.m_framesType = 0;
    entry.m_frameCount.store(0, std::memory_order_relaxed);
    const int width = std::max(entry.m_width, 0), height = std::max(entry.m_height, 0);
    if (uint64_t(width) * uint64_t(height) * 4 > entry.m_pixelBytes) return false;
    const uint64_t perRow = uint64_t(std::max(entry.m_width, 16) / kPixelsPerFrame + 1);
    const uint64_t frames = perRow * uint64_t(std::max(entry.m_height, 0));
    if (frames * kSlotBytes > PrebuiltFramesLimit()) return false;
    if (frames > entry.m_frameRoom) {
        entry.m_frames.reset();
        entry.m_frameLengths.reset();
        entry.m_frameRoom = 0;
        if (frames > SIZE_MAX / kSlotBytes) return false;
        try {
            entry.m_frames.reset(new uint8_t[size_t(frames) * kSlotBytes]);
            entry.m_frameLengths.reset(new uint16_t[size_t(frames)]);
        } catch (const std::bad_alloc&) {
            entry.m_frames.reset();
            return false;
        }
        entry.m_frameRoom = size_t(frames);
    }
    return true;
}

void BeginRowFrames(CSendBuf& entry, uint8_t typeByte) {
    entry.m_frameCount.store(0, std::memory_order_relaxed);
    entry.m_framesType = typeByte;
    entry.m_building.store(true, std::memory_order_release);
}

void BuildRowFrames(CSendBuf& entry, const uint8_t* pixels) {
    struct SBuild {
        CSendBuf& entry;
        size_t next = 0;
    } build{entry};
    // A frame is handed out only once the one before is written: publishing
    // the count then releases every byte of the frames it counts.
    auto room = [](void* context, size_t n) -> uint8_t* {
        auto& b = *static_cast<SBuild*>(context);
        if (b.next == b.entry.m_frameRoom || n > kSlotBytes) return nullptr;
        b.entry.m_frameCount.store(b.next, std::memory_order_release);
        b.entry.m_frameLengths[b.next] = uint16_t(n);
        return b.entry.m_frames.get() + b.next++ * kSlotBytes;
    };
    // Prepared for exactly these frames, the writer cannot fail here.
    WriteRowFrames(entry, pixels ? pixels : entry.m_pixels.get(), entry.m_framesType, BestRepack(), &build,
                   room);
    entry.m_frameCount.store(build.next, std::memory_order_release);
    entry.m_building.store(false, std::memory_order_release);
    entry.m_building.notify_all();
}

}  // namespace zk4

namespace {

constexpr char kWindowsDevicePrefix[] = "\\Device\\NPF_";

void WriteAddresses(uint8_t* frame) {
    std::memcpy(frame, zk4::kCardMac, 6);
    std::memcpy(frame + 6, zk4::kHostMac, 6);
}

// An adapter that exists but is down counts as one that cannot be opened:
// frames could not leave it.
bool InterfaceIsUp(const std::string& name, std::string& error) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, name.c_str(), IFNAMSIZ - 1);
    bool up = true;
    if (ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 && !(ifr.ifr_flags & IFF_UP)) {
        up = false;
        error = name + ": the interface is down";
    }
    close(fd);
    return up;
}

}  // namespace

CNIC::CNIC(SSenderState& state) : m_state(state) {}

CNIC::~CNIC() {
    Close();
}

HRESULT CreateNicLink(SSenderState& state, lt::ComPtr<ICommunicator>& out) {
    try {
        out = lt::ComPtr<ICommunicator>::Adopt(new CNIC(state));
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CNIC::TryOpen(const std::string& device, std::string& error) {
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    if (!InterfaceIsUp(device, error)) return lt::E_OPENNICFAILED;
    pcap_t* p = pcap_create(device.c_str(), errbuf);
    if (!p) {
        error = errbuf;
        return lt::E_OPENNICFAILED;
    }
    pcap_set_snaplen(p, 65536);
    pcap_set_immediate_mode(p, 1);
    pcap_set_buffer_size(p, 0x1000000);
    int rc = pcap_activate(p);
    if (rc < 0) {
        const char* text = pcap_geterr(p);
        error = text && *text ? text : pcap_statustostr(rc);
        pcap_close(p);
        return lt::E_OPENNICFAILED;
    }
    // Reads return at once; our own frames are never read back; only the
    // cards' broadcast answers pass. Results are not needed to send.
    pcap_setnonblock(p, 1, errbuf);
    pcap_setdirection(p, PCAP_D_IN);
    bpf_program program{};
    if (pcap_compile(p, &program, "ether dst FF:FF:FF:FF:FF:FF", 1, PCAP_NETMASK_UNKNOWN) == 0) {
        pcap_setfilter(p, &program);
        pcap_freecode(&program);
    }
    std::lock_guard<std::mutex> tx(m_txLock);
    std::lock_guard<std::mutex> rx(m_rxLock);
    m_pcap = p;
    return S_OK;
}

HRESULT CNIC::OpenCapture(pcap_t* capture) {
    if (!capture) return lt::E_PARAM;
    Close();
    std::lock_guard<std::mutex> tx(m_txLock);
    std::lock_guard<std::mutex> rx(m_rxLock);
    m_pcap = capture;
    return S_OK;
}

HRESULT CNIC::Open(const void* target) {
    if (!target) return lt::E_PARAM;
    std::string device = static_cast<const char*>(target);
    // Stored names may carry the Windows driver prefix; Linux opens by interface name.
    if (device.rfind(kWindowsDevicePrefix, 0) == 0) device.erase(0, sizeof kWindowsDevicePrefix - 1);

    uint64_t capacity = 0;
    uint32_t windowMs, intervalMs;
    {
        std::lock_guard<std::recursive_mutex> guard(m_state.lock);
        for (const auto& s : m_state.screens)
            capacity = std::max(capacity, zk4::SendCapacityFor(s->m_width, s->m_height));
        windowMs = m_state.nicRetryWindowMs;
        intervalMs = std::max<uint32_t>(1, m_state.nicRetryIntervalMs);
    }
    // No screen yet: room for the parameter records and a few rows at least.
    capacity = std::max<uint64_t>(capacity, zk4::SendCapacityFor(16, 16));

    std::string error;
    HRESULT hr = TryOpen(device, error);
    if (LT_FAILED(hr)) {
        SwitchOnWiredConnections();
        const uint32_t first = lt::GetTickCount32();
        for (;;) {
            const uint32_t elapsed = lt::GetTickCount32() - first;
            if (elapsed >= windowMs) break;
            lt::SleepMs(std::min(intervalMs, windowMs - elapsed));
            error.clear();
            hr = TryOpen(device, error);
            if (LT_SUCCEEDED(hr)) break;
        }
    }
    if (LT_FAILED(hr)) {
        char text[PCAP_ERRBUF_SIZE + 64] = {};
        std::snprintf(text, sizeof text, "%s",
                      error.empty() ? "the adapter cannot be opened" : error.c_str());
        m_state.RaiseEvent(11, reinterpret_cast<intptr_t>(text), 0);
        return lt::E_OPENNICFAILED;
    }

    std::lock_guard<std::mutex> picture(m_pictureLock);
    std::lock_guard<std::mutex> tx(m_txLock);
    if (capacity > SIZE_MAX / 2 || !m_batch.Allocate() || !m_params.Allocate(zk4::kParamRecordBytes)) {
        m_batch.Release();
        m_params.Release();
        std::lock_guard<std::mutex> rx(m_rxLock);
        pcap_close(m_pcap);
        m_pcap = nullptr;
        return lt::E_OUTOFMEMORY;
    }
    // Without the packet socket every frame goes singly through libpcap.
    m_socket.Open(device);
    m_capacity = size_t(capacity);
    m_failedFrames = 0;
    m_singleFrames = 0;
    return S_OK;
}

HRESULT CNIC::Close() {
    std::lock_guard<std::mutex> picture(m_pictureLock);
    std::lock_guard<std::mutex> tx(m_txLock);
    std::lock_guard<std::mutex> rx(m_rxLock);
    if (m_pcap) pcap_close(m_pcap);
    m_pcap = nullptr;
    m_socket.Close();
    m_batch.Release();
    m_params.Release();
    m_capacity = 0;
    return S_OK;
}

bool CNIC::Inject(const uint8_t* frame, size_t length) {
    // The adapter's transmit queue is shorter than a picture: a frame it
    // refuses for lack of room is offered again once the queue has drained a
    // little (the capture driver's send queue on Windows waited the same way).
    // A link that is down or gone fails at once. The clock is read only once
    // a frame has been refused.
    if (pcap_inject(m_pcap, frame, length) == int(length)) return true;
    const int64_t giveUp = lt::MonotonicNs() + kQueueFullWaitNs;
    for (;;) {
        const int error = errno;
        if ((error != ENOBUFS && error != EAGAIN && error != EWOULDBLOCK) || lt::MonotonicNs() >= giveUp)
            return false;
        const timespec pause{0, 50000};
        nanosleep(&pause, nullptr);
        if (pcap_inject(m_pcap, frame, length) == int(length)) return true;
    }
}

void CNIC::InjectOne(const uint8_t* frame, size_t length) {
    // Once a frame of a transmission is lost, the rest go without waiting.
    if (m_batchFailed ? pcap_inject(m_pcap, frame, length) == int(length) : Inject(frame, length)) return;
    ++m_failedFrames;
    m_batchFailed = true;
}

void CNIC::SendBatch() {
    const size_t count = m_batch.Count();
    size_t next = 0;
    // A frame the transmit queue refuses is offered again, as Inject does;
    // the clock is read only once one has been refused. Room in the socket's
    // own buffer is waited for by the send itself (EAGAIN: the wait ran out).
    // Once a frame of the transmission is lost, nothing waits any more.
    int64_t giveUp = 0;
    while (next < count && m_socket.IsOpen()) {
        const int sent = m_socket.Send(m_batch.Messages() + next, count - next, !m_batchFailed);
        if (sent > 0) {
            next += size_t(sent);
            giveUp = 0;
            continue;
        }
        const int error = sent < 0 ? errno : EAGAIN;
        if (zk4::IsBatchUnsupported(error)) {
            // For the rest of the link's life: what is left goes singly below.
            m_socket.Close();
            break;
        }
        if (!m_batchFailed && error == ENOBUFS) {
            const int64_t now = lt::MonotonicNs();
            if (giveUp == 0) giveUp = now + kQueueFullWaitNs;
            if (now < giveUp) {
                const timespec pause{0, 50000};
                nanosleep(&pause, nullptr);
                continue;
            }
        }
        ++m_failedFrames;
        m_batchFailed = true;
        ++next;
        giveUp = 0;
    }
    for (; next < count; ++next, ++m_singleFrames) InjectOne(m_batch.Frame(next), m_batch.Length(next));
    m_batch.Clear();
}

uint8_t* CNIC::FrameRoom(size_t n) {
    if (!m_batch.IsAllocated() || n > zk4::kSlotBytes) return nullptr;
    if (m_batch.Full()) SendBatch();
    return m_batch.Slot(n);
}

void CNIC::QueueFrame(void* context, const uint8_t* frame, size_t length) {
    auto* self = static_cast<CNIC*>(context);
    if (self->m_batch.Full()) self->SendBatch();
    self->m_batch.Refer(frame, length);
}

HRESULT CNIC::FlushBatch() {
    SendBatch();
    return m_batchFailed ? E_FAIL : S_OK;
}

HRESULT CNIC::SendRows(CSendBuf& entry, uint8_t typeByte) {
    if (entry.m_framesType == typeByte) {
        // Built with the buffer, perhaps still under way on the producer's
        // thread: the batch refers to them where they lie, and whenever the
        // builder is caught up, what is gathered goes out at once.
        for (size_t i = 0;;) {
            const bool more = entry.Building();
            for (const size_t built = entry.BuiltFrames(); i < built; ++i) {
                if (!m_batch.IsAllocated()) return lt::E_BUFFEROVERFLOW;
                if (m_batch.Full()) SendBatch();
                m_batch.Refer(entry.m_frames.get() + i * zk4::kSlotBytes, entry.m_frameLengths[i]);
            }
            if (!more) return S_OK;
            if (m_batch.Count())
                SendBatch();
            else
                lt::YieldThread();
        }
    }
    auto room = [](void* context, size_t n) { return static_cast<CNIC*>(context)->FrameRoom(n); };
    return zk4::WriteRowFrames(entry, typeByte, m_repack, this, room);
}

HRESULT CNIC::BuildParamRecords() {
    m_params.Clear();
    // Appends without ever sending: a set that fails sends nothing at all.
    auto append = [](zk4::CFrameBatch& batch, size_t n) -> uint8_t* {
        return batch.Fits(n) ? batch.Append(n, nullptr, nullptr) : nullptr;
    };
    std::lock_guard<std::recursive_mutex> guard(m_state.lock);
    uint8_t* frame = append(m_params, zk4::kParamFrameBytes);
    if (!frame) return lt::E_BUFFEROVERFLOW;
    std::memset(frame, 0, zk4::kParamFrameBytes);
    WriteAddresses(frame);
    frame[12] = 0x01;
    frame[13] = m_state.useRcvParam ? 1 : 0;
    if (m_state.useRcvParam) {
        frame = append(m_params, zk4::kBrightnessFrameBytes);
        if (!frame) return lt::E_BUFFEROVERFLOW;
        std::memset(frame, 0, zk4::kBrightnessFrameBytes);
        WriteAddresses(frame);
        frame[12] = 0x0A;
        std::memcpy(frame + 13, m_state.brightness, 3);
        frame[16] = 0xFF;
        return S_OK;
    }
    if (!m_state.buildFullParamSet) return lt::E_NOIMPLEMENT;
    auto sink = [](void* context, const uint8_t* bytes, size_t length) -> HRESULT {
        auto& batch = *static_cast<zk4::CFrameBatch*>(context);
        if (!batch.Fits(length)) return lt::E_BUFFEROVERFLOW;
        std::memcpy(batch.Append(length, nullptr, nullptr), bytes, length);
        return S_OK;
    };
    return m_state.buildFullParamSet(m_state, &m_params, sink);
}

HRESULT CNIC::SendPicture(CSendBuf& entry, int withParams) {
    std::lock_guard<std::mutex> picture(m_pictureLock);
    if (!m_pcap) return lt::E_NICNOTINIT;
    if (withParams) {
        HRESULT hr = BuildParamRecords();
        if (LT_FAILED(hr)) {
            m_params.Clear();
            return hr;
        }
    }
    std::lock_guard<std::mutex> tx(m_txLock);
    if (!m_pcap) return lt::E_NICNOTINIT;
    m_batch.Clear();
    m_batchFailed = false;
    if (withParams) m_params.Flush(&CNIC::QueueFrame, this);
    HRESULT hr = SendRows(entry, 0x55);
    FlushBatch();
    // Pictures are fire-and-forget: a lost frame shows as FailedFrames only.
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT CNIC::SendCorrectCoef(CSendBuf& entry) {
    std::lock_guard<std::mutex> tx(m_txLock);
    if (!m_pcap) return lt::E_NICNOTINIT;
    m_batch.Clear();
    m_batchFailed = false;
    HRESULT hr = SendRows(entry, 0x56);
    FlushBatch();
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT CNIC::SendControl(const CSendControl& entry, int) {
    std::lock_guard<std::mutex> tx(m_txLock);
    if (!m_pcap) return lt::E_NICNOTINIT;
    m_batch.Clear();
    m_batchFailed = false;
    m_batch.Refer(entry.Packet(), entry.Length());
    return FlushBatch();
}

HRESULT CNIC::SendDelayPacket(const CDelayPacket& entry) {
    std::lock_guard<std::mutex> tx(m_txLock);
    if (entry.m_byteCount == 0) return S_OK;
    if (!m_pcap) return lt::E_NICNOTINIT;
    static thread_local std::minstd_rand random{std::random_device{}()};
    m_batch.Clear();
    m_batchFailed = false;
    constexpr size_t kOverhead = zk4::kRecordHeaderBytes + CSendControl::kHeaderBytes;
    // Frames are cut by the room left in a send queue of the capacity fixed
    // at Open (each counted with a record header, as that queue kept them);
    // they go out through the batch as it fills.
    size_t used = 0;
    uint64_t remaining = entry.m_byteCount;
    while (remaining > 0) {
        const size_t room = m_capacity - used;
        if (room <= kOverhead) {
            FlushBatch();
            used = 0;
            continue;
        }
        const size_t c = size_t(std::min<uint64_t>({remaining, zk4::kFillerMaxBytes, room - kOverhead}));
        uint8_t* frame = FrameRoom(CSendControl::kHeaderBytes + c);
        if (!frame) return lt::E_BUFFEROVERFLOW;
        used += kOverhead + c;
        static constexpr uint8_t kFillerAddresses[12] = {0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                                                         0x66, 0x55, 0x44, 0x33, 0x22, 0x22};
        std::memcpy(frame, kFillerAddresses, sizeof kFillerAddresses);
        std::memset(frame + CSendControl::kHeaderBytes, int(random() % 255), c);
        remaining -= c;
    }
    return FlushBatch();
}

HRESULT CNIC::Receive(const uint8_t** frame, int* length, int) {
    if (!frame || !length) return lt::E_PARAM;
    std::lock_guard<std::mutex> rx(m_rxLock);
    if (!m_pcap) return lt::E_NICNOTINIT;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    if (pcap_next_ex(m_pcap, &header, &data) != 1 || !header || !data) return lt::E_NONICDATA;
    // Any host on the LAN can broadcast: judge only what was captured.
    const size_t captured = std::min<size_t>(header->caplen, 65536);
    if (!zk4::IsCardAnswer(data, captured)) return lt::E_NOTFROMRCV;
    m_rxFrame.assign(data, data + captured);
    *frame = m_rxFrame.data();
    *length = int(captured);
    return S_OK;
}

HRESULT CNIC::WaitAnswer(const uint8_t** frame, int* length, uint8_t answerType, uint32_t timeoutMs,
                         int port) {
    if (!frame || !length) return lt::E_PARAM;
    const uint32_t start = lt::GetTickCount32();
    zk4serial::Wait(10);
    for (;;) {
        HRESULT hr = Receive(frame, length, port);
        if (hr == lt::E_NICNOTINIT) return hr;
        if (hr == S_OK) {
            if (zk4::IsAnswerOfType(*frame, size_t(*length), answerType)) return S_OK;
            if (*length > 12) zk4::NoteLostAnswer("network adapter", (*frame)[12], answerType);
        }
        if (lt::GetTickCount32() - start >= timeoutMs) return lt::E_NICREADTIMEOUT;
    }
}

HRESULT CNIC::SendAndWait(const CSendControl& entry, const uint8_t** frame, int* length) {
    HRESULT hr = E_FAIL;
    for (int round = 0; round < 3; ++round) {
        hr = SendControl(entry, 0);
        if (LT_FAILED(hr)) return hr;
        zk4serial::Wait(100);
        hr = WaitAnswer(frame, length, 9, 1000, 255);
        if (LT_SUCCEEDED(hr)) return hr;
    }
    return hr;
}
