/*
 * Writes a date and time into a card's clock packet as BCD bytes and reads the clock bytes of a
 * detection answer back into a QDateTime.
 */
#include "RcvClock.h"

#include "SendCardRules.h"

namespace lt::screensetup {

void SetClockPacketCard(ClockPacket& packet, int card) {
    // High byte first: card 300 (0x012C) gives 0x01 and 0x2C.
    packet[3] = uint8_t(card >> 8);
    packet[4] = uint8_t(card);
}

ClockPacket BuildClockPacket(const QDateTime& when, int card) {
    ClockPacket p{};
    p[0] = 0x15;
    SetClockPacketCard(p, card);
    p[6] = 3;
    p[14] = 1;
    const QDate d = when.date();
    const QTime t = when.time();
    p[15] = ToBcd(d.year() - 2000);
    p[16] = ToBcd(d.month());
    p[17] = ToBcd(d.day());
    p[18] = ToBcd(d.dayOfWeek());  // Monday 1 to Sunday 7
    p[19] = ToBcd(t.hour());
    p[20] = ToBcd(t.minute());
    p[21] = ToBcd(t.second());
    return p;
}

QDateTime DecodeCardClock(const uint8_t* a) {
    // The digit check runs over all seven bytes, so a weekday byte such as 0xFF also makes the
    // result invalid.
    const uint8_t* c = a + kClockAnswerOffset;
    // A nibble above 9 is no BCD digit.
    for (int i = 0; i < 7; ++i)
        if ((c[i] >> 4) > 9 || (c[i] & 0x0F) > 9) return {};
    const QDate date(2000 + FromBcd(c[0]), FromBcd(c[1]), FromBcd(c[2]));
    const QTime time(FromBcd(c[4]), FromBcd(c[5]), FromBcd(c[6]));
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::LocalTime);
}

}  // namespace lt::screensetup
