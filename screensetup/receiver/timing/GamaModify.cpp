/*
 * Treats the custom gamma table inside the hardware set as the one true copy and lets a modal
 * dialog change it. A handler typically decodes that table into entries, changes them with the
 * GammaTable functions, writes them back through Store under the set's lock, and redraws from the
 * set with RefreshGrids. m_local holds what the visible grid last showed and feeds the shift and
 * the separate-colour switch. The set's separate-colour flag, not the checkbox, decides which of
 * two grids in the same frame is filled. Registration in the SubDialogs list at start-up makes the
 * dialog reachable.
 */
#include "GamaModify.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "Controls.h"
#include "GamaCurveEdit.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup {

namespace {

constexpr int kRowHeight = 20;
const QString kFilter = QStringLiteral("(*.gama)|*.gama|All Files (*.*)|*.*||");

CGridCtrl* MakeGrid(QDialog* dialog, const QRect& frame, int id, int rows, int cols, int fixedRows) {
    auto* grid = new CGridCtrl(rows, cols, fixedRows, 1);
    grid->SetDefCellHeight(kRowHeight);
    // Both layouts come to 330 pixels, 60 + 270 with two columns and 60 + 3 x 90 with four, so
    // either fits the 380-pixel frame they share.
    grid->SetDefCellWidth(cols == 2 ? 270 : 90);
    grid->SetColumnWidth(0, 60);
    grid->SetEditable(true);
    grid->Create(frame, dialog, id);
    grid->setProperty(kControlIdProperty, id);
    return grid;
}

}  // namespace

// Controls are built first, then the grids, and the state is taken from the set at the end:
// RefreshGrids writes to the grids, the custom-table box and the step field, so they must exist by
// then.
CGamaModify::CGamaModify(CHWParamRcvGeneral* general, QWidget* parent) : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("GAMA修正"));
    const QRect frame(10, 10, 380, 420);  // the hidden frame 8002's rectangle
    auto* place = MakeControl<QWidget>(this, 8002);
    place->setGeometry(frame);
    place->hide();
    m_custom = MakeControl<QCheckBox>(this, 8021, QStringLiteral("使用定制gama表"));
    m_custom->move(400, 10);
    m_separate = MakeControl<QCheckBox>(this, 8022, QStringLiteral("使用RGB独立gama表"));
    m_separate->move(400, 36);
    const std::tuple<int, const char*, void (CGamaModify::*)()> buttons[] = {
        {1633, "重置gama表", &CGamaModify::OnReset},  {8032, "保存", &CGamaModify::OnSave},
        {8027, "加载", &CGamaModify::OnLoad},         {8057, "线性补全至1起辉", &CGamaModify::OnLinearFill},
        {8056, "前移至1起辉", &CGamaModify::OnShift},
    };
    // The five buttons start at y = 66 and end at 186, which leaves 216 for the move buttons, 246
    // for the step and 276 for the curve button. One more entry in the list pushes those down by
    // 30.
    int y = 66;
    for (const auto& [id, text, slot] : buttons) {
        auto* b = MakeControl<QPushButton>(this, id, QString::fromUtf8(text));
        b->setGeometry(400, y, 150, 24);
        connect(b, &QPushButton::clicked, this, slot);
        y += 30;
    }
    auto* up = MakeControl<QPushButton>(this, 8025, QStringLiteral("上移"));
    up->setGeometry(400, y, 70, 24);
    connect(up, &QPushButton::clicked, this, [this] { OnMove(true); });
    auto* down = MakeControl<QPushButton>(this, 8055, QStringLiteral("下移"));
    down->setGeometry(480, y, 70, 24);
    connect(down, &QPushButton::clicked, this, [this] { OnMove(false); });
    y += 30;
    MakeControl<QLabel>(this, 8144, QStringLiteral("步长"))->move(400, y + 4);
    m_stepEdit = MakeControl<QLineEdit>(this, 8143, QStringLiteral("0.5"));
    m_stepEdit->setGeometry(450, y, 100, 22);
    // Qt sends editingFinished on Enter or loss of focus, so m_step never takes a half-typed
    // number.
    connect(m_stepEdit, &QLineEdit::editingFinished, this, &CGamaModify::OnStepEdited);
    y += 30;
    auto* curve = MakeControl<QPushButton>(this, 8026, QStringLiteral("GAMA曲线编辑"));
    curve->setGeometry(400, y, 150, 24);
    connect(curve, &QPushButton::clicked, this, &CGamaModify::OnCurve);
    resize(560, 440);
    LocalizeDialog(this, 8059);

    m_single = MakeGrid(this, frame, 8200, 256, 2, 0);
    m_four = MakeGrid(this, frame, 8203, 257, 4, 1);
    for (int r = 0; r < 256; ++r) m_single->SetItemText(r, 0, QString::number(r));
    for (int r = 1; r <= 256; ++r) m_four->SetItemText(r, 0, QString::number(r - 1));
    const char* headers[] = {"ScreenSetup_IDS_GamaTable_Postion", "ScreenSetup_IDS_GamaTable_ColourRed",
                             "ScreenSetup_IDS_GamaTable_ColourGreen", "ScreenSetup_IDS_GamaTable_ColourBlue"};
    for (int c = 0; c < 4; ++c) m_four->SetItemText(0, c, Text(QString::fromLatin1(headers[c])));
    // Above the low levels the three colours share one value, so their cells become one.
    // FourGridEntry agrees: it gives no entry for columns 2 and 3 in those rows.
    m_four->MergeCells(kSeparateLevels + 1, 1, 256, 3);
    for (CGridCtrl* grid : {m_single, m_four})
        connect(grid, &CGridCtrl::Notify, this,
                [this, grid](int code, int row, int col) { OnGridNotify(grid, code, row, col); });

    // While the custom table is switched off, each opening starts from the computed table, and
    // older custom values are overwritten. SetModified is not called here, so merely opening the
    // dialog does not mark the set.
    if (!general->IsUseModifiedGama()) {
        CZk4LockGuard hold(general);
        std::memcpy(general->GetGamaTableModified(), general->GetGamaTable(), kGammaFileBytes);
    }
    m_separate->setEnabled(general->IsUseModifiedGama() != 0);
    m_separate->setChecked(Separate());
    m_four->setVisible(Separate());
    m_single->setVisible(!Separate());
    // clicked comes only from the operator, not from setChecked, so RefreshGrids can set the box
    // without running these handlers again.
    connect(m_custom, &QCheckBox::clicked, this, &CGamaModify::OnCustomSwitch);
    connect(m_separate, &QCheckBox::clicked, this, &CGamaModify::OnSeparateSwitch);
    RefreshGrids();
}

bool CGamaModify::Separate() const {
    return m_general->IsUseSeparateGamma() != 0;
}

CGridCtrl* CGamaModify::ShownGrid() const {
    return Separate() ? m_four : m_single;
}

void CGamaModify::RefreshGrids() {
    const GammaEntries table = ReadGammaTable(m_general->GetGamaTableModified());
    if (!Separate()) {
        // Only the first 256 entries are taken here; the green and blue part of m_local may be
        // stale in this mode. Code that stores m_local must call MirrorLowEntries first, as the
        // shift and the separate-colour switch do.
        std::copy(table.begin(), table.begin() + 256, m_local.begin());
        for (int r = 0; r < 256; ++r) m_single->SetItemText(r, 1, QString::number(m_local[size_t(r)]));
        m_single->Refresh();
    } else {
        m_local = table;
        // Row 0 is the header, so row r shows level r - 1. Rows past kSeparateLevels have only the
        // merged cell in column 1.
        for (int r = 1; r <= 256; ++r)
            for (int c = 1; c <= (r <= kSeparateLevels ? 3 : 1); ++c)
                m_four->SetItemText(r, c, QString::number(m_local[size_t(FourGridEntry(r, c))]));
        m_four->Refresh();
    }
    m_custom->setChecked(m_general->IsUseModifiedGama() != 0);
    m_stepEdit->setText(QString::number(double(m_step)));
}

bool CGamaModify::Store(const GammaEntries& entries) {
    // The bytes are prepared before the lock is taken, so it is held just for the compare and the
    // copy.
    uint8_t bytes[kGammaFileBytes];
    WriteGammaTable(entries, bytes);
    CZk4LockGuard hold(m_general);
    if (std::memcmp(bytes, m_general->GetGamaTableModified(), kGammaFileBytes) == 0) return false;
    std::memcpy(m_general->GetGamaTableModified(), bytes, kGammaFileBytes);
    return true;
}

// Reset, shift, fill and load change bytes without asking: a change marks the
// set so that closing the settings dialog still offers to save it.
void CGamaModify::StoreMarked(const GammaEntries& entries) {
    if (Store(entries)) m_general->SetModified(1);
    RefreshGrids();
}

void CGamaModify::OnGridNotify(CGridCtrl* grid, int code, int row, int col) {
    if (code == CGridCtrl::kEndEdit) {
        OnCellEdited(grid, row, col);
    } else if (code == CGridCtrl::kSelChanged) {
        const CCellRange range = grid->GetSelectedCellRange();
        // Cuts a selection of several rows down to its first, since the move buttons work on one
        // row. The new range is one row high, so a further notification for it would change
        // nothing.
        if (range.IsValid() && range.maxRow > range.minRow)
            grid->SetSelectedRange(range.minRow, range.minCol, range.minRow, range.maxCol);
    }
}

void CGamaModify::OnCellEdited(CGridCtrl* grid, int row, int col) {
    // The grid's own row and column become an index into the table; -1 covers the level column,
    // the header and cells without an entry.
    const int entry = grid == m_single ? (col == 1 ? SingleGridEntry(row) : -1) : FourGridEntry(row, col);
    if (entry < 0) return;
    bool number = false;
    // Text too large for an int, such as 99999999999, fails here just as letters do. 70000 parses
    // and is turned down by the range test below.
    const int value = grid->GetItemText(row, col).trimmed().toInt(&number);
    if (!number) return;  // kept as typed until the next refresh
    GammaEntries table = ReadGammaTable(m_general->GetGamaTableModified());
    if (value < 0 || value > 65535) {
        // Refused rather than stored modulo 65536: the stored value shows again.
        grid->SetItemText(row, col, QString::number(table[size_t(entry)]));
        return;
    }
    table[size_t(entry)] = uint16_t(value);
    m_local[size_t(entry)] = uint16_t(value);
    // One grid means one value for all colours, so a low level is written to green and blue as
    // well. Without this the three would differ as soon as separate colours are used.
    if (grid == m_single && entry < kSeparateLevels) {
        table[size_t(kGreenAt + entry)] = uint16_t(value);
        table[size_t(kBlueAt + entry)] = uint16_t(value);
    }
    Store(table);
    // Set even if the typed value equals the stored one, unlike StoreMarked, which looks at
    // Store's answer.
    m_general->SetModified(1);
}

void CGamaModify::OnMove(bool up) {
    CGridCtrl* grid = ShownGrid();
    const CCellRange range = grid->GetSelectedCellRange();
    if (!range.IsValid()) return;
    GammaEntries table = ReadGammaTable(m_general->GetGamaTableModified());
    // Only the top left cell of the selection counts. The single grid ignores the column, so its
    // level column can be selected too; the four-column grid needs a cell that has an entry.
    const int row = range.minRow, col = range.minCol;
    const bool moved =
        grid == m_single ? MoveSingleGridEntry(table, row, up) : MoveFourGridEntry(table, row, col, up);
    if (!moved) return;
    Store(table);
    RefreshGrids();
    m_general->SetModified(1);
    // The selection follows the moved value, so repeated clicks carry the same value further.
    const int to = up ? row - 1 : row + 1;
    grid->SetSelectedRange(to, range.minCol, to, range.maxCol);
}

void CGamaModify::OnReset() {
    StoreMarked(ReadGammaTable(m_general->GetGamaTable()));
}

// Changes only the switch; the custom table keeps its values. If the dialog is opened again with
// the switch off, the constructor copies the computed table over them.
void CGamaModify::OnCustomSwitch(bool on) {
    {
        CZk4LockGuard hold(m_general);
        m_general->SetUseModifiedGama(on ? 1 : 0);
    }
    m_general->SetModified(1);
    m_separate->setEnabled(on);
}

// Switching in either direction copies the red low levels over green and blue, so separate colours
// entered earlier are gone after switching off and on. RefreshGrids has to come after the flag is
// stored, because it picks the grid by that flag.
void CGamaModify::OnSeparateSwitch(bool on) {
    m_four->setVisible(on);
    m_single->setVisible(!on);
    MirrorLowEntries(m_local);
    Store(m_local);
    {
        CZk4LockGuard hold(m_general);
        m_general->SetUseSeparateGamma(on ? 1 : 0);
    }
    m_general->SetModified(1);
    RefreshGrids();
}

void CGamaModify::OnShift() {
    GammaEntries entries = m_local;
    ShiftToLevelOne(entries);
    StoreMarked(entries);
}

// Starting from the computed table keeps fills with different steps from adding up, but it also
// replaces edits made in the cells.
void CGamaModify::OnLinearFill() {
    // Always from the computed table.
    GammaEntries entries = ReadGammaTable(m_general->GetGamaTable());
    LinearFillToLevelOne(entries, m_step);
    StoreMarked(entries);
}

void CGamaModify::OnStepEdited() {
    bool number = false;
    const float step = m_stepEdit->text().trimmed().toFloat(&number);
    // Both limits are included. The largest step gives 127 x 255 = 32385 at the last level, which
    // still fits a 16-bit entry.
    if (number && step >= 0.1f && step <= 127.0f) {
        m_step = step;
        return;
    }
    if (IHostPrompter* p = GetHostPrompter())
        p->ShowMessage(QStringLiteral("Please enter a number between 0.1 and 127."));
    m_stepEdit->setText(QString::number(double(m_step)));
}

namespace {

// The ".gama" file the operator chooses; empty when cancelled.
QString ChooseGamaFile(FileRequest::Mode mode) {
    // Without a prompter the answer is the same as for a cancelled choice, so callers need one
    // test only.
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.name = mode == FileRequest::kSave ? QStringLiteral("new.gama") : QStringLiteral("*.gama");
    request.defaultExtension = QStringLiteral("gama");
    request.filter = kFilter;
    const QStringList chosen = prompter->ChooseFile(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace

void CGamaModify::OnSave() {
    const QString path = ChooseGamaFile(FileRequest::kSave);
    if (path.isEmpty()) return;
    // The file is the table's bytes as they stand, with no header, which is the form OnLoad
    // expects.
    const QByteArray bytes(reinterpret_cast<const char*>(m_general->GetGamaTableModified()), kGammaFileBytes);
    // Written beside and renamed over: a failed save leaves the old file whole.
    if (LT_FAILED(lt::WriteFileAtomically(path, bytes)))
        if (IHostPrompter* p = GetHostPrompter())
            p->ShowMessage(QStringLiteral("The file %1 could not be written.").arg(path));
}

void CGamaModify::OnLoad() {
    const QString path = ChooseGamaFile(FileRequest::kOpen);
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != kGammaFileBytes) return;  // any other file is ignored
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // Asks for one byte more than a table so that a file which grew after the size check is
    // noticed and refused.
    const QByteArray bytes = file.read(kGammaFileBytes + 1);
    if (bytes.size() != kGammaFileBytes) return;
    StoreMarked(ReadGammaTable(reinterpret_cast<const uint8_t*>(bytes.constData())));
}

void CGamaModify::OnCurve() {
    // The designer works directly on m_curve and m_curveCount, so the points outlive this local
    // dialog and are there at the next opening.
    CGamaCurveEdit designer(m_general, m_curve, &m_curveCount, this);
    designer.exec();
    // The designer can write to the set's table, so the grid and m_local are read again.
    RefreshGrids();
}

namespace {

void OpenGamaModify(QWidget* parent, CHWParamRcvGeneral* general) {
    CGamaModify dialog(general, parent);
    dialog.exec();
}

// The parameters page (after its custom-gamma question) and the advanced
// dialog's gamma button.
[[maybe_unused]] const bool g_registered = [] {
    // The lambda runs during static initialisation, with the constant there only to trigger it.
    // Both ids open the same dialog.
    SubDialogs().push_back({1622, -1, &OpenGamaModify});
    SubDialogs().push_back({8142, -1, &OpenGamaModify});
    return true;
}();

}  // namespace
}  // namespace lt::screensetup
