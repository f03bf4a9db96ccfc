// The text machinery shared by the text renderers and the page generators:
// the readers of a text item's content, the rich-text page writer and the
// dot-matrix font drawer.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

#include "itempaint_export.h"
#include "lt/compat.h"
#include "lt/hresult.h"

class QImage;
class IProgressWatcher;
struct ISingleLineText;
struct IMultiLineText;

// The text of a single-line item: its text file's lines run together (any
// encoding the text-file class detects; the path resolved against basePath)
// when IsFromFile is set, else Text. 0xE0830002 for a null item, 0xE083000F
// when the file cannot be opened.
ITEMPAINT_EXPORT HRESULT GetSingleLineText(ISingleLineText* item, QString& text, const QString& basePath);

// The content of a multi-line item as RTF: a rich-text file (SourceType 1)
// unchanged; a plain-text file (0, lines joined by "\n") or Text (2) set in
// the item's LogFont and TextColor. 0xE0830002 for a null item, 0xE0830008
// when a file cannot be opened.
ITEMPAINT_EXPORT HRESULT GetMultiLineRtf(IMultiLineText* item, const QString& basePath, QByteArray& rtf);

// Lays the rich text out in pages of width x height (a 2-pixel inset), fills
// each with backColor (0xAARRGGBB), centres its content vertically when
// centre is set, makes black transparent and everything else opaque, and
// writes the page-picture cache with the multi-line parameter words
// (backColor, centre). 0xE083000D for a height below 1 (0xE0830002 for a
// width below 1), 0xE0830010 when the page cannot be made, 0xE0830007 when
// the file cannot be written. An empty text gives 0 pages.
ITEMPAINT_EXPORT HRESULT WriteMultiLineTextPages(uint32_t backColor, const QByteArray& rtf,
                                                 const QString& fingerprint, IProgressWatcher* watcher,
                                                 int32_t width, int32_t height, int32_t centre,
                                                 const QString& cacheFile, int32_t* pageCount);

// Moves a page's content rows so that their middle sits at the page's middle;
// content is any pixel whose colour differs from background (0x00RRGGBB).
ITEMPAINT_EXPORT void CentrePageVertically(QImage& page, uint32_t background);

// Draws GB2312 bytes from the dot-matrix font files "HZK<size>"/"ASC<size>"
// in fontFolder (size 12, 16 or 24) onto image at (x, y), colour as
// 0x00RRGGBB, spacing extra pixels after each character. A file that cannot
// be opened skips its characters without advancing. The drawn width is
// returned.
ITEMPAINT_EXPORT int32_t DrawDotText(QImage& image, int32_t x, int32_t y, uint32_t colour, int32_t spacing,
                                     const QByteArray& gb2312, int32_t size, const QString& fontFolder);

// GB2312 (code page 936) bytes of text, at most maxBytes, cut at a character
// boundary.
ITEMPAINT_EXPORT QByteArray ToGb2312(const QString& text, int32_t maxBytes);

// The folder of the dot-matrix font files: "res/Matrix Font/" below the
// program's folder.
ITEMPAINT_EXPORT QString MatrixFontFolder();

// MD5 as 32 upper-case hexadecimal digits: of a text's UTF-16LE code units,
// or of a file's bytes (empty and false when it cannot be read).
ITEMPAINT_EXPORT QString Md5OfText(const QString& text);
ITEMPAINT_EXPORT bool Md5OfFile(const QString& path, QString& md5);
