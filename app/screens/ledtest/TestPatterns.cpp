/*
 * Draws the LED test patterns into 32-bit pixels, one drawer class for each pattern, chosen by
 * CreateShowDrawer. Settings such as colours, spacing and offsets live in one shared
 * STestPatternParams, which the key handlers change and the next Draw reads, while each drawer
 * keeps its own progress between calls. Some patterns paint through the QPainter and others write
 * the pixels directly, so both must belong to the same picture. Grid and band move on to another
 * colour only for screen 0, so a round over several screens has to begin with it.
 */
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "ltapp/ledtest/TestPatterns.h"
#include "ltplatform/clock/SettableClock.h"

namespace lt::ledtest {

namespace {

bool Drawable(const QPainter* dc, const uint32_t* pixels, int32_t width, int32_t height) {
    return dc && pixels && width > 0 && height > 0;
}

// Rows lie without gaps, 4 bytes a pixel. Each factor is widened before the product, so a large
// picture does not overflow 32 bits.
void Clear(uint32_t* pixels, int32_t width, int32_t height) {
    std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
}

QColor FromColorRef(COLORREF c) {
    return QColor(LtRValue(c), LtGValue(c), LtBValue(c));
}

// A COLORREF has red in its lowest byte, the pixel has it in bits 16 to 23: pure red 0x000000FF
// becomes 0xFFFF0000.
uint32_t OpaquePixel(COLORREF c) {
    return 0xFF000000u | uint32_t(LtRValue(c)) << 16 | uint32_t(LtGValue(c)) << 8 | LtBValue(c);
}

int32_t NextColor(int32_t i) {
    return i == 3 ? 0 : i + 1;
}
int32_t PrevColor(int32_t i) {
    return i == 0 ? 3 : i - 1;
}

}  // namespace

// Made on first use and returned by reference, so a change made by one caller is seen by the
// others.
STestPatternParams& TestPatternParams() {
    static STestPatternParams params;
    return params;
}

// An unknown type gives null, which the caller must check before drawing.
std::unique_ptr<CShowDrawer> CreateShowDrawer(int32_t type) {
    switch (ETestType(type)) {
        case ETestType::Gray:
            return std::make_unique<CDrawerGray>();
        case ETestType::Grid:
            return std::make_unique<CDrawerGrid>();
        case ETestType::Band:
            return std::make_unique<CDrawerBand>();
        case ETestType::DotGrid:
            return std::make_unique<CDrawerDotGrid>();
        case ETestType::AgingLine:
            return std::make_unique<CDrawerAgingLine>();
    }
    return nullptr;
}

// Fills the picture with one level of red, green, blue or white and writes the level in the
// middle. An unknown colour kind gives black without a label.
void CDrawerGray::Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height, int32_t) {
    if (!Drawable(dc, pixels, width, height)) return;
    const STestPatternParams& p = TestPatternParams();
    const int32_t level = p.grayLevel & 0xFF;
    COLORREF colour = 0;
    QString text;
    switch (p.grayColorKind) {
        case 0:
            colour = LtRgb(uint8_t(level), 0, 0);
            text = QStringLiteral("R(%1)").arg(level);
            break;
        case 1:
            colour = LtRgb(0, uint8_t(level), 0);
            text = QStringLiteral("G(%1)").arg(level);
            break;
        case 2:
            colour = LtRgb(0, 0, uint8_t(level));
            text = QStringLiteral("B(%1)").arg(level);
            break;
        case 3:
            // The factor copies the level into all three channels: 0x80 becomes 0x808080.
            colour = COLORREF(level) * 0x010101u;
            text = QStringLiteral("White(%1)").arg(level);
            break;
        default:
            break;
    }
    // Without redraw, an unchanged colour leaves the picture and its label as they are.
    if (colour == m_lastFill && !redraw) return;
    dc->fillRect(0, 0, width, height, FromColorRef(colour));
    m_lastFill = colour;
    if (text.isEmpty()) return;
    // A fixed pixel size keeps the label readable on small walls.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(16);
    dc->save();
    dc->setFont(font);
    // The label turns black from level 128 on, to stand out from the brighter fill.
    dc->setPen(level >= 128 ? Qt::black : Qt::white);
    dc->drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextSingleLine, text);
    dc->restore();
}

void CDrawerGray::OnKeyDown(int32_t keyLow, int32_t, uint32_t) {
    STestPatternParams& p = TestPatternParams();
    if (p.grayAutoIncrease) return;
    // The mask makes the level run in a circle: 255 + 1 gives 0, and 0 - 1 gives 255.
    if (keyLow == kVkUp)
        p.grayLevel = (p.grayLevel + 1) & 0xFF;
    else if (keyLow == kVkDown)
        p.grayLevel = (p.grayLevel - 1) & 0xFF;
}

// Draws lines every gridSpacing pixels, shifted by the call counter. The colour changes only on
// redraw; otherwise m_current is kept.
void CDrawerGrid::Draw(bool redraw, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height,
                       int32_t screen) {
    if (!Drawable(dc, pixels, width, height)) return;
    const STestPatternParams& p = TestPatternParams();
    const int32_t s = p.gridSpacing;
    if (s <= 0) return;
    Clear(pixels, width, height);
    // The chosen colours are packed to the front, so the steps below never meet one that is
    // switched off.
    uint32_t shown[4];
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (p.gridShowColor[i]) shown[count++] = OpaquePixel(p.gridColors[i]);
    }
    if (count == 0) {
        ++m_counter;
        return;
    }
    if (redraw) {
        if (count == 1) {
            m_current = shown[0];
        } else if (screen == 0 && count == 2) {
            m_current = m_current == shown[1] ? shown[0] : shown[1];
        } else if (screen == 0) {
            // The last colour, or one no longer chosen, leads back to the first; find then returns
            // the end, which the comparison also covers.
            const auto* at = std::find(shown, shown + count, m_current);
            m_current = at >= shown + count - 1 ? shown[0] : at[1];
        }
    }
    // The shift runs from 0 to s - 1: with spacing 8 and counter 10 it is 2.
    const int32_t k = int32_t(m_counter % uint32_t(s));
    auto setRowColumns = [&](int32_t y, int32_t first) {
        uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int32_t x = first; x < width; x += s) row[x] = m_current;
    };
    // With spacing 8 and shift 2 the rows start at x = 2, 1, 0, 7, so the lines run down to the
    // left.
    if (p.gridLeftDiagonal) {
        for (int32_t y = 0, d = k; y < height; ++y, d = d == 0 ? s - 1 : d - 1) setRowColumns(y, d);
    }
    // The same values start the rows at 5, 6, 7, 0, so these lines run down to the right.
    if (p.gridRightDiagonal) {
        for (int32_t y = 0, d = s - k - 1; y < height; ++y, d = (d + 1) % s) setRowColumns(y, d);
    }
    if (p.gridVertical) {
        for (int32_t y = 0; y < height; ++y) setRowColumns(y, k);
    }
    if (p.gridHorizontal) {
        for (int32_t y = k; y < height; y += s)
            std::fill_n(pixels + size_t(y) * size_t(width), width, m_current);
    }
    ++m_counter;
}

void CDrawerBand::Draw(bool, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height, int32_t screen) {
    if (!Drawable(dc, pixels, width, height)) return;
    const STestPatternParams& p = TestPatternParams();
    Clear(pixels, width, height);
    const bool* show = p.bandShow;
    const int32_t s = p.bandHeight;
    // At least one colour must be on, or the loops that skip hidden colours would never end. The
    // height must be positive because it is a divisor.
    if (!(show[0] || show[1] || show[2] || show[3]) || s <= 0) return;
    const int32_t phase = p.bandPhase;
    if (screen == 0) {
        if (m_vertical && m_down) {
            // Moving down, phase 0 adds a one-row band at the top. It takes the previous visible
            // colour, so the bands below keep theirs.
            if (phase % s == 0) {
                m_startColor = PrevColor(m_startColor);
                while (!show[m_startColor]) m_startColor = PrevColor(m_startColor);
            }
        } else if (!m_vertical && phase > 0 && phase % s == 0) {
            m_startColor = NextColor(m_startColor);
            while (!show[m_startColor]) m_startColor = NextColor(m_startColor);
        }
    }
    // Multiplying puts the level into red, green, blue or all three: 0x80 * 0x000100 is 0x8000.
    static constexpr uint32_t kUnit[4] = {0x010000, 0x000100, 0x000001, 0x010101};
    int32_t c = m_startColor;
    for (int32_t y = 0; y < height; ++y) {
        while (!show[c]) c = NextColor(c);
        uint32_t* row = pixels + size_t(y) * size_t(width);
        // The level grows by one per column and wraps: from a start of 250, column 6 is 0 again.
        for (int32_t x = 0; x < width; ++x) row[x] = uint32_t((p.bandLevelStart + x) & 0xFF) * kUnit[c];
        const int32_t q = y / s, r = y % s;
        // The colour changes after the row whose remainder equals the phase. With height 8 and
        // phase 3 the first band covers rows 0 to 3, the next 4 to 11. No remainder reaches 8, so
        // phase 8 has its own test and changes after row 8.
        if (r == phase || (phase == s && q > 0 && r == 0)) c = NextColor(c);
    }
}

void CDrawerBand::OnKeyDown(int32_t keyLow, int32_t, uint32_t) {
    STestPatternParams& p = TestPatternParams();
    // A negative height counts as 0, so the phase cannot become negative.
    const int32_t s = std::max(p.bandHeight, 0);
    switch (keyLow) {
        case kVkLeft:
            m_vertical = false;
            p.bandLevelStart = (p.bandLevelStart + 1) & 0xFF;
            break;
        case kVkRight:
            m_vertical = false;
            p.bandLevelStart = (p.bandLevelStart - 1) & 0xFF;
            break;
        case kVkUp:
            m_vertical = true;
            m_down = false;
            // Up counts from 0 to s and down again, so the phase covers 0 to s; Down stays within
            // 0 to s - 1.
            p.bandPhase = p.bandPhase <= 0 ? s : p.bandPhase - 1;
            break;
        case kVkDown:
            m_vertical = true;
            m_down = true;
            p.bandPhase = p.bandPhase >= s - 1 ? 0 : p.bandPhase + 1;
            break;
        default:
            break;
    }
}

// Draws a checkerboard of single white pixels. Row parity and phase decide whether a row starts at
// x = 0 or 1.
void CDrawerDotGrid::Draw(bool, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height, int32_t) {
    if (!Drawable(dc, pixels, width, height)) return;
    Clear(pixels, width, height);
    const int32_t differ = m_phase ? 0 : 1;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int32_t x = ((y & 1) ^ differ); x < width; x += 2) row[x] = 0xFFFFFFFF;
    }
    const uint32_t now = lt::Tick();
    // The flip comes after drawing, so it shows at the next Draw.
    if (now - m_lastToggle >= 500) {
        m_lastToggle = now;
        m_phase = !m_phase;
    }
}

void CDrawerAgingLine::Draw(bool, QPainter* dc, uint32_t* pixels, int32_t width, int32_t height, int32_t) {
    if (!Drawable(dc, pixels, width, height)) return;
    STestPatternParams& p = TestPatternParams();
    const int32_t s = p.agingSpacing;
    if (s <= 0) return;
    Clear(pixels, width, height);
    // Indexed by n mod 4, so the diagonal repeats red, green, blue, white.
    static const QColor kPens[4] = {Qt::white, Qt::red, Qt::green, Qt::blue};
    const int32_t o = p.agingOffset;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    // The line joins (at, 0) and (0, at). The double modulo keeps the index in range for negative
    // n: -1 gives 3, blue.
    auto line = [&](int64_t n) {
        const int32_t at = int32_t(o + n * s);
        dc->setPen(QPen(kPens[((n % 4) + 4) % 4], 1));
        dc->drawLine(at, 0, 0, at);
    };
    const int64_t reach = 4 * int64_t(std::min(width, height));
    for (int64_t n = 1; n * s < reach; ++n) line(n);
    // Goes on from the offset towards the corner: offset 25 and spacing 10 give lines at 25, 15
    // and 5, and -5 ends the loop.
    for (int64_t n = 0; o + n * s > 0; --n) line(n);
    dc->restore();
    // The offset moves one pixel per Draw and restarts past the width: at width 64 it goes from 64
    // to 0.
    if (!m_paused && ++p.agingOffset > width) p.agingOffset = 0;
}

}  // namespace lt::ledtest
