/*
 * Shows the blanking wave in a child widget and writes each change straight into the parameter
 * set. Mouse and key events go to a CBlankingPhase, DrawWave then has it paint the picture and
 * stores the shares it returns, and paintEvent copies the picture to the screen. The dialog around
 * it adds the polarity box and registers itself in the list of sub-dialogs under its control id.
 * Nothing is held back for a confirmation, so there is no way to cancel.
 */
#include "CloseTimeSetDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Controls.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup {

CCloseTimeWaveDlg::CCloseTimeWaveDlg(CHWParamRcvGeneral* general, QWidget* parent)
    : QWidget(parent), m_general(general) {
    setProperty(kControlIdProperty, 8191);
    // Arrow keys reach the widget only with the focus, and without mouse tracking no move events
    // would come while no button is down, so the hover cursor would not change.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

// Made at the first drawing, when the client size is known.
CBlankingPhase& CCloseTimeWaveDlg::Wave() {
    if (!m_phase)
        m_phase.emplace(size(), SBlankingShares{m_general->GetCloseStartTo4051EnablePercent(),
                                                m_general->Get4051DisableToCloseEndPercent(),
                                                m_general->Get4051EnableToLineSwitchPercent()});
    return *m_phase;
}

void CCloseTimeWaveDlg::DrawWave() {
    // Draw works on the phase's own state, so the lock is needed only for the three setters that
    // follow.
    const SBlankingShares shares =
        Wave().Draw(m_picture, [](const char* key) { return Text(QString::fromLatin1(key)); });
    // Drawing stores whole percents; only the operator's changes mark the set.
    {
        CZk4LockGuard hold(m_general);
        m_general->SetCloseStartTo4051EnablePercent(shares.start);
        m_general->Set4051DisableToCloseEndPercent(shares.end);
        m_general->Set4051EnableToLineSwitchPercent(shares.lineSwitch);
    }
    // When this runs from paintEvent it asks for one more paint, which finds a picture of the
    // right size and does not draw again.
    update();
}

void CCloseTimeWaveDlg::paintEvent(QPaintEvent*) {
    // A mouse press can create the phase before anything is painted. The size test covers that
    // case, as the picture is still empty then.
    if (!m_phase || m_picture.size() != size()) DrawWave();
    QPainter(this).drawImage(0, 0, m_picture);
}

void CCloseTimeWaveDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    setCursor(Qt::SizeHorCursor);
    const QPoint at = event->position().toPoint();
    Wave().Press(at.x(), at.y());
    update();
}

void CCloseTimeWaveDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    CBlankingPhase& wave = Wave();
    // With no button held, a move only chooses the cursor and leaves the set untouched.
    if (!wave.Pressed()) {
        setCursor(wave.HitTest(at.x(), at.y()) == CBlankingPhase::kNone ? Qt::ArrowCursor
                                                                        : Qt::SizeHorCursor);
        return;
    }
    wave.Move(at.x());
    // The new position must be drawn before repaint(), which shows m_picture as it stands; drawing
    // also stores the shares.
    DrawWave();
    repaint();
    m_general->SetModified(1);
}

void CCloseTimeWaveDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Wave().Release();
    setCursor(Qt::ArrowCursor);
}

void CCloseTimeWaveDlg::keyPressEvent(QKeyEvent* event) {
    m_general->SetModified(1);
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Arrow answers false when there is no target or no room, and the drawing and storing are
        // then left out.
        if (Wave().Arrow(event->key() == Qt::Key_Right)) DrawWave();
        return;
    }
    // The base class ignores the key, so it goes on to the dialog, where Escape closes it.
    QWidget::keyPressEvent(event);
}

CCloseTimeSetDlg::CCloseTimeSetDlg(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("消隐相位设置"));
    auto* frame = MakeControl<QFrame>(this, 1006);
    frame->setGeometry(10, 10, 520, 200);
    // The frame stays hidden and merely marks the place: the wave widget takes over its geometry
    // below.
    frame->hide();
    m_activeHigh = MakeControl<QCheckBox>(this, 9000, QStringLiteral("4051高有效"));
    m_activeHigh->move(10, 220);
    resize(540, 250);
    LocalizeDialog(this, 8190);
    // The box says active high while the set stores active low, hence the negation here and in the
    // handler. setChecked() does not emit clicked, so filling the box writes nothing back.
    m_activeHigh->setChecked(!general->Is4051LowValid());
    m_wave = new CCloseTimeWaveDlg(general, this);
    m_wave->setGeometry(frame->geometry());
    m_wave->show();
    // A changed polarity marks the set, so closing the settings dialog still
    // offers to save it.
    connect(m_activeHigh, &QCheckBox::clicked, this, [this](bool on) {
        const BOOL low = on ? 0 : 1;
        if (m_general->Is4051LowValid() == low) return;
        {
            CZk4LockGuard hold(m_general);
            m_general->SetIs4051LowValid(low);
        }
        m_general->SetModified(1);
    });
}

namespace {

void OpenCloseTimeSetDlg(QWidget* parent, CHWParamRcvGeneral* general) {
    CCloseTimeSetDlg dialog(general, parent);
    dialog.exec();
}

// The comma expression lets push_back run while the program's static objects are set up; the bool
// merely carries it.
[[maybe_unused]] const bool g_registered = (SubDialogs().push_back({9061, -1, &OpenCloseTimeSetDlg}), true);

}  // namespace
}  // namespace lt::screensetup
