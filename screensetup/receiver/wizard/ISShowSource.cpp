/*
 * Holds a frame of 32-bit pixels and a route table with one entry per point of a module.
 * SetFrameSize sizes the frame and InitRoute sets up the table; both must have succeeded before a
 * route step can show. ConfirmRouteStep, BackRouteStep and BlinkRouteStep then change the entries
 * around m_step and call RenderRoute, which rewrites the whole frame from the table. A reader
 * brackets its use of the pixels with LockFrame and UnlockFrame.
 */
#include "ISShowSource.h"

#include <algorithm>
#include <new>

#include "Openers.h"
#include "Zk4ScreenSetup.h"

namespace lt::screensetup {

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}  // namespace

HRESULT CISShowSource::CreateFrame(int32_t, int32_t) {
    return lt::E_NOIMPLEMENT;
}

HRESULT CISShowSource::FillRect(uint32_t, int32_t, int32_t, int32_t, int32_t) {
    return lt::E_NOIMPLEMENT;
}

HRESULT CISShowSource::DrawPicture(int32_t, int32_t, int32_t, int32_t) {
    return lt::E_NOIMPLEMENT;
}

// On S_OK the lock stays held, even when the frame is empty and the pointer null, so UnlockFrame
// must follow on the same thread. A null argument is refused before locking and needs no unlock.
// The pointer holds until the unlock, because another thread cannot swap the frame before then.
HRESULT CISShowSource::LockFrame(const uint8_t** pixels) {
    if (!pixels) return lt::E_PARAM;
    m_lock.lock();
    *pixels = m_frame.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_frame.data());
    return S_OK;
}

HRESULT CISShowSource::UnlockFrame() {
    m_lock.unlock();
    return S_OK;
}

HRESULT CISShowSource::SetFrameSize(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return lt::E_PARAM;
    // The host hands on width x height x 4 bytes as a 32-bit count.
    const int64_t count = int64_t(width) * int64_t(height);
    if (count * 4 > int64_t(UINT32_MAX)) return E_OUTOFMEMORY;
    // Built outside the lock and swapped in, so a failed allocation leaves the old frame alone and
    // a reader waits only for the swap. The old pixels are freed after the guard has gone, as this
    // vector was declared before it.
    std::vector<uint32_t> frame;
    try {
        frame.assign(size_t(count), 0u);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    Guard hold(m_lock);
    m_frame.swap(frame);
    m_width = width;
    m_height = height;
    return S_OK;
}

void CISShowSource::FillFrame(uint32_t value) {
    Guard hold(m_lock);
    std::fill(m_frame.begin(), m_frame.end(), value);
}

// Redraws nothing: the new direction shows at the next RenderRoute.
void CISShowSource::SetTransform(int32_t transform) {
    Guard hold(m_lock);
    m_transform = transform;
}

HRESULT CISShowSource::InitRoute(int32_t scanCount, int32_t rows, int32_t columns) {
    // A module with fewer points than scan lines has no point per scan line,
    // and every later figure divides by that.
    if (scanCount <= 0 || rows <= 0 || columns <= 0) return lt::E_PARAM;
    const int64_t points = int64_t(rows) * columns;
    if (points < scanCount || points > INT32_MAX) return lt::E_PARAM;
    std::vector<int32_t> table;
    try {
        table.assign(size_t(points), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    Guard hold(m_lock);
    std::fill(m_frame.begin(), m_frame.end(), 0u);
    m_table.swap(table);
    m_scanCount = scanCount;
    m_rows = rows;
    m_columns = columns;
    // For example, 8 rows x 16 columns in 4 scan lines are 128 points, 32 per scan line. That
    // gives 4 + 32 - 1 = 35 steps: 32 single points, which together light the first block, then
    // one step for each of the other 3 blocks.
    m_perScan = int32_t(points / scanCount);
    m_stepCount = int32_t(points / m_perScan) + m_perScan - 1;
    m_step = 0;
    return S_OK;
}

void CISShowSource::ResetRoute() {
    Guard hold(m_lock);
    std::fill(m_frame.begin(), m_frame.end(), 0u);
    std::fill(m_table.begin(), m_table.end(), 0);
    m_step = 0;
}

HRESULT CISShowSource::ConfirmRouteStep() {
    Guard hold(m_lock);
    if (m_step >= m_stepCount) return E_FAIL;
    const int64_t size = int64_t(m_table.size());
    if (m_step < m_perScan) {
        // RenderRoute casts the entry to unsigned, so -1 becomes 0xFFFFFFFF, a pixel with all bits
        // set.
        m_table[size_t(m_step)] = -1;
    } else {
        const int64_t start = int64_t(m_step - m_perScan + 1) * m_perScan;
        if (start <= size - m_perScan) std::fill_n(m_table.begin() + start, m_perScan, -1);
    }
    RenderRoute();
    ++m_step;
    return S_OK;
}

HRESULT CISShowSource::BackRouteStep() {
    Guard hold(m_lock);
    // m_step equals m_stepCount once the last step is confirmed, and going back from there must
    // still work.
    if (m_step > m_stepCount) return E_FAIL;
    const int64_t size = int64_t(m_table.size());
    if (m_step < m_perScan) {
        if (m_step < size) m_table[size_t(m_step)] = 0;
    } else {
        // The block that the previous step lit: with 32 points per scan line and m_step 34 this is
        // 64, the same start ConfirmRouteStep worked out at step 33.
        const int64_t start = int64_t(m_step - m_perScan) * m_perScan;
        // The first block step darkens no block: the single points stay.
        if (start >= m_perScan && start <= size - m_perScan)
            std::fill_n(m_table.begin() + start, m_perScan, 0);
    }
    RenderRoute();
    if (m_step > 0) --m_step;
    return S_OK;
}

void CISShowSource::BlinkRouteStep(bool on) {
    Guard hold(m_lock);
    if (m_step >= m_stepCount) return;
    // In the block steps only the first point of the block blinks. ConfirmRouteStep later fills
    // the entire block, so it does not matter in which phase the blinking stopped.
    const int64_t index = m_step < m_perScan ? m_step : int64_t(m_step - m_perScan + 1) * m_perScan;
    if (index < int64_t(m_table.size())) m_table[size_t(index)] = on ? -1 : 0;
    RenderRoute();
}

void CISShowSource::RenderRoute() {
    const int32_t w = m_columns, h = m_rows;
    if (w <= 0 || h <= 0 || m_table.size() != size_t(w) * size_t(h)) return;
    std::vector<uint32_t> module(m_table.size(), 0u);
    for (int32_t i = 0; i < w * h; ++i) {
        const uint32_t v = uint32_t(m_table[size_t(i)]);
        const int32_t row = i / w, column = i % w;
        const int32_t q = i / h, r = i % h;
        // The table is in route order and the module in rows. With w 16 and h 8, entry 9 goes to
        // row 0, column 6 in case 1, to row 6, column 1 in case 2 and to row 1, column 14 in case
        // 3. Cases 2 and 3 run along the columns, h entries to each.
        switch (m_transform) {
            case 1:
                module[size_t(row * w + (w - 1 - column))] = v;
                break;
            case 2:
                module[size_t((h - 1 - r) * w + q)] = v;
                break;
            case 3:
                module[size_t(r * w + (w - 1 - q))] = v;
                break;
            default:
                module[size_t(i)] = v;
                break;
        }
    }
    const int32_t width = m_width, height = m_height;
    for (int32_t top = 0; top < height; top += h) {
        // The last tiles are cut at the frame's edge: a frame 40 wide with modules of 16 gets
        // tiles at 0, 16 and 32, the last one 8 columns wide.
        const int32_t rows = std::min(h, height - top);
        for (int32_t left = 0; left < width; left += w) {
            const int32_t columns = std::min(w, width - left);
            for (int32_t y = 0; y < rows; ++y)
                std::copy_n(module.begin() + int64_t(y) * w, columns,
                            m_frame.begin() + (int64_t(top) + y) * width + left);
        }
    }
}

int32_t CISShowSource::Step() const {
    Guard hold(m_lock);
    return m_step;
}

int32_t CISShowSource::StepCount() const {
    Guard hold(m_lock);
    return m_stepCount;
}

int32_t CISShowSource::PointsPerScan() const {
    Guard hold(m_lock);
    return m_perScan;
}

std::vector<int32_t> CISShowSource::Table() const {
    Guard hold(m_lock);
    return m_table;
}

std::vector<uint32_t> CISShowSource::Frame() const {
    Guard hold(m_lock);
    return m_frame;
}

CISShowSource& WizardShowSource() {
    CZk4ScreenSetup& entry = Entry();
    if (!entry.ShowSource()) entry.SetShowSource(std::make_unique<CISShowSource>());
    // The cast relies on the entry's source being a CISShowSource, as the one installed above is.
    return static_cast<CISShowSource&>(*entry.ShowSource());
}

namespace {
// Registers the opener while the library's statics are initialised; the source itself is not made
// until the opener is called.
[[maybe_unused]] const bool g_opener = [] {
    Openers().showSource = [] { return static_cast<IShowSource*>(&WizardShowSource()); };
    return true;
}();
}  // namespace

}  // namespace lt::screensetup
