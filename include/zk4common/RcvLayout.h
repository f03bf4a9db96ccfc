// The cut of a screen into receiving-card rectangles: a grid of columns x
// rows (every card of a column equally wide, of a row equally high, shifted
// by an offset) or a free list of up to 2048 rectangles.
//
// Lives inside a CHWParamReceiver, which owns the lock and the modified flag.
// Every operation checks its index and answers 0, false, -1, 0xFFFF or null
// without changing anything when it is out of range; structure changes
// beyond the limits are refused with 0.
#pragma once

#include <cstdint>
#include <vector>

#include "lt/compat.h"
#include "zk4common/HWRecords.h"
#include "zk4common/Zk4Lock.h"
#include "zk4common_export.h"

class CHWParamReceiver;

class ZK4COMMON_EXPORT CRcvLayout : public IZk4Lock {
public:
    static constexpr int kMaxRegions = 2048;
    static constexpr int kMaxCols = 256;
    static constexpr int kMaxRows = 256;
    static constexpr uint16_t kNone = 0xFFFF;

    explicit CRcvLayout(CHWParamReceiver* owner);
    // Copies everything but the owner: a copy has none until SetHWParamRcv
    // gives it one, and an assigned layout keeps its own.
    CRcvLayout(const CRcvLayout& other) = default;
    CRcvLayout& operator=(const CRcvLayout& other) = default;
    ~CRcvLayout() override;

    int Lock() override;
    void Unlock() override;
    int IsModified() const;
    void SetModified(int modified);
    CHWParamReceiver* GetHWParamReceiver() const { return m_owner.Get(); }
    void SetHWParamRcv(CHWParamReceiver* owner) { m_owner.Set(owner); }

    BOOL IsNeedCheckWidthHeight() const { return m_needCheckWidthHeight; }
    void SetIsNeedCheckWidthHeight(BOOL on) { m_needCheckWidthHeight = on; }
    bool IsSimpleStyle() const { return m_simpleStyle != 0; }
    uint16_t GetTotalCount() const { return uint16_t(m_regions.size()); }
    uint16_t GetColCount() const { return m_cols; }
    uint16_t GetRowCount() const { return m_rows; }

    // --- regions by index ---
    int GetRcvRegion(int n, SRcvRegionData& out) const;
    const SRcvRegionData* GetRcvRegion(int n) const;
    int SetRcvRegion(int n, const SRcvRegionData& record);
    // Stores a record as it stands, without keeping the grid's rows and
    // columns in step: the image reader restores whole layouts (HWParamFile.cpp).
    int SetRcvRegionRaw(int n, const SRcvRegionData& record);
    int GetRcvShowRect(int n, SRcvShowRect& out) const;
    bool IsRcvRegionSelected(int n) const;
    bool IsRcvRegionOutOffset(int n) const;
    bool IsInited(int n) const;
    bool IsNoUse(int n) const;
    int SetIsInited(int n, BOOL on);
    int SelectRcvRegion(int n, BOOL on);
    int SetRcvRegionWidth(int n, int width, BOOL whole);
    int SetRcvRegionHeight(int n, int height, BOOL whole);
    int SetRcvRegionStartX(int n, int x);
    int SetRcvRegionStartY(int n, int y);

    // --- the same by grid cell (grid style only) ---
    int GetRcvRegion(int col, int row, SRcvRegionData& out) const;
    const SRcvRegionData* GetRcvRegion(int col, int row) const;
    int GetRcvShowRect(int col, int row, SRcvShowRect& out) const;
    int SetRcvRegion(int col, int row, const SRcvRegionData& record);
    bool IsRcvRegionSelected(int col, int row) const;
    bool IsRcvRegionOutOffset(int col, int row) const;
    int SelectRcvRegion(int col, int row, BOOL on);
    bool IsInited(int col, int row) const;
    bool IsNoUse(int col, int row) const;
    int SetIsInited(int col, int row, BOOL on);
    int InitRcv(int col, int row, int width, int height);
    int SetRcvRegionWidth(int col, int row, int width, BOOL whole);
    int SetRcvRegionHeight(int col, int row, int height, BOOL whole);

    // --- offsets (grid style) ---
    int16_t GetXOffset() const { return m_simpleStyle ? m_xOffset : int16_t(0); }
    int16_t GetYOffset() const { return m_simpleStyle ? m_yOffset : int16_t(0); }
    void SetXOffset(int16_t x) {
        if (m_simpleStyle) m_xOffset = x;
    }
    void SetYOffset(int16_t y) {
        if (m_simpleStyle) m_yOffset = y;
    }

    // --- selection ---
    void SelectNone();
    void SelectAll();
    void SelectCol(int col);
    void SelectRow(int row);
    bool IsAllSelected() const;
    int GetSelectedCount() const;
    uint16_t GetFirstSelect() const;
    void SetLastSelColRow(int col, int row);
    void SetLastSelIndex(int n);
    void GetLastSelColRow(uint16_t& col, uint16_t& row) const {
        col = m_lastSelCol;
        row = m_lastSelRow;
    }
    uint16_t GetLastSelIndex() const { return m_lastSelIndex; }

    // --- counts and searches ---
    int GetValidCount() const;
    int GetNoUseCount() const;
    int GetOutOffsetCount() const;
    int GetValidMarkedCount() const;
    int GetMaxInitedIndex() const;
    int FindByCardIndex(int cardIndex) const;
    int GetValidRcvRegion(int k, SRcvRegionData& out) const;
    int GetValidRcvShowRect(int k, SRcvShowRect& out) const;
    int GetValidRcvMaxWidth() const;
    int GetValidRcvMaxHeight() const;
    // Bounding rectangle of every card; also clears every selection.
    RECT GetBound();

    // --- editing the selected cards ---
    int GetSelectedRcvRegionInfo(SRcvRegionEx& out) const;
    int SetSelectedRcvRegionInfo(const SRcvRegionEx& in, BOOL whole);

    // --- structure changes: 1 done, 0 refused ---
    int ChangeColRowCount(int cols, int rows);
    int AddCol();
    int AddRow();
    int InsertCol(int col);
    int InsertRow(int row);
    int RemoveCol(int col);
    int RemoveRow(int row);
    int RemoveCol();
    int RemoveRow();
    int ChangeTotalCount(int n);
    int Add();
    int Remove();
    int Insert(int i);
    int Remove(int i);
    void SetSimpleStyle(bool on);
    int InitRcv(int n, int width, int height);
    void ResetIndex();
    bool IsCardIndexSuccessive() const;
    void MakeCardIndexSuccessive();
    bool IsAllUninit() const;
    int GetRidOfVoidCard();
    int ReArraneByIndex();
    void RoundAreaByModuleSize(int moduleWidth, int moduleHeight);
    void ReCalSimpleTopLeft();

protected:
    void Reset();

private:
    bool InRange(int n) const { return n >= 0 && n < int(m_regions.size()); }
    int CellIndex(int col, int row) const;
    SRcvRegionData& At(int col, int row) { return m_regions[size_t(row) * m_cols + size_t(col)]; }

    CZk4OwnerLink<CHWParamReceiver> m_owner;
    BOOL m_needCheckWidthHeight = 0;
    uint8_t m_simpleStyle = 1;
    uint16_t m_cols = 0;
    uint16_t m_rows = 0;
    std::vector<SRcvRegionData> m_regions;
    int16_t m_xOffset = 0;
    int16_t m_yOffset = 0;
    uint16_t m_lastSelCol = kNone;
    uint16_t m_lastSelRow = kNone;
    uint16_t m_lastSelIndex = kNone;
};
