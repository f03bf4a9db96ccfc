// Office documents through a private, headless LibreOffice: one program run
// (with its own profile folder) per session, driven over UNO by our Python
// helper. Documents open read-only with their macros never run; pages,
// slides and cell blocks come out as PDF, which Poppler rasterises. Nothing
// goes through the clipboard, so sessions may run side by side.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantList>
#include <QtGui/QImage>
#include <memory>

#include "lt/hresult.h"
#include "ltplatform/officebridge/OfficeProgram.h"

namespace lt::office {

// No program answers to the application's name (CO_E_CLASSSTRING).
constexpr HRESULT E_NOTINSTALLED = LtCode(0x800401F3);

enum class DocKind { Other, Text, Sheet, Presentation };

// Margins of a text page, in millimetres.
struct PageMargins {
    double left = 0, right = 0, top = 0, bottom = 0;
};

// Zero-based, both ends included.
struct CellBlock {
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};

class Session {
public:
    Session();
    ~Session();  // quits the program
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // E_NOTINSTALLED when LibreOffice or its UNO bindings are not
    // installed; cannotStart when the program does not come up.
    HRESULT Start(HRESULT cannotStart);
    bool IsStarted() const;
    // E_FAIL when the document cannot be opened.
    HRESULT Open(const QString& path, DocKind* kind = nullptr);
    // A new spreadsheet; sheets gets its sheet names.
    HRESULT NewSpreadsheet(QStringList* sheets = nullptr);
    HRESULT CloseDocument();
    void Quit();

    // Text documents: the margins of each laid-out page.
    HRESULT TextPages(QList<PageMargins>* pages);
    HRESULT SlideCount(int* count);
    // The active sheet's used range from A1 and the height of each of its
    // rows in points; an empty sheet has 0 rows and 0 columns.
    HRESULT UsedRange(int* rows, int* columns, QList<double>* rowHeightsPt);
    // A new text document.
    HRESULT NewTextDocument();

    // The active sheet's used range as Excel tells it: its first row and
    // column (from 1) and its extent; an empty sheet is A1 alone.
    HRESULT UsedBlock(int* firstRow, int* firstColumn, int* rows, int* columns);
    // One list per row of the block: a text, a number (a double), or an
    // invalid value for an empty cell, a Boolean, a date or time, an error.
    HRESULT ReadValues(const CellBlock& block, QList<QVariantList>* values);
    // Widths of zero-based columns in Excel's character unit, as the xlsx
    // filter writes them; columnCount gets the sheet's number of columns.
    HRESULT ColumnWidths(const QList<int>& columns, QList<double>* widths, int* columnCount = nullptr);
    // Heights of zero-based rows, in points.
    HRESULT RowHeights(const QList<int>& rows, QList<double>* heightsPt);
    // Centres each named cell ("A1", "AB10") and frames it with a thin,
    // continuous black line.
    HRESULT FrameCells(const QStringList& cells);
    // The text document's page: a width zeroes the left and right margins, a
    // height the top and bottom ones; null leaves that side.
    HRESULT SetPageSize(const double* widthPt, const double* heightPt);
    // Saves the prepared document as a template at templatePath, quits the
    // session and opens the template in the user's own LibreOffice as a new
    // untitled document. E_NOTINSTALLED without a program to open it.
    HRESULT HandOver(const QString& templatePath);

    // The whole document, or of a spreadsheet only the block as one page at
    // its own size with the grid shown.
    HRESULT ExportPdf(const QString& pdfPath, const CellBlock* block = nullptr);
    // A text document's whole text, paragraphs ended by line feeds.
    HRESULT PlainText(QString* text);

    // A scratch folder that lives as long as the session.
    QString ScratchDir() const;

private:
    HRESULT Call(const QJsonObject& request, QJsonObject* answer);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_helper;
};

// A PDF's pages rendered at a resolution, transparent where nothing is drawn
// (lt_officebridge; the Session alone is lt_officesession).
class PdfPages {
public:
    PdfPages();
    ~PdfPages();
    // E_FAIL when the file is no readable PDF.
    HRESULT Load(const QString& path);
    int Count() const;
    // Size in points (1/72 inch); empty for a page that does not exist.
    QSizeF PageSizePt(int index) const;
    // A null image when the page cannot be rendered.
    QImage Render(int index, double dpiX, double dpiY) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace lt::office
