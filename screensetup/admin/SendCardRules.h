// The sending-card pages' rules that need no window and no card: the output
// layouts and their matching, the bandwidth test, the DVI measurements, the
// feature mask, the take-out limits, and the logo, day-period and resolution
// blocks written into the card's flash.
#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "lt/hresult.h"
#include "zk4common/HWParamSendingCard.h"

class QImage;

namespace lt::screensetup {

constexpr uint8_t kCardFamily3 = 0x33;

// One output's part of the picture, in the order the page edits it.
struct SPortArea {
    int32_t colStart = 0, rowStart = 0, colLength = 0, rowHeight = 0;
    friend bool operator==(const SPortArea&, const SPortArea&) = default;
    // The card's order: row start, row height, column start, column length.
    SSCAreaInfo ToCard() const {
        return {{uint16_t(rowStart), uint16_t(rowHeight), uint16_t(colStart), uint16_t(colLength)}};
    }
};
using PortAreas = std::array<SPortArea, 4>;

struct SOutputPreset {
    int32_t width = 0, height = 0;
    PortAreas ports;
};
constexpr int kCustomLayout = 6;
const std::array<SOutputPreset, 6>& OutputPresets();
// The four areas of a detection record (bytes 4 to 35).
PortAreas AreasOfRecord(const SSCDetectBack& record);
// The first preset equal on the card's first `ports` outputs; custom else.
int MatchPreset(const PortAreas& areas, int ports);

// What the bandwidth test found; ports 3 and 4 are not checked.
enum class Bandwidth { kFits, kDviTooHigh, kPort1TooBig, kPort2TooBig };
// The pixels one output carries at the card's frame rate (30: every other
// frame) and the measured DVI rate (0: none measured).
int64_t PortCapacity(int frameRate, double dviRate);
Bandwidth CheckBandwidth(const PortAreas& areas, int frameRate, double dviRate);

// The card's DVI input and output as the detection reports them.
struct SDviMeasures {
    double frameRate = 0;      // Hz
    double blankNs = 0;        // ns
    double pixelClockMHz = 0;  // MHz
    int32_t width = 0, height = 0;
};
SDviMeasures DviMeasures(const SSCDetectBack& record);
QString DviRateText(double hz);
QString DviBlankText(double ns);
QString DviClockText(double mhz);

// The card class of the pages: record byte 81 for family '3', else 0.
uint8_t CardClassOf(const SSCDetectBack& record);
// Bits 0x20 pixel skipping, 0x10 setting the clock, 0x100 writing a logo.
uint32_t FeatureMask(uint8_t cardClass, uint8_t major, uint8_t minor);
constexpr uint32_t kFeatureTakeOut = 0x20;
constexpr uint32_t kFeatureClock = 0x10;
constexpr uint32_t kFeatureLogo = 0x100;

// Pixel skipping: a step edited (a non-zero step below 2 becomes 2) pulls its
// index into 1..step; an index edited is pulled into 1..step.
void FixTakeOutStep(int32_t& step, int32_t& index);
void FixTakeOutIndex(int32_t step, int32_t& index);

// The factory layout: its input size and the four card rectangles.
struct SFactoryLayout {
    int32_t width = 0, height = 0;
    std::array<SSCAreaInfo, 4> rects;
};
SFactoryLayout FactoryLayout(const SSCDetectBack& record);
// The brightness and colour block of the factory settings (6500 K).
std::array<uint8_t, 7> FactoryBrightnessBlock();

// The 256-byte resolution block: 1, width and height high byte first, zeros
// to byte 127, then the EDID for width x height at refresh. The EDID's
// refusal (sides it cannot store) is answered and out is left as it was.
HRESULT ResolutionBlock(int width, int height, int refresh, std::array<uint8_t, 256>& out);
// The sizes the resolution page offers.
std::vector<QSize> ResolutionList(bool fourPort);
// The write's progress after one flash report (window message 1523).
double FlashProgressAfter(double fraction, uintptr_t report);

// BCD of 0..99 and back (each nibble taken as it is).
uint8_t ToBcd(int value);
int FromBcd(uint8_t value);
// The card's seven clock bytes: BCD year - 2000, month, day, hour, minute,
// second, then the weekday 1 Monday to 7 Sunday.
std::array<uint8_t, 7> ClockBytes(const QDateTime& time);
// Whether the card's clock bytes can be shown (a weekday 7 counts as 0).
bool ClockBytesValid(const uint8_t* bytes);
// The time the bytes hold; a day past the month's end is its last day.
QDateTime ClockTime(const uint8_t* bytes);

// The computer's local time, settable for tests (null restores the system's).
QDateTime LocalNow();
void SetLocalClock(std::function<QDateTime()> clock);

// The logo block: 8,208 bytes at 0x200000 on the card.
constexpr int kLogoBlockBytes = 0x2010;
constexpr int kLogoPixelBytes = 8192;
// The row length in pixels: a multiple of 4 (firmware major 0 and 1) or 8.
int LogoPaddedWidth(int width, bool oldFirmware);
// Too large for the block, or for its one-byte width and height.
bool LogoNeedsScaling(int width, int height, bool oldFirmware);
// The size a too-large picture is scaled to: its width is a multiple of the
// row step and stands for the padded width too.
QSize LogoScaledSize(int width, int height, bool oldFirmware);
// The block of a picture already at its size; padded columns stay 0.
std::vector<uint8_t> LogoBlock(const QImage& picture, int paddedWidth, bool oldFirmware);

// The day-period brightness table at 0x260000.
struct SDayPeriodEntry {
    uint8_t brightness = 0;
    uint8_t hour = 0, minute = 0;  // plain numbers
};
struct SDayPeriodTable {
    uint8_t enabled = 0;
    uint8_t count = 0;
    std::array<SDayPeriodEntry, 8> entries;
};
constexpr int kDayPeriodBytes = 256;
// A count of 0 or above 8 (erased flash) is no table: count 0.
SDayPeriodTable DayPeriodFromFlash(const uint8_t* bytes);
std::array<uint8_t, kDayPeriodBytes> DayPeriodToFlash(const SDayPeriodTable& table);
// Percent 0..100 to the card's byte, rounding up (50 -> 128); the other way
// the whole percent below.
uint8_t BrightnessOfPercent(int percent);
int PercentOfBrightness(uint8_t brightness);

}  // namespace lt::screensetup
