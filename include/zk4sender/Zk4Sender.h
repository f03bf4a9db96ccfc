// Zk4Sender: the card sending engine's flat C interface.
//
// One engine per process. Screens are addressed by number (1 to 256). Every
// function returns a 32-bit status: 0 success, 1 nothing done (blocked,
// refused, dropped), negative failure. Questions answer 0 for yes.
// No exception leaves the library.
#pragma once

#include <stdint.h>

#include "zk4sender_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// The one process-wide event function (code, value, data). It runs on the
// engine's threads, often with the engine's lock held: copy what is needed,
// hand it to the owning thread and return at once; never call Zk4SenderStop.
//  1 send-queue backlog: value 1 more than 4 pictures wait, 0 one was dropped
//  2 answer frame: value points to a Zk4AnswerFrame valid only during the call
//  3..10 progress of card commands (see each command)
// 11 the adapter cannot be opened: value points to the capture error text
typedef void (*Zk4SenderEventCallback)(int code, intptr_t value, intptr_t data);

// Value of event 2.
typedef struct Zk4AnswerFrame {
    const uint8_t* frame;  // from the destination address on
    int length;            // bytes captured; check before reading at fixed offsets
} Zk4AnswerFrame;

// Exclusive flags of Zk4SetBlockFlags.
enum {
    ZK4_BLOCK_PICTURES = 0x01,
    ZK4_BLOCK_CONTROL = 0x02,
    ZK4_BLOCK_FUNCARD_WRITER = 0x04,
    ZK4_BLOCK_RECEIVE = 0x08,
    ZK4_BLOCK_COEF = 0x10,
};

// Communicator kinds of Zk4SenderStart.
enum { ZK4_LINK_ETHERNET = 1, ZK4_LINK_SERIAL = 2 };

// Length of each text buffer of Zk4GetNetAdapterInfo.
enum { ZK4_ADAPTER_TEXT_BYTES = 260 };

// Engine.
// kind 1: target is the adapter's device name (char*, from Zk4GetNetAdapterInfo);
// kind 2: target points to an int COM-port number (1025 = the USB device).
// A failed start leaves the engine stopped.
ZK4SENDER_EXPORT int32_t Zk4SenderStart(int kind, void* target);
// Sends what is queued, then stops the threads and closes the link; always 0.
ZK4SENDER_EXPORT int32_t Zk4SenderStop(void);
// 0 when running with a kind in kindMask (1 Ethernet, 2 serial, 255 any); else E_FAIL.
ZK4SENDER_EXPORT int32_t Zk4IsSenderRunning(int kindMask);
ZK4SENDER_EXPORT int32_t Zk4SetCallBackFun(Zk4SenderEventCallback callback);
ZK4SENDER_EXPORT int32_t Zk4SetBlockFlags(int flags);
ZK4SENDER_EXPORT int32_t Zk4GetBlockFlags(int* flags);
ZK4SENDER_EXPORT int32_t Zk4ReleaseBuffer(void* buffer);
ZK4SENDER_EXPORT int32_t Zk4SetRectSignal(int a, int b, int c, int d);
ZK4SENDER_EXPORT int32_t Zk4SetSendingCardTypeVersion(int type, int version, int third);

// Screens.
ZK4SENDER_EXPORT int32_t Zk4CreateScreen(int number, int width, int height, int reserved, int virtualType,
                                         int connectionStyle);
ZK4SENDER_EXPORT int32_t Zk4DestroyScreen(int number);
ZK4SENDER_EXPORT int32_t Zk4DestroyAllScreen(void);
ZK4SENDER_EXPORT int32_t Zk4GetScreenCount(int* count);
ZK4SENDER_EXPORT int32_t Zk4GetScreenInfo(int number, int* width, int* height, int* reserved);
ZK4SENDER_EXPORT int32_t Zk4GetScreenNumber(int index, int* number);
ZK4SENDER_EXPORT int32_t Zk4SetScreenVirtualType(int number, int type);
ZK4SENDER_EXPORT int32_t Zk4SetScreenConnectionStyle(int number, int style);

// Queue. Pixels are width x height 32-bit values of the screen's size, row by
// row; they are read only during the call.
ZK4SENDER_EXPORT int32_t Zk4SendScreenPicture(int number, const void* pixels);
ZK4SENDER_EXPORT int32_t Zk4SendScreenCorrectCoef(int number, const void* pixels);
ZK4SENDER_EXPORT int32_t Zk4SendScreenBlackPicture(int number);
// packet: a command packet, its byte 0 the command code; port 255 = all ports.
ZK4SENDER_EXPORT int32_t Zk4SendControlPack(const void* packet, int length, int port);
ZK4SENDER_EXPORT int32_t Zk4SendDelayPacket(int byteCount, int queued);
ZK4SENDER_EXPORT int32_t Zk4SendRTCSetting(const void* packet, int length, int port);
ZK4SENDER_EXPORT int32_t Zk4ClearSendCache(void);

// Network adapters. Each text buffer holds ZK4_ADAPTER_TEXT_BYTES bytes and is
// always NUL-terminated.
ZK4SENDER_EXPORT int32_t Zk4GetNetAdapterCount(int* count);
ZK4SENDER_EXPORT int32_t Zk4GetNetAdapterInfo(int index, char* name, int reserved1, char* description,
                                              int reserved2);

#ifdef __cplusplus
}
#endif
