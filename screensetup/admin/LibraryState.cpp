#include "LibraryState.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

SSCDetectBack CurrentSendingCard = SSCDetectBack::Default();
int32_t CurrentSendingCardPort = 0;
std::vector<std::unique_ptr<SSCDetectBack>> SendingCardList;
std::vector<std::unique_ptr<ScreenRCVStateInfo>> RcvStateList;
RangeTableType RangeTable = DefaultRangeTable();
MonitorItemSwitches ShowFlags;

namespace {
std::atomic<int32_t> g_waitPercent{100};
}

int32_t& MonitorItemSwitches::ForChannel(int channel) {
    int32_t* flags[kChannelCount] = {
        &RcvIndex,           &ExternTemp,          &Humidity, &CardRunTime, &RcvVoltage,
        &FirstExternVoltage, &SecondExternVoltage, &Smoke,    &RelayState,  &BatteryVoltage,
        &ErrorInfo};
    return *flags[channel];
}

SSCDetectBack* SetCurrentSendingCard(const SSCDetectBack& answer, int32_t port) {
    CurrentSendingCard = answer;
    CurrentSendingCardPort = port;
    return &CurrentSendingCard;
}

int32_t PortsPerSendingCard(const SSCDetectBack& card) {
    const uint8_t version = card.bytes[SSCDetectBack::kModel];
    return card.bytes[SSCDetectBack::kFamily] == '3' && (version == 1 || version == 2) ? 4 : 2;
}

RangeTableType DefaultRangeTable() {
    constexpr float U = kOpenEnd;
    using L = std::vector<RANGEPARAM>;
    auto entry = [](L normal, L warning, L alarm) {
        LEDRANGE r;
        r.levels[0] = std::move(normal);
        r.levels[1] = std::move(warning);
        r.levels[2] = std::move(alarm);
        return r;
    };
    const LEDRANGE never = entry({{U, U}}, {{U, U}}, {{U, U}});
    const LEDRANGE voltage = entry({{3, 6}}, {{0, 3}, {6, 6.6f}}, {{6.6f, U}});
    return {
        entry({{0, 2048}}, {{2049, U}}, {{U, U}}),
        entry({{-40, 50}}, {{-40, -40}, {50, 100}}, {{100, U}}),
        entry({{0, 90}}, {{0, 0}, {90, 100}}, {{100, U}}),
        never,
        voltage,
        voltage,
        voltage,
        entry({{0, 0}}, {{1, 1}}, {{2, U}}),
        never,
        entry({{1.7f, 3.6f}}, {{0, 1.7f}, {3.6f, 3.6f}}, {{3.6f, U}}),
        never,
    };
}

uint32_t ClassifyValue(const LEDRANGE& range, int32_t flag, float value, int32_t* below, int32_t* above) {
    if (below) *below = 0;
    if (above) *above = 0;
    if (flag == -1) return 0;
    auto holds = [value](const std::vector<RANGEPARAM>& list) {
        for (const RANGEPARAM& r : list)
            if (r.low <= value && value <= r.high) return true;
        return false;
    };
    uint32_t level = 0;
    if (holds(range.levels[0]))
        level = 0;
    else if (holds(range.levels[1]))
        level = 1;
    else if (holds(range.levels[2]))
        level = 2;
    if (level == 1 && !range.levels[0].empty()) {
        if (below && value < range.levels[0][0].low) *below = 1;
        if (above && value > range.levels[0][0].high) *above = 1;
    }
    return level;
}

void RefreshRangeTable(const CZk4Config* config) {
    if (!config) return;
    struct Bounds {
        int channel;
        float low, high;
        bool rounded;
    };
    const Bounds bounds[] = {
        {kChTemperature, config->GetRcvTempLeftBar(), config->GetRcvTempRightBar(), true},
        {kChHumidity, config->GetHumidityLeftBar(), config->GetHumidityRightBar(), true},
        {kChRcvVoltage, config->GetRcvVoltageLeftBar(), config->GetRcvVoltageRightBar(), false},
        {kChFirstExtVoltage, config->GetfirstVoltageLeftBar(), config->GetfirstVoltageRightBar(), false},
        {kChSecondExtVoltage, config->GetsecVoltageLeftBar(), config->GetsecVoltageRightBar(), false},
        {kChBatteryVoltage, config->GetBatteryVoltageLeftBar(), config->GetBatteryVoltageRighttBar(), false},
    };
    for (const Bounds& b : bounds) {
        LEDRANGE& range = RangeTable[b.channel];
        // The ranges page keeps these three intervals; without them there is
        // nothing to move.
        if (range.levels[0].empty() || range.levels[1].size() < 2) continue;
        const float low = b.rounded ? std::round(b.low) : b.low;
        const float high = b.rounded ? std::round(b.high) : b.high;
        range.levels[0][0] = {low, high};
        range.levels[1][0].high = low;
        range.levels[1][1].low = high;
    }
}

uint32_t MaxAlarmLevel() {
    if (RcvStateList.empty()) return 2;
    uint32_t level = 0;
    for (const auto& record : RcvStateList) level = std::max(level, record->level);
    return level;
}

void SetWaitPercent(int32_t percent) {
    g_waitPercent = percent < 0 ? 0 : percent;
}
int32_t WaitPercent() {
    return g_waitPercent;
}
int32_t ScaledWait(int32_t milliseconds) {
    return int32_t(int64_t(milliseconds) * g_waitPercent / 100);
}

}  // namespace lt::screensetup
