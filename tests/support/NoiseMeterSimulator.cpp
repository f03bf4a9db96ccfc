/*
 * Runs the meter's end of the line on one thread that alternates between reading commands and
 * sending reports that are due. The setters store their values under m_lock, and the thread copies
 * them out before use, so no lock is held while a report is written or paused. Received commands
 * collect in a list whose growth wakes WaitForCommands.
 */
#include "NoiseMeterSimulator.h"

#include "ltplatform/serial/NormalSerialPort.h"

namespace lt::test {

using namespace std::chrono;

CNoiseMeterSimulator::CNoiseMeterSimulator() : m_port(std::make_unique<lt::serial::CNormalSerialPort>()) {}

CNoiseMeterSimulator::~CNoiseMeterSimulator() {
    Stop();
}

// A restart keeps the recorded commands, the report count and whether the meter is reporting.
bool CNoiseMeterSimulator::Start(const std::string& devicePath) {
    Stop();
    if (!m_port->OpenPath(devicePath, 9600, lt::serial::kParityNone, 8, lt::serial::kStopOne,
                          lt::serial::kFlowNone))
        return false;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The thread uses the port, so it is joined before the port is closed.
void CNoiseMeterSimulator::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_port->Close();
}

void CNoiseMeterSimulator::SetReading(const std::string& value, const std::string& trailer) {
    std::lock_guard lock(m_lock);
    m_value = value;
    m_trailer = trailer;
}

void CNoiseMeterSimulator::SetPeriod(milliseconds period) {
    std::lock_guard lock(m_lock);
    m_period = period;
}

void CNoiseMeterSimulator::SetSplit(bool split, milliseconds pause) {
    std::lock_guard lock(m_lock);
    m_split = split;
    m_splitPause = pause;
}

void CNoiseMeterSimulator::SetFlood(bool flood) {
    std::lock_guard lock(m_lock);
    m_flood = flood;
}

void CNoiseMeterSimulator::Send(const std::string& bytes) {
    m_port->Write(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
}

std::vector<std::string> CNoiseMeterSimulator::Commands() const {
    std::lock_guard lock(m_lock);
    return m_commands;
}

// The command list is never cleared, so count is a total since construction.
bool CNoiseMeterSimulator::WaitForCommands(size_t count, milliseconds timeout) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_commands.size() >= count; });
}

size_t CNoiseMeterSimulator::Report() {
    std::string value, trailer;
    bool split;
    milliseconds pause;
    {
        std::lock_guard lock(m_lock);
        value = m_value, trailer = m_trailer, split = m_split, pause = m_splitPause;
    }
    const std::string report = "AWAA " + value + "dB " + trailer;
    if (split) {
        // The first part ends inside the value.
        const size_t cut = 5 + value.size() / 2;
        // With "72.4" the cut is 5 + 2 = 7: "AWAA 72" goes out first and ".4dB " after the pause.
        Send(report.substr(0, cut));
        std::this_thread::sleep_for(pause);
        Send(report.substr(cut));
    } else {
        Send(report);
    }
    ++m_reports;
    return report.size();
}

void CNoiseMeterSimulator::Run() {
    auto next = steady_clock::now();
    while (!m_stop) {
        uint8_t buffer[256];
        const int n = m_port->Read(buffer, sizeof buffer);
        if (n > 0) {
            std::lock_guard lock(m_lock);
            m_received.append(reinterpret_cast<const char*>(buffer), size_t(n));
            // Commands have no delimiter, so they are cut every 4 bytes. "AWAAAW" gives one
            // command and leaves "AW" waiting for the next read.
            while (m_received.size() >= 4) {
                const std::string command = m_received.substr(0, 4);
                m_received.erase(0, 4);
                m_commands.push_back(command);
                if (command == "AWAA") m_reporting = true;
                if (command == "AWAa") m_reporting = false;
            }
            m_changed.notify_all();
        }
        bool flood;
        milliseconds period;
        {
            std::lock_guard lock(m_lock);
            flood = m_flood, period = m_period;
        }
        // next begins as the thread's start time, so the first report goes out in the same pass as
        // the command that asks for it.
        if (m_reporting && steady_clock::now() >= next) {
            // The byte count sets the pace of a flood: "AWAA 72.4dB " is 12 bytes, so the next
            // report is due after 12,500 microseconds.
            const size_t bytes = Report();
            // A flood is reports back to back at the line's rate: 9600 baud
            // with start and stop bits carries 960 bytes a second.
            next = steady_clock::now() + (flood ? microseconds(bytes * 1000000 / 960) : microseconds(period));
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
}

}  // namespace lt::test
