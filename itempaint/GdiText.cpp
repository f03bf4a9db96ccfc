// GDI-style text over QPainter, shared by every renderer that draws item text.
#include "itempaint/GdiText.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultEm = 12;
constexpr uint8_t kNonAntialiasedQuality = 3;

// Counts characters, not UTF-16 units: a letter and an emoji are three units but two characters. A
// lone surrogate counts as one.
int32_t CharacterCount(const QString& text) {
    // The extra goes after every character; a surrogate pair is one character.
    int32_t n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

}  // namespace

QFont LogFontToQFont(const LOGFONTW& lf) {
    QFont font;
    size_t len = 0;
    while (len < 32 && lf.lfFaceName[len]) ++len;
    // The name may fill all 32 units without a terminating zero; an empty one leaves Qt's default
    // family.
    if (len) font.setFamily(QString::fromUtf16(lf.lfFaceName, qsizetype(len)));
    font.setKerning(false);
    font.setStyleStrategy(lf.lfQuality == kNonAntialiasedQuality ? QFont::NoAntialias : QFont::PreferDefault);
    // Weight 0 means "don't care" in GDI and becomes normal, 400; the clamp keeps to the range
    // QFont accepts.
    font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? 400 : lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // A negative height is the em size itself: -16 gives 16 pixels.
    if (lf.lfHeight < 0) {
        font.setPixelSize(std::max(1, -lf.lfHeight));
    } else if (lf.lfHeight == 0) {
        font.setPixelSize(kDefaultEm);
    } else {
        // A cell height: the em that gives this ascent plus descent.
        QFont probe(font);
        // Measured large so that rounding matters little: if the cell is 300 at 256 pixels, a
        // height of 20 gives 20 * 256 / 300, rounded to 17.
        probe.setPixelSize(256);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        const int em = cell > 0 ? int(std::lround(lf.lfHeight * 256.0 / cell)) : lf.lfHeight;
        font.setPixelSize(std::max(1, em));
    }
    return font;
}

int DrawTextFlagsToQt(uint32_t dt) {
    int flags = 0;
    // Centre wins when both centre and right are set.
    if (dt & LT_DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (dt & LT_DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (dt & LT_DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        // Vertical centring and bottom alignment count for single-line text only, as in GDI; other
        // text starts at the top.
        if (dt & LT_DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (dt & LT_DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (dt & LT_DT_WORDBREAK) flags |= Qt::TextWordWrap;
    }
    if (dt & LT_DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
    if (dt & LT_DT_NOCLIP) flags |= Qt::TextDontClip;
    // Prefixes are on unless switched off: "A&B" then shows an underlined B and no ampersand.
    if (!(dt & LT_DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    return flags;
}

QSize GdiTextExtent(const QFont& font, const QString& text, int32_t charExtra) {
    QFont plain(font);
    // Clears any spacing already in the font, which would otherwise be counted along with
    // charExtra.
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QFontMetrics fm(plain);
    const int height = fm.ascent() + fm.descent();
    if (text.isEmpty()) return QSize(0, height);
    // The last character gets the extra too: three characters 30 wide with an extra of 2 measure
    // 36. The sum is 64-bit, and a strongly negative extra ends at 0.
    const int64_t width = int64_t(fm.horizontalAdvance(text)) + int64_t(charExtra) * CharacterCount(text);
    return QSize(int(std::clamp<int64_t>(width, 0, INT32_MAX)), height);
}

void GdiTextOut(QPainter& painter, int32_t x, int32_t y, const QString& text, const QFont& font,
                int32_t charExtra, const QColor& colour) {
    if (text.isEmpty()) return;
    QFont spaced(font);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
    const QFontMetrics fm(spaced);
    painter.save();
    painter.setFont(spaced);
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    // The caller's y is the top of the text, Qt's is the baseline: y 10 with an ascent of 12 draws
    // at 22.
    painter.drawText(QPoint(x, y + fm.ascent()), text);
    painter.restore();
}

QColor ColorFromColorRef(COLORREF c) {
    return QColor(LtRValue(c), LtGValue(c), LtBValue(c));
}

// The alpha byte is dropped; the colour is opaque.
QColor ColorFromItemArgb(uint32_t argb) {
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
}
