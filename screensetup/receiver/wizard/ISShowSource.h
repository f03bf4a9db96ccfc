// The smart-setting wizard's picture source: whole-frame colours for the
// observation steps and, for the route step, one module's lit points
// turned by the line direction and tiled over the frame.
//
// Two threads: the host's output thread pulls frames (LockFrame, GetWidth,
// GetHeight, UnlockFrame); the interface thread draws. Every drawing
// operation holds the lock for its whole run, so a pulled frame is never
// half drawn; the lock is re-entrant and LockFrame keeps it until
// UnlockFrame. The entry owns the one source (WizardShowSource).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "screensetup/IShowSource.h"

namespace lt::screensetup {

class CISShowSource final : public IShowSource {
public:
    CISShowSource() = default;
    ~CISShowSource() override = default;
    CISShowSource(const CISShowSource&) = delete;
    CISShowSource& operator=(const CISShowSource&) = delete;

    // The wizard sizes the frame itself: 0xE0830004.
    HRESULT CreateFrame(int32_t width, int32_t height) override;
    int32_t GetWidth() override { return m_width.load(); }
    int32_t GetHeight() override { return m_height.load(); }
    // Null before the first SetFrameSize.
    HRESULT LockFrame(const uint8_t** pixels) override;
    HRESULT UnlockFrame() override;
    int32_t GetShowState() override { return m_showState.load(); }
    HRESULT FillRect(uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) override;
    HRESULT DrawPicture(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // A new frame of width x height, all 0. 0xE0830002 for a negative side,
    // E_OUTOFMEMORY when it cannot be had; the old frame stays then.
    HRESULT SetFrameSize(int32_t width, int32_t height);
    void FillFrame(uint32_t value);
    void SetShowState(int32_t state) { m_showState.store(state); }
    // The module's line direction 0-3, used by RenderRoute.
    void SetTransform(int32_t transform);

    // The route of one module of rows x columns in scanCount scan lines:
    // frame and table cleared, step 0. 0xE0830002 and nothing changed for a
    // count or a side of 0 or less or a module with fewer points than scan
    // lines; E_OUTOFMEMORY for a table that cannot be had.
    HRESULT InitRoute(int32_t scanCount, int32_t rows, int32_t columns);
    void ResetRoute();
    // One more point (the first PointsPerScan steps) or one more scan line
    // lit; E_FAIL and nothing changed past the last step.
    HRESULT ConfirmRouteStep();
    // The last step darkened and undone; E_FAIL beyond the step count.
    HRESULT BackRouteStep();
    // The current step's point lit (on) or dark, for blinking.
    void BlinkRouteStep(bool on);
    // The table turned and tiled into the frame; the caller holds the lock.
    void RenderRoute();

    // The route's figures and the table, for the route step and tests.
    int32_t Step() const;
    int32_t StepCount() const;
    int32_t PointsPerScan() const;
    std::vector<int32_t> Table() const;
    // A copy of the frame as it stands.
    std::vector<uint32_t> Frame() const;

private:
    // A lock the thread sanitizer sees (Qt's own is not instrumented).
    mutable std::recursive_mutex m_lock;
    std::atomic<int32_t> m_width{0};
    std::atomic<int32_t> m_height{0};
    std::vector<uint32_t> m_frame;
    std::vector<int32_t> m_table;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_scanCount = 0;
    int32_t m_perScan = 0;
    int32_t m_stepCount = 0;
    int32_t m_step = 0;
    std::atomic<int32_t> m_showState{0};
    int32_t m_transform = 0;
};

// The entry's source, made at first use; the host gets it from slot 2.
CISShowSource& WizardShowSource();

}  // namespace lt::screensetup
