// State the whole library shares: the detected sending card, the sending
// cards and receiving-card monitor records the card-state detector and the
// entry keep, the valid ranges that grade a reading, and the monitoring-item
// switches. All of it lives on the host's interface thread and is not
// locked; the containers own their records, which go with the library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zk4common/HWParamSendingCard.h"

class CZk4Config;

namespace lt::screensetup {

// One receiving card's last monitor answer. Bytes 84-85 of the answer hold
// the card's index on its port (high byte first), byte 86 its port code.
struct ScreenRCVStateInfo {
    static constexpr int kAnswerSize = 114;
    uint8_t answer[kAnswerSize] = {};
    int32_t marker = 255;
    uint32_t level = 0;

    int32_t CardIndex() const { return (answer[84] << 8) | answer[85]; }
    uint8_t PortCode() const { return answer[86]; }
};

// A closed interval of readings; kOpenEnd as the high end leaves it open,
// and [kOpenEnd, kOpenEnd] matches no real reading.
struct RANGEPARAM {
    float low = 0;
    float high = 0;
};
constexpr float kOpenEnd = 4294967296.0f;

// One channel's intervals per alarm level: 0 normal, 1 warning, 2 alarm.
struct LEDRANGE {
    std::vector<RANGEPARAM> levels[3];
};

// Channels of the range table and of the switches, in this order.
enum MonitorChannel : int {
    kChCardIndex,
    kChTemperature,
    kChHumidity,
    kChRunTime,
    kChRcvVoltage,
    kChFirstExtVoltage,
    kChSecondExtVoltage,
    kChSmoke,
    kChRelayState,
    kChBatteryVoltage,
    kChErrorInfo,
    kChannelCount
};

// Which monitored values are shown and judged (non-zero = on).
struct MonitorItemSwitches {
    int32_t RcvIndex = 1;
    int32_t ExternTemp = 1;
    int32_t Humidity = 0;
    int32_t CardRunTime = 1;
    int32_t RcvVoltage = 1;
    int32_t FirstExternVoltage = 0;
    int32_t SecondExternVoltage = 0;
    int32_t Smoke = 0;
    int32_t RelayState = 0;
    int32_t BatteryVoltage = 1;
    int32_t ErrorInfo = 1;
    int32_t RcvVersion = 1;
    int32_t NetLine = 1;

    // The switch of a channel of the range table.
    int32_t& ForChannel(int channel);
};

using RangeTableType = std::array<LEDRANGE, kChannelCount>;

// The last accepted sending-card detection (the default record until one),
// and the port it answered on: 0 none, 1025 USB, else the COM number.
extern SSCDetectBack CurrentSendingCard;
extern int32_t CurrentSendingCardPort;
// One detection answer per sending card of the chain, ascending by byte 1.
extern std::vector<std::unique_ptr<SSCDetectBack>> SendingCardList;
// One record per (port code, card). AddMonitorRecord keeps them ascending
// by port code, then card index; the card-state detector's polling inserts
// by card index first (port by port, card by card).
extern std::vector<std::unique_ptr<ScreenRCVStateInfo>> RcvStateList;
extern RangeTableType RangeTable;
extern MonitorItemSwitches ShowFlags;

// Copies a detection answer into CurrentSendingCard; answers its address.
SSCDetectBack* SetCurrentSendingCard(const SSCDetectBack& answer, int32_t port);
// Output ports of one sending card: 4 for family '3' version 1 or 2, else 2.
int32_t PortsPerSendingCard(const SSCDetectBack& card);

// The range table as the library starts with it.
RangeTableType DefaultRangeTable();

// The alarm level of a reading: a level-0 interval holding it wins, then
// level 1, then level 2; in none, 0. flag -1 matches nothing (level 0).
// When the level is 1, below/above (either may be null) tell whether the
// reading lies under or over level-0 interval 0.
uint32_t ClassifyValue(const LEDRANGE& range, int32_t flag, float value, int32_t* below = nullptr,
                       int32_t* above = nullptr);

// Gives the normal range of the temperature, humidity and voltage channels
// the settings' bounds (temperature and humidity rounded half away from
// zero), each bound also ending the warning interval beside it. Null
// settings change nothing.
void RefreshRangeTable(const CZk4Config* config);

// The highest level of the monitor records; 2 when there is none.
uint32_t MaxAlarmLevel();

// The library's fixed waits (such as the pause before a receiving-card
// detection) are scaled by this percentage: 100 unless a test lowers it.
void SetWaitPercent(int32_t percent);
int32_t WaitPercent();
// milliseconds x the wait percentage / 100.
int32_t ScaledWait(int32_t milliseconds);

}  // namespace lt::screensetup
