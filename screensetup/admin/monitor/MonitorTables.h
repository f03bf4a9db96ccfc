// The monitoring tables beside the monitor records: the receiving cards in
// the warning level (what the alarm mails report) and the error tips the
// monitoring window shows. The error list lives on the host's interface
// thread; the tips are also written by the alarm mail thread, so they are
// kept under a lock and read as copies.
#pragma once

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lt::screensetup {

// Bits of LEDERRORINFO::errorBits: a reading under (low) or over (high) its
// normal range.
enum MonitorErrorBit : uint32_t {
    kErrTemperatureLow = 0x1,
    kErrTemperatureHigh = 0x2,
    kErrHumidityLow = 0x4,
    kErrHumidityHigh = 0x8,
    kErrRcvVoltageLow = 0x10,
    kErrRcvVoltageHigh = 0x20,
    kErrFirstExtVoltageLow = 0x40,
    kErrFirstExtVoltageHigh = 0x80,
    kErrSecondExtVoltageLow = 0x100,
    kErrSecondExtVoltageHigh = 0x200,
    kErrSmokeLow = 0x400,
    kErrSmokeHigh = 0x800,
    kErrBatteryVoltageLow = 0x1000,
    kErrBatteryVoltageHigh = 0x2000,
    // The network cable: the alarm text names them, nothing here sets them.
    kErrNetLineLow = 0x4000,
    kErrNetLineHigh = 0x8000,
    kErrErrorInfoLow = 0x10000,
    kErrErrorInfoHigh = 0x20000,
};

// One receiving card in the warning level.
struct LEDERRORINFO {
    uint8_t sendingCard = 0;
    uint8_t port = 0;
    int32_t card = 0;
    uint32_t errorBits = 0;
    // 0 until the monitoring window has mailed the entry.
    uint32_t lastReportTick = 0;
};

// One tip slot; an empty slot has kind 0, no text and time 0.
struct SYSTEMERRORTIPINFO {
    int32_t kind = 0;
    QString text;
    int64_t time = 0;  // seconds since 1970
};

// Slots: 0 and 1 the alarm mail (being sent, its result), 2 an unsupported
// receiving card, 3 an unsupported sending card, 4 unused.
class CErrorTipTable {
public:
    static constexpr int kSlots = 5;
    enum Slot { kMailSending = 0, kMailResult = 1, kUnsupportedRcvCard = 2, kUnsupportedSendingCard = 3 };

    // Makes the five empty slots first when the table has none; a slot
    // outside them is ignored.
    void Write(int slot, int32_t kind, const QString& text, int64_t time);
    // A copy of the slot; an empty one for a slot not made yet.
    SYSTEMERRORTIPINFO Read(int slot) const;
    // 0 until the first write, then kSlots.
    int Count() const;
    void Clear();
    // Clears the slot's text unless it was written again since it held time.
    void ClearText(int slot, int64_t time);

private:
    mutable std::mutex m_lock;
    std::vector<SYSTEMERRORTIPINFO> m_slots;
};

extern std::vector<LEDERRORINFO> ErrorInfoList;
extern CErrorTipTable ErrorTipTable;

}  // namespace lt::screensetup
