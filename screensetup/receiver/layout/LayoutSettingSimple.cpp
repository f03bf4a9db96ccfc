/*
 * Holds the panel's values in members that m_fields ties to their edit boxes and ranges. Typing
 * passes through Validate into the members and from there through OnEdited into the layout;
 * buttons enter at OnButton. In the other direction, selection and reload messages read the layout
 * into the members, and Refill shows them. Changes are reported to the parent page by Notify,
 * while the link buttons alter only the shared configuration. Without a canvas there is no layout,
 * and the edit handlers do nothing.
 */
#include "LayoutSettingSimple.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Controls.h"
#include "DialogKit.h"
#include "ReceiverTexts.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {
namespace {

QIcon LayoutIcon(int id) {
    return QIcon(QStringLiteral(":/screensetup/layout/%1.png").arg(id));
}

}  // namespace

CLayoutSettingSimple::CLayoutSettingSimple(CRcvLayoutWnd* canvas, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_layout(canvas ? canvas->Layout() : nullptr) {
    // Filled before the connections and the first Refill, which both walk it. It stores pointers
    // to this object's own members, and its order is the order in which Validate checks the boxes.
    m_fields = {{8095, &m_rows, 1, 256},   {8068, &m_cols, 1, 256},    {8069, &m_x, 0, 30000},
                {8070, &m_y, 0, 30000},    {8073, &m_number, 1, 2048}, {8071, &m_width, 1, 2048},
                {8072, &m_height, 1, 2048}};
    const auto label = [this](int id, const char* text, int x, int y) {
        MakeControl<QLabel>(this, id, QString::fromUtf8(text))->setGeometry(x, y, 50, 22);
    };
    const auto edit = [this](int id, int x, int y) {
        auto* e = MakeControl<QLineEdit>(this, id);
        e->setGeometry(x, y, 60, 22);
        return e;
    };
    const auto button = [this](int id, const QString& text, int x, int y, int w = 24) {
        auto* b = MakeControl<QPushButton>(this, id, text);
        b->setGeometry(x, y, w, 22);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        return b;
    };
    MakeControl<QGroupBox>(this, 8105, QStringLiteral("接受卡数量"))->setGeometry(4, 0, 180, 84);
    label(8106, "行数", 10, 20);
    edit(8095, 60, 20);
    button(8096, QStringLiteral("+"), 124, 20);
    button(8029, QStringLiteral("-"), 150, 20);
    label(8107, "列数", 10, 50);
    edit(8068, 60, 50);
    button(8028, QStringLiteral("+"), 124, 50);
    button(8030, QStringLiteral("-"), 150, 50);
    MakeControl<QGroupBox>(this, 8108, QStringLiteral("画面偏移"))->setGeometry(4, 90, 180, 84);
    label(8109, "右移", 10, 110);
    edit(8069, 60, 110);
    label(8110, "下移", 10, 140);
    edit(8070, 60, 140);
    MakeControl<QGroupBox>(this, 8111, QStringLiteral("选中卡信息"))->setGeometry(4, 180, 180, 150);
    label(8112, "序号", 10, 200);
    edit(8073, 60, 200);
    m_emptyBox = MakeControl<QCheckBox>(this, 8021, QStringLiteral("空卡"));
    m_emptyBox->setGeometry(10, 230, 120, 22);
    m_emptyBox->setTristate(true);
    // The click only triggers OnButton, which works out the next state from m_empty; Refill then
    // overrides the state the three-state box moved to by itself.
    connect(m_emptyBox, &QCheckBox::clicked, this, [this] { OnButton(8021); });
    label(8113, "宽度", 10, 260);
    edit(8071, 60, 260);
    m_colLink = button(8101, QString(), 124, 260);
    label(8114, "高度", 10, 290);
    edit(8072, 60, 290);
    m_rowLink = button(8102, QString(), 124, 290);
    // Route buttons: rows on the top line, columns below, each with the picture of its serpentine.
    const std::pair<int, int> routes[] = {{8097, 8067}, {8098, 8068}, {8099, 8069}, {8100, 8070},
                                          {8115, 8071}, {8117, 8073}, {8116, 8072}, {8118, 8074}};
    // Four buttons to a line: i = 5 gives x = 10 + 1 * 42 = 52 and y = 340 + 28 = 368.
    for (int i = 0; i < 8; ++i) {
        QPushButton* b = button(routes[i].first, QString(), 10 + i % 4 * 42, 340 + i / 4 * 28, 38);
        b->setIcon(LayoutIcon(routes[i].second));
        b->setIconSize(QSize(16, 16));
    }
    resize(190, 400);

    for (const Field& f : m_fields) {
        auto* e = FindControl<QLineEdit>(this, f.id);
        connect(e, &QLineEdit::textEdited, this, [this, f] { OnEdited(f); });
        // Typed sizes send wParam 1 on each applied keystroke; leaving the box or pressing Enter
        // sends the 0 that lets the host hear of the finished value.
        if (f.id == 8071 || f.id == 8072)
            connect(e, &QLineEdit::editingFinished, this, [this] { Notify(0); });
    }
    // Answers 1 to the query message and 0 to the others.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgLayoutSelChanged) OnSelectionChanged();
        if (message == kMsgLayoutReload) Reload();
        return message == kMsgLayoutQuery ? 1 : 0;
    });
    if (m_layout) {
        m_cols = m_layout->GetColCount();
        m_rows = m_layout->GetRowCount();
        m_x = m_layout->GetXOffset();
        m_y = m_layout->GetYOffset();
        // With no card selected, width and height keep their default of 64.
        if (m_layout->GetSelectedCount() > 0)
            if (const SRcvRegionData* r = m_layout->GetRcvRegion(m_layout->GetFirstSelect())) {
                m_width = r->width;
                m_height = r->height;
            }
    }
    LocalizeDialog(this, kDialogId);
    ShowLinks();
    Refill();
}

void CLayoutSettingSimple::Notify(uintptr_t wParam) {
    if (QWidget* page = parentWidget()) MessageBus::Send(page, kMsgLayoutChanged, wParam, 0);
}

void CLayoutSettingSimple::Refill() {
    for (const Field& f : m_fields) {
        auto* e = FindControl<QLineEdit>(this, f.id);
        const QString text = QString::number(*f.member);
        // Only differing text is replaced, so the cursor stays put in the box being typed in.
        // setText does not emit textEdited, so this never leads back into OnEdited.
        if (e->text() != text) e->setText(text);
    }
    const QSignalBlocker block(m_emptyBox);
    m_emptyBox->setCheckState(m_empty == 0   ? Qt::Unchecked
                              : m_empty == 1 ? Qt::Checked
                                             : Qt::PartiallyChecked);
}

// Checks all boxes, not just the changed one, and stores values as it goes: fields ahead of a bad
// one are already in their members when it returns false. Typing 300 as the column count stores
// the rows, reports the range 1 to 256 and restores the previous column count. An emptied box
// fails in the same way.
bool CLayoutSettingSimple::Validate(const Field& changed) {
    for (const Field& f : m_fields) {
        bool ok = false;
        const int v = FindControl<QLineEdit>(this, f.id)->text().trimmed().toInt(&ok);
        if (!ok || v < f.low || v > f.high) {
            rare::ShowRangeMessage(f.low, f.high);
            Refill();  // the changed field shows its previous value
            (void)changed;
            return false;
        }
        *f.member = v;
    }
    return true;
}

// By the time the switch runs, Validate has stored the new value in its member, so the cases read
// the members and not the boxes.
void CLayoutSettingSimple::OnEdited(const Field& field) {
    if (!m_layout || !Validate(field)) return;
    switch (field.id) {
        case 8095:
        case 8068:
            // The result is not needed: AfterCountChange reads the real size back, and a refused
            // count disappears from the box.
            m_layout->ChangeColRowCount(m_cols, m_rows);
            AfterCountChange();
            return;
        case 8069:
        case 8070:
            if (field.id == 8069)
                m_layout->SetXOffset(int16_t(m_x));
            else
                m_layout->SetYOffset(int16_t(m_y));
            m_canvas->update();
            Notify(0);
            m_layout->ReCalSimpleTopLeft();
            return;
        case 8073:
            // One number can belong to one card only, so a multiple selection is left alone. The
            // box counts from 1 and the record from 0: 5 becomes card index 4.
            if (m_number > 0 && m_layout->GetSelectedCount() == 1) {
                SRcvRegionEx change;
                change.region.cardIndex = int16_t(m_number - 1);
                change.mask = SRcvRegionEx::kMaskCardIndex;
                if (ApplyToSelection(change, 0)) Notify(0);
            }
            return;
        default: {  // 8071 width, 8072 height
            const bool width = field.id == 8071;
            SRcvRegionEx change;
            change.region.width = int16_t(m_width);
            change.region.height = int16_t(m_height);
            // Both sizes are filled in, but the mask names just the edited one.
            change.mask = width ? SRcvRegionEx::kMaskWidth : SRcvRegionEx::kMaskHeight;
            CZk4Config* config = Config();
            // The width follows the link button beside it, 8101, and the height follows 8102.
            // Without a configuration both count as unlinked.
            const BOOL whole = config ? (width ? config->IsLayoutVLink() : config->IsLayoutHLink()) : 0;
            if (ApplyToSelection(change, whole)) Notify(1);
            m_layout->ReCalSimpleTopLeft();
        }
    }
}

// Hands back the layout's result so that callers notify the page only when it is nonzero.
int CLayoutSettingSimple::ApplyToSelection(const SRcvRegionEx& change, BOOL whole) {
    const int result = m_layout->SetSelectedRcvRegionInfo(change, whole);
    if (result) m_canvas->update();
    return result;
}

// Rereads columns and rows because the layout may hold something other than what was asked for.
// The buttons rely on this: they pass m_rows + 1 and the like without storing it.
void CLayoutSettingSimple::AfterCountChange() {
    m_canvas->UpdateView();
    m_cols = m_layout->GetColCount();
    m_rows = m_layout->GetRowCount();
    Notify(0);
    Refill();
    m_layout->ReCalSimpleTopLeft();
}

void CLayoutSettingSimple::OnButton(int id) {
    if (!m_layout) return;
    switch (id) {
        case 8096:
            if (m_layout->ChangeColRowCount(m_cols, m_rows + 1)) AfterCountChange();
            return;
        case 8028:
            // A refused change still records a snapshot and tells the host.
            m_layout->ChangeColRowCount(m_cols + 1, m_rows);
            AfterCountChange();
            return;
        case 8030:
            if (m_cols > 1 && m_layout->ChangeColRowCount(m_cols - 1, m_rows)) AfterCountChange();
            return;
        case 8029:
            // The test for more than 1 keeps at least one row, as the one above keeps one column.
            if (m_rows > 1 && m_layout->ChangeColRowCount(m_cols, m_rows - 1)) AfterCountChange();
            return;
        case 8021: {
            // A mixed state counts as set: 0 becomes 1, while 1 and 2 both become 0, so a click on
            // a mixed selection clears the flag on its cards.
            m_empty = m_empty == 0 ? 1 : 0;
            Refill();
            SRcvRegionEx change;
            change.region.flags = m_empty ? SRcvRegionData::kNoUse : 0;
            change.mask = SRcvRegionEx::kMaskNoUse;
            if (ApplyToSelection(change, 0)) Notify(0);
            return;
        }
        case 8101:
        case 8102:
            if (CZk4Config* config = Config()) {
                if (id == 8101)
                    config->SetIsLayoutVLink(!config->IsLayoutVLink());
                else
                    config->SetIsLayoutHLink(!config->IsLayoutHLink());
            }
            // The click has already toggled the checkable button; this sets it back to what the
            // configuration says, which matters when there is none. The layout is unchanged, so
            // the page is not notified.
            ShowLinks();
            return;
        default:
            // Routes are recorded with the next recorded change.
            if (NumberAlongRoute(*m_layout, id)) m_canvas->update();
    }
}

void CLayoutSettingSimple::ShowLinks() {
    CZk4Config* config = Config();
    m_colLink->setIcon(LayoutIcon(config && config->IsLayoutVLink() ? 8081 : 8080));
    m_rowLink->setIcon(LayoutIcon(config && config->IsLayoutHLink() ? 8078 : 8079));
    m_colLink->setIconSize(QSize(16, 16));
    m_rowLink->setIconSize(QSize(16, 16));
    // Must come before setChecked, which does nothing on a button that is not checkable.
    m_colLink->setCheckable(true);
    m_rowLink->setCheckable(true);
    m_colLink->setChecked(config && config->IsLayoutVLink());
    m_rowLink->setChecked(config && config->IsLayoutHLink());
}

void CLayoutSettingSimple::OnSelectionChanged() {
    if (!m_layout) return;
    // InitRcv gets the panel's current width and height, so it has to run before ShowCommonValues
    // replaces them with the card's own.
    if (m_layout->GetSelectedCount() == 1 &&
        m_layout->InitRcv(m_layout->GetFirstSelect(), m_width, m_height) == 1)
        Notify(0);
    // With nothing selected the boxes keep the last card's values.
    if (m_layout->GetSelectedCount() == 0) return;
    ShowCommonValues();
}

void CLayoutSettingSimple::Reload() {
    if (!m_layout) return;
    m_cols = m_layout->GetColCount();
    m_rows = m_layout->GetRowCount();
    m_x = m_layout->GetXOffset();
    m_y = m_layout->GetYOffset();
    if (m_layout->GetSelectedCount() == 0) return Refill();
    ShowCommonValues();
}

// A value whose mask bit is clear is left as it was. For two cards of width 64 with heights 32 and
// 64, the width box shows 64 and the height box keeps its earlier number. Call it with a
// selection; both callers test for one first.
void CLayoutSettingSimple::ShowCommonValues() {
    SRcvRegionEx common;
    common.region.width = 64;
    common.region.height = 64;
    m_layout->GetSelectedRcvRegionInfo(common);
    if (common.mask & SRcvRegionEx::kMaskWidth) m_width = common.region.width;
    if (common.mask & SRcvRegionEx::kMaskHeight) m_height = common.region.height;
    if (common.mask & SRcvRegionEx::kMaskCardIndex) m_number = common.region.cardIndex + 1;
    if (common.mask & SRcvRegionEx::kMaskNoUse)
        m_empty = (common.region.flags & SRcvRegionData::kNoUse) ? 1 : 0;
    else
        m_empty = 2;  // mixed: the box shows the indeterminate state
    Refill();
}

}  // namespace lt::screensetup
