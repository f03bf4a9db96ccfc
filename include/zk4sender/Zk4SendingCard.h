// Zk4Sender: the sending card's own commands over the serial or USB link.
//
// Apart from Zk4DetectSendingCard, each needs an engine started on the serial
// link (Zk4SenderStart kind 2) and runs on the caller's thread as an exclusive
// section: pictures and queued control packets wait meanwhile. They block for
// up to several seconds per frame. Event 10 reports flash phases: 0x10000 a
// write begins, 0x20000 erasing begins, 0x30000 writing begins, 0 a wait step,
// 0x1000000 a flash read succeeded, 0x2000000 it failed.
#pragma once

#include <stdint.h>

#include "zk4sender_export.h"

#ifdef __cplusplus
class IProgressWatcher;
extern "C" {
#else
typedef struct IProgressWatcher IProgressWatcher;
#endif

// Size of the sending card's detection answer.
enum { ZK4_SENDING_DETECT_BYTES = 114 };

// port: in the COM number, 1025 for the USB device, or below 1 to search for
// the sending card's USB-to-serial converter; out the port found. The answer
// (at least 114 bytes) is filled only on success; the port stays open.
// 0; 0xE0830002 bad arguments; E_FAIL no card answered.
ZK4SENDER_EXPORT int32_t Zk4DetectSendingCard(int* port, uint8_t target, void* answer, int length);
// block: the 83-byte sending-card parameter block. watcher may be null.
ZK4SENDER_EXPORT int32_t Zk4SetSendingCardParam(IProgressWatcher* watcher, int bank, const void* block,
                                                int length);
// Copies exactly `length` bytes read from the flash into buffer.
ZK4SENDER_EXPORT int32_t Zk4ReadSendingFlash(uint32_t address, void* buffer, int length, int bank,
                                             int extended);
ZK4SENDER_EXPORT int32_t Zk4WriteSendingFlash(uint32_t address, const void* data, int length, int bank,
                                              int extended);
ZK4SENDER_EXPORT int32_t Zk4WriteSendingFlash1(IProgressWatcher* watcher, uint32_t address, const void* data,
                                               int length, int bank, int extended);
ZK4SENDER_EXPORT int32_t Zk4WriteSendingFlash4kBStyle(IProgressWatcher* watcher, uint32_t address,
                                                      const void* data, int length, int bank, int extended);
ZK4SENDER_EXPORT int32_t Zk4ClearSendingFlash4kB(uint32_t address, int bank, int extended);
ZK4SENDER_EXPORT int32_t Zk4ClearSendingFlash64kB(uint32_t address, int bank, int extended);
// data: 256 bytes.
ZK4SENDER_EXPORT int32_t Zk4AtomicWriteSending256Bytes(uint32_t address, const void* data, int bank,
                                                       int extended);
// Writes the bytes unframed.
ZK4SENDER_EXPORT int32_t Zk4SendSendingCmd(const void* data, int length);
// replyLength: in the room of reply, out the bytes given. E_FAIL: no reply.
ZK4SENDER_EXPORT int32_t Zk4SendSendingCmdEx(const void* command, int commandLength, void* reply,
                                             int* replyLength, uint32_t waitMs, int reserved);
ZK4SENDER_EXPORT int32_t Zk4SetSendingCardGama(int bank, int toFlash, float gamma);
ZK4SENDER_EXPORT int32_t Zk4SendSending0x99Cmd(int target, int subCommand, uint8_t param1, uint8_t param2,
                                               const void* data, int length);
// dateTime: 7 bytes, sent unchanged.
ZK4SENDER_EXPORT int32_t Zk4SetSendingCardDateTime(int target, const void* dateTime);
ZK4SENDER_EXPORT int32_t SetSendingEnableBackupMode(int target, uint8_t enable);
ZK4SENDER_EXPORT int32_t Zk4SetSendingCardTestingMode(int target, uint8_t mode);

#ifdef __cplusplus
}
#endif
