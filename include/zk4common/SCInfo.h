// Sending-card, monitor and flash-storage information: the 128-byte EDID
// block a sending card shows the PC's graphics card, holders for a detected
// LED system, and the monitor manager that sets the resolution of the
// outputs feeding sending cards.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "lt/hresult.h"
#include "zk4common_export.h"

class CRcvCardInfo;

class ZK4COMMON_EXPORT CEDIDRaw {
public:
    static constexpr int kSize = 128;
    CEDIDRaw();  // the default block: 1280 x 1024, "LED 1280X1024"

    const uint8_t* Bytes() const { return m_bytes; }
    int GetWidth() const;
    int GetHeight() const;
    void CalSumCheck();
    // The pixel clock in Hz for the resolution at the refresh rate, and the
    // blanks it takes; 0 (blanks untouched) when no clock exists: a side
    // below 1, a refresh below 1, or a line rate of 1,000,000 or more.
    int64_t GetPixelFreq(int width, int height, int refresh, int* verticalBlank, int* horizontalBlank) const;
    int GetMaxFreshFreq(int width, int height) const;
    // Rewrites the first detailed timing and the monitor name. 0xE0830002 and
    // the block unchanged when the timing cannot be stored: sides outside
    // 1-4095, no pixel clock, or a clock above 655.35 MHz.
    HRESULT ChangeWH(int width, int height, int refresh);  // refresh capped first
    HRESULT ChangeWH2(int width, int height, int refresh);

private:
    uint8_t m_bytes[kSize];
};

struct ZK4COMMON_EXPORT CSCDviInfo {
    int32_t values[5] = {};
};

class ZK4COMMON_EXPORT CSCInfo {
public:
    int32_t info[4] = {};
    CSCDviInfo dvi[2];
    // The receiving cards behind each of the four outputs; not owned.
    std::vector<CRcvCardInfo*> ports[4];
};

class ZK4COMMON_EXPORT CLedSysInfo {
public:
    // The sending cards; not owned.
    std::vector<CSCInfo*> cards;
};

class ZK4COMMON_EXPORT CFlashStorageInfo {
public:
    QString name;
    QString vendor;
    uint32_t size = 0;
    uint32_t pageSize = 0;
};

// Kept empty: no flash chip is described.
class ZK4COMMON_EXPORT CFlashStorageInfoTable {
public:
    void InitTalbe() {}
    const CFlashStorageInfo* FindInfo(const QString&) const { return nullptr; }
    int GetCount() const { return 0; }
};

class ZK4COMMON_EXPORT CMonitorManager {
public:
    // The primary screen's size: 1, or 0 when there is no screen (or no
    // graphical application).
    int GetMainWH(int& width, int& height) const;
    // Every output of the X server other than the primary one that shows a
    // picture is switched to width x height (a mode of that size is made
    // when the output lacks one); failures are passed over. Answers the
    // number of outputs switched.
    int SetOthersWH(int width, int height) const;
};
