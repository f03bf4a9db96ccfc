// A sound-level meter on the far end of a serial line: it records the 4-byte
// commands it receives, and from "AWAA" until "AWAa" reports its reading as
// "AWAA <value>dB " every period. On request a report goes out in two writes
// with a pause between them, or the meter floods the line with reports back
// to back at the line's rate.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lt::serial {
class CNormalSerialPort;
}

namespace lt::test {

class CNoiseMeterSimulator {
public:
    CNoiseMeterSimulator();
    ~CNoiseMeterSimulator();
    CNoiseMeterSimulator(const CNoiseMeterSimulator&) = delete;
    CNoiseMeterSimulator& operator=(const CNoiseMeterSimulator&) = delete;

    // Opens the meter's end of the line (9600 8N1) and starts listening.
    bool Start(const std::string& devicePath);
    void Stop();

    // The value text of the reports ("72.4"), the text after each report,
    // and the pause between reports.
    void SetReading(const std::string& value, const std::string& trailer = std::string());
    void SetPeriod(std::chrono::milliseconds period);
    // Each report in two writes, the first ending inside the value.
    void SetSplit(bool split, std::chrono::milliseconds pause = std::chrono::milliseconds(60));
    void SetFlood(bool flood);
    // Writes bytes as they are, once.
    void Send(const std::string& bytes);

    std::vector<std::string> Commands() const;
    bool Reporting() const { return m_reporting.load(); }
    // Waits until `count` commands have arrived.
    bool WaitForCommands(size_t count, std::chrono::milliseconds timeout) const;
    size_t ReportsSent() const { return m_reports.load(); }

private:
    void Run();
    size_t Report();  // the bytes sent

    std::unique_ptr<lt::serial::CNormalSerialPort> m_port;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reporting{false};
    std::atomic<size_t> m_reports{0};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_commands;
    std::string m_received;
    std::string m_value = "50.0", m_trailer;
    std::chrono::milliseconds m_period{50}, m_splitPause{60};
    bool m_split = false, m_flood = false;
};

}  // namespace lt::test
