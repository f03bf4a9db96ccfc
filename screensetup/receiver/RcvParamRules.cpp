/*
 * Translates between stored receiving-card parameters and list positions, and applies a choice to
 * the parameters. The grey, split, refresh and serial clock functions come in pairs, one giving
 * the position for a stored value and one taking a position back to the value, so both sides of a
 * pair must change together.
 */
#include "RcvParamRules.h"

#include <algorithm>
#include <cmath>

#include "ClockDividers.h"
#include "zk4common/HWParamReceiver.h"

namespace lt::screensetup {
namespace {

constexpr int kMaxBrightness = 1536;
// 2.5 us of blanking in 8 ns units.
constexpr int kHighRefreshBlanking = 25;

QStringList Powers(int from, int to) {
    QStringList items;
    for (int p = from; p <= to; ++p) items << QString::number(1 << p);
    return items;
}

}  // namespace

QStringList GreyItems(const CHWParamRcvGeneral& general) {
    if (general.Is9221Chip()) return {"256", "4096", "16384", "65536"};
    if (general.Is9268SeriesChip()) return Powers(8, 16);
    return Powers(10, 16);
}

// The result indexes GreyItems: a 9268 series depth of 12 gives 4, the entry 4096 of a list
// starting at 256. On the 9221 only exact depths match, so 13 falls back to entry 0.
int GreySelection(const CHWParamRcvGeneral& general) {
    int depth = general.GetGrayLevel();
    if (depth == 0) depth = 1;
    depth = std::min(depth, 16);
    if (general.Is9221Chip()) return depth == 12 ? 1 : depth == 14 ? 2 : depth == 16 ? 3 : 0;
    if (general.Is9268SeriesChip()) return std::clamp(depth, 8, 16) - 8;
    return std::max(depth, 10) - 10;
}

uint8_t GreyDepthForSelection(const CHWParamRcvGeneral& general, int selection) {
    if (general.Is9221Chip()) {
        static constexpr uint8_t depths[] = {8, 12, 14, 16};
        return depths[std::clamp(selection, 0, 3)];
    }
    // Not clamped, unlike the 9221 branch, so the selection must be a valid index; -1 would give 7
    // or 9.
    return uint8_t(selection + (general.Is9268SeriesChip() ? 8 : 10));
}

uint8_t SplitForSelection(int selection) {
    switch (selection) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 3;
        default:
            return 5;
    }
}

int SelectionForSplit(uint8_t split) {
    if (split == 3) return 2;
    if (split == 5) return 3;
    return split;
}

// The word moves by 25 only when the choice changes to or from 0: 40 becomes 15 on choice 0 and 40
// again on leaving it. A change between two nonzero choices keeps it. Small words do not come back
// exactly, as 10 becomes 0 and then 25.
bool ApplyScanChoice(CHWParamRcvGeneral& general, int choice) {
    const int low = general.GetScanMethod_Low();
    if (low == choice) return false;
    EditParams(general, [&] {
        int word = general.GetLuminanceLevelDec();
        if (choice == 0)
            word = word <= kHighRefreshBlanking - 1 ? 0 : word - kHighRefreshBlanking;
        else if (low == 0)
            word = std::min(word + kHighRefreshBlanking, 0xFFFF);
        general.SetLuminanceLevelDec(uint16_t(word));
        general.SetScanMethod_Low(uint8_t(choice));
    });
    return true;
}

// The field holds the multiple less one, so 0, 1, 3, 7 and 15 stand for 1, 2, 4, 8 and 16 times.
// Values in between go up to the next choice: 5 is shown as 8 times.
int RefreshMultipleChoice(uint8_t highBits) {
    if (highBits == 0) return 0;
    if (highBits == 1) return 1;
    if (highBits <= 3) return 2;
    if (highBits <= 7) return 3;
    return 4;
}

bool ApplyRefreshMultiple(CHWParamRcvGeneral& general, int selection) {
    const int multiple = 1 << std::clamp(selection, 0, 4);
    if (general.GetScanMethod_High() == multiple - 1) return false;
    EditParams(general, [&] { general.SetScanMethod_High(uint8_t(multiple - 1)); });
    return true;
}

int BlankingValue(uint16_t word) {
    return int(RoundToNearest(word * 8.0 / 100));
}

// Inverse of BlankingValue, as 12.5 is 100 / 8. Value 3 gives 37.5, and both 37 and 38 read back
// as 3.
uint16_t BlankingWord(int value) {
    return uint16_t(RoundToNearest(std::clamp(value, 0, kMaxBlanking) * 12.5));
}

int SerialClockSelection(const CHWParamRcvGeneral& general) {
    const auto& d = ClockDividers();
    const bool lamp = general.IsLampChip();
    // On lamp chips the positions skip the first HighFrequencyCount() dividers. Clamping to the
    // first one offered keeps the index from going negative after the subtraction.
    const int low = lamp ? d[size_t(HighFrequencyCount())] : d.front();
    const int value = std::clamp(int(general.GetSerialClockFrequency()), low, d.back());
    return NearestDividerIndex(value) - (lamp ? HighFrequencyCount() : 0);
}

int DividerForSerialSelection(const CHWParamRcvGeneral& general, int selection) {
    const int index = selection + (general.IsLampChip() ? HighFrequencyCount() : 0);
    return ClockDividers()[size_t(std::clamp(index, 0, kClockDividerCount - 1))];
}

// Bytes 0 and 1 hold 15 bits, high byte first, under a top bit that is masked off here and set by
// SetIndependentDivider: 300 is stored as 0x81 0x2C.
int IndependentDivider(const CHWParamRcvGeneral& general) {
    const SChipCustom c = general.GetChipCustom();
    return ((c.bytes[0] << 8) | c.bytes[1]) & 0x7FFF;
}

void SetIndependentDivider(CHWParamRcvGeneral& general, int divider) {
    EditParams(general, [&] {
        SChipCustom c = general.GetChipCustom();
        c.bytes[0] = uint8_t(0x80 | ((divider >> 8) & 0x7F));
        c.bytes[1] = uint8_t(divider & 0xFF);
        general.SetChipCustom(c);
    });
}

// Reading can also write: with both corrections on, chroma wins and hue tuning is switched off.
int ReadCorrectionChoice(CHWParamRcvGeneral& general) {
    if (general.IsEnableChromaCorrect()) {
        if (general.IsEnableHueTune()) {
            CZk4LockGuard hold(&general);
            general.SetEnableHueTune(0);
        }
        return 2;
    }
    return general.IsEnableHueTune() ? 1 : 0;
}

void ApplyCorrectionChoice(CHWParamRcvGeneral& general, int choice) {
    EditParams(general, [&] {
        if (choice == 2) {
            // Hue tuning is left as it is; ReadCorrectionChoice turns it off on its next call.
            general.SetEnableChromaCorrect(1);
            return;
        }
        general.SetEnableHueTune(choice == 1);
        general.SetEnableChromaCorrect(0);
    });
}

int ApplyBrightnessBar(CHWParamReceiver& set, int position) {
    CHWParamRcvGeneral& general = *set.GetParamGeneral();
    int level = std::clamp(position, 1, kMaxBrightness);
    EditParams(general, [&] {
        general.SetLuminanceLevelInc(uint16_t(level));
        // The level must be stored first, because the refresh rate is computed from the set. Below
        // 100 the level gives way to what CalSuitableLightInc returns, and the caller gets that
        // level back.
        if (set.CalRefreshFreq(nullptr) < 100) {
            level = set.CalSuitableLightInc(level);
            general.SetLuminanceLevelInc(uint16_t(level));
        }
    });
    return level;
}

// If the clamped input equals previous, nothing is written and the stored level is returned. The
// modified mark depends on the final level: with 200 stored, typing 300 that is corrected to 200
// marks nothing.
int ApplyTypedBrightness(CHWParamReceiver& set, int previous, int typed, bool* modified) {
    CHWParamRcvGeneral& general = *set.GetParamGeneral();
    if (modified) *modified = false;
    int level = std::clamp(typed, 1, kMaxBrightness);
    if (level == previous) return general.GetLuminanceLevelInc();
    const int stored = general.GetLuminanceLevelInc();
    {
        CZk4LockGuard hold(&set);
        general.SetLuminanceLevelInc(uint16_t(level));
        if (set.CalRefreshFreq(nullptr) < 100) level = set.CalSuitableLightInc(level);
        general.SetLuminanceLevelInc(uint16_t(level));
    }
    if (level != stored) {
        general.SetModified(1);
        if (modified) *modified = true;
    }
    return level;
}

int PresetBrightness(CHWParamReceiver& set, int preset) {
    const int base = set.GetParamGeneral()->Is8nsOeEnable() ? 8 : 1;
    if (preset <= 0) return base;
    const int most = set.CalMaxLightInc();
    // With base 8 and a maximum of 100 the middle preset gives 54; the lower bound covers a
    // maximum of 0.
    return std::max(1, preset == 1 ? (base + most) / 2 : most);
}

int FrameRateIndex(float rate) {
    // A rate of 0 counts as 60. A rate such as 59.94 matches neither entry and gives -1.
    if (std::fabs(rate) < 0.01f) rate = 60;
    if (std::fabs(rate - 60) < 0.001f) return 0;
    if (std::fabs(rate - 50) < 0.001f) return 1;
    return -1;
}

QString ChipButtonKey(uint8_t chipCode) {
    switch (chipCode) {
        case 8:
            return QStringLiteral("LUMENTIDE_ScreenSetup_RcvSettingTab1_MB1");
        case 16:
            return QStringLiteral("IDS_5042_5050_ChipSetting");
        case 17:
            return QStringLiteral("IDS_ScreenSetup_5050_ParamSet");
        case 18:
            return QStringLiteral("IDS_ScreenSetup_5051_ParamSet");
        case 20:
            return QStringLiteral("IDS_9268_ChipSetting");
        case 21:
            return QStringLiteral("IDS_SCL8060_ChipSetting");
        case 23:
            return QStringLiteral("IDS_SCL8060A7_ChipSetting");
        case 24:
            return QStringLiteral("IDS_ScreenSetup_9269_ParamSet");
        case 25:
            return QStringLiteral("IDS_ScreenSetup_9266_ParamSet");
        case 27:
            return QStringLiteral("IDS_ScreenSetup_5052_ParamSet");
        case 28:
            return QStringLiteral("IDS_ScreenSetup_5053_ParamSet");
        case 30:
            return QStringLiteral("IDS_ScreenSetup_2030_ParamSet");
        case 33:
        case 68:
            return QStringLiteral("IDS_1812_1804_ChipSetting");
        case 48:
            return QStringLiteral("IDS_ScreenSetup_9221_GckSet");
        default:
            return {};
    }
}

bool HighRefreshWithoutBaseRate(const CHWParamRcvGeneral& general) {
    return general.IsHighRefreshValid() && general.HR_GetBaseRefresh() < 0.001f;
}

}  // namespace lt::screensetup
