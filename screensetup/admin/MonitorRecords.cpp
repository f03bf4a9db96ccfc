#include "MonitorRecords.h"

#include <algorithm>
#include <cstring>

namespace lt::screensetup {

namespace {

float VoltageAt(const uint8_t* a, int at) {
    const int raw = a[at] << 8 | a[at + 1];
    return float((raw * 3300.0 / 4096.0 * 2.0 + 5.0) / 1000.0);
}

using Records = std::vector<std::unique_ptr<ScreenRCVStateInfo>>;

// The list is kept in key order, so every lookup and prune is a bisection.
Records::iterator LowerBound(int32_t portCode, int32_t cardIndex) {
    return std::lower_bound(RcvStateList.begin(), RcvStateList.end(), nullptr,
                            [&](const std::unique_ptr<ScreenRCVStateInfo>& r, std::nullptr_t) {
                                return r->PortCode() != portCode ? r->PortCode() < portCode
                                                                 : r->CardIndex() < cardIndex;
                            });
}

void Store(const ScreenRCVStateInfo& work) {
    auto at = LowerBound(work.PortCode(), work.CardIndex());
    if (at != RcvStateList.end() && (*at)->PortCode() == work.PortCode() &&
        (*at)->CardIndex() == work.CardIndex()) {
        std::memcpy((*at)->answer, work.answer, sizeof work.answer);
        (*at)->level = work.level;
        return;
    }
    RcvStateList.insert(at, std::make_unique<ScreenRCVStateInfo>(work));
}

}  // namespace

float DecodeRcvVoltage(const uint8_t* answer) {
    return VoltageAt(answer, 87);
}
float DecodeFirstExtVoltage(const uint8_t* answer) {
    return VoltageAt(answer, 89);
}
float DecodeSecondExtVoltage(const uint8_t* answer) {
    return VoltageAt(answer, 91);
}
float DecodeBatteryVoltage(const uint8_t* answer) {
    return VoltageAt(answer, 96);
}

float AnswerTemperature(const uint8_t* answer) {
    const int whole = int8_t(answer[4]);
    if (whole < 0) return float(whole) - float((16 - (answer[5] >> 4)) & 15) * 0.0625f;
    return float(whole) + float(answer[5]) * 0.0625f;
}

float MonitorReading(const uint8_t* a, int channel) {
    switch (channel) {
        case kChCardIndex:
            return float(a[84] << 8 | a[85]);
        case kChTemperature:
            return AnswerTemperature(a);
        case kChHumidity:
            return float(a[6]) + float(a[7]) / 100.0f;
        case kChRunTime:
            return kOpenEnd;  // not judged: every list of the channel holds it
        case kChRcvVoltage:
            return DecodeRcvVoltage(a);
        case kChFirstExtVoltage:
            return DecodeFirstExtVoltage(a);
        case kChSecondExtVoltage:
            return DecodeSecondExtVoltage(a);
        case kChSmoke:
            return a[93];
        case kChRelayState:
            return a[94];
        case kChBatteryVoltage:
            return DecodeBatteryVoltage(a);
        case kChErrorInfo:
            return a[111];
        default:
            return kOpenEnd;
    }
}

int32_t MonitorPortCode(int32_t portIndex, int32_t portsPerCard) {
    return ((portIndex / portsPerCard) << 4) + portIndex % portsPerCard;
}

HRESULT AddMonitorRecord(const CZk4Config* config, const uint8_t* answer, int32_t answerSize,
                         int32_t portIndex, int32_t portCount, int32_t cardCount, uint32_t* level) {
    if (!level) return lt::E_PARAM;
    if ((answer && answerSize < ScreenRCVStateInfo::kAnswerSize) || portIndex < 0) {
        *level = MaxAlarmLevel();
        return lt::E_PARAM;
    }
    RefreshRangeTable(config);
    const int32_t k = PortsPerSendingCard(CurrentSendingCard);
    if (answer) {
        ScreenRCVStateInfo work;
        std::memcpy(work.answer, answer, sizeof work.answer);
        for (int ch = 0; ch < kChannelCount; ++ch)
            if (ShowFlags.ForChannel(ch))
                work.level = std::max(work.level,
                                      ClassifyValue(RangeTable[size_t(ch)], 1, MonitorReading(answer, ch)));
        Store(work);
    }
    if (cardCount >= 0) {
        const int32_t code = MonitorPortCode(portIndex, k);
        RcvStateList.erase(LowerBound(code, cardCount), LowerBound(code + 1, 0));
    }
    if (portCount >= 0) RcvStateList.erase(LowerBound(MonitorPortCode(portCount, k), 0), RcvStateList.end());
    *level = MaxAlarmLevel();
    return S_OK;
}

uint32_t GetRelayActionRawValue(const uint8_t* record) {
    return uint32_t(record[2]) << 24 | uint32_t(record[3]) << 16 | uint32_t(record[4]) << 8 | record[5];
}

}  // namespace lt::screensetup
