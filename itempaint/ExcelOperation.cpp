#include "ExcelOperation.h"

#include <QtCore/QDir>

#include "itempaint/ItemPaint.h"
#include "ltplatform/officebridge/OfficeBridge.h"
#include "zk4common/HostPrompter.h"

namespace {

void Tell(const char* key) {
    if (IHostPrompter* prompter = GetItemPaintHostPrompter())
        prompter->ShowMessage(GetLangString(QString::fromLatin1(key)));
}

}  // namespace

CExcelOperation::CExcelOperation() = default;

CExcelOperation::~CExcelOperation() {
    if (m_app) Close();
}

HRESULT CExcelOperation::CreateApplication() {
    m_app = std::make_unique<lt::office::Session>();
    const HRESULT hr = m_app->Start(lt::E_NOEXCEL);
    if (LT_FAILED(hr)) {
        m_app.reset();
        if (hr != lt::office::E_NOTINSTALLED) ReportCreateAppFailure();
    }
    return hr;
}

bool CExcelOperation::HasApplication() const {
    return m_app != nullptr;
}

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
    m_sheet = sheets.first();
    for (const QString& name : sheets)
        if (name.compare(QLatin1String("sheet1"), Qt::CaseInsensitive) == 0) m_sheet = name;
    m_open = true;
    m_measured = false;
    m_workbooks = 1;
    return 1;
}

int32_t CExcelOperation::Open(const QString& path) {
    m_path = path;
    m_open = false;
    m_measured = false;
    if (!m_app) return 0;
    lt::office::DocKind kind = lt::office::DocKind::Other;
    if (LT_FAILED(m_app->Open(QDir::cleanPath(path), &kind))) return 0;
    if (kind != lt::office::DocKind::Sheet) {
        m_app->CloseDocument();
        return 0;
    }
    m_open = true;
    m_workbooks = 1;
    return 1;
}

void CExcelOperation::Close() {
    if (!m_app) return;
    if (m_open) m_app->CloseDocument();
    m_open = false;
    m_measured = false;
    m_workbooks = 0;
    m_app->Quit();
    m_app.reset();
}

bool CExcelOperation::LoadHeights() {
    if (m_measured) return true;
    if (!m_app || !m_open) return false;
    if (LT_FAILED(m_app->UsedRange(&m_rows, &m_columns, &m_heights))) return false;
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

int32_t CExcelOperation::CopyRangeAsPicture(int32_t firstRow, int32_t lastColumn, int32_t lastRow,
                                            QImage* picture) {
    m_lastRange = RangeName(firstRow, lastColumn, lastRow);
    if (picture) *picture = QImage();
    if (!m_app || !m_open || m_lastRange.isEmpty()) return 0;
    const QString pdf = QDir(m_app->ScratchDir()).filePath(QStringLiteral("block.pdf"));
    const lt::office::CellBlock block{firstRow - 1, 0, lastRow - 1, lastColumn - 1};
    if (LT_FAILED(m_app->ExportPdf(pdf, &block))) return 0;
    lt::office::PdfPages pages;
    if (LT_FAILED(pages.Load(pdf)) || pages.Count() < 1) return 0;
    const QImage image = pages.Render(0, 96, 96);
    if (image.isNull()) return 0;
    if (picture) *picture = image;
    return 1;
}

QString CExcelOperation::ColumnName(int32_t column) {
    QString name;
    for (int64_t n = column; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return name;
}

QString CExcelOperation::RangeName(int32_t firstRow, int32_t lastColumn, int32_t lastRow) {
    if (firstRow < 1 || lastColumn < 1 || lastRow < firstRow) return {};
    return QStringLiteral("A%1:%2%3").arg(firstRow).arg(ColumnName(lastColumn)).arg(lastRow);
}

QList<QPair<int32_t, int32_t>> ExcelPageRows(const QList<double>& rowHeightsPt, int32_t pageHeight,
                                             double dpi) {
    QList<QPair<int32_t, int32_t>> pages;
    const int32_t rows = int32_t(rowHeightsPt.size());
    int32_t first = 1;
    double sum = 0;
    for (int32_t i = 1; i <= rows; ++i) {
        sum += rowHeightsPt[i - 1];
        if (sum / 72.0 * dpi > pageHeight && i > first) {
            pages.append({first, i - 1});
            first = i;
            sum = rowHeightsPt[i - 1];
        }
    }
    if (rows > 0) pages.append({first, rows});
    return pages;
}
