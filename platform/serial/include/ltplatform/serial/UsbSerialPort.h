// The sending card's own USB device (VID 0483, PID 5710) behind ISerialPort:
// a byte stream cut into 64-byte reports of (count, number from 1, up to 62
// data bytes).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "ltplatform/serial/SerialPort.h"

namespace lt::serial {

// One report pipe of the device. The libusb channel is the real one; tests
// put a fake behind the same seam.
class IUsbReportChannel {
public:
    virtual ~IUsbReportChannel() = default;
    // Finds and opens the device; false when none is present.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bytes transferred, or kTimedOut / kFailed.
    virtual int WriteReport(const uint8_t* report, int length, int timeoutMs) = 0;
    virtual int ReadReport(uint8_t* report, int capacity, int timeoutMs) = 0;
    // The device's two channel requests: kRequestAbortRead ends pending input,
    // kRequestAbortWrite pending output.
    virtual bool Request(uint32_t code) = 0;

    static constexpr int kTimedOut = -1;
    static constexpr int kFailed = -2;
    static constexpr uint32_t kRequestAbortRead = 0x5500E014;
    static constexpr uint32_t kRequestAbortWrite = 0x5500E018;
};

// The channel over libusb-1.0 (needs the device: hardware only).
std::unique_ptr<IUsbReportChannel> CreateLibusbReportChannel();

class CUSBSerialPort final : public CProcessWidePort {
public:
    // settleMs: the pause after a transfer timed out and the channel was reset
    // (the device needs 10 ms; only the fuzz target, with no device, skips it).
    explicit CUSBSerialPort(std::unique_ptr<IUsbReportChannel> channel, int settleMs = kTransferTimeoutMs);
    ~CUSBSerialPort();
    CUSBSerialPort(const CUSBSerialPort&) = delete;
    CUSBSerialPort& operator=(const CUSBSerialPort&) = delete;

    int Open(int port, uint32_t baudRate, int parity, int dataBits, int stopBits, int flow) override;
    void Close() override;
    int IsOpen() override;
    int IsReady() override { return IsOpen(); }
    int PurgeTx() override;
    int PurgeRx() override;
    int Write(const uint8_t* data, int length) override;
    int Read(uint8_t* buffer, int capacity) override;
    int IsComPort() override { return 0; }
    int GetState(SerialState*) override { return 1; }

    static constexpr int kReportSize = 64;
    static constexpr int kReportData = 62;
    static constexpr int kTransferTimeoutMs = 10;

private:
    bool WriteReports(const uint8_t* data, int& length);
    bool ReadReports(uint8_t* buffer, int& length);
    void ResetChannel();

    std::mutex m_lock;  // one transfer or state change at a time; nothing under it takes it again
    std::unique_ptr<IUsbReportChannel> m_channel;
    int m_settleMs;
    uint8_t m_writeReport[kReportSize] = {};
    uint8_t m_readReport[kReportSize] = {};
};

}  // namespace lt::serial
