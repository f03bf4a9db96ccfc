#include "ltplatform/officebridge/OfficeBridge.h"

#include <poppler-qt6.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QStandardPaths>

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
    Quit();
    const QString office = ResolveProgram(OfficeProgram());
    const QString python = ResolveProgram(PythonProgram());
    if (office.isEmpty() || python.isEmpty()) return E_NOTINSTALLED;
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lt-office-XXXXXX"));
    if (!m_dir->isValid()) return cannotStart;
    const QString script = m_dir->filePath(QStringLiteral("office_helper.py"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write(kOfficeHelperPy) != qint64(sizeof kOfficeHelperPy - 1))
            return cannotStart;
    }
    m_helper = std::make_unique<QProcess>();
    m_helper->setProcessChannelMode(QProcess::SeparateChannels);
    m_helper->setStandardErrorFile(QProcess::nullDevice());
    m_helper->start(python, {script, office, m_dir->filePath(QStringLiteral("profile"))});
    if (!m_helper->waitForStarted(30000)) {
        m_helper.reset();
        return cannotStart;
    }
    QJsonObject hello;
    const HRESULT hr = Call(QJsonObject(), &hello);
    if (hr == S_OK) return S_OK;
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
        line.append('\n');
        if (m_helper->write(line) != line.size()) return E_FAIL;
    }
    QElapsedTimer timer;
    timer.start();
    while (!m_helper->canReadLine()) {
        const qint64 left = kAnswerTimeoutMs - timer.elapsed();
        if (left <= 0 || m_helper->state() != QProcess::Running) {
            if (m_helper->canReadLine()) break;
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
    return answer->contains(QStringLiteral("error")) ? E_FAIL : S_OK;
}

void Session::Quit() {
    if (m_helper) {
        if (m_helper->state() == QProcess::Running) {
            m_helper->write("{\"op\":\"quit\"}\n");
            m_helper->closeWriteChannel();
            if (!m_helper->waitForFinished(60000)) {
                m_helper->kill();
                m_helper->waitForFinished(5000);
            }
        }
        m_helper.reset();
    }
    m_dir.reset();
}

HRESULT Session::Open(const QString& path, DocKind* kind) {
    QJsonObject answer;
    const HRESULT hr =
        Call({{QStringLiteral("op"), QStringLiteral("open")}, {QStringLiteral("path"), path}}, &answer);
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
    if (rowHeightsPt) {
        rowHeightsPt->clear();
        for (const auto& v : answer.value(QStringLiteral("heights")).toArray())
            rowHeightsPt->append(v.toDouble());
    }
    return hr;
}

HRESULT Session::ExportPdf(const QString& pdfPath, const CellBlock* block) {
    QJsonObject request{{QStringLiteral("op"), QStringLiteral("export_pdf")},
                        {QStringLiteral("out"), pdfPath}};
    if (block)
        request.insert(QStringLiteral("cells"),
                       QJsonArray{block->firstRow, block->firstColumn, block->lastRow, block->lastColumn});
    QFile::remove(pdfPath);
    QJsonObject answer;
    const HRESULT hr = Call(request, &answer);
    return LT_SUCCEEDED(hr) && QFileInfo::exists(pdfPath) ? S_OK : E_FAIL;
}

struct PdfPages::Impl {
    std::unique_ptr<Poppler::Document> doc;
};

PdfPages::PdfPages() : m(std::make_unique<Impl>()) {}
PdfPages::~PdfPages() = default;

HRESULT PdfPages::Load(const QString& path) {
    m->doc = Poppler::Document::load(path);
    if (!m->doc || m->doc->isLocked()) {
        m->doc.reset();
        return E_FAIL;
    }
    // Pages compose over the caller's background, as a picture without paper.
    m->doc->setRenderHint(Poppler::Document::IgnorePaperColor);
    m->doc->setRenderHint(Poppler::Document::Antialiasing);
    m->doc->setRenderHint(Poppler::Document::TextAntialiasing);
    return S_OK;
}

int PdfPages::Count() const {
    return m->doc ? m->doc->numPages() : 0;
}

QSizeF PdfPages::PageSizePt(int index) const {
    if (index < 0 || index >= Count()) return {};
    const std::unique_ptr<Poppler::Page> page = m->doc->page(index);
    return page ? page->pageSizeF() : QSizeF();
}

QImage PdfPages::Render(int index, double dpiX, double dpiY) const {
    if (index < 0 || index >= Count() || dpiX <= 0 || dpiY <= 0) return {};
    const std::unique_ptr<Poppler::Page> page = m->doc->page(index);
    if (!page) return {};
    return page->renderToImage(dpiX, dpiY);
}

}  // namespace lt::office
