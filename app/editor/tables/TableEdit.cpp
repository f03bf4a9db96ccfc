/*
 * Implements the table editor dialog: a grid with format controls and two font pickers, plus the
 * loading, saving, importing and closing of table files. The base class builds the controls, and
 * its exec runs Init, which sets defaults, has the content loaded and then places the pickers.
 * Format changes go straight into the grid; selecting cells goes the other way and copies their
 * format into the picker and spacing boxes. Loading turns head and cell records into grid state,
 * and saving gathers them from it again. Two modified flags, the editor's and the grid's, decide
 * whether saving or closing has work to do.
 */
#include "ltapp/editor/tables/TableEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "itempaint/ExcelOperation.h"
#include "ltapp/editor/pages/FontSize.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ListTables.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/EditEx.h"

namespace lt::editor {

namespace {

constexpr uint32_t kMsgFontPicker = 1251;
constexpr COLORREF kWhite = 0x00FFFFFF, kBlack = 0;
constexpr uint8_t kGb2312Charset = 134, kSwissFamily = 0x20;
constexpr char kTableFilter[] = "tbs Files (*.tbs)|*.tbs|All Files (*.*)|*.*||";

template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

// Reads at most the 32 units of lfFaceName, so a name that fills the array without a terminating
// zero still ends at its edge.
QString FaceOf(const LOGFONTW& f) {
    qsizetype n = 0;
    while (n < 32 && f.lfFaceName[n]) ++n;
    return QString::fromUtf16(f.lfFaceName, n);
}

// Clears the whole array first so that no tail of a longer earlier name remains, then copies at
// most 31 units. The 32nd stays zero and ends the string: a 40-character name is cut to 31.
void SetFace(LOGFONTW& f, const QString& face) {
    std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), char16_t(0));
    const QString cut = face.left(31);
    std::copy_n(reinterpret_cast<const char16_t*>(cut.utf16()), cut.size(), f.lfFaceName);
}

// An empty face or a zero height keeps what base has, while a zero weight counts as 400. A LOGFONT
// height is negative for character height and positive for cell height; the sign is dropped and
// either is used as a pixel size, so -16 and 16 both give 16. The clamp keeps the weight within
// the range QFont accepts.
QFont ToQFont(const LOGFONTW& lf, QFont base) {
    const QString face = FaceOf(lf);
    if (!face.isEmpty()) base.setFamily(face);
    if (lf.lfHeight) base.setPixelSize(std::abs(lf.lfHeight));
    base.setWeight(QFont::Weight(std::clamp<int32_t>(lf.lfWeight ? lf.lfWeight : 400, 1, 1000)));
    base.setItalic(lf.lfItalic);
    base.setUnderline(lf.lfUnderline);
    return base;
}

// The add and delete buttons' pictures: a plus and a minus over a cell.
QIcon TablePicture(bool add) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(2, 2, 19, 19);
    p.drawLine(2, 11, 21, 11);
    p.drawLine(11, 2, 11, 21);
    p.setPen(QPen(add ? QColor(0, 128, 0) : QColor(192, 0, 0), 3));
    p.drawLine(14, 18, 22, 18);
    if (add) p.drawLine(18, 14, 18, 22);
    return QIcon(pm);
}

QRadioButton* Radio(QWidget* parent, int id, const char* text) {
    return Numbered(new QRadioButton(QString::fromLatin1(text), parent), id);
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    lt::ui::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    lt::ui::SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QStringList ChooseFile(FileRequest::Mode mode, const QString& filter, const QString& name = {},
                       const QString& extension = {}) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.filter = filter;
    request.name = name;
    request.defaultExtension = extension;
    return prompter->ChooseFile(request);
}

}  // namespace

// ---------------------------------------------------------------------------

CEditExtend::CEditExtend(QWidget* parent) : QLineEdit(parent) {
    SetColors(m_text, m_back);
}

// Keeps the LOGFONT beside the QFont, because the conversion drops fields such as the character
// set. The application font is the base rather than the present one, so nothing of an earlier face
// or size carries over.
void CEditExtend::SetLogFont(const LOGFONTW& font) {
    m_font = font;
    setFont(ToQFont(font, QApplication::font()));
}

void CEditExtend::SetColors(COLORREF text, COLORREF back) {
    m_text = text;
    m_back = back;
    QPalette p = palette();
    p.setColor(QPalette::Text, ToQColor(text));
    p.setColor(QPalette::Base, ToQColor(back));
    setPalette(p);
}

// ---------------------------------------------------------------------------

CAddTableItem::CAddTableItem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_rows = Radio(this, 1029, "Rows");
    m_columns = Radio(this, 1030, "Columns");
    m_current = Radio(this, 1031, "At the current place");
    m_end = Radio(this, 1032, "At the end");
    // Sibling radio buttons exclude one another by default, which would make the four a single
    // set. Two groups let a kind and a place be checked at the same time.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_rows);
    kinds->addButton(m_columns);
    auto* places = new QButtonGroup(this);
    places->addButton(m_current);
    places->addButton(m_end);
    m_count = Numbered(new QLineEdit(this), 1003);
    m_count->setValidator(new QIntValidator(0, 1 << 20, m_count));
    auto* column = new QVBoxLayout(this);
    for (QWidget* w :
         {static_cast<QWidget*>(m_rows), static_cast<QWidget*>(m_columns), static_cast<QWidget*>(m_current),
          static_cast<QWidget*>(m_end), static_cast<QWidget*>(m_count)})
        column->addWidget(w);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // clicked is not sent for setChecked, so the calls in Show do not come back into these
    // handlers. Choosing columns moves the place to the end as well, since new columns are not
    // inserted elsewhere.
    connect(m_columns, &QRadioButton::clicked, this, [this] {
        columns = true;
        atEnd = true;
        Show();
    });
    connect(m_rows, &QRadioButton::clicked, this, [this] { columns = false; });
    connect(m_end, &QRadioButton::clicked, this, [this] { atEnd = true; });
    connect(m_current, &QRadioButton::clicked, this, [this] {
        if (columns) {
            // Columns only go to the end.
            atEnd = true;
            Show();
            lt::ui::MessageByKey(QStringLiteral("IDS_END_INSERT"), QMessageBox::Information);
        } else {
            atEnd = false;
        }
    });
    Show();
}

void CAddTableItem::Show() {
    (columns ? m_columns : m_rows)->setChecked(true);
    (atEnd ? m_end : m_current)->setChecked(true);
    m_count->setText(QString::number(count));
}

QRadioButton* CAddTableItem::RadioButton(int id) const {
    switch (id) {
        case 1029:
            return m_rows;
        case 1030:
            return m_columns;
        case 1031:
            return m_current;
        case 1032:
            return m_end;
        default:
            return nullptr;
    }
}

void CAddTableItem::accept() {
    // Text that is no number, such as an empty box, becomes 0, and OnAdd then inserts nothing.
    count = m_count->text().toInt();
    QDialog::accept();
}

CDelTabItem::CDelTabItem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_rows = Radio(this, 1029, "Delete the selected rows");
    m_columns = Radio(this, 1030, "Delete the selected columns");
    m_rows->setChecked(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_rows);
    column->addWidget(m_columns);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

QRadioButton* CDelTabItem::RadioButton(int id) const {
    return id == 1029 ? m_rows : id == 1030 ? m_columns : nullptr;
}

void CDelTabItem::accept() {
    columns = m_columns->isChecked();
    QDialog::accept();
}

// ---------------------------------------------------------------------------

CTableEditorBase::CTableEditorBase(int dialogId, bool guardHeaderRow, QWidget* parent)
    : QDialog(parent), m_dialogId(dialogId), m_guardHeaderRow(guardHeaderRow) {
    setObjectName(QStringLiteral("IDD%1").arg(dialogId));
    m_grid = new CGridCtrl(1, 8, 1, 1, this);
    lt::ui::SetControlId(m_grid, 1109);
    m_grid->setObjectName(QStringLiteral("MFCGridCtrl"));
    m_showHeader = Numbered(new QCheckBox(QStringLiteral("Header"), this), 1560);
    m_showName = Numbered(new QCheckBox(QStringLiteral("Name"), this), 1551);
    m_name = Numbered(new CEditExtend(this), 1576);
    m_lineWidths = Numbered(new QComboBox(this), 1013);
    m_lineColor = Numbered(new CButtonColor(this), 1068);
    m_rowSpacing = Numbered(new QLineEdit(this), 1076);
    m_columnSpacing = Numbered(new QLineEdit(this), 1077);
    // Up to six digits, or nothing: the number fits an int, and OnSpacing ignores the empty text.
    for (QLineEdit* e : {m_rowSpacing, m_columnSpacing})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), e));
    auto* merge = Numbered(new QPushButton(QStringLiteral("Merge"), this), 1413);
    auto* split = Numbered(new QPushButton(QStringLiteral("Split"), this), 1414);
    auto* autoSize = Numbered(new QPushButton(QStringLiteral("Auto size"), this), 1644);
    // Two hidden placeholders mark the layout cells that PlacePickers later fills with the
    // pickers.
    auto* cellPlace = Numbered(new QWidget(this), 1642);
    auto* namePlace = Numbered(new QWidget(this), 1643);
    cellPlace->setMinimumHeight(28);
    namePlace->setMinimumHeight(28);
    cellPlace->hide();
    namePlace->hide();

    m_cellPicker = new CCustomFont(&lt::ui::Translator(), this);
    m_namePicker = new CCustomFont(&lt::ui::Translator(), this);
    m_cellPicker->SetIsShowHorAlign(1);
    m_namePicker->SetIsTextEffect(0);
    // These members are the source of the defaults: InitTable copies the pickers' colours and the
    // cell picker's face name into the grid and the name box.
    for (CCustomFont* p : {m_cellPicker, m_namePicker}) {
        p->m_nFontSize = 120;
        p->m_clrText = kWhite;
        p->m_clrBack = kBlack;
        p->m_strFontName = lt::ui::LoadLangString(QStringLiteral("IDS_DEFAULT_FONT"));
    }

    m_form = new QGridLayout(this);
    m_topRow = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_showName), static_cast<QWidget*>(m_showHeader),
                       static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_lineWidths),
                       static_cast<QWidget*>(m_lineColor), static_cast<QWidget*>(m_rowSpacing),
                       static_cast<QWidget*>(m_columnSpacing)})
        m_topRow->addWidget(w);
    m_buttonRow = new QHBoxLayout;
    for (QPushButton* b : {merge, split, autoSize}) m_buttonRow->addWidget(b);
    m_form->addLayout(m_topRow, 0, 0);
    m_form->addLayout(m_buttonRow, 1, 0);
    m_form->addWidget(cellPlace, 2, 0);
    m_form->addWidget(namePlace, 3, 0);
    m_form->addWidget(m_grid, 4, 0);
    m_form->setRowStretch(4, 1);
    resize(900, 600);

    // The handlers hang on clicked, textEdited and activated, which are not sent for setChecked,
    // setText or setCurrentIndex. Code that updates these controls, such as ReadSelectionFormat
    // writing the spacing boxes, therefore does not trigger a write back into the grid.
    connect(merge, &QPushButton::clicked, this, &CTableEditorBase::OnMerge);
    connect(split, &QPushButton::clicked, this, &CTableEditorBase::OnSplit);
    connect(autoSize, &QPushButton::clicked, this, &CTableEditorBase::OnAutoSize);
    connect(m_lineColor, &QPushButton::clicked, this, &CTableEditorBase::OnLineColor);
    connect(m_showHeader, &QCheckBox::clicked, this, &CTableEditorBase::OnShowHeader);
    connect(m_showName, &QCheckBox::clicked, this, [this](bool on) { showName = on ? 1 : 0; });
    connect(m_rowSpacing, &QLineEdit::textEdited, this, [this](const QString& t) { OnSpacing(true, t); });
    connect(m_columnSpacing, &QLineEdit::textEdited, this, [this](const QString& t) { OnSpacing(false, t); });
    connect(m_lineWidths, &QComboBox::activated, this, [this](int index) {
        lineWidth = m_lineWidths->itemText(index).toInt();
        m_grid->SetGridLineWidth(lineWidth);
        Changed();
    });
    // The message id is tested first, since the last argument is taken as a picker pointer only
    // for that message. OnFontPickerChanged then compares the pointer with this editor's two
    // pickers before reading through it, so a picker of another dialog is ignored.
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t w, intptr_t l) -> intptr_t {
        if (message == kMsgFontPicker) OnFontPickerChanged(uint32_t(w), reinterpret_cast<CCustomFont*>(l));
        return 0;
    });
}

CTableEditorBase::~CTableEditorBase() = default;

// The grid's font for the table cells in rows from firstRow or columns from
// firstCol, so their records carry its character set and family.
void CTableEditorBase::ApplyGridFont(int firstRow, int firstCol) {
    // The header row and column are left out. The two limits are joined by "or": (1, 1) covers the
    // whole table, while a firstRow equal to the row count matches no row and leaves just the
    // columns from firstCol, which is how OnAdd reaches the new ones.
    for (int r = 1; r < m_grid->GetRowCount(); ++r)
        for (int c = 1; c < m_grid->GetColumnCount(); ++c)
            if (r >= firstRow || c >= firstCol) m_grid->SetItemFont(r, c, m_gridFont);
}

// Puts the empty default table in place, which loading may then overwrite. It reads rowSpacing,
// columnSpacing, showHeader and showName, so values the caller wants have to be set before exec.
void CTableEditorBase::InitTable() {
    lt::ui::Translator().TranslateWindow(this, m_dialogId);
    // One header row of "A" to "G", then eight numbered rows.
    m_grid->SetRowHeight(0, 25);
    m_grid->SetColumnWidth(0, 30);
    m_grid->SetDefCellHeight(rowSpacing);
    m_grid->SetDefCellWidth(columnSpacing);
    for (int c = 1; c < 8; ++c) {
        m_grid->SetItemText(0, c, QString(QChar(u'A' + (c - 1))));
        m_grid->SetColumnWidth(c, 100);
    }
    for (int r = 1; r <= 8; ++r) m_grid->SetRowHeight(m_grid->InsertRow(QString::number(r)), 25);
    // The grid's font and colours are the cell picker's.
    m_gridFont = LOGFONTW();
    m_gridFont.lfHeight = -PointSizeToFontHeight(120);
    m_gridFont.lfWeight = 400;
    m_gridFont.lfCharSet = kGb2312Charset;
    m_gridFont.lfPitchAndFamily = kSwissFamily;
    SetFace(m_gridFont, m_cellPicker->m_strFontName);
    m_grid->setFont(ToQFont(m_gridFont, m_grid->font()));
    ApplyGridFont(1, 1);
    m_grid->SetTextBkColor(m_cellPicker->m_clrBack);
    m_grid->SetTextColor(m_cellPicker->m_clrText);
    m_grid->SetGridLineColor(kWhite);
    m_grid->SetGridLineWidth(1);
    m_grid->SetEditable(true);
    m_lineColor->SetColor(kWhite);
    // The name box.
    m_name->SetColors(m_namePicker->m_clrText, m_namePicker->m_clrBack);
    m_name->setText(lt::ui::LoadLangString(QStringLiteral("IDS_TABLE_NAME")));
    m_name->SetLogFont(m_gridFont);
    // Line widths; the buttons' pictures.
    for (int w = 1; w <= 7; ++w) m_lineWidths->addItem(QString::number(w));
    m_lineWidths->setCurrentIndex(0);
    lineWidth = 1;
    // The add and delete buttons are created by the derived constructor, which runs after the base
    // one, so their pictures have to wait until here. They are found by id, and an editor without
    // them is unaffected.
    for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int id = b->property("controlId").toInt();
        if (id == 1073 || id == 1074) b->setIcon(TablePicture(id == 1073));
    }
    m_rowSpacing->setText(QString::number(rowSpacing));
    m_columnSpacing->setText(QString::number(columnSpacing));
    m_showHeader->setChecked(showHeader != 0);
    m_showName->setChecked(showName != 0);
}

// Does its work once, from exec and not from the constructor: the derived constructor has to have
// finished, and the caller needs the chance to set path and the options. The order matters too.
// Loading needs the line widths that InitTable lists, and PlacePickers shows the colours and fonts
// that loading has put into the pickers.
bool CTableEditorBase::Init() {
    if (m_initialised) return true;
    m_initialised = true;
    InitTable();
    if (!LoadContent() || !PlacePickers()) {
        done(QDialog::Rejected);
        return false;
    }
    return true;
}

int CTableEditorBase::exec() {
    if (!Init()) return QDialog::Rejected;
    return QDialog::exec();
}

void CTableEditorBase::closeEvent(QCloseEvent* event) {
    // The event is refused in any case, since the dialog is to end through done(), which OnClose
    // calls once it is settled what happens to unsaved edits.
    event->ignore();
    // A close that OnClose itself sets off finds the first one running.
    if (m_closing) return;
    m_closing = true;
    OnClose();
    m_closing = false;
}

// Escape calls reject, so it leads to the same question about unsaved edits as closing the window.
// OnClose has to leave through done(); calling reject there would make the two call each other
// without end.
void CTableEditorBase::reject() {
    OnClose();
}

QMessageBox::StandardButton CTableEditorBase::AskToSave() {
    lt::ui::ShellMessage m;
    m.key = QStringLiteral("IDS_TABLE_SAVE_ORNOT");
    m.text = lt::ui::LoadLangString(m.key);
    m.caption = lt::ui::LoadLangString(QStringLiteral("IDS_TABLE_SAVENOTIFY"));
    m.icon = QMessageBox::Question;
    m.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    return lt::ui::ShowShellMessage(m);
}

// Comes after loading, so UpdateShow displays the loaded values. If either picker cannot be
// created, Init gives up the dialog.
bool CTableEditorBase::PlacePickers() {
    if (!m_cellPicker->CreateIt(this) || !m_namePicker->CreateIt(this)) return false;
    m_form->addWidget(m_cellPicker, 2, 0);
    m_form->addWidget(m_namePicker, 3, 0);
    m_cellPicker->UpdateShow();
    m_namePicker->UpdateShow();
    m_cellPicker->show();
    m_namePicker->show();
    return true;
}

// ---------------------------------------------------------------------------

CTableEdit::CTableEdit(QWidget* parent) : CTableEditorBase(kDialogId, true, parent) {
    auto* add = Numbered(new QPushButton(this), 1073);
    auto* del = Numbered(new QPushButton(this), 1074);
    auto* save = Numbered(new QPushButton(QStringLiteral("Save"), this), 1059);
    auto* saveAs = Numbered(new QPushButton(QStringLiteral("Save as"), this), 1061);
    auto* importTable = Numbered(new QPushButton(QStringLiteral("Import table"), this), 1574);
    auto* importExcel = Numbered(new QPushButton(QStringLiteral("Import spreadsheet"), this), 1575);
    ButtonRow()->insertWidget(0, add);
    ButtonRow()->insertWidget(1, del);
    for (QPushButton* b : {save, saveAs, importTable, importExcel}) ButtonRow()->addWidget(b);

    connect(add, &QPushButton::clicked, this, &CTableEdit::OnAdd);
    connect(del, &QPushButton::clicked, this, &CTableEdit::OnDelete);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(saveAs, &QPushButton::clicked, this, &CTableEdit::SaveAs);
    connect(importTable, &QPushButton::clicked, this, &CTableEdit::OnImportTable);
    connect(importExcel, &QPushButton::clicked, this, &CTableEdit::OnImportExcel);
    connect(NameEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty()) LtSetFixedText(head.szName, text.left(99));
        Changed();
    });
    connect(Grid(), &CGridCtrl::Notify, this, [this](int code, int, int) {
        if (code == CGridCtrl::kSelChanged || code == CGridCtrl::kClick) ReadSelectionFormat();
        if (code == CGridCtrl::kEndEdit) Changed();
    });
}

CTableEdit::~CTableEdit() = default;

bool CTableEdit::LoadContent() {
    // An empty path means a new table, and the default one from InitTable stays.
    if (path.isEmpty()) return true;
    if (!LoadTableFile(path)) {
        lt::ui::MessageByKey(QStringLiteral("IDS_TABLEEDIT_OPENFAIL"), QMessageBox::Critical);
        return false;
    }
    NameEdit()->setText(LtFixedText(head.szName));
    // Both flags are cleared because filling the grid is no edit, and Save and OnClose test the
    // two together.
    modified = 0;
    Grid()->SetModified(false);
    return true;
}

// Rewrites row 0 and column 0 from scratch instead of shifting labels, so it serves after an
// insertion, a deletion or a load alike. Data cells are not touched.
void CTableEdit::RelabelHeaders() {
    for (int c = 1; c < m_grid->GetColumnCount(); ++c)
        m_grid->SetItemText(0, c, CExcelOperation::ColumnName(c));
    for (int r = 1; r < m_grid->GetRowCount(); ++r) m_grid->SetItemText(r, 0, QString::number(r));
    m_grid->Refresh();
}

void CTableEdit::OnAdd() {
    CAddTableItem dialog(this);
    const int answer = runAdd ? runAdd(dialog) : dialog.exec();
    if (answer == QDialog::Accepted && dialog.count > 0) {
        const CCellRange sel = m_grid->GetSelectedCellRange();
        const int lastRow = sel.IsValid() ? sel.maxRow : m_grid->GetRowCount() - 1;
        // Counts header cells too, and multiplies in 64 bits so that a large count cannot
        // overflow: 9 rows and 8 columns with 3 more columns make 9 * 11 = 99. Above the limit
        // nothing is inserted.
        const int64_t cellsAfter =
            dialog.columns ? int64_t(m_grid->GetRowCount()) * (m_grid->GetColumnCount() + dialog.count)
                           : int64_t(m_grid->GetRowCount() + dialog.count) * m_grid->GetColumnCount();
        if (cellsAfter <= kMaxCells) {
            if (dialog.columns) {
                const int first = m_grid->GetColumnCount();
                for (int i = 0; i < dialog.count; ++i)
                    m_grid->SetColumnWidth(m_grid->InsertColumn(QString()), columnSpacing);
                ApplyGridFont(m_grid->GetRowCount(), first);
            } else {
                for (int i = 0; i < dialog.count; ++i) {
                    // max keeps the new row below the header when the selection lies in row 0, and
                    // -1 asks for the end. The height and fonts go by the returned index, which
                    // serves both cases.
                    const int at = m_grid->InsertRow(QString(), dialog.atEnd ? -1 : std::max(lastRow, 1));
                    m_grid->SetRowHeight(at, rowSpacing);
                    for (int c = 1; c < m_grid->GetColumnCount(); ++c) m_grid->SetItemFont(at, c, m_gridFont);
                }
            }
        }
    }
    RelabelHeaders();
    Changed();
}

void CTableEdit::OnDelete() {
    // Taken before the dialog opens, so the deletion applies to what was selected when the command
    // was given.
    const CCellRange sel = m_grid->GetSelectedCellRange();
    CDelTabItem dialog(this);
    const int answer = runDelete ? runDelete(dialog) : dialog.exec();
    if (answer == QDialog::Accepted && sel.IsValid()) {
        if (!dialog.columns && sel.minRow >= 1) {
            // Goes from the highest index down, as a deletion moves the later rows up: for rows 2
            // to 4 it removes 4, 3, 2. Counting upwards would hit the wrong rows from the second
            // step on. A selection that starts in the header row deletes nothing.
            for (int r = sel.maxRow; r >= sel.minRow; --r) m_grid->DeleteRow(r);
        } else if (dialog.columns && sel.minCol >= 1) {
            for (int c = sel.maxCol; c >= sel.minCol; --c) m_grid->DeleteColumn(c);
        }
    }
    RelabelHeaders();
    Changed();
}

void CTableEditorBase::OnMerge() {
    const CCellRange sel = m_grid->GetSelectedCellRange();
    // A single cell has nothing to merge with. The check on row 1 that follows is the counterpart
    // of OnShowHeader: with the header option on, a merge starting in that row is refused, and
    // with merged cells there the option is refused.
    if (!sel.IsValid() || (sel.minRow == sel.maxRow && sel.minCol == sel.maxCol)) return;
    if (m_guardHeaderRow && showHeader && sel.minRow == 1) {
        lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_TableEdit_MinRow1"), QMessageBox::Warning);
        return;
    }
    m_grid->MergeSelectedCells();
    Changed();
}

void CTableEditorBase::OnSplit() {
    m_grid->UnMergeSelectedCells();
    Changed();
}

void CTableEditorBase::OnShowHeader(bool checked) {
    // The row count is tested before GetCell, so a grid with the label row alone is not asked for
    // row 1. Setting the box back does not send clicked, and showHeader keeps its value.
    if (checked && m_guardHeaderRow) {
        for (int c = 1; c < m_grid->GetColumnCount(); ++c)
            if (m_grid->GetRowCount() > 1 && m_grid->GetCell(1, c)->IsMerged()) {
                lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_TableEdit_IsMerged"),
                                     QMessageBox::Warning);
                m_showHeader->setChecked(false);
                return;
            }
    }
    showHeader = checked ? 1 : 0;
}

// An empty box gives no number and changes nothing, which lets the user clear it before typing a
// new value. A number becomes the current spacing, which CTableEdit::OnAdd uses for new rows or
// columns, and is applied at once to the rows or columns of the selection.
void CTableEditorBase::OnSpacing(bool rows, const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) return;
    (rows ? rowSpacing : columnSpacing) = value;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    if (sel.IsValid()) {
        if (rows && sel.maxRow < m_grid->GetRowCount()) {
            for (int r = sel.minRow; r <= sel.maxRow; ++r) m_grid->SetRowHeight(r, value);
        } else if (!rows && sel.maxCol < m_grid->GetColumnCount()) {
            for (int c = sel.minCol; c <= sel.maxCol; ++c) m_grid->SetColumnWidth(c, value);
        }
    }
    m_grid->Refresh();
    Changed();
}

void CTableEditorBase::OnLineColor() {
    IHostPrompter* prompter = GetHostPrompter();
    // The present colour goes in as the starting value, and the same variable brings the choice
    // back.
    COLORREF colour = m_grid->GetGridLineColor();
    if (!prompter || !prompter->ChooseColor(QString(), colour)) return;
    m_lineColor->SetColor(colour);
    m_grid->SetGridLineColor(colour);
    Changed();
}

void CTableEditorBase::OnAutoSize() {
    m_grid->AutoSize();
    Changed();
}

// Fills the picker and the spacing boxes in three stages: grid defaults, then the first selected
// cell's values, then a comparison with the remaining cells. The defaults remain when nothing is
// selected. Changed is not called, since looking at a selection is no edit.
void CTableEditorBase::ReadSelectionFormat() {
    rowSpacing = m_grid->GetDefCellHeight();
    columnSpacing = m_grid->GetDefCellWidth();
    CCustomFont* p = m_cellPicker;
    const LOGFONTW& def = m_gridFont;
    p->m_nFontSize = FontHeightToPointSize(def.lfHeight);
    p->m_strFontName = FaceOf(def);
    p->m_bBold = def.lfWeight == 700;
    p->m_bItalic = def.lfItalic != 0;
    p->m_bUnderline = def.lfUnderline != 0;
    p->m_nHorAlign = -1;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    bool first = true;
    if (sel.IsValid())
        for (int r = sel.minRow; r <= sel.maxRow; ++r)
            for (int c = sel.minCol; c <= sel.maxCol; ++c) {
                const auto cell = m_grid->GetCell(r, c);
                if (!cell) continue;
                const LOGFONTW f = cell->GetFont();
                const int32_t size = FontHeightToPointSize(f.lfHeight);
                // The picker counts alignments one lower than the grid, so 1 in the grid is 0 in
                // the picker, and -1 is left for "none or mixed".
                const int32_t align = m_grid->GetItemTextAlign(r, c) - 1;
                if (first) {
                    first = false;
                    p->m_clrText = cell->GetTextClr();
                    p->m_clrBack = cell->GetBackClr();
                    p->m_strFontName = FaceOf(f);
                    p->m_nFontSize = size;
                    p->m_bBold = f.lfWeight == 700;
                    p->m_bItalic = f.lfItalic != 0;
                    p->m_bUnderline = f.lfUnderline != 0;
                    p->m_nHorAlign = align;
                    rowSpacing = m_grid->GetRowHeight(r);
                    columnSpacing = m_grid->GetColumnWidth(c);
                    continue;
                }
                // A value the cells do not share shows as mixed.
                if (FaceOf(f) != p->m_strFontName) p->m_strFontName.clear();
                // A mark holds once set, because a later cell that differs from it sets it again:
                // sizes 120, 90, 120 give 120, then -1, and stay at -1. For bold, italic and
                // underline, mixed looks like off, so they show as on only when the whole
                // selection has the property.
                if (size != p->m_nFontSize) p->m_nFontSize = -1;
                if ((f.lfWeight == 700) != (p->m_bBold != 0)) p->m_bBold = 0;
                if ((f.lfItalic != 0) != (p->m_bItalic != 0)) p->m_bItalic = 0;
                if ((f.lfUnderline != 0) != (p->m_bUnderline != 0)) p->m_bUnderline = 0;
                if (align != p->m_nHorAlign) p->m_nHorAlign = -1;
                // The spacings fall back to the grid's default instead of a mark, so the boxes
                // still show a number: rows of 25 and 40 show the default height.
                if (m_grid->GetRowHeight(r) != rowSpacing) rowSpacing = m_grid->GetDefCellHeight();
                if (m_grid->GetColumnWidth(c) != columnSpacing) columnSpacing = m_grid->GetDefCellWidth();
            }
    p->UpdateShow();
    m_rowSpacing->setText(QString::number(rowSpacing));
    m_columnSpacing->setText(QString::number(columnSpacing));
}

// Applies only the property named by what. The picker's other members may be showing a mixed value
// at that moment, and copying them along would overwrite formats the user did not touch.
void CTableEditorBase::OnFontPickerChanged(uint32_t what, CCustomFont* picker) {
    if (picker == m_namePicker) {
        LOGFONTW f = m_name->GetLogFont();
        if (what == CCustomFont::kSize) f.lfHeight = -PointSizeToFontHeight(picker->m_nFontSize);
        if (what == CCustomFont::kName) SetFace(f, picker->m_strFontName);
        if (what == CCustomFont::kSize || what == CCustomFont::kName) m_name->SetLogFont(f);
        if (what == CCustomFont::kTextColor || what == CCustomFont::kBackColor)
            m_name->SetColors(picker->m_clrText, picker->m_clrBack);
        if (what == CCustomFont::kSize || what == CCustomFont::kName || what == CCustomFont::kTextColor ||
            what == CCustomFont::kBackColor)
            Changed();
        return;
    }
    if (picker != m_cellPicker) return;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    if (sel.IsValid())
        for (int r = sel.minRow; r <= sel.maxRow; ++r)
            for (int c = sel.minCol; c <= sel.maxCol; ++c) {
                const auto cell = m_grid->GetCell(r, c);
                if (!cell) continue;
                LOGFONTW f = cell->GetFont();
                switch (what) {
                    case CCustomFont::kSize:
                        f.lfHeight = -PointSizeToFontHeight(picker->m_nFontSize);
                        break;
                    case CCustomFont::kName:
                        SetFace(f, picker->m_strFontName);
                        break;
                    case CCustomFont::kBold:
                        f.lfWeight = f.lfWeight == 700 ? 400 : 700;
                        break;
                    case CCustomFont::kItalic:
                        f.lfItalic = !f.lfItalic;
                        break;
                    case CCustomFont::kUnderline:
                        f.lfUnderline = !f.lfUnderline;
                        break;
                    // Colours and alignment are written directly to the cell or the grid; continue
                    // then skips the SetFont at the end of the loop, which is needed only where f
                    // was altered.
                    case CCustomFont::kTextColor:
                        cell->SetTextClr(picker->m_clrText);
                        continue;
                    case CCustomFont::kBackColor:
                        cell->SetBackClr(picker->m_clrBack);
                        continue;
                    case CCustomFont::kHorAlign:
                        // Turns the picker's -1, 0, 1 back into the grid's 0, 1, 2 and clamps
                        // anything else into that range.
                        m_grid->SetItemTextAlign(r, c, std::clamp(picker->m_nHorAlign + 1, 0, 2));
                        continue;
                    default:
                        continue;
                }
                cell->SetFont(f);
            }
    m_grid->Refresh();
    Changed();
}

// Gives a cell the picker's face and size, leaving out what is marked as mixed: an empty name or a
// size of -1 keeps the cell's own. The other font fields stay as they are, and a position with no
// cell is passed over.
void CTableEditorBase::GiveCellPickerFont(int row, int col) {
    const auto cell = m_grid->GetCell(row, col);
    if (!cell) return;
    LOGFONTW f = cell->GetFont();
    if (!m_cellPicker->m_strFontName.isEmpty()) SetFace(f, m_cellPicker->m_strFontName);
    if (m_cellPicker->m_nFontSize > 0) f.lfHeight = -PointSizeToFontHeight(m_cellPicker->m_nFontSize);
    cell->SetFont(f);
}

void CTableEditorBase::SetNameFont(const LOGFONTW& font) {
    m_name->SetLogFont(font);
    m_namePicker->m_strFontName = FaceOf(font);
    m_namePicker->m_nFontSize = FontHeightToPointSize(font.lfHeight);
}

// Needs the list that InitTable fills. A width that is not in it falls back to the first entry, so
// 12 becomes 1, and the box, the member and the grid agree afterwards.
void CTableEditorBase::SelectLineWidth() {
    const int index = m_lineWidths->findText(QString::number(lineWidth));
    m_lineWidths->setCurrentIndex(index >= 0 ? index : 0);
    if (index < 0) lineWidth = m_lineWidths->itemText(0).toInt();
    m_grid->SetGridLineWidth(lineWidth);
}

// Serves both head types, which share these field names; the two overloads of ApplyHeadLayout give
// it a plain interface, so the template body can stay here. A head without rows or columns still
// applies its title and line settings and keeps the grid's size.
template <class H>
bool CTableEditorBase::ApplyLayout(const H& head, int headerColumnWidth) {
    const bool sized = head.nRows > 0 && head.nCols > 0;
    // A head that would grow the grid past what it can hold is refused
    // before anything changes.
    if (sized && int64_t(head.nRows) * head.nCols > kMaxCells) return false;
    m_name->SetColors(head.clrTitleText, head.clrTitleBack);
    m_namePicker->m_clrText = head.clrTitleText;
    m_namePicker->m_clrBack = head.clrTitleBack;
    SetNameFont(head.lfTitleFont);
    m_namePicker->UpdateShow();
    m_grid->SetGridLineColor(head.clrLine);
    m_lineColor->SetColor(head.clrLine);
    lineWidth = head.nLineWidth;
    if (sized) {
        // Going through zero first drops the old cells, so that nothing of the previous table
        // carries over into the new one. The fixed counts are set once there are rows and columns
        // to fix.
        m_grid->SetRowCount(0);
        m_grid->SetColumnCount(0);
        m_grid->SetRowCount(head.nRows);
        m_grid->SetColumnCount(head.nCols);
        m_grid->SetFixedRowCount(1);
        m_grid->SetFixedColumnCount(1);
        m_grid->SetColumnWidth(0, headerColumnWidth);
    }
    return true;
}

bool CTableEditorBase::ApplyHeadLayout(const _Table_Head& head, int headerColumnWidth) {
    return ApplyLayout(head, headerColumnWidth);
}

bool CTableEditorBase::ApplyHeadLayout(const _DBTable_Head& head, int headerColumnWidth) {
    return ApplyLayout(head, headerColumnWidth);
}

// Writes the editor's state into a head, the reverse of ApplyLayout. Row and column counts include
// the header row and column, while the totals leave them out: a header of 25 above rows of 25 and
// 40 gives a height of 65. The name is left to the caller.
template <class H>
void CTableEditorBase::FillLayout(H& h) const {
    h.clrTitleText = m_name->TextColor();
    h.clrTitleBack = m_name->BackColor();
    h.lfTitleFont = m_name->GetLogFont();
    h.nRows = m_grid->GetRowCount();
    h.nCols = m_grid->GetColumnCount();
    h.clrLine = m_grid->GetGridLineColor();
    h.nLineWidth = std::max(1, lineWidth);
    h.nTotalHeight = 0;
    h.nTotalWidth = 0;
    for (int r = 1; r < h.nRows; ++r) h.nTotalHeight += m_grid->GetRowHeight(r);
    for (int c = 1; c < h.nCols; ++c) h.nTotalWidth += m_grid->GetColumnWidth(c);
}

void CTableEditorBase::FillHeadLayout(_Table_Head& head) const {
    FillLayout(head);
}

void CTableEditorBase::FillHeadLayout(_DBTable_Head& head) const {
    FillLayout(head);
}

void CTableEditorBase::ApplyCell(const _Table_Cell& rec, const QString& text) {
    // Records that name a cell outside the grid are skipped.
    if (rec.nRow < 1 || rec.nCol < 1 || rec.nRow >= m_grid->GetRowCount() ||
        rec.nCol >= m_grid->GetColumnCount())
        return;
    m_grid->SetItemText(rec.nRow, rec.nCol, text);
    // Sizes belong to rows and columns but are stored with the cells, so the last record of a row
    // or column decides.
    m_grid->SetRowHeight(rec.nRow, rec.nRowHeight);
    m_grid->SetColumnWidth(rec.nCol, rec.nColWidth);
    const auto cell = m_grid->GetCell(rec.nRow, rec.nCol);
    cell->SetFont(rec.lfFont);
    cell->SetTextClr(rec.clrText);
    cell->SetBackClr(rec.clrBack);
    cell->SetFormat(uint32_t(rec.nTextAlign));
    if (rec.bMerged)
        m_grid->MergeCells(rec.nMergeMinRow, rec.nMergeMinCol, rec.nMergeMaxRow, rec.nMergeMaxCol);
}

// Used for opening and for importing, so it leaves path and the modified flags to the caller. On a
// false result head and the grid are as they were, since the refusals come before the first
// change.
bool CTableEdit::LoadTableFile(const QString& file) {
    CTableFileOperation op(GeneralTable);
    if (!op.OpenForRead(file)) return false;
    if (op.ReadTableContents() != 1) return false;
    const _Table_Head loaded = *static_cast<const _Table_Head*>(op.GetTableHead());
    // Has to come before the cells, because ApplyCell drops records outside the current grid size.
    if (!ApplyHeadLayout(loaded, 20)) return false;
    head = loaded;
    m_name->setText(LtFixedText(head.szName));
    for (const _Table_Cell& rec : op.GetTableCells()) ApplyCell(rec, LtFixedText(rec.szText));
    RelabelHeaders();
    SelectLineWidth();
    return true;
}

// Works on copies: head and cells are replaced only after both writing and closing have succeeded,
// so a failed save leaves them as they were. The reason for a failure goes into m_writeError,
// which WriteOrTell shows and OnClose tests.
bool CTableEdit::WriteTableFile(const QString& file) {
    m_writeError.clear();
    CTableFileOperation op(GeneralTable);
    if (!op.OpenForWrite(file)) {
        m_writeError = qt_error_string(errno);
        return false;
    }
    _Table_Head h = head;
    const QString name = m_name->text().left(99);
    LtSetFixedText(h.szName, name);
    h.nNameLen = int32_t(name.size());
    FillHeadLayout(h);
    TableCellList written;
    GetGridTableCells(*m_grid, written);
    HRESULT hr = op.WriteTableContents(&h, &written);
    // Cleared so that a value left by earlier calls is not taken for the reason; a non-zero errno
    // afterwards was set during Close.
    errno = 0;
    const HRESULT closed = op.Close();
    if (LT_FAILED(hr) || LT_FAILED(closed)) {
        // With no errno the result code stands in as eight hex digits, the write's before the
        // close's; E_FAIL reads 0x80004005.
        m_writeError =
            errno ? qt_error_string(errno)
                  : QStringLiteral("0x%1").arg(uint32_t(LT_FAILED(hr) ? hr : closed), 8, 16, QChar(u'0'));
        return false;
    }
    head = h;
    cells = written;
    // The list gets the address of the member head, not of the local h, which ends with this
    // method. The removal comes first so that repeated saves do not pile entries up.
    if (tableList) {
        tableList->Remove_Head_Table_Tail();
        tableList->Add_Head_Table_Tail(GeneralTable, reinterpret_cast<intptr_t>(&head), cells);
    }
    return true;
}

bool CTableEdit::WriteOrTell(const QString& file) {
    if (WriteTableFile(file)) return true;
    lt::ui::ShellMessage m;
    m.key = QStringLiteral("IDS_TABLEEDIT_SAVEFAIL");
    m.text = lt::ui::LoadLangString(m.key) + u'\n' + file + u'\n' + m_writeError;
    m.icon = QMessageBox::Critical;
    // Plain text, so that a file name or message containing markup characters is shown as it
    // stands.
    m.format = Qt::PlainText;
    lt::ui::ShowShellMessage(m);
    return false;
}

// Returns 1 only when a file was written; 0 covers nothing to save, no file chosen and a failed
// write alike. A failed write can be told apart by m_writeError, which is cleared at the start so
// that no older failure is taken for this one.
int32_t CTableEdit::Save() {
    m_writeError.clear();
    if (!modified && !m_grid->GetModified()) return 0;
    if (path.isEmpty()) {
        const QStringList chosen = ChooseFile(FileRequest::kSave, QString::fromLatin1(kTableFilter),
                                              QStringLiteral("new"), QStringLiteral("tbs"));
        if (chosen.isEmpty()) return 0;
        path = chosen.first();
        if (!WriteOrTell(path)) {
            // A newly chosen path is kept only once it has worked; with it empty again, the next
            // Save asks for a file.
            path.clear();
            return 0;
        }
    } else if (!WriteOrTell(path)) {
        return 0;
    }
    modified = 0;
    m_grid->SetModified(false);
    return 1;
}

void CTableEdit::SaveAs() {
    const QStringList chosen =
        ChooseFile(FileRequest::kSave, QString::fromLatin1(kTableFilter), QString(), QStringLiteral("tbs"));
    if (chosen.isEmpty()) return;
    WriteOrTell(chosen.first());
}

void CTableEdit::OnImportTable() {
    const QStringList chosen =
        ChooseFile(FileRequest::kOpen, QStringLiteral("Table file(*.tbs)|*.tbs|All file(*.*)|*.*| |"));
    if (chosen.isEmpty()) return;
    QString file = chosen.first();
    if (!file.contains(QLatin1String(".tbs"))) file += QLatin1String(".tbs");
    if (LoadTableFile(file)) {
        // path stays that of the edited table, so the imported content counts as an edit of it.
        Changed();
    } else {
        lt::ui::MessageByKey(QStringLiteral("IDS_TABLEEDIT_IMPORTFAIL"), QMessageBox::Critical);
    }
}

// Copies the used cells of a spreadsheet into the grid through the spreadsheet application. That
// application runs hidden, so it has to be closed on the failure path as well as after the last
// read, or it would stay behind unseen.
void CTableEdit::OnImportExcel() {
    const QStringList chosen = ChooseFile(
        FileRequest::kOpen, QStringLiteral("Excel Files(*.xls;*.xlsx)|*.xls;*.xlsx|All Files(*.*)|*.*||"));
    if (chosen.isEmpty()) return;
    CExcelOperation excel;
    if (LT_FAILED(excel.CreateApplication(false))) {
        excel.ReportCreateAppFailure();
        return;
    }
    excel.SetVisible(false);
    excel.AddWorkbook();
    // In the condition that follows, the size is asked for only after the file has opened, and the
    // comma lets both numbers be tested in the same expression. Adding 1 to each allows for the
    // header row and column, so 10 by 4 cells need 11 * 5 = 55.
    int32_t rows = 0, columns = 0;
    // A sheet that cannot be read, or one larger than the grid holds,
    // leaves the table as it was.
    if (!excel.Open(chosen.first()) || (excel.GetUsedSize(&rows, &columns), rows < 1 || columns < 1) ||
        (int64_t(rows) + 1) * (int64_t(columns) + 1) > kMaxCells) {
        excel.CloseAndQuit();
        lt::ui::MessageByKey(QStringLiteral("IDS_TABLEEDIT_IMPORTFAIL"), QMessageBox::Critical);
        return;
    }
    m_grid->SetRowCount(1);
    m_grid->SetColumnCount(1);
    m_grid->SetRowCount(rows + 1);
    m_grid->SetColumnCount(columns + 1);
    QList<int> widths(columns + 1, 0);
    double widest = 0;
    for (int32_t j = 1; j <= columns; ++j) {
        const double w = excel.GetColumnWidth(j);
        if (w * 8 > widest) {
            widths[j] = int(std::floor(w)) * 8;
            widest = widths[j];
        }
    }
    // The block in one read: the same texts as cell by cell, one round trip.
    QStringList texts;
    excel.ReadCells(1, rows, 1, columns, &texts);
    for (int32_t i = 1; i <= rows; ++i) {
        m_grid->SetRowHeight(i, int(std::floor(excel.GetUsedRowHeight(i))) * 3);
        m_grid->SetItemText(i, 0, QString::number(i));
        for (int32_t j = 1; j <= columns; ++j) {
            if (i == 1) m_grid->SetColumnWidth(j, widths[j] > 0 ? widths[j] : m_grid->GetDefCellWidth());
            // The texts lie row by row from index 0: with 5 columns, row 2 and column 3 is 1 * 5 +
            // 2 = 7. value() gives an empty text if fewer came back than expected.
            m_grid->SetItemText(i, j, texts.value(qsizetype(i - 1) * columns + (j - 1)));
        }
    }
    m_grid->Refresh();
    excel.CloseAndQuit();
    RelabelHeaders();
    for (int r = 0; r < m_grid->GetRowCount(); ++r)
        for (int c = 0; c < m_grid->GetColumnCount(); ++c) m_grid->SetItemFgColour(r, c, kWhite);
    m_grid->Refresh();
    Changed();
}

// The dialog result tells the caller what became of the edits: Accepted when there were none,
// Rejected when the user discards them. Cancel reaches no done(), so the editor stays open.
void CTableEdit::OnClose() {
    if (!modified && !m_grid->GetModified()) {
        done(QDialog::Accepted);
        return;
    }
    switch (AskToSave()) {
        case QMessageBox::Yes:
            Save();
            // A failed write keeps the edits on screen.
            if (m_writeError.isEmpty()) done(QDialog::Accepted);
            break;
        case QMessageBox::No:
            done(QDialog::Rejected);
            break;
        default:
            break;
    }
}

}  // namespace lt::editor
