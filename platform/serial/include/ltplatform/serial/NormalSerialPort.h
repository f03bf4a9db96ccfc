// A COM port over termios, behind ISerialPort.
#pragma once

#include <mutex>

#include "ltplatform/serial/SerialPort.h"

struct termios;

namespace lt::serial {

// The termios form of Open's line settings (raw, no modem control, reads that
// never block), and back.
void ApplyLineSettings(termios& t, uint32_t baudRate, int parity, int dataBits, int stopBits, int flow);
SerialState LineSettingsOf(const termios& t);

class CNormalSerialPort final : public CProcessWidePort {
public:
    CNormalSerialPort() = default;
    ~CNormalSerialPort();
    CNormalSerialPort(const CNormalSerialPort&) = delete;
    CNormalSerialPort& operator=(const CNormalSerialPort&) = delete;

    // Opens ComDevicePath(port) exclusively, without becoming its controlling
    // terminal, raw, with the given line settings.
    int Open(int port, uint32_t baudRate, int parity, int dataBits, int stopBits, int flow) override;
    // Opens a device node by path (the COM-number mapping bypassed).
    int OpenPath(const std::string& path, uint32_t baudRate, int parity, int dataBits, int stopBits,
                 int flow);
    void Close() override;
    int IsOpen() override;
    int IsReady() override;
    int PurgeTx() override;
    int PurgeRx() override;
    int Write(const uint8_t* data, int length) override;
    int Read(uint8_t* buffer, int capacity) override;
    int IsComPort() override { return 1; }
    int GetState(SerialState* state) override;

    int PortNumber() const { return m_port; }
    // How long one Write may wait for the line to take its bytes: ms plus
    // perByteMs for each byte (kWriteTimeoutMs and 0 unless set).
    void SetWriteTimeout(int ms, int perByteMs);
    // Waits up to timeoutMs until the line has taken every written byte; 1
    // when it has.
    int WaitTxEmpty(int timeoutMs);

    static constexpr int kWriteTimeoutMs = 100;

private:
    void CloseLocked();

    std::mutex m_lock;  // guards the descriptor and serialises reads and writes
    int m_fd = -1;
    int m_port = 0;
    int m_writeTimeoutMs = kWriteTimeoutMs;
    int m_writeTimeoutPerByteMs = 0;
};

}  // namespace lt::serial
