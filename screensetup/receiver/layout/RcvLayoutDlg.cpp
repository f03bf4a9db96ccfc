/*
 * Runs the layout page: toolbar commands, buttons and canvas messages become edits of the host's
 * live CRcvLayout, and recorded edits become whole-layout snapshots for undo and redo. OnCommand
 * is the common entry for toolbar, buttons and Ctrl+Z/Ctrl+Y. An edit normally changes the layout,
 * refreshes canvas or panel, then calls Record, which stores the snapshot and tells the host. Undo
 * and redo copy a snapshot back and go through RefreshFromLayout, which swaps the side panel if
 * the style differs. Button states are not set by the edits themselves; ScheduleUpdate defers them
 * to one UpdateStates call from the event loop.
 */
#include "RcvLayoutDlg.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <memory>

#include "Controls.h"
#include "RcvSettingDlg.h"
#include "ReceiverTexts.h"
#include "SmallDialogs.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"

namespace lt::screensetup {
namespace {

// Passed to both LoadFromFile and SaveToFile, so import and export work on the same part of the
// parameter file.
constexpr uint32_t kLayoutPart = 2;

struct SButton {
    int command;
    const char* tip;
    const char* picture;
};
// Entries with command 0 have neither tip nor picture: the constructor gives them an empty image
// and looks up no action for them.
constexpr SButton kButtons[] = {{CRcvLayoutDlg::kUndo, "IDS_TB_LAYOUT_UNDO", "undo"},
                                {CRcvLayoutDlg::kRedo, "IDS_TB_LAYOUT_REDO", "redo"},
                                {0, nullptr, nullptr},
                                {CRcvLayoutDlg::kRearrange, "IDS_TB_LAYOUT_REARRANGE", "rearrange"},
                                {0, nullptr, nullptr},
                                {CRcvLayoutDlg::kNoZoom, "IDS_TB_LAYOUT_NOZOOM", "nozoom"},
                                {CRcvLayoutDlg::kZoomIn, "IDS_TB_LAYOUT_ZOOMIN", "zoomin"},
                                {CRcvLayoutDlg::kZoomOut, "IDS_TB_LAYOUT_ZOOMOUT", "zoomout"},
                                {0, nullptr, nullptr},
                                {CRcvLayoutDlg::kCardMap, "IDS_TB_LAYOUT_SHOWCONNECT", "cardmap"},
                                {CRcvLayoutDlg::kMark, "IDS_TB_LAYOUT_MARKED", "mark"}};

// A null action is accepted, so callers can pass the result of ButtonOfCommand straight in.
void SetEnabled(QAction* a, bool on) {
    if (a && a->isEnabled() != on) a->setEnabled(on);
}
// Makes the action checkable first, since Qt ignores setChecked on an action that is not.
void SetChecked(QAction* a, bool on) {
    if (!a) return;
    if (!a->isCheckable()) a->setCheckable(true);
    if (a->isChecked() != on) a->setChecked(on);
}

}  // namespace

CRcvLayoutDlg::CRcvLayoutDlg(CRcvLayout* layout, bool layoutOnly, QWidget* parent)
    : QWidget(parent),
      m_layout(layout),
      m_canvas(new CRcvLayoutWnd(this)),
      m_toolBar(new CTrueColorToolBar(this)),
      m_idle(new QTimer(this)) {
    // The history starts with the layout as opened, so m_current refers to a real entry from here
    // on. Record and MoveInHistory rely on that when they step from it. Being a std::list, it
    // keeps m_current valid while other entries are added or erased.
    m_history.push_back(*layout);
    m_current = std::prev(m_history.end());
    m_canvas->SetLayout(layout);
    // The filter sees the canvas's key presses and mouse releases before the canvas does;
    // eventFilter takes the undo keys from there.
    m_canvas->installEventFilter(this);

    QList<SToolButton> buttons;
    for (const SButton& b : kButtons)
        buttons.push_back(
            {b.command,
             b.picture
                 ? QImage(QStringLiteral(":/screensetup/layout/toolbar_%1.png").arg(QLatin1String(b.picture)))
                 : QImage()});
    m_toolBar->CreateFromButtons(buttons);
    for (const SButton& b : kButtons)
        if (QAction* a = b.command ? m_toolBar->ButtonOfCommand(b.command) : nullptr) {
            // Tooltips keep to the 80 characters a tooltip request holds.
            const QString tip = Text(QString::fromLatin1(b.tip)).left(79);
            a->setToolTip(tip);
            a->setText(tip);
        }
    connect(m_toolBar, &CTrueColorToolBar::Command, this, [this](int id) { OnCommand(id); });

    m_standard = MakeControl<QRadioButton>(this, 1623, QStringLiteral("标准显示屏"));
    m_complex = MakeControl<QRadioButton>(this, 1631, QStringLiteral("复杂显示屏"));
    // This control is hidden and gets no geometry, but LayOut does nothing until it exists.
    auto* anchor = MakeControl<QWidget>(this, 8104);
    anchor->hide();
    const auto button = [this](int id, const char* text) {
        auto* b = MakeControl<QPushButton>(this, id, QString::fromUtf8(text));
        // Keeps Enter from pressing one of these buttons when the page sits inside a dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        return b;
    };
    button(8126, "导入连接...");
    button(8127, "导出连接...");
    m_offsets = button(8131, "选中卡输出口偏移...");
    connect(m_standard, &QRadioButton::clicked, this, [this] { OnCommand(1623); });
    connect(m_complex, &QRadioButton::clicked, this, [this] { OnCommand(1631); });

    // A zero-interval single shot fires once the pending events are handled. Restarting it while
    // it waits does not add a second shot, so several ScheduleUpdate calls within one command cost
    // one UpdateStates.
    m_idle->setSingleShot(true);
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, [this] { UpdateStates(); });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });

    // Must follow the creation of the radio buttons and the three push buttons: SwitchPanel ends
    // in LayOut, which places all of them without testing for null.
    SwitchPanel();
    (m_layout->IsSimpleStyle() ? m_standard : m_complex)->setChecked(true);
    LocalizeDialog(this, kDialogId);
    resize(946, 480);
    LayOut();
    // A nonzero value lets DrawCard put its picture on cards whose size is not a multiple of the
    // module size.
    m_layout->SetIsNeedCheckWidthHeight(layoutOnly ? 0 : 1);
    UpdateStates();
}

CRcvLayoutDlg::~CRcvLayoutDlg() {
    // Sent whatever m_cardMapShowing says, so the map display is told to stop when the page goes.
    if (IScreenSetupCallback* callback = Callback()) callback->StopCardMapShow();
}

// Places everything by hand. The panel keeps its own width at the right edge and the canvas takes
// the rest: on a page 946 wide, a panel of 200 leaves 746. Returns early while panel or anchor is
// missing, as a resize can come before they exist.
void CRcvLayoutDlg::LayOut() {
    if (!m_panel || !FindControl(this, 8104)) return;
    const int barHeight = m_toolBar->sizeHint().height();
    m_toolBar->setGeometry(0, 0, 280, barHeight);
    m_standard->setGeometry(290, 4, 100, 20);
    m_complex->setGeometry(392, 4, 100, 20);
    FindControl(this, 8131)->setGeometry(496, 2, 130, 24);
    FindControl(this, 8126)->setGeometry(630, 2, 120, 24);
    FindControl(this, 8127)->setGeometry(754, 2, 120, 24);
    // The buttons end at y = 2 + 24 = 26, so the canvas starts at 28 or lower even under a shorter
    // toolbar.
    const int top = qMax(barHeight, 26) + 2;
    const int panelWidth = m_panel->width();
    m_panel->setGeometry(width() - panelWidth, top, panelWidth, height() - top);
    m_canvas->setGeometry(0, top, width() - panelWidth, height() - top);
}

void CRcvLayoutDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

// Gives the page the panel that fits the layout's style, and returns true only when a new one was
// built. The style must therefore be set on the layout before the call.
bool CRcvLayoutDlg::SwitchPanel() {
    const bool simple = m_layout->IsSimpleStyle();
    if (m_panel) {
        // The panel itself says which style it serves: an answer of 1 means simple. If that agrees
        // with the layout, the panel stays.
        if ((MessageBus::Send(m_panel, kMsgLayoutQuery, 0, 0) == 1) == simple) return false;
        m_panel->hide();
    }
    QWidget* old = m_panel;
    if (simple) {
        // The simple style starts at -30, -30 so that the header strips, which lie at negative
        // coordinates, are in view. The complex style has no headers and starts at 0, 0.
        m_canvas->SetOrigin({-kHeaderSize, -kHeaderSize});
        m_panel = new CLayoutSettingSimple(m_canvas, this);
    } else {
        m_canvas->SetOrigin({0, 0});
        m_panel = new CLayoutSettingComplex(m_canvas, this);
    }
    // When replacing a panel, the new one is placed before it is shown, and the old one is deleted
    // only after that.
    if (old) LayOut();
    m_panel->show();
    delete old;
    LayOut();
    return true;
}

// For use after the layout's contents were replaced or edited from outside the panel. A panel of
// the right style is told to reload; otherwise SwitchPanel builds a new one and the radio button
// follows. setChecked does not emit clicked, so this does not run SetStyle and record another
// step.
void CRcvLayoutDlg::RefreshFromLayout() {
    m_canvas->UpdateView();
    if (SwitchPanel())
        (m_layout->IsSimpleStyle() ? m_standard : m_complex)->setChecked(true);
    else
        MessageBus::Send(m_panel, kMsgLayoutReload, 0, 0);
    ScheduleUpdate();
}

// Selection changes go on to the panel and answer -1; layout changes are recorded and answer 0, as
// does any other message.
intptr_t CRcvLayoutDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == kMsgLayoutSelChanged) {
        if (m_panel) MessageBus::Send(m_panel, message, wParam, lParam);
        ScheduleUpdate();
        return -1;
    }
    if (message == kMsgLayoutChanged) Record(wParam, lParam);
    return 0;
}

// Drops the entries after m_current before adding the new one, so a fresh edit ends the redo
// branch: with A, B, C stored and A current, recording D leaves A, D. With wParam 1 the snapshot
// is still taken but the host is not told.
void CRcvLayoutDlg::Record(uintptr_t wParam, intptr_t lParam) {
    m_history.erase(std::next(m_current), m_history.end());
    m_history.push_back(*m_layout);
    m_current = std::prev(m_history.end());
    m_layout->SetModified(1);
    // The host dialog is the parent of the page's parent (the page area).
    if (wParam != 1)
        if (QWidget* area = parentWidget())
            if (QWidget* host = area->parentWidget())
                MessageBus::Send(host, kMsgLayoutChanged, wParam, lParam);
    ScheduleUpdate();
}

void CRcvLayoutDlg::MoveInHistory(bool back) {
    // Ctrl+Z and Ctrl+Y arrive here without passing the toolbar's enabled state, so both ends of
    // the history are tested here.
    if (back ? m_current == m_history.begin() : std::next(m_current) == m_history.end()) return;
    const bool locked = m_layout->Lock() != 0;
    m_current = back ? std::prev(m_current) : std::next(m_current);
    *m_layout = *m_current;  // the copy keeps the live layout's owner
    RefreshFromLayout();
    // Unlock is called only if Lock returned nonzero, which keeps the two paired; the lock is held
    // through the refresh.
    if (locked) m_layout->Unlock();
}

// The radio button is set even when the style already matches, but then no panel is built and no
// undo step recorded.
void CRcvLayoutDlg::SetStyle(bool simple) {
    (simple ? m_standard : m_complex)->setChecked(true);
    if (m_layout->IsSimpleStyle() == simple) return;
    m_layout->SetSimpleStyle(simple);
    SwitchPanel();
    m_canvas->UpdateView();
    Record(0, 0);
}

void CRcvLayoutDlg::OnCommand(int id) {
    switch (id) {
        case kUndo:
        case kRedo:
            MoveInHistory(id == kUndo);
            break;
        case 1623:
        case 1631:
            SetStyle(id == 1623);
            break;
        case kNoZoom:
        case kZoomIn:
        case kZoomOut:
            m_canvas->SetZoom(id == kNoZoom ? 1.0f : id == kZoomIn ? 2.0f : 0.5f);
            m_canvas->UpdateView();
            break;
        case kRearrange:
            // The same condition disables the button in UpdateStates.
            if (m_layout->IsAllUninit()) break;
            m_layout->ResetIndex();
            m_canvas->update();
            Record(0, 0);
            break;
        case kMark: {
            SRcvRegionEx common;
            common.region.width = 64;
            common.region.height = 64;
            if (m_layout->GetSelectedRcvRegionInfo(common)) {
                // The mark is set only if the mask bit is there and the common flags lack kMarked.
                // Any other answer writes flags of 0 and so removes it: a selection without a
                // common mark state is first unmarked, and the next command marks it.
                const bool agreeUnmarked = (common.mask & SRcvRegionEx::kMaskMarked) &&
                                           !(common.region.flags & SRcvRegionData::kMarked);
                SRcvRegionEx change;
                change.region.flags = agreeUnmarked ? SRcvRegionData::kMarked : 0;
                // The mask names the mark as the one field this change carries.
                change.mask = SRcvRegionEx::kMaskMarked;
                m_layout->SetSelectedRcvRegionInfo(change, 0);
            }
            m_canvas->update();
            Record(0, 0);
            break;
        }
        case kCardMap:
            if (IScreenSetupCallback* callback = Callback()) {
                if (m_cardMapShowing)
                    callback->StopCardMapShow();
                else
                    callback->StartCardMapShow(m_layout);
            }
            m_cardMapShowing = !m_cardMapShowing;
            break;
        case 8126:
            Import();
            break;
        case 8127:
            Export();
            break;
        case 8131:
            EditOutputOffsets();
            break;
        default:
            return;
    }
    ScheduleUpdate();
}

void CRcvLayoutDlg::Import() {
    const QString path =
        ChooseParamFile(FileRequest::kOpen, QStringLiteral("rcvcp"), QStringLiteral("*.rcvcp"), {});
    if (path.isEmpty()) return;
    // The file is read into a separate receiver, so a failed load leaves the live layout and the
    // history as they were.
    auto scratch = std::make_unique<CHWParamReceiver>();
    if (scratch->LoadFromFile(path, kLayoutPart) < 0) {
        Say(Text(QStringLiteral("SCREENSETUP_COMMEN_OPENPARA_ERROR")), PromptIcon::kCritical);
        return;
    }
    {
        const bool locked = m_layout->Lock() != 0;
        *m_layout = *scratch->GetRcvLayOut();
        if (locked) m_layout->Unlock();
    }
    // Recorded before the refresh, so an import can be undone like any other edit.
    Record(0, 0);
    RefreshFromLayout();
}

void CRcvLayoutDlg::Export() {
    const QString path =
        ChooseParamFile(FileRequest::kSave, QStringLiteral("rcvcp"), QStringLiteral("new.rcvcp"), {});
    if (path.isEmpty()) return;
    // The layout is saved through the receiver that owns it; without an owner the user gets the
    // same message as for a failed write.
    CHWParamReceiver* owner = m_layout->GetHWParamReceiver();
    if (!owner || owner->SaveToFile(path, kLayoutPart) < 0)
        Say(Text(QString::fromLatin1(kSaveFailKey)), PromptIcon::kCritical);
}

void CRcvLayoutDlg::EditOutputOffsets() {
    if (m_layout->GetSelectedCount() != 1) return;
    const int n = m_layout->GetFirstSelect();
    const SRcvRegionData* record = m_layout->GetRcvRegion(n);
    if (!record) return;
    // The dialog edits this copy, so cancelling, or accepting without a change, leaves the layout
    // untouched.
    SRcvRegionData edited = *record;
    COutputOffset dialog(&edited, this);
    if (dialog.exec() != QDialog::Accepted || edited == *record) return;
    // Marked modified without a snapshot or a word to the host.
    m_layout->SetRcvRegionRaw(n, edited);
    m_layout->SetModified(1);
    RefreshFromLayout();
}

void CRcvLayoutDlg::ScheduleUpdate() {
    m_idle->start();
}

// Derives each state from the layout, history, canvas and callback instead of tracking changes, so
// it can run at any time after construction.
void CRcvLayoutDlg::UpdateStates() {
    const bool simple = m_layout->IsSimpleStyle();
    const auto action = [this](int id) { return m_toolBar->ButtonOfCommand(id); };
    for (int id : {kNoZoom, kZoomIn, kZoomOut}) SetEnabled(action(id), !simple);
    SetEnabled(action(kRearrange), !simple && !m_layout->IsAllUninit());
    if (!simple) {
        const float z = m_canvas->Zoom();
        // Compared with a tolerance because the zoom is a float. A zoom matching none of the three
        // gives 0 and leaves the checks alone.
        const int checked = std::fabs(z - 1.0f) < 0.01f   ? kNoZoom
                            : std::fabs(z - 2.0f) < 0.01f ? kZoomIn
                            : std::fabs(z - 0.5f) < 0.01f ? kZoomOut
                                                          : 0;
        if (checked)
            for (int id : {kNoZoom, kZoomIn, kZoomOut}) SetChecked(action(id), id == checked);
    }
    SetEnabled(action(kUndo), m_current != m_history.begin());
    SetEnabled(action(kRedo), std::next(m_current) != m_history.end());
    IScreenSetupCallback* callback = Callback();
    SetChecked(action(kCardMap), callback && callback->IsCardMapShowing() != 0);
    const bool one = m_layout->GetSelectedCount() == 1;
    if (m_offsets->isEnabled() != one) m_offsets->setEnabled(one);
}

// Returning true for Ctrl+Z and Ctrl+Y keeps them from the canvas; everything else goes through.
bool CRcvLayoutDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y) {
                OnCommand(key->key() == Qt::Key_Z ? kUndo : kRedo);
                return true;
            }
        }
    }
    // A header click in the canvas ends without a Notify call, so the release is what brings the
    // output offset button in line with the new selection.
    if (watched == m_canvas && event->type() == QEvent::MouseButtonRelease) ScheduleUpdate();
    return QWidget::eventFilter(watched, event);
}

// Returning without the base call leaves the event accepted, so it does not travel on to a parent
// dialog, where Escape would close it.
void CRcvLayoutDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing on this page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QWidget::keyPressEvent(event);
}

namespace {
// The initialiser runs during static initialisation and fills in the page hooks, so the host can
// create and refresh the page without knowing this class. The bool only gives the lambda something
// to initialise.
[[maybe_unused]] const bool g_page = [] {
    SLayoutPageHooks& hooks = LayoutPageHooks();
    hooks.make = [](CRcvLayout* layout, bool layoutOnly, QWidget* area) -> QWidget* {
        return new CRcvLayoutDlg(layout, layoutOnly, area);
    };
    hooks.refresh = [](QWidget* page) {
        // A null pointer or a widget of another class fails the cast and is ignored.
        if (auto* p = qobject_cast<CRcvLayoutDlg*>(page)) p->RefreshFromLayout();
    };
    return true;
}();
}  // namespace

}  // namespace lt::screensetup
