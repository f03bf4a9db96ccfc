/*
 * Turns a sending card's detection record, plain settings and pictures into the values the pages
 * show and the byte blocks the card stores. AreasOfRecord and DviMeasures decode the record for
 * the layout and bandwidth tests, and CardClassOf steers FactoryLayout. The clock and day-period
 * codecs come in pairs sharing one byte layout, so both sides must change together. The functions
 * keep no state between calls, except LocalNow and SetLocalClock, which share one clock behind a
 * lock.
 */
#include "SendCardRules.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "lt/endian.h"
#include "zk4common/SCInfo.h"

namespace lt::screensetup {

// MatchPreset returns an index into this table, so the order matters and kCustomLayout must stay
// one past the last entry. Heights respect PortCapacity's base of 655,360 pixels: 1280 x 512 meets
// it exactly, while 1600 x 512 would be 819,200, hence two halves of 384.
const std::array<SOutputPreset, 6>& OutputPresets() {
    static const std::array<SOutputPreset, 6> presets = {{
        {1024, 768, {{{0, 0, 1024, 512}, {0, 512, 1024, 256}, {}, {}}}},
        {1280, 720, {{{0, 0, 1280, 512}, {0, 512, 1280, 208}, {}, {}}}},
        {1280, 1024, {{{0, 0, 1280, 512}, {0, 512, 1280, 512}, {}, {}}}},
        {1600, 768, {{{0, 0, 1600, 384}, {0, 384, 1600, 384}, {}, {}}}},
        {1920, 640, {{{0, 0, 1920, 320}, {0, 320, 1920, 320}, {}, {}}}},
        {1920, 1080, {{{0, 0, 1920, 320}, {0, 320, 1920, 320}, {0, 640, 1920, 320}, {0, 960, 1920, 120}}}},
    }};
    return presets;
}

PortAreas AreasOfRecord(const SSCDetectBack& record) {
    PortAreas areas;
    for (int p = 0; p < 4; ++p) {
        // Eight bytes per output, as low-byte-first words: row start, row height, column start,
        // column length. The offsets 4, 0, 6, 2 reorder them into SPortArea's column-first order.
        const uint8_t* b = record.bytes + SSCDetectBack::kOutputRects + 8 * p;
        areas[size_t(p)] = {lt::ReadLE16(b + 4), lt::ReadLE16(b), lt::ReadLE16(b + 6), lt::ReadLE16(b + 2)};
    }
    return areas;
}

// The earliest match wins: with two ports, 1920 x 640 and 1920 x 1080 have equal areas, so index 4
// is returned. ports must lie in 0 to 4, the length of the arrays compared.
int MatchPreset(const PortAreas& areas, int ports) {
    const auto& presets = OutputPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (std::equal(areas.begin(), areas.begin() + ports, presets[i].ports.begin())) return int(i);
    return kCustomLayout;
}

int64_t PortCapacity(int frameRate, double dviRate) {
    int64_t capacity = frameRate == 30 ? 1310720 : 655360;
    // A rate below 60 counts as 60, so a slow input earns no extra room. At 75 Hz the base 655,360
    // becomes 655,360 * 1.02 * 60 / 75 = 534,773.
    if (dviRate > 0) capacity = int64_t(double(capacity) * 1.02 * 60.0 / std::max(dviRate, 60.0));
    return capacity;
}

// Once a DVI rate is measured, an overflow on either port is reported as the rate's; the
// port-specific answers arise without one, port 1 first. An area of exactly the capacity fits.
Bandwidth CheckBandwidth(const PortAreas& areas, int frameRate, double dviRate) {
    const int64_t capacity = PortCapacity(frameRate, dviRate);
    const int64_t first = int64_t(areas[0].colLength) * areas[0].rowHeight;
    const int64_t second = int64_t(areas[1].colLength) * areas[1].rowHeight;
    if (dviRate > 0 && (first > capacity || second > capacity)) return Bandwidth::kDviTooHigh;
    if (first > capacity) return Bandwidth::kPort1TooBig;
    if (second > capacity) return Bandwidth::kPort2TooBig;
    return Bandwidth::kFits;
}

SDviMeasures DviMeasures(const SSCDetectBack& record) {
    const uint8_t* b = record.bytes;
    SDviMeasures m;
    for (int i = 0; i < 2; ++i) {
        const uint16_t v = lt::ReadBE16(b + SSCDetectBack::kResolution + 2 * i);
        (i == 0 ? m.width : m.height) = v == 0xFFFF ? 0 : v;
    }
    // The period counts units of 8 ns, hence the factor 0.125 below: 2,083,333 units give 60 Hz.
    const uint32_t period = lt::ReadBE32(b + 60);
    const uint16_t total = lt::ReadBE16(b + 64), active = lt::ReadBE16(b + 66);
    // A zero count would divide by zero: no measurement then.
    if (total != 0 && period != 0) m.frameRate = 1e9 / double(period) * 0.125;
    m.blankNs = double(uint32_t(total - active)) * 8.0;
    // Pixels per line over the active line time: 1920 pixels in 1600 units of 8 ns (12,800 ns)
    // give 150 MHz.
    if (m.height != 0 && active != 0) m.pixelClockMHz = double(m.width) * 1000.0 / (double(active) * 8.0);
    return m;
}

QString DviRateText(double hz) {
    return QString::asprintf("%.2fhz", hz);
}
QString DviBlankText(double ns) {
    return QString::asprintf("%.0fns", ns);
}
QString DviClockText(double mhz) {
    return QString::asprintf("%.3fMhz", mhz);
}

uint8_t CardClassOf(const SSCDetectBack& record) {
    return record.bytes[SSCDetectBack::kFamily] == kCardFamily3 ? record.bytes[SSCDetectBack::kModel] : 0;
}

// Class 0 gains bits at firmware 10.60. Classes 1 and 2 gain the logo bit at minor 26 or major 2,
// and lose pixel skipping from major 2. Class 1 at 1.12 gets 0x6DF | 0x1800 | 0x20 = 0x1EFF, so
// skipping but no logo.
uint32_t FeatureMask(uint8_t cardClass, uint8_t major, uint8_t minor) {
    switch (cardClass) {
        case 3:
            return 0x3EDF;
        case 0:
            return major < 10 || (major == 10 && minor < 60) ? 0x601 : 0x6C1;
        case 1:
        case 2: {
            uint32_t mask = major > 1 || minor >= 26 ? 0x7DF : 0x6DF;
            if (major > 1 || minor >= 10) mask |= 0x1800;
            if (major < 2) mask |= 0x20;
            return mask;
        }
        default:
            return 0;
    }
}

// A step of 0 is left alone and takes the index to 0 with it, because the cut to step runs after
// the raise to 1.
void FixTakeOutStep(int32_t& step, int32_t& index) {
    if (step != 0 && step < 2) step = 2;
    if (index == 0) index = 1;
    if (index > step) index = step;
}

void FixTakeOutIndex(int32_t step, int32_t& index) {
    if (index <= 0) index = 1;
    if (index > step) index = step;
}

SFactoryLayout FactoryLayout(const SSCDetectBack& record) {
    const uint8_t cls = CardClassOf(record);
    const uint8_t major = record.bytes[SSCDetectBack::kVersionMajor];
    const uint8_t minor = record.bytes[SSCDetectBack::kVersionMinor];
    const bool family3 = record.bytes[SSCDetectBack::kFamily] == kCardFamily3;
    // Classes 1 and 2 get the four-output layout from minor 10 or major 2, other non-zero classes
    // from minor 60 or major 11. Class 0 keeps the two-output layout whatever its firmware.
    const bool wide = family3 && (((cls == 1 || cls == 2) && (major >= 2 || minor >= 10)) ||
                                  (cls != 0 && (major >= 11 || minor >= 60)));
    SFactoryLayout layout;
    if (wide) {
        layout.width = 1920;
        layout.height = 1080;
        layout.rects = {
            {{{0, 320, 0, 1920}}, {{320, 320, 0, 1920}}, {{640, 320, 0, 1920}}, {{960, 120, 0, 1920}}}};
    } else {
        layout.width = 1280;
        layout.height = 1024;
        layout.rects = {{{{0, 512, 0, 1280}}, {{512, 512, 0, 1280}}, {}, {}}};
    }
    return layout;
}

std::array<uint8_t, 7> FactoryBrightnessBlock() {
    // Brightness 255, red 254, green 254, blue 255, 255, then 6500 K.
    return {255, 254, 254, 255, 255, uint8_t(6500 >> 8), uint8_t(6500 & 0xFF)};
}

HRESULT ResolutionBlock(int width, int height, int refresh, std::array<uint8_t, 256>& out) {
    CEDIDRaw edid;
    const HRESULT hr = edid.ChangeWH(width, height, refresh);
    if (LT_FAILED(hr)) return hr;
    // Built in a local block and copied to out last, after the EDID has accepted the size. A width
    // of 1920 is stored as 0x07, 0x80.
    std::array<uint8_t, 256> block{};
    block[0] = 1;
    lt::WriteBE16(block.data() + 1, uint16_t(width));
    lt::WriteBE16(block.data() + 3, uint16_t(height));
    std::memcpy(block.data() + 128, edid.Bytes(), CEDIDRaw::kSize);
    out = block;
    return S_OK;
}

std::vector<QSize> ResolutionList(bool fourPort) {
    std::vector<QSize> sizes = {{800, 600},   {960, 600},   {1024, 768},  {1280, 720},
                                {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},
                                {1440, 1050}, {1600, 900},  {1680, 1050}, {1920, 1080}};
    if (fourPort)
        sizes.insert(sizes.end(), {{1920, 1200}, {1920, 1440}, {2048, 1536}, {2560, 1024}, {2560, 1536}});
    return sizes;
}

// With the top byte zero, bits 16 to 23 pick the stage: 0 adds a fifth, 1 to 3 set a fixed value,
// which may lie below the current one. 0x20000 gives 0.4 and 0x1000000 gives 1.0. The final min
// caps repeated additions.
double FlashProgressAfter(double fraction, uintptr_t report) {
    if (report < 0x1000000) {
        switch ((report >> 16) & 0xFF) {
            case 0:
                fraction += 0.2;
                break;
            case 1:
                fraction = 0.2;
                break;
            case 2:
                fraction = 0.4;
                break;
            case 3:
                fraction = 0.8;
                break;
            default:
                break;
        }
    } else if ((report >> 24) == 1 || (report >> 24) == 2) {
        fraction = 1.0;
    }
    return std::min(fraction, 1.0);
}

// Hundreds are dropped: 45 becomes 0x45 and 123 becomes 0x23.
uint8_t ToBcd(int value) {
    return uint8_t(((value / 10) % 10) << 4 | (value % 10));
}

// Nibbles above 9 are not refused: 0xFF gives 165, which ClockBytesValid then rejects as a month,
// day, hour, minute or second.
int FromBcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

std::array<uint8_t, 7> ClockBytes(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return {ToBcd(d.year() - 2000), ToBcd(d.month()),  ToBcd(d.day()),        ToBcd(t.hour()),
            ToBcd(t.minute()),      ToBcd(t.second()), uint8_t(d.dayOfWeek())};
}

// The year is not checked, and the day is held to 31 whatever the month; ClockTime settles the
// rest.
bool ClockBytesValid(const uint8_t* b) {
    const int month = FromBcd(b[1]), day = FromBcd(b[2]), hour = FromBcd(b[3]);
    const int minute = FromBcd(b[4]), second = FromBcd(b[5]);
    const int weekday = b[6] == 7 ? 0 : b[6];
    return !(second >= 60 || day == 0 || day > 31 || weekday > 6 || hour > 23 || minute >= 60 || month == 0 ||
             month > 12);
}

QDateTime ClockTime(const uint8_t* b) {
    // The month is clamped first because daysInMonth of an invalid date is 0, which would leave
    // the day's clamp with an upper bound below its lower one. Bytes 0x24, 0x02, 0x31 give 29
    // February 2024.
    const int year = 2000 + FromBcd(b[0]), month = std::clamp(FromBcd(b[1]), 1, 12);
    const int day = std::clamp(FromBcd(b[2]), 1, QDate(year, month, 1).daysInMonth());
    return QDateTime(QDate(year, month, day),
                     QTime(FromBcd(b[3]) % 24, FromBcd(b[4]) % 60, FromBcd(b[5]) % 60));
}

namespace {
std::mutex g_clockLock;
std::function<QDateTime()> g_clock;
}  // namespace

// The replacement clock runs with the lock held, so it must not call LocalNow or SetLocalClock:
// the mutex is not recursive and would deadlock.
QDateTime LocalNow() {
    std::lock_guard<std::mutex> hold(g_clockLock);
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

void SetLocalClock(std::function<QDateTime()> clock) {
    std::lock_guard<std::mutex> hold(g_clockLock);
    g_clock = std::move(clock);
}

// Rounds up to the step: 57 becomes 64, or 60 on old firmware.
int LogoPaddedWidth(int width, bool oldFirmware) {
    const int step = oldFirmware ? 4 : 8;
    return (width + step - 1) / step * step;
}

// Padding counts towards the size, since padded columns occupy bytes too: 64 x 42 takes 8,064
// bytes and fits, 64 x 43 takes 8,256 and does not.
bool LogoNeedsScaling(int width, int height, bool oldFirmware) {
    // Bytes 1 and 2 hold the sides in 8 bits.
    return int64_t(LogoPaddedWidth(width, oldFirmware)) * height * 3 > kLogoPixelBytes || width > 255 ||
           height > 255;
}

// The factor itself shrinks and is applied to sides already shrunk, so each round cuts more than
// the last and the loop ends soon. With step 8, 128 x 64 ends as 72 x 35, or 7,560 bytes.
QSize LogoScaledSize(int width, int height, bool oldFirmware) {
    const int step = oldFirmware ? 4 : 8;
    double w = width, h = height, factor = 1.0;
    for (;;) {
        factor *= 0.999;
        w *= factor;
        h *= factor;
        // A width already on the step goes a whole step up.
        const int cw = (int(factor * w) / step + 1) * step;
        const int ch = int(factor * h);
        if (int64_t(cw) * ch * 3 <= kLogoPixelBytes && cw <= 255 && ch <= 255) return {cw, ch};
    }
}

std::vector<uint8_t> LogoBlock(const QImage& picture, int paddedWidth, bool oldFirmware) {
    std::vector<uint8_t> block(kLogoBlockBytes, 0);
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    block[0] = 1;
    block[1] = uint8_t(width);
    block[2] = uint8_t(height);
    // The row length in 4-byte units: 64 padded pixels are 192 bytes, stored as 48. It is exact
    // because the padded width is a multiple of 4.
    block[3] = uint8_t(paddedWidth * 3 / 4);
    size_t at = 16;
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < paddedWidth; ++x, at += 3) {
            // Pixels start at byte 16; a picture too large for the block is cut off here instead
            // of writing past its end.
            if (at + 3 > block.size()) return block;
            // The loop header still advances at, so the next row starts after the padding.
            if (x >= width) continue;
            const uint8_t r = uint8_t(qRed(row[x])), g = uint8_t(qGreen(row[x])), b = uint8_t(qBlue(row[x]));
            block[at] = oldFirmware ? b : r;
            block[at + 1] = g;
            block[at + 2] = oldFirmware ? r : b;
        }
    }
    return block;
}

// Entry i starts at byte 2 + 3 * i: brightness as is, then hour and minute in BCD. The enabled
// mark is the character '3', not the number 3.
SDayPeriodTable DayPeriodFromFlash(const uint8_t* b) {
    SDayPeriodTable table;
    table.enabled = b[0] == '3' ? 1 : 0;
    table.count = b[1] <= 8 ? b[1] : 0;
    for (int i = 0; i < table.count; ++i)
        table.entries[size_t(i)] = {b[2 + 3 * i], uint8_t(FromBcd(b[3 + 3 * i])),
                                    uint8_t(FromBcd(b[4 + 3 * i]))};
    return table;
}

std::array<uint8_t, kDayPeriodBytes> DayPeriodToFlash(const SDayPeriodTable& table) {
    std::array<uint8_t, kDayPeriodBytes> b{};
    // A disabled table still stores its entries, so they survive being switched off.
    b[0] = table.enabled ? '3' : 0;
    const int count = std::min<int>(table.count, 8);
    b[1] = uint8_t(count);
    for (int i = 0; i < count; ++i) {
        const SDayPeriodEntry& e = table.entries[size_t(i)];
        b[size_t(2 + 3 * i)] = e.brightness;
        b[size_t(3 + 3 * i)] = ToBcd(e.hour);
        b[size_t(4 + 3 * i)] = ToBcd(e.minute);
    }
    return b;
}

// Rounding up lets each percent survive the trip through PercentOfBrightness: 1 is stored as 3 and
// reads back as 1, whereas 2 would read back as 0.
uint8_t BrightnessOfPercent(int percent) {
    const int v = std::clamp(percent, 0, 100) * 255;
    return uint8_t(v / 100 + (v % 100 != 0 ? 1 : 0));
}

int PercentOfBrightness(uint8_t brightness) {
    return brightness * 100 / 255;
}

}  // namespace lt::screensetup
