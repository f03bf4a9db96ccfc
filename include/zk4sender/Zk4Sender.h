// Zk4Sender: the card sending engine's flat C interface.
//
// One engine per process. Screens are addressed by number (1 to 256). Every
// function returns a 32-bit status: 0 success, 1 nothing done (blocked,
// refused, dropped), negative failure. Questions answer 0 for yes.
// No exception leaves the library.
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "zk4sender_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// The one process-wide event function (code, value, data). It runs on the
// engine's threads (and on the caller's for synchronous commands) under no
// lock of the engine's, but a card command may be under way: copy what is
// needed, hand it to the owning thread and return at once without waiting
// for a thread that calls the engine; never call Zk4SenderStop.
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
// Irregular screens: lines is the caller's CAllotypeSenderRegion (Zk4Common's
// zk4common/AllotypeSender.h), copied at once, or null for none. While flag
// is set and lines are held, each picture's rows are packed to their ends
// and only rows with lit pixels are sent. 0xE0830201 for an unknown screen.
ZK4SENDER_EXPORT int32_t Zk4SetScreenHollow(int number, int flag, const void* lines);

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

// Receiving-card detection and command packets. The queued ones answer 0
// queued, 1 blocked (ZK4_BLOCK_CONTROL), or a failure. card 0xFFFF = all.
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectRcvCard(int card, int port);
ZK4SENDER_EXPORT int32_t Zk4ClearMackPacketCount(int card, int port);
ZK4SENDER_EXPORT int32_t Zk4Ctrl_ReqParamAndVer(int request);
// index below 2048.
ZK4SENDER_EXPORT int32_t Zk4Ctrl_5036PixelCheck(const void* data, int length, int index);
// Reads one card's 114-byte detection record into record (synchronous).
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectRcvCardEx2(int card, void* record, int port);
// Runs of cards: event 7 per answering card (value its index, data a pointer
// to its record, valid during the call), then 0x10000 + count, or 0x20000.
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectRcvCardEx(int* count, int port);
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectRcvCardEx3(int* count, int port, int first, int number);
// Reads one card's 523-byte pin record (the low byte of card is used).
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectRcvCardPin(int port, int card, void* buffer);

// Per-frame parameters. The real-time image is a receiving-card parameter
// image of both parts, at most 65,536 bytes.
ZK4SENDER_EXPORT int32_t Zk4SetIsUseRcvParam(int flag);
ZK4SENDER_EXPORT int32_t Zk4SetPcRealTimeParam(const void* image, int length);
ZK4SENDER_EXPORT int32_t Zk4SetSendParamScreenNumber(int number);
ZK4SENDER_EXPORT int32_t Zk4SetBirghtness(int brightness, int redGain, int greenGain, int blueGain,
                                          int reserved, int colourTemperature);
ZK4SENDER_EXPORT int32_t Zk4SendParam(void);
ZK4SENDER_EXPORT int32_t Zk4EnableCorrect(int enable, int card, int port);
ZK4SENDER_EXPORT int32_t Zk4EnableChromaCorrect(int enable, int card, int port);

// Parameter images to and from the cards' flash. The writes block their
// caller for seconds (the flash needs its pauses) and report through event 3:
// progress 0..100, then 0x10064 on success or 0x20000 on failure.
ZK4SENDER_EXPORT int32_t Zk4WriteHWParamToRcvCard(const void* image, int length, int screenIndex,
                                                  int firstCard, int cardCount, int port, int perCardFlag);
ZK4SENDER_EXPORT int32_t Zk4WriteControlAreaToRcvCard(const void* image, int length, int screenIndex,
                                                      int firstCard, int cardCount, int port,
                                                      int perCardFlag);
ZK4SENDER_EXPORT int32_t Zk4WriteHWParamToModule(const void* image, int length, int port);
ZK4SENDER_EXPORT int32_t Zk4WriteHWParamToFunCard(const void* data, int length, int reserved);
// Reads a card's stored image (event 4: 0x1000000 + status word, or 0x2000000).
ZK4SENDER_EXPORT int32_t Zk4ReadHWParamToFile(const char* path, int card, int port);
// buffer holds *length bytes (at least 1024); the image's length comes back in *length.
ZK4SENDER_EXPORT int32_t Zk4ReadHWParamToBuffer(int card, int port, void* buffer, int* length);
ZK4SENDER_EXPORT int32_t Zk4ReadFlashToBuffer(int card, int pageHigh, int pageLow, int length, void* buffer,
                                              int port, int progress);

// Function cards. The queued ones answer 0 queued, 1 blocked
// (ZK4_BLOCK_CONTROL), or a failure.
// Detection: the card answers with a frame of type 0xF2 (event 2).
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectFunCard(int selector, int port);
// Synchronous detection: the answer frame, from its destination address on, is
// copied into answer (2048 bytes; shorter frames fill only their length).
// 0xE083020D when two attempts got no answer.
ZK4SENDER_EXPORT int32_t Zk4Ctrl_DetectFunCardEx(int selector, int port, void* answer);
// A power command with the caller's bytes, to every port.
ZK4SENDER_EXPORT int32_t Zk4Ctrl_ExecFunPower(const void* data, int length);
// subCommand 0x23 erase, 0x85 write (data: 256 bytes), 0x44 end.
ZK4SENDER_EXPORT int32_t Zk4Ctrl_FunCard_FlashOperation(int subCommand, int param1, int param2,
                                                        const void* data);
// Writes length bytes in the background, one 256-byte block per answer of
// the card, and reports through event 8: (8, 1, 0) once the end packet is
// queued, or (8, 2, 0) when timeoutMs (from the start) pass first. A new
// write and every card command end a running one. selector below 256.
ZK4SENDER_EXPORT int32_t Zk4AsynWriteFunCard(int selector, const void* data, int length, int parameter,
                                             int secondTarget, int timeoutMs);

// Controller storage of a receiving card (card below 2048), written directly.
// Blocks to erase: the first and the count.
ZK4SENDER_EXPORT int32_t Zk4StroageErase(int port, int card, int firstBlock, int blockCount);
// A page of 2048 or 4096 bytes at byte address page x pageLength, in 1024-byte
// parts; 1 (nothing sent) for a length whose quotient by 1024 is neither 2
// nor 4. No answer is awaited.
ZK4SENDER_EXPORT int32_t Zk4StroageWritePage(int port, int card, int page, const void* data, int pageLength);
// A section of whole 1024-byte parts at byte address section x sectionLength,
// each part awaiting the card's answer: 0xE083020D when one did not come.
// Addresses beyond 32 bits: 0xE0830002.
ZK4SENDER_EXPORT int32_t Zk4StroageWriteSeciton(int port, int card, int section, int sectionLength,
                                                const void* data, int reserved);

// Receiving-card and module flash, sent directly (no answer awaited): 64 KB
// sector erases, 4 KB erases and 256-byte page writes. Module commands name
// the module by two selector bytes. 0xE0830209 without an engine.
ZK4SENDER_EXPORT int32_t Zk4ClearFlashSector(int port, int card, int sector);
ZK4SENDER_EXPORT int32_t Zk4ClearFlashSector4KB(int port, int card, int address23To16, int address15To8);
ZK4SENDER_EXPORT int32_t Zk4Write256BytesToFlash(int port, int card, int address23To16, int address15To8,
                                                 const void* data);
ZK4SENDER_EXPORT int32_t Zk4MClearFlashSector(int port, int card, int selector1, int selector2, int sector);
ZK4SENDER_EXPORT int32_t Zk4MClearFlashSector4KB(int port, int card, int selector1, int selector2,
                                                 int pageHigh, int pageLow);
ZK4SENDER_EXPORT int32_t Zk4MWrite256BytesToFlash(int port, int card, int selector1, int selector2,
                                                  int pageHigh, int pageLow, const void* data);
// Reads length bytes of module flash, 1024 a request; E_FAIL when the module
// has nothing to give or an answer is short. detect: the card's record first
// and event 4 ticks.
ZK4SENDER_EXPORT int32_t Zk4MReadFlashToBuffer(int port, int card, int selector1, int selector2, int pageHigh,
                                               int pageLow, int length, void* buffer, int detect);
// The first length bytes (at most 65535) of the card's module-state answer.
ZK4SENDER_EXPORT int32_t Zk4MDetectMoudleState(int port, int card, void* buffer, int length);

// Information blocks: two parts in the 64 KB sector index x 16 + 23 of a card
// (or of a module: selector 2 is the index), part 1 from its start, part 2
// from offset 0x8000, each at most ZK4_INFO_PART_BYTES, which each buffer of
// a read must hold. A stored length past it is no block: 0xE083001E with both
// lengths 0. The write blocks its caller about 10 s plus 100 ms a page.
enum { ZK4_INFO_PART_BYTES = 0x8000 };
#ifdef __cplusplus
class IProgressWatcher;
#else
typedef struct IProgressWatcher IProgressWatcher;
#endif
ZK4SENDER_EXPORT int32_t Zk4ReadModuleInfo(int port, int card, int index, void* buffer1, int* length1,
                                           void* buffer2, int* length2, int reserved);
ZK4SENDER_EXPORT int32_t Zk4MReadModuleInfo(int port, int card, int selector1, int selector2, void* buffer1,
                                            int* length1, void* buffer2, int* length2, int reserved);
ZK4SENDER_EXPORT int32_t Zk4WriteModuleInfo(int port, int card, int index, const void* data1, int length1,
                                            const void* data2, int length2, IProgressWatcher* watcher);

// Correction coefficients, collected card by card (card below 2048) and
// written into the cards' or modules' flash. Buffers of the chroma adds hold
// nine floats a pixel. The writes block their caller (6 s an erased 64 KB
// block) and report through event 9: progress 0..100, then 0x10064 on
// success or 0x20000 on failure; 0xE083020F with nothing to write.
ZK4SENDER_EXPORT int32_t Zk4ClearCCCoefData(void);
ZK4SENDER_EXPORT int32_t Zk4ClearChromaCCoefData(void);
// 4 bytes a pixel as CHueTuneCoef::Get4BytesCoef gives them.
ZK4SENDER_EXPORT int32_t Zk4AddCCCoef(int card, const void* data, int length);
ZK4SENDER_EXPORT int32_t Zk4AddCCCoef16(int card, int moduleA, int moduleB, const void* data, int length);
ZK4SENDER_EXPORT int32_t Zk4AddChromaCCoef16(int card, const void* data, int length);
ZK4SENDER_EXPORT int32_t Zk4AddChromaCCoef8(int card, const void* data, int length, int flag);
// The module's rectangle (right > left, bottom > top); data holds at least
// its pixels, row by row.
ZK4SENDER_EXPORT int32_t Zk4AddMoudleChromaCCoef16(int card, int moduleA, int moduleB, int left, int top,
                                                   int right, int bottom, const void* data, int length);
ZK4SENDER_EXPORT int32_t Zk4WriteCCCoefToRcvCard(int port);
ZK4SENDER_EXPORT int32_t Zk4WriteCCCoefToRcvCardMoudle(int port);
ZK4SENDER_EXPORT int32_t Zk4WriteChromaCCoefToRcvCard(int port);
ZK4SENDER_EXPORT int32_t Zk4WriteChromaCCoefToRcvCardMoudle(int port);
// Queued: every card takes its stored coefficients, currents or chroma.
ZK4SENDER_EXPORT int32_t Zk4LoadRcvCCCoef(int port);
ZK4SENDER_EXPORT int32_t Zk4LoadRcvCurrent(int port);
ZK4SENDER_EXPORT int32_t Zk4LoadRcvChromaCCoef(int port);

// The program of a card's logic device: ZK4_LOGIC_IMAGE_BYTES at the place of
// its type (0 at address 0; 1 to 4 at sectors 10, 13, 16, 19), or
// ZK4_LOGIC_LARGE_BYTES at sector 96 for the large image. Event 6: (card +
// 0x20000) erasing, (card) ticks, (card + 0x30000) writing, then 0x1000000 or
// 0x2000000. An upgrade blocks about 40 s (large: over 4 min). reserved: 0,
// or the length of image, which must hold the whole image. modeMask bit 0
// switches mode 0x20, bit 1 mode 0x23 around the upgrade.
enum { ZK4_LOGIC_IMAGE_BYTES = 0x30000, ZK4_LOGIC_LARGE_BYTES = 0x140000 };
ZK4SENDER_EXPORT int32_t Zk4UpgradeRcvCardFPGA2(const void* image, int reserved, int card, int port,
                                                int modeMask, int large);
ZK4SENDER_EXPORT int32_t Zk4UpgradeRcvCardFPGA2Ex(const void* image, int reserved, int card, int port,
                                                  int modeMask, int large, int type);
// buffer holds the whole image; *length gets its size.
ZK4SENDER_EXPORT int32_t Zk4ReadRcvCardFPGA2(void* buffer, int* length, int card, int port, int large);
ZK4SENDER_EXPORT int32_t Zk4ReadRcvCardFPGA2Ex(void* buffer, int* length, int card, int port, int large,
                                               int type);
// Reads the card's program (large for card kinds 0x10 and 0x90) into path,
// replaced only once the whole image is read. Event 5: (0) file made, then
// status word + 0x1000000 or + 0x2000000.
ZK4SENDER_EXPORT int32_t Zk4ReadRcvCardFPGA(const char* path, int card, int port);

// Parameter handles: receiving-card parameter sets (their images always of
// both parts) and sending-card blocks (83 bytes). The caller owns a handle and
// gives it back with the matching release (1 for a null handle).
ZK4SENDER_EXPORT int32_t Zk4RcvParam_Create(void** handle);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_Load(const char16_t* path, void** handle);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_Clone(void* handle, void** copy);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_SaveToBuffer(void* handle, void* buffer, int length);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_LoadFromBuffer(void* handle, const void* buffer, int length);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_GetSaveNeedBufLen(void* handle, int* length);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_GetCardCount(void* handle, int* count);
ZK4SENDER_EXPORT int32_t Zk4RcvParam_Release(void* handle);
ZK4SENDER_EXPORT int32_t Zk4SCParam_Create(void** handle);
ZK4SENDER_EXPORT int32_t Zk4SCParam_Clone(void* handle, void** copy);
ZK4SENDER_EXPORT int32_t Zk4SCParam_SaveToBuffer(void* handle, void* buffer, int length);
ZK4SENDER_EXPORT int32_t Zk4SCParam_LoadFromBuffer(void* handle, const void* buffer, int length);
ZK4SENDER_EXPORT int32_t Zk4SCParam_GetSaveNeedBufLen(void* handle, int* length);
ZK4SENDER_EXPORT int32_t Zk4SCParam_Release(void* handle);

// Pixel detection: every card of the chain (in order until one does not
// answer) reports its test bits; the map holds one byte per pixel of the
// screen, 0xFF where no card lies. watcher: an IProgressWatcher or null.
// 0xE0830213 when a card's outputs are not one to one, 0xE0830214 when a
// card reaches past 20480 pixels or 0x500000 pixels of screen (the card's
// index in *stopCard); E_FAIL for no engine or a map side outside 1-10239.
// The map is the caller's; free it with Zk4ReleaseBuffer.
ZK4SENDER_EXPORT int32_t Zk4GetAllPixelDetectInfo(int port, uint8_t mode, int* width, int* height,
                                                  short* stopCard, uint8_t** map, void* watcher);
// The same into the caller's buffer of size bytes: 0xE0830002 for none,
// 0xE0830006 when it holds fewer than width x height bytes.
ZK4SENDER_EXPORT int32_t Zk4GetAllPixelDetectInfoEx(int port, uint8_t mode, int* width, int* height,
                                                    short* stopCard, uint8_t* buffer, int size,
                                                    void* watcher);
// One card's raw report: ceil(bits / 8) bytes; E_FAIL without an answer.
ZK4SENDER_EXPORT int32_t Zk4ReadPixelDetectInfo(int port, int card, int output, int scanLine, uint8_t mode,
                                                uint8_t selector, int bits, uint8_t* buffer);

#ifdef __cplusplus
}

namespace zk4 {
// The receiving-card kinds the engine drives; the dialogs detail and warn by
// the same list.
inline bool IsReceivingCardKind(uint8_t kind) {
    switch (kind) {
        case 4:
        case 0x84:
        case 5:
        case 6:
        case 8:
        case 0x88:
        case 0x10:
        case 0x90:
            return true;
        default:
            return false;
    }
}
}  // namespace zk4
#endif

// The sending card's own commands over the serial or USB link.
#include "zk4sender/Zk4SendingCard.h"
