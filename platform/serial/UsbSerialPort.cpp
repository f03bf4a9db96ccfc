/*
 * Carries a byte stream in reports that start with two header bytes: the number of reports, then
 * this report's place counted from 1. Write and Read wrap WriteReports and ReadReports, which take
 * the lock, need an open channel and use their length argument both for the size asked and the
 * size moved. Once started, a transfer ends by aborting both directions, whether it completed or
 * broke off.
 */
#include "ltplatform/serial/UsbSerialPort.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace lt::serial {

CUSBSerialPort::CUSBSerialPort(std::unique_ptr<IUsbReportChannel> channel, int settleMs)
    : m_channel(std::move(channel)), m_settleMs(settleMs) {}

CUSBSerialPort::~CUSBSerialPort() {
    Close();
}

int CUSBSerialPort::Open(int, uint32_t, int, int, int, int) {
    std::lock_guard lock(m_lock);
    if (!m_channel) return 0;
    m_channel->Close();
    if (!m_channel->Open()) {
        m_channel->Close();
        return 0;
    }
    return 1;
}

void CUSBSerialPort::Close() {
    std::lock_guard lock(m_lock);
    if (m_channel) m_channel->Close();
}

int CUSBSerialPort::IsOpen() {
    std::lock_guard lock(m_lock);
    return m_channel && m_channel->IsOpen();
}

int CUSBSerialPort::PurgeTx() {
    std::lock_guard lock(m_lock);
    return m_channel && m_channel->IsOpen() && m_channel->Request(IUsbReportChannel::kRequestAbortWrite);
}

int CUSBSerialPort::PurgeRx() {
    std::lock_guard lock(m_lock);
    return m_channel && m_channel->IsOpen() && m_channel->Request(IUsbReportChannel::kRequestAbortRead);
}

// The caller holds m_lock and has checked that m_channel is set.
void CUSBSerialPort::ResetChannel() {
    m_channel->Request(IUsbReportChannel::kRequestAbortRead);
    m_channel->Request(IUsbReportChannel::kRequestAbortWrite);
}

int CUSBSerialPort::Write(const uint8_t* data, int length) {
    if (length <= 0) return 0;
    int written = length;
    // All or nothing: a transfer that breaks off answers 0 even though earlier reports may have
    // gone out.
    return WriteReports(data, written) ? length : 0;
}

int CUSBSerialPort::Read(uint8_t* buffer, int capacity) {
    if (capacity <= 0) return 0;
    int gathered = capacity;
    ReadReports(buffer, gathered);
    return gathered;
}

bool CUSBSerialPort::WriteReports(const uint8_t* data, int& length) {
    std::lock_guard lock(m_lock);
    const int asked = length;
    length = 0;
    if (!data || !m_channel || !m_channel->IsOpen()) return false;
    // Rounds up, so 2 x kReportData + 1 bytes take three reports, the last carrying a single byte.
    const int reports = (asked + kReportData - 1) / kReportData;
    // The report header holds the count in one byte.
    if (reports > 255) return false;
    int sent = 0;
    for (int i = 0; i < reports; ++i) {
        const int chunk = std::min(kReportData, asked - sent);
        std::memset(m_writeReport, 0, sizeof m_writeReport);
        m_writeReport[0] = uint8_t(reports);
        m_writeReport[1] = uint8_t(i + 1);
        std::memcpy(m_writeReport + 2, data + sent, size_t(chunk));
        int n = m_channel->WriteReport(m_writeReport, chunk + 2, kTransferTimeoutMs);
        if (n < 0) {
            ResetChannel();
            if (m_settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_settleMs));
            break;
        }
        // n includes the two header bytes, and the clamp keeps an answer of 0 or 1 from counting
        // as negative data. A short report ends the loop, as sending the next one would leave a
        // gap in the stream.
        sent += std::clamp(n - 2, 0, chunk);
        if (n < chunk + 2) break;
    }
    ResetChannel();
    length = sent;
    return sent == asked;
}

bool CUSBSerialPort::ReadReports(uint8_t* buffer, int& length) {
    std::lock_guard lock(m_lock);
    const int room = length;
    length = 0;
    if (!buffer || !m_channel || !m_channel->IsOpen()) return false;
    int gathered = 0;
    // Gathers reports until the buffer is full or the channel answers a negative code; the bytes
    // gathered before that code still count.
    for (;;) {
        int n = m_channel->ReadReport(m_readReport, kReportSize, kTransferTimeoutMs);
        if (n < 0) {
            ResetChannel();
            if (m_settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_settleMs));
            break;
        }
        n = std::min(n, kReportSize);
        // A report needs a full header and a place no higher than its count: 1 of 3 is taken, 4 of
        // 3 is skipped and the loop reads on.
        if (n >= 2 && gathered < room && m_readReport[0] >= m_readReport[1]) {
            // The last report may hold more than the buffer has room for; just the part that fits
            // is copied.
            const int take = std::min(n - 2, room - gathered);
            std::memcpy(buffer + gathered, m_readReport + 2, size_t(take));
            gathered += take;
        }
        if (gathered >= room) {
            ResetChannel();
            break;
        }
    }
    length = gathered;
    return gathered > 0;
}

ISerialPort* GetUSBSerialPort() {
    static CUSBSerialPort port(CreateLibusbReportChannel());
    port.AddRef();
    return &port;
}

}  // namespace lt::serial
