// Command packets of the receiving cards, function cards and modules, and the
// reading of a receiving card's detection record. A packet starts with its
// command code; bytes 3-4 name the card in the chain, high byte first
// (0xFFFF every card). Packets are zero-filled to their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lt/hresult.h"
#include "zk4sender/Zk4Sender.h"

struct SSenderState;
struct ICommunicator;

namespace zk4 {

using Packet = std::vector<uint8_t>;

constexpr uint16_t kAllCards = 0xFFFF;
constexpr size_t kDetectRecordBytes = 114;
constexpr size_t kPinRecordBytes = 523;
constexpr uint8_t kDetectAnswerType = 8;
constexpr uint8_t kPinAnswerType = 20;
constexpr uint8_t kFlashAnswerType = 9;

// Flash sub-commands of the 0x06/0x26 and 0x0E packets.
constexpr uint8_t kFlashErase = 0x23;
constexpr uint8_t kFlashRead = 0x44;
constexpr uint8_t kFlashWrite = 0x85;
constexpr uint8_t kFlashFinish = 0x77;

// Each builder fills out (resized to the packet's size) and answers 0,
// 0xE0830002 for missing data where the command needs it, or 0xE0830006 when
// the packet cannot be allocated.
HRESULT BuildDetectPacket(uint16_t card, Packet& out);            // 0x07, 272
HRESULT BuildPinDetectPacket(uint16_t card, Packet& out);         // 0x16, 272
HRESULT BuildClearPacketCountPacket(uint16_t card, Packet& out);  // 0x09, 272
HRESULT BuildReqParamAndVerPacket(uint8_t request, Packet& out);  // 0x09, 128
// 0x50 colour correction, 0x51 chroma correction, 0x20 / 0x23 logic upgrade.
HRESULT BuildSwitchPacket(uint8_t code, uint16_t card, uint8_t value, Packet& out);  // 128
HRESULT BuildFunCardDetectPacket(uint8_t selector, Packet& out);                     // 0xF1, 512
HRESULT BuildFunCardPowerPacket(const uint8_t* data, size_t n, Packet& out);         // 0xF0
// Data bytes travel only with sub-command 0x85.
HRESULT BuildFunCardFlashPacket(uint8_t selector, uint8_t sub, uint8_t p4, uint8_t p5, const uint8_t* data,
                                size_t n, Packet& out);                                    // 0xF4
HRESULT BuildPixelCheckPacket(uint8_t index, const uint8_t* data, size_t n, Packet& out);  // 0x11
HRESULT BuildModuleStatePacket(uint16_t card, const uint8_t* data64, Packet& out);         // 0x13, 128
HRESULT BuildModuleFlashPacket(uint16_t card, uint8_t sub, bool read, uint8_t selector7, uint8_t selector8,
                               uint16_t page, const uint8_t* data, size_t n, Packet& out);  // 0x0E
// Receiving-card flash and memory; the code is 0x06 for page-high bytes below
// 8, else 0x26. page = byte address / 256.
HRESULT BuildFlashPacket(uint16_t card, uint8_t sub, bool read, uint16_t page, const uint8_t* data, size_t n,
                         Packet& out);
HRESULT BuildStorageErasePacket(uint16_t card, uint16_t firstBlock, uint16_t blockCount,
                                Packet& out);  // 0x30
HRESULT BuildStorageWritePacket(uint16_t card, uint8_t part, uint32_t address, const uint8_t* data1024,
                                Packet& out);  // 0x30, 1034
HRESULT BuildPixelDetectReadPacket(uint16_t card, uint8_t output, uint8_t scanLine, uint16_t bits,
                                   uint8_t selector, bool mode, Packet& out);  // 0x0C, 128

// Queues a built packet for the port as Zk4SendControlPack does.
int32_t QueuePacket(const Packet& packet, int port);

// The step a function card asks for in an answer frame (from its destination
// address on, length bytes captured): 'f' the next, 'D' a restart from the
// start packet, 0 for any other frame.
uint8_t FunCardStepRequest(const uint8_t* frame, int length);

// The card kind of a detection record: kind 4 counts as 0x84 when record
// bytes 10-14 are neither all 0x00 nor all 0xFF.
uint8_t EffectiveCardKind(const uint8_t* record);
// The 24-bit status word of a detection record (progress events of reads).
uint32_t DetectStatusWord(const uint8_t* record);

// One attempt at reading a card's detection record on a link the caller
// holds exclusively. kind is the communicator kind (2 serial). 0 and the
// record, or the link's code, or E_FAIL.
HRESULT ReadDetectRecord(ICommunicator* link, int kind, uint16_t card, int port, uint8_t* record);

}  // namespace zk4
