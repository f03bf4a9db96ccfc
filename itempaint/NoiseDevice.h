// CNoiseDevice: the process-wide registry of the serial ports noise meters
// hang on. Several noise items may name one port; the first subscriber opens
// it (9600 8N1) and starts the meter ("AWAA"), one reader thread per port
// hands what arrives to every subscriber, and the last one to leave stops the
// meter ("AWAa") and closes the port.
#pragma once

#include <QtCore/QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lt::serial {
class CNormalSerialPort;
}

// Called on the port's reader thread with the registry locked: (renderer,
// port, text, byte count) -> 0 when the text held a reading, else -1. It must
// not subscribe or unsubscribe.
using NoiseDataFun = int32_t (*)(void* renderer, const void* port, const QString& text, int32_t bytes);

class CNoiseDevice {
public:
    static CNoiseDevice& Instance();
    virtual ~CNoiseDevice();

    // An empty name does nothing; a port that cannot be opened leaves no
    // trace. Names are compared as given (case-sensitive).
    void Subscribe(NoiseDataFun fun, void* renderer, const QString& port);
    // Removes the renderer's first subscription to the port; the last one
    // stops the meter, ends the reader and closes the port.
    void Unsubscribe(void* renderer, const QString& port);
    // The 4 characters of command to a registered port; the bytes written.
    int32_t SendCommand(const QString& port, const QString& command);

    // Test view: subscribers of a registered port (0: none), and how many
    // ports are open.
    int32_t SubscriberCount(const QString& port);
    int32_t OpenPortCount();

    // The device node a port name opens: "COMn" (any case) through the COM
    // setting, else the name itself when it is a path; empty for neither.
    static std::string DevicePath(const QString& port);

    // The longest unfinished reading kept for the next read.
    static constexpr size_t kMaxPending = 1024;
    // Appends what a read gave (up to its first zero byte) to pending and
    // takes out the text that can be handed on; an unfinished reading at the
    // end stays in pending (dropped beyond kMaxPending).
    static std::string TakeReady(std::string& pending, const uint8_t* data, size_t size);

private:
    struct SEntry;
    CNoiseDevice() = default;
    static bool OpenPort(const QString& port, SEntry& entry);
    static int32_t Send(SEntry& entry, const QString& command);
    void ReaderThread(std::shared_ptr<SEntry> entry);
    void Dispatch(const void* port, const QString& text, int32_t bytes);
    static void Finish(std::shared_ptr<SEntry> entry);

    std::mutex m_lock;  // the map and every entry's subscriber list
    std::map<QString, std::shared_ptr<SEntry>> m_ports;
};
