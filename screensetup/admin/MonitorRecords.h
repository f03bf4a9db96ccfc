// Receiving cards' monitor answers into the library's record list: each
// answer judged channel by channel against the range table, kept under its
// (port code, card index), and the cards and ports that are gone pruned.
#pragma once

#include <cstdint>

#include "LibraryState.h"
#include "lt/hresult.h"

class CZk4Config;

namespace lt::screensetup {

// The temperature of an answer in °C from bytes 4 and 5 (sixteenths; below
// zero the fraction counts down).
float AnswerTemperature(const uint8_t* answer);
// The supply voltages in volts from their raw 16-bit values (high byte
// first): the card's own (bytes 87-88), the first and second external ones
// (89-90, 91-92) and the battery's (96-97).
float DecodeRcvVoltage(const uint8_t* answer);
float DecodeFirstExtVoltage(const uint8_t* answer);
float DecodeSecondExtVoltage(const uint8_t* answer);
float DecodeBatteryVoltage(const uint8_t* answer);
// A channel's reading of a 114-byte answer, as it is judged.
float MonitorReading(const uint8_t* answer, int channel);

// (port / ports per card) << 4 + port % ports per card. An int: a port index
// beyond one byte's codes matches no record instead of wrapping onto one.
int32_t MonitorPortCode(int32_t portIndex, int32_t portsPerCard);

// Refreshes the ranges from config, judges the answer (null: only prune and
// read the level), stores it, removes the cards of portIndex from cardCount
// on and the ports from portCount on (each skipped when negative) and sets
// *level to the highest level of the list, 2 when it is empty. E_PARAM for a
// null level, an answer shorter than 114 bytes or a negative port index: the
// list is left as it was and *level (when given) is its highest level.
HRESULT AddMonitorRecord(const CZk4Config* config, const uint8_t* answer, int32_t answerSize,
                         int32_t portIndex, int32_t portCount, int32_t cardCount, uint32_t* level);

// The number in bytes 2 to 5 of an 8-byte relay-action record, high byte first.
uint32_t GetRelayActionRawValue(const uint8_t* record);

}  // namespace lt::screensetup
