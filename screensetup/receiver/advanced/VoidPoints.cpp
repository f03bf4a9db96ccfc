/*
 * Edits how many void points a module has and which positions of a scan they take. The voidmap
 * functions pack and read the 2-bit codes, and both dialogs work on a copy of a record: fetch it
 * from the parameters, change it, set it back. In the table dialog a click or a mode change ends
 * in Refresh, which recounts the voids and redraws the grid from the stored map. That count is
 * what reject compares with the module's own count before it lets the dialog close in table mode.
 */
#include "VoidPoints.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Controls.h"
#include "DialogKit.h"
#include "RcvParamRules.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::screensetup {

namespace voidmap {

// Four positions share a byte, the lowest in the lowest bits: position 6 is bits 4 and 5 of
// map[1]. A position outside the map reads as 0, which is not void.
int Code(const SVoidPointInfo& info, int position) {
    if (position < 0 || position >= kPositions) return 0;
    return (info.map[position / 4] >> (2 * (position % 4))) & 3;
}

void SetCode(SVoidPointInfo& info, int position, int code) {
    if (position < 0 || position >= kPositions) return;
    const int shift = 2 * (position % 4);
    uint8_t& byte = info.map[position / 4];
    // Clears the two bits before setting them, so the three neighbours survive: code 2 at position
    // 6 turns a byte 0xFF into 0xCF and then 0xEF.
    byte = uint8_t((byte & ~(3 << shift)) | ((code & 3) << shift));
}

int CountInScan(const SVoidPointInfo& info, int scanLength) {
    int voids = 0, real = 0;
    for (int e = 0; e < kPositions; ++e) {
        if (IsVoid(info, e)) {
            // Voids after the last real position of the scan still count, since the loop stops
            // only at the next real one. With scanLength 2 and the order real, void, real, void,
            // real the result is 2. Without a further real position the count runs to the end of
            // the map.
            ++voids;
        } else if (++real == scanLength + 1) {
            break;
        }
    }
    return voids;
}

}  // namespace voidmap

namespace {

// A number typed into an edit, refused outside [low, high] with the range
// message; the edit then shows previous again.
bool TakeNumber(QLineEdit* edit, int low, int high, int previous, int& value) {
    bool ok = false;
    const qlonglong v = edit->text().trimmed().toLongLong(&ok);
    // Must come before the range check: empty text also leaves ok false and would raise the
    // message while the operator is retyping.
    if (edit->text().trimmed().isEmpty()) return false;  // still typing
    if (!ok || v < low || v > high) {
        rare::ShowRangeMessage(low, high);
        edit->setText(QString::number(previous));
        return false;
    }
    value = int(v);
    return true;
}

}  // namespace

// There is no Cancel: accepted numbers go into the parameters as they are typed, and OK just
// closes the dialog.
CVPInfoSet::CVPInfoSet(CHWParamRcvGeneral* general, QWidget* parent) : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("空点设置"));
    (new QLabel(QStringLiteral("每扫空点数"), this))->move(10, 12);
    m_count = MakeControl<QLineEdit>(this, 8065);
    m_count->setGeometry(120, 10, 80, 22);
    (new QLabel(QStringLiteral("空行(列)数"), this))->move(10, 42);
    m_rows = MakeControl<QLineEdit>(this, 8066);
    m_rows->setGeometry(120, 40, 80, 22);
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("确定"));
    ok->setGeometry(120, 72, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(220, 106);
    LocalizeDialog(this, 8051);

    const SModuleInfo info = m_general->GetModuleInfo();
    m_count->setText(QString::number(info.voidPointCount));
    m_rows->setText(QString::number(info.cutCount));
    connect(m_count, &QLineEdit::textEdited, this, &CVPInfoSet::OnCountEdited);
    connect(m_rows, &QLineEdit::textEdited, this, &CVPInfoSet::OnRowsEdited);
}

void CVPInfoSet::OnCountEdited() {
    SModuleInfo info = m_general->GetModuleInfo();
    int v = 0;
    if (!TakeNumber(m_count, 0, 65535, info.voidPointCount, v)) return;
    // The accepted range equals that of the 16-bit field, so the cast loses nothing; the same
    // holds for the 8-bit cutCount below.
    info.voidPointCount = uint16_t(v);
    m_general->SetModuleInfo(info);
}

void CVPInfoSet::OnRowsEdited() {
    SModuleInfo info = m_general->GetModuleInfo();
    int v = 0;
    if (!TakeNumber(m_rows, 0, 255, info.cutCount, v)) return;
    info.cutCount = uint8_t(v);
    m_general->SetModuleInfo(info);
}

namespace {
// COLORREF keeps red in the lowest byte, so 0x0000FF is red text and 0xFFC8C8 a light blue
// background.
constexpr COLORREF kVoidText = 0x0000FF, kBlack = 0, kInScan = 0xFFC8C8, kWhite = 0xFFFFFF;
constexpr int kColumns = 16, kRows = voidmap::kPositions / kColumns;
}  // namespace

CInsertTableDlg::CInsertTableDlg(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("插点查看"));
    // The rule controls and the mode radios stay hidden: the table is the
    // one form offered.
    auto* none = MakeControl<QRadioButton>(this, 8031, QStringLiteral("无空点"));
    auto* rule = MakeControl<QRadioButton>(this, 8029, QStringLiteral("方式一"));
    auto* table = MakeControl<QRadioButton>(this, 8030, QStringLiteral("方式二"));
    MakeControl<QLabel>(this, 1186, QStringLiteral("每隔"));
    auto* n = MakeControl<QLineEdit>(this, 8065);
    MakeControl<QLabel>(this, 8084, QStringLiteral("个点，有"));
    auto* m = MakeControl<QLineEdit>(this, 8066);
    MakeControl<QLabel>(this, 8085, QStringLiteral("个空点"));
    auto* clear = MakeControl<QPushButton>(this, 8025, QStringLiteral("清除"));
    // The hidden controls must still exist, because Refresh looks them up by id and their signals
    // are connected below.
    for (int id : {8031, 8029, 8030, 1186, 8065, 8084, 8066, 8085, 8025}) FindControl(this, id)->hide();
    auto* total = MakeControl<QLabel>(this, 8086, QStringLiteral("每扫总共有"));
    total->setGeometry(10, 10, 80, 22);
    auto* count = MakeControl<QLineEdit>(this, 8067);
    count->setReadOnly(true);
    count->setGeometry(95, 10, 60, 22);
    MakeControl<QLabel>(this, 8087, QStringLiteral("个空点，具体见下表，o表示空点"))
        ->setGeometry(160, 10, 300, 22);
    const QRect frame(10, 40, 560, 400);  // where the resource's hidden frame 8002 lies
    resize(580, 450);
    LocalizeDialog(this, 8024);

    m_grid = new CGridCtrl(kRows + 1, kColumns + 1, 1, 1);
    m_grid->SetDefCellWidth(28);
    m_grid->SetDefCellHeight(28);
    m_grid->SetColumnWidth(0, 40);
    m_grid->SetRowHeight(0, 40);
    m_grid->Create(frame, this, 8200);
    for (int c = 1; c <= kColumns; ++c) m_grid->SetItemText(0, c, QString::number(c));
    // Row headers show the 1-based number of the row's first position: 1, 17, 33 and so on.
    for (int r = 1; r <= kRows; ++r) m_grid->SetItemText(r, 0, QString::number((r - 1) * kColumns + 1));
    connect(m_grid, &CGridCtrl::Notify, this, &CInsertTableDlg::OnGridNotify);

    connect(none, &QRadioButton::clicked, this, [this] { SetMode(0); });
    connect(rule, &QRadioButton::clicked, this, [this] { SetMode(1); });
    connect(table, &QRadioButton::clicked, this, [this] { SetMode(2); });
    connect(clear, &QPushButton::clicked, this, &CInsertTableDlg::Clear);
    const SVoidPointInfo* info = m_general->GetVoidPointInfo();
    n->setText(QString::number(info->runLength1));
    m->setText(QString::number(info->runLength2));
    connect(n, &QLineEdit::textEdited, this,
            [this, n] { OnRuleEdited(n, 1, 4096, &SVoidPointInfo::runLength1); });
    connect(m, &QLineEdit::textEdited, this,
            [this, m] { OnRuleEdited(m, 0, 4096, &SVoidPointInfo::runLength2); });
    Refresh();
}

void CInsertTableDlg::Refresh() {
    const SVoidPointInfo& info = *m_general->GetVoidPointInfo();
    const int scanLength = ScanLength();
    m_mapCount = voidmap::CountInScan(info, scanLength);

    const int mode = info.mode;
    // Another mode value leaves the radios and the enabled states as they were. setChecked does
    // not emit clicked, so SetMode is not called again from here.
    if (mode >= 0 && mode <= 2) {
        for (int id : {1186, 8065, 8084, 8066, 8085}) FindControl(this, id)->setEnabled(mode == 1);
        for (int id : {8086, 8067, 8087, 8025, 8200}) FindControl(this, id)->setEnabled(mode == 2);
        FindControl<QRadioButton>(this, mode == 0 ? 8031 : mode == 1 ? 8029 : 8030)->setChecked(true);
    }

    // The shaded cells are the scan's real positions plus its voids: a scan length of 64 with 4
    // voids shades positions 0 to 67.
    const int inScan = scanLength + m_mapCount;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            const int e = (r - 1) * kColumns + (c - 1);
            const bool isVoid = voidmap::IsVoid(info, e);
            m_grid->SetItemText(r, c, isVoid ? QStringLiteral("o") : QString());
            m_grid->SetItemFgColour(r, c, isVoid ? kVoidText : kBlack);
            m_grid->SetItemBkColour(r, c, e < inScan ? kInScan : kWhite);
        }
    m_grid->Refresh();
    FindControl<QLineEdit>(this, 8067)->setText(QString::number(m_mapCount));
}

void CInsertTableDlg::OnGridNotify(int code, int row, int col) {
    if (code != CGridCtrl::kClick || m_readOnly || m_grid->IsCellFixed(row, col)) return;
    if (!m_grid->isEnabled()) return;
    const int moduleCount = m_general->GetVoidPointCount();
    // With no void points in the module there is nothing to place, so clicks are ignored.
    if (moduleCount == 0) return;
    // Turns the 1-based cell into a 0-based position, as Refresh does: row 2, column 3 is 16 + 2 =
    // 18.
    const int e = (row - 1) * kColumns + (col - 1);
    // The limit uses the module's count, not the map's, so the clickable area does not grow or
    // shrink as voids are placed.
    if (e >= ScanLength() + moduleCount) return;
    SVoidPointInfo info = *m_general->GetVoidPointInfo();
    const int codeNow = voidmap::Code(info, e);
    // A click toggles: code 2 becomes 0, and code 0 becomes 2.
    voidmap::SetCode(info, e, codeNow == voidmap::kVoid ? 0 : codeNow | voidmap::kVoid);
    m_general->SetVoidPointInfo(info);
    Refresh();
}

void CInsertTableDlg::SetMode(int mode) {
    SVoidPointInfo info = *m_general->GetVoidPointInfo();
    info.mode = mode;
    m_general->SetVoidPointInfo(info);
    Refresh();
}

void CInsertTableDlg::Clear() {
    SVoidPointInfo info = *m_general->GetVoidPointInfo();
    // Makes every position real again but keeps the mode and both run lengths.
    std::fill(std::begin(info.map), std::end(info.map), uint8_t(0));
    m_general->SetVoidPointInfo(info);
    Refresh();
}

// One handler serves both rule numbers through the member pointer. It does not redraw, because the
// grid is drawn from the map and not from the run lengths.
void CInsertTableDlg::OnRuleEdited(QLineEdit* edit, int low, int high, int32_t SVoidPointInfo::*field) {
    SVoidPointInfo info = *m_general->GetVoidPointInfo();
    int v = 0;
    if (!TakeNumber(edit, low, high, info.*field, v)) return;
    info.*field = v;
    m_general->SetVoidPointInfo(info);
}

void CInsertTableDlg::reject() {
    // m_mapCount is the count of the last Refresh, so a change to the map must refresh before this
    // comparison. Escape and the window's close button also come through here.
    if (m_general->GetVoidPointInfo()->mode == 2 && m_general->GetVoidPointCount() != m_mapCount) {
        const QString text = Entry().Language().Format(QStringLiteral("IDS_EMPTYPOINT_NUMBER"),
                                                       {int(m_general->GetVoidPointCount())});
        if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(text);
        return;
    }
    QDialog::reject();
}

}  // namespace lt::screensetup
