// What a sending card sends back, as arbitrary bytes: through the link's
// reply-frame reader, its flash-read reply check, and the USB device's report
// gathering. Byte 0 sets the size of the pieces the line delivers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Com.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "ltplatform/serial/UsbSerialPort.h"

namespace {

// A port whose reads deliver the input in pieces and whose writes vanish.
class StreamPort final : public ISerialPort {
public:
    StreamPort(const uint8_t* data, size_t size, size_t piece) : m_data(data), m_size(size), m_piece(piece) {}
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    int Open(int, uint32_t, int, int, int, int) override { return 1; }
    void Close() override {}
    int IsOpen() override { return 1; }
    int IsReady() override { return 1; }
    int PurgeTx() override { return 1; }
    int PurgeRx() override { return 1; }
    int Write(const uint8_t*, int length) override { return length; }
    int Read(uint8_t* buffer, int capacity) override {
        size_t n = std::min({m_piece, m_size - m_at, size_t(std::max(capacity, 0))});
        if (n) std::memcpy(buffer, m_data + m_at, n);
        m_at += n;
        return int(n);
    }
    int IsComPort() override { return 1; }
    int GetState(lt::serial::SerialState*) override { return 1; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_piece;
    size_t m_at = 0;
};

// The USB report pipe handing out the input as reports of up to 64 bytes.
class StreamChannel final : public lt::serial::IUsbReportChannel {
public:
    StreamChannel(const uint8_t* data, size_t size, size_t piece)
        : m_data(data), m_size(size), m_piece(piece) {}
    bool Open() override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    int WriteReport(const uint8_t*, int length, int) override { return length; }
    int ReadReport(uint8_t* report, int capacity, int) override {
        if (m_at >= m_size) return kTimedOut;
        size_t n = std::min({m_piece, m_size - m_at, size_t(capacity)});
        std::memcpy(report, m_data + m_at, n);
        m_at += n;
        return int(n);
    }
    bool Request(uint32_t) override { return true; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_piece;
    size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    zk4serial::SetWaitPercent(0);
    const size_t piece = size_t(data[0]) + 1;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    {
        StreamPort port(stream, length, piece);
        CCOM link(SenderState());
        link.OpenOn(&port, false);
        const uint8_t* frame = nullptr;
        int frameLength = 0;
        if (link.Receive(&frame, &frameLength, 255) == S_OK) {
            // The frame handed out lies inside what arrived.
            if (frameLength < 8 || size_t(frameLength) + 5 > length) __builtin_trap();
            volatile uint8_t last = frame[frameLength - 1];
            (void)last;
        }
        link.Close();
    }
    {
        StreamPort port(stream, length, piece);
        CCOM link(SenderState());
        link.OpenOn(&port, false);
        uint8_t out[300];
        link.ReadSendingFlash(0, out, 300, 0, 0);
    }
    {
        lt::serial::CUSBSerialPort usb(
            std::make_unique<StreamChannel>(stream, length, std::min<size_t>(piece, 64)), 0);
        usb.Open(0, 0, 0, 0, 0, 0);
        std::vector<uint8_t> buffer(2048);
        int n = usb.Read(buffer.data(), int(buffer.size()));
        if (n < 0 || n > int(buffer.size())) __builtin_trap();
    }
    return 0;
}
