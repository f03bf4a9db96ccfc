// The sending card's settings: output rectangles, crop, frame rate, rotation,
// brightness, colour temperature and resolution, saved as the 83-byte block in
// which the sending engine writes them into the card and other parts store
// them. A plain value class: no lock, no owner.
#pragma once

#include <cstdint>

#include "lt/hresult.h"

#include "zk4common_export.h"

// One output rectangle as the sending-card dialog enters it: four 16-bit
// values, stored low byte first. Their meaning is the card firmware's.
struct SSCAreaInfo {
    uint16_t values[4] = {0, 0, 0, 0};
    friend bool operator==(const SSCAreaInfo&, const SSCAreaInfo&) = default;
};

// The take-out (crop) parameter: a 32-bit value and one byte.
struct TakeOutParam {
    uint32_t value = 0;
    uint8_t extra = 0;
    friend bool operator==(const TakeOutParam&, const TakeOutParam&) = default;
};

// Colour temperature: a 32-bit value and a 16-bit value.
struct SColorTempInfo {
    uint32_t value = 0xFFFFFFFF;
    uint16_t extra = 0;
    friend bool operator==(const SColorTempInfo&, const SColorTempInfo&) = default;
};

// The sending card's 114-byte answer to detection, as it arrives.
struct SSCDetectBack {
    static constexpr int kSize = 114;
    // Offsets of what the system reads.
    static constexpr int kHead = 0;    // 0xAA
    static constexpr int kTarget = 1;  // high nibble: the request's
    static constexpr int kVersionMajor = 2;
    static constexpr int kVersionMinor = 3;
    static constexpr int kOutputRects = 4;  // 4 x 8 bytes, the block's form
    static constexpr int kSavedBright = 38;
    static constexpr int kColorTemp = 43;  // 32-bit then 16-bit, low byte first
    static constexpr int kAutoBright = 58;
    static constexpr int kFrameRate = 59;
    static constexpr int kResolution = 68;  // two 16-bit values, high byte first
    static constexpr int kFamily = 80;      // 0x33: the current family
    static constexpr int kModel = 81;       // family 0x33: 1, 2 Xr5; 3 iHq4; else Hq4
    static constexpr int kRealParamFlags = 100;
    static constexpr int kTakeOut = 104;  // 32-bit low byte first, then one byte
    static constexpr int kRotate = 109;
    static constexpr int kVersion2Major = 112;  // the controller's firmware (iHq4)
    static constexpr int kVersion2Minor = 113;

    uint8_t bytes[kSize] = {};

    // The record a detection starts from and reports when no card answers:
    // outputs 1 and 2 each 512 rows of 1280 columns, one above the other.
    static constexpr SSCDetectBack Default() {
        SSCDetectBack d;
        constexpr uint16_t areas[2][4] = {{0, 512, 0, 1280}, {512, 512, 0, 1280}};
        for (int a = 0; a < 2; ++a)
            for (int v = 0; v < 4; ++v) {
                d.bytes[kOutputRects + 8 * a + 2 * v] = uint8_t(areas[a][v]);
                d.bytes[kOutputRects + 8 * a + 2 * v + 1] = uint8_t(areas[a][v] >> 8);
            }
        d.bytes[36] = 1;
        constexpr int unset[] = {37, 38, 43, 44, 45, 46};
        for (int i : unset) d.bytes[i] = 0xFF;
        d.bytes[88] = 1;
        d.bytes[96] = 1;
        d.bytes[101] = 40;
        d.bytes[102] = 40;
        return d;
    }
};
static_assert(sizeof(SSCDetectBack) == SSCDetectBack::kSize);

class ZK4COMMON_EXPORT CHWParamSendingCard {
public:
    static constexpr int kSaveBufLen = 83;
    static constexpr uint32_t kVersion = 1;
    static const uint8_t kSignature[16];

    CHWParamSendingCard();
    CHWParamSendingCard(const CHWParamSendingCard&) = default;
    CHWParamSendingCard& operator=(const CHWParamSendingCard&) = default;
    ~CHWParamSendingCard() = default;

    // index 0-3; an index out of range is ignored (the getter answers zeros).
    void SetOutputRect(int index, SSCAreaInfo rect);
    SSCAreaInfo GetOutputRect(int index) const;
    void SetTakeOutParam(TakeOutParam param) { m_takeOut = param; }
    TakeOutParam GetTakeOutParam() const { return m_takeOut; }
    // "Tempture" is the stored name of this setting.
    void SetColorTempture(SColorTempInfo info) { m_colorTemp = info; }
    SColorTempInfo GetColorTempture() const { return m_colorTemp; }
    void SetResolution(uint16_t first, uint16_t second) {
        m_resolution[0] = first;
        m_resolution[1] = second;
    }
    // A null pointer is skipped.
    void GetResolution(uint16_t* first, uint16_t* second) const;
    void SetIsAutoBrighte(uint8_t value) { m_autoBright = value; }
    uint8_t IsAutoBright() const { return uint8_t(m_autoBright); }
    void SetRotate(uint8_t value) { m_rotate = value; }
    uint8_t GetRotate() const { return m_rotate; }
    void SetFrameRate(uint8_t value) { m_frameRate = value; }
    uint8_t GetFrameRate() const { return m_frameRate; }
    void SetRealParamFlags(uint8_t value) { m_realParamFlags = value; }
    uint8_t GetRealParamFlags() const { return m_realParamFlags; }
    void SetSavedBright(uint8_t value) { m_savedBright = value; }
    uint8_t GetSavedBright() const { return m_savedBright; }

    int GetNeedSaveBufLen() const { return kSaveBufLen; }
    // 0, or 0xE0830002 for a null buffer or fewer than 83 bytes (nothing written).
    HRESULT SaveToBuffer(uint8_t* buffer, int length) const;
    // 0; 0xE0830002 null or too short, 0xE083001E signature, 0xE0830022
    // version. Nothing changes on a failure.
    HRESULT LoadFromBuffer(const uint8_t* buffer, int length);
    // Takes the members from a detection answer; null does nothing.
    void InitBySCDetectBack(const SSCDetectBack* answer);

private:
    SSCAreaInfo m_outputRects[4];
    uint8_t m_rotate = 0;
    uint32_t m_autoBright = 0;  // holds 0..255
    uint8_t m_frameRate = 60;
    uint8_t m_realParamFlags = 0;
    TakeOutParam m_takeOut;
    uint8_t m_savedBright = 0;
    SColorTempInfo m_colorTemp;
    uint16_t m_resolution[2] = {0, 0};
};
