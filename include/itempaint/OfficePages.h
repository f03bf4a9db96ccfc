// Word, Excel and PowerPoint documents written as page pictures (the page
// file of MultiPicture.h) through the Office bridge. Each call runs its own
// LibreOffice and leaves nothing open.
//
// Common answers: CO_E_CLASSSTRING when LibreOffice is not installed;
// 0xE0830403 (Word), 0xE0830402 (Excel), 0xE0830401 (PowerPoint) when it does
// not start; 0xE0830007 when the page file cannot be created. Pages that
// cannot be made are left out and the header counts the pages written.
// watcher may be null; after each page it gets (pages done) x 10 / count.
#pragma once

#include <QtCore/QMarginsF>
#include <QtCore/QRect>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>

#include "itempaint_export.h"
#include "lt/hresult.h"

class IProgressWatcher;

// No LibreOffice is installed: the answer for an unknown program name.
constexpr HRESULT CO_E_CLASSSTRING = LtCode(0x800401F3);

// Header words: invert, fit, keep aspect, colour, keep margins, way. way 0
// draws directly, 1 at twice the size reduced smoothly; any other way draws
// no page. E_FAIL when the document cannot be opened; 1 on success.
ITEMPAINT_EXPORT HRESULT Word2Bmp(IProgressWatcher* watcher, int32_t width, int32_t height, int32_t invert,
                                  const QString& document, const QString& fingerprint,
                                  const QString& pageFile, int32_t* pageCount, uint32_t backColor,
                                  int32_t fit, int32_t keepMargins, int32_t keepAspect, int32_t way);
// Pages by row height at 96 dpi; header words: rows per page (kept only),
// column count, row count, colour, invert. 0xE0830008 when the workbook is
// refused, 0xE0830001 when the program breaks.
ITEMPAINT_EXPORT HRESULT Excel2Bmp(IProgressWatcher* watcher, int32_t rowsPerPage, int32_t* columnCount,
                                   int32_t* rowCount, int32_t width, int32_t height, uint32_t backColor,
                                   int32_t invert, const QString& workbook, const QString& fingerprint,
                                   const QString& pageFile, int32_t* pageCount);
// Each slide stretched over the page. E_FAIL when it cannot be opened.
ITEMPAINT_EXPORT HRESULT PPT2Bmp(IProgressWatcher* watcher, int32_t width, int32_t height,
                                 const QString& presentation, const QString& fingerprint,
                                 const QString& pageFile, int32_t* pageCount);
// The used range's rows and columns; 0xE0830008 when the workbook is refused.
ITEMPAINT_EXPORT HRESULT GetExcelSize(int32_t* rowCount, int32_t* columnCount, const QString& workbook);
// A page (from 0) of a PDF file rendered at dpi through the Office module, so
// its caller maps no Poppler; a null image when it cannot be rendered.
ITEMPAINT_EXPORT QImage RenderPdfPage(const QString& pdf, int32_t page, double dpi);

// The LibreOffice program the conversions start ("soffice" on PATH when
// empty).
ITEMPAINT_EXPORT void SetOfficeProgram(const QString& program);

// A text page at screen size (96 dpi): its size and margins in pixels.
struct SWordPage {
    QSizeF sizePx;
    QMarginsF marginsPx;
};
// Where the page's content (less its margins) lands on a width x height
// canvas: with fit scaled to the canvas (the whole page when margins are
// kept, the content alone when not; keep aspect takes the smaller scale),
// else at scale; kept margins offset it by the left and top margins.
ITEMPAINT_EXPORT QRect WordPageFrame(const SWordPage& page, int32_t width, int32_t height, bool fit,
                                     bool keepMargins, bool keepAspect, double scale);
