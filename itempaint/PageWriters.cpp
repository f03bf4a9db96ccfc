// The page writers of single-line text, tables and rich text.
#include <QtCore/QFileInfo>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "MultiPicGen.h"
#include "TableCell.h"
#include "itempaint/GdiText.h"
#include "itempaint/TextSources.h"
#include "ltplatform/rtf/Rtf.h"
#include "zk4common/ListTables.h"
#include "zk4common/ProgressWatcher.h"

namespace {

// Opens the file, writes the header and every page drawn by draw(i), and
// puts the file in place only when all of it was written.
template <class Draw>
HRESULT WritePageSet(const QString& path, SMultiPicHeader header, CPageCanvas& canvas, Draw draw,
                     IProgressWatcher* watcher) {
    // Returning early on any error leaves the file without its Commit.
    CMultiPicture file;
    HRESULT hr = file.OpenForWrite(path);
    if (LT_FAILED(hr)) return hr;
    hr = file.WriteHeader(header);
    // The header's count drives the loop, so it must be final before the call. A count of 0 writes
    // the header alone and still commits. The first failed write ends the loop.
    for (int32_t i = 0; LT_SUCCEEDED(hr) && i < header.count; ++i) {
        draw(i);
        // Works on the finished pixels, so draw(i) must have ended its painters by the time it
        // returns.
        canvas.ApplyAlpha();
        hr = file.WritePage(canvas.Bits());
        // Page i of n reports i x 10 / n, the scale of the Office conversions.
        if (watcher) watcher->Progress(float(i + 1) * 10.f / float(header.count), 0);
    }
    if (LT_FAILED(hr)) return hr;
    return file.Commit();
}

}  // namespace

// Cuts greedily into pairs of start and length, counted in UTF-16 units. Each candidate is
// measured as a whole from the piece's start, so spacing is included. A piece must stay narrower
// than the page: with characters 30 wide and no spacing, a page of 100 takes three (90), but a
// page of 90 takes only two. Empty text gives no pieces.
QList<QPair<int32_t, int32_t>> CutSingleLine(const QString& text, const QFont& font, int32_t spacing,
                                             int32_t pageWidth) {
    QList<QPair<int32_t, int32_t>> pieces;
    const int32_t length = int32_t(text.size());
    auto next = [&](int32_t at) {  // one character further, a surrogate pair whole
        return (at + 1 < length && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) ? at + 2
                                                                                                : at + 1;
    };
    int32_t start = 0;
    while (start < length) {
        int32_t fitted = start;  // end of the longest candidate that fitted
        int32_t end = next(start);
        for (;;) {
            const int32_t w = GdiTextExtent(font, text.mid(start, end - start), spacing).width();
            if (w >= pageWidth) break;
            fitted = end;
            if (end >= length) break;
            end = next(end);
        }
        // Taking one character regardless guarantees progress; otherwise start would never move
        // and the loop would not end.
        if (fitted == start) fitted = next(start);  // wider than the page alone
        pieces.push_back({start, fitted - start});
        start = fitted;
    }
    return pieces;
}

HRESULT WriteSingleLinePages(const QString& text, const QString& fingerprint, int32_t wordType,
                             const LOGFONTW& itemFont, uint32_t back, uint32_t textColour, int32_t spacing,
                             int32_t width, int32_t height, const QString& cacheFile, int32_t* pageCount) {
    if (width < 1 || height < 1 || cacheFile.isEmpty()) return lt::E_PARAM;
    CPageCanvas canvas;
    HRESULT hr = canvas.Create(width, height, back);
    if (LT_FAILED(hr)) return hr;
    LOGFONTW lf = itemFont;
    // Types 1, 2 and 3 select dot glyphs of 12, 16 and 24; any other type draws with the item's
    // own font.
    const int32_t dotSize = wordType == 1 ? 12 : wordType == 2 ? 16 : wordType == 3 ? 24 : 0;
    // Only the copy is changed. It serves for cutting and centring in dot mode too, while the
    // parameters in the header are taken from the unchanged itemFont.
    if (dotSize) lf.lfHeight = dotSize;
    const QFont font = LogFontToQFont(lf);
    const QColor colour = ColorFromItemArgb(textColour);
    // Cutting comes before the header is filled, because the number of pieces is the page count.
    const auto pieces = CutSingleLine(text, font, spacing, width);
    const QString folder = dotSize ? MatrixFontFolder() : QString();

    SMultiPicHeader header = SMultiPicHeader::Fresh();
    header.width = width;
    header.height = height;
    header.count = int32_t(pieces.size());
    header.SetFingerprint(fingerprint);
    SingleLineParams(header.params, back, textColour, spacing, wordType, itemFont);
    hr = WritePageSet(
        cacheFile, header, canvas,
        [&](int32_t i) {
            // One canvas serves all pages; without this the previous piece would show through.
            canvas.Fill();
            const QString piece = text.mid(pieces[i].first, pieces[i].second);
            const QSize size = GdiTextExtent(font, piece, spacing);
            // A page 32 high with text 17 high gives y = 7. Both values go negative when the text
            // is larger than the page, which then cuts it on both sides.
            const int32_t x = (width - size.width()) / 2, y = (height - size.height()) / 2;
            if (dotSize) {
                DrawDotText(canvas.Image(), x, y, colour.rgb() & 0xFFFFFFu, spacing, ToGb2312(piece, 1023),
                            dotSize, folder);
            } else {
                QPainter p(&canvas.Image());
                GdiTextOut(p, x, y, piece, font, spacing, colour);
            }
        },
        nullptr);
    if (LT_SUCCEEDED(hr) && pageCount) *pageCount = header.count;
    return hr;
}

// Draws the background, then the top and left lines, then the text over them. The bottom and right
// lines are drawn on request only, since inside a table the next cell's own top or left line
// closes this one.
void DrawTableCell(QPainter& p, int32_t lineWidth, COLORREF lineColour, const _Table_Cell& cell,
                   const QString& text, const QRect& r, bool bottom, bool right) {
    p.fillRect(r, ColorFromColorRef(cell.clrBack));
    const int lw = std::max(lineWidth, 0);
    if (lw > 0) {
        const QColor line = ColorFromColorRef(lineColour);
        p.fillRect(QRect(r.left(), r.top(), r.width(), lw), line);
        p.fillRect(QRect(r.left(), r.top(), lw, r.height()), line);
        // QRect's bottom() is the last row inside it, hence the + 1: with top 10, height 20 and lw
        // 2, bottom() is 29 and the line covers rows 28 and 29. The right line works the same way.
        if (bottom) p.fillRect(QRect(r.left(), r.bottom() - lw + 1, r.width(), lw), line);
        if (right) p.fillRect(QRect(r.right() - lw + 1, r.top(), lw, r.height()), line);
    }
    if (text.isEmpty()) return;
    const QFont font = LogFontToQFont(cell.lfFont);
    // Wrapping is forced, and the vertical alignment is removed because the text is centred below
    // from its measured height.
    const int flags = DrawTextFlagsToQt(uint32_t(cell.nTextAlign) | LT_DT_WORDBREAK | LT_DT_EDITCONTROL) &
                      ~(Qt::TextSingleLine | Qt::AlignVertical_Mask);
    p.setFont(font);
    const QRect bound = p.boundingRect(r, flags | Qt::AlignTop, text);
    // A text 16 high in a cell of 40 starts 12 down. One 50 high in a cell of 20 starts at -15, so
    // the clip cuts the same amount above and below.
    const QRect place(r.left(), r.top() + (r.height() - bound.height()) / 2, r.width(), bound.height());
    p.setPen(ColorFromColorRef(cell.clrText));
    // Restores the clip, which would otherwise hide the cells drawn after this one. Font and pen
    // were set before the save and stay on the caller's painter.
    p.save();
    p.setClipRect(r);
    p.drawText(place, flags | Qt::AlignTop, text);
    p.restore();
}

namespace {

// The rows and columns are half-open ranges, with endRow and endCol just past the last one. table
// is the index into the list of views.
struct STablePage {
    int32_t table, firstRow, endRow, firstCol, endCol;
};

// One table as read, with every index checked against the cells held.
struct STableView {
    // Both pointers are borrowed from the loaded tables, which must outlive the view.
    const _Table_Head* head;
    const TableCellList* cells;
    int64_t stride;  // C - 1
    int64_t rows, cols;

    // Cells lie row after row in one list: with a stride of 4, row 2 column 3 is number 11. Null
    // means outside the table or past the end of a list that stops in mid-row.
    const _Table_Cell* Cell(int64_t r, int64_t c) const {
        if (r < 0 || c < 0 || r >= rows || c >= cols) return nullptr;
        const int64_t n = r * stride + c;
        return n < cells->size() ? &(*cells)[qsizetype(n)] : nullptr;
    }
    // The first cell of a row sets the height for the whole row, and the cells of row 0 set the
    // column widths. Layout and drawing both rely on this; negative sizes count as 0.
    int32_t RowHeight(int64_t r) const {
        const _Table_Cell* cell = Cell(r, 0);
        return cell ? std::max(cell->nRowHeight, 0) : 0;
    }
    int32_t ColWidth(int64_t c) const {
        const _Table_Cell* cell = Cell(0, c);
        return cell ? std::max(cell->nColWidth, 0) : 0;
    }
};

// The header's counts are one higher than the rows and columns used, and are limited to the cells
// present. With nCols 5, nRows 4 and 10 cells, stride is 4 and rows is min(3, 3) = 3, the last row
// holding two cells. A stride of 0 gives no rows and avoids the division.
STableView ViewOf(const _Table_Head& head, const TableCellList& cells) {
    STableView v{&head, &cells, 0, 0, 0};
    const int64_t n = cells.size();
    v.stride = std::max<int64_t>(int64_t(head.nCols) - 1, 0);
    v.cols = std::min(v.stride, n);
    v.rows = v.stride > 0 ? std::min<int64_t>(std::max<int64_t>(int64_t(head.nRows) - 1, 0),
                                              (n + v.stride - 1) / v.stride)
                          : 0;
    return v;
}

// The sign of lfHeight is dropped: -24 gives 40 pixels. Layout and drawing both call this, so the
// rows placed on a page agree with the room left under the title.
int32_t TitleHeight(const _Table_Head& head, int32_t showName) {
    return showName ? int32_t(std::abs(int64_t(head.lfTitleFont.lfHeight)) * 1.6667) : 0;
}

void DrawCell(QPainter& p, const STableView& t, const _Table_Cell& cell, const QRect& r, bool bottom,
              bool right) {
    DrawTableCell(p, t.head->nLineWidth, t.head->clrLine, cell, LtFixedText(cell.szText), r, bottom, right);
}

// Positions are summed in 64 bits from sizes read from the file. Clamping before narrowing keeps a
// huge sum from wrapping round to a place inside the page.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

void DrawTablePage(CPageCanvas& canvas, const STableView& t, const STablePage& page, int32_t showHead,
                   int32_t showName) {
    QImage& img = canvas.Image();
    img.fill(0);
    const int32_t W = img.width(), H = img.height();
    QPainter p(&img);
    p.setClipRect(img.rect());
    int64_t y = std::max(t.head->nLineWidth, 0);
    const int32_t titleH = TitleHeight(*t.head, showName);
    if (showName) {
        const QRect bar(0, Clamp32(y), W, titleH);
        p.fillRect(bar, ColorFromColorRef(t.head->clrTitleBack));
        const int32_t len = std::clamp(t.head->nNameLen, 0, 99);
        // fromUtf16 takes the full length given, including any zero characters, so the title is
        // cut at the first of them.
        const QString title = QString::fromUtf16(t.head->szName, len).section(QChar(0), 0, 0);
        p.setFont(LogFontToQFont(t.head->lfTitleFont));
        p.setPen(ColorFromColorRef(t.head->clrTitleText));
        p.drawText(bar, DrawTextFlagsToQt(LT_DT_CENTER | LT_DT_VCENTER | LT_DT_SINGLELINE | LT_DT_NOPREFIX),
                   title);
        y += titleH;
    }
    if (y >= H) return;
    int64_t sum = 0;
    for (int32_t c = page.firstCol; c < page.endCol; ++c) sum += t.ColWidth(c);
    // Columns narrower than the page are centred: 150 in 200 start at 25. Otherwise they start at
    // the left edge.
    const int64_t offset = sum < W ? (W - sum) / 2 : 0;
    const int32_t lastCol = page.endCol - 1;
    // The head is row 0, repeated on each page of the table. LayoutTablePages starts the body at
    // row 1 in this case, so it is not drawn twice.
    if (showHead) {
        int64_t x = 0, lastH = 0;
        for (int32_t c = page.firstCol; c < page.endCol && x < W; ++c) {
            const _Table_Cell* cell = t.Cell(0, c);
            if (!cell) break;
            const int32_t w = cell->nColWidth < 1 ? 20 : cell->nColWidth;
            const int32_t h = cell->nRowHeight < 1 ? 10 : cell->nRowHeight;
            // The covered cells of a merge are not drawn, so a merged cell reaching past the
            // page's last column has to draw the closing line itself. The bottom line below
            // follows the same idea for rows.
            const bool right = c == lastCol || (cell->bMerged && cell->nMergeMaxCol > lastCol);
            DrawCell(p, t, *cell, QRect(Clamp32(offset + x), Clamp32(y), w, h), false, right);
            x += w;
            lastH = h;
        }
        y += lastH;
    }
    for (int32_t r = page.firstRow; r < page.endRow && y < H; ++r) {
        int64_t x = 0;
        const bool lastRow = r == page.endRow - 1 || r == t.rows - 1;
        for (int32_t c = page.firstCol; c < page.endCol && offset + x < W; ++c) {
            const _Table_Cell* cell = t.Cell(r, c);
            if (!cell) break;
            // A covered cell is skipped but still moves x on. For columns of 40 and 60 merged into
            // 100, the merged cell draws 0 to 100 and advances by 40, and the covered one adds 60,
            // so the next column starts at 100.
            if (cell->bMergeWithOthers) {
                x += std::max(cell->nColWidth, 0);
                continue;
            }
            const int32_t w = std::max(cell->bMerged ? cell->nMergeWidth : cell->nColWidth, 0);
            const int32_t h = std::max(cell->bMerged ? cell->nMergeHeight : cell->nRowHeight, 0);
            if (w == 0) continue;
            const bool bottom = lastRow || (cell->bMerged && cell->nMergeMaxRow > page.endRow - 1);
            const bool right = c == lastCol || (cell->bMerged && cell->nMergeMaxCol > lastCol);
            DrawCell(p, t, *cell, QRect(Clamp32(offset + x), Clamp32(y), std::min(w, W), std::min(h, H)),
                     bottom, right);
            x += std::max(cell->nColWidth, 0);
        }
        // Moves on by the single row's height, even after a merged cell that spans several rows.
        y += t.RowHeight(r);
    }
}

}  // namespace

static HRESULT LayoutTablePages(const STableView& t, int32_t tableIndex, int32_t showHead, int32_t showName,
                                int32_t width, int32_t height, QList<STablePage>& pages) {
    int64_t top = TitleHeight(*t.head, showName);
    int32_t firstRow = 0;
    if (showHead) {
        // A table without cells cannot supply a head and fails the whole call. Without a head, the
        // same table simply yields no pages.
        if (t.cells->isEmpty()) return E_FAIL;
        top += std::max((*t.cells)[0].nRowHeight, 0);
        firstRow = 1;
    }
    int32_t endCol = int32_t(t.cols);
    int64_t sum = 0;
    for (int32_t c = 0; c < t.cols; ++c) {
        const int32_t w = t.ColWidth(c);
        // Stops at the first column whose right edge would reach the page width: 50, 60 and 90 on
        // a page of 200 keep two columns. Every page of the table gets this same column range.
        if (sum + w >= width) {
            endCol = c;
            break;
        }
        sum += w;
    }
    const int64_t avail = height - top;
    int32_t start = firstRow;
    sum = 0;
    for (int32_t r = firstRow; r < t.rows; ++r) {
        const int32_t h = t.RowHeight(r);
        // With 80 available and rows of 30, the third row reaches 90 and opens a new page, which
        // starts with a sum of 30. The test r > start keeps at least one row on a page, so a row
        // that is too high gets placed instead of producing empty pages.
        if (sum + h >= avail && r > start) {
            pages.push_back({tableIndex, start, r, 0, endCol});
            start = r;
            sum = h;
        } else {
            sum += h;
        }
    }
    // Adds the rows left after the last break. A table with nothing below its head adds no page.
    if (start < t.rows) pages.push_back({tableIndex, start, int32_t(t.rows), 0, endCol});
    return S_OK;
}

HRESULT WriteTablePages(const QString& tableFile, int32_t showHead, int32_t showName,
                        const QString& fingerprint, int32_t width, int32_t height, const QString& cacheFile,
                        int32_t* pageCount) {
    if (width < 1 || height < 1 || cacheFile.isEmpty()) return lt::E_PARAM;
    CPageCanvas canvas;
    HRESULT hr = canvas.Create(width, height, 0);
    if (LT_FAILED(hr)) return hr;
    CListTables tables;
    // Any failure to load is reported as E_FILENOTEXIST, whatever its cause.
    if (LT_FAILED(tables.CreateTableListFromGeneralTableFile(tableFile))) return lt::E_FILENOTEXIST;
    const TableHeadList* heads = tables.GetTableHeadList().pHeads;
    const QList<TableCellList*>* cells = tables.GetTableList();
    QList<STableView> views;
    QList<STablePage> pages;
    if (heads && cells)
        for (qsizetype i = 0; i < std::min(heads->size(), cells->size()); ++i) {
            // One view is added per table, so the index i stored in the pages is also the view's
            // index. The views point into tables, which lives until the pages are written.
            views.push_back(ViewOf((*heads)[i], *(*cells)[i]));
            hr = LayoutTablePages(views.back(), int32_t(i), showHead, showName, width, height, pages);
            if (LT_FAILED(hr)) return hr;
        }
    SMultiPicHeader header = SMultiPicHeader::Fresh();
    header.width = width;
    header.height = height;
    header.count = int32_t(pages.size());
    header.SetFingerprint(fingerprint);
    header.params[0] = showHead;
    header.params[1] = showName;
    hr = WritePageSet(
        cacheFile, header, canvas,
        [&](int32_t i) { DrawTablePage(canvas, views[pages[i].table], pages[i], showHead, showName); },
        nullptr);
    if (LT_SUCCEEDED(hr) && pageCount) *pageCount = header.count;
    return hr;
}

void CentrePageVertically(QImage& page, uint32_t background) {
    const int W = page.width(), H = page.height();
    if (W <= 0 || H <= 0) return;
    // These starting values mark a blank page: if no row differs from the background, top stays H
    // and is greater than bottom. Alpha takes no part in the comparison.
    int top = H, bottom = 0;
    for (int y = 0; y < H; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(page.constScanLine(y));
        for (int x = 0; x < W; ++x)
            if ((row[x] & 0xFFFFFFu) != (background & 0xFFFFFFu)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                break;
            }
    }
    if (top > bottom) return;
    // With H = 100 and content in rows 10 to 29, c is 19 and shift is 31, which moves it to rows
    // 41 to 60.
    const int c = (top + bottom) / 2, shift = H / 2 - c;
    if (shift == 0) return;
    // Rows are read from a copy, because writing in place would overwrite rows that are still to
    // be moved.
    const QImage copy = page.copy();
    const uint32_t fill = 0xFF000000u | (background & 0xFFFFFFu);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(page.scanLine(y));
        const int from = y - shift;
        if (from >= 0 && from < H)
            std::copy_n(reinterpret_cast<const uint32_t*>(copy.constScanLine(from)), W, row);
        else
            std::fill(row, row + W, fill);
    }
}

HRESULT WriteMultiLineTextPages(uint32_t backColor, const QByteArray& rtf, const QString& fingerprint,
                                IProgressWatcher* watcher, int32_t width, int32_t height, int32_t centre,
                                const QString& cacheFile, int32_t* pageCount) {
    // Height is tested first and has its own code, so a call with both sizes 0 returns
    // E_CREATEWND.
    if (height < 1) return lt::E_CREATEWND;
    if (width < 1 || cacheFile.isEmpty()) return lt::E_PARAM;
    CPageCanvas canvas;
    HRESULT hr = canvas.Create(width, height, backColor);
    if (LT_FAILED(hr)) return hr;
    QTextDocument doc;
    // Qt's default document margin would shift the text and change where pages break.
    doc.setDocumentMargin(0);
    // Text that cannot be read as RTF is shown as plain Latin-1 characters instead of failing the
    // call.
    if (!rtf.isEmpty() && LT_FAILED(lt::rtf::Read(rtf, doc))) doc.setPlainText(QString::fromLatin1(rtf));
    doc.setPageSize(QSizeF(width, height));
    // An empty QTextDocument still holds one character, its final paragraph mark, and reports a
    // page. The test turns that into a count of 0.
    const bool empty = doc.characterCount() <= 1;
    SMultiPicHeader header = SMultiPicHeader::Fresh();
    header.width = width;
    header.height = height;
    header.count = empty ? 0 : doc.pageCount();
    header.SetFingerprint(fingerprint);
    header.params[0] = int32_t(backColor);
    header.params[1] = centre;
    hr = WritePageSet(
        cacheFile, header, canvas,
        [&](int32_t i) {
            canvas.Fill();
            {
                // The inner block ends the painter before CentrePageVertically changes the pixels
                // directly.
                QPainter p(&canvas.Image());
                // The text sits 2 pixels in from the page's corner.
                p.translate(2, 2 - double(i) * height);
                QAbstractTextDocumentLayout::PaintContext ctx;
                // The clip is in document coordinates, since the painter is already translated:
                // for height 64, page 1 shows 64 to 128. Without it, the end of the previous page
                // could appear in the 2 pixels at the top.
                ctx.clip = QRectF(0, double(i) * height, width, height);
                // Text without a colour of its own takes this one, so it does not depend on the
                // application's palette.
                ctx.palette.setColor(QPalette::Text, Qt::black);
                p.setClipRect(ctx.clip);
                doc.documentLayout()->draw(&p, ctx);
            }
            if (centre) CentrePageVertically(canvas.Image(), canvas.Background());
        },
        watcher);
    if (LT_SUCCEEDED(hr) && pageCount) *pageCount = header.count;
    return hr;
}
