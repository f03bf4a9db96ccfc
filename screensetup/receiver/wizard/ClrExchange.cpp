/*
 * Puts a CISStep_IV page into a dialog of its own. Create has to run between construction and
 * exec: it makes and initialises the page and fits the window around it. Closing through accept or
 * Enter runs the page's OnWizardNext first. When the screen's first info byte is 1 there is no
 * page, m_page stays null and accept just closes.
 */
#include "ClrExchange.h"

#include <QKeyEvent>
#include <QStyle>

#include "ISSteps.h"
#include "ReceiverTexts.h"
#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup {

CClrExchange::CClrExchange(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : QDialog(parent),
      m_general(general),
      m_values(values),
      m_twoColour(general && general->GetScreenInfo().bytes[0] == 1) {
    setWindowTitle(QStringLiteral("颜色交换"));
    // The template's 325 x 153 dialog units.
    resize(488, 249);
}

// Deleting a child widget also takes it off its parent's list, so QDialog's destructor does not
// delete the page again.
CClrExchange::~CClrExchange() {
    delete m_page;
}

bool CClrExchange::Create() {
    if (!m_general || !m_values) return false;
    if (!m_twoColour) {
        m_page = new CISStep_IV(m_general, m_values, this);
        m_page->Initialise();
        m_page->move(0, 0);
        m_page->show();
    }
    LocalizeDialog(this, kDialogId);
    if (m_page) {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        resize(m_page->width() + 4, m_page->height() + caption + 10);
    }
    return true;
}

void CClrExchange::accept() {
    if (m_page) m_page->OnWizardNext();
    QDialog::accept();
}

// Enter is caught before QDialog sees it, as QDialog would click the default button instead of
// calling accept directly.
void CClrExchange::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lt::screensetup
