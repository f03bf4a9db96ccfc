/*
 * Gives the wizard's pages their shared behaviour: construction embeds the page and starts its
 * timer, each timeout runs the page's OnTick through Tick, and SendSmartSetPack sends the one
 * packet the pages have in common.
 */
#include "ISStepBase.h"

#include <QKeyEvent>

#include "LibraryState.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

void CISStepsInitValues::RememberRoute(const CHWParamRcvGeneral& general) {
    routeModule = general.GetModuleInfo();
    routeScan = general.GetScanMode();
    routeVertical = general.IsVerticalRoutine();
    // A position for which the set has no entry keeps what was remembered before.
    for (int i = 0; i < int(routeSequence.size()); ++i)
        if (const SPixelSequence* entry = general.GetPixelSequence(i)) routeSequence[size_t(i)] = *entry;
}

CISStepBase::CISStepBase(int dialogId, int stepNumber, CHWParamRcvGeneral* general,
                         CISStepsInitValues* values, QWidget* parent)
    : QDialog(parent), m_general(general), m_values(values), m_dialogId(dialogId), m_stepNumber(stepNumber) {
    // Takes away QDialog's window flag, so the page sits inside its parent instead of opening as a
    // window.
    setWindowFlags(Qt::Widget);
    m_timer.setInterval(ScaledWait(1000));
    connect(&m_timer, &QTimer::timeout, this, &CISStepBase::Tick);
    m_timer.start();
}

void CISStepBase::SendSmartSetPack() {
    Packet().PrepareSerialPosition();
    Zk4SendControlPack(Packet().bytes.data(), SSmartSetPack::kSize, 255);
}

void CISStepBase::Tick() {
    // The counter moves afterwards, so OnTick sees 0 on the first tick.
    OnTick();
    ++m_ticks;
}

void CISStepBase::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace lt::screensetup
