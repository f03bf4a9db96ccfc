/*
 * Runs a spreadsheet session: opens or creates a workbook, measures it, reads cells, turns a range
 * into a picture and can hand the document over to the user. CreateApplication comes first, then
 * Open or AddWorkbook; most other calls give 0 or an empty result without both. Sizes are fetched
 * on first use and kept until Forget drops them. Close and SetVisible(true) end the session. Rows
 * and columns count from 1 in the public calls and from 0 in the session's.
 */
#include "itempaint/ExcelOperation.h"

#include <QtCore/QDir>
#include <QtCore/QUuid>
#include <cmath>

#include "Modules.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/officebridge/OfficeBridge.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"

namespace {

// Without a prompter the message is dropped silently.
void Tell(const char* key) {
    if (IHostPrompter* prompter = GetItemPaintHostPrompter())
        prompter->ShowMessage(GetLangString(QString::fromLatin1(key)));
}

}  // namespace

CExcelOperation::CExcelOperation() = default;

CExcelOperation::~CExcelOperation() {
    if (m_app) Close();
}

// Replaces a session that is already there. After a failed start m_app is empty again, so the
// other methods need only test the pointer. A missing installation shows no message here; the
// caller learns of it from the result.
HRESULT CExcelOperation::CreateApplication(bool tell) {
    Forget();
    m_app = std::make_unique<lt::office::Session>();
    const HRESULT hr = m_app->Start(lt::E_NOEXCEL);
    if (LT_FAILED(hr)) {
        m_app.reset();
        if (tell && hr != lt::office::E_NOTINSTALLED) ReportCreateAppFailure();
    }
    return hr;
}

// Clears what belongs to one document; the session, the path and the workbook count stay.
void CExcelOperation::Forget() {
    m_open = false;
    m_measured = false;
    m_blockKnown = false;
    m_sheetColumns = 0;
}

bool CExcelOperation::HasApplication() const {
    return m_app != nullptr;
}

// The session object can outlast the program behind it, so this asks the session too, where
// HasApplication tests only the pointer.
bool CExcelOperation::ApplicationAlive() const {
    return m_app && m_app->IsStarted();
}

int32_t CExcelOperation::ReportCreateAppFailure() {
    Tell("IDS_EXCELOPERATION_APPCREATEFAIL");
    return 0;
}

int32_t CExcelOperation::AddWorkbook() {
    if (!m_app) {
        Tell("IDS_EXCELOPERATION_APPNULL");
        return 0;
    }
    QStringList sheets;
    if (LT_FAILED(m_app->NewSpreadsheet(&sheets)) || sheets.isEmpty()) {
        Tell("IDS_EXCELOPERATION_APPCREATEFAIL");
        return 0;
    }
    // The first sheet is the fallback; one named "sheet1" in any case takes its place.
    m_sheet = sheets.first();
    for (const QString& name : sheets)
        if (name.compare(QLatin1String("sheet1"), Qt::CaseInsensitive) == 0) m_sheet = name;
    // Must come before m_open is set, because Forget clears that flag.
    Forget();
    m_open = true;
    m_workbooks = 1;
    return 1;
}

// Answers 1 whatever happened; Open gives the real outcome.
int32_t CExcelOperation::OpenWorkbook(const QString& path) {
    Open(path);
    return 1;
}

int32_t CExcelOperation::Open(const QString& path) {
    m_path = path;
    Forget();
    if (!m_app) return 0;
    lt::office::DocKind kind = lt::office::DocKind::Other;
    if (LT_FAILED(m_app->Open(QDir::cleanPath(path), &kind))) return 0;
    // A file that opens as another kind of document is closed again, and m_open stays false.
    if (kind != lt::office::DocKind::Sheet) {
        m_app->CloseDocument();
        return 0;
    }
    m_open = true;
    m_workbooks = 1;
    return 1;
}

// The document is closed before the program quits, and the session object goes last. A second call
// does nothing.
void CExcelOperation::Close() {
    if (!m_app) return;
    if (m_open) m_app->CloseDocument();
    Forget();
    m_workbooks = 0;
    m_app->Quit();
    m_app.reset();
}

bool CExcelOperation::LoadHeights() {
    if (m_measured) return true;
    if (!m_app || !m_open) return false;
    if (LT_FAILED(m_app->UsedRange(&m_rows, &m_columns, &m_heights))) return false;
    // Set only after success, so a failed measurement is tried again at the next call.
    m_measured = true;
    return true;
}

int32_t CExcelOperation::GetUsedRangeSize(int32_t* rows, int32_t* columns) {
    const bool ok = LoadHeights();
    if (rows) *rows = ok ? m_rows : 0;
    if (columns) *columns = ok ? m_columns : 0;
    return ok ? 1 : 0;
}

double CExcelOperation::GetRowHeight(int32_t row) {
    if (!LoadHeights() || row < 1 || row > m_heights.size()) return 0;
    return m_heights[row - 1];
}

// The range starts at column A: rows 1 to 10 with last column 3 are "A1:C10", passed on as the
// block 0, 0, 9, 2. The range goes out as a PDF, whose page is then rendered to an image. The
// picture is emptied first, so a failure leaves no old one behind.
int32_t CExcelOperation::CopyRangeAsPicture(int32_t firstRow, int32_t lastColumn, int32_t lastRow,
                                            QImage* picture) {
    m_lastRange = RangeName(firstRow, lastColumn, lastRow);
    if (picture) *picture = QImage();
    if (!m_app || !m_open || m_lastRange.isEmpty()) return 0;
    const QString pdf = QDir(m_app->ScratchDir()).filePath(QStringLiteral("block.pdf"));
    const lt::office::CellBlock block{firstRow - 1, 0, lastRow - 1, lastColumn - 1};
    if (LT_FAILED(m_app->ExportPdf(pdf, &block))) return 0;
    const QImage image = RenderModulePdfPage(pdf, 0, 96);
    if (image.isNull()) return 0;
    if (picture) *picture = image;
    return 1;
}

int32_t CExcelOperation::SetVisible(bool visible) {
    // Hiding is a no-op that answers 1; showing without an open workbook answers 0.
    if (!visible || !m_app || !m_open) return visible ? 0 : 1;
    // Each hand-over gets its own template: the user's program reads it
    // after we are gone, and several may be open at once.
    const QString folder = QDir(GetModuleFolder()).filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    m_handedOver =
        QDir(folder).filePath(QStringLiteral("excel-%1.ots").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const HRESULT hr = m_app->HandOver(m_handedOver);
    // The session is given up whether or not the hand-over worked; further work needs
    // CreateApplication again.
    m_app.reset();
    Forget();
    m_workbooks = 0;
    return LT_SUCCEEDED(hr) ? 1 : 0;
}

bool CExcelOperation::LoadBlock() {
    if (m_blockKnown) return true;
    if (!m_app || !m_open) return false;
    if (LT_FAILED(m_app->UsedBlock(&m_firstRow, &m_firstColumn, &m_usedRows, &m_usedColumns))) return false;
    m_blockKnown = true;
    return true;
}

// Answers 1 even when nothing could be read; the sizes are then 0.
int32_t CExcelOperation::GetUsedSize(int32_t* rows, int32_t* columns) {
    const bool ok = LoadBlock();
    if (rows) *rows = ok ? m_usedRows : 0;
    if (columns) *columns = ok ? m_usedColumns : 0;
    return 1;
}

// The column counts from the start of the used block. If the block starts at column 3, column 2
// becomes index 3, which is sheet column D. The call also fills m_sheetColumns, which
// FrameColumnsToWidth needs.
double CExcelOperation::GetColumnWidth(int32_t column) {
    if (!LoadBlock() || column < 1) return 0;
    const int64_t absolute = int64_t(m_firstColumn) - 1 + column - 1;
    if (absolute > INT32_MAX) return 0;
    QList<double> widths;
    if (LT_FAILED(m_app->ColumnWidths({int(absolute)}, &widths, &m_sheetColumns))) return 0;
    return widths.value(0);
}

double CExcelOperation::GetUsedRowHeight(int32_t row) {
    if (!LoadBlock() || row < 1) return 0;
    const int64_t absolute = int64_t(m_firstRow) - 1 + row - 1;
    if (absolute > INT32_MAX) return 0;
    QList<double> heights;
    if (LT_FAILED(m_app->RowHeights({int(absolute)}, &heights))) return 0;
    return heights.value(0);
}

// 3.0 becomes "3" and 2.5 becomes "2.500000". Values that are neither text nor double, and
// infinite or NaN numbers, give an empty string.
QString CExcelOperation::CellText(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return value.toString();
    if (value.typeId() != QMetaType::Double) return {};
    const double v = value.toDouble();
    if (!std::isfinite(v)) return {};
    // A whole number keeps every digit, also past 32 bits.
    return v == std::trunc(v) ? QString::number(v, 'f', 0) : QString::asprintf("%f", v);
}

int32_t CExcelOperation::ReadCells(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn,
                                   QStringList* list) {
    if (!LoadBlock()) return 0;
    int64_t rowOffset = 0, columnOffset = 0;
    if (m_firstRow <= 1 && m_firstColumn <= 1) {
        if (firstRow < m_firstRow || int64_t(lastRow) > int64_t(firstRow) + m_usedRows - 1 ||
            firstColumn < m_firstColumn || int64_t(lastColumn) > int64_t(firstColumn) + m_usedColumns - 1) {
            Tell("IDS_EXCELOPERATION_READDATAERR");
            return 0;
        }
    } else {
        // Positions count from the block's first cell. If the block starts at row 5, row 1 gets
        // the offset 4 and is read at index 4, the sheet's fifth row.
        rowOffset = m_firstRow - 1;
        columnOffset = m_firstColumn - 1;
    }
    // An empty range is a success that adds nothing.
    if (lastRow < firstRow || lastColumn < firstColumn) return 1;
    // Worked out in 64 bits, so large positions are caught by the check below instead of
    // overflowing.
    const int64_t top = firstRow + rowOffset - 1, left = firstColumn + columnOffset - 1;
    const int64_t bottom = lastRow + rowOffset - 1, right = lastColumn + columnOffset - 1;
    if (top < 0 || left < 0 || bottom > INT32_MAX || right > INT32_MAX) return 0;
    QList<QVariantList> values;
    if (LT_FAILED(m_app->ReadValues({int(top), int(left), int(bottom), int(right)}, &values))) return 0;
    // The cells are appended row by row. One without usable text still adds an empty string, so
    // the positions in the list hold.
    for (const QVariantList& row : values)
        for (const QVariant& v : row)
            if (list) list->append(CellText(v));
    return 1;
}

// Finds how many leading columns stay below an eighth of the width. For 800 the limit is 100:
// three columns of 40 add up to 120, so the third is dropped and the count is 2. The body runs
// before the test because the first GetColumnWidth sets m_sheetColumns; if that fails it stays 0
// and the loop ends.
void CExcelOperation::FrameColumnsToWidth(double width) {
    const double limit = width * 0.125;
    int32_t count = 0;
    if (limit > 0 && m_app && m_open) {
        double sum = 0;
        int32_t i = 0;
        do {
            ++i;
            sum += GetColumnWidth(i);
            // The loop ends at the sheet's last column, or when the session
            // is gone and every width reads 0.
        } while (sum < limit && m_app && m_app->IsStarted() && i < m_sheetColumns);
        count = sum < limit ? i : i - 1;
    }
    FrameCells(count);
}

// Covers the first ten rows: a count of 2 lists A1, B1, A2 and so on to B10, 20 cells.
int32_t CExcelOperation::FrameCells(int32_t count) {
    if (count < 1 || !m_app || !m_open) return 1;
    QStringList cells;
    for (int32_t r = 1; r <= 10; ++r)
        for (int32_t c = 1; c <= count; ++c) cells.append(ColumnName(c) + QString::number(r));
    m_app->FrameCells(cells);
    return 1;
}

// Letters have no zero digit, hence the n - 1 in each step. 26 gives "Z"; 28 gives "B", then "A"
// in front, so "AB". A column below 1 gives an empty name.
QString CExcelOperation::ColumnName(int32_t column) {
    QString name;
    for (int64_t n = column; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return name;
}

// An empty result marks an invalid range, and CopyRangeAsPicture stops on it.
QString CExcelOperation::RangeName(int32_t firstRow, int32_t lastColumn, int32_t lastRow) {
    if (firstRow < 1 || lastColumn < 1 || lastRow < firstRow) return {};
    return QStringLiteral("A%1:%2%3").arg(firstRow).arg(ColumnName(lastColumn)).arg(lastRow);
}

// Cuts rows into pages, given as first and last row, both included. Three rows of 300 points at 96
// dpi are 400 pixels each; with a page height of 900 the third would reach 1200, so the pages are
// 1 to 2 and 3 to 3. No rows give no pages.
QList<QPair<int32_t, int32_t>> ExcelPageRows(const QList<double>& rowHeightsPt, int32_t pageHeight,
                                             double dpi) {
    QList<QPair<int32_t, int32_t>> pages;
    const int32_t rows = int32_t(rowHeightsPt.size());
    int32_t first = 1;
    double sum = 0;
    for (int32_t i = 1; i <= rows; ++i) {
        sum += rowHeightsPt[i - 1];
        // The test i > first lets a row taller than the page have a page of its own instead of
        // producing an empty one.
        if (sum / 72.0 * dpi > pageHeight && i > first) {
            pages.append({first, i - 1});
            first = i;
            sum = rowHeightsPt[i - 1];
        }
    }
    if (rows > 0) pages.append({first, rows});
    return pages;
}
