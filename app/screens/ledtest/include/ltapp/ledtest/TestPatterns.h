// The LED test patterns: the process-wide pattern values the parameter pages
// write, the pictures one per screen window the patterns are drawn into, and
// the pattern drawers. Drawers and values belong to the UI thread; a picture's
// lock serialises drawing with the thread that sends it.
#pragma once

#include <QRecursiveMutex>
#include <cstdint>
#include <memory>

#include "lt/compat.h"
#include "screensetup/IShowSource.h"
#include "zk4common/DIBBmpAndDC.h"

class QPainter;

namespace lt::ledtest {

// Colours written as COLORREF are 0x00BBGGRR.
struct STestPatternParams {
    // 0 red, 1 green, 2 blue, 3 white.
    int32_t grayColorKind = 0;
    int32_t grayLevel = 0;
    bool grayAutoIncrease = false;
    // Timer ticks between automatic steps: 21 - speed.
    int32_t grayStepInterval = 16;
    bool grayAlternateColors = false;

    COLORREF gridColors[4] = {};
    bool gridShowColor[4] = {};
    bool gridHorizontal = false, gridVertical = false, gridLeftDiagonal = false, gridRightDiagonal = false;
    int32_t gridSpeed = 0;
    int32_t gridSpacing = 0;

    // Red, green, blue, white.
    bool bandShow[4] = {};
    int32_t bandHeight = 64;
    int32_t bandLevelStart = 0;
    // 0..band height: the row offset at which the colour changes.
    int32_t bandPhase = 0;

    int32_t dotSpeed = 0;

    int32_t agingSpeed = 0;
    int32_t agingSpacing = 0;
    int32_t agingOffset = 0;
    int32_t agingColorPhase = 0;
};

STestPatternParams& TestPatternParams();

// Windows virtual-key codes the screen windows pass on.
inline constexpr int32_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

// One top-down 32-bit picture with its painter, locked while drawn or copied.
class CTestShowSource : public IShowSource {
public:
    CTestShowSource(int32_t width, int32_t height) : m_width(width), m_height(height) {}
    ~CTestShowSource() override;

    // A cleared picture of the size given at construction; false when it
    // cannot be made (the source then has no pixels).
    bool Create();
    void Release();

    // Only between LockFrame and UnlockFrame.
    QPainter* GetDC() const { return m_dib.GetDC(); }
    uint32_t* GetPixels() const { return reinterpret_cast<uint32_t*>(m_dib.GetBmpBits()); }

    HRESULT CreateFrame(int32_t width, int32_t height) override;
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    HRESULT LockFrame(const uint8_t** pixels) override;
    HRESULT UnlockFrame() override;
    int32_t GetShowState() override;
    HRESULT FillRect(uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) override;
    HRESULT DrawPicture(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    QRecursiveMutex m_lock;
    CDIBBmpAndDC m_dib;
    int32_t m_width;
    int32_t m_height;
    bool m_ready = false;
};

// Test types as the dialog's tree numbers them.
enum class ETestType : int32_t { Gray = 2, Grid = 3, Band = 4, DotGrid = 5, AgingLine = 9 };

class CShowDrawer {
public:
    virtual ~CShowDrawer() = default;
    // Pixels are width x height 0xAARRGGBB values, the painter draws into
    // them; screen is the picture's index among the screen windows.
    virtual void Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
                      int32_t screen) = 0;
    virtual void OnKeyDown(int32_t /*keyLow*/, int32_t /*keyHigh*/, uint32_t /*flags*/) {}
    virtual void OnMouseMove(uint32_t /*flags*/, int32_t /*x*/, int32_t /*y*/) {}
};

// Null for a type without a pattern.
std::unique_ptr<CShowDrawer> CreateShowDrawer(int32_t type);

class CDrawerGray : public CShowDrawer {
public:
    void Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
              int32_t screen) override;
    void OnKeyDown(int32_t keyLow, int32_t keyHigh, uint32_t flags) override;

private:
    COLORREF m_lastFill = 0;
};

class CDrawerGrid : public CShowDrawer {
public:
    void Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
              int32_t screen) override;

private:
    uint32_t m_counter = 0;
    uint32_t m_current = 0xFFFF0000;
};

class CDrawerBand : public CShowDrawer {
public:
    void Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
              int32_t screen) override;
    void OnKeyDown(int32_t keyLow, int32_t keyHigh, uint32_t flags) override;
    int32_t StartColor() const { return m_startColor; }

private:
    int32_t m_startColor = 0;
    bool m_vertical = false;
    bool m_down = false;
};

class CDrawerDotGrid : public CShowDrawer {
public:
    void Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
              int32_t screen) override;

private:
    uint32_t m_lastToggle = 0;
    bool m_phase = false;
};

class CDrawerAgingLine : public CShowDrawer {
public:
    void Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
              int32_t screen) override;

private:
    bool m_paused = false;
};

}  // namespace lt::ledtest
