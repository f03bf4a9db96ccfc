#include "NoiseDevice.h"

#include <sys/stat.h>

#include <QtCore/QRegularExpression>
#include <algorithm>
#include <chrono>

#include "ltplatform/serial/NormalSerialPort.h"

namespace {

constexpr int kReadChunk = 1023;
constexpr int kWritePerByteMs = 500;
constexpr int kWriteBaseMs = 2000;
constexpr auto kPoll = std::chrono::milliseconds(10);

// How many bytes at the end of the buffer begin a reading that has not fully
// arrived: a tag without the space that ends its value, or a part of a tag.
size_t UnfinishedTail(const std::string& buffer) {
    const size_t tag = buffer.rfind("AWAA");
    if (tag != std::string::npos) {
        const size_t first = buffer.find(' ', tag);
        if (first == std::string::npos || buffer.find(' ', first + 1) == std::string::npos)
            return buffer.size() - tag;
        return 0;
    }
    for (size_t n = std::min<size_t>(3, buffer.size()); n > 0; --n)
        if (buffer.compare(buffer.size() - n, n, std::string("AWAA", n)) == 0) return n;
    return 0;
}

}  // namespace

struct CNoiseDevice::SEntry {
    std::unique_ptr<lt::serial::CNormalSerialPort> port;
    std::thread thread;
    std::atomic<bool> stop{false};
    int32_t subscriberCount = 0;
    std::vector<std::pair<NoiseDataFun, void*>> subscribers;
};

CNoiseDevice& CNoiseDevice::Instance() {
    static CNoiseDevice registry;
    return registry;
}

CNoiseDevice::~CNoiseDevice() {
    std::map<QString, std::shared_ptr<SEntry>> ports;
    {
        std::lock_guard lock(m_lock);
        ports.swap(m_ports);
    }
    for (auto& [name, entry] : ports) Finish(entry);
}

std::string CNoiseDevice::DevicePath(const QString& port) {
    static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([0-9]{1,4})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port);
    if (m.hasMatch()) return lt::serial::ComDevicePath(m.captured(1).toInt());
    if (port.startsWith(QLatin1Char('/'))) return port.toStdString();
    return {};
}

bool CNoiseDevice::OpenPort(const QString& port, SEntry& entry) {
    const std::string path = DevicePath(port);
    // The name comes from a project file: only a character device is opened
    // (OpenPath then refuses anything that is no terminal).
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    auto serial = std::make_unique<lt::serial::CNormalSerialPort>();
    if (!serial->OpenPath(path, 9600, lt::serial::kParityNone, 8, lt::serial::kStopOne,
                          lt::serial::kFlowNone))
        return false;
    serial->SetWriteTimeout(kWriteBaseMs, kWritePerByteMs);
    serial->PurgeRx();
    serial->PurgeTx();
    entry.port = std::move(serial);
    entry.subscriberCount = 1;
    return true;
}

int32_t CNoiseDevice::Send(SEntry& entry, const QString& command) {
    if (!entry.port || command.size() != 4) return 0;
    const QByteArray bytes = command.toLatin1();
    return entry.port->Write(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

void CNoiseDevice::Subscribe(NoiseDataFun fun, void* renderer, const QString& port) {
    if (port.isEmpty() || !fun) return;
    std::lock_guard lock(m_lock);
    auto it = m_ports.find(port);
    if (it != m_ports.end()) {
        ++it->second->subscriberCount;
        it->second->subscribers.emplace_back(fun, renderer);
        return;
    }
    auto entry = std::make_shared<SEntry>();
    if (!OpenPort(port, *entry)) return;
    entry->subscribers.emplace_back(fun, renderer);
    m_ports.emplace(port, entry);
    Send(*entry, QStringLiteral("AWAA"));
    entry->thread = std::thread([this, entry] { ReaderThread(entry); });
}

void CNoiseDevice::Unsubscribe(void* renderer, const QString& port) {
    std::shared_ptr<SEntry> finished;
    {
        std::lock_guard lock(m_lock);
        auto it = m_ports.find(port);
        if (it == m_ports.end()) return;
        SEntry& entry = *it->second;
        auto sub = std::find_if(entry.subscribers.begin(), entry.subscribers.end(),
                                [&](const auto& s) { return s.second == renderer; });
        if (sub == entry.subscribers.end()) return;
        entry.subscribers.erase(sub);
        if (--entry.subscriberCount > 0) return;
        finished = it->second;
        m_ports.erase(it);
    }
    // Outside the lock: the reader may be waiting for it in Dispatch.
    Finish(finished);
}

void CNoiseDevice::Finish(std::shared_ptr<SEntry> entry) {
    // The reader goes on draining the line until the stop has left the port,
    // so a flooding meter cannot hold the command up (closing a port drops
    // what it has not sent); the entry is out of the map, so what it reads
    // reaches nobody.
    if (Send(*entry, QStringLiteral("AWAa")) > 0) entry->port->WaitTxEmpty(kWriteBaseMs);
    entry->stop = true;
    if (entry->thread.joinable() && entry->thread.get_id() != std::this_thread::get_id())
        entry->thread.join();
    entry->port->Close();
    entry->port.reset();
}

int32_t CNoiseDevice::SendCommand(const QString& port, const QString& command) {
    std::shared_ptr<SEntry> entry;
    {
        std::lock_guard lock(m_lock);
        auto it = m_ports.find(port);
        if (it == m_ports.end()) return 0;
        entry = it->second;
    }
    return entry->stop ? 0 : Send(*entry, command);
}

int32_t CNoiseDevice::SubscriberCount(const QString& port) {
    std::lock_guard lock(m_lock);
    auto it = m_ports.find(port);
    return it == m_ports.end() ? 0 : it->second->subscriberCount;
}

int32_t CNoiseDevice::OpenPortCount() {
    std::lock_guard lock(m_lock);
    return int32_t(m_ports.size());
}

void CNoiseDevice::Dispatch(const void* port, const QString& text, int32_t bytes) {
    if (!port) return;
    std::lock_guard lock(m_lock);
    for (auto& [name, entry] : m_ports) {
        if (entry->port.get() != port) continue;
        for (const auto& [fun, renderer] : entry->subscribers) fun(renderer, port, text, bytes);
    }
}

std::string CNoiseDevice::TakeReady(std::string& pending, const uint8_t* data, size_t size) {
    // The text ends at the first zero byte.
    size_t length = 0;
    while (length < size && data[length]) ++length;
    pending.append(reinterpret_cast<const char*>(data), length);
    const size_t tail = UnfinishedTail(pending);
    std::string ready = pending.substr(0, pending.size() - tail);
    pending.erase(0, pending.size() - tail);
    if (pending.size() > kMaxPending) pending.clear();
    return ready;
}

void CNoiseDevice::ReaderThread(std::shared_ptr<SEntry> entry) {
    // A reading split over two reads is joined: its unfinished end is kept
    // for the next read.
    std::string pending;
    while (!entry->stop) {
        uint8_t buffer[kReadChunk + 1] = {};
        const int n = entry->port->Read(buffer, kReadChunk);
        if (n <= 0) {
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        const std::string ready = TakeReady(pending, buffer, size_t(n));
        if (!ready.empty())
            Dispatch(entry->port.get(), QString::fromLatin1(ready.data(), qsizetype(ready.size())),
                     int32_t(ready.size()));
    }
}
