/*
 * Drives the serial port class against one end of a pseudo-terminal pair while the test plays the
 * card on the other end. The fixture points the COM device setting at the pair, so COM 1 opens its
 * host end, and bytes written on one side are checked on the other. The plain tests after it need
 * no pair: they check the termios mapping on a bare record, the process-wide object's reference
 * counting and interfaces, and the number-to-path rule.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

#include "SocatPtyPair.h"
#include "ltplatform/serial/NormalSerialPort.h"

using lt::serial::CNormalSerialPort;
using lt::serial::ComDevicePath;
using namespace std::chrono_literals;

namespace {

// SetUp must finish before a test opens a port, as the device setting it makes is what COM 1
// resolves through. The pair is a member, so each test gets a fresh one.
class NormalSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves m_card at -1, which is why TearDown tests it before closing.
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        setenv("LUMENTIDE_COM_DEVICE", m_pair.HostPattern().c_str(), 1);
        // Non-blocking, so CardRead can keep to its deadline; O_NOCTTY keeps the terminal from
        // becoming the test's controlling one.
        m_card = ::open(m_pair.CardPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_card, 0);
        termios t{};
        tcgetattr(m_card, &t);
        // Raw mode on the card's end too, or its own line discipline would echo and translate
        // bytes and spoil the comparison.
        cfmakeraw(&t);
        tcsetattr(m_card, TCSANOW, &t);
    }
    void TearDown() override {
        if (m_card >= 0) ::close(m_card);
        unsetenv("LUMENTIDE_COM_DEVICE");
    }
    // Collects input until n bytes are there or two seconds have passed. A short result makes the
    // caller's comparison fail instead of hanging the test; a last read may also bring more than
    // n.
    std::vector<uint8_t> CardRead(size_t n) {
        std::vector<uint8_t> out;
        auto deadline = std::chrono::steady_clock::now() + 2s;
        while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
            uint8_t buf[512];
            ssize_t r = ::read(m_card, buf, sizeof buf);
            if (r > 0)
                out.insert(out.end(), buf, buf + r);
            else
                std::this_thread::sleep_for(1ms);
        }
        return out;
    }
    lt::test::CSocatPtyPair m_pair;
    int m_card = -1;
};

}  // namespace

TEST_F(NormalSerialPortTest, OpensComNumberRawAt115200AndCarriesBytesBothWays) {
    CNormalSerialPort port;
    ASSERT_EQ(port.Open(1, 115200, lt::serial::kParityNone, 8, lt::serial::kStopOne, lt::serial::kFlowNone),
              1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.IsReady());
    lt::serial::SerialState st;
    ASSERT_TRUE(port.GetState(&st));
    EXPECT_EQ(st.baudRate, 115200u);
    EXPECT_EQ(st.parity, lt::serial::kParityNone);
    EXPECT_EQ(st.dataBits, 8);
    EXPECT_EQ(st.stopBits, lt::serial::kStopOne);
    EXPECT_FALSE(st.rtsCtsFlow);
    EXPECT_FALSE(st.xonXoffFlow);

    // Every byte value crosses unchanged: no line discipline in between.
    std::vector<uint8_t> out(300);
    // The bytes wrap after 255, so 300 of them cover every value once and then 0 to 43 again.
    std::iota(out.begin(), out.end(), 0);
    ASSERT_EQ(port.Write(out.data(), int(out.size())), 300);
    EXPECT_EQ(CardRead(300), out);

    // Holds CR, LF, XON (0x11) and XOFF (0x13), which a terminal that is not raw would translate
    // or swallow.
    const uint8_t answer[] = {0xEE, 0x00, 0x0D, 0x0A, 0x11, 0x13};
    ASSERT_EQ(::write(m_card, answer, sizeof answer), ssize_t(sizeof answer));
    // Read does not wait for input, so the bytes need time to cross the pair first.
    std::this_thread::sleep_for(50ms);
    uint8_t in[16] = {};
    // Room for four takes four of the six bytes; the other two stay queued for the next call.
    ASSERT_EQ(port.Read(in, 4), 4);
    ASSERT_EQ(port.Read(in + 4, 16), 2);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 6), std::vector<uint8_t>(answer, answer + 6));
}

TEST_F(NormalSerialPortTest, ReadWithNothingWaitingReturnsAtOnceAndPurgeDiscardsInput) {
    CNormalSerialPort port;
    ASSERT_EQ(port.Open(1, 115200, 2, 8, 0, 0), 1);
    uint8_t in[8];
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(in, sizeof in), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10ms);

    const uint8_t stale[] = {1, 2, 3};
    ASSERT_EQ(::write(m_card, stale, 3), 3);
    // The stale bytes must have arrived before the purge, or they would turn up after it and fail
    // the last read.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(port.PurgeRx());
    EXPECT_TRUE(port.PurgeTx());
    EXPECT_EQ(port.Read(in, sizeof in), 0);
}

TEST_F(NormalSerialPortTest, MissingDeviceFailsQuietlyAndPortIsExclusive) {
    CNormalSerialPort port;
    EXPECT_EQ(port.Open(2, 115200, 2, 8, 0, 0), 0);  // no tty1 in the pair's folder
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.IsReady());
    uint8_t b = 0;
    // Transfers on a port that never opened give 0, the same as nothing transferred, and not a
    // negative code.
    EXPECT_EQ(port.Write(&b, 1), 0);
    EXPECT_EQ(port.Read(&b, 1), 0);
    // COM numbers start at 1, so 0 has no device path to open.
    EXPECT_EQ(port.Open(0, 115200, 2, 8, 0, 0), 0);

    ASSERT_EQ(port.Open(1, 115200, 2, 8, 0, 0), 1);
    CNormalSerialPort other;
    // The first object still holds the device, so a second open of the same node is refused until
    // port.Close() below.
    EXPECT_EQ(other.Open(1, 115200, 2, 8, 0, 0), 0);
    // Reopening an open port works (closes first).
    EXPECT_EQ(port.Open(1, 115200, 2, 8, 0, 0), 1);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(other.Open(1, 115200, 2, 8, 0, 0), 1);
}

// A pseudo-terminal keeps only the speed of these, so the mapping is checked
// on the termios record itself.
TEST(ComPort, LineSettingsFollowTheEnumerations) {
    // One set of line settings and the state expected back, in the order baud rate, parity, data
    // bits, stop bits, RTS/CTS, XON/XOFF.
    struct Case {
        uint32_t baud;
        int parity, dataBits, stopBits, flow;
        lt::serial::SerialState want;
    } cases[] = {
        {9600,
         lt::serial::kParityEven,
         7,
         lt::serial::kStopTwo,
         lt::serial::kFlowCtsRts,
         {9600, 0, 7, 2, true, false}},
        {115200,
         lt::serial::kParityOdd,
         8,
         lt::serial::kStopOne,
         lt::serial::kFlowXonXoff,
         {115200, 3, 8, 0, false, true}},
        {57600,
         lt::serial::kParityMark,
         5,
         lt::serial::kStopOneAndHalf,
         lt::serial::kFlowDsrDtr,
         {57600, 1, 5, 2, true, false}},
        {19200,
         lt::serial::kParitySpace,
         6,
         lt::serial::kStopOne,
         lt::serial::kFlowNone,
         {19200, 4, 6, 0, false, false}},
        {115200,
         lt::serial::kParityNone,
         8,
         lt::serial::kStopOne,
         lt::serial::kFlowNone,
         {115200, 2, 8, 0, false, false}},
    };
    // Each case goes into a zeroed record and is read back from it. Not every setting survives as
    // given: one and a half stop bits come back as 2, the value for two, and DSR/DTR flow comes
    // back as RTS/CTS.
    for (const Case& c : cases) {
        termios t{};
        lt::serial::ApplyLineSettings(t, c.baud, c.parity, c.dataBits, c.stopBits, c.flow);
        lt::serial::SerialState st = lt::serial::LineSettingsOf(t);
        EXPECT_EQ(st.baudRate, c.want.baudRate);
        EXPECT_EQ(st.parity, c.want.parity);
        EXPECT_EQ(st.dataBits, c.want.dataBits);
        EXPECT_EQ(st.stopBits, c.want.stopBits);
        EXPECT_EQ(st.rtsCtsFlow, c.want.rtsCtsFlow);
        EXPECT_EQ(st.xonXoffFlow, c.want.xonXoffFlow);
        // CLOCAL makes the line ignore the modem's carrier signal, and VMIN 0 lets a read return
        // with no byte waiting.
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_EQ(t.c_cc[VMIN], 0);
    }
    // Values outside the enumerations leave the record's field as it was.
    termios t{};
    lt::serial::ApplyLineSettings(t, 115200, lt::serial::kParityEven, 7, 0, 0);
    // 9 is neither a parity nor a data size here, so even parity and 7 bits from the call before
    // must still stand.
    lt::serial::ApplyLineSettings(t, 115200, 9, 9, 0, 0);
    EXPECT_EQ(lt::serial::LineSettingsOf(t).parity, lt::serial::kParityEven);
    EXPECT_EQ(lt::serial::LineSettingsOf(t).dataBits, 7);
}

TEST(ComPort, ProcessWideObjectSurvivesReleaseAndAnswersItsInterfaces) {
    ISerialPort* port = lt::serial::GetNormalSerialPort();
    ASSERT_NE(port, nullptr);
    // Release gives 1 however often it is called, so an unbalanced caller cannot destroy the
    // shared object.
    EXPECT_EQ(port->Release(), 1u);
    EXPECT_EQ(port->Release(), 1u);
    EXPECT_EQ(port->IsComPort(), 1);
    void* out = nullptr;
    EXPECT_EQ(port->QueryInterface(IID_ISerialPort, &out), S_OK);
    EXPECT_EQ(out, port);
    EXPECT_EQ(port->QueryInterface(IID_IUnknown, &out), S_OK);
    // An unknown interface must also clear the pointer that the successful query before it had
    // filled.
    EXPECT_EQ(port->QueryInterface(GUID{1, 2, 3, {}}, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(lt::serial::GetNormalSerialPort(), port);
}

TEST(ComPort, NumbersMapToDeviceNodesThroughOneSetting) {
    unsetenv("LUMENTIDE_COM_DEVICE");
    // The node's number is the COM number less one: COM 1 is ttyUSB0 and COM 12 is ttyUSB11. Zero
    // and below give an empty path.
    EXPECT_EQ(ComDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(ComDevicePath(12), "/dev/ttyUSB11");
    EXPECT_EQ(ComDevicePath(0), "");
    EXPECT_EQ(ComDevicePath(-3), "");
    setenv("LUMENTIDE_COM_DEVICE", "/dev/ttyS%d", 1);
    EXPECT_EQ(ComDevicePath(1), "/dev/ttyS0");
    // The number may stand anywhere in the pattern, not just at its end.
    setenv("LUMENTIDE_COM_DEVICE", "/run/cards/%d/port", 1);
    EXPECT_EQ(ComDevicePath(3), "/run/cards/2/port");
    unsetenv("LUMENTIDE_COM_DEVICE");
}
