// Receiving-card clocks: the seven BCD bytes a card reports in its
// detection answer (102-108: year - 2000, month, day, weekday, hour,
// minute, second) and the 122-byte packet that sets them.
#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>

namespace lt::screensetup {

constexpr int kClockPacketSize = 122;
constexpr int kClockAnswerOffset = 102;

using ClockPacket = std::array<uint8_t, kClockPacketSize>;

// The packet for one card; the date's year must lie in 2000 to 2099.
ClockPacket BuildClockPacket(const QDateTime& when, int card);
void SetClockPacketCard(ClockPacket& packet, int card);
// The local time a detection answer reports; invalid when its bytes name no
// valid date and time (the weekday byte is not read).
QDateTime DecodeCardClock(const uint8_t* answer);

}  // namespace lt::screensetup
