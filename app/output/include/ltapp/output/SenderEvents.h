// The sending engine's reports in the main program: the one event function
// registered with Zk4SetCallBackFun turns every engine event into a window
// message on the message bus, keeps the last function-card answer and the
// answer-seen flag, and holds the sending card's state the main window keeps
// from its detections. Receiving-card answers are numbered and recorded here.
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "lt/hresult.h"

class CRcvCardsInfo;
class CProductNameManager;

namespace lt::output {

// Messages of the engine's events (wParam, lParam as noted).
constexpr uint32_t kMsgSendingFlashProgress = 1523;  // value, data
constexpr uint32_t kMsgParamWriteProgress = 1527;    // value, 0
constexpr uint32_t kMsgParamReadProgress = 1528;     // value, data
constexpr uint32_t kMsgLogicRead = 1529;             // value, data
constexpr uint32_t kMsgLogicUpgrade = 1530;          // value, 0
// value, the card's 114-byte record (valid during the call) or 0.
constexpr uint32_t kMsgCardDetection = 1531;
constexpr uint32_t kMsgFunCardAnswer = 1532;   // none: FunCardAnswer() holds it
constexpr uint32_t kMsgFunCardWritten = 1533;  // value, 0
constexpr uint32_t kMsgCoefWrite = 1535;       // value, 0
// The answer from the frame's byte 13: card number (2 bytes), then the
// 1,024-byte payload, valid during the call; 0.
constexpr uint32_t kMsgRcvCardAnswer = 1538;
constexpr uint32_t kMsgSendBacklog = 1544;  // 1, value
// Sending-card detection result: the port or 0, the 114-byte record.
constexpr uint32_t kMsgSendingCardResult = 1553;
constexpr uint32_t kMsgDetectSendingCard = 1554;
constexpr uint32_t kMsgParamReadResult = 1604;  // value, 0
// A text to show (wParam a value, lParam char16_t text valid during the call).
constexpr uint32_t kMsgNotice = 1299;

constexpr int kFunCardAnswerBytes = 1024;
constexpr int kFunCardConfigBytes = 1024;
// Byte 12 type, 13-14 card number, payload from 15.
constexpr int kAnswerTypeOffset = 12;
constexpr int kAnswerCardOffset = 13;
constexpr int kAnswerPayloadOffset = 15;
constexpr int kAnswerFrameBytes = kAnswerPayloadOffset + kFunCardAnswerBytes;
constexpr int kSendingCardRecordBytes = 114;
constexpr int kSendingCardUsb = 1025;

// Event function for Zk4SetCallBackFun; always returns at once. A message to
// a window of another thread is queued with copies of what it points to; on
// the window's own thread it is sent directly.
void OnSenderEvent(int code, intptr_t value, intptr_t data);

// The receivers: the main window (events 1, 2's type 8 and 11) and the
// notify window (the dialog running a card operation, else the main window).
void SetSenderMainWindow(QObject* window);
void SetSenderNotifyWindow(QObject* window);
QObject* SenderNotifyWindow();

// Set for every answer, parameter result and detection that found cards;
// never cleared while the program runs.
bool AnswerSeen();
void SetAnswerSeen();

// The last function-card answer's payload, copied under the answer lock.
std::array<uint8_t, kFunCardAnswerBytes> FunCardAnswer();
// Bit 0 of payload byte 770 of the last function-card answer; -1 before one.
int32_t FunCardBit();
// The multi-function card's configuration block, under the same lock.
std::array<uint8_t, kFunCardConfigBytes> FunCardConfig();
void SetFunCardConfig(const std::array<uint8_t, kFunCardConfigBytes>& block);
// The power command in the configuration block: the four 16-bit channel
// words at bytes 520-527 (big-endian; bit 15 switches the channel on, the
// other bits are its delay) and the command's marker 0xF0, 0 at 765-766;
// with sequence set, byte 537 (the power-sequence switch) becomes 1. Queued
// with Zk4Ctrl_ExecFunPower; the engine's status.
int32_t QueueFunCardPower(const std::array<uint16_t, 4>& channels, bool sequence);
// The multi-function card's power sequence: steps of 256, 384, 512 or 640
// for option 1 to 4, else 128; channel delays 3, 2, 1 and 0 steps, on or
// off. With the sending engine not running nothing is queued and, unless
// quiet, the user is told. True when the engine took the packet.
bool ExecFunCardPowerSequence(int32_t option, bool on, bool quiet);

// The hardware settings' calibration switch and the word after it: the
// command executor sets them, the hardware settings and the grey test page
// start from the switch. Any thread.
struct SHwCalibrationSwitch {
    std::atomic<int32_t> on{0};
    std::atomic<int32_t> next{0};
};
SHwCalibrationSwitch& HwCalibrationSwitch();

// The sending card found by the main window's detections (UI thread). The
// brightness and screen-off state are PlaybackValues()'.
struct SSendingCardState {
    int32_t port = 0;  // COM number, kSendingCardUsb, or 0 for none
    uint16_t version = 0;
    uint8_t type = 0;
    int32_t autoBrightness = 0;
    uint16_t colorTemp = 6500;
    bool colorTempKnown = false;
};
SSendingCardState& SendingCardState();

// Message 1553: takes the detection result into the state and tells the
// engine the card's type and version. Port 0 changes only the port.
void ApplySendingCardResult(int32_t port, const uint8_t* record);

// Writes the detection defaults into a 114-byte record; the bytes the
// card's answer fills (80, 81, 89, 97-99, 110-113) are left alone.
void InitSendingCardRecord(uint8_t* record);

// Receiving-card record predicates on a detection answer (byte 1 the model).
bool IsRcvCardExtVariant(const uint8_t* answer);
uint8_t RcvCardModelCode(const uint8_t* answer);
bool IsRcvCardWithChipInfo(const uint8_t* answer);
bool IsRcvCardModelCode8(const uint8_t* answer);
bool IsRcvCardModelCode16(const uint8_t* answer);

// Numbers the receiving cards answering a detection run by screen: each run
// of answers of one screen counts from 0. UI thread.
class CRcvCardRecorder {
public:
    CRcvCardRecorder(CRcvCardsInfo& list, const CProductNameManager* names) : m_list(list), m_names(names) {}
    // answer: the 114 bytes of a card's answer. E_FAIL, nothing stored, when
    // its screen index is not below screenCount.
    HRESULT Record(const uint8_t* answer, int32_t screenCount);

private:
    CRcvCardsInfo& m_list;
    const CProductNameManager* m_names;
    int32_t m_total = 0;
    int32_t m_lastScreen = 0;
    int32_t m_runStart = 0;
};

}  // namespace lt::output
