/*
 * Drives a COM port as a raw, non-blocking termios descriptor. Open turns a COM number into a path
 * for OpenPath, which locks the node and applies the line settings before it stores the
 * descriptor; reads, writes, purges and queries then work on that descriptor and answer 0 without
 * one. One mutex guards it and is not recursive, so CloseLocked serves callers that already hold
 * the lock. Writes wait for room up to a deadline, while reads take just what is already queued.
 */
#include "ltplatform/serial/NormalSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace lt::serial {
namespace {

// On Linux the B constants are codes, not the rates themselves, so both directions need this
// lookup.
struct BaudEntry {
    uint32_t rate;
    speed_t speed;
};
constexpr BaudEntry kBauds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                                {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                                {230400, B230400}, {460800, B460800}, {921600, B921600}};

// The monotonic clock keeps deadlines right when the system time is changed.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// Edits the settings in place, so a value outside the known ones keeps what the device had: a rate
// of 12345 matches no entry and leaves the speed alone.
void ApplyLineSettings(termios& t, uint32_t baudRate, int parity, int dataBits, int stopBits, int flow) {
    // Raw bytes both ways; the character format is left to the settings below
    // (cfmakeraw would force 8N1 where a value is outside the enumerations).
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CLOCAL | CREAD;
    // With both at zero a read returns at once with whatever is there, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    for (const BaudEntry& b : kBauds) {
        if (b.rate == baudRate) {
            cfsetispeed(&t, b.speed);
            cfsetospeed(&t, b.speed);
        }
    }
    // Each known parity settles all three bits, since earlier settings may have left any of them
    // on. CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
    switch (parity) {
        case kParityEven:
            t.c_cflag = (t.c_cflag & ~(PARODD | CMSPAR)) | PARENB;
            break;
        case kParityMark:
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case kParityNone:
            t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
            break;
        case kParityOdd:
            t.c_cflag = (t.c_cflag & ~CMSPAR) | PARENB | PARODD;
            break;
        case kParitySpace:
            t.c_cflag = (t.c_cflag & ~PARODD) | PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (dataBits >= 5 && dataBits <= 8) {
        static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[dataBits - 5];
    }
    // termios knows one and two stop bits; one and a half is what a UART makes
    // of "two" at five data bits.
    if (stopBits == kStopOne) t.c_cflag &= ~CSTOPB;
    if (stopBits == kStopOneAndHalf || stopBits == kStopTwo) t.c_cflag |= CSTOPB;
    switch (flow) {
        case kFlowNone:
            t.c_cflag &= ~CRTSCTS;
            t.c_iflag &= ~(IXON | IXOFF | IXANY);
            break;
        // Linux has one hardware handshake; the DTR/DSR variants take it too.
        case kFlowCtsRts:
        case kFlowCtsDtr:
        case kFlowDsrRts:
        case kFlowDsrDtr:
            t.c_cflag |= CRTSCTS;
            t.c_iflag &= ~(IXON | IXOFF | IXANY);
            break;
        case kFlowXonXoff:
            t.c_cflag &= ~CRTSCTS;
            t.c_iflag |= IXON | IXOFF;
            t.c_cc[VSTART] = 0x11;
            t.c_cc[VSTOP] = 0x13;
            break;
        default:
            break;
    }
}

// Not an exact inverse of ApplyLineSettings: one and a half stop bits read back as two, the four
// hardware handshakes all as rtsCtsFlow, and a speed missing from the table as rate 0.
SerialState LineSettingsOf(const termios& t) {
    SerialState s;
    speed_t speed = cfgetospeed(&t);
    s.baudRate = 0;
    for (const BaudEntry& b : kBauds)
        if (b.speed == speed) s.baudRate = b.rate;
    if (!(t.c_cflag & PARENB))
        s.parity = kParityNone;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? kParityMark : kParitySpace;
    else
        s.parity = (t.c_cflag & PARODD) ? kParityOdd : kParityEven;
    switch (t.c_cflag & CSIZE) {
        case CS5:
            s.dataBits = 5;
            break;
        case CS6:
            s.dataBits = 6;
            break;
        case CS7:
            s.dataBits = 7;
            break;
        default:
            s.dataBits = 8;
            break;
    }
    s.stopBits = (t.c_cflag & CSTOPB) ? kStopTwo : kStopOne;
    s.rtsCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    s.xonXoffFlow = (t.c_iflag & IXON) != 0;
    return s;
}

std::string ComDevicePath(int comNumber) {
    if (comNumber < 1) return {};
    const char* setting = std::getenv("LUMENTIDE_COM_DEVICE");
    std::string pattern = setting && *setting ? setting : "/dev/ttyUSB%d";
    std::string number = std::to_string(comNumber - 1);
    std::string out;
    // The template is never used as a printf format, so other percent signs are copied as text and
    // every "%d" is replaced. COM3 with the default template gives "/dev/ttyUSB2".
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            out += number;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

CNormalSerialPort::~CNormalSerialPort() {
    std::lock_guard lock(m_lock);
    CloseLocked();
}

int CNormalSerialPort::Open(int port, uint32_t baudRate, int parity, int dataBits, int stopBits, int flow) {
    std::string path = ComDevicePath(port);
    if (path.empty()) {
        Close();
        return 0;
    }
    // OpenPath takes the lock itself, so it must not be held here. It also sets m_port to 0, which
    // is why the number is stored afterwards.
    int r = OpenPath(path, baudRate, parity, dataBits, stopBits, flow);
    if (r) {
        std::lock_guard lock(m_lock);
        m_port = port;
    }
    return r;
}

int CNormalSerialPort::OpenPath(const std::string& path, uint32_t baudRate, int parity, int dataBits,
                                int stopBits, int flow) {
    std::lock_guard lock(m_lock);
    CloseLocked();
    // O_NONBLOCK keeps the open from waiting for a carrier signal and makes a full output queue
    // answer EAGAIN, which the deadline in Write depends on.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    // The port is not shared with other processes.
    termios t{};
    // The lock is advisory: it holds off processes that also ask for it, and ends when the
    // descriptor is closed. It is taken before any setting changes, so a refused open leaves the
    // other user's line as it was.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return 0;
    }
    ApplyLineSettings(t, baudRate, parity, dataBits, stopBits, flow);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return 0;
    }
    m_fd = fd;
    m_port = 0;
    return 1;
}

void CNormalSerialPort::Close() {
    std::lock_guard lock(m_lock);
    CloseLocked();
}

void CNormalSerialPort::CloseLocked() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int CNormalSerialPort::IsOpen() {
    std::lock_guard lock(m_lock);
    return m_fd >= 0;
}

int CNormalSerialPort::IsReady() {
    std::lock_guard lock(m_lock);
    termios t{};
    return m_fd >= 0 && tcgetattr(m_fd, &t) == 0;
}

int CNormalSerialPort::PurgeTx() {
    std::lock_guard lock(m_lock);
    return m_fd >= 0 && tcflush(m_fd, TCOFLUSH) == 0;
}

int CNormalSerialPort::PurgeRx() {
    std::lock_guard lock(m_lock);
    return m_fd >= 0 && tcflush(m_fd, TCIFLUSH) == 0;
}

int CNormalSerialPort::Write(const uint8_t* data, int length) {
    std::lock_guard lock(m_lock);
    if (m_fd < 0 || !data || length <= 0) return 0;
    // With 100 ms plus 2 ms per byte, 50 bytes get 200 ms in all. The port's lock is held
    // throughout, so other calls wait as long.
    const int64_t deadline = NowMs() + m_writeTimeoutMs + int64_t(m_writeTimeoutPerByteMs) * length;
    int done = 0;
    while (done < length) {
        ssize_t n = ::write(m_fd, data + done, size_t(length - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the output queue is full and is worth waiting for; other errors end the
        // write with the bytes taken so far.
        if (n < 0 && errno != EAGAIN) break;
        int64_t left = deadline - NowMs();
        if (left <= 0) break;
        pollfd p{m_fd, POLLOUT, 0};
        if (poll(&p, 1, int(left)) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) break;
    }
    return done;
}

void CNormalSerialPort::SetWriteTimeout(int ms, int perByteMs) {
    std::lock_guard lock(m_lock);
    m_writeTimeoutMs = std::max(ms, 0);
    m_writeTimeoutPerByteMs = std::max(perByteMs, 0);
}

int CNormalSerialPort::WaitTxEmpty(int timeoutMs) {
    const int64_t deadline = NowMs() + std::max(timeoutMs, 0);
    for (;;) {
        {
            // The lock is dropped before the pause, so other threads can use the port between two
            // looks. The queue is checked before the deadline, so a timeout of 0 still gets one
            // look.
            std::lock_guard lock(m_lock);
            int queued = 0;
            if (m_fd < 0 || ioctl(m_fd, TIOCOUTQ, &queued) != 0) return 0;
            if (queued <= 0) return 1;
        }
        if (NowMs() >= deadline) return 0;
        timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
}

int CNormalSerialPort::Read(uint8_t* buffer, int capacity) {
    std::lock_guard lock(m_lock);
    if (m_fd < 0 || !buffer || capacity <= 0) return 0;
    int waiting = 0;
    if (ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting <= 0) return 0;
    ssize_t n;
    do {
        // With 10 bytes waiting and room for 4, this reads 4 and leaves 6 queued for the next
        // call.
        n = ::read(m_fd, buffer, size_t(std::min(waiting, capacity)));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? int(n) : 0;
}

int CNormalSerialPort::GetState(SerialState* state) {
    std::lock_guard lock(m_lock);
    termios t{};
    if (m_fd < 0 || !state || tcgetattr(m_fd, &t) != 0) return 0;
    *state = LineSettingsOf(t);
    return 1;
}

ISerialPort* GetNormalSerialPort() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static CNormalSerialPort port;
    port.AddRef();
    return &port;
}

}  // namespace lt::serial
