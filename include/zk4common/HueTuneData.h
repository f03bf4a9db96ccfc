// CHueTuneData: the model behind the coefficient grid of colour calibration.
// The screen is drawn as one cell per LED pixel, each cell a box of cell
// width x cell height window pixels labelled with one float; this class keeps
// the numbers and converts between window pixels and cells.
//
// Window pixels count from 1 inside the grid's area: pixel v of a cell size s
// lies in cell ceil(v / s) - 1, so v = s is still cell 0. Selections are cell
// rectangles with a 1-based start and an exclusive end; (2, 2, 1, 1) is none.
#pragma once

#include <cstdint>
#include <vector>

#include "lt/compat.h"
#include "zk4common_export.h"

class ZK4COMMON_EXPORT CHueTuneData {
public:
    uint32_t GetBackColor() const { return m_backColor; }
    void SetBackColor(uint32_t color) { m_backColor = color; }
    uint32_t GetLineColor() const { return m_lineColor; }
    void SetLineColor(uint32_t color) { m_lineColor = color; }
    int32_t GetScrnWidth() const { return m_scrnWidth; }
    void SetScrnWidth(int32_t cells) { m_scrnWidth = cells; }
    int32_t GetScrnHeight() const { return m_scrnHeight; }
    void SetScrnHeight(int32_t cells) { m_scrnHeight = cells; }
    int32_t GetCellWidth() const { return m_cellWidth; }
    void SetCellWidth(int32_t pixels) { m_cellWidth = pixels; }
    int32_t GetCellHeight() const { return m_cellHeight; }
    void SetCellHeight(int32_t pixels) { m_cellHeight = pixels; }
    int32_t GetStartX() const { return m_startX; }
    void SetStartX(int32_t cell) { m_startX = cell; }
    int32_t GetStartY() const { return m_startY; }
    void SetStartY(int32_t cell) { m_startY = cell; }
    RECT GetRectSel() const { return m_sel; }
    void SetRectSel(const RECT& sel) { m_sel = sel; }

    // Allocates zeroed cell values for the current screen size, dropping the
    // old ones. A negative or oversize screen allocates nothing.
    void Init();
    // Screen width x screen height values, cell (x, y) at x + y x screen
    // width; null before Init.
    float* GetColorDatas() { return m_values.empty() ? nullptr : m_values.data(); }
    // Cell (x, y) from 0; null outside the values allocated.
    float* GetCellDataEx(int32_t x, int32_t y);
    // The value under a window pixel, the first row and column of cells
    // being the grid's header; null outside, or while a cell size is 0.
    float* GetCellData(int32_t windowX, int32_t windowY);
    // The one-cell rectangle (start cell added) under a window pixel; empty
    // while a cell size is 0.
    RECT GetRectVirtual(int32_t windowX, int32_t windowY) const;
    // Cells to window pixels: x edges times cell width, y edges times cell height.
    RECT GetRectDraw(const RECT& cells) const;
    // The selection relative to the start cell for n visible columns and m
    // visible rows, clipped to 1 .. n + 2 and 1 .. m + 2; empty when outside.
    RECT GetRectSelRelative(int32_t n, int32_t m) const;

private:
    uint32_t m_backColor = 0xFFFF0000;
    uint32_t m_lineColor = 0xFF080808;
    int32_t m_scrnWidth = 0;
    int32_t m_scrnHeight = 0;
    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    RECT m_sel{2, 2, 1, 1};
    int32_t m_valuesWidth = 0;  // the screen width the values were made for
    std::vector<float> m_values;
};
