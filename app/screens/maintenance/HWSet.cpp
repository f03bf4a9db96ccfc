#include "ltapp/maintenance/HWSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>

#include "lt/endian.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/FlashOPTest.h"
#include "ltapp/maintenance/Prompts.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ProductName.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance {
namespace {

constexpr size_t kRecordBytes = 114;

QString Text(const char* key) {
    return ui::LoadLangString(QString::fromLatin1(key));
}

// The models the dialog warns of, and those whose line gets chips and counters.
bool IsOldModel(uint8_t model) {
    switch (model) {
        case 1:
        case 2:
        case 3:
        case 8:
        case 0x88:
        case 16:
        case 0x90:
            return true;
        default:
            return false;
    }
}

bool IsDetailedModel(uint8_t model) {
    return model != 1 && model != 2 && model != 3 && zk4::IsReceivingCardKind(model);
}

}  // namespace

QString DetectionLine(const uint8_t* r, size_t n, uint32_t index, const CProductNameManager* names,
                      uint8_t* model) {
    if (model) *model = 0;
    // Nothing is read past a short record.
    if (!r || n < kRecordBytes) return Text("IDS_VezodedOr4_HWSet_DetecteE");
    const uint8_t code = output::RcvCardModelCode(r);
    if (model) *model = code;
    QString line = FormatText(Text("IDS_VezodedOr4_HWSet_DetecteOne") + QLatin1Char(' '), {int(index) + 1});
    if (names)
        line += names->GetProductFullName(code, r[2], r[3], lt::ReadBE16(r + 27), r[29], r[109], r[110], 1);
    if (!IsDetailedModel(code)) return line;
    const QString chips = CHWParamRcvGeneral::GetRecordChipNames(r + 30);
    if (!chips.isEmpty()) line += QStringLiteral(" (") + chips + QLatin1Char(')');
    const double packets = double(lt::ReadBE32(r + 38)) * 256.0;
    const double errors = double(lt::ReadBE32(r + 42));
    const uint32_t ms = lt::ReadBE32(r + 46);
    const double rate = packets > 0.5 ? errors * 1000000.0 / packets : 0.0;
    line += FormatKey(
        QStringLiteral("IDS_VezodedOr4_HWSet_PackTime_Info"),
        {int(ms / 3600000u), int((ms / 60000u) % 60u), int((ms / 1000u) % 60u), packets, errors, rate});
    return line;
}

CHWSet::CHWSet(CZk4Config& config, const CProductNameManager* names, QWidget* parent)
    : QDialog(parent),
      m_config(config),
      m_names(names),
      m_list(new QListWidget(this)),
      m_portCombo(new QComboBox(this)),
      m_portLabel(new QLabel(this)) {
    ui::SetControlId(m_list, kResultList);
    ui::SetControlId(m_portCombo, kPortCombo);
    ui::SetControlId(m_portLabel, 1851);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 1, 4);
    // Every button's operation; the stop button only sets the flag and the
    // flash test opens its own dialog.
    const std::pair<int, std::function<void()>> operations[] = {
        {kDetectAll, [this] { DetectAll(); }},
        {kDetectOne, [this] { DetectOne(); }},
        {kClearCounters, [this] { ClearCounters(); }},
        {kReadParamsFirst, [this] { ReadParams(false); }},
        {kReadParamsGiven, [this] { ReadParams(true); }},
        {kUpgradeAll, [this] { UpgradeReceiving(true); }},
        {kUpgradeOne, [this] { UpgradeReceiving(false); }},
        {kStop, nullptr},
        {kReadProgramFirst, [this] { ReadProgram(false); }},
        {kReadProgramGiven, [this] { ReadProgram(true); }},
        {kProgramSwitch, [this] { ProgramSwitch(); }},
        {kSendingReadBack, [this] { SendingReadBack(); }},
        {kSendingUpgrade, [this] { SendingUpgrade(); }},
        {kPortSelfCheck, [this] { PortSelfCheck(); }},
        {kFlashTest, nullptr},
    };
    int cell = 4;
    for (const auto& [id, run] : operations) {
        auto* b = new QPushButton(this);
        ui::SetControlId(b, id);
        grid->addWidget(b, cell / 4, cell % 4);
        ++cell;
        m_buttons.push_back(b);
        if (id == kStop)
            connect(b, &QPushButton::clicked, this, [this] { m_stop = true; });
        else if (id == kFlashTest)
            connect(b, &QPushButton::clicked, this, [this] { CFlashOPTest(this).exec(); });
        else if (run)
            connect(b, &QPushButton::clicked, this, [this, run = run] { Run(run); });
    }
    grid->addWidget(m_portLabel, cell / 4 + 1, 0);
    grid->addWidget(m_portCombo, cell / 4 + 1, 1);
    // Hidden in the resource; their operations stay.
    for (int id : {int(kProgramSwitch), int(kPortSelfCheck), int(kFlashTest)}) Button(id)->hide();
    ui::Translator().TranslateWindow(this, 213);
    m_portCombo->hide();
    m_portLabel->hide();
    if (m_config.IsUseSendCard()) {
        const int ports = output::SendingCardState().type != 0 ? 4 : 2;
        for (int i = 1; i <= ports; ++i)
            m_portCombo->addItem(ui::LoadLangString(QStringLiteral("Lumentide_HwSet_Port%1").arg(i)));
        m_portCombo->setCurrentIndex(0);
        m_portCombo->show();
        m_portLabel->show();
        connect(m_portCombo, &QComboBox::currentIndexChanged, this,
                [this](int index) { m_port = std::max(0, index); });
    }
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
    m_hooks.askCode = [this](QString& entered) {
        CKeyInput prompt(m_config, this);
        if (prompt.exec() != QDialog::Accepted) return false;
        entered = prompt.TakeText();
        return true;
    };
    m_hooks.askCardNumber = [this](int& number) {
        CCardNumberInput input(this);
        if (input.exec() != QDialog::Accepted) return false;
        number = input.Number();
        return true;
    };
}

CHWSet::~CHWSet() {
    m_closing = true;
    // The worker may be waiting for this thread: serve it until it ends.
    while (m_running.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    if (m_worker.joinable()) m_worker.join();
    MessageBus::Forget(this);
    if (output::SenderNotifyWindow() == this) output::SetSenderNotifyWindow(MessageBus::MainWindow());
}

void CHWSet::SetHooks(SHooks hooks) {
    if (hooks.askCode) m_hooks.askCode = std::move(hooks.askCode);
    if (hooks.askCardNumber) m_hooks.askCardNumber = std::move(hooks.askCardNumber);
    m_hooks.programSwitch = std::move(hooks.programSwitch);
}

QStringList CHWSet::Lines() const {
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i) lines << m_list->item(i)->text();
    return lines;
}

QPushButton* CHWSet::Button(int control) const {
    for (QPushButton* b : m_buttons)
        if (ui::ControlId(b) == control) return b;
    return nullptr;
}

std::vector<std::array<uint8_t, 32>> CHWSet::CardRecords() const {
    if (!m_idle) return {};
    return m_records;
}

void CHWSet::reject() {
    if (!m_idle) {
        ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_HWSet_NoCancle"), QMessageBox::Information);
        return;
    }
    QDialog::reject();
}

// ---- the worker -------------------------------------------------------------------

void CHWSet::SetBusy(bool busy) {
    m_idle = !busy;
    for (QPushButton* b : m_buttons)
        if (ui::ControlId(b) != kStop) b->setEnabled(!busy);
}

void CHWSet::Run(std::function<void()> operation) {
    if (m_running.exchange(true)) return;
    if (m_worker.joinable()) m_worker.join();
    SetBusy(true);
    m_worker = std::thread([this, operation = std::move(operation)] {
        operation();
        // Queued behind every line the operation wrote.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The worker ends right after posting this: what it kept is ours once it has.
                if (m_worker.joinable()) m_worker.join();
                m_dots.clear();
                SetBusy(false);
                m_running = false;
            },
            Qt::QueuedConnection);
    });
}

void CHWSet::OnUi(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    if (m_closing) return;
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void CHWSet::Insert(const QString& line, int at) {
    QMetaObject::invokeMethod(
        this, [this, line, at] { m_list->insertItem(std::min(at, m_list->count()), line); },
        Qt::QueuedConnection);
}

void CHWSet::InsertKey(const QString& key, int at) {
    Insert(ui::LoadLangString(key), at);
}

void CHWSet::ClearLines() {
    QMetaObject::invokeMethod(
        this, [this] { m_list->clear(); }, Qt::QueuedConnection);
}

void CHWSet::ClearDots() {
    QMetaObject::invokeMethod(
        this, [this] { m_dots.clear(); }, Qt::QueuedConnection);
}

void CHWSet::ScrollToLast() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_list->count() > 0)
                m_list->scrollToItem(m_list->item(m_list->count() - 1), QAbstractItemView::PositionAtTop);
        },
        Qt::QueuedConnection);
}

void CHWSet::AddDotToTop() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            QString top;
            if (m_list->count() > 0) {
                QListWidgetItem* item = m_list->takeItem(0);
                top = item->text();
                delete item;
            }
            m_list->insertItem(0, top + QLatin1Char('.'));
        },
        Qt::QueuedConnection);
}

void CHWSet::TakeNotifyWindow() {
    output::SetSenderNotifyWindow(this);
}

void CHWSet::BeginRead(const QString& path) {
    ClearLines();
    Insert(path, 0);
    InsertKey(QStringLiteral("IDS_BEGIN_READ"), 1);
    ClearDots();
    TakeNotifyWindow();
}

int CHWSet::Box(const QString& text, int icon, int buttons) {
    int answer = QMessageBox::NoButton;
    OnUi([&] {
        answer = ui::ShowShellMessage(
            {QString(), text, QMessageBox::Icon(icon), QMessageBox::StandardButtons(buttons)});
    });
    return answer;
}

int CHWSet::BoxKey(const QString& key, int icon, int buttons) {
    int answer = QMessageBox::NoButton;
    OnUi([&] {
        answer = ui::MessageByKey(key, QMessageBox::Icon(icon), QMessageBox::StandardButtons(buttons));
    });
    return answer;
}

bool CHWSet::AskCode(QString& entered) {
    bool given = false;
    OnUi([&] { given = m_hooks.askCode && m_hooks.askCode(entered); });
    return given;
}

bool CHWSet::AskCardNumber(int& number) {
    bool given = false;
    OnUi([&] { given = m_hooks.askCardNumber && m_hooks.askCardNumber(number); });
    return given;
}

QString CHWSet::AskFile(bool save, const QString& name, const QString& extension) {
    FileRequest request;
    request.mode = save ? FileRequest::kSave : FileRequest::kOpen;
    request.name = name;
    request.defaultExtension = extension;
    request.filter = QStringLiteral("(*.%1)|*.%1|All Files (*.*)|*.*||").arg(extension);
    QStringList chosen;
    OnUi([&] {
        if (IHostPrompter* prompter = GetHostPrompter()) chosen = prompter->ChooseFile(request);
    });
    return chosen.isEmpty() ? QString() : chosen.first();
}

bool CHWSet::ReceivingGuard(const char* failKey) {
    if (Zk4IsSenderRunning(255) == 0) return true;
    BoxKey(m_config.IsUseSendCard() ? QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail2")
                                    : QString::fromLatin1(failKey));
    return false;
}

bool CHWSet::SendingGuard() {
    if (Zk4IsSenderRunning(2) == 0) return true;
    BoxKey(QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail2"));
    return false;
}

// ---- detection, reads, counters, port ------------------------------------------------

void CHWSet::DetectAll() {
    if (!ReceivingGuard("IDS_VezodedOr4_Commen_SenderRunFail")) return;
    ClearLines();
    ProtocolPause(500);
    TakeNotifyWindow();
    int count = 0;
    Zk4Ctrl_DetectRcvCardEx(&count, m_port.load());
}

void CHWSet::DetectOne() {
    if (!ReceivingGuard("IDS_VezodedOr4_Commen_SenderRunFail")) return;
    int number = 1;
    if (!AskCardNumber(number)) return;
    ClearLines();
    ProtocolPause(500);
    TakeNotifyWindow();
    int count = 0;
    Zk4Ctrl_DetectRcvCardEx3(&count, m_port.load(), number - 1, 1);
}

void CHWSet::ClearCounters() {
    Zk4ClearMackPacketCount(0xFFFF, 255);
}

void CHWSet::ReadProgram(bool given) {
    if (!ReceivingGuard("IDS_VezodedOr4_HWSet_SenderE")) return;
    int number = 1;
    if (given && !AskCardNumber(number)) return;
    const QString path = AskFile(true, QStringLiteral("rcv"), QStringLiteral("hex"));
    if (path.isEmpty()) return;
    BeginRead(path);
    // The engine decodes the path with QString::fromLocal8Bit.
    Zk4ReadRcvCardFPGA(QFile::encodeName(path).constData(), number - 1, m_port.load());
}

void CHWSet::ReadParams(bool given) {
    if (!ReceivingGuard("IDS_VezodedOr4_HWSet_SenderE")) return;
    int number = 1;
    if (given && !AskCardNumber(number)) return;
    // The card index travels in one byte.
    if (number < 1 || number > 255) return;
    const QString path = AskFile(true, QStringLiteral("new"), QStringLiteral("rcvp"));
    if (path.isEmpty()) return;
    BeginRead(path);
    Zk4ReadHWParamToFile(QFile::encodeName(path).constData(), number - 1, m_port.load());
}

void CHWSet::PortSelfCheck() {
    if (!SendingGuard()) return;
    const uint8_t command[4] = {0x11, 0x01, 0x01, 0x01};
    uint8_t reply[2048] = {};
    int length = int(sizeof reply);
    const int32_t r = Zk4SendSendingCmdEx(command, 4, reply, &length, 200, 1000);
    const char* key = "IDS_PROVED_FAILED";
    if (r < 0)
        key = "IDS_NO_RECBACK";
    else if (length >= 4 && std::equal(command, command + 4, reply))
        key = "IDS_PROVED_SUC";
    BoxKey(QString::fromLatin1(key), QMessageBox::Information);
}

void CHWSet::ProgramSwitch() {
    if (m_hooks.programSwitch) OnUi(m_hooks.programSwitch);
    TakeNotifyWindow();
}

// ---- messages -----------------------------------------------------------------------

intptr_t CHWSet::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const uint32_t value = uint32_t(wParam);
    switch (message) {
        case output::kMsgSendingFlashProgress:
            OnSendingFlashProgress(value);
            break;
        case output::kMsgParamReadProgress:
        case output::kMsgLogicRead:
            OnReadProgress(message, value);
            break;
        case output::kMsgLogicUpgrade:
            OnUpgradeProgress(value);
            break;
        case output::kMsgCardDetection:
            OnDetection(value, reinterpret_cast<const uint8_t*>(lParam));
            break;
        default:
            return 0;
    }
    return 1;
}

void CHWSet::OnTick() {
    m_dots += QLatin1Char('.');
    if (m_list->count() < 2) {
        m_list->insertItem(0, m_dots);
        return;
    }
    QListWidgetItem* top = m_list->item(0);
    const QString text = top->text();
    if (text.isEmpty()) {
        top->setText(m_dots);
    } else if (text.startsWith(QLatin1Char('.')) && text.endsWith(QLatin1Char('.'))) {
        // A dots line grows to 100 and then a new one starts.
        if (m_dots.size() > 100) {
            m_dots = QStringLiteral(".");
            m_list->insertItem(0, m_dots);
        } else {
            top->setText(m_dots);
        }
    } else {
        m_list->insertItem(0, m_dots);
    }
}

void CHWSet::OnReadProgress(uint32_t message, uint32_t value) {
    switch (value >> 24) {
        case 0:
            OnTick();
            break;
        case 1: {
            const QString name = m_names ? m_names->GetProductName(uint8_t(value >> 16)) : QString();
            const QString product =
                FormatText(QStringLiteral("%s %d.%2d"), {name, int((value >> 8) & 0xFF), int(value & 0xFF)});
            m_list->insertItem(0, FormatText(QStringLiteral("%s,%s %s"),
                                             {Text("IDS_READ_SUCCESS"), Text("IDS_DETECT_str2"), product}));
            break;
        }
        default:
            m_list->insertItem(
                0, Text(message == output::kMsgParamReadProgress ? "IDS_VezodedOr4_HWSet_ReadParE"
                                                                 : "IDS_VezodedOr4_HWSet_ReadFileE"));
            break;
    }
}

void CHWSet::OnSendingFlashProgress(uint32_t value) {
    const uint32_t top = value >> 24;
    if (top == 0) {
        switch ((value >> 16) & 0xFF) {
            case 0:
                OnTick();
                break;
            case 2:
                m_list->insertItem(0, Text("IDS_ERASE"));
                break;
            case 3:
                m_list->insertItem(0, Text("IDS_WRITE"));
                break;
            case 4:
                m_list->insertItem(0, Text("IDS_READBACK"));
                break;
            default:
                break;
        }
    } else if (top == 1) {
        m_list->insertItem(0, Text("IDS_COMPLETE"));
    } else if (top == 2) {
        m_list->insertItem(0, Text("IDS_FAILED"));
    }
}

void CHWSet::OnUpgradeProgress(uint32_t value) {
    const uint32_t phase = (value >> 16) & 0xFF;
    if ((value >> 24) != 0 || phase > 4) return;
    const uint32_t index = value & 0xFFFF;
    const bool all = index == 0xFFFF;
    auto insert = [this](const QString& line) { m_list->insertItem(0, line); };
    switch (phase) {
        case 0: {
            if (m_list->count() == 0) return;
            QString text;
            if (m_list->item(0)->text().size() < 100) {
                QListWidgetItem* top = m_list->takeItem(0);
                text = top->text();
                delete top;
            }
            insert(text + QLatin1Char('.'));
            break;
        }
        case 1:
            insert(Text("IDS_VezodedOr4_HWSet_Upgrade"));
            break;
        case 2:
            insert(all ? Text("IDS_VezodedOr4_HWSet_ClearAll")
                       : FormatKey(QStringLiteral("IDS_VezodedOr4_HWSet_ClearOne"), {int(index) + 1}));
            insert(QStringLiteral("."));
            break;
        case 3:
            insert(all ? Text("IDS_VezodedOr4_HWSet_WriteAll")
                       : FormatKey(QStringLiteral("IDS_VezodedOr4_HWSet_WriteOne"), {int(index) + 1}));
            insert(QStringLiteral("."));
            break;
        case 4:
            insert(Text("IDS_VezodedOr4_HWSet_ReadFileOne"));
            insert(QStringLiteral("."));
            break;
        default:
            break;
    }
}

void CHWSet::OnDetection(uint32_t value, const uint8_t* record) {
    if (value > 0x1FFFF) {
        m_list->insertItem(0, Text("IDS_VezodedOr4_HWSet_DetecteE"));
        return;
    }
    if (value >= 0x10000) {
        m_list->insertItem(
            0, FormatKey(QStringLiteral("IDS_VezodedOr4_HWSet_DetecteNum"), {int(value & 0xFFFF)}));
        return;
    }
    uint8_t model = 0;
    const QString line = DetectionLine(record, record ? kRecordBytes : 0, value, m_names, &model);
    if (record && IsOldModel(model))
        ui::ShowShellMessage({QStringLiteral("IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD"),
                              FormatKey(QStringLiteral("IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD"),
                                        {m_names ? m_names->GetProductName(model) : QString()}),
                              QMessageBox::Warning});
    m_list->insertItem(0, line);
}

}  // namespace lt::maintenance
