/*
 * Lets the user edit the sub-rectangles of a region by drawing, by typing numbers or by loading a
 * file. The drawing window holds the selection and announces changes over the message bus; the
 * dialog then fills its fields from the region and tells the owner. Typed values go the other way,
 * from the fields into the region and on to a repaint. Changes are made directly in the caller's
 * region, which must outlive the dialog, and no copy is kept for undoing them.
 */
#include "ltapp/screentools/AllotypeRegionDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "ltapp/screentools/AllotypeRegionWnd.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/Allotype.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/RichEditCtrlEx.h"

namespace lt::screentools {
namespace {
constexpr uint32_t kMsgHollowChanged = 1293;
}

// Only builds and connects the controls. Ranges, starting values and the link to the region come
// from InitDialog.
CAllotypeRegionDlg::CAllotypeRegionDlg(int32_t screen, int32_t width, int32_t height, CAllotypeRegion* region,
                                       QWidget* parent, QObject* owner)
    : QDialog(parent),
      m_screen(screen),
      m_w(width),
      m_h(height),
      m_region(region),
      m_owner(owner),
      m_wnd(new CAllotypeRegionWnd(this)),
      m_delete(new QPushButton(QStringLiteral("Delete"), this)),
      m_valid(new QCheckBox(this)),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_zoomText(new QLabel(this)) {
    auto* layout = new QGridLayout(this);
    // Places a button in row 0 and connects it. Delete is built separately because its enabled
    // state changes later.
    auto button = [&](int id, const QString& text, int column, auto run) {
        auto* b = new QPushButton(text, this);
        ui::SetControlId(b, id);
        layout->addWidget(b, 0, column);
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    button(1841, QStringLiteral("Add"), 0, [this] { m_wnd->AddSubRect(); });
    ui::SetControlId(m_delete, 1045);
    layout->addWidget(m_delete, 0, 1);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_wnd->DeleteSubRect(); });
    button(1046, QStringLiteral("Clear"), 2, [this] { m_wnd->ClearSubRects(); });
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        // The validator lets unfinished input such as a lone minus sign stand, so OnEdits has to
        // check again.
        m_edits[i]->setValidator(new QIntValidator(m_edits[i]));
        ui::SetControlId(m_edits[i], 1549 + i);
        layout->addWidget(m_edits[i], 1, i);
        // textEdited is not emitted by setText, so filling the fields in OnSelection does not
        // write back into the region.
        connect(m_edits[i], &QLineEdit::textEdited, this, [this] { OnEdits(); });
    }
    ui::SetControlId(m_valid, 1842);
    layout->addWidget(m_valid, 1, 4);
    // clicked is not emitted by setChecked, so InitDialog and Import can set the box without
    // sending a change.
    connect(m_valid, &QCheckBox::clicked, this, [this](bool on) {
        m_region->SetRectsValid(on ? 1 : 0);
        m_wnd->update();
        Changed();
    });
    button(1839, QStringLiteral("Import..."), 3, [this] {
        CFileDialogEx dialog(1, QString(), QString(), 0,
                             QStringLiteral("Allotype Files (*.Allotype)|*.Allotype||"), this);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            Import(dialog.selectedFiles().front());
    });
    button(1840, QStringLiteral("Export..."), 4, [this] {
        CFileDialogEx dialog(0, QStringLiteral("Allotype"), QStringLiteral("new"), 0,
                             QStringLiteral("Allotype (*.Allotype)|*.Allotype||"), this);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            Export(dialog.selectedFiles().front());
    });
    button(1048, QStringLiteral("-"), 5, [this] { ZoomOut(); });
    ui::SetControlId(m_slider, 1849);
    layout->addWidget(m_slider, 0, 6);
    // sliderMoved follows dragging only; the setValue calls in ZoomIn and ZoomOut do not come back
    // through OnSlider.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int p) { OnSlider(p); });
    button(1047, QStringLiteral("+"), 7, [this] { ZoomIn(); });
    ui::SetControlId(m_zoomText, 1848);
    layout->addWidget(m_zoomText, 0, 8);
    layout->addWidget(m_wnd, 2, 0, 1, 9);
    layout->setRowStretch(2, 1);
    m_wnd->setMinimumSize(320, 200);
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t enable, intptr_t) {
        if (m == kMsgRegionSelection) OnSelection(enable != 0);
        return intptr_t(0);
    });
}

// The listener captured this, so it has to be removed before the object goes.
CAllotypeRegionDlg::~CAllotypeRegionDlg() {
    lt::MessageBus::Forget(this);
}

// Must succeed before the dialog is shown; exec returns Rejected if the drawing window cannot be
// created.
bool CAllotypeRegionDlg::InitDialog() {
    ui::Translator().TranslateWindow(this, 354);
    if (!m_wnd->Create(m_region, m_w, m_h, this)) return false;
    m_delete->setEnabled(false);
    for (QLineEdit* e : m_edits) e->setEnabled(false);
    // A position is the zoom percentage less 10, so 0 to 490 covers 10% to 500%, and 90 is 100%.
    m_slider->setRange(0, 490);
    m_slider->setTickInterval(1);
    m_slider->setValue(90);
    ShowZoom(90);
    m_valid->setChecked(m_region->GetRectsValid() != 0);
    return true;
}

int CAllotypeRegionDlg::exec() {
    if (!InitDialog()) return QDialog::Rejected;
    return QDialog::exec();
}

// Without an owner the main window is told; if there is none either, nothing is sent.
void CAllotypeRegionDlg::Changed() {
    QObject* to = m_owner ? m_owner : lt::MessageBus::MainWindow();
    if (to) lt::MessageBus::Send(to, kMsgHollowChanged, uintptr_t(m_screen), 0);
}

void CAllotypeRegionDlg::OnSelection(bool enable) {
    // The current sub-rectangle is the window's selection, looked up each time.
    RECT* r = m_region->GetSubRect(m_wnd->Selection());
    // The message alone is not enough: the lookup can still find no rectangle, and then the fields
    // stay disabled.
    const bool on = enable && r;
    m_delete->setEnabled(on);
    for (QLineEdit* e : m_edits) e->setEnabled(on);
    if (on) {
        // The fields hold left, top, width and height. A rectangle from (10, 20) to (110, 70)
        // shows as 10, 20, 100, 50.
        const int32_t values[] = {r->left, r->top, r->right - r->left, r->bottom - r->top};
        for (int i = 0; i < 4; ++i) m_edits[i]->setText(QString::number(values[i]));
    }
    Changed();
}

void CAllotypeRegionDlg::OnEdits() {
    RECT* r = m_region->GetSubRect(m_wnd->Selection());
    if (!r) return;
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = m_edits[i]->text().toInt(&ok);
        // The rectangle is written only when all four fields are numbers, so a half-typed value
        // leaves it unchanged.
        if (!ok) return;
    }
    *r = RECT{v[0], v[1], v[0] + v[2], v[1] + v[3]};
    m_wnd->update();
    Changed();
}

void CAllotypeRegionDlg::ShowZoom(int position) {
    m_zoomText->setText(QStringLiteral("%1%").arg(position + 10));
}

// Steps by 0.1 up to 5.0. From 1.0 the zoom becomes 1.1, the slider goes to 100 and the text reads
// 110%.
void CAllotypeRegionDlg::ZoomIn() {
    const float z = std::min(5.0f, m_wnd->Zoom() + 0.1f);
    m_wnd->SetZoom(z);
    const int position = std::clamp(int(z * 100 - 10), 0, 490);
    m_slider->setValue(position);
    ShowZoom(position);
}

// Stops at 0.1, which is slider position 0 and the text 10%.
void CAllotypeRegionDlg::ZoomOut() {
    const float z = std::max(0.1f, m_wnd->Zoom() - 0.1f);
    m_wnd->SetZoom(z);
    const int position = std::clamp(int(z * 100 - 10), 0, 490);
    m_slider->setValue(position);
    ShowZoom(position);
}

void CAllotypeRegionDlg::OnSlider(int position) {
    m_wnd->SetZoom(float(position + 10) / 100.0f);
    ShowZoom(position);
}

// The selection and the check box are refreshed even when loading fails; the caller learns of the
// failure only from the result.
HRESULT CAllotypeRegionDlg::Import(const QString& path) {
    CAllotypeData data;
    const HRESULT hr = data.LoadRegionFile(path, m_region);
    // The rectangles may all be new: no selection survives.
    m_wnd->DropSelection();
    m_valid->setChecked(m_region->GetRectsValid() != 0);
    return hr;
}

HRESULT CAllotypeRegionDlg::Export(const QString& path) {
    CAllotypeData data;
    return data.SaveRegionFile(path, m_region);
}

// Reached only when the focused control has not used the key itself; a text field takes Delete for
// its own editing.
void CAllotypeRegionDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        m_wnd->DeleteSubRect();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace lt::screentools
