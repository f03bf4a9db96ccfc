// CCOM: the engine's link over a sending card on a serial port or on the
// sending card's own USB device. Command packets travel in 0xCC data frames
// and come back in 0xEE reply frames that hold the answer exactly as it would
// arrive over Ethernet, so everything above the link works on both links.
//
// No lock of its own: each single write or read is serialised by the port;
// card commands run in exclusive sections (the send loop then passes control
// packets only, and this link has no receive thread).
#pragma once

#include <cstdint>

#include "Communicator.h"
#include "lt/unknown.h"
#include "ltplatform/serial/SerialPort.h"

struct SSenderState;

class CCOM final : public lt::CUnknownImpl<CCOM, ICommunicator> {
public:
    static constexpr int kBufferBytes = 2048;
    // The send buffer bounds a command packet (frame = packet + 8 bytes).
    static constexpr int kMaxPacketBytes = kBufferBytes - 8;
    static constexpr int kFlashFrameBytes = 262;
    static constexpr int kDetectAnswerBytes = 114;

    explicit CCOM(SSenderState& state);
    ~CCOM() override;

    HRESULT Open(const void* target) override;
    // Takes a port the caller hands over instead of a process-wide one (the
    // fuzz target's byte source); the port must outlive the link's use of it.
    HRESULT OpenOn(ISerialPort* port, bool usb);
    HRESULT Close() override;
    HRESULT SendPicture(CSendBuf&, int) override { return lt::E_NOIMPLEMENT; }
    HRESULT SendCorrectCoef(CSendBuf&) override { return lt::E_NOIMPLEMENT; }
    HRESULT SendControl(const CSendControl& entry, int noAnswer) override;
    HRESULT SendDelayPacket(const CDelayPacket&) override { return lt::E_NOIMPLEMENT; }
    HRESULT Receive(const uint8_t** frame, int* length, int port) override;
    HRESULT WaitAnswer(const uint8_t** frame, int* length, uint8_t answerType, uint32_t timeoutMs,
                       int port) override;
    HRESULT SendAndWait(const CSendControl& entry, const uint8_t** frame, int* length) override;

    // The sending card's own operations (SendingCardOps.cpp).
    HRESULT EraseSendingFlash(uint32_t address, int bank, int extended) override;
    HRESULT WriteSendingFlash(uint32_t address, const uint8_t* data, int length, int bank,
                              int extended) override;
    HRESULT WriteSendingFlash1(void* progressWatcher, uint32_t address, const uint8_t* data, int length,
                               int bank, int extended) override;
    HRESULT WriteSendingFlash4kBStyle(void* progressWatcher, uint32_t address, const uint8_t* data,
                                      int length, int bank, int extended) override;
    HRESULT ReadSendingFlash(uint32_t address, uint8_t* buffer, int length, int bank, int extended) override;
    HRESULT ClearSendingFlash4kB(uint32_t address, int bank, int extended) override;
    HRESULT ClearSendingFlash64kB(uint32_t address, int bank, int extended) override;
    HRESULT AtomicWriteSending256Bytes(uint32_t address, const uint8_t* data, int bank,
                                       int extended) override;
    HRESULT SendSendingCmd(const uint8_t* data, int length) override;
    HRESULT SendSendingCmdEx(const uint8_t* command, int commandLength, uint8_t* reply, int* replyLength,
                             uint32_t waitMs, int reserved) override;
    HRESULT SetSendingCardGama(int bank, int toFlash, float gamma) override;
    HRESULT SendSending0x99Cmd(int target, int subCommand, uint8_t param1, uint8_t param2,
                               const uint8_t* data, int length) override;
    HRESULT SetSendingCardTestingMode(int target, uint8_t mode) override;
    HRESULT SetSendingCardParam(void* progressWatcher, int bank, const uint8_t* block, int length) override;

    bool IsUsb() const { return m_usb; }

private:
    // Not open: 0xE0830211; not ready: E_FAIL and the port closed.
    HRESULT OpenChecks();
    // Discards pending output and input; a port that refuses is closed (E_FAIL).
    HRESULT Purge();
    HRESULT Preamble();
    // Reads up to `tries` replies, each after `intervalMs`, until one has 3 in
    // byte 1 (a flash acknowledgement); onTry runs before each read.
    template <class OnTry>
    bool AwaitFlashAck(int tries, uint32_t intervalMs, OnTry onTry);
    bool AwaitFlashAck(int tries, uint32_t intervalMs);
    bool WriteFrame(const uint8_t* frame, int length);
    void RaiseFlashEvent(intptr_t phase);
    HRESULT EraseSector(uint32_t sector, int bank, int extended, uint32_t intervalMs, bool raiseWaits);
    HRESULT WritePage(uint32_t address, const uint8_t* data, int count, int bank, int extended, int tries,
                      uint32_t intervalMs, bool raiseWaits);
    // Sends the 0x99 frame and awaits its acknowledgement in byte ackByte.
    HRESULT Send0x99(int target, int subCommand, uint8_t param1, uint8_t param2, const uint8_t* data,
                     int length, int ackByte);

    SSenderState& m_state;
    lt::ComPtr<ISerialPort> m_port;
    bool m_usb = false;
    uint8_t m_receiveBuffer[kBufferBytes] = {};
    uint8_t m_sendBuffer[kBufferBytes] = {};
};

// The flash frame of a sub-command at an address: 262 bytes, data zero where
// none is given, the XOR of bytes 0-260 in byte 261. sectorForm: the address
// form of 64 KB sector operations.
void BuildFlashFrame(uint8_t frame[262], uint8_t subCommand, uint32_t address, int bank, bool extended,
                     bool sectorForm, const uint8_t* data, int count);

// The sending card's gamma code: a gamma with one decimal as one byte of
// binary-coded decimal (2.2 gives 0x22; 2.8, held just below 2.8 in single
// precision, gives 0x27).
uint8_t GamaCode(float gamma);

// The serial link of a serial start (the engine's link factory for kind 2).
HRESULT CreateComLink(SSenderState& state, lt::ComPtr<ICommunicator>& out);
