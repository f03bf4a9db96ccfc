// The byte-stream port the serial link talks to a sending card through: a COM
// port (termios) or the sending card's own USB device (libusb, 64-byte reports).
//
// Both implementations exist once per process and are shared by every user
// (the running link and the sending-card search), so Release never frees them.
// Every operation may be called from any thread; single reads and writes are
// serialised by the port's own lock. No operation throws.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "lt/unknown.h"

// {3A7B5967-23FF-461C-BB80-50295611730F}
LT_DEFINE_GUID(IID_ISerialPort, 0x3A7B5967, 0x23FF, 0x461C, 0xBB, 0x80, 0x50, 0x29, 0x56, 0x11, 0x73, 0x0F);

namespace lt::serial {

// Enumerations of ISerialPort::Open, numbered as callers pass them.
enum Parity : int { kParityEven = 0, kParityMark = 1, kParityNone = 2, kParityOdd = 3, kParitySpace = 4 };
enum StopBits : int { kStopOne = 0, kStopOneAndHalf = 1, kStopTwo = 2 };
enum FlowControl : int {
    kFlowNone = 0,
    kFlowCtsRts = 1,
    kFlowCtsDtr = 2,
    kFlowDsrRts = 3,
    kFlowDsrDtr = 4,
    kFlowXonXoff = 5
};

// The port number that selects the USB device instead of a COM port.
constexpr int kUsbPortNumber = 1025;

// Line settings as the port reports them (the state query of GetState).
struct SerialState {
    uint32_t baudRate = 0;
    int parity = kParityNone;
    int dataBits = 8;
    int stopBits = kStopOne;
    bool rtsCtsFlow = false;
    bool xonXoffFlow = false;
};

// COM numbers map to device nodes through one setting, the environment value
// LUMENTIDE_COM_DEVICE: a path template in which "%d" stands for the COM number
// minus one. Unset, COM n is "/dev/ttyUSB<n-1>", the first USB-to-serial cable
// being COM1. Numbers below 1 have no device node (empty result).
std::string ComDevicePath(int comNumber);

// The COM number of the first USB-to-serial converter of the sending card's
// cable (a Prolific PL2303, found through sysfs) whose device node one of COM1
// to COM256 maps to; 0 when there is none. The folders searched are one
// setting, the environment value LUMENTIDE_TTY_FOLDERS: "<tty class>:<devices>"
// (unset or not two non-empty folders: "/sys/class/tty:/dev").
int FindSendingCardComPort();

}  // namespace lt::serial

struct ISerialPort : IUnknown {
    LT_INTERFACE_ID(IID_ISerialPort)
    // 1 opened, 0 not. An open port is closed and reopened. The USB device
    // ignores every argument.
    virtual int Open(int port, uint32_t baudRate, int parity, int dataBits, int stopBits, int flow) = 0;
    virtual void Close() = 0;
    virtual int IsOpen() = 0;
    // Nonzero when the port answers a state query.
    virtual int IsReady() = 0;
    // Discard unsent output / unread input; 0 when the port refused.
    virtual int PurgeTx() = 0;
    virtual int PurgeRx() = 0;
    // Bytes written (a COM port gives up after 100 ms; the USB device answers
    // the length only when every byte went out, else 0).
    virtual int Write(const uint8_t* data, int length) = 0;
    // Bytes read, 0 at once when nothing is waiting.
    virtual int Read(uint8_t* buffer, int capacity) = 0;
    // 1 for the COM port, 0 for the USB device.
    virtual int IsComPort() = 0;
    // Nonzero on success; the USB device leaves the state untouched.
    virtual int GetState(lt::serial::SerialState* state) = 0;

protected:
    ~ISerialPort() = default;
};

namespace lt::serial {

// IUnknown of the process-wide ports: both interfaces answer, and the object
// lives as long as the process, so Release never frees it and answers 1.
class CProcessWidePort : public ISerialPort {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_ISerialPort) return E_NOINTERFACE;
        *out = static_cast<ISerialPort*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return m_refs.fetch_add(1) + 1; }
    uint32_t Release() override {
        uint32_t n = m_refs.load();
        while (n > 0 && !m_refs.compare_exchange_weak(n, n - 1)) {
        }
        return 1;
    }

protected:
    CProcessWidePort() = default;
    ~CProcessWidePort() = default;

private:
    std::atomic<uint32_t> m_refs{0};
};

// The process-wide objects, each handed out with one reference added (which
// the caller may drop freely: Release always answers 1 and frees nothing).
ISerialPort* GetNormalSerialPort();
ISerialPort* GetUSBSerialPort();

}  // namespace lt::serial

namespace lt::serial {

// FindSendingCardComPort over a given sysfs tty class folder and device folder
// (the real ones are "/sys/class/tty" and "/dev").
int FindSendingCardComPortIn(const std::string& sysClassTty, const std::string& devFolder);

}  // namespace lt::serial
