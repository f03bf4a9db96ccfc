/*
 * Edits a gamma curve by dragging its points and writes the resulting table into the parameter set
 * on Apply. The points live in pixels relative to m_area, so fitting, hit testing, dragging and
 * applying all pass that rectangle along. A press on a movable point starts a drag that grabs
 * mouse and keyboard, moves shift the point, and EndDrag gives both grabs back. The exponent field
 * feeds the fit and must be valid before the close button works.
 */
#include "GamaCurveEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cstring>

#include "Controls.h"
#include "GammaTable.h"
#include "ReceiverTexts.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup {

CGamaCurveEdit::CGamaCurveEdit(CHWParamRcvGeneral* general, CurvePoints& points, int* count, QWidget* parent)
    : QDialog(parent), m_points(points), m_count(count), m_exponent(general->GetGamma()), m_general(general) {
    setWindowTitle(QStringLiteral("gama曲线设计"));
    // Tells Qt not to clear the background first; paintEvent covers the whole client with a
    // picture of size().
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* frame = MakeControl<QFrame>(this, 8147);
    frame->setGeometry(10, 10, 400, 400);
    frame->hide();
    auto* fit = MakeControl<QPushButton>(this, 8025, QStringLiteral("拟合gama"));
    fit->setGeometry(420, 10, 100, 24);
    m_exponentEdit = MakeControl<QLineEdit>(this, 8149, QString::number(double(m_exponent)));
    m_exponentEdit->setGeometry(420, 40, 100, 22);
    m_dontEdit = MakeControl<QCheckBox>(this, 8021, QStringLiteral("不编辑"));
    m_dontEdit->move(420, 70);
    auto* apply = MakeControl<QPushButton>(this, 8033, QStringLiteral("应用"));
    apply->setGeometry(420, 100, 100, 24);
    auto* close = MakeControl<QPushButton>(this, 1, QStringLiteral("关闭"));
    close->setGeometry(420, 386, 100, 24);
    for (const auto& [id, text] :
         {std::pair{2, "取消"}, std::pair{8032, "保存..."}, std::pair{8027, "导入..."}})
        MakeControl<QPushButton>(this, id, QString::fromUtf8(text))->hide();
    resize(530, 420);
    LocalizeDialog(this, 8061);
    m_area = frame->geometry();
    // An empty curve is fitted to the exponent at the opening, and one that already has points is
    // kept. m_area must be set by now, as its size is passed to the fit.
    if (*m_count == 0) FitGamma(m_points, m_count, m_exponent, m_area.width(), m_area.height());

    connect(fit, &QPushButton::clicked, this, &CGamaCurveEdit::OnFit);
    connect(m_exponentEdit, &QLineEdit::textEdited, this, [this] { ReadExponent(true); });
    // The picture depends on the check mark, so a click on it needs a repaint.
    connect(m_dontEdit, &QCheckBox::clicked, this, [this] {
        ReadExponent(true);
        update();
    });
    connect(apply, &QPushButton::clicked, this, &CGamaCurveEdit::ApplyTable);
    connect(close, &QPushButton::clicked, this, &CGamaCurveEdit::OnClose);
}

// Accepts 1 to 5 inclusive and otherwise leaves m_exponent at its last valid value. With say set
// it reports bad input, but keeps quiet about an empty text, a lone point or a lone minus sign,
// which occur while a number is being typed.
bool CGamaCurveEdit::ReadExponent(bool say) {
    const QString text = m_exponentEdit->text().trimmed();
    bool number = false;
    const float g = text.toFloat(&number);
    if (number && g >= 1.0f && g <= 5.0f) {
        m_exponent = g;
        return true;
    }
    if (say && !text.isEmpty() && text != u"." && text != u"-")
        if (IHostPrompter* p = GetHostPrompter())
            p->ShowMessage(number ? QStringLiteral("Please enter a number between 1 and 5.")
                                  : QStringLiteral("Please enter a number."));
    return false;
}

void CGamaCurveEdit::OnFit() {
    // Uses the last exponent accepted: after 2.2 and then a refused 9, the fit is still made with
    // 2.2.
    FitGamma(m_points, m_count, m_exponent, m_area.width(), m_area.height());
    update();
}

void CGamaCurveEdit::OnClose() {
    if (!ReadExponent(true)) {
        // ReadExponent does not report an empty field, so the message for it is given here;
        // otherwise the button would seem to do nothing.
        if (IHostPrompter* p = GetHostPrompter())
            if (m_exponentEdit->text().trimmed().isEmpty())
                p->ShowMessage(QStringLiteral("Please enter a number."));
        return;  // closing waits for a valid exponent
    }
    accept();
}

// The designer's Apply marks the set when it changed stored bytes, so that
// closing the settings dialog still offers to save them.
void CGamaCurveEdit::ApplyTable() {
    // The curve is applied to a copy of the stored table. Bytes that ApplyCurve leaves alone
    // therefore compare equal and survive the copy back, and the lock is held just for comparing
    // and copying.
    uint8_t table[kGammaFileBytes];
    std::memcpy(table, m_general->GetGamaTableModified(), kGammaFileBytes);
    ApplyCurve(m_points, m_area.width(), m_area.height(), m_general->GetGrayLevel(), table);
    bool changed = false;
    {
        CZk4LockGuard hold(m_general);
        changed = std::memcmp(table, m_general->GetGamaTableModified(), kGammaFileBytes) != 0;
        if (changed) std::memcpy(m_general->GetGamaTableModified(), table, kGammaFileBytes);
    }
    if (changed) m_general->SetModified(1);
}

// Built anew for each paint, so after a change of points or check mark an update() is enough.
QImage CGamaCurveEdit::Picture() const {
    return DrawCurve(size(), m_area, m_points, m_dontEdit->isChecked(), palette().color(QPalette::Button));
}

void CGamaCurveEdit::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, Picture());
}

void CGamaCurveEdit::ShowCursorFor(int index) {
    // Index 0 and negative results get the plain arrow, matching the press handler, which starts
    // no drag for them.
    setCursor(index == 12 ? Qt::SizeVerCursor : index > 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void CGamaCurveEdit::mousePressEvent(QMouseEvent* event) {
    // The right button ends a running drag, and this is tested first so that it works before the
    // left-button check returns.
    if (Dragging() && event->button() == Qt::RightButton) return EndDrag();
    if (event->button() != Qt::LeftButton || m_dontEdit->isChecked()) return;
    const QPoint at = event->position().toPoint();
    const int hit = HitTest(m_points, *m_count, at, m_area.topLeft());
    if (hit <= 0) return;  // point 0 never moves
    m_dragged = hit;
    m_moving = false;
    m_pressedAt = at;
    // The grabs keep the drag going outside the window and bring Escape here. They must be
    // released again, which EndDrag does.
    grabMouse();
    grabKeyboard();
}

void CGamaCurveEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!Dragging()) {
        if (!m_dontEdit->isChecked()) ShowCursorFor(HitTest(m_points, *m_count, at, m_area.topLeft()));
        return;
    }
    const QPoint moved = at - m_pressedAt;
    // Small jitters do not move a point: 3 by 2 pixels gives 13 and is ignored, 4 by 0 gives 16
    // and starts the move. Once m_moving is set the test no longer applies, so the point can also
    // return close to where it was pressed.
    if (!m_moving && moved.x() * moved.x() + moved.y() * moved.y() <= 15) return;
    m_moving = true;
    // Fetched again on every move, since the box is worked out from the points as they are now.
    // The pointer is made relative to m_area and held inside the box.
    const QRectF box = BoundingBox(m_points, m_dragged);
    const float x = float(int(std::clamp(double(at.x() - m_area.left()), box.left(), box.right())));
    const float y = float(int(std::clamp(double(at.y() - m_area.top()), box.top(), box.bottom())));
    // MovePoint answers an index, and the drag goes on with that one instead of the index it was
    // given.
    m_dragged = MovePoint(m_points, m_dragged, x, y);
    ShowCursorFor(m_dragged);
    update();
}

void CGamaCurveEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (Dragging() && event->button() == Qt::LeftButton) EndDrag();
}

void CGamaCurveEdit::keyPressEvent(QKeyEvent* event) {
    if (Dragging()) {
        // During a drag Escape ends the drag alone; passed on to QDialog it would close the
        // dialog.
        if (event->key() == Qt::Key_Escape) EndDrag();
        return;  // the drag takes every key
    }
    QDialog::keyPressEvent(event);
}

// The moves made so far stay.
void CGamaCurveEdit::EndDrag() {
    m_dragged = -1;
    m_moving = false;
    releaseMouse();
    releaseKeyboard();
}

}  // namespace lt::screensetup
