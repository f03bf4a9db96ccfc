// General half of a receiving-card parameter set: module geometry and scan,
// driver chip and registers, grey depth and gamma, colour routing, pixel
// sequence, void points and data-output routing.
//
// Lives inside a CHWParamReceiver, which owns the lock and the modified flag;
// Lock, Unlock, SetModified and IsModified forward to that owner. Accessors
// never lock: callers that share a set between threads bracket their work
// with Lock and Unlock. Index accessors answer null, 0 or -1 out of range.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common/HWRecords.h"
#include "zk4common/Zk4Lock.h"
#include "zk4common_export.h"

// Keeps one parameter set's values as plain members and answers two kinds of question about them.
// Most inline accessors store or return a field unchanged, some pack several settings into one
// byte or word, and the out-of-line queries work out figures from the stored values. The chip code
// steers much of this: the kind tests depend on it, and some getters answer differently from what
// was stored. Setters that simply assign leave dependent fields as they are, so the order of calls
// matters for the clock with its duty ratio and for the scan mode with the custom scan table.
class CHWParamReceiver;

// The tables are embedded arrays, not pointers, so copying a set by value copies 4096
// pixel-sequence entries and both 768-byte gamma tables. Pass it by pointer or reference unless a
// separate snapshot is wanted.
class ZK4COMMON_EXPORT CHWParamRcvGeneral : public IZk4Lock {
public:
    static constexpr int kPixelSequenceCount = 4096;
    // Length of both gamma tables. Their getters hand out bare pointers, so loops over them must
    // take the bound from here.
    static constexpr int kGammaTableSize = 768;
    // Bounds of the chip-point and module-block queries (records of 32 KB
    // and 24 bytes): far above any real module and card.
    static constexpr int kMaxChipsPerModule = 512;
    // At 24 bytes a record this allows 1.5 MB of blocks. The chip limit above allows 512 x 32 KB =
    // 16 MB for one module.
    static constexpr int kMaxModuleBlocks = 65536;
    static constexpr int kMaxCardChipRecords = 8192;  // 256 MB of chip records

    // Explicit, so that an owner pointer passed by mistake where a set is expected does not
    // silently build a whole new one.
    explicit CHWParamRcvGeneral(CHWParamReceiver* owner);
    // Copies every field but the owner: a copy has none until SetHWParamRcv
    // gives it one, and an assigned object keeps its own.
    CHWParamRcvGeneral(const CHWParamRcvGeneral& other) = default;
    CHWParamRcvGeneral& operator=(const CHWParamRcvGeneral& other) = default;
    ~CHWParamRcvGeneral() override;

    // The owner's lock is recursive, so a thread that holds it may call Lock again through the
    // owner or either part. Each call needs its own Unlock before other threads can enter.
    int Lock() override;
    void Unlock() override;
    int IsModified() const;
    void SetModified(int modified);
    // Passing the pointer on works with the forward declaration alone. The owner's header includes
    // this one, because it holds this class by value, so it cannot be included here in turn.
    CHWParamReceiver* GetHWParamReceiver() const { return m_owner.Get(); }
    // Needed after copy construction: until then the copy has no owner for Lock, Unlock and the
    // modified flag to go to.
    void SetHWParamRcv(CHWParamReceiver* owner) { m_owner.Set(owner); }

    void Reset();
    void ResetIS();
    void ResetSeqAndGama();
    void CalGamaTable();

    // --- plain fields ---
    SScreenInfo GetScreenInfo() const { return m_screenInfo; }
    // Like the other setters that just assign a field, this does not raise the modified flag. An
    // editor that wants the change noticed calls SetModified itself.
    void SetScreenInfo(SScreenInfo info) { m_screenInfo = info; }
    SModuleInfo GetModuleInfo() const { return m_moduleInfo; }
    void SetModuleInfo(const SModuleInfo& info) { m_moduleInfo = info; }
    // The count belongs to the module info, not to the void-point info. SetVoidPointInfo does not
    // change it, so a caller that replaces the points must bring the count up to date through
    // SetModuleInfo.
    uint16_t GetVoidPointCount() const { return m_moduleInfo.voidPointCount; }
    // Kept apart from the module info: SetModuleInfo does not touch the real width and height, and
    // setting these does not touch the module info.
    uint8_t GetRealMoudleWidth() const { return m_realModuleWidth; }
    void SetRealMoudleWidth(uint8_t w) { m_realModuleWidth = w; }
    uint8_t GetRealMoudleHeight() const { return m_realModuleHeight; }
    void SetRealMoudleHeight(uint8_t h) { m_realModuleHeight = h; }
    BOOL IsCaliFromMoudule() const { return m_caliFromModule; }
    void SetbCaliFromMoudule(BOOL on) { m_caliFromModule = on; }

    // Chip-dependent: lamp chips read at least 32.
    uint16_t GetSerialClockFrequency() const;
    // Changing the clock also resets the duty ratio to (f / 2, f).
    void SetSerialClockFrequency(uint16_t f);
    uint16_t GetDutyRatioHighStart() const { return m_dutyHighStart; }
    // Set the duty ratio after the clock. SetSerialClockFrequency overwrites both ends, so a clock
    // of 20 set later leaves 10 and 20 whatever was stored here.
    void SetDutyRatioHighStart(uint16_t v) { m_dutyHighStart = v; }
    uint16_t GetDutyRatioHighEnd() const { return m_dutyHighEnd; }
    void SetDutyRatioHighEnd(uint16_t v) { m_dutyHighEnd = v; }

    uint8_t GetGrayLevel() const;  // chip-dependent
    // Stores the bits as given. GetGrayLevel takes the chip into account, so it need not return
    // the same number.
    void SetGrayLevel(uint8_t bits) { m_grayLevel = bits; }
    uint16_t GetLuminanceLevelInc() const { return m_luminanceInc; }
    void SetLuminanceLevelInc(uint16_t v) { m_luminanceInc = v; }
    uint16_t GetLuminanceLevelDec() const { return m_luminanceDec; }
    void SetLuminanceLevelDec(uint16_t v) { m_luminanceDec = v; }

    BOOL Is4051LowValid() const { return m_4051LowValid; }
    void SetIs4051LowValid(BOOL on) { m_4051LowValid = on; }
    // Despite the name, the defaults of the three timing shares are fractions (0.25, 0.25 and 0.5,
    // together 1), not numbers from 0 to 100. The setters neither clamp them nor check their sum.
    float GetCloseStartTo4051EnablePercent() const { return m_closeStartTo4051EnablePercent; }
    void SetCloseStartTo4051EnablePercent(float p) { m_closeStartTo4051EnablePercent = p; }
    float Get4051DisableToCloseEndPercent() const { return m_4051DisableToCloseEndPercent; }
    void Set4051DisableToCloseEndPercent(float p) { m_4051DisableToCloseEndPercent = p; }
    float Get4051EnableToLineSwitchPercent() const { return m_4051EnableToLineSwitchPercent; }
    void Set4051EnableToLineSwitchPercent(float p) { m_4051EnableToLineSwitchPercent = p; }
    uint16_t GetLineBlanking() const { return m_lineBlanking; }
    void SetLineBlanking(uint16_t v) { m_lineBlanking = v; }

    uint8_t GetRedCorrection() const { return m_redCorrection; }
    void SetRedCorrection(uint8_t v) { m_redCorrection = v; }
    uint8_t GetGreenCorrection() const { return m_greenCorrection; }
    void SetGreenCorrection(uint8_t v) { m_greenCorrection = v; }
    uint8_t GetBlueCorrection() const { return m_blueCorrection; }
    void SetBlueCorrection(uint8_t v) { m_blueCorrection = v; }

    float GetGamma() const { return m_gamma; }
    // Stores the exponent only. The table behind GetGamaTable keeps its old contents until it is
    // calculated again.
    void SetGamma(float g) { m_gamma = g; }
    BOOL IsBrightFrom1() const { return m_brightFrom1; }
    void SetIsBrightFrom1(BOOL on);

    uint8_t GetScanMethod() const { return m_scanMethod; }
    void SetScanMethod(uint8_t v) { m_scanMethod = v; }
    uint8_t GetScanMethod_High() const { return m_scanMethod >> 4; }
    // Replaces the upper four bits and keeps the lower ones: 0x35 with v = 7 becomes 0x75. Only
    // the low four bits of v count, so 0x12 is stored as 2.
    void SetScanMethod_High(uint8_t v) { m_scanMethod = uint8_t((m_scanMethod & 0x0F) | (v & 0x0F) << 4); }
    void SetScanMethod_Low(uint8_t v) { m_scanMethod = uint8_t((m_scanMethod & 0xF0) | (v & 0x0F)); }
    // The zero for PWM chips is only the answer given; the stored low half stays and still shows
    // in GetScanMethod. Code that copies or saves the setting should therefore use the whole byte.
    uint8_t GetScanMethod_Low() const;  // 0 for PWM chips

    uint8_t GetSplitMethod() const { return m_splitMethod; }
    void SetSplitMethod(uint8_t v) { m_splitMethod = v; }
    uint8_t GetSyncStyle() const { return m_syncStyle; }
    void SetSyncStyle(uint8_t v) { m_syncStyle = v; }
    uint8_t Get123Check() const { return m_123Check; }
    void Set123Check(uint8_t v) { m_123Check = v; }
    uint8_t IsBCDAsClock() const { return m_bcdAsClock; }
    void SetBCDAsClock(uint8_t v) { m_bcdAsClock = v; }
    uint8_t IsBrightSlowly() const { return m_brightSlowly; }
    void SetBrightSlowly(uint8_t v) { m_brightSlowly = v; }
    // Returns the whole low half of the byte, not strictly 0 or 1. SetOutputExtend writes 0 or 1,
    // but a byte of 0x32 stored through SetOutputExtendEx reads as 2 here and as style 3. Test for
    // non-zero rather than comparing with 1.
    uint8_t IsOutPutExtend() const { return m_outputExtend & 0x0F; }
    void SetOutputExtend(BOOL on) { m_outputExtend = uint8_t((m_outputExtend & 0xF0) | (on ? 1 : 0)); }
    uint8_t GetOutPutExtendStly() const { return m_outputExtend >> 4; }
    // Changes the upper half only, so the extend flag survives: 0x01 with style 3 becomes 0x31.
    // Styles above 15 lose their higher bits.
    void SetOutputExtendStyle(uint8_t v) {
        m_outputExtend = uint8_t((m_outputExtend & 0x0F) | (v & 0x0F) << 4);
    }
    uint8_t GetOutputExtendEx() const { return m_outputExtend; }
    // Replaces flag and style together, which suits restoring a value taken from
    // GetOutputExtendEx.
    void SetOutputExtendEx(uint8_t v) { m_outputExtend = v; }
    uint8_t IsJ15LED1Same() const { return m_j15Led1Same; }
    void SetJ15LED1Same(uint8_t v) { m_j15Led1Same = v; }
    // The setting as stored, for code that shows or saves it. Is8nsOeEnable may answer 1 although
    // this is 0.
    uint8_t Is8nsOeEnableInner() const { return m_8nsOeEnable; }
    // Second spelling of the getter above, reading the same field; keep the two alike.
    uint8_t Is8nsOeEnableInneer() const { return m_8nsOeEnable; }
    void Set8nsOeEnable(uint8_t v) { m_8nsOeEnable = v; }
    // High refresh forces this on whatever is stored: with a stored 0 it answers 1 while
    // IsHighRefreshValid holds, and 0 again afterwards, since the field itself is not changed.
    uint8_t Is8nsOeEnable() const { return IsHighRefreshValid() ? 1 : m_8nsOeEnable; }
    BOOL IsOeHighValid() const { return m_oeHighValid; }
    void SetOeHighValid(BOOL on) { m_oeHighValid = on; }
    BOOL IsDataReverse() const { return m_dataReverse; }
    void SetDataReverse(BOOL on) { m_dataReverse = on; }

    uint8_t GetScanMode() const { return m_scanMode; }
    // Also keeps the custom scan table's line count and order in step.
    void SetScanMode(uint8_t n);

    int32_t GetRedSource() const { return m_redSource; }
    void SetRedSource(int32_t v) { m_redSource = v; }
    int32_t GetGreenSource() const { return m_greenSource; }
    void SetGreenSource(int32_t v) { m_greenSource = v; }
    int32_t GetBlueSource() const { return m_blueSource; }
    void SetBlueSource(int32_t v) { m_blueSource = v; }
    int32_t GetVirtualRedSource() const { return m_virtualRedSource; }
    void SetVirtualRedSource(int32_t v) { m_virtualRedSource = v; }
    // Virtual red comes first, before red, green and blue. All four are plain integers, so a wrong
    // order compiles without a warning. The values are not checked for range or duplicates.
    void SetColorSource(int32_t virtualRed, int32_t red, int32_t green, int32_t blue) {
        m_virtualRedSource = virtualRed;
        m_redSource = red;
        m_greenSource = green;
        m_blueSource = blue;
    }
    int32_t GetNoSignalAction() const { return m_noSignalAction; }
    void SetNoSignalAction(int32_t v) { m_noSignalAction = v; }
    BOOL IsSpecialMoudle() const { return m_specialModule; }
    void SetIsSpecialMoudle(BOOL on) { m_specialModule = on; }
    int32_t GetSPMLinePerOutput() const { return m_spmLinesPerOutput; }
    void SetSPMLinePerOutput(int32_t v) { m_spmLinesPerOutput = v; }

    // Address of entry i, null for i outside 0..4095.
    const SPixelSequence* GetPixelSequence(int i) const;
    void SetPixelSequence(int i, const SPixelSequence& entry);

    // Points into this object, so it is valid only as long as the set is, and its contents change
    // when the table is recalculated. With a shared set, hold the lock while reading the bytes,
    // not just while fetching the pointer.
    const uint8_t* GetGamaTable() const { return m_gammaTable; }

    // Eight bytes without a bounds check; the overload taking a step is the one that checks its
    // index.
    const uint8_t* GetGrayCompensation() const { return m_grayCompensation; }
    uint8_t GetGrayCompensation(int step) const;
    void SetGrayCompensation(int step, int value);

    const SVoidPointInfo* GetVoidPointInfo() const { return &m_voidPointInfo; }
    void SetVoidPointInfo(const SVoidPointInfo& info) { m_voidPointInfo = info; }

    uint8_t GetGClock() const { return m_gClock; }
    void SetGClock(uint8_t v) { m_gClock = v; }
    // Virtual red has its own field and accessors. It is not one of the three channels behind
    // GetCurrent and SetCurrent, so code that changes all currents must handle it separately.
    void SetVirtualRedCurrent(uint8_t v) { m_virtualRedCurrent = v; }
    uint8_t GetVirtualRedCurrent() const;

    BOOL IsEnableHueTune() const { return m_enableHueTune; }
    void SetEnableHueTune(BOOL on) { m_enableHueTune = on; }
    BOOL IsEnableChromaCorrect() const { return m_enableChromaCorrect; }
    void SetEnableChromaCorrect(BOOL on) { m_enableChromaCorrect = on; }
    BOOL IsEnableTemptureProtect() const { return m_enableTemptureProtect; }
    void SetEnableTemptureProtect(BOOL on) { m_enableTemptureProtect = on; }
    BOOL IsByChipCurrent() const { return m_byChipCurrent; }
    void SetIsByChipCurrent(uint16_t on) { m_byChipCurrent = on; }
    uint8_t GetTemptureThreshold() const { return m_temptureThreshold; }
    void SetTemptureThreshold(uint8_t v) { m_temptureThreshold = v; }
    uint8_t IsVerticalRoutine() const { return m_verticalRoutine; }
    void SetIsVerticalRoutine(uint8_t v) { m_verticalRoutine = v; }

    // Returns the chip's code. The static overload of the same name takes a table row instead, and
    // the two numbers must not be mixed.
    uint8_t GetChipType() const { return m_chipType; }
    // Stores the code only. Currents, clip registers, clock and the serial-chip flag keep the
    // values set for the previous chip, while the chip-dependent getters and kind tests go by the
    // new one at once.
    void SetChipType(uint8_t code) { m_chipType = code; }
    // A stored flag that SetChipType leaves alone, unlike the kind tests further down such as
    // IsNormalChipSerail.
    uint8_t IsSerialChip() const { return m_serialChip; }
    void SetIsSerialChip(uint8_t v) { m_serialChip = v; }
    uint16_t GetClipReg() const { return m_clipReg; }
    void SetClipReg(uint16_t v) { m_clipReg = v; }
    uint16_t GetClipRegEx() const { return m_clipRegEx; }
    void SetClipRegEx(uint16_t v) { m_clipRegEx = v; }

    // Writable in place: 16 bytes here, 16 in the Ex32 table and 32 in the Ex64 table, 64 in all.
    // Writes through these pointers have no range check and do not raise the modified flag. An
    // edit that uses an output twice breaks the one-to-one mapping, and FindOutputAddress then
    // answers 255.
    uint8_t* GetDataSwap() { return m_dataSwap; }
    const uint8_t* GetDataSwap() const { return m_dataSwap; }
    uint8_t* GetDataSwapEx32() { return m_dataSwapEx32; }
    const uint8_t* GetDataSwapEx32() const { return m_dataSwapEx32; }
    uint8_t* GetDataSwapEx64() { return m_dataSwapEx64; }
    const uint8_t* GetDataSwapEx64() const { return m_dataSwapEx64; }
    // Sixteen bytes, writable under the same conditions as the swap tables.
    uint8_t* GetOutputOffset() { return m_outputOffset; }
    const uint8_t* GetOutputOffset() const { return m_outputOffset; }
    uint8_t IsDoVSync() const { return m_doVSync; }
    void SetIsDoVSync(uint8_t v) { m_doVSync = v; }
    uint16_t GetLedFrameRate() const { return m_ledFrameRate; }
    void SetLedFrameRate(uint16_t v) { m_ledFrameRate = v; }
    int32_t GetLineDir() const { return m_lineDir; }
    void SetLineDir(int32_t v) { m_lineDir = v; }
    int32_t GetHubType() const { return m_hubType; }
    void SetHubType(int32_t v) { m_hubType = v; }
    BOOL IsUseModifiedGama() const { return m_useModifiedGamma; }
    void SetUseModifiedGama(BOOL on) { m_useModifiedGamma = on; }
    // A second table beside the calculated one. Editing it leaves the bytes behind GetGamaTable
    // unchanged, and it does not switch IsUseModifiedGama on.
    uint8_t* GetGamaTableModified() { return m_gammaTableModified; }
    const uint8_t* GetGamaTableModified() const { return m_gammaTableModified; }
    // Returns a copy. Changes to it take effect only when handed back through SetChipCustom,
    // unlike the custom scan table, which is edited in place.
    SChipCustom GetChipCustom() const { return m_chipCustom; }
    void SetChipCustom(const SChipCustom& c) { m_chipCustom = c; }
    BOOL IsUseSeparateGamma() const { return m_useSeparateGamma; }
    void SetUseSeparateGamma(BOOL on) { m_useSeparateGamma = on; }
    BOOL IsUseCustomScanTable() const { return m_useCustomScanTable; }
    void SetIsUseCustomScanTable(BOOL on) { m_useCustomScanTable = on; }
    // Edits go straight into the set. SetScanMode rewrites this table's line count and order, so
    // set the scan mode first and arrange the lines afterwards.
    SScanTable* GetCustomScanTable() { return &m_customScanTable; }
    const SScanTable* GetCustomScanTable() const { return &m_customScanTable; }
    BOOL IsSyncToSource() const { return m_syncToSource; }
    void SetIsSyncToSource(BOOL on) { m_syncToSource = on; }
    // 60 Hz when nothing is stored.
    float GetSourceFreq() const { return m_sourceFreq == 0.0f ? 60.0f : m_sourceFreq; }
    // Zero serves as the mark for "not set", so storing 0 makes GetSourceFreq answer 60. Any other
    // value, even a negative one, comes back as stored.
    void SetSourceFreq(float hz) { m_sourceFreq = hz; }
    float HR_GetBaseRefresh() const { return m_hrBaseRefresh; }
    void HR_SetBaseRefresh(float hz) { m_hrBaseRefresh = hz; }
    float HR_GetMinOE() const { return m_hrMinOE; }
    void HR_SetMinOE(float v) { m_hrMinOE = v; }
    int32_t HR_GetScanStyle() const { return m_hrScanStyle; }
    void HR_SetScanStyle(int32_t v) { m_hrScanStyle = v; }
    // Replaces the whole style word, including the segment style, the brightness bit and bit 5.
    // Use the two narrower setters to change one part.
    void HR_SetHighRefreshStyle(int32_t v) { m_hrStyle = v; }
    int32_t HR_GetSegStyle() const { return m_hrStyle & 0x03; }
    // Changes bits 0 and 1 only: 0x13 with v = 2 becomes 0x12, so the brightness bit stays. A v of
    // 5 is stored as 1.
    void HR_SetSegStyle(int32_t v) { m_hrStyle = (m_hrStyle & ~0x03) | (v & 0x03); }
    BOOL HR_IsMoreBriht() const { return (m_hrStyle & 0x10) != 0; }
    // Sets or clears bit 4 alone: a word of 0x02 becomes 0x12 when switched on and 0x02 again when
    // switched off.
    void HR_SetMoreBright(BOOL on) { m_hrStyle = on ? (m_hrStyle | 0x10) : (m_hrStyle & ~0x10); }
    // Refreshes bit 5 (fixed placement) from the chip and scan method, stores
    // and returns the style word.
    int32_t HR_GetHighRefreshStyle();
    // The stored word as it stands, for readers that must not change it.
    int32_t HR_GetHighRefreshStyleStored() const { return m_hrStyle; }

    // --- derived queries ---
    uint16_t GetOneScanLen() const;  // 0 when the scan mode is 0
    uint16_t GetOneScanLenExtra() const;
    int GetPixelRoutingStepCount() const;
    int GetModuleInputCount() const;
    int GetOutputCount() const;
    uint8_t GetColorSwap() const;
    uint8_t GetSpMoudleSetting() const;
    int GetMaxScan(int, int b) const { return b; }
    bool IsHighRefreshValid() const;
    int GetMinOE() const;
    uint8_t HR_GetFrameRefreshCount() const;
    int GetScanPWMMaxChipCount(float refresh) const;
    int GetScanPWMMaxLen(float refresh) const;
    bool IsSwapOneOneCorresponding() const;
    // 255 when the swap tables are not one to one or the output is unused.
    uint8_t FindOutputAddress(int logical) const;

    // Void-point mapping (map mode only; other modes answer n). -1 when no
    // such point exists.
    int RealPointToVoidPoint(int n) const;
    // The counterpart of RealPointToVoidPoint. Outside map mode both return their argument, so
    // callers can convert without testing the mode, but in map mode they must check for -1 before
    // using the result as an index.
    int VoidPointToRealPoint(int n) const;

    // The pixels of every driver chip of one module, last chip of the chain
    // first. E_FAIL for a zero module size; E_INVALIDARG when the pixel
    // sequence names a chip outside the module's chain or the chain is longer
    // than kMaxChipsPerModule; E_OUTOFMEMORY when the records cannot be had.
    HRESULT GetChipPointInfos(std::vector<SChipPointsInfo>& chips) const;
    HRESULT GetLogicalMoudleBlockInfo(std::vector<SMoudleBlockInfo>& blocks, int width, int height) const;
    HRESULT GetPysicalMoudleBlockInfo(std::vector<SMoudleBlockInfo>& blocks, int width, int height) const;
    void InitFlashMoudleIndex(std::vector<SMoudleBlockInfo>& blocks, const RECT& rect, int inputs,
                              int lineDir, int physical) const;
    // E_INVALIDARG for more than kMaxModuleBlocks blocks or kMaxCardChipRecords records.
    HRESULT GetCardChipPointInfos(int width, int height, SRcvChipPointsInfo& info) const;

    // --- driver chips (table, kind tests, currents) ---
    static int GetChipTypeCount();
    // Row 0..38; null outside.
    static const SChipTypeName* GetChipType(int row);
    // Searches by chip code, whereas GetChipType(int) expects a row of the table.
    static int FindClipType(uint8_t code);
    static int FindChipName(const QString& name);
    // Static, so the name belongs to the table shared by all parameter sets, and holding one set's
    // lock does not keep users of another set away from it.
    static void InitChipName(int row, const QString& name);
    static QString GetSupportChipNames(const uint8_t* codes, int count);
    // The chips of a detection answer's eight chip bytes (30..37): the codes
    // end at the first 0xFF, and eight zeros stand for the one chip 0.
    static QString GetRecordChipNames(const uint8_t* chipBytes);

    bool IsNormalChipInclueSerail() const;
    // The same test under another name. A change to IsNormalChipInclueSerail also changes which
    // chips count as having OE.
    bool IsChipHasOE() const { return IsNormalChipInclueSerail(); }
    bool IsNormalChipSerail() const;
    bool IsSerialChipEx() const;
    bool Is5034() const;
    bool IsHasChipCustomSetting() const;
    bool Is5042Series() const;
    bool Is50415042Chip() const;
    bool IsSCLType() const;
    // Answers for the whole SCL group that IsSCLType accepts, so a true result does not single out
    // one chip.
    bool IsSCL8060Chip() const { return IsSCLType(); }
    bool Is9268SeriesChip() const;
    bool Is9268Chip() const;
    bool Is9266Chip() const;
    bool Is9269Chip() const;
    bool IsMYChip() const;
    bool Is9221Chip() const;
    bool IsPWMChip() const;
    bool IsUseSelfGCK() const;
    bool IsSacnPWMChip() const;
    bool IsLampChip() const;
    bool Is1812_1804Type() const;
    // True whatever the chip, so it cannot be used to tell kinds apart, and the kind tests as a
    // group are not mutually exclusive.
    bool IsNormalChip() const { return true; }

    int GetMaxCurrent() const;
    // The lower limit is 0 for all chips; the upper one has to be asked from GetMaxCurrent for the
    // set at hand.
    int GetMinCurrent() const { return 0; }
    int GetDefaultCurrent() const;
    void SetDefaultCurrent();
    int GetElseLuminanceLevelDec() const;

    // The wrappers number the channels 0 red, 1 green, 2 blue. This is not the numbering of the
    // colour sources, whose defaults are red 2, green 1, blue 0, so a source must not be passed as
    // a channel.
    int GetRedCurrent() const { return GetCurrent(0); }
    int GetGreenCurrent() const { return GetCurrent(1); }
    int GetBlueCurrent() const { return GetCurrent(2); }
    void SetRedCurrent(int v) { SetCurrent(0, v); }
    void SetGreenCurrent(int v) { SetCurrent(1, v); }
    void SetBlueCurrent(int v) { SetCurrent(2, v); }
    float GetRedCurrentByPercent() const { return GetCurrentByPercent(0); }
    float GetGreenCurrentByPercent() const { return GetCurrentByPercent(1); }
    float GetBlueCurrentByPercent() const { return GetCurrentByPercent(2); }
    // The percent forms share one helper per direction across the three colours, so a change to
    // the conversion belongs in SetCurrentByPercent and GetCurrentByPercent together, or a value
    // would not read back as it was set.
    void SetRedCurrentByPercent(float p) { SetCurrentByPercent(0, p); }
    void SetGreenCurrentByPercent(float p) { SetCurrentByPercent(1, p); }
    void SetBlueCurrentByPercent(float p) { SetCurrentByPercent(2, p); }

private:
    void ResetFields();
    HRESULT CardChipPoints(int width, int height, SRcvChipPointsInfo& info) const;
    int GetCurrent(int channel) const;
    void SetCurrent(int channel, int value);
    float GetCurrentByPercent(int channel) const;
    void SetCurrentByPercent(int channel, float p);
    bool CountOutputUse(const uint8_t* table, int n, int* seen) const;
    int NonVoidIndex(int n) const;
    int NonVoidCountUpTo(int n) const;
    bool IsVoidPoint(int j) const;

    // The defaulted copy operations copy member by member, so the rule that an owner is never
    // copied rests on this link type. A raw pointer here would make a copy lock and flag the wrong
    // set.
    CZk4OwnerLink<CHWParamReceiver> m_owner;
    SScreenInfo m_screenInfo;
    SModuleInfo m_moduleInfo;
    uint8_t m_realModuleWidth = 16;
    uint8_t m_realModuleHeight = 16;
    BOOL m_caliFromModule = 0;
    uint16_t m_serialClock = 8;
    uint16_t m_dutyHighStart = 0;
    uint16_t m_dutyHighEnd = 0;
    uint8_t m_grayLevel = 12;
    uint16_t m_luminanceInc = 1;
    uint16_t m_luminanceDec = 0;
    BOOL m_4051LowValid = 0;
    float m_closeStartTo4051EnablePercent = 0.25f;
    float m_4051DisableToCloseEndPercent = 0.25f;
    float m_4051EnableToLineSwitchPercent = 0.5f;
    uint16_t m_lineBlanking = 0;
    uint8_t m_redCorrection = 255;
    uint8_t m_greenCorrection = 255;
    uint8_t m_blueCorrection = 255;
    float m_gamma = 2.8f;
    BOOL m_brightFrom1 = 0;
    // Two four-bit settings in one byte, reached separately through the _High and _Low accessors.
    uint8_t m_scanMethod = 0;
    uint8_t m_splitMethod = 0;
    uint8_t m_syncStyle = 0;
    uint8_t m_123Check = 0;
    uint8_t m_bcdAsClock = 0;
    uint8_t m_brightSlowly = 0;
    // Low half the extend flag, upper half the style.
    uint8_t m_outputExtend = 0;
    uint8_t m_j15Led1Same = 1;
    uint8_t m_8nsOeEnable = 0;
    BOOL m_oeHighValid = 0;
    BOOL m_dataReverse = 0;
    uint8_t m_scanMode = 16;
    int32_t m_redSource = 2;
    int32_t m_greenSource = 1;
    int32_t m_blueSource = 0;
    int32_t m_virtualRedSource = 3;
    int32_t m_noSignalAction = 1;
    BOOL m_specialModule = 0;
    int32_t m_spmLinesPerOutput = 0;
    SPixelSequence m_pixelSequence[kPixelSequenceCount];
    // Outside code gets only a const pointer to this table and there is no setter for it, so its
    // contents come from the class itself. Hand-made curves go into m_gammaTableModified.
    uint8_t m_gammaTable[kGammaTableSize] = {};
    uint8_t m_grayCompensation[8] = {};
    SVoidPointInfo m_voidPointInfo;
    uint8_t m_gClock = 20;
    // Currents are held as one byte per colour, so a stored value cannot exceed 255 whatever unit
    // a caller works in.
    uint8_t m_currentR = 43;
    uint8_t m_currentG = 43;
    uint8_t m_currentB = 43;
    uint8_t m_virtualRedCurrent = 43;
    BOOL m_enableHueTune = 0;
    BOOL m_enableChromaCorrect = 0;
    BOOL m_enableTemptureProtect = 0;
    BOOL m_byChipCurrent = 0;
    uint8_t m_temptureThreshold = 50;
    uint8_t m_verticalRoutine = 0;
    uint8_t m_chipType = 0;
    uint8_t m_serialChip = 0;
    uint16_t m_clipReg = 0;
    uint16_t m_clipRegEx = 0;
    uint8_t m_dataSwap[16] = {};
    uint8_t m_dataSwapEx32[16] = {};
    uint8_t m_dataSwapEx64[32] = {};
    uint8_t m_outputOffset[16] = {};
    uint8_t m_doVSync = 0;
    uint16_t m_ledFrameRate = 0;
    int32_t m_lineDir = 0;
    int32_t m_hubType = 0;
    BOOL m_useModifiedGamma = 0;
    uint8_t m_gammaTableModified[kGammaTableSize] = {};
    SChipCustom m_chipCustom;
    BOOL m_useSeparateGamma = 0;
    BOOL m_useCustomScanTable = 0;
    SScanTable m_customScanTable;
    BOOL m_syncToSource = 0;
    float m_sourceFreq = 60.0f;
    float m_hrBaseRefresh = 180.0f;
    float m_hrMinOE = 8.0f;
    int32_t m_hrScanStyle = 0;
    // Bits 0 and 1 hold the segment style, bit 4 more brightness, bit 5 fixed placement. Bit 5 is
    // derived and brought up to date only when HR_GetHighRefreshStyle runs, so after a change of
    // chip or scan method the stored word can still carry the earlier value.
    int32_t m_hrStyle = 0;
};
