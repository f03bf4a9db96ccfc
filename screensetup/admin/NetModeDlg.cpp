#include "NetModeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cstring>

#include "CardWork.h"
#include "RcvCardText.h"
#include "SendCardModeDlg.h"
#include "Zk4ScreenSetup.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

// The capture library's device names; the engine strips it again.
constexpr char kDevicePrefix[] = "\\Device\\NPF_";
// The frame rates of choices 1 to 9 (choice 0 is the default, 25).
constexpr int kFrameRates[] = {15, 5, 1, 2, 3, 4, 8, 10, 20};

QString Format(const char* key, std::initializer_list<CLanguage::Arg> args) {
    return Entry().Language().Format(QString::fromLatin1(key), args);
}

void Warn(const QString& text) {
    if (IHostPrompter* p = GetHostPrompter()) p->Ask(QString(), text, PromptIcon::kWarning, kPromptOk);
}

}  // namespace

CNetModeDlg::CNetModeDlg(QWidget* parent) : QWidget(parent), m_config(Entry().Config()) {
    auto* group = WithId(new QGroupBox(tr("Network adapter sending"), this), kGroup);
    auto* rateLabel = WithId(new QLabel(tr("Frames per second"), this), kFrameRateLabel);
    m_frameRate = WithId(new QComboBox(this), kFrameRate);
    m_frameRateHelp = WithId(new QPushButton(tr("Frame rates"), this), kFrameRateHelp);
    m_fromComputer = WithId(new QRadioButton(tr("Parameters of the computer"), this), kFromComputer);
    m_fromCards = WithId(new QRadioButton(tr("Parameters of the receiving cards"), this), kFromCards);
    m_useAdapter = WithId(new QCheckBox(tr("Use the network adapter"), this), kUseAdapter);
    m_adapter = WithId(new QComboBox(this), kAdapter);
    m_findAdapter = WithId(new QPushButton(tr("Choose automatically"), this), kFindAdapter);
    m_detectCards = WithId(new QPushButton(tr("Detect receiving cards"), this), kDetectCards);
    m_results = WithId(new QListWidget(this), kResults);
    // Every control a direct child of the page: the texts are found by the
    // page's own control numbers.
    auto* grid = new QGridLayout(this);
    grid->addWidget(group, 0, 0, 1, 3);
    grid->addWidget(rateLabel, 1, 0);
    grid->addWidget(m_frameRate, 1, 1);
    grid->addWidget(m_frameRateHelp, 1, 2);
    grid->addWidget(m_fromComputer, 2, 0);
    grid->addWidget(m_fromCards, 2, 1);
    grid->addWidget(m_useAdapter, 3, 0);
    grid->addWidget(m_adapter, 3, 1);
    grid->addWidget(m_findAdapter, 3, 2);
    grid->addWidget(m_detectCards, 4, 2);
    grid->addWidget(m_results, 5, 0, 1, 3);
    LocalizeDialog(this, kNetModeDialogId);

    FillAdapterList();
    m_frameRate->addItem(GetLangString(QStringLiteral("IDD167_FPS0")));
    for (int fps : kFrameRates) m_frameRate->addItem(Format("ScreenSetup_NetModeDlg_Frame", {fps}));

    if (m_config) {
        const QString stored = m_config->GetNicName();
        if (stored.isEmpty() || stored == QLatin1String("Not found")) {
            const bool none = m_adapters.empty();
            m_config->SetNicNum(none ? -1 : 0);
            m_config->SetNicName(none ? QString() : m_adapters[0]->name);
            m_config->SetNicDesp(none ? QString() : m_adapters[0]->description);
        }
        m_useAdapter->setChecked(m_config->IsUseNetCard() != 0);
        if (m_config->GetNicNum() != -1) m_adapterIndex = m_config->GetNicNum();
        const int32_t choice = m_config->GetFpsSel();
        m_frameRateIndex = choice >= 0 && choice <= 9 ? choice : 0;
    }
    ShowParamSource();
    m_frameRate->setCurrentIndex(m_frameRateIndex);
    m_adapter->setCurrentIndex(m_adapterIndex < m_adapter->count() ? m_adapterIndex : -1);

    connect(m_frameRate, &QComboBox::currentIndexChanged, this, [this](int i) { OnFrameRateChosen(i); });
    connect(m_adapter, &QComboBox::currentIndexChanged, this, [this](int i) { OnAdapterChosen(i); });
    connect(m_useAdapter, &QCheckBox::clicked, this, [this](bool on) {
        if (IScreenSetupCallback* host = Entry().Callback()) host->SetUseNetCard(on ? 1 : 0);
    });
    connect(m_fromComputer, &QRadioButton::clicked, this, [this] {
        if (m_config) m_config->SetUseRcvParam(0);
    });
    connect(m_fromCards, &QRadioButton::clicked, this, [this] {
        if (m_config) m_config->SetUseRcvParam(1);
    });
    connect(m_frameRateHelp, &QPushButton::clicked, this, [this] { ShowFrameRateHelp(); });
    connect(m_detectCards, &QPushButton::clicked, this, [this] { DetectRcvCards(); });
    connect(m_findAdapter, &QPushButton::clicked, this, [this] { FindAdapter(); });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CNetModeDlg::~CNetModeDlg() {
    MessageBus::Forget(this);
    if (IScreenSetupCallback* host = Entry().Callback()) host->SetNotifyWindow(nullptr);
}

void CNetModeDlg::FillAdapterList() {
    int count = 0;
    if (LT_FAILED(Zk4GetNetAdapterCount(&count))) return;
    for (int i = 0; i < count; ++i) {
        char name[ZK4_ADAPTER_TEXT_BYTES] = {};
        char description[ZK4_ADAPTER_TEXT_BYTES] = {};
        if (LT_FAILED(Zk4GetNetAdapterInfo(i, name, sizeof name, description, sizeof description))) continue;
        auto nic = std::make_unique<SNIC>();
        nic->name = QString::fromLatin1(kDevicePrefix) + QString::fromLocal8Bit(name);
        nic->description = QString::fromLocal8Bit(description);
        m_adapter->addItem(nic->description);
        m_adapters.push_back(std::move(nic));
    }
    if (!m_adapters.empty()) m_adapterIndex = 0;
}

void CNetModeDlg::ShowParamSource() {
    const bool fromCards = m_config && m_config->IsUseRcvParam();
    m_fromCards->setChecked(fromCards);
    m_fromComputer->setChecked(!fromCards);
    IScreenSetupCallback* host = Entry().Callback();
    // Several screens each keep their own file: the source is not theirs to choose.
    const bool single = !host || host->GetScreenCount() < 2;
    m_fromComputer->setEnabled(single);
    m_fromCards->setEnabled(single);
}

void CNetModeDlg::OnFrameRateChosen(int index) {
    IHostPrompter* prompter = GetHostPrompter();
    const uint32_t answer =
        prompter ? prompter->Ask(Text("IDS_SCREENSETUP_MODIGYTITEL"), Text("IDS_SCREENSETUP_MODIFYPRGRATE"),
                                 PromptIcon::kQuestion, kPromptYes | kPromptNo)
                 : kPromptNone;
    if (answer != kPromptYes) {
        const QSignalBlocker quiet(m_frameRate);
        m_frameRate->setCurrentIndex(m_frameRateIndex);
        return;
    }
    m_frameRateIndex = index;
    if (IScreenSetupCallback* host = Entry().Callback()) host->SetFpsSel(index);
}

void CNetModeDlg::OnAdapterChosen(int index) {
    if (index < 0 || index >= int(m_adapters.size())) return;
    m_adapterIndex = index;
    m_results->clear();
    if (IScreenSetupCallback* host = Entry().Callback())
        host->SetNetAdapter(QString::number(index), m_adapters[size_t(index)]->name,
                            m_adapters[size_t(index)]->description);
}

void CNetModeDlg::ShowFrameRateHelp() {
    m_results->clear();
    for (const char* key :
         {"IDS_SCREENSETUP_ITEM1", "IDS_SCREENSETUP_ITEM2", "IDS_SCREENSETUP_ITEM3", "IDS_SCREENSETUP_ITEM4"})
        m_results->addItem(Text(key));
}

void CNetModeDlg::SetBusy(bool busy) {
    m_detectCards->setEnabled(!busy);
    m_findAdapter->setEnabled(!busy);
}

void CNetModeDlg::DetectRcvCards() {
    if (m_detecting) return;
    m_results->clear();
    if (!m_config || !m_config->IsUseNetCard()) {
        InsertLine(Text("IDS_OPENNIC_FIRST"));
        return;
    }
    QCoreApplication::processEvents();
    SetBusy(true);
    if (IScreenSetupCallback* host = Entry().Callback()) host->SetNotifyWindow(this);
    m_detecting = true;
    // The host queues every card's answer to this page meanwhile.
    RunCardWork([] {
        int count = 0;
        return HRESULT(Zk4Ctrl_DetectRcvCardEx(&count, 255));
    });
    SetBusy(false);
    m_detecting = false;
}

void CNetModeDlg::FindAdapter() {
    m_results->clear();
    QCoreApplication::processEvents();
    if (!m_config || !m_config->IsUseNetCard()) {
        InsertLine(Text("IDS_OPENNIC_FIRST"));
        return;
    }
    SetBusy(true);
    QStringList names, descriptions;
    for (const auto& nic : m_adapters) {
        names << nic->name;
        descriptions << nic->description;
    }
    int32_t found = -1;
    IScreenSetupCallback* host = Entry().Callback();
    const HRESULT hr = host ? host->FindNetAdapter(names, descriptions, &found) : E_FAIL;
    if (LT_FAILED(hr) || found < 0 || found >= int(m_adapters.size())) {
        InsertLine(Text("IDS_NONETCARD_CONNECT_RCV"));
    } else {
        m_adapterIndex = found;
        m_results->addItem(Text("IDS_DETECTED_NETCARD"));
        m_results->addItem(m_adapters[size_t(found)]->description);
        m_results->addItem(Text("IDS_NETCARD_CONNECT_RCV"));
        // The host has stored and started it already.
        const QSignalBlocker quiet(m_adapter);
        m_adapter->setCurrentIndex(found);
    }
    SetBusy(false);
}

intptr_t CNetModeDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kMsgRefreshPage:
            ShowParamSource();
            return 0;
        case kMsgRcvDetectAnswer:
            OnDetectResult(wParam, reinterpret_cast<const uint8_t*>(lParam));
            return 0;
        case kMsgAskBusy:
            return m_detecting ? -1 : 0;
        default:
            return 0;
    }
}

void CNetModeDlg::OnDetectResult(uintptr_t value, const uint8_t* data) {
    if (value >= kDetectFailed) {
        InsertLine(Text("IDS_VezodedOr4_HWSet_DetecteE"));
        return;
    }
    if (value >= kCardCountBase) {
        InsertLine(Format("IDS_VezodedOr4_HWSet_DetecteNum", {int(value & 0xFFFF)}));
        return;
    }
    uint8_t a[CRcvCardInfo::kAnswerBytes] = {};
    if (data) std::memcpy(a, data, sizeof a);
    IScreenSetupCallback* host = Entry().Callback();
    const CProductNameManager* names = host ? host->GetProductNameManager() : nullptr;
    InsertLine(Format("IDS_VezodedOr4_HWSet_DetecteOne", {int(value) + 1}) + QStringLiteral(" ") +
               DetectedCardText(a, names));
    // Warned once the line is in: the box's own loop may bring the next
    // answers, which belong above this one.
    const QString warning = UnsupportedCardWarning(CRcvCardInfo::CardTypeOf(a), names);
    if (!warning.isEmpty()) Warn(warning);
}

void CNetModeDlg::InsertLine(const QString& line) {
    m_results->insertItem(0, line);
}

}  // namespace lt::screensetup
