/*
 * Holds what the recording dialogs have in common: shared controls, operator questions, the
 * writer's lifetime and the dispatch of storage messages to virtual handlers. A subclass calls
 * MakeSharedControls, places the controls with LayOutShared and then calls InitShared, which fills
 * them and sets the idle state. For a send it uses the questions as gates, and MakeWriter then
 * replaces any earlier writer. Results come back over the message bus, not as return values.
 */
#include "RecorderBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "LibraryState.h"
#include "Messages.h"
#include "zk4common/Language.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4controls/Localize.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::storage {

CRecorderBase::CRecorderBase(int dialogId, IZk4StorageCallbacker* callback, CScrnInfo* screen,
                             QWidget* parent)
    : QDialog(parent), m_dialogId(dialogId), m_callback(callback), m_screen(screen) {
    m_capacity = screen->CalMaxPicCount();
    // For the end message a nonzero w means that pages were dropped; for progress w is the number
    // passed on. Messages not known here go to OnOtherMessage.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t w, intptr_t) {
        if (message == kMsgStorageSendOver)
            OnSendOver(w != 0);
        else if (message == kMsgStorageProgress)
            OnProgressMessage(int(w));
        else if (message == kMsgStorageBeginFailed)
            OnBeginFailedMessage();
        else
            OnOtherMessage(message);
        return intptr_t(0);
    });
}

CRecorderBase::~CRecorderBase() {
    // The listener captured this, so it must be removed before the object is gone.
    MessageBus::Forget(this);
}

QString CRecorderBase::Text(const char* key) {
    return Language().GetString(QString::fromLatin1(key));
}

void CRecorderBase::MakeSharedControls(int sendId, int stopId, int progressId) {
    m_netBox = Numbered(new QCheckBox(QStringLiteral("Send through the network card"), this), 5029);
    m_speedLabel = Numbered(new QLabel(QStringLiteral("Speed"), this), 5039);
    m_speed = Numbered(new QComboBox(this), 5031);
    m_speedLabel->hide();
    m_speed->hide();
    m_send = Numbered(new QPushButton(QStringLiteral("Send"), this), sendId);
    m_stop = Numbered(new QPushButton(QStringLiteral("Stop"), this), stopId);
    m_progress = Numbered(new QProgressBar(this), progressId);
    // clicked fires for the operator's clicks but not for setChecked, so InitShared and
    // EnsureNetCard can set the box without calling SetUseNetCard through it.
    connect(m_netBox, &QCheckBox::clicked, this, [this](bool on) { m_callback->SetUseNetCard(on ? 1 : 0); });
    connect(m_speed, &QComboBox::currentIndexChanged, this, [](int index) {
        // The index is -1 when nothing is selected; that is not stored as a speed.
        if (index >= 0) SpeedIndex() = index;
    });
}

void CRecorderBase::LayOutShared(QGridLayout* grid, int row) {
    grid->addWidget(m_netBox, row, 0, 1, 3);
    grid->addWidget(m_speedLabel, row + 1, 0);
    grid->addWidget(m_speed, row + 1, 1, 1, 2);
    grid->addWidget(m_progress, row + 2, 0, 1, 3);
    grid->addWidget(m_send, row + 3, 1);
    grid->addWidget(m_stop, row + 3, 2);
}

void CRecorderBase::InitShared(bool netBoxChecked) {
    LocalizeDialog(this, m_dialogId, Language(), QStringLiteral("ScreenSetup_"));
    m_callback->SetRecordWnd(this);
    m_netBox->setChecked(netBoxChecked);
    // Adding the first entry makes it current. Unblocked, that would store 0 in SpeedIndex and
    // lose a saved choice of, say, 3 before it is read back below.
    const QSignalBlocker quiet(m_speed);
    for (int i = 1; i <= 5; ++i)
        m_speed->addItem(Text(("ZK4STORAGE_COMMEN_SPEED" + std::to_string(i)).c_str()));
    m_speed->setCurrentIndex(SpeedIndex().load());
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    SetButtonsIdle();
}

void CRecorderBase::Message(const char* key, PromptIcon icon) {
    // Without a host prompter the message is dropped silently.
    if (IHostPrompter* prompter = GetHostPrompter()) prompter->Ask(windowTitle(), Text(key), icon, kPromptOk);
}

// An absent prompter counts as No, so an erase is never agreed to without an answer.
bool CRecorderBase::AskYes(const char* key) {
    IHostPrompter* prompter = GetHostPrompter();
    return prompter && prompter->Ask(windowTitle(), Text(key), PromptIcon::kQuestion,
                                     kPromptYes | kPromptNo) == kPromptYes;
}

bool CRecorderBase::EnsureNetCard(int runningMask) {
    // Zero means running. If it is not, the operator may have it switched on, and the second
    // check, not the request, decides the result.
    if (Zk4IsSenderRunning(runningMask) == 0) return true;
    if (!AskYes("ZK4STORAGE_COMMEN_NetSendNoOpen")) return false;
    m_callback->SetUseNetCard(1);
    m_netBox->setChecked(true);
    if (Zk4IsSenderRunning(runningMask) == 0) return true;
    Message("ZK4STORAGE_COMMEN_NICNoOpen");
    return false;
}

bool CRecorderBase::WithinCapacity(uint64_t count) {
    // Strictly below the capacity: with 500, a count of 499 fits and 500 is refused.
    if (count < m_capacity) return true;
    Message("ZK4STORAGE_PROG_TOOlONG_TIP", PromptIcon::kInformation);
    return false;
}

bool CRecorderBase::MakeWriter(int32_t right, int32_t down) {
    SetProgress(0);
    // The old writer is released before the new one is created, so this dialog does not hold two
    // at once.
    ReleaseWriter();
    return LT_SUCCEEDED(
        CreateStorageWriter(m_screen, this, right, down, m_callback->GetRecordFlag(), m_writer.Put()));
}

void CRecorderBase::SetButtonsRecording() {
    m_send->setEnabled(false);
    m_netBox->setEnabled(false);
    m_stop->setEnabled(true);
}

void CRecorderBase::SetButtonsIdle() {
    // Sending is offered only while the callback reports receiving cards; this is asked again each
    // time the dialog goes idle.
    m_send->setEnabled(m_callback->HasRcvCards() != 0);
    m_stop->setEnabled(false);
    m_netBox->setEnabled(true);
}

void CRecorderBase::SetProgress(int percent) {
    m_progress->setValue(percent);
}

void CRecorderBase::reject() {
    // Both must hold: a dialog that does not override RefusesCloseWhileRecording closes even with
    // a writer present.
    if (RefusesCloseWhileRecording() && HasWriter()) {
        if (IHostPrompter* prompter = GetHostPrompter())
            prompter->Ask(windowTitle(), Text("ZK4STORAGE_COMMEN_SendNotOver"), PromptIcon::kInformation,
                          kPromptYes | kPromptNo);
        return;
    }
    QDialog::reject();
}

}  // namespace lt::storage
