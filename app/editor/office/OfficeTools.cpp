/*
 * Opens a new Word or Excel document sized for the selected part of the project. RunWordTool takes
 * the size from SelectedAreaSize, lets the user change it in CEditSizeSet and then drives
 * CQmrWordOffice through start, new document, page size and hand-over; RunExcelTool passes the
 * width straight to the workbook. The Word steps share m_app and m_document, so their order
 * counts: a page size has an effect only while a document is open, and SetVisible(true) ends the
 * session.
 */
#include "ltapp/editor/office/OfficeTools.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUuid>

#include "itempaint/ExcelOperation.h"
#include "lt/unknown.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/officebridge/OfficeBridge.h"
#include "showmodel/PrjNode.h"
#include "zk4common/ModuleFolder.h"

namespace lt::editor {

namespace {

// Read at each call: the screen may change between calls.
double DotsPerInch(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen 96 dpi is assumed, at which one pixel is 0.75 points.
    if (!screen) return 96.0;
    return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

void Warn(const char* key) {
    lt::ui::MessageByKey(QString::fromLatin1(key), QMessageBox::Warning);
}

// A null node or a refused interface gives a null pointer, so the result can be tested right in an
// if, as SelectedAreaSize does.
template <class T>
lt::ComPtr<T> FaceOf(IUnknown* node) {
    lt::ComPtr<T> face;
    if (node) node->QueryInterface(T::Iid(), face.PutVoid());
    return face;
}

}  // namespace

CQmrWordOffice::CQmrWordOffice() = default;
CQmrWordOffice::~CQmrWordOffice() = default;

// A new session replaces an earlier one, so the document flag is cleared with it. When the start
// fails the session is dropped again, because the later steps take a null m_app to mean that no
// program runs. Returns 1 on success and 0 on failure.
int32_t CQmrWordOffice::CreateApplication() {
    m_document = false;
    m_app = std::make_unique<lt::office::Session>();
    if (LT_FAILED(m_app->Start(lt::E_NOWORD))) {
        m_app.reset();
        Warn("IDS_WORDOPERATION_APPCREATEFAIL");
        return 0;
    }
    return 1;
}

// Fetches nothing; it only reports whether a session exists.
int32_t CQmrWordOffice::GetDocuments() {
    if (!m_app) {
        Warn("IDS_WORDOPERATION_APPNULL");
        return 0;
    }
    return 1;
}

// Without a session this fails silently: in RunWordTool the failed start has already shown its
// message.
int32_t CQmrWordOffice::AddDocument() {
    if (!m_app) return 0;
    m_document = LT_SUCCEEDED(m_app->NewTextDocument());
    if (!m_document) {
        Warn("IDS_WORDOPERATION_DOCFAIL");
        return 0;
    }
    return 1;
}

// Converts pixels to points by the screen's horizontal resolution: 800 pixels at 96 dpi are 800 /
// 96 * 72 = 600 points. Returns 1 even when no document is open to take the width.
int32_t CQmrWordOffice::SetPageWidthPixels(int32_t width) {
    // Single-precision points, as the page setup keeps them.
    const double points = double(float(width / DotsPerInch(true) * 72.0));
    if (m_app && m_document) m_app->SetPageSize(&points, nullptr);
    return 1;
}

// Uses the vertical resolution, which can differ from the horizontal one.
int32_t CQmrWordOffice::SetPageHeightPixels(int32_t height) {
    const double points = double(float(height / DotsPerInch(false) * 72.0));
    if (m_app && m_document) m_app->SetPageSize(nullptr, &points);
    return 1;
}

// Showing works one way: the document is handed over under a file name in the Temp folder and the
// session is given up, so no later step can reach it. A call with false does nothing and counts as
// success.
int32_t CQmrWordOffice::SetVisible(bool visible) {
    if (!visible) return 1;
    if (!m_app || !m_document) return 0;
    const QString folder = QDir(GetModuleFolder()).filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    m_handedOver =
        QDir(folder).filePath(QStringLiteral("word-%1.ott").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const HRESULT hr = m_app->HandOver(m_handedOver);
    // Dropped whether or not the hand-over worked. The flag goes with it, so the state matches a
    // session that is gone.
    m_app.reset();
    m_document = false;
    return LT_SUCCEEDED(hr) ? 1 : 0;
}

CEditSizeSet::CEditSizeSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    auto* widthLabel = new QLabel(QStringLiteral("Width"), this);
    auto* heightLabel = new QLabel(QStringLiteral("Height"), this);
    lt::ui::SetControlId(widthLabel, 1005);
    lt::ui::SetControlId(heightLabel, 1006);
    m_widthEdit = new QLineEdit(this);
    m_heightEdit = new QLineEdit(this);
    for (auto [edit, id] : {std::pair{m_widthEdit, kWidthEdit}, std::pair{m_heightEdit, kHeightEdit}}) {
        // Limits typing to 0 to 1048576 (1 << 20). An empty field remains possible, and accept
        // reads it as 0.
        edit->setValidator(new QIntValidator(0, 1 << 20, edit));
        lt::ui::SetControlId(edit, id);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    lt::ui::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    lt::ui::SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(m_widthEdit, 0, 1);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(m_heightEdit, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    // Stays after the controls are created and numbered, so that they are there to be translated.
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

void CEditSizeSet::SetSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    m_widthEdit->setText(QString::number(width));
    m_heightEdit->setText(QString::number(height));
}

void CEditSizeSet::accept() {
    m_width = m_widthEdit->text().toInt();
    m_height = m_heightEdit->text().toInt();
    QDialog::accept();
}

// An item gives its region's size, a region its own and a page that of its program. When the way
// up meets neither, or node is null, the project's first program decides. Without that one the
// result is a default QSize, whose width and height are -1.
QSize SelectedAreaSize(IProject* project, IPrjNode* node) {
    // Up from the node to the first region or program.
    lt::ComPtr<IPrjNode> at(node);
    while (at) {
        if (const auto region = FaceOf<IRegion>(at.Get())) {
            const SRegionRect r = region->GetRect();
            return {r.Width, r.Height};
        }
        if (const auto program = FaceOf<IProgram>(at.Get()))
            return {program->GetWidth(), program->GetHeight()};
        lt::ComPtr<IPrjNode> parent;
        if (LT_FAILED(at->GetParentNode(parent.Put()))) break;
        at = parent;
    }
    lt::ComPtr<IProgram> first;
    if (project && LT_SUCCEEDED(project->GetProgram(first.Put(), 0)) && first)
        return {first->GetWidth(), first->GetHeight()};
    return {};
}

// run, when given, replaces exec() and must answer with a QDialog result code. Any result but
// Accepted returns before Word is started.
void RunWordTool(QWidget* parent, IProject* project, IPrjNode* node,
                 const std::function<int(CEditSizeSet&)>& run) {
    CEditSizeSet dialog(parent);
    const QSize size = SelectedAreaSize(project, node);
    dialog.SetSize(size.width(), size.height());
    if ((run ? run(dialog) : dialog.exec()) != QDialog::Accepted) return;
    CQmrWordOffice word;
    if (word.CreateApplication()) word.GetDocuments();
    // The remaining steps also run after a failed start; each tests the session or document itself
    // and then leaves things as they are.
    word.AddDocument();
    word.SetPageWidthPixels(dialog.Width());
    word.SetPageHeightPixels(dialog.Height());
    word.SetVisible(true);
}

void RunExcelTool(IProject* project, IPrjNode* node) {
    CExcelOperation excel;
    // One message for a failed start, installed or not.
    if (LT_SUCCEEDED(excel.CreateApplication(false))) {
        // Hidden until the columns have their widths; the last line of this function shows it.
        excel.SetVisible(false);
        excel.AddWorkbook();
    } else {
        excel.ReportCreateAppFailure();
    }
    excel.FrameColumnsToWidth(SelectedAreaSize(project, node).width());
    excel.SetVisible(true);
}

}  // namespace lt::editor
