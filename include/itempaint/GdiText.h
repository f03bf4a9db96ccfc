// Text as the item renderers draw it: one LOGFONTW -> QFont mapping, one
// DT_* -> Qt flags mapping, and single-line text measured and drawn with an
// extra spacing after every character (the character extra of the items'
// WordSpacing). Every renderer that draws item text goes through these, so a
// font looks the same in every kind.
#pragma once

#include <cstdint>

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "itempaint_export.h"
#include "lt/compat.h"

class QPainter;

// The text-drawing flags of the stored items and table cells.
enum : uint32_t {
    LT_DT_TOP = 0x0000,
    LT_DT_LEFT = 0x0000,
    LT_DT_CENTER = 0x0001,
    LT_DT_RIGHT = 0x0002,
    LT_DT_VCENTER = 0x0004,
    LT_DT_BOTTOM = 0x0008,
    LT_DT_WORDBREAK = 0x0010,
    LT_DT_SINGLELINE = 0x0020,
    LT_DT_EXPANDTABS = 0x0040,
    LT_DT_NOCLIP = 0x0100,
    LT_DT_CALCRECT = 0x0400,
    LT_DT_NOPREFIX = 0x0800,
    LT_DT_EDITCONTROL = 0x2000,
    LT_DT_END_ELLIPSIS = 0x8000,
};

// The font of a LOGFONTW. The height keeps GDI's sign rule: negative is the
// character height (the em, in pixels), positive the cell height (ascent plus
// descent), 0 a 12-pixel em. Weight 0 is normal; italic, underline, strike-out
// and the face name as stored (an empty or unknown face falls back to the
// system's sans font); lfQuality 3 (non-antialiased) draws without
// antialiasing. Kerning is off so that advances add up as in GDI.
ITEMPAINT_EXPORT QFont LogFontToQFont(const LOGFONTW& font);

// Qt alignment and text flags of DT_* flags. As with DrawText, the vertical
// alignment (DT_VCENTER, DT_BOTTOM) applies only with DT_SINGLELINE; "&" shows
// as a mnemonic unless DT_NOPREFIX is given.
ITEMPAINT_EXPORT int DrawTextFlagsToQt(uint32_t dtFlags);

// Width and height of one line of text with charExtra pixels after every
// character (the height is the font's ascent plus descent, also for an empty
// text; the width is 0 for an empty text).
ITEMPAINT_EXPORT QSize GdiTextExtent(const QFont& font, const QString& text, int32_t charExtra);

// Draws one line with its cell's top-left corner at (x, y), charExtra pixels
// after every character, in colour, on a transparent background.
ITEMPAINT_EXPORT void GdiTextOut(QPainter& painter, int32_t x, int32_t y, const QString& text,
                                 const QFont& font, int32_t charExtra, const QColor& colour);

// A device colour 0x00BBGGRR as an opaque QColor.
ITEMPAINT_EXPORT QColor ColorFromColorRef(COLORREF colour);
// An item colour 0xAARRGGBB as an opaque QColor (alpha dropped, as GDI does).
ITEMPAINT_EXPORT QColor ColorFromItemArgb(uint32_t argb);
