// Workbooks for the Excel pages and the size query: opened read-only in the
// Office bridge's spreadsheet program, measured, and cut into cell blocks
// rendered as pictures.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>
#include <memory>

#include "lt/hresult.h"

namespace lt::office {
class Session;
}

class CExcelOperation {
public:
    CExcelOperation();
    ~CExcelOperation();  // Close when there is an application
    CExcelOperation(const CExcelOperation&) = delete;
    CExcelOperation& operator=(const CExcelOperation&) = delete;

    // Starts the application: 0x800401F3 when none is installed,
    // 0xE0830402 (after telling the user) when it does not start.
    HRESULT CreateApplication();
    bool HasApplication() const;

    // The "IDS_EXCELOPERATION_APPCREATEFAIL" message; 0.
    int32_t ReportCreateAppFailure();
    // A new workbook and its "sheet1"; 0 with a message when there is no
    // application or it cannot make one.
    int32_t AddWorkbook();
    // 1 when the workbook opened read-only; 0 when it was refused.
    int32_t Open(const QString& path);
    // The application still answers (a refusal, not a broken program).
    bool ApplicationAlive() const;
    void Close();
    // Rows and columns of the used range from A1; 0 when unknown.
    int32_t GetUsedRangeSize(int32_t* rows, int32_t* columns);
    // Height in points of a row (1-based) of the used range; 0 outside it.
    double GetRowHeight(int32_t row);
    // The cells from A<firstRow> to <lastColumn><lastRow> as shown on screen
    // at 96 dpi; 1 on success.
    int32_t CopyRangeAsPicture(int32_t firstRow, int32_t lastColumn, int32_t lastRow, QImage* picture);

    const QString& FilePath() const { return m_path; }
    int32_t WorkbookCount() const { return m_workbooks; }
    const QString& Worksheet() const { return m_sheet; }
    // The cell range of the last CopyRangeAsPicture, as "A3:D10".
    const QString& LastRange() const { return m_lastRange; }

    // Column letters of a 1-based column: 26 Z, 27 AA, 702 ZZ, 703 AAA;
    // empty below 1.
    static QString ColumnName(int32_t column);
    static QString RangeName(int32_t firstRow, int32_t lastColumn, int32_t lastRow);

private:
    bool LoadHeights();

    std::unique_ptr<lt::office::Session> m_app;
    QString m_path, m_sheet, m_lastRange;
    bool m_open = false, m_measured = false;
    int32_t m_workbooks = 0, m_rows = 0, m_columns = 0;
    QList<double> m_heights;
};

// The Excel pages by height: (first row, last row), 1-based, each page
// ending before the row that would make it taller than pageHeight pixels at
// dpi; a row taller than a page stands alone.
QList<QPair<int32_t, int32_t>> ExcelPageRows(const QList<double>& rowHeightsPt, int32_t pageHeight,
                                             double dpi);
