/*
 * Lets the user pick a resolution and writes it to the sending card's flash as one 256-byte block.
 * SetChosen and SetCurrentScreen both end in Write, which builds the block, runs the flash write
 * through RunCardWork and has the host's reports delivered to OnMessage. m_progress ties these
 * together: it is set just while a write runs, so it refuses a second write and tells OnMessage
 * whether a dialog is there to move.
 */
#include "ReslutionSetDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "CardWork.h"
#include "LibraryState.h"
#include "SCSimpleDlg.h"
#include "Zk4ScreenSetup.h"
#include "zk4common/MessageBus.h"
#include "zk4common/SCInfo.h"
#include "zk4controls/Localize.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {

namespace {
constexpr uint32_t kResolutionAddress = 0x70000;
}

CReslutionSetDlg::CReslutionSetDlg(QWidget* parent, QObject* owner, const SDviMeasures& dvi)
    : QWidget(parent), m_owner(owner) {
    const uint8_t cls = CardClassOf(CurrentSendingCard);
    m_sizes = ResolutionList(cls == 1 || cls == 2);
    auto* group = new QGroupBox(QStringLiteral(u"发送卡分辨率"), this);
    m_combo = new QComboBox(this);
    m_combo->setProperty(kControlIdProperty, int(kSizes));
    m_set = new QPushButton(QStringLiteral(u"设置"), this);
    m_set->setProperty(kControlIdProperty, int(kSet));
    m_current = new QPushButton(QStringLiteral(u"设置为当前显示器分辨率"), this);
    m_current->setProperty(kControlIdProperty, int(kCurrentScreen));
    auto* row = new QHBoxLayout(this);
    row->addWidget(group);
    row->addWidget(m_combo);
    row->addWidget(m_set);
    row->addWidget(m_current);
    LocalizeDialog(this, kResolutionPageId);

    // Taken after LocalizeDialog so that it holds the localized text. ShowScreenCaption appends
    // the size to this copy; appending to the button's own text would pile up one size per call.
    m_caption = m_current->text();
    ShowScreenCaption();
    // A width of 0 leaves the default selection. A current size missing from the list is appended
    // and selected, so the combo box can show what the card puts out now.
    if (dvi.width != 0) {
        const QSize now(dvi.width, dvi.height);
        auto it = std::find(m_sizes.begin(), m_sizes.end(), now);
        if (it == m_sizes.end()) it = m_sizes.insert(m_sizes.end(), now);
        m_selected = int(it - m_sizes.begin());
    }
    for (const QSize& s : m_sizes) m_combo->addItem(QString::asprintf("%dx%d", s.width(), s.height()));
    m_combo->setCurrentIndex(m_selected);
    // Connected after the filling, because the first item added to an empty combo box makes it
    // current and would reset m_selected to 0.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int i) { m_selected = i; });
    connect(m_set, &QPushButton::clicked, this, [this] { SetChosen(); });
    connect(m_current, &QPushButton::clicked, this, [this] { SetCurrentScreen(); });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CReslutionSetDlg::~CReslutionSetDlg() {
    MessageBus::Forget(this);
}

void CReslutionSetDlg::ShowScreenCaption() {
    int width = 0, height = 0;
    CMonitorManager().GetMainWH(width, height);
    m_current->setText(m_caption + QString::asprintf(" (%dx%d)", width, height));
}

void CReslutionSetDlg::SetChosen() {
    if (m_selected < 0 || m_selected >= int(m_sizes.size())) return;
    Write(m_sizes[size_t(m_selected)].width(), m_sizes[size_t(m_selected)].height());
    if (m_owner) MessageBus::Send(m_owner, kMsgRereadResolution, 0, 1);
}

void CReslutionSetDlg::SetCurrentScreen() {
    // Refreshes the caption first, so the button names the size that is about to be written even
    // if the screen changed since the page opened.
    ShowScreenCaption();
    int width = 0, height = 0;
    CMonitorManager().GetMainWH(width, height);
    Write(width, height);
    if (m_owner) MessageBus::Send(m_owner, kMsgRereadResolution, 0, 1);
}

HRESULT CReslutionSetDlg::Write(int width, int height) {
    if (m_progress) return E_FAIL;  // a write runs
    std::array<uint8_t, 256> block{};
    // A size the EDID cannot hold is refused before anything is written.
    if (LT_FAILED(ResolutionBlock(width, height, 60, block))) {
        TellKey("ScreenSetup_Send_Failed");
        return lt::E_PARAM;
    }
    m_progress = OpenCardProgress("ScreenSetup_Commen_SendCardSetPara", "ScreenSetup_Commen_Sending");
    if (!m_progress) return E_FAIL;
    // OnMessage builds each new fraction from the last one, so a new write has to start from 0.
    m_fraction = 0;
    m_set->setEnabled(false);
    IScreenSetupCallback* host = Entry().Callback();
    if (host) host->SetNotifyWindow(this);

    // Works on a copy, so the class, version and family tested below belong to one record.
    const SSCDetectBack card = CurrentSendingCard;
    const uint8_t cls = CardClassOf(card);
    const uint8_t major = card.bytes[SSCDetectBack::kVersionMajor],
                  minor = card.bytes[SSCDetectBack::kVersionMinor];
    const bool family3 = card.bytes[SSCDetectBack::kFamily] == kCardFamily3;
    IProgressDlg* progress = m_progress;
    HRESULT hr;
    // For family 3 in class 1 or 2, version 1.12 takes the 4 kB style, while 1.9 and 2.12 take the
    // plain write. Family 3 above class 3 is refused without touching the flash, but still passes
    // through the clean-up below.
    if (family3 && (cls == 1 || cls == 2) && major < 2 && minor >= 10)
        hr = RunCardWork([&] {
            return Zk4WriteSendingFlash4kBStyle(progress, kResolutionAddress, block.data(), 256, 0, 0);
        });
    else if (family3 && cls > 3)
        hr = lt::E_UNSUPPORT;
    else
        hr = RunCardWork([&] { return Zk4WriteSendingFlash(kResolutionAddress, block.data(), 256, 0, 0); });
    // The host's last reports are queued behind the write.
    QCoreApplication::processEvents();
    // Done only after the queued reports were handled, while m_progress still points to the open
    // dialog; once it is null, OnMessage answers a late report with -1.
    if (host) host->SetNotifyWindow(nullptr);
    CloseCardProgress(m_progress, hr);
    m_progress = nullptr;
    m_set->setEnabled(true);
    TellKey(LT_FAILED(hr) ? "ScreenSetup_Send_Failed" : "ScreenSetup_Succeess_Restart");
    return hr;
}

intptr_t CReslutionSetDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    if (message != kMsgSendingFlashProgress) return 0;
    if (!m_progress) return -1;
    m_fraction = FlashProgressAfter(m_fraction, wParam);
    m_progress->Progress(float(m_fraction), 1);
    return 0;
}

}  // namespace lt::screensetup
