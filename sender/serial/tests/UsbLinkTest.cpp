// The link over the sending card's USB device, through the port seam: the
// device's report pipe is a fake that answers as the card does.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#include "Com.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "ltplatform/serial/UsbSerialPort.h"

namespace {

// Gathers the reports of each transfer into the frame they carry and queues
// the card's acknowledgement of a data frame as one report.
class CardChannel final : public lt::serial::IUsbReportChannel {
public:
    struct Log {
        std::vector<std::vector<uint8_t>> frames;
        std::vector<std::vector<uint8_t>> reports;
        std::deque<std::vector<uint8_t>> toRead;
        bool acknowledge = true;
    };
    explicit CardChannel(Log& log) : m_log(log) {}
    bool Open() override { return m_open = true; }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int WriteReport(const uint8_t* r, int n, int) override {
        m_log.reports.emplace_back(r, r + n);
        m_pending.insert(m_pending.end(), r + 2, r + n);
        if (r[1] == r[0]) {
            m_log.frames.push_back(m_pending);
            if (m_pending[0] == 0xCC && m_log.acknowledge)
                m_log.toRead.push_back({1, 1, 0xCC, m_pending[1], 0xFF, 0xFF, 0xFF, 0xFF});
            m_pending.clear();
        }
        return n;
    }
    int ReadReport(uint8_t* r, int cap, int) override {
        if (m_log.toRead.empty()) return kTimedOut;
        std::vector<uint8_t> v = m_log.toRead.front();
        m_log.toRead.pop_front();
        int n = std::min<int>(cap, int(v.size()));
        std::copy(v.begin(), v.begin() + n, r);
        return n;
    }
    bool Request(uint32_t) override { return true; }

private:
    Log& m_log;
    bool m_open = false;
    std::vector<uint8_t> m_pending;
};

}  // namespace

TEST(UsbLink, DataFramesCrossAsReportsAndAreAcknowledgedWithoutTheSerialPauses) {
    zk4serial::SetWaitPercent(100);
    CardChannel::Log log;
    lt::serial::CUSBSerialPort usb(std::make_unique<CardChannel>(log));
    ASSERT_EQ(usb.Open(0, 0, 0, 0, 0, 0), 1);
    CCOM link(SenderState());
    ASSERT_EQ(link.OpenOn(&usb, true), S_OK);
    EXPECT_TRUE(link.IsUsb());

    std::vector<uint8_t> packet(100, 0x5A);
    packet[0] = 0x21;
    CSendControl entry(packet.data(), packet.size(), 255);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(link.SendControl(entry, 1), S_OK);
    // The COM port waits 50 ms before each acknowledgement; the device does not.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));

    ASSERT_EQ(log.frames.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(log.frames[i].size(), 108u);
        EXPECT_EQ(log.frames[i][0], 0xCC);
        EXPECT_EQ(log.frames[i][1], i);
    }
    // 108 bytes: reports of 62 and 46 data bytes, numbered 1 and 2 of 2.
    ASSERT_EQ(log.reports.size(), 4u);
    EXPECT_EQ(log.reports[0].size(), 64u);
    EXPECT_EQ(log.reports[1].size(), 48u);
    EXPECT_EQ(log.reports[1][0], 2);
    EXPECT_EQ(log.reports[1][1], 2);

    // No acknowledgement: ten writes on output 0, then the failure.
    log.frames.clear();
    log.acknowledge = false;
    EXPECT_EQ(link.SendControl(entry, 1), lt::E_SERIALNOACK);
    EXPECT_EQ(log.frames.size(), 10u);
    usb.Close();
    EXPECT_EQ(link.SendControl(entry, 1), lt::E_SERIALNOTOPEN);
}
