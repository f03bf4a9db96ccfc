/*
 * Drives an office program through a Python helper process, with one JSON object per line in each
 * direction. Start writes the helper's script to a temporary folder, launches it and reads its
 * greeting; the operations then each send a request through Call and unpack the answer. Requests
 * are strictly one at a time, since an answer is matched to its request only by order. Quit ends
 * the helper before the temporary folder is removed. Once Call has given up on a helper, further
 * operations fail until Start is called again.
 */
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "ltplatform/officebridge/OfficeBridge.h"
#include "office_helper_py.h"

namespace lt::office {

namespace {

// LibreOffice starts slowly under load; a stuck program must not hang the
// caller for ever.
constexpr int kAnswerTimeoutMs = 180000;

}  // namespace

Session::Session() = default;

Session::~Session() {
    Quit();
}

bool Session::IsStarted() const {
    return m_helper && m_helper->state() == QProcess::Running;
}

QString Session::ScratchDir() const {
    return m_dir ? m_dir->path() : QString();
}

HRESULT Session::Start(HRESULT cannotStart) {
    // Starting again replaces a running session, so its document and its scratch folder are gone
    // afterwards.
    Quit();
    const QString office = ResolveProgram(OfficeProgram());
    const QString python = ResolveProgram(PythonProgram());
    // A missing program has its own result; the later failures mostly return the caller's
    // cannotStart.
    if (office.isEmpty() || python.isEmpty()) return E_NOTINSTALLED;
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lt-office-XXXXXX"));
    if (!m_dir->isValid()) return cannotStart;
    const QString script = m_dir->filePath(QStringLiteral("office_helper.py"));
    {
        QFile f(script);
        // The size without the terminating NUL is the number of bytes expected. The block closes
        // the file, and so flushes it, before Python is started on it.
        if (!f.open(QIODevice::WriteOnly) || f.write(kOfficeHelperPy) != qint64(sizeof kOfficeHelperPy - 1))
            return cannotStart;
    }
    m_helper = std::make_unique<QProcess>();
    // Only standard output carries answers. Error output is kept apart and discarded, so a warning
    // can't be read as a JSON line.
    m_helper->setProcessChannelMode(QProcess::SeparateChannels);
    m_helper->setStandardErrorFile(QProcess::nullDevice());
    m_helper->start(python, {script, office, m_dir->filePath(QStringLiteral("profile"))});
    if (!m_helper->waitForStarted(30000)) {
        m_helper.reset();
        return cannotStart;
    }
    QJsonObject hello;
    // The empty request sends nothing and waits for the greeting, which shows that the helper is
    // ready or names the reason it isn't.
    const HRESULT hr = Call(QJsonObject(), &hello);
    if (hr == S_OK) return S_OK;
    // The reason has to be taken from the greeting, because Call returns E_FAIL for every error.
    // Missing UNO bindings are reported as not installed.
    const bool noUno = hello.value(QStringLiteral("error")).toString() == QLatin1String("nouno");
    Quit();
    return noUno ? E_NOTINSTALLED : cannotStart;
}

// An empty request only reads the helper's next line (its greeting).
HRESULT Session::Call(const QJsonObject& request, QJsonObject* answer) {
    *answer = QJsonObject();
    if (!m_helper || m_helper->state() != QProcess::Running) return E_FAIL;
    if (!request.isEmpty()) {
        QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact);
        // The line feed ends the request. Compact JSON has none inside, as those in strings are
        // escaped.
        line.append('\n');
        if (m_helper->write(line) != line.size()) return E_FAIL;
    }
    QElapsedTimer timer;
    timer.start();
    // The time limit covers the whole answer, while each wait lasts at most a second so that the
    // state of the process is looked at regularly.
    while (!m_helper->canReadLine()) {
        const qint64 left = kAnswerTimeoutMs - timer.elapsed();
        if (left <= 0 || m_helper->state() != QProcess::Running) {
            // A helper that wrote its answer and then exited has still answered, so the line is
            // used.
            if (m_helper->canReadLine()) break;
            // The helper is ended and not kept for another try: a late answer would otherwise be
            // read as the answer to the next request.
            m_helper->kill();
            m_helper->waitForFinished(5000);
            m_helper.reset();
            return E_FAIL;
        }
        m_helper->waitForReadyRead(int(std::min<qint64>(left, 1000)));
    }
    const QJsonDocument doc = QJsonDocument::fromJson(m_helper->readLine());
    if (!doc.isObject()) return E_FAIL;
    *answer = doc.object();
    // The answer is filled in even when it holds an error, so the caller can read the reason, as
    // Start does.
    return answer->contains(QStringLiteral("error")) ? E_FAIL : S_OK;
}

void Session::Quit() {
    if (m_helper) {
        if (m_helper->state() == QProcess::Running) {
            // The helper is asked to leave and its input is closed, so it sees the end of input as
            // well. It gets 60 seconds before it is killed.
            m_helper->write("{\"op\":\"quit\"}\n");
            m_helper->closeWriteChannel();
            if (!m_helper->waitForFinished(60000)) {
                m_helper->kill();
                m_helper->waitForFinished(5000);
            }
        }
        m_helper.reset();
    }
    // The script and the profile folder lie in this directory, so it goes only after the process.
    // Files that callers put into ScratchDir go with it.
    m_dir.reset();
}

HRESULT Session::Open(const QString& path, DocKind* kind) {
    QJsonObject answer;
    const HRESULT hr =
        Call({{QStringLiteral("op"), QStringLiteral("open")}, {QStringLiteral("path"), path}}, &answer);
    // The kind is set on failure too; a missing or unknown name gives Other.
    if (kind) {
        const QString k = answer.value(QStringLiteral("kind")).toString();
        *kind = k == QLatin1String("text")           ? DocKind::Text
                : k == QLatin1String("sheet")        ? DocKind::Sheet
                : k == QLatin1String("presentation") ? DocKind::Presentation
                                                     : DocKind::Other;
    }
    return hr;
}

HRESULT Session::NewSpreadsheet(QStringList* sheets) {
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("new_sheet")}}, &answer);
    if (sheets) {
        sheets->clear();
        for (const auto& v : answer.value(QStringLiteral("sheets")).toArray()) sheets->append(v.toString());
    }
    return hr;
}

HRESULT Session::CloseDocument() {
    QJsonObject answer;
    return Call({{QStringLiteral("op"), QStringLiteral("close")}}, &answer);
}

HRESULT Session::TextPages(QList<PageMargins>* pages) {
    pages->clear();
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("text_pages")}}, &answer);
    for (const auto& v : answer.value(QStringLiteral("pages")).toArray()) {
        const QJsonArray m = v.toArray();
        // Entries missing from a page's array read as 0, so a short array still gives four
        // numbers.
        pages->append({m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble()});
    }
    return hr;
}

HRESULT Session::SlideCount(int* count) {
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("slides")}}, &answer);
    *count = answer.value(QStringLiteral("slides")).toInt();
    return hr;
}

HRESULT Session::UsedRange(int* rows, int* columns, QList<double>* rowHeightsPt) {
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("sheet_info")}}, &answer);
    *rows = answer.value(QStringLiteral("rows")).toInt();
    *columns = answer.value(QStringLiteral("cols")).toInt();
    // Rows and columns are always written, as 0 when the answer lacks them; the heights are
    // optional for the caller.
    if (rowHeightsPt) {
        rowHeightsPt->clear();
        for (const auto& v : answer.value(QStringLiteral("heights")).toArray())
            rowHeightsPt->append(v.toDouble());
    }
    return hr;
}

HRESULT Session::PlainText(QString* text) {
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("plain_text")}}, &answer);
    *text = answer.value(QStringLiteral("text")).toString();
    return hr;
}

HRESULT Session::ExportPdf(const QString& pdfPath, const CellBlock* block) {
    QJsonObject request{{QStringLiteral("op"), QStringLiteral("export_pdf")},
                        {QStringLiteral("out"), pdfPath}};
    // Without a block the request has no "cells" entry. With one, the order is first row, first
    // column, last row, last column, as in ReadValues.
    if (block)
        request.insert(QStringLiteral("cells"),
                       QJsonArray{block->firstRow, block->firstColumn, block->lastRow, block->lastColumn});
    // A file left from an earlier export would satisfy the check below even if nothing had been
    // written this time.
    QFile::remove(pdfPath);
    QJsonObject answer;
    const HRESULT hr = Call(request, &answer);
    return LT_SUCCEEDED(hr) && QFileInfo::exists(pdfPath) ? S_OK : E_FAIL;
}

namespace {

QJsonArray Indices(const QList<int>& values) {
    QJsonArray a;
    for (int v : values) a.append(v);
    return a;
}

QList<double> Doubles(const QJsonValue& v) {
    QList<double> out;
    for (const auto& x : v.toArray()) out.append(x.toDouble());
    return out;
}

}  // namespace

HRESULT Session::NewTextDocument() {
    QJsonObject answer;
    return Call({{QStringLiteral("op"), QStringLiteral("new_text")}}, &answer);
}

HRESULT Session::UsedBlock(int* firstRow, int* firstColumn, int* rows, int* columns) {
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("used_block")}}, &answer);
    *firstRow = answer.value(QStringLiteral("row")).toInt();
    *firstColumn = answer.value(QStringLiteral("col")).toInt();
    *rows = answer.value(QStringLiteral("rows")).toInt();
    *columns = answer.value(QStringLiteral("cols")).toInt();
    return hr;
}

HRESULT Session::ReadValues(const CellBlock& block, QList<QVariantList>* values) {
    values->clear();
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("cells")},
                             {QStringLiteral("block"), QJsonArray{block.firstRow, block.firstColumn,
                                                                  block.lastRow, block.lastColumn}}},
                            &answer);
    if (LT_FAILED(hr)) return hr;
    for (const auto& row : answer.value(QStringLiteral("cells")).toArray()) {
        QVariantList out;
        // Strings and numbers keep their type. Anything else, such as null or a boolean, becomes
        // an invalid QVariant.
        for (const auto& v : row.toArray())
            out.append(v.isString()   ? QVariant(v.toString())
                       : v.isDouble() ? QVariant(v.toDouble())
                                      : QVariant());
        values->append(out);
    }
    // Both ends of the block count, so rows 2 to 5 must give 4 lists. Only the number of rows is
    // checked, and on a mismatch the rows received stay in values.
    const qsizetype rows = qsizetype(block.lastRow) - block.firstRow + 1;
    return values->size() == rows ? S_OK : E_FAIL;
}

HRESULT Session::ColumnWidths(const QList<int>& columns, QList<double>* widths, int* columnCount) {
    QJsonObject answer;
    const HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("column_widths")},
                             {QStringLiteral("columns"), Indices(columns)}},
                            &answer);
    *widths = Doubles(answer.value(QStringLiteral("widths")));
    if (columnCount) *columnCount = answer.value(QStringLiteral("last")).toInt();
    // Widths are matched to the requested columns by position, so a list of another length is a
    // failure, though it remains in widths. RowHeights does the same.
    return LT_SUCCEEDED(hr) && widths->size() == columns.size() ? S_OK : E_FAIL;
}

HRESULT Session::RowHeights(const QList<int>& rows, QList<double>* heightsPt) {
    QJsonObject answer;
    const HRESULT hr =
        Call({{QStringLiteral("op"), QStringLiteral("row_heights")}, {QStringLiteral("rows"), Indices(rows)}},
             &answer);
    *heightsPt = Doubles(answer.value(QStringLiteral("heights")));
    return LT_SUCCEEDED(hr) && heightsPt->size() == rows.size() ? S_OK : E_FAIL;
}

HRESULT Session::FrameCells(const QStringList& cells) {
    QJsonObject answer;
    return Call({{QStringLiteral("op"), QStringLiteral("frame")},
                 {QStringLiteral("cells"), QJsonArray::fromStringList(cells)}},
                &answer);
}

// A null pointer leaves that dimension out of the request, so width and height can be sent
// separately.
HRESULT Session::SetPageSize(const double* widthPt, const double* heightPt) {
    QJsonObject request{{QStringLiteral("op"), QStringLiteral("page_setup")}};
    if (widthPt) request.insert(QStringLiteral("width"), *widthPt);
    if (heightPt) request.insert(QStringLiteral("height"), *heightPt);
    QJsonObject answer;
    return Call(request, &answer);
}

HRESULT Session::HandOver(const QString& templatePath) {
    QJsonObject answer;
    // The path is made absolute so that its meaning doesn't depend on the working directory of
    // another process.
    HRESULT hr = Call({{QStringLiteral("op"), QStringLiteral("save_template")},
                       {QStringLiteral("out"), QFileInfo(templatePath).absoluteFilePath()}},
                      &answer);
    // Ends this session before the user's program is started. It also deletes the scratch folder,
    // so a template stored there would fail the check below.
    Quit();
    if (LT_FAILED(hr) || !QFileInfo::exists(templatePath)) return E_FAIL;
    // The user's own program makes a new untitled document from the template;
    // the path goes as an argument, never through a shell.
    const QString program = ResolveProgram(OfficeProgram());
    if (program.isEmpty()) return E_NOTINSTALLED;
    // The new process is independent of this one. S_OK says that it was started, not that the
    // document has opened.
    return QProcess::startDetached(program, {QStringLiteral("-n"), templatePath}) ? S_OK : E_FAIL;
}

}  // namespace lt::office
