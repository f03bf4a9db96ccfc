// ICommunicator: the engine's link to the hardware. CNIC writes raw Ethernet
// frames to the receiving cards; the serial and USB link talks to a sending card.
//
// The engine holds the communicator through a ComPtr from a successful Open to
// Close. Picture and queued control sends come from the send thread without
// the state lock (the step holds its own reference to the link); exclusive
// sections (card commands) call the link directly on their own thread once the
// send begun before them has ended, while the send loop holds back pictures and
// control entries.
#pragma once

#include <cstdint>

#include "SendData.h"
#include "lt/hresult.h"
#include "lt/unknown.h"

// {C31DDD4F-8705-4DF0-AE67-53B0ED2D0BAA}
LT_DEFINE_GUID(IID_ICommunicator, 0xC31DDD4F, 0x8705, 0x4DF0, 0xAE, 0x67, 0x53, 0xB0, 0xED, 0x2D, 0x0B, 0xAA);

struct ICommunicator : public IUnknown {
    LT_INTERFACE_ID(IID_ICommunicator)

    // Ethernet: target is the adapter's device name (const char*). Serial:
    // target points to an int COM-port number, 1025 = the USB device.
    // 0, or the failure that Zk4SenderStart returns.
    virtual HRESULT Open(const void* target) = 0;
    // Always 0; releases the device. Later sends fail instead of touching it.
    virtual HRESULT Close() = 0;

    // withParams: 1 when the entry's screen is the selected parameter screen.
    // The entry stays the caller's.
    virtual HRESULT SendPicture(CSendBuf& entry, int withParams) = 0;
    virtual HRESULT SendCorrectCoef(CSendBuf& entry) = 0;
    // A failure means the packet did not go out. noAnswer: the send loop
    // passes 0; a serial link may read the answer of some commands itself then.
    virtual HRESULT SendControl(const CSendControl& entry, int noAnswer) = 0;
    // A failure means the filler did not go out.
    virtual HRESULT SendDelayPacket(const CDelayPacket& entry) = 0;

    // One frame (from its destination address on) and its captured length,
    // valid until the next Receive or WaitAnswer on this link. 0xE083020B
    // nothing arrived; 0xE083020C not from a receiving card. port 255 = any.
    virtual HRESULT Receive(const uint8_t** frame, int* length, int port) = 0;
    // The first frame whose byte 12 equals answerType (0 = any frame) within
    // timeoutMs; 0xE083020D when none came in time.
    virtual HRESULT WaitAnswer(const uint8_t** frame, int* length, uint8_t answerType, uint32_t timeoutMs,
                               int port) = 0;
    // Up to 3 rounds of SendControl, 100 ms pause, WaitAnswer(9, 1000 ms).
    virtual HRESULT SendAndWait(const CSendControl& entry, const uint8_t** frame, int* length) = 0;

    // The sending card's own operations (serial and USB link); arguments as
    // the Zk4 exports of the same names take them. The Ethernet link answers
    // 0xE0830005 to each.
    virtual HRESULT EraseSendingFlash(uint32_t address, int bank, int extended) = 0;
    virtual HRESULT WriteSendingFlash(uint32_t address, const uint8_t* data, int length, int bank,
                                      int extended) = 0;
    virtual HRESULT WriteSendingFlash1(void* progressWatcher, uint32_t address, const uint8_t* data,
                                       int length, int bank, int extended) = 0;
    virtual HRESULT WriteSendingFlash4kBStyle(void* progressWatcher, uint32_t address, const uint8_t* data,
                                              int length, int bank, int extended) = 0;
    virtual HRESULT ReadSendingFlash(uint32_t address, uint8_t* buffer, int length, int bank,
                                     int extended) = 0;
    virtual HRESULT ClearSendingFlash4kB(uint32_t address, int bank, int extended) = 0;
    virtual HRESULT ClearSendingFlash64kB(uint32_t address, int bank, int extended) = 0;
    virtual HRESULT AtomicWriteSending256Bytes(uint32_t address, const uint8_t* data, int bank,
                                               int extended) = 0;
    virtual HRESULT SendSendingCmd(const uint8_t* data, int length) = 0;
    // replyLength: in the room of reply, out the bytes given.
    virtual HRESULT SendSendingCmdEx(const uint8_t* command, int commandLength, uint8_t* reply,
                                     int* replyLength, uint32_t waitMs, int reserved) = 0;
    virtual HRESULT SetSendingCardGama(int bank, int toFlash, float gamma) = 0;
    virtual HRESULT SendSending0x99Cmd(int target, int subCommand, uint8_t param1, uint8_t param2,
                                       const uint8_t* data, int length) = 0;
    virtual HRESULT SetSendingCardTestingMode(int target, uint8_t mode) = 0;
    // progressWatcher: the caller's IProgressWatcher (may be null).
    virtual HRESULT SetSendingCardParam(void* progressWatcher, int bank, const uint8_t* block,
                                        int length) = 0;

protected:
    ~ICommunicator() = default;
};

// A link that reaches no sending card (the Ethernet link): each of the sending
// card's operations answers 0xE0830005.
struct CLinkWithoutSendingCard : public ICommunicator {
    HRESULT EraseSendingFlash(uint32_t, int, int) override { return lt::E_UNSUPPORT; }
    HRESULT WriteSendingFlash(uint32_t, const uint8_t*, int, int, int) override { return lt::E_UNSUPPORT; }
    HRESULT WriteSendingFlash1(void*, uint32_t, const uint8_t*, int, int, int) override {
        return lt::E_UNSUPPORT;
    }
    HRESULT WriteSendingFlash4kBStyle(void*, uint32_t, const uint8_t*, int, int, int) override {
        return lt::E_UNSUPPORT;
    }
    HRESULT ReadSendingFlash(uint32_t, uint8_t*, int, int, int) override { return lt::E_UNSUPPORT; }
    HRESULT ClearSendingFlash4kB(uint32_t, int, int) override { return lt::E_UNSUPPORT; }
    HRESULT ClearSendingFlash64kB(uint32_t, int, int) override { return lt::E_UNSUPPORT; }
    HRESULT AtomicWriteSending256Bytes(uint32_t, const uint8_t*, int, int) override {
        return lt::E_UNSUPPORT;
    }
    HRESULT SendSendingCmd(const uint8_t*, int) override { return lt::E_UNSUPPORT; }
    HRESULT SendSendingCmdEx(const uint8_t*, int, uint8_t*, int*, uint32_t, int) override {
        return lt::E_UNSUPPORT;
    }
    HRESULT SetSendingCardGama(int, int, float) override { return lt::E_UNSUPPORT; }
    HRESULT SendSending0x99Cmd(int, int, uint8_t, uint8_t, const uint8_t*, int) override {
        return lt::E_UNSUPPORT;
    }
    HRESULT SetSendingCardTestingMode(int, uint8_t) override { return lt::E_UNSUPPORT; }
    HRESULT SetSendingCardParam(void*, int, const uint8_t*, int) override { return lt::E_UNSUPPORT; }

protected:
    ~CLinkWithoutSendingCard() = default;
};
