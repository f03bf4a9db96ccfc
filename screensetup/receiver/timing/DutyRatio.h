// The serial clock's duty: where in one period of T base-clock ticks the
// clock rises (r) and falls (f). The slider rules keep 1 <= r < f <= T, and for
// the MBI6023 (chip code 0x27, whose period is twice the divider) also
// r <= T / 2 < f. The wave is drawn into an image of the client size.
#pragma once

#include <QImage>
#include <cstdint>

namespace lt::screensetup {

constexpr uint8_t kChipMbi6023 = 0x27;

struct SDutyEdges {
    int rising;
    int falling;
    friend bool operator==(const SDutyEdges&, const SDutyEdges&) = default;
};

int DutyPeriod(uint16_t serialDivider, uint8_t chip);
// The edges a dialog opens at: the stored ones, or with either of them 0
// half and the whole period (a quarter and three quarters for the MBI6023).
SDutyEdges OpeningEdges(uint16_t highStart, uint16_t highEnd, int period, uint8_t chip);
SDutyEdges MoveRising(int position, int falling, int period, uint8_t chip);
SDutyEdges MoveFalling(int position, int rising, int period, uint8_t chip);

// The wave for a = r / T and b = f / T on a client of size; its label the
// duty in whole per cent.
QImage DrawDutyWave(QSize size, float a, float b);
int DutyPercent(int width, float a, float b);

}  // namespace lt::screensetup
