/*
 * Checks how the USB port cuts a byte stream into numbered reports and joins reports back into a
 * stream, with a fake channel in place of the device. Each test keeps a log that the fake shares
 * by reference: it scripts the reports to be read and the failures, and records what was written
 * and requested. The last test also asks the process-wide port, which goes to the real library.
 */
#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <vector>

#include "ltplatform/serial/UsbSerialPort.h"

using lt::serial::CUSBSerialPort;
using lt::serial::IUsbReportChannel;

namespace {

// Stands where libusb's report pipe stands; what it records is what the
// device would have been sent.
struct FakeChannel : IUsbReportChannel {
    // Lives in the test and not in the channel, because the port owns the channel; it must be
    // declared before the port so that it outlives it.
    struct Log {
        std::vector<std::vector<uint8_t>> written;
        std::vector<uint32_t> requests;
        std::deque<std::vector<uint8_t>> toRead;  // empty entry: the read times out
        bool present = true;
        // Index of the report that times out; -1 matches no count of written reports, so nothing
        // fails.
        int failWriteAt = -1;
    };
    explicit FakeChannel(Log& log) : log(log) {}
    bool Open() override { return open = log.present; }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    int WriteReport(const uint8_t* r, int n, int) override {
        // The refused report is not logged, so the count stays at failWriteAt and later writes
        // time out as well.
        if (int(log.written.size()) == log.failWriteAt) return kTimedOut;
        log.written.emplace_back(r, r + n);
        return n;
    }
    int ReadReport(uint8_t* r, int cap, int) override {
        // An empty entry is used up by its timeout, so reports queued behind it are reached by the
        // next read; an empty queue keeps timing out.
        if (log.toRead.empty() || log.toRead.front().empty()) {
            if (!log.toRead.empty()) log.toRead.pop_front();
            return kTimedOut;
        }
        std::vector<uint8_t> v = log.toRead.front();
        log.toRead.pop_front();
        int n = std::min<int>(cap, int(v.size()));
        std::copy(v.begin(), v.begin() + n, r);
        return n;
    }
    bool Request(uint32_t code) override {
        log.requests.push_back(code);
        return true;
    }
    Log& log;
    bool open = false;
};

// Puts the two header bytes, count and number, in front of the data.
std::vector<uint8_t> Report(uint8_t count, uint8_t number, std::vector<uint8_t> data) {
    data.insert(data.begin(), {count, number});
    return data;
}

}  // namespace

TEST(UsbSerialPort, WriteCutsTheStreamIntoNumberedReportsOfDataPlusTwoBytes) {
    FakeChannel::Log log;
    CUSBSerialPort port(std::make_unique<FakeChannel>(log));
    ASSERT_EQ(port.Open(0, 0, 0, 0, 0, 0), 1);
    std::vector<uint8_t> data(130);
    std::iota(data.begin(), data.end(), 1);
    ASSERT_EQ(port.Write(data.data(), 130), 130);
    ASSERT_EQ(log.written.size(), 3u);
    // 130 bytes make 62 + 62 + 6 of data; with two header bytes each, the reports are 64, 64 and 8
    // long. The last one is not padded.
    const size_t sizes[] = {64, 64, 8};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t>& r = log.written[size_t(i)];
        ASSERT_EQ(r.size(), sizes[i]);
        EXPECT_EQ(r[0], 3);
        EXPECT_EQ(r[1], i + 1);
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + 2, r.end()),
                  std::vector<uint8_t>(data.begin() + long(at), data.begin() + long(at + r.size() - 2)));
        // Moves on by the data alone, leaving out the header.
        at += r.size() - 2;
    }
    // The channel is reset after the transfer.
    EXPECT_EQ(log.requests, (std::vector<uint32_t>{IUsbReportChannel::kRequestAbortRead,
                                                   IUsbReportChannel::kRequestAbortWrite}));
}

TEST(UsbSerialPort, WriteThatTimesOutReportsNothingWritten) {
    FakeChannel::Log log;
    // The second of three reports fails. The first has gone out by then, yet Write answers 0 and
    // not 62.
    log.failWriteAt = 1;
    CUSBSerialPort port(std::make_unique<FakeChannel>(log));
    ASSERT_EQ(port.Open(0, 0, 0, 0, 0, 0), 1);
    std::vector<uint8_t> data(130, 7);
    EXPECT_EQ(port.Write(data.data(), 130), 0);
    EXPECT_EQ(log.written.size(), 1u);  // stops at the report that timed out
    EXPECT_EQ(port.Write(nullptr, 5), 0);
    port.Close();
    EXPECT_EQ(port.Write(data.data(), 10), 0);
}

TEST(UsbSerialPort, ReadGathersReportsAndSkipsMalformedOnes) {
    FakeChannel::Log log;
    CUSBSerialPort port(std::make_unique<FakeChannel>(log));
    ASSERT_EQ(port.Open(0, 0, 0, 0, 0, 0), 1);
    // Only the first and fourth entries count, giving 62 + 4 = 66 bytes. Neither malformed report
    // ends the read or leaves a gap, so buf[62] is the first byte of the fourth; the empty entry
    // ends it.
    log.toRead = {Report(2, 1, std::vector<uint8_t>(62, 0xA1)),
                  Report(2, 3, {9, 9, 9}),  // number above count: no data
                  {0x01},                   // fewer than 2 bytes: no data
                  Report(2, 2, {1, 2, 3, 4}),
                  {}};
    uint8_t buf[200] = {};
    ASSERT_EQ(port.Read(buf, sizeof buf), 66);
    EXPECT_EQ(buf[61], 0xA1);
    EXPECT_EQ(buf[62], 1);
    EXPECT_EQ(buf[65], 4);

    // The caller's room bounds what is copied.
    log.toRead = {Report(1, 1, std::vector<uint8_t>(62, 5)), {}};
    // The report offers 62 bytes, but the buffer's 10 are the limit and the result.
    EXPECT_EQ(port.Read(buf, 10), 10);
    // Nothing waiting.
    log.toRead = {{}};
    EXPECT_EQ(port.Read(buf, sizeof buf), 0);
}

TEST(UsbSerialPort, AbsentDeviceDoesNotOpenAndObjectOutlivesRelease) {
    FakeChannel::Log log;
    log.present = false;
    CUSBSerialPort port(std::make_unique<FakeChannel>(log));
    EXPECT_EQ(port.Open(0, 0, 0, 0, 0, 0), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.IsReady());
    // With no open channel a purge reports failure instead of passing for done.
    EXPECT_FALSE(port.PurgeRx());
    EXPECT_EQ(port.IsComPort(), 0);
    // The port lives on the stack here, so Release must not delete it; it just answers 1.
    EXPECT_EQ(port.Release(), 1u);

    // The real device is not attached to a test machine: libusb finds nothing.
    ISerialPort* usb = lt::serial::GetUSBSerialPort();
    EXPECT_EQ(usb->Open(lt::serial::kUsbPortNumber, 115200, 2, 8, 0, 0), 0);
    EXPECT_FALSE(usb->IsOpen());
    EXPECT_EQ(usb->Release(), 1u);
    EXPECT_EQ(usb->IsComPort(), 0);
}
