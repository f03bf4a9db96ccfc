// Workbooks in the Office bridge's spreadsheet program: opened read-only
// (macros never run) for the Excel pages, the size query and the table
// editor's import, or made new for the Excel tool, which frames cells and
// hands the workbook to the user's own LibreOffice. One private, headless
// session per object; UI thread only. Messages go through ItemPaint's host
// prompter.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <cstdint>
#include <memory>

#include "itempaint_export.h"
#include "lt/hresult.h"

namespace lt::office {
class Session;
}

class ITEMPAINT_EXPORT CExcelOperation {
public:
    CExcelOperation();
    // Quits the private session; a workbook already handed over stays open
    // in the user's program.
    ~CExcelOperation();
    CExcelOperation(const CExcelOperation&) = delete;
    CExcelOperation& operator=(const CExcelOperation&) = delete;

    // Starts the application: 0x800401F3 when none is installed, 0xE0830402
    // when it does not start; tell shows "IDS_EXCELOPERATION_APPCREATEFAIL"
    // for the latter. Callers that report the failure themselves (through
    // ReportCreateAppFailure) pass false, so the user hears it once.
    HRESULT CreateApplication(bool tell = true);
    bool HasApplication() const;

    // The "IDS_EXCELOPERATION_APPCREATEFAIL" message; 0.
    int32_t ReportCreateAppFailure();
    // A new workbook and its "sheet1"; 0 with a message when there is no
    // application or it cannot make one.
    int32_t AddWorkbook();
    // 1 when the workbook opened read-only; 0 when it was refused.
    int32_t Open(const QString& path);
    // Open, answering 1 whatever happened: a refused file reads as empty.
    int32_t OpenWorkbook(const QString& path);
    // The application still answers (a refusal, not a broken program).
    bool ApplicationAlive() const;
    void Close();
    void CloseAndQuit() { Close(); }
    // false leaves the workbook hidden (it always is until handed over).
    // true saves it as a template in the program's Temp folder, quits the
    // session and opens the template in the user's LibreOffice as a new
    // untitled workbook; 1 when that program was started.
    int32_t SetVisible(bool visible);

    // Rows and columns of the used range from A1; 0 when unknown.
    int32_t GetUsedRangeSize(int32_t* rows, int32_t* columns);
    // Height in points of a row (1-based, from A1) of the used range; 0
    // outside it.
    double GetRowHeight(int32_t row);
    // The cells from A<firstRow> to <lastColumn><lastRow> as shown on screen
    // at 96 dpi; 1 on success.
    int32_t CopyRangeAsPicture(int32_t firstRow, int32_t lastColumn, int32_t lastRow, QImage* picture);

    // The used range's own extent, wherever it starts (0 without a
    // workbook); always 1.
    int32_t GetUsedSize(int32_t* rows, int32_t* columns);
    // Width in Excel's character unit of a column counted from the used
    // range's first column (1); 0 without a workbook.
    double GetColumnWidth(int32_t column);
    // Height in points of a row counted from the used range's first row (1).
    double GetUsedRowHeight(int32_t row);
    // Appends the text of each cell of the block, row by row, to list: a
    // text as it stands, a number with a fraction as "%f", a whole number
    // with all its digits, anything else empty. Rows and columns count from
    // the used range's first row and column. When that range starts at A1 a
    // block larger than it is refused with "IDS_EXCELOPERATION_READDATAERR"
    // and 0; 1 on success.
    int32_t ReadCells(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn,
                      QStringList* list);
    // Frames the columns whose summed width stays below width pixels (one
    // character taken as 8 pixels), stopping at the sheet's last column.
    void FrameColumnsToWidth(double width);
    // Centres and frames each cell of rows 1 to 10, columns 1 to count; 1.
    int32_t FrameCells(int32_t count);

    const QString& FilePath() const { return m_path; }
    int32_t WorkbookCount() const { return m_workbooks; }
    const QString& Worksheet() const { return m_sheet; }
    // The cell range of the last CopyRangeAsPicture, as "A3:D10".
    const QString& LastRange() const { return m_lastRange; }
    // The template of the last hand-over; empty before one.
    const QString& HandedOver() const { return m_handedOver; }

    // Column letters of a 1-based column: 26 Z, 27 AA, 702 ZZ, 703 AAA;
    // empty below 1.
    static QString ColumnName(int32_t column);
    static QString RangeName(int32_t firstRow, int32_t lastColumn, int32_t lastRow);
    // A cell's value as ReadCells writes it.
    static QString CellText(const QVariant& value);

private:
    bool LoadHeights();
    bool LoadBlock();
    void Forget();

    std::unique_ptr<lt::office::Session> m_app;
    QString m_path, m_sheet, m_lastRange, m_handedOver;
    bool m_open = false, m_measured = false, m_blockKnown = false;
    int32_t m_workbooks = 0, m_rows = 0, m_columns = 0;
    int32_t m_firstRow = 0, m_firstColumn = 0, m_usedRows = 0, m_usedColumns = 0, m_sheetColumns = 0;
    QList<double> m_heights;
};

// The Excel pages by height: (first row, last row), 1-based, each page
// ending before the row that would make it taller than pageHeight pixels at
// dpi; a row taller than a page stands alone.
ITEMPAINT_EXPORT QList<QPair<int32_t, int32_t>> ExcelPageRows(const QList<double>& rowHeightsPt,
                                                              int32_t pageHeight, double dpi);
