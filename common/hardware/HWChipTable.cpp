// Driver chips: the table of known chips, the kind tests the calculations
// branch on, and the current-gain registers.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "HWRounding.h"
#include "lt/endian.h"
#include "zk4common/HWParamRcvGeneral.h"

using zk4hw::RoundHalfAwayF;

namespace {

// Must equal the number of entries in kDefaultRows. A larger value still compiles but leaves rows
// with a null name, which Table would then pass to length().
constexpr int kChipRows = 39;

struct ChipRow {
    // The code is the chip type byte kept in m_chipType and in the parameter image, and it differs
    // from the row index: row 4 holds code 8, row 5 holds code 16. Go through FindClipType to get
    // from a code to a row.
    uint16_t code;
    const char16_t* name;
};

// Row order is what callers store and pass around: never reorder.
constexpr ChipRow kDefaultRows[kChipRows] = {
    {0, u"常规芯片"},   {1, u"常规串行(RGB)"}, {2, u"常规串行(R8G8B8)"}, {3, u"常规串行(R16G16B16)"},
    {8, u"MBI5034"},    {16, u"MBI5041/5042"}, {17, u"MBI5050"},         {18, u"MBI5051"},
    {27, u"MBI5052"},   {28, u"MBI5053"},      {36, u"MBI6020"},         {37, u"MBI6021"},
    {38, u"MBI6022"},   {39, u"MBI6023"},      {40, u"MBI6024"},         {41, u"MBI6030"},
    {48, u"MY9221"},    {50, u"MY9231"},       {19, u"MY9262"},          {25, u"MY9266"},
    {20, u"MY9268"},    {24, u"MY9269"},       {49, u"MY9291"},          {21, u"SCL8060A2"},
    {23, u"SCL8060A7"}, {22, u"SCL8032"},      {29, u"SM16136"},         {30, u"SUM2030"},
    {32, u"DM413"},     {68, u"TM1804"},       {33, u"TM1812"},          {69, u"TM1826"},
    {34, u"LPD6803"},   {35, u"TS3001"},       {60, u"P9813"},           {64, u"TLS3001"},
    {72, u"UCS1903"},   {73, u"UCS1912"},      {76, u"WS2801"},
};

// Cuts the text to 31 units so that at least one zero stays at the end. Clearing the whole field
// first removes the tail of a longer earlier name, which RowName would otherwise read as part of
// the new one.
void FillName(SChipTypeName& row, const char16_t* text, size_t len) {
    len = std::min<size_t>(len, 31);
    std::fill(std::begin(row.name), std::end(row.name), u'\0');
    std::copy(text, text + len, row.name);
}

// Builds the table on first use and fills it once per process. Names changed later through
// InitChipName therefore stay, and the row pointers given out by GetChipType remain valid until
// the program ends.
SChipTypeName* Table() {
    static SChipTypeName table[kChipRows];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < kChipRows; ++i) {
            table[i].code = kDefaultRows[i].code;
            FillName(table[i], kDefaultRows[i].name,
                     std::char_traits<char16_t>::length(kDefaultRows[i].name));
        }
    });
    return table;
}

// Stops at the first zero or after 32 units, so a field without a terminator is not read past its
// end.
QString RowName(const SChipTypeName& row) {
    size_t n = 0;
    while (n < 32 && row.name[n]) ++n;
    return QString::fromUtf16(row.name, qsizetype(n));
}

}  // namespace

int CHWParamRcvGeneral::GetChipTypeCount() {
    return kChipRows;
}

const SChipTypeName* CHWParamRcvGeneral::GetChipType(int row) {
    return row >= 0 && row < kChipRows ? &Table()[row] : nullptr;
}

// Takes a chip code and returns its row, or -1 when no row has it. Code 16 gives row 5.
int CHWParamRcvGeneral::FindClipType(uint8_t code) {
    const SChipTypeName* t = Table();
    for (int i = 0; i < kChipRows; ++i)
        if (uint8_t(t[i].code) == code) return i;
    return -1;
}

// Compares without regard to case, against the names as they stand now, including those replaced
// by InitChipName. A name that was cut to 31 units no longer matches its full text.
int CHWParamRcvGeneral::FindChipName(const QString& name) {
    const SChipTypeName* t = Table();
    for (int i = 0; i < kChipRows; ++i)
        if (RowName(t[i]).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Replaces the name in the shared table, so every later lookup and name list sees it. A row out of
// range is ignored without notice, and the row's code is left alone.
void CHWParamRcvGeneral::InitChipName(int row, const QString& name) {
    if (row < 0 || row >= kChipRows) return;
    FillName(Table()[row], reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
}

QString CHWParamRcvGeneral::GetRecordChipNames(const uint8_t* chipBytes) {
    // Eight zero bytes mean an unset record and are shown as chip 0 once. Passed on as they are,
    // they would list the name of chip 0 eight times, since code 0 does not take part in the
    // merging of serial chips.
    if (std::all_of(chipBytes, chipBytes + 8, [](uint8_t b) { return b == 0; })) {
        const uint8_t zero = 0;
        return GetSupportChipNames(&zero, 1);
    }
    // 0xFF ends the list early. Bytes 16, 17, 0xFF give a count of 2 and the names of those two
    // chips.
    int count = 0;
    while (count < 8 && chipBytes[count] != 0xFF) ++count;
    return GetSupportChipNames(chipBytes, count);
}

QString CHWParamRcvGeneral::GetSupportChipNames(const uint8_t* codes, int count) {
    QString out;
    if (!codes || count <= 0) return out;
    bool serialAdded = false;
    for (int k = 0; k < count; ++k) {
        const int row = FindClipType(codes[k]);
        // A code without a row is left out of the list instead of failing the whole call.
        if (row < 0) continue;
        QString name = RowName(Table()[row]);
        if (codes[k] >= 1 && codes[k] <= 15) {
            // The serial chips and MBI5034 share one place, without the data order.
            if (serialAdded) continue;
            // Set at the first code from 1 to 15, so the codes 1, 2, 3 together yield a single
            // name with its data order removed. Later ones are skipped before the comma is added,
            // which keeps the list free of empty places.
            serialAdded = true;
            name.remove(QStringLiteral("(RGB)"));
            name.remove(QStringLiteral("(R8G8B8)"));
            name.remove(QStringLiteral("(R16G16B16)"));
        }
        if (k != 0) out += QLatin1Char(',');
        out += name;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Kind tests

bool CHWParamRcvGeneral::IsNormalChipInclueSerail() const {
    return m_chipType <= 15;
}
bool CHWParamRcvGeneral::IsNormalChipSerail() const {
    return m_chipType >= 1 && m_chipType <= 3;
}
bool CHWParamRcvGeneral::IsSerialChipEx() const {
    // A chip counts as serial either by its own flag or by its code, so the flag being 0 does not
    // rule it out.
    return m_serialChip != 0 || IsNormalChipSerail();
}
bool CHWParamRcvGeneral::Is5034() const {
    return m_chipType >= 8 && m_chipType <= 15;
}
bool CHWParamRcvGeneral::IsHasChipCustomSetting() const {
    return m_chipType > 7;
}
bool CHWParamRcvGeneral::Is5042Series() const {
    const uint8_t c = m_chipType;
    return c == 16 || c == 17 || c == 18 || c == 27 || c == 28;
}
bool CHWParamRcvGeneral::Is50415042Chip() const {
    return m_chipType == 16;
}
bool CHWParamRcvGeneral::IsSCLType() const {
    return m_chipType == 21 || m_chipType == 23;
}
bool CHWParamRcvGeneral::Is9268SeriesChip() const {
    return m_chipType == 20 || m_chipType == 24 || m_chipType == 25;
}
bool CHWParamRcvGeneral::Is9268Chip() const {
    return m_chipType == 20;
}
bool CHWParamRcvGeneral::Is9266Chip() const {
    return m_chipType == 25;
}
bool CHWParamRcvGeneral::Is9269Chip() const {
    return m_chipType == 24;
}
bool CHWParamRcvGeneral::IsMYChip() const {
    return m_chipType == 19 || m_chipType == 20 || m_chipType == 39;
}
bool CHWParamRcvGeneral::Is9221Chip() const {
    return m_chipType == 39;
}
bool CHWParamRcvGeneral::IsPWMChip() const {
    const uint8_t c = m_chipType;
    return (c >= 16 && c <= 21) || c == 23 || c == 24 || c == 25 || c == 27 || c == 28 || c == 30;
}
bool CHWParamRcvGeneral::IsUseSelfGCK() const {
    // Chips that pass this test keep a grey clock in their own register image. The image loader
    // relies on it to decide whether to write the clock into the first two register bytes.
    return IsPWMChip() && m_chipType != 19;
}
bool CHWParamRcvGeneral::IsSacnPWMChip() const {
    return IsUseSelfGCK() && m_chipType != 16;
}
bool CHWParamRcvGeneral::IsLampChip() const {
    return m_chipType >= 32 && m_chipType <= 38;
}
bool CHWParamRcvGeneral::Is1812_1804Type() const {
    return m_chipType == 33;
}

// ---------------------------------------------------------------------------
// Chip-dependent values

int CHWParamRcvGeneral::GetMaxCurrent() const {
    // These chips use a whole byte for the gain, the others six bits. GetVirtualRedCurrent
    // measures the stored value against this limit.
    return (m_chipType == 20 || m_chipType == 21 || m_chipType == 23) ? 255 : 63;
}

int CHWParamRcvGeneral::GetDefaultCurrent() const {
    // Half of the 8-bit range: on chip 20 a gain of 127 gives a factor of 128/256 = 0.5, on chip
    // 21 it gives 128/128 = 1.0.
    if (m_chipType == 20 || m_chipType == 21 || m_chipType == 23) return 127;
    if (m_chipType == 24 || m_chipType == 25) return 31;
    // For the MBI5041 family 43 is 0x2B, high range with step 11, so the factor is 3 * 22 / 65,
    // about 1.015.
    return 43;
}

// Sets the four current fields alone. The gains in the register image, which GetCurrent reads,
// stay as they are.
void CHWParamRcvGeneral::SetDefaultCurrent() {
    const uint8_t v = uint8_t(GetDefaultCurrent());
    m_currentR = m_currentG = m_currentB = m_virtualRedCurrent = v;
}

uint8_t CHWParamRcvGeneral::GetVirtualRedCurrent() const {
    // A value above the chip's limit is replaced by the default, not clamped. A 200 kept from chip
    // 20 reads as 43 once the chip is 16, while the field itself keeps 200.
    return m_virtualRedCurrent > GetMaxCurrent() ? uint8_t(GetDefaultCurrent()) : m_virtualRedCurrent;
}

int CHWParamRcvGeneral::GetElseLuminanceLevelDec() const {
    return m_chipType == 16 ? 10 : 0;
}

uint8_t CHWParamRcvGeneral::GetGrayLevel() const {
    // Must come before the range test below, because 34 lies within 32 to 38 and would otherwise
    // give 8.
    if (m_chipType == 34) return 5;
    if (m_chipType >= 32 && m_chipType <= 38) return 8;
    if (m_chipType == 39)
        return (m_grayLevel == 8 || m_grayLevel == 12 || m_grayLevel == 14 || m_grayLevel == 16) ? m_grayLevel
                                                                                                 : 8;
    return m_grayLevel;
}

uint16_t CHWParamRcvGeneral::GetSerialClockFrequency() const {
    // Raises the clock on reading and leaves the field unchanged, so a lower value comes back when
    // another chip type is chosen.
    if (IsLampChip() && m_serialClock < 32) return 32;
    return m_serialClock;
}

uint8_t CHWParamRcvGeneral::GetScanMethod_Low() const {
    // PWM chips report 0 whatever the low four bits hold. FillBasic sees that 0 and then saves the
    // scan method without its high four bits.
    return IsPWMChip() ? 0 : uint8_t(m_scanMethod & 0x0F);
}

// ---------------------------------------------------------------------------
// Current gains. Channel 0, 1, 2 = red, green, blue; each chip family keeps
// them at its own place in the register image.

namespace {

enum class GainLayout { None, Word16, Mbi5050, My9269, My9268, Scl8060, Sum2030 };

// Maps a chip code to the way its gains are stored. The four gain methods below all branch on this
// result, so a new chip needs its entry here, and a new layout needs a case in each of them.
GainLayout LayoutOf(uint8_t code) {
    switch (code) {
        case 16:
            return GainLayout::Word16;
        case 17:
        case 18:
        case 27:
        case 28:
            return GainLayout::Mbi5050;
        case 24:
        case 25:
            return GainLayout::My9269;
        case 20:
            return GainLayout::My9268;
        case 21:
            return GainLayout::Scl8060;
        case 30:
            return GainLayout::Sum2030;
        default:
            return GainLayout::None;
    }
}

// Byte place of the channel: words at 2-3, 4-5, 6-7; single bytes at 3, 5, 7.
int WordAt(int channel) {
    return 2 + 2 * channel;
}
// For channels 0 to 2 this is the high byte of the little-endian word that WordAt gives. The
// channel is not checked here or in the callers below.
int ByteAt(int channel) {
    return 3 + 2 * channel;
}

// The 6-bit gain shared by the MBI5041 family: bit 5 selects the high range.
float Mbi5041Factor(int g) {
    const int g5 = g & 0x1F;
    // The two ranges do not overlap: the low one runs from 32/256 = 0.125 to 125/256 = 0.488, the
    // high one from 33/65 = 0.508 to 126/65 = 1.938. The limits in Mbi5041Gain are these same four
    // numbers.
    return (g & 0x20) ? 3.0f * float(g5 + 11) / 65.0f : float(3 * g5 + 32) / 256.0f;
}

// Inverse of Mbi5041Factor. For p = 1.0 the high range gives (65 - 33) / 3 = 10.67, rounded to 11,
// and with bit 5 set the gain is 43. A p between 0.488 and 0.508 falls in the gap and becomes
// 0.508, which is gain 32.
int Mbi5041Gain(float p) {
    int g;
    if (p <= 0.488f) {
        p = std::max(p, 0.125f);
        g = RoundHalfAwayF((256.0f * p - 32.0f) / 3.0f);
    } else {
        p = std::clamp(p, 0.508f, 1.938f);
        g = RoundHalfAwayF((65.0f * p - 33.0f) / 3.0f) | 0x20;
    }
    return std::clamp(g, 0, 63);
}

}  // namespace

int CHWParamRcvGeneral::GetCurrent(int channel) const {
    const uint8_t* c = m_chipCustom.bytes;
    switch (LayoutOf(m_chipType)) {
        case GainLayout::Word16:
            // The gain sits in bits 4 to 9 of the word, so a gain of 43 is stored as 43 * 16 =
            // 0x2B0.
            return (lt::ReadLE16(c + WordAt(channel)) >> 4) & 0x3F;
        case GainLayout::Mbi5050:
        case GainLayout::My9269:
            return c[ByteAt(channel)] & 0x3F;
        case GainLayout::My9268:
        case GainLayout::Scl8060:
            return c[ByteAt(channel)];
        case GainLayout::Sum2030:
            return lt::ReadLE16(c + WordAt(channel)) & 0x3F;
        case GainLayout::None:
            break;
    }
    // Chips without gains in the register image report this fixed value, and SetCurrent ignores
    // writes for them.
    return 43;
}

void CHWParamRcvGeneral::SetCurrent(int channel, int value) {
    uint8_t* c = m_chipCustom.bytes;
    const int v6 = std::clamp(value, 0, 63);
    switch (LayoutOf(m_chipType)) {
        case GainLayout::Word16:
            // Writes the whole word, so the bits around the gain become 0. The 6-bit layouts below
            // keep their neighbouring bits instead.
            lt::WriteLE16(c + WordAt(channel), uint16_t(v6 * 16));
            break;
        case GainLayout::Mbi5050:
        case GainLayout::My9269:
            // The top two bits of the byte are not part of the gain and have to survive the write.
            c[ByteAt(channel)] = uint8_t((c[ByteAt(channel)] & 0xC0) | v6);
            break;
        case GainLayout::My9268:
        case GainLayout::Scl8060:
            c[ByteAt(channel)] = uint8_t(std::clamp(value, 0, 255));
            break;
        case GainLayout::Sum2030: {
            const uint16_t w = lt::ReadLE16(c + WordAt(channel));
            lt::WriteLE16(c + WordAt(channel), uint16_t((w & ~0x3F) | v6));
            break;
        }
        case GainLayout::None:
            break;
    }
}

float CHWParamRcvGeneral::GetCurrentByPercent(int channel) const {
    const int g = GetCurrent(channel);
    switch (LayoutOf(m_chipType)) {
        case GainLayout::Word16:
        case GainLayout::Mbi5050:
            return Mbi5041Factor(g);
        case GainLayout::My9269:
            // Both ranges count from 11: the low one covers 11/168 to 0.25, the high one 11/42 to
            // 1.0, four times as much for the same step.
            return (g & 0x20) ? float((g & 0x1F) + 11) / 42.0f : float((g & 0x1F) + 11) / 168.0f;
        case GainLayout::My9268:
            return float(g + 1) / 256.0f;
        case GainLayout::Scl8060:
            return float(g + 1) / 128.0f;
        case GainLayout::Sum2030: {
            const float f = 0.0294f * float(g & 0x1F) + 0.31f;
            return (g & 0x20) ? f : f / 4.0f;
        }
        case GainLayout::None:
            break;
    }
    // Returned for chips without a gain layout. It is far above what any of the formulas yields,
    // the largest being 2.0.
    return 255.0f;
}

// Applies the inverse of the formulas in GetCurrentByPercent and rounds to the nearest step, so
// reading back may give a slightly different factor. On chip 30, p = 1.0 becomes step 23 in the
// high range and reads back as 0.986.
void CHWParamRcvGeneral::SetCurrentByPercent(int channel, float p) {
    uint8_t* c = m_chipCustom.bytes;
    switch (LayoutOf(m_chipType)) {
        case GainLayout::Word16:
            lt::WriteLE16(c + WordAt(channel), uint16_t(Mbi5041Gain(p) * 16));
            break;
        case GainLayout::Mbi5050:
            c[ByteAt(channel)] = uint8_t((c[ByteAt(channel)] & 0xC0) | Mbi5041Gain(p));
            break;
        case GainLayout::My9269: {
            int g;
            // The low range is used up to its top of 42/168 = 0.25. A p of 0.5 goes to the high
            // range: 42 * 0.5 - 11 = 10, stored as 42 with bit 5 set.
            if (p <= 0.25f) {
                p = std::max(p, 11.0f / 168.0f);
                g = std::clamp(RoundHalfAwayF(168.0f * p - 11.0f), 0, 63);
            } else {
                p = std::clamp(p, 0.262f, 1.0f);
                g = std::clamp(RoundHalfAwayF(42.0f * p - 11.0f), 0, 31) | 0x20;
            }
            c[ByteAt(channel)] = uint8_t((c[ByteAt(channel)] & 0xC0) | g);
            break;
        }
        case GainLayout::My9268:
            p = std::clamp(p, 0.004f, 1.0f);
            c[ByteAt(channel)] = uint8_t(std::clamp(RoundHalfAwayF(256.0f * p - 1.0f), 0, 255));
            break;
        case GainLayout::Scl8060:
            // The limits are the factors of gain 0 and gain 255, 1/128 and 256/128.
            p = std::clamp(p, 0.0078125f, 2.0f);
            c[ByteAt(channel)] = uint8_t(std::clamp(RoundHalfAwayF(128.0f * p - 1.0f), 0, 255));
            break;
        case GainLayout::Sum2030: {
            int g;
            // The low range ends at (0.0294 * 31 + 0.31) / 4, about 0.305, and the high range
            // starts at 0.31. Values between them are raised to 0.31.
            if (p <= 0.305f) {
                p = std::max(p, 0.077f);
                g = std::clamp(RoundHalfAwayF((4.0f * p - 0.31f) / 0.0294f), 0, 63);
            } else {
                p = std::clamp(p, 0.31f, 1.22f);
                g = std::clamp(RoundHalfAwayF((p - 0.31f) / 0.0294f), 0, 31) | 0x20;
            }
            const uint16_t w = lt::ReadLE16(c + WordAt(channel));
            lt::WriteLE16(c + WordAt(channel), uint16_t((w & ~0x3F) | g));
            break;
        }
        case GainLayout::None:
            break;
    }
}
