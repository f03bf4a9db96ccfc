/*
 * Runs the wizard as a dialog holding one step page at a time above its buttons. Create copies the
 * receiver set and shows Step 1; OnNext and OnBack ask the page first, then pick the neighbouring
 * step, which ShowStep builds from the StepPages table. Pages write into the live set, so giving
 * up means copying the saved one back. A route state arriving by message decides whether Next is
 * enabled on Step 7 and whether closing asks first.
 */
#include "IntelligentSetting.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "Controls.h"
#include "ISShowSource.h"
#include "ReceiverTexts.h"
#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

// Built on first call, so rows can be added during static initialisation in any order, but they
// must be there before Create.
std::vector<SStepPageRow>& StepPages() {
    static std::vector<SStepPageRow> rows;
    return rows;
}

CIntelligentSetting::CIntelligentSetting(QWidget* parent) : QDialog(parent) {
    m_backButton = MakeControl<QPushButton>(this, kBackId, QStringLiteral("< 上一步"));
    m_nextButton = MakeControl<QPushButton>(this, kNextId, QStringLiteral("下一步 >"));
    m_cancelButton = MakeControl<QPushButton>(this, kCancelId, QStringLiteral("取消"));
    for (QPushButton* b : {m_backButton, m_nextButton, m_cancelButton}) {
        b->resize(75, 23);
        // Otherwise Enter in a page's field could press one of these buttons, as QDialog does with
        // auto-default ones.
        b->setAutoDefault(false);
    }
    connect(m_nextButton, &QPushButton::clicked, this, &CIntelligentSetting::OnNext);
    connect(m_backButton, &QPushButton::clicked, this, &CIntelligentSetting::OnBack);
    connect(m_cancelButton, &QPushButton::clicked, this, &CIntelligentSetting::OnCancel);
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CIntelligentSetting::~CIntelligentSetting() {
    // The listener captures this, so it goes before anything is torn down.
    lt::MessageBus::Forget(this);
    if (m_showing) {
        WizardShowSource().SetShowState(0);
        if (IScreenSetupCallback* host = Callback()) host->StopWizardShow();
    }
    // The blanking word goes back to what the set had when the wizard opened.
    if (m_general) m_general->SetLuminanceLevelDec(m_saved.GetParamGeneral()->GetLuminanceLevelDec());
    // Pages hold a pointer to m_values. Left to QWidget's destructor, the page would be deleted
    // after that member is gone.
    DestroyPage();
}

bool CIntelligentSetting::Create() {
    if (!m_general || !m_general->GetHWParamReceiver()) return false;
    WizardShowSource().SetFrameSize(m_frameWidth, m_frameHeight);
    m_savedModified = m_general->IsModified();
    {
        // The copy and the remembered route must be taken before ResetIS, which full mode uses to
        // clear the old answers.
        CZk4LockGuard hold(m_general);
        m_saved = *m_general->GetHWParamReceiver();
        m_values.RememberRoute(*m_general);
        if (IsFull()) {
            m_general->ResetIS();
            m_values.packet.bytes[SSmartSetPack::kSerialChip] = m_general->IsSerialChip();
        }
        ShowStep(1);
    }
    if (!m_page) return false;

    LocalizeDialog(this, kDialogId);
    WizardShowSource().SetShowState(1);
    // Set once the show is on, so the destructor does not stop a show that a failed Create did not
    // start.
    m_showing = true;
    if (IScreenSetupCallback* host = Callback()) host->StartWizardShow();
    LayoutForStep();
    m_general->SetModified(1);
    return true;
}

void CIntelligentSetting::ShowStep(int step) {
    DestroyPage();
    const int mode = m_quick ? SStepPageRow::kQuick : SStepPageRow::kFull;
    // The first matching row wins, so row order matters if a step has both a kEither row and one
    // for the mode.
    for (const SStepPageRow& row : StepPages()) {
        if (row.step != step || (row.mode != SStepPageRow::kEither && row.mode != mode)) continue;
        m_page = row.make(m_general, &m_values, this);
        break;
    }
    if (!m_page) return;
    m_page->move(0, 0);
    m_page->show();
}

void CIntelligentSetting::DestroyPage() {
    if (!m_page) return;
    CISStepBase* page = m_page;
    // Cleared before the delete, so a message arriving while the page is destroyed finds no page.
    m_page = nullptr;
    delete page;
}

// A negative result from the page keeps it open. The step number is read before ShowStep deletes
// the page.
void CIntelligentSetting::OnNext() {
    if (!m_page || m_page->OnWizardNext() < 0) return;
    const int step = m_page->GetStepNumber();
    m_page->StopTimer();
    int next = 0;
    if (step == 7) {
        DestroyPage();
        accept();
        return;
    }
    // Quick mode goes from 1 straight to 7. Full mode skips 3 for a chip without OE, going from 2
    // to 4; OnBack mirrors both.
    if (m_quick)
        next = step == 1 ? 7 : 0;
    else if (step == 2)
        next = m_general->IsChipHasOE() ? 3 : 4;
    else if (step >= 1 && step <= 6)
        next = step + 1;
    ShowStep(next);
    LayoutForStep();
}

void CIntelligentSetting::OnBack() {
    if (!m_page || m_page->OnWizardBack() < 0) return;
    const int step = m_page->GetStepNumber();
    if (step == 1) return;
    int previous = 0;
    if (m_quick)
        previous = step == 7 ? 1 : 0;
    else if (step == 4)
        previous = m_general->IsChipHasOE() ? 3 : 2;
    else if (step >= 2 && step <= 7)
        previous = step - 1;
    ShowStep(previous);
    LayoutForStep();
}

void CIntelligentSetting::RestoreSet() {
    CHWParamReceiver* set = m_general->GetHWParamReceiver();
    {
        CZk4LockGuard hold(set);
        *set = m_saved;
    }
    // Create marked the set as modified, so the earlier flag has to be put back separately.
    m_general->SetModified(m_savedModified);
}

void CIntelligentSetting::OnCancel() {
    if (Ask("IDS_SCREENSetup_IntellSet_BtnCancle", PromptIcon::kQuestion, kPromptYes | kPromptNo) !=
        kPromptYes)
        return;
    RestoreSet();
    m_values.packet.bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeOff;
    Zk4SendControlPack(m_values.packet.bytes.data(), SSmartSetPack::kSize, 255);
    reject();
}

void CIntelligentSetting::keyPressEvent(QKeyEvent* event) {
    // Escape asks as Cancel does: full mode has already cleared the set's
    // answers, and a silent Escape would keep that.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CIntelligentSetting::closeEvent(QCloseEvent* event) {
    // Qt must not close the window itself; the dialog ends through reject() below, or stays open
    // on Cancel.
    event->ignore();
    // With a route state set, closing asks nothing and keeps the changes. Otherwise Yes restores
    // the saved set and No leaves it as it is.
    if (!m_routeState) {
        const uint32_t answer = Ask("IDS_SCREENSetup_IntellSet_OnClose", PromptIcon::kQuestion,
                                    kPromptYes | kPromptNo | kPromptCancel);
        if (answer != kPromptYes && answer != kPromptNo) return;
        if (answer == kPromptYes) RestoreSet();
    }
    reject();
}

intptr_t CIntelligentSetting::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == kMsgLayout) {
        LayoutForStep();
    } else if (message == kMsgRouteState) {
        // Stored even without a Step 7 page: a message sent while the page is still being made
        // finds m_page null, and LayoutForStep applies the state afterwards.
        m_routeState = int(wParam);
        if (m_page && m_page->GetStepNumber() == 7) m_nextButton->setEnabled(wParam != 0);
        if (wParam && !lParam) Say(Text("IDS_SCREENSetup_IntellSet_IsSetState"), PromptIcon::kInformation);
    }
    return 0;
}

void CIntelligentSetting::LayoutForStep() {
    int step = m_page ? m_page->GetStepNumber() : 1;
    if (step < 1 || step > 7) step = 1;
    setWindowTitle(Format("IDS_SCREENSetup_IntellSet_ReSize_Title", {step}));
    if (!m_page) return;
    const int pageWidth = m_page->width(), pageHeight = m_page->height();
    const QSize frame = frameGeometry().size() - size();
    resize(pageWidth - frame.width(), pageHeight + 40);
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                       : QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect();
    if (area.isValid()) move(area.center() - QPoint(pageWidth / 2, (pageHeight + 40 + frame.height()) / 2));
    // The buttons sit in the 40 pixel strip below the page: for a width of 480 they start at 220,
    // 300 and 380.
    m_backButton->move(pageWidth - 260, pageHeight + 8);
    m_nextButton->move(pageWidth - 180, pageHeight + 8);
    m_cancelButton->move(pageWidth - 100, pageHeight + 8);
    m_backButton->setVisible(step != 1);
    m_nextButton->setText(Text(step == 7 ? "IDS_SCREENSetup_IntellSet_ReSize_Next2"
                                         : "IDS_SCREENSetup_IntellSet_ReSize_Next1"));
    m_nextButton->setEnabled(step != 7 || m_routeState != 0);
    m_page->raise();
}

}  // namespace lt::screensetup
