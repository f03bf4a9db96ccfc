// Word, Excel and PowerPoint documents as page pictures: the Office bridge
// exports pages, slides and cell blocks as PDF, each is drawn into a page of
// the item's size and appended to the page file.
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <cmath>

#include "Modules.h"
#include "MultiPicGen.h"
#include "itempaint/ExcelOperation.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "ltplatform/officebridge/OfficeBridge.h"
#include "zk4common/ProgressWatcher.h"

using lt::office::PdfPages;
using lt::office::Session;

namespace {

// Page sizes and margins are brought to pixels at this one resolution, so they can be subtracted
// from each other: 612 pt gives 612 x 96 / 72 = 816 pixels, and 25.4 mm gives 96.
constexpr double kScreenDpi = 96.0;

int32_t Round(double v) {
    return int32_t(std::lround(v));
}  // half away from zero

// The page file written page by page; pages that cannot be made are left
// out and the header finally counts the pages written.
class CPageFile {
public:
    CPageFile(int32_t width, int32_t height, IProgressWatcher* watcher) : m_watcher(watcher) {
        m_header = SMultiPicHeader::Fresh();
        m_header.width = width;
        m_header.height = height;
    }
    // Writes the header ahead of the pages with the planned count, which Finish corrects if pages
    // were left out. A non-null params must point to 32 values, because the loop reads that many;
    // null keeps those of the fresh header. A failure of either file call comes back as
    // E_CREATEFILE.
    HRESULT Begin(const QString& path, const QString& fingerprint, const int32_t* params, int32_t planned) {
        m_header.SetFingerprint(fingerprint);
        for (int i = 0; params && i < 32; ++i) m_header.params[i] = params[i];
        m_header.count = planned;
        m_planned = planned;
        HRESULT hr = m_file.OpenForWrite(path);
        if (LT_SUCCEEDED(hr)) hr = m_file.WriteHeader(m_header);
        return LT_FAILED(hr) ? lt::E_CREATEFILE : S_OK;
    }
    // A null page gives S_FALSE, which is no failure: the caller's loop goes on and the page is
    // not counted. WritePage gets a bare pixel pointer without a size, so the picture must already
    // have the width and height given to the constructor.
    HRESULT Append(QImage page) {
        if (page.isNull()) return S_FALSE;
        // The canvases are premultiplied, while the file takes plain 32-bit ARGB. This format has
        // no padding between rows, so constBits() can be passed on as one block.
        page = page.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < page.height(); ++y)
            MakeOpaque(reinterpret_cast<uint32_t*>(page.scanLine(y)), page.width());
        const HRESULT hr = m_file.WritePage(page.constBits());
        if (LT_SUCCEEDED(hr)) ++m_written;
        return hr;
    }
    // The division is done in integers, so progress moves in whole steps from 0 to 10: page 3 of 7
    // reports 30 / 7 = 4. Pages left out still advance it, since callers pass the loop position
    // and not the count written.
    void Progress(int32_t done) {
        if (m_watcher && m_planned > 0) m_watcher->Progress(float(done * 10 / m_planned), 0);
    }
    // Must come after the last Append. With 5 pages planned and one left out, the header is
    // written again with 4 before the commit. pageCount is set only once the commit has succeeded.
    HRESULT Finish(int32_t* pageCount) {
        if (m_written != m_header.count) {
            m_header.count = m_written;
            if (LT_FAILED(m_file.WriteHeader(m_header))) return lt::E_CREATEFILE;
        }
        const HRESULT hr = m_file.Commit();
        if (LT_FAILED(hr)) return hr;
        if (pageCount) *pageCount = m_written;
        return S_OK;
    }

private:
    SMultiPicHeader m_header;
    CMultiPicture m_file;
    IProgressWatcher* m_watcher;
    int32_t m_planned = 0, m_written = 0;
};

// The top byte of back is ignored and the canvas is filled opaque: 0x00FF8000 becomes 0xFFFF8000.
// The image is null when it could not be allocated.
QImage Canvas(int32_t width, int32_t height, uint32_t back) {
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull()) canvas.fill(QColor::fromRgb(0xFF000000u | (back & 0xFFFFFFu)));
    return canvas;
}

// Turns each colour value v into 255 - v and leaves alpha alone, so an opaque page stays opaque.
void Invert(QImage& page) {
    page.invertPixels(QImage::InvertRgb);
}

QString PdfIn(const Session& office, const char* name) {
    return QDir(office.ScratchDir()).filePath(QString::fromLatin1(name));
}

}  // namespace

namespace {

// The page's content (the page less its margins) drawn into the frame over
// the background; way 1 draws at twice the size and reduces smoothly.
QImage DrawWordPage(const PdfPages& pdf, int index, const SWordPage& page, int32_t width, int32_t height,
                    uint32_t back, bool fit, bool keepMargins, bool keepAspect, int32_t way) {
    // Any other way gives a null picture, which Append leaves out of the file.
    if (way != 0 && way != 1) return {};
    const int k = way == 1 ? 2 : 1;
    const QRect frame = WordPageFrame(page, width * k, height * k, fit, keepMargins, keepAspect, k);
    QImage canvas = Canvas(width * k, height * k, back);
    if (canvas.isNull()) return {};
    // The content is measured in pixels at 96 dpi, while the frame is already in canvas pixels, so
    // the factor k enters through sx and sy. A page 816 wide with margins of 96 has 624 of
    // content; a frame 1248 wide gives sx = 2 and a rendering at 192 dpi.
    const double contentW = page.sizePx.width() - page.marginsPx.left() - page.marginsPx.right();
    const double contentH = page.sizePx.height() - page.marginsPx.top() - page.marginsPx.bottom();
    // When the margins leave no content, or the frame is empty, the bare background is returned.
    // It is not null, so it still counts as a page.
    if (frame.width() > 0 && frame.height() > 0 && contentW > 0 && contentH > 0) {
        // Pixels of the rendered page per pixel of the page at screen size.
        const double sx = frame.width() / contentW, sy = frame.height() / contentH;
        const QImage rendered = pdf.Render(index, kScreenDpi * sx, kScreenDpi * sy);
        if (rendered.isNull()) return {};
        // The margins are scaled like the page, and the cut has the frame's size, so drawImage
        // copies pixel for pixel without scaling a second time.
        const QRect content(Round(page.marginsPx.left() * sx), Round(page.marginsPx.top() * sy),
                            frame.width(), frame.height());
        // The painter ends with this block, before the canvas is scaled or returned.
        QPainter p(&canvas);
        p.drawImage(frame.topLeft(), rendered, content);
    }
    if (k == 1) return canvas;
    return canvas.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

HRESULT OfficeWord2Bmp(IProgressWatcher* watcher, int32_t width, int32_t height, int32_t invert,
                       const QString& document, const QString& fingerprint, const QString& pageFile,
                       int32_t* pageCount, uint32_t backColor, int32_t fit, int32_t keepMargins,
                       int32_t keepAspect, int32_t way) {
    if (width < 1 || height < 1 || width > CMultiPicture::kMaxSide || height > CMultiPicture::kMaxSide)
        return lt::E_PARAM;
    Session office;
    HRESULT hr = office.Start(lt::E_NOWORD);
    if (LT_FAILED(hr)) return hr;
    if (LT_FAILED(office.Open(QDir::cleanPath(document)))) return E_FAIL;
    QList<lt::office::PageMargins> margins;
    // Missing margins do not stop the conversion: pages without an entry keep the default margins
    // of SWordPage. The list may also be shorter than the PDF, hence the check against its size in
    // the loop.
    if (LT_FAILED(office.TextPages(&margins))) margins.clear();
    const QString pdfPath = PdfIn(office, "pages.pdf");
    // Declared after the session and therefore destroyed before it; the loaded PDF lies in that
    // session's scratch folder.
    PdfPages pdf;
    if (LT_FAILED(office.ExportPdf(pdfPath)) || LT_FAILED(pdf.Load(pdfPath))) return E_FAIL;
    const int32_t pages = pdf.Count();

    // The slots do not follow the argument order: keepAspect comes before backColor and
    // keepMargins after it. Code that compares these values must use the same places; the slots
    // not named are zero.
    const int32_t params[32] = {invert, fit, keepAspect, int32_t(backColor), keepMargins, way};
    CPageFile file(width, height, watcher);
    hr = file.Begin(pageFile, fingerprint, params, pages);
    if (LT_FAILED(hr)) return hr;
    const double mmToPx = kScreenDpi / 25.4;
    for (int32_t i = 0; i < pages; ++i) {
        SWordPage page;
        page.sizePx = pdf.PageSizePt(i) * (kScreenDpi / 72.0);
        if (i < margins.size()) {
            const auto& m = margins[i];
            page.marginsPx = QMarginsF(m.left * mmToPx, m.top * mmToPx, m.right * mmToPx, m.bottom * mmToPx);
        }
        QImage picture = DrawWordPage(pdf, i, page, width, height, backColor, fit != 0, keepMargins != 0,
                                      keepAspect != 0, way);
        // Inverting comes after drawing, so the background colour is inverted together with the
        // text.
        if (!picture.isNull() && invert) Invert(picture);
        hr = file.Append(picture);
        // Leaving here skips Finish, so the file is never committed.
        if (LT_FAILED(hr)) return hr;
        file.Progress(i + 1);
    }
    hr = file.Finish(pageCount);
    // Success is S_FALSE here, whereas the slide and workbook conversions return S_OK. Callers
    // have to test with LT_SUCCEEDED or LT_FAILED, not compare with S_OK.
    return LT_FAILED(hr) ? hr : S_FALSE;
}

HRESULT OfficePPT2Bmp(IProgressWatcher* watcher, int32_t width, int32_t height, const QString& presentation,
                      const QString& fingerprint, const QString& pageFile, int32_t* pageCount) {
    if (width < 1 || height < 1 || width > CMultiPicture::kMaxSide || height > CMultiPicture::kMaxSide)
        return lt::E_PARAM;
    Session office;
    HRESULT hr = office.Start(lt::E_NOPPT);
    if (LT_FAILED(hr)) return hr;
    lt::office::DocKind kind;
    if (LT_FAILED(office.Open(QDir::cleanPath(presentation), &kind))) return E_FAIL;
    int32_t slides = 0;
    if (LT_FAILED(office.SlideCount(&slides))) return E_FAIL;
    PdfPages pdf;
    // A presentation without slides is not exported, but a page file with a count of 0 is still
    // written and committed.
    if (slides > 0) {
        const QString pdfPath = PdfIn(office, "slides.pdf");
        if (LT_FAILED(office.ExportPdf(pdfPath)) || LT_FAILED(pdf.Load(pdfPath))) return E_FAIL;
        // Keeps the loop's index inside the PDF: 10 slides with 8 exported pages give 8.
        slides = std::min(slides, pdf.Count());
    }
    CPageFile file(width, height, watcher);
    hr = file.Begin(pageFile, fingerprint, nullptr, slides);
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < slides; ++i) {
        // Stretched over the whole page, clear where the slide draws nothing.
        const QSizeF pt = pdf.PageSizePt(i);
        QImage picture;
        if (pt.width() > 0 && pt.height() > 0) {
            // The resolution is chosen per axis so that the slide fills the page: 720 pt across
            // 1920 pixels needs 1920 x 72 / 720 = 192 dpi. Rounding may miss the size by a pixel,
            // which the scaling below puts right.
            picture = pdf.Render(i, width * 72.0 / pt.width(), height * 72.0 / pt.height());
            if (!picture.isNull() && picture.size() != QSize(width, height))
                picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!picture.isNull()) {
                // A back colour of 0 gives opaque black, so transparent parts of the slide come
                // out black. The temporary painter ends with its statement, before the page is
                // assigned.
                QImage page = Canvas(width, height, 0);
                QPainter(&page).drawImage(0, 0, picture);
                picture = page;
            }
        }
        hr = file.Append(picture);
        if (LT_FAILED(hr)) return hr;
        file.Progress(i + 1);
    }
    return file.Finish(pageCount);
}

namespace {

// Opens the workbook in a started Excel operation: 0xE0830001 when the
// program broke, 0xE0830008 when it refused the file.
HRESULT OpenWorkbook(CExcelOperation& excel, const QString& path) {
    HRESULT hr = excel.CreateApplication();
    if (LT_FAILED(hr)) return hr;
    if (!excel.Open(path)) return excel.ApplicationAlive() ? lt::E_OPENFILE : lt::E_UNKNOWN;
    return S_OK;
}

}  // namespace

HRESULT OfficeExcel2Bmp(IProgressWatcher* watcher, int32_t rowsPerPage, int32_t* columnCount,
                        int32_t* rowCount, int32_t width, int32_t height, uint32_t backColor, int32_t invert,
                        const QString& workbook, const QString& fingerprint, const QString& pageFile,
                        int32_t* pageCount) {
    if (width < 1 || height < 1 || width > CMultiPicture::kMaxSide || height > CMultiPicture::kMaxSide)
        return lt::E_PARAM;
    CExcelOperation excel;
    HRESULT hr = OpenWorkbook(excel, workbook);
    if (LT_FAILED(hr)) return hr;
    int32_t rows = 0, columns = 0;
    excel.GetUsedRangeSize(&rows, &columns);
    // The size is handed out before any page is made, so the caller has it even when writing the
    // file fails later.
    if (rowCount) *rowCount = rows;
    if (columnCount) *columnCount = columns;
    QList<double> heights;
    // Rows are counted from 1 here, not from 0.
    for (int32_t i = 1; i <= rows; ++i) heights.append(excel.GetRowHeight(i));
    const QList<QPair<int32_t, int32_t>> pages = ExcelPageRows(heights, height, kScreenDpi);

    // rowsPerPage is recorded here but does not steal into the layout: the pages were cut by
    // ExcelPageRows from the row heights and the page height.
    const int32_t params[32] = {rowsPerPage, columns, rows, int32_t(backColor), invert};
    CPageFile file(width, height, watcher);
    hr = file.Begin(pageFile, fingerprint, params, int32_t(pages.size()));
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < pages.size(); ++i) {
        QImage block, picture;
        // If the block cannot be copied, picture stays null and the page is left out.
        if (excel.CopyRangeAsPicture(pages[i].first, columns, pages[i].second, &block)) {
            // At its own size from the top-left corner, cut or padded.
            picture = Canvas(width, height, backColor);
            QPainter(&picture).drawImage(0, 0, block);
            if (invert) Invert(picture);
        }
        hr = file.Append(picture);
        if (LT_FAILED(hr)) return hr;
        file.Progress(i + 1);
    }
    return file.Finish(pageCount);
}

// Starts Excel and opens the workbook just to read its used range. Either pointer may be null, and
// neither is written when opening fails.
HRESULT OfficeGetExcelSize(int32_t* rowCount, int32_t* columnCount, const QString& workbook) {
    CExcelOperation excel;
    const HRESULT hr = OpenWorkbook(excel, workbook);
    if (LT_FAILED(hr)) return hr;
    int32_t rows = 0, columns = 0;
    excel.GetUsedRangeSize(&rows, &columns);
    if (rowCount) *rowCount = rows;
    if (columnCount) *columnCount = columns;
    return S_OK;
}

namespace {

// Filled in during static initialisation. It has to stand above kRegistered, because objects in
// one source file are initialised in the order of their definition.
const SItemPaintModule kOffice = [] {
    SItemPaintModule m;
    m.family = EItemPaintModule::Office;
    m.word2Bmp = OfficeWord2Bmp;
    m.excel2Bmp = OfficeExcel2Bmp;
    m.ppt2Bmp = OfficePPT2Bmp;
    m.excelSize = OfficeGetExcelSize;
    m.setOfficeProgram = [](const QString& program) { lt::office::SetOfficeProgram(program); };
    // Loads the PDF afresh on every call and gives a null image when that fails.
    m.renderPdfPage = [](const QString& pdf, int32_t page, double dpi) {
        lt::office::PdfPages pages;
        return LT_SUCCEEDED(pages.Load(pdf)) ? pages.Render(page, dpi, dpi) : QImage();
    };
    return m;
}();
// The variable exists for the call's side effect: it registers the table before anything asks for
// it by name.
[[maybe_unused]] const bool kRegistered = RegisterItemPaintModule(kOffice);

}  // namespace
