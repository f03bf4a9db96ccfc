// Receiving cards and screens found by detection: one record per card made
// from its 114-byte detection answer, screens grouping the cards with their
// own parameter set and sender region, and the set of screens of one
// detection. No lock: one thread at a time uses them.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"
#include "zk4common/AllotypeSender.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common_export.h"

class CProductNameManager;

class ZK4COMMON_EXPORT CRcvCardInfo {
public:
    static constexpr int kAnswerBytes = 114;

    // The card-type code of a detection answer (at least 15 bytes): byte 1,
    // with type 4 read as 0x84 when bytes 10-14 carry a model (neither all 0
    // nor all 0xFF). Every view that names a detected card uses it.
    static uint8_t CardTypeOf(const uint8_t* answer);
    static bool HasModelBytes(const uint8_t* answer);

    // Fills the record from a detection answer of length bytes. E_FAIL and
    // the record unchanged for fewer than 114 bytes. names may be null: the
    // product text is then left as it was.
    HRESULT InitRcvBuf08(const uint8_t* answer, int length, const CProductNameManager* names);
    // The same, then negative sides become 0 and the received y is split
    // into the screen index and the y inside that screen.
    HRESULT InitRcvBuf08Ex(const uint8_t* answer, int length, const CProductNameManager* names);
    // Style 1 mirrors the card in an a x b area, 2 and 3 transpose it.
    void RotateWHByConnectionStyle(int style, int a, int b);

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t v) { m_index = v; }
    int32_t GetX() const { return m_x; }
    void SetX(int32_t v) { m_x = v; }
    int32_t GetY() const { return m_y; }
    void SetY(int32_t v) { m_y = v; }
    int32_t GetWidth() const { return m_width; }
    void SetWidth(int32_t v) { m_width = v; }
    int32_t GetHeight() const { return m_height; }
    void SetHeight(int32_t v) { m_height = v; }
    int32_t GetScreenIndex() const { return m_screenIndex; }
    uint32_t GetSectionSize() const { return m_sectionSize; }
    void SetSectionSize(uint32_t v) { m_sectionSize = v; }
    uint32_t GetPageSize() const { return m_pageSize; }
    void SetPageSize(uint32_t v) { m_pageSize = v; }
    uint32_t GetTotalSize() const { return m_totalSize; }
    void SetTotalSize(uint32_t v) { m_totalSize = v; }
    int32_t GetCardType() const { return m_cardType; }
    // The type code, with a type 4 card that has flash as 0x84.
    int32_t GetModelCode() const { return m_cardType == 4 && m_hasNandFlash ? 0x84 : m_cardType; }
    bool IsHasNandFlash() const { return m_hasNandFlash; }
    bool IsZk453RcvCard() const { return m_zk453; }
    bool IsKv2Rcv() const { return m_kv2; }
    bool IsJx6Rcv() const { return m_jx6; }
    int32_t GetRedSource() const { return m_redSource; }
    void SetRedSource(int32_t v) { m_redSource = v; }
    int32_t GetGreenSource() const { return m_greenSource; }
    void SetGreenSource(int32_t v) { m_greenSource = v; }
    int32_t GetBlueSource() const { return m_blueSource; }
    void SetBlueSource(int32_t v) { m_blueSource = v; }
    int32_t GetVRedSource() const { return m_vRedSource; }
    void SetVRedSource(int32_t v) { m_vRedSource = v; }
    bool IsBTemperture() const { return m_temperatureValid; }
    void SetBTemperture(bool v) { m_temperatureValid = v; }
    float GetTemperature() const { return m_temperature; }
    void SetTemperature(float v) { m_temperature = v; }
    QString GetStrFlashId() const { return m_flashId; }
    void SetStrFlashId(const QString& v) { m_flashId = v; }
    QString GetFpgaVersion() const { return m_product; }
    void SetFpgaVersion(const QString& v) { m_product = v; }
    uint16_t GetWORDFpgaVersion() const { return m_fpgaVersion; }
    // The driver-chip codes of bytes 30-37 as the answer carried them.
    const uint8_t* GetSupportChips() const { return m_chips; }

private:
    int32_t m_index = 0;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int32_t m_screenIndex = 0;
    uint32_t m_sectionSize = 0, m_pageSize = 0, m_totalSize = 0;
    int32_t m_cardType = 0;
    bool m_hasNandFlash = false;
    bool m_zk453 = false;
    bool m_kv2 = false, m_jx6 = false;
    int32_t m_redSource = 0, m_greenSource = 0, m_blueSource = 0, m_vRedSource = 0;
    bool m_temperatureValid = false;
    float m_temperature = 0;
    QString m_flashId;
    QString m_product;
    uint16_t m_fpgaVersion = 0;
    uint8_t m_chips[8] = {};
};

class ZK4COMMON_EXPORT CScrnInfo {
public:
    CScrnInfo();
    ~CScrnInfo();
    CScrnInfo(const CScrnInfo& other);
    CScrnInfo& operator=(const CScrnInfo& other);

    int32_t GetTotalScrnCount() const { return m_totalCount; }
    void SetTotalScrnCount(int32_t v) { m_totalCount = v; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t v) { m_index = v; }
    int32_t GetX() const { return m_x; }
    void SetX(int32_t v) { m_x = v; }
    int32_t GetY() const { return m_y; }
    void SetY(int32_t v) { m_y = v; }
    int32_t GetWidth() const { return m_width; }
    void SetWidth(int32_t v) { m_width = v; }
    int32_t GetHeight() const { return m_height; }
    void SetHeight(int32_t v) { m_height = v; }
    int32_t GetScrnMaxCol() const { return m_maxInLineDir; }
    void SetScrnMaxInLineDir(int32_t v) { m_maxInLineDir = v; }
    int32_t GetLineDirection() const { return m_lineDirection; }
    void SetLineDirection(int32_t v) { m_lineDirection = v; }
    int32_t IsNeedHollow() const { return m_hollow; }
    void SetIsNeedHollow(int32_t v) { m_hollow = v; }
    uint8_t GetPortIndex() const { return m_port; }
    void SetPortIndex(uint8_t v) { m_port = v; }

    CHWParamReceiver* GetHwParamReceiver() { return m_param.get(); }
    void SetHwParamReceiver(const CHWParamReceiver& set) { *m_param = set; }
    CAllotypeSenderRegion* GetSenderRegion() { return m_region.get(); }

    int GetRcvCardCount() const { return int(m_cards.size()); }
    // Takes ownership.
    void AddRcvCardInfo(CRcvCardInfo* card);
    // Null for an index outside the array.
    CRcvCardInfo* GetRcvCardInfo(int n) const;
    void ClearAllCardInfo() { m_cards.clear(); }
    // A copy at the card's index: the count appends, below it replaces; above
    // it or negative, nothing is done.
    void SetRcvCardInfo(const CRcvCardInfo& card);

    bool IsAllKv2Rcv() const;
    bool IsHasKv2Rcv() const;
    bool IsAllJx6Rcv() const;
    bool IsAllSupportChromaCalibration() const;
    // Whole pictures that fit into the flash of every card: the smallest
    // count over the cards, 0 when any card has no room for one (no flash,
    // page size 0, or a picture larger than its flash) or there are no cards.
    uint32_t CalMaxPicCount() const;

private:
    int32_t m_totalCount = 0, m_index = 0, m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int32_t m_maxInLineDir = 0, m_lineDirection = 0;
    std::vector<std::unique_ptr<CRcvCardInfo>> m_cards;
    std::unique_ptr<CHWParamReceiver> m_param;
    int32_t m_hollow = 0;
    std::unique_ptr<CAllotypeSenderRegion> m_region;
    uint8_t m_port = 255;
};

class ZK4COMMON_EXPORT CRcvCardsInfo {
public:
    CRcvCardsInfo() = default;
    // Screen sets are not copied: a copy starts empty, assignment keeps the target.
    CRcvCardsInfo(const CRcvCardsInfo&) {}
    CRcvCardsInfo& operator=(const CRcvCardsInfo&) { return *this; }

    void AddScrnInfo(CScrnInfo* screen);
    CScrnInfo* GetScrnInfo(int n) const;  // null outside the array
    int GetScrnInfoCount() const { return int(m_screens.size()); }
    // Hands the card to the screen of its screen index; another index is ignored.
    void SetRcvCardInfo(const CRcvCardInfo& card);
    void RemoveAllCardInfo();
    void Clear() { m_screens.clear(); }

private:
    std::vector<std::unique_ptr<CScrnInfo>> m_screens;
};
