// The complete parameter set the receiving cards of one screen run with: the
// general parameters and the card layout, one recursive lock shared by all
// three (IZk4Lock), a modified flag for the editors, and the figures derived
// from them (geometry, scan tables, timing and refresh).
//
// Nothing here locks by itself: a caller that shares a set between threads
// brackets its work with Lock and Unlock on the set or either of its parts.
// Copying copies the parameters, never the lock or the modified flag.
#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <cstdint>

#include "lt/hresult.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWRecords.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/Zk4Lock.h"
#include "zk4common_export.h"

struct SBasicParamPack;
struct SScanTablePack;
struct SGamaTablePack;
struct SVoidPointPack;
struct SPixelSequencePack;
struct SCardAreaPack;
struct SOutputOffset;

class ZK4COMMON_EXPORT CHWParamReceiver : public IZk4Lock {
public:
    CHWParamReceiver();
    CHWParamReceiver(const CHWParamReceiver& other);
    CHWParamReceiver& operator=(const CHWParamReceiver& other);
    ~CHWParamReceiver() override;

    int Lock() override;
    void Unlock() override;

    CHWParamRcvGeneral* GetParamGeneral() { return &m_general; }
    const CHWParamRcvGeneral* GetParamGeneral() const { return &m_general; }
    CRcvLayout* GetRcvLayOut() { return &m_layout; }
    const CRcvLayout* GetRcvLayOut() const { return &m_layout; }
    int IsModified() const { return m_modified; }
    void SetModified(int modified) { m_modified = modified; }

    // --- derived geometry ---
    int16_t GetMaxInLineDir() const;
    int16_t GetMaxNotInLineDir() const;
    int16_t GetMaxVertLineDir() const { return GetMaxNotInLineDir(); }
    uint8_t GetModuleCountInLineDir() const;
    uint8_t GetModuleCountNotInLineDir() const;
    uint8_t GetModuleCountVertLineDir() const { return GetModuleCountNotInLineDir(); }
    uint16_t GetCardScanLen() const;
    uint16_t GetCardScanLenExtra() const;
    uint16_t GetCardScanLenExtraEx() const;
    void RoundAreaByModuleSize();
    int IsValidSwapOneOneCorresponding() const;

    // --- scan tables ---
    void CalScanTalbeDefault(SScanTable& table);
    void CalScanTalbe(SScanTable& table) { CalScanTalbeDefault(table); }
    void CalScanTalbeMulti(SScanTable& table, int fieldCount);
    void CalMultiRefreshScanTalbe(SScanTable& table, int extraBits);
    void CalScanTalbeStyle1(SScanTable& table) { CalMultiRefreshScanTalbe(table, 3); }
    void CalScanTalbeStyle3(SScanTable& table) { CalMultiRefreshScanTalbe(table, 2); }
    void CalScanTalbeStyle5(SScanTable& table) { CalMultiRefreshScanTalbe(table, 1); }
    void CalScanTalbeStyle2(SScanTable& table);
    void CalScanTalbeStyle4(SScanTable& table);
    void CalScanTalbeStyle6(SScanTable& table);
    // Interleaves and reverses a multi-refresh table; overwrites the source too.
    void RearraneScanTalbe(SScanTable& source, SScanTable& dest) const;

    // --- timing and refresh ---
    int GetTranTime() const;
    HRESULT GetOneRefreshTimeNormalScanNoBlank(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeHighRefreshNoBlank(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeNormalScanNoBlankNormalChip(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeNormalScanNoBlank5042(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeNormalScanNoBlankSCL8060(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeNormalScanNoBlankSCL8060A7(double& time, double& blank) const {
        return GetOneRefreshTimeNormalScanNoBlankSCL8060(time, blank);
    }
    HRESULT GetOneRefreshTimeNormalScanNoBlankSUM2030(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeNormalScanNoBlank9268Series(double& time, double& blank) const;
    HRESULT GetOneRefreshTimeHighRefreshNoBlankNormalChip(double& time, double& blank) const;
    int GetOneFrameTime(int increment, int withoutDecrement) const;
    // Refresh rate in Hz; duty (share of lit time) when asked for.
    int CalRefreshFreq(float* duty);
    // Refresh rate in Hz, or a failure status of the refresh-time variant.
    int CalRefreshFreqForAccurate(float* duty);
    uint16_t CalDelta(int sourceRate) const;
    HRESULT CalDeltaEx(float sourceRate, int& total, int& count, int& delta, int& rest, float& duty) const;
    HRESULT CalDeltaExNormalScan(float sourceRate, int& total, int& count, int& delta, int& rest,
                                 float& duty) const;
    HRESULT CalDeltaExHighRefresh(float sourceRate, int& total, int& count, int& delta, int& rest,
                                  float& duty) const;
    int GetAddCloseTime();
    int HR_GetMaxBaseRefresh() const;
    int HR_GetMaxBaseRefreshForMulti(int minDisplayTime);
    float HR_GetMaxMinOEFromSegmentAndRefresh();
    // Largest luminance increment from start (at most 1536) down that still
    // gives 100 Hz; at least 1. The increment is restored.
    int CalSuitableLightInc(int start);
    int CalMaxLightInc();
    void ChangeBrightToMax();
    void ChangeBrightToHalf();
    // 0 valid; -1 clock too slow for the line; -2 grey clock too slow for
    // 60 Hz; -3 both. Other chips: 0.
    int Check5052_5050_CLK_Valid() const;
    int CheckSelfGck() const { return 1; }

    // The chip's own grey clock when its register image holds one, else the
    // serial clock.
    int GetOwnClock() const;

    // --- byte image and parameter files (HWParamFile.cpp) ---
    // Part flags: 1 general part, 2 layout part, any other value both. The
    // overloads without flags handle the image of both parts (the sending
    // engine's form). Save and load lock the set for their whole run; a load
    // that fails leaves the set as it was.
    int GetFileLength(uint32_t partFlags) const;
    int GetFileLength() const { return GetFileLength(255); }
    HRESULT SaveToBuffer(uint8_t* buffer, uint32_t capacity, uint32_t partFlags);
    HRESULT SaveToBuffer(uint8_t* buffer, uint32_t capacity) { return SaveToBuffer(buffer, capacity, 255); }
    HRESULT LoadFromBuffer(const uint8_t* image, uint32_t length, uint32_t partFlags);
    HRESULT LoadFromBuffer(const uint8_t* image, uint32_t length) {
        return LoadFromBuffer(image, length, 255);
    }
    // Written atomically (temporary file, then rename).
    HRESULT SaveToFile(const QString& path, uint32_t partFlags);
    HRESULT LoadFromFile(const QString& path, uint32_t partFlags);
    HRESULT LoadFromFile(const QString& path) { return LoadFromFile(path, 255); }

    // --- packs for the cards (RcvParamPacks.cpp); none of them locks ---
    HRESULT GetBasicParam(SBasicParamPack* pack);
    HRESULT GetScanTable(SScanTablePack* pack);
    HRESULT GetGamaTable(SGamaTablePack* pack) const;
    // E_FAIL when the void-point mode is neither 1 nor 2.
    HRESULT GetVoidTablePack(SVoidPointPack* pack) const;
    // count: in the room of packs, out the packs written.
    HRESULT GetPixelSequencePacks(SPixelSequencePack* packs, int* count) const;
    HRESULT GetCardAreaPacks(SCardAreaPack* packs, int* count, int verticalOffset) const;
    HRESULT GetCardAreaPacks(SCardAreaPack* packs, int* count) const {
        return GetCardAreaPacks(packs, count, 0);
    }
    HRESULT GetOutputOffsetPack(SOutputOffset* records, uint16_t* count, int allCards) const;
    // The sending card's 32 KB flash image of the packs.
    HRESULT GetSaveToSCBuffer(uint8_t* buffer, uint16_t size);

private:
    int RegisterOwnClock() const;
    double LineLength() const;
    int FieldsPerFrame() const;
    HRESULT CalDeltaExForm(bool highRefresh, float sourceRate, int& total, int& count, int& delta, int& rest,
                           float& duty) const;
    void ChangeBrightTo(int goal);

    QRecursiveMutex m_mutex;
    int m_modified = 0;
    CHWParamRcvGeneral m_general;
    CRcvLayout m_layout;
};
