#include "RcvSettingTab3.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <cstring>
#include <thread>

#include "CardWork.h"
#include "LibraryState.h"
#include "Openers.h"
#include "Zk4ScreenSetup.h"
#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4controls/Localize.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

// 1531 values from here on are count and failure notices, not cards.
constexpr uintptr_t kCardCountBase = 0x10000;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

void Pause(int ms) {
    const int scaled = ScaledWait(ms);
    if (scaled > 0) std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}

// The bar from one fraction to another in steps of the given pause.
void Run(IProgressDlg* progress, float from, float to, int steps, int pauseMs) {
    for (int i = 0; i < steps; ++i) {
        if (progress) progress->Progress(from + (to - from) * float(i) / float(steps - 1), 1);
        Pause(pauseMs);
    }
}

const QString& NotAllIjx6() {
    static const QString text =
        U("探测到的接收卡不全是iJx6卡，不可以读取程序信息，请确认级联后的所有卡都是iJx6卡!");
    return text;
}

}  // namespace

CRcvSettingTab3::CRcvSettingTab3(QWidget* parent, PortMenu menu) : QDialog(parent), m_menu(std::move(menu)) {
    auto* grid = new QGridLayout(this);
    int line = 0;
    const auto row = [&](const char* label, QWidget* w) {
        grid->addWidget(new QLabel(U(label), this), line, 0);
        grid->addWidget(w, line++, 1, 1, 2);
    };
    m_inUse = WithId(new QLineEdit(this), kInUse);
    m_inUse->setEnabled(false);
    row("正在使用的程序", m_inUse);
    m_viewSet = WithId(new QComboBox(this), kViewSet);
    row("选择程序信息查看", m_viewSet);
    const struct {
        int id;
        const char* label;
        QString SProgramSetFields::*text;
        int limit;
    } fields[] = {
        {kType, "FPGA程序类型", &SProgramSetFields::type, 0},
        {1003, "FPGA程序主版本号", &SProgramSetFields::major, 0},
        {1004, "FPGA程序次版本号", &SProgramSetFields::minor, 0},
        {1005, "编译号", &SProgramSetFields::build, 0},
        {1015, "版本类型", &SProgramSetFields::release, 0},
        {1020, "是否定制", &SProgramSetFields::custom, 0},
        {1017, "定制客户名称", &SProgramSetFields::customer, 0},
        {1021, "定制客户产品名称", &SProgramSetFields::product, 0},
        {1009, "编译人员", &SProgramSetFields::compiledBy, 7},
        {1011, "编译日期", &SProgramSetFields::compileDate, 15},
        {1010, "发布人员", &SProgramSetFields::releasedBy, 7},
        {1013, "发布日期", &SProgramSetFields::releaseDate, 15},
        {1016, "产品描述", &SProgramSetFields::description, 127},
    };
    for (const auto& f : fields) {
        auto* edit = WithId(new QLineEdit(this), f.id);
        edit->setEnabled(false);
        if (f.limit) edit->setMaxLength(f.limit);
        row(f.label, edit);
        m_fields.push_back(SField{f.id, f.text, edit});
    }
    QPalette red;
    red.setColor(QPalette::Text, Qt::red);
    red.setColor(QPalette::WindowText, Qt::red);
    Edit(1017)->setPalette(red);
    m_note = WithId(new QLabel(this), kNote);
    m_note->setPalette(red);
    grid->addWidget(m_note, line++, 0, 1, 3);

    const auto button = [&](int id, const char* text, int column) {
        auto* b = WithId(new QPushButton(U(text), this), id);
        b->setAutoDefault(false);
        grid->addWidget(b, line, column);
        return b;
    };
    m_readNumber = WithId(new QLineEdit(QStringLiteral("1"), this), kReadNumber);
    m_readNumber->setValidator(new QIntValidator(m_readNumber));
    auto* readFirst = button(kReadFirst, "从第1张卡读取", 0);
    auto* readChosen = button(kReadChosen, "从指定卡读取", 1);
    grid->addWidget(m_readNumber, line++, 2);
    m_switchTo = WithId(new QComboBox(this), kSwitchTo);
    row("切换至", m_switchTo);
    m_switchNumber = WithId(new QLineEdit(QStringLiteral("1"), this), kSwitchNumber);
    m_switchNumber->setValidator(new QIntValidator(m_switchNumber));
    auto* switchAll = button(kSwitchAll, "切换所有卡程序", 0);
    auto* switchChosen = button(kSwitchChosen, "切换指定卡程序", 1);
    grid->addWidget(m_switchNumber, line++, 2);

    for (int s = 0; s < kProgramSetCount; ++s) {
        m_switchTo->addItem(ProgramSetName(s));
        m_viewSet->addItem(ProgramSetName(s));
    }
    m_switchTo->setCurrentIndex(0);
    m_viewSet->setCurrentIndex(-1);
    connect(readFirst, &QPushButton::clicked, this, [this] { OnReadFirst(); });
    connect(readChosen, &QPushButton::clicked, this, [this] { OnReadChosen(); });
    connect(switchAll, &QPushButton::clicked, this, [this] { OnSwitchAll(); });
    connect(switchChosen, &QPushButton::clicked, this, [this] { OnSwitchChosen(); });
    connect(m_viewSet, &QComboBox::activated, this, [this](int set) { OnViewSet(set); });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CRcvSettingTab3::~CRcvSettingTab3() {
    MessageBus::Forget(this);
    // Answers of a later detection must not reach a dialog that is gone.
    if (IScreenSetupCallback* host = Entry().Callback()) host->SetNotifyWindow(nullptr);
}

QLineEdit* CRcvSettingTab3::Edit(int id) const {
    for (const SField& f : m_fields)
        if (f.id == id) return f.edit;
    return id == kInUse          ? m_inUse
           : id == kReadNumber   ? m_readNumber
           : id == kSwitchNumber ? m_switchNumber
                                 : nullptr;
}

QPushButton* CRcvSettingTab3::Button(int id) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property(kControlIdProperty).toInt() == id) return b;
    return nullptr;
}

QComboBox* CRcvSettingTab3::Combo(int id) const {
    return id == kSwitchTo ? m_switchTo : id == kViewSet ? m_viewSet : nullptr;
}

intptr_t CRcvSettingTab3::OnMessage(uint32_t message, uintptr_t value, intptr_t data) {
    if (message != kMsgRcvDetectAnswer || !data || value >= kCardCountBase) return 0;
    DetectAnswer answer;
    std::memcpy(answer.data(), reinterpret_cast<const void*>(data), answer.size());
    m_answers.push_back(answer);
    return 0;
}

bool CRcvSettingTab3::ChoosePort(QPushButton* button, bool read, int& detectPort, int& flashPort) {
    CZk4Config* config = Entry().Config();
    if (!config || !config->IsUseSendCard()) {
        detectPort = 255;
        flashPort = 0;
        return true;
    }
    const int ports = PortsPerSendingCard(CurrentSendingCard) == 4 ? 4 : 2;
    int chosen = -1;
    if (m_menu) {
        chosen = m_menu(button, read, ports);
    } else {
        QMenu menu(this);
        const char* const readKeys[] = {"IDM_READBACK_FROM_NETPORT1", "IDM_READBACK_FROM_NETPORT2",
                                        "IDM_READBACK_FROM_NETPORT3", "IDM_READBACK_FROM_NETPORT4"};
        const char* const sendKeys[] = {"IDM_SENTBYNET1", "IDM_SENTBYNET2", "IDM_SENTBYNET3",
                                        "IDM_SENTBYNET4"};
        for (int p = 0; p < ports; ++p)
            menu.addAction(GetLangString(QString::fromLatin1(read ? readKeys[p] : sendKeys[p])))->setData(p);
        QAction* a = menu.exec(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
        if (a) chosen = a->data().toInt();
    }
    if (chosen < 0 || chosen >= ports) return false;
    detectPort = flashPort = chosen;
    return true;
}

IProgressDlg* CRcvSettingTab3::OpenProgress(const QString& text) {
    IProgressDlg* dlg = nullptr;
    if (LT_FAILED(CreateProcessDlg(&dlg, qobject_cast<QWidget*>(MessageBus::MainWindow()))) || !dlg)
        return nullptr;
    dlg->SetInfoText(text);
    dlg->Begin();
    return dlg;
}

void CRcvSettingTab3::CloseProgress(IProgressDlg* dlg) {
    if (!dlg) return;
    dlg->End(0);
    DestroyProcessDlg(dlg);
}

void CRcvSettingTab3::Detect(IProgressDlg* progress, int detectPort, bool secondHalf) {
    m_answers.clear();
    m_detected = 0;
    if (IScreenSetupCallback* host = Entry().Callback()) host->SetNotifyWindow(this);
    int detected = 0;
    RunCardWork([&] {
        Run(progress, 0.0f, 0.5f, 101, 10);
        // Card by card: the engine's own run ends after an iJx6 card.
        for (int i = 0; i < kMaxCardNumber; ++i) {
            int count = 0;
            Zk4Ctrl_DetectRcvCardEx3(&count, detectPort, i, 1);
            if (count <= 0) break;
            ++detected;
        }
        if (secondHalf) Run(progress, 0.5f, 1.0f, 101, 10);
        return S_OK;
    });
    m_detected = detected;
}

void CRcvSettingTab3::EndAction() {
    m_answers.clear();
    m_detected = 0;
    m_busy = false;
}

bool CRcvSettingTab3::CheckNumber(QLineEdit* edit, int& number) {
    bool ok = false;
    number = edit->text().toInt(&ok);
    if (ok && number >= 1 && number <= kMaxCardNumber) return true;
    Tell(U("您只能输入1~2048之间的值，请重新输入！"));
    edit->setFocus();
    return false;
}

void CRcvSettingTab3::ShowFields(const SProgramSetFields& fields) {
    for (const SField& f : m_fields) f.edit->setText(fields.*(f.text));
}

void CRcvSettingTab3::ClearFields() {
    ShowFields(SProgramSetFields{});
}

void CRcvSettingTab3::OnReadFirst() {
    if (m_busy) return;
    int detectPort = 255, flashPort = 0;
    if (!ChoosePort(Button(kReadFirst), true, detectPort, flashPort)) return;
    m_busy = true;
    m_note->clear();
    IProgressDlg* progress = OpenProgress(U("正在进行读取，请稍后······"));
    Detect(progress, detectPort, true);
    ReadCard(0, flashPort);
    CloseProgress(progress);
    EndAction();
}

void CRcvSettingTab3::OnReadChosen() {
    if (m_busy) return;
    int detectPort = 255, flashPort = 0;
    if (!ChoosePort(Button(kReadChosen), true, detectPort, flashPort)) return;
    m_busy = true;
    m_note->clear();
    IProgressDlg* progress = OpenProgress(U("正在进行读取，请稍后······"));
    Detect(progress, detectPort, true);
    int number = 0;
    if (!CheckNumber(m_readNumber, number)) {
        CloseProgress(progress);
        return EndAction();
    }
    ReadCard(number - 1, flashPort);
    CloseProgress(progress);
    EndAction();
}

void CRcvSettingTab3::ReadCard(int card, int flashPort) {
    if (m_detected == 0 || m_answers.empty()) {
        m_inUse->clear();
        ClearFields();
        m_viewSet->setCurrentIndex(-1);
        Tell(U("没有探测到接收卡"));
        return;
    }
    if (m_detected < card + 1 || int(m_answers.size()) < card + 1) {
        Tell(U("总共探测到%1张卡，您输入的卡号超出了范围!").arg(m_detected));
        return;
    }
    if (!AllIjx6(m_answers)) {
        m_inUse->clear();
        ClearFields();
        Tell(NotAllIjx6());
        return;
    }
    const int set = SetInUse(m_answers[size_t(card)]);
    m_inUse->setText(U("正在使用第%1套程序").arg(set + 1));
    m_lastCard = card;
    m_lastFlashPort = flashPort;
    std::vector<uint8_t> record;
    bool read = false;
    RunCardWork([&] {
        read = ReadProgramSetRecord(card, flashPort, set, record);
        return S_OK;
    });
    SProgramSetFields fields;
    if (!read) {
        ClearFields();
        m_viewSet->setCurrentIndex(-1);
        Tell(U("读取程序信息失败！"));
    } else if (ParseProgramSetRecord(record.data(), record.size(), fields)) {
        ShowFields(fields);
        if (set >= 0) m_viewSet->setCurrentIndex(set);
    } else {
        m_viewSet->setCurrentIndex(-1);
        Tell(U("无效程序版本！"));
        ClearFields();
    }
}

void CRcvSettingTab3::OnViewSet(int set) {
    if (m_busy) return;
    m_busy = true;
    IProgressDlg* progress = OpenProgress(U("正在进行读取信息操作，请耐心等候......"));
    const int card = m_lastCard, port = m_lastFlashPort;
    std::vector<uint8_t> record;
    bool read = false;
    RunCardWork([&] {
        Run(progress, 0.0f, 0.6f, 100, 10);
        if (card >= 0) read = ReadProgramSetRecord(card, port, set, record);
        Run(progress, 0.6f, 1.0f, 100, 10);
        return S_OK;
    });
    CloseProgress(progress);
    SProgramSetFields fields;
    if (read && ParseProgramSetRecord(record.data(), record.size(), fields)) {
        m_note->clear();
        ShowFields(fields);
    } else {
        m_note->setText(U("无信息查询"));
        ClearFields();
    }
    m_note->show();
    m_busy = false;
}

void CRcvSettingTab3::OnSwitchAll() {
    if (m_busy) return;
    int detectPort = 255, flashPort = 0;
    if (!ChoosePort(Button(kSwitchAll), false, detectPort, flashPort)) return;
    m_busy = true;
    IProgressDlg* progress = OpenProgress(U("正在探测接收卡···"));
    Detect(progress, detectPort, false);
    CloseProgress(progress);
    if (m_detected == 0 || m_answers.empty()) {
        Tell(U("没有探测到接收卡！"));
        return EndAction();
    }
    const SSwitchPlan plan = PlanSwitchAll(m_answers, m_switchTo->currentIndex());
    switch (plan.kind) {
        case SSwitchPlan::kNoCards:
            Tell(U("没有探测到接收卡！"));
            break;
        case SSwitchPlan::kNotAllIjx6:
            Tell(NotAllIjx6());
            break;
        case SSwitchPlan::kNoneStore:
            Tell(U("探测到的所有iJx6卡中都不包含此套程序，无法切换！"));
            break;
        case SSwitchPlan::kAll:
            for (int card : plan.all) SwitchCard(card, flashPort, true);
            break;
        case SSwitchPlan::kSomeAsk: {
            IHostPrompter* p = GetHostPrompter();
            const uint32_t answer = p ? p->Ask(QString(), U("部分iJx6接收卡中不存在该套程序，是否继续切换？"),
                                               PromptIcon::kQuestion, kPromptOk | kPromptCancel)
                                      : kPromptNone;
            if (answer == kPromptOk)
                for (int card : plan.owners) SwitchCard(card, flashPort, true);
            break;
        }
    }
    EndAction();
}

void CRcvSettingTab3::OnSwitchChosen() {
    if (m_busy) return;
    int detectPort = 255, flashPort = 0;
    if (!ChoosePort(Button(kSwitchChosen), false, detectPort, flashPort)) return;
    m_busy = true;
    IProgressDlg* progress = OpenProgress(U("正在探测接收卡···"));
    Detect(progress, detectPort, true);
    if (progress) progress->SetInfoText(U("正在切换程序···"));
    CloseProgress(progress);
    int n = 0;
    if (!CheckNumber(m_switchNumber, n)) return EndAction();
    if (m_detected == 0 || m_answers.empty())
        Tell(U("没有探测到接收卡！"));
    else if (m_detected < n || int(m_answers.size()) < n)
        Tell(U("总共探测到%1张卡，您输入的卡号超出了范围!").arg(m_detected));
    else if (!AllIjx6(m_answers))
        Tell(NotAllIjx6());
    else if (!StoresSet(m_answers[size_t(n - 1)], m_switchTo->currentIndex()))
        Tell(U("这张卡中没有该套程序，不可以切换程序！"));
    else
        SwitchCard(n - 1, flashPort, false);
    EndAction();
}

void CRcvSettingTab3::SwitchCard(int card, int flashPort, bool ofAll) {
    IProgressDlg* progress = OpenProgress(U("正在切换第%1张卡程序").arg(card + 1));
    const int set = m_switchTo->currentIndex();
    if (set < 0 || set >= kProgramSetCount) {
        CloseProgress(progress);
        Tell(U("未选择程序，请选择！"));
        return;
    }
    SwitchResult result = SwitchResult::kSwitched;
    RunCardWork([&] {
        Run(progress, 0.0f, 0.5f, 101, 10);
        result = WriteSelector(flashPort, card, set, [progress] { Run(progress, 0.5f, 1.0f, 101, 60); });
        if (result != SwitchResult::kEraseFailed) Pause(1000);
        return S_OK;
    });
    CloseProgress(progress);
    if (result == SwitchResult::kEraseFailed)
        Tell(U("擦除不成功！"));
    else if (result == SwitchResult::kWriteFailed)
        Tell(U("切换不成功！"));
    else if (ofAll && card + 1 == m_detected)
        Tell(U("切换成功,所有卡都已经切换完成!"));
    else
        Tell(U("切换成功！"));
}

void OpenRcvProgramSwitch() {
    CRcvSettingTab3 dialog;
    dialog.exec();
}

namespace {
[[maybe_unused]] const bool g_registered = (Openers().rcvProgramSwitch = &OpenRcvProgramSwitch, true);
}  // namespace

}  // namespace lt::screensetup
