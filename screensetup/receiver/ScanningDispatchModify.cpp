/*
 * Edits a receiving card's custom scan table in place. The preset, import, cell and segment count
 * handlers write straight into the table held by the general part, and Changed flags the
 * parameters as modified. The constructor builds and connects the controls, then calls
 * ApplyVisibility and Load. Load copies either the custom table or a calculated one into m_shown
 * and fills the grids from that copy. Handlers that rewrite the whole table call Load again, while
 * cell and count edits do not. A static row at the end enters the dialog in the SubDialogs list.
 */
#include "ScanningDispatchModify.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "CardWork.h"
#include "Controls.h"
#include "ReceiverTexts.h"
#include "ScanDispatch.h"
#include "SubDialogs.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/HostPrompter.h"

namespace lt::screensetup {

namespace {

// Label and pattern alternate between single bars, and a double bar closes the list.
const QString kFilter = QStringLiteral("TXT (*.txt)|*.txt|All Files (*.*)|*.*||");
// The controls shown only while the custom table is in use.
const int kCustomOnly[] = {8025, 8032, 8026, 8027, 8028, 8029, 8030, 8031,
                           8384, 8352, 8055, 8340, 8381, 8080, 8382, 8383};

// The result is empty both when no prompter is installed and when nothing is chosen, so callers
// need a single check. Of several chosen paths only the first is used.
QString ChooseScanFile(FileRequest::Mode mode) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.name = QStringLiteral("scan");
    request.defaultExtension = QStringLiteral("txt");
    request.filter = kFilter;
    const QStringList chosen = prompter->ChooseFile(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

// rows and cols include the header row and header column, so data index i sits in grid row i + 1
// and its label reads i: row 1 is labelled 0. heads must hold at least cols strings, because it is
// indexed by column.
CGridCtrl* MakeGrid(QWidget* parent, int id, int rows, int cols, const QRect& frame, int rowHeight,
                    const QStringList& heads) {
    auto* grid = new CGridCtrl(rows, cols, 1, 1);
    grid->SetDefCellHeight(rowHeight);
    grid->SetColumnWidth(0, 30);
    grid->SetRowHeight(0, 20);
    grid->Create(frame, parent, id);
    for (int c = 0; c < cols; ++c) grid->SetItemText(0, c, heads[c]);
    for (int r = 1; r < rows; ++r) grid->SetItemText(r, 0, QString::number(r - 1));
    return grid;
}

}  // namespace

// general must not be null, since ApplyVisibility and Load use it before the constructor returns.
CScanningDispatchModify::CScanningDispatchModify(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("定制扫描调度"));
    resize(760, 560);
    m_useCustom = MakeControl<QCheckBox>(this, kUseCustom, QStringLiteral("使用定制扫描调度"));
    m_useCustom->setGeometry(10, 10, 200, 22);
    m_entries =
        MakeGrid(this, kEntries, 232, 3, QRect(10, 40, 220, 440), 20,
                 {QStringLiteral("编号"), QStringLiteral("第几级灰度"), QStringLiteral("显示时间(8ns)")});
    m_entries->SetColumnWidth(1, 75);
    m_entries->SetColumnWidth(2, 90);
    // The 33 rows are one header and 32 segments, matching the upper limit in
    // OnSegmentCountEdited.
    m_segments = MakeGrid(this, kSegments, 33, 3, QRect(240, 40, 210, 440), 26,
                          {QStringLiteral("编号"), QStringLiteral("起始场"), QStringLiteral("终止场")});
    m_segments->SetColumnWidth(1, 80);
    m_segments->SetColumnWidth(2, 80);
    m_order = MakeGrid(this, kOrder, 33, 2, QRect(460, 40, 190, 440), 20,
                       {QStringLiteral("编号"), QStringLiteral("第几行")});
    m_order->SetColumnWidth(1, 140);
    const struct {
        int id;
        const char* text;
    } buttons[] = {{8025, "默认"},     {8032, "方式0"},    {8026, "方式1"}, {8027, "方式2"},
                   {8028, "方式3"},    {8029, "方式4"},    {8030, "方式5"}, {8031, "方式6"},
                   {8384, "逐行扫描"}, {8352, "隔行扫描"}, {8055, "导入"},  {8340, "导出"}};
    int x = 10;
    for (const auto& b : buttons) {
        auto* button = MakeControl<QPushButton>(this, b.id, QString::fromUtf8(b.text));
        button->setAutoDefault(false);
        button->setGeometry(x, 490, 58, 24);
        x += 62;
        // The lambda runs long after the loop and its array are gone, so it keeps the id by value.
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == kProgressive) return OnProgressive();
            if (id == kInterlaced) return OnInterlaced();
            if (id == kImport) return OnImport();
            if (id == kExport) return OnExport();
            OnPreset(id);
        });
    }
    MakeControl<QLabel>(this, 8381, QStringLiteral("有效段数"))->setGeometry(10, 525, 70, 22);
    m_segmentCount = MakeControl<QLineEdit>(this, kSegmentCount);
    m_segmentCount->setValidator(new QIntValidator(0, 200, m_segmentCount));
    m_segmentCount->setGeometry(80, 525, 60, 22);
    MakeControl<QLabel>(this, 8382, QStringLiteral("传输时间"))->setGeometry(160, 525, 70, 22);
    m_tranTime = MakeControl<QLineEdit>(this, kTranTime);
    m_tranTime->setReadOnly(true);
    m_tranTime->setGeometry(230, 525, 100, 22);
    LocalizeDialog(this, kScanDispatchDialogId);

    int index = 0;
    // The order of this list must match the ids: kEntries, kSegments and kOrder are 8200, 8201 and
    // 8202, so adding the index gives each grid its own id.
    for (CGridCtrl* grid : {m_entries, m_segments, m_order}) {
        const int id = kEntries + index++;
        connect(grid, &CGridCtrl::Notify, this, [this, id](int code, int row, int col) {
            if (code == CGridCtrl::kEndEdit) OnCellEdited(id, row, col);
            if (code == CGridCtrl::kSelChanged) OnSelectionChanged(id);
        });
    }
    // clicked and textEdited fire for the operator's actions, not for setChecked or setText, so
    // Load can fill these controls without its values coming back as edits.
    connect(m_useCustom, &QCheckBox::clicked, this, [this](bool on) { OnUseCustom(on); });
    connect(m_segmentCount, &QLineEdit::textEdited, this, [this] { OnSegmentCountEdited(); });
    ApplyVisibility();
    Load();
}

CGridCtrl* CScanningDispatchModify::Grid(int id) const {
    return id == kEntries ? m_entries : id == kSegments ? m_segments : id == kOrder ? m_order : nullptr;
}

// The check box is not in kCustomOnly, so it stays reachable to turn the table on again. The grids
// stay visible too and merely become read-only.
void CScanningDispatchModify::ApplyVisibility() {
    const bool custom = m_general->IsUseCustomScanTable();
    for (int id : kCustomOnly)
        if (QWidget* w = FindControl(this, id)) w->setVisible(custom);
    for (CGridCtrl* grid : {m_entries, m_segments, m_order}) grid->SetEditable(custom);
}

void CScanningDispatchModify::Load() {
    m_useCustom->setChecked(m_general->IsUseCustomScanTable());
    // With the custom table off and no receiver to calculate one, the grids show this fresh table
    // instead of the previous content.
    m_shown = SScanTable{};
    if (m_general->IsUseCustomScanTable())
        m_shown = *m_general->GetCustomScanTable();
    else if (CHWParamReceiver* owner = m_general->GetHWParamReceiver())
        owner->CalScanTalbe(m_shown);
    for (int i = 0; i < SScanTable::kMaxEntries; ++i) {
        m_entries->SetItemText(i + 1, 1, QString::number(m_shown.EntryBit(i)));
        m_entries->SetItemText(i + 1, 2, QString::number(m_shown.EntryDuration(i)));
    }
    for (int k = 0; k < SScanTable::kMaxFields; ++k) {
        m_segments->SetItemText(k + 1, 1, QString::number(m_shown.fieldRanges[2 * k]));
        m_segments->SetItemText(k + 1, 2, QString::number(m_shown.fieldRanges[2 * k + 1]));
        m_order->SetItemText(k + 1, 1,
                             k < m_shown.lineCount ? QString::number(m_shown.lineOrder[k]) : QString());
    }
    {
        const QSignalBlocker quiet(m_segmentCount);
        m_segmentCount->setText(QString::number(m_shown.fieldCount));
    }
    const CHWParamReceiver* owner = m_general->GetHWParamReceiver();
    m_tranTime->setText(QStringLiteral("%1(8ns)").arg(owner ? owner->GetTranTime() : 0));
    for (CGridCtrl* grid : {m_entries, m_segments, m_order}) grid->Refresh();
}

void CScanningDispatchModify::Changed() {
    m_general->SetModified(1);
}

void CScanningDispatchModify::OnUseCustom(bool on) {
    // The flag has to be stored first, because ApplyVisibility reads it back from the general
    // part.
    m_general->SetIsUseCustomScanTable(on ? 1 : 0);
    ApplyVisibility();
    Changed();
}

void CScanningDispatchModify::OnPreset(int id) {
    CHWParamReceiver* owner = m_general->GetHWParamReceiver();
    if (!owner) return;
    SScanTable& t = *m_general->GetCustomScanTable();
    // The calculators write into the live table, so this copy is the only way to tell afterwards
    // whether the preset altered it.
    const SScanTable before = t;
    switch (id) {
        case kDefault:
            owner->CalScanTalbeDefault(t);
            break;
        case 8026:
            owner->CalScanTalbeStyle1(t);
            break;
        case 8027:
            owner->CalScanTalbeStyle2(t);
            break;
        case 8028:
            owner->CalScanTalbeStyle3(t);
            break;
        case 8029:
            owner->CalScanTalbeStyle4(t);
            break;
        case 8030:
            owner->CalScanTalbeStyle5(t);
            break;
        case 8031:
            owner->CalScanTalbeStyle6(t);
            break;
        case kStyle0:
            // This preset takes its field count from the table itself. Outside 2 to 31 it leaves
            // the table, the modified flag and the grids untouched.
            if (t.fieldCount < 2 || t.fieldCount > 31) return;
            owner->CalScanTalbeMulti(t, t.fieldCount);
            break;
        default:
            return;
    }
    // A changed table must be offered for saving.
    if (std::memcmp(&before, &t, sizeof t) != 0) Changed();
    Load();
}

// Unlike the presets, both line orders mark the parameters as modified without comparing the table
// before and after.
void CScanningDispatchModify::OnProgressive() {
    ProgressiveOrder(*m_general->GetCustomScanTable(), m_general->GetScanMode());
    Changed();
    Load();
}

void CScanningDispatchModify::OnInterlaced() {
    InterlacedOrder(*m_general->GetCustomScanTable(), m_general->GetScanMode());
    Changed();
    Load();
}

void CScanningDispatchModify::OnImport() {
    const QString path = ChooseScanFile(FileRequest::kOpen);
    if (path.isEmpty()) return;
    SScanTable& t = *m_general->GetCustomScanTable();
    const SScanTable before = t;
    // The file is read directly into the live table. On failure the operator is told, and neither
    // the modified flag nor the grids are updated.
    if (!ImportScanDispatchFile(path, t)) {
        Tell(QStringLiteral("导入失败"));
        return;
    }
    if (std::memcmp(&before, &t, sizeof t) != 0) Changed();
    Load();
}

void CScanningDispatchModify::OnExport() {
    const QString path = ChooseScanFile(FileRequest::kSave);
    if (path.isEmpty()) return;
    // The live custom table is saved, not the m_shown copy, so cell edits made since the last Load
    // are included.
    if (!ExportScanDispatchFile(path, *m_general->GetCustomScanTable())) Tell(QStringLiteral("导出失败"));
}

// Runs on each keystroke: typing 12 stores 1 and then 12. Empty text fails the conversion and gets
// the same message as 0 or 33, and the table keeps its last accepted count.
void CScanningDispatchModify::OnSegmentCountEdited() {
    m_segmentCount->setFocus();
    bool ok = false;
    const int n = m_segmentCount->text().toInt(&ok);
    if (!ok || n <= 0 || n > 32) {
        Tell(QStringLiteral("数据超出范围，有效范围是: 1-32"));
        return;
    }
    SScanTable& t = *m_general->GetCustomScanTable();
    if (t.fieldCount != n) {
        t.fieldCount = uint8_t(n);
        Changed();
    }
}

// row is the grid row with the header counted, passed on as it is. An entry or a segment is handed
// over as a pair, so both cells are read whichever one was edited.
void CScanningDispatchModify::OnCellEdited(int grid, int row, int col) {
    SScanTable& t = *m_general->GetCustomScanTable();
    bool stored = false;
    if (grid == kEntries)
        stored = EditEntry(t, row, m_entries->GetItemText(row, 1), m_entries->GetItemText(row, 2));
    else if (grid == kSegments)
        stored = EditSegment(t, row, m_segments->GetItemText(row, 1), m_segments->GetItemText(row, 2));
    else if (grid == kOrder)
        stored = EditScanLine(t, row, m_order->GetItemText(row, col));
    if (stored) Changed();
}

// id must be one of the three grid ids, as Grid answers null for others. A selection of rows 3 to
// 6 shrinks to row 3 with its columns kept. A one-row range passes unchanged, so a notification
// caused by this call would end here.
void CScanningDispatchModify::OnSelectionChanged(int id) {
    CGridCtrl* grid = Grid(id);
    const CCellRange range = grid->GetSelectedCellRange();
    if (range.IsValid() && range.maxRow > range.minRow)
        grid->SetSelectedRange(range.minRow, range.minCol, range.minRow, range.maxCol);
}

namespace {
void OpenScanningDispatchModify(QWidget* parent, CHWParamRcvGeneral* general) {
    CScanningDispatchModify dialog(general, parent);
    dialog.exec();
}
// The comma expression adds the row during static initialisation and yields true. Code -1 makes
// the row match button 8143 for whatever chip code is asked.
[[maybe_unused]] const bool g_registered =
    (SubDialogs().push_back({8143, -1, &OpenScanningDispatchModify}), true);
}  // namespace

}  // namespace lt::screensetup
