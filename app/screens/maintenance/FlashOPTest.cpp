#include "ltapp/maintenance/FlashOPTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ltapp/maintenance/Prompts.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::maintenance {
namespace {

constexpr int kDialogId = 109;
constexpr int kPageBytes = 256;
constexpr int kSectorPages = 256;
constexpr int kLastPage = 0xFFFF;
// After a 64 KB erase the cards get 20 filler sends 300 ms apart (6 s) to
// finish erasing; after each page the time to program it.
constexpr int kEraseFillers = 20;
constexpr int kEraseFillerWaitMs = 300;
constexpr int kCardPageWaitMs = 150;
constexpr int kModulePageWaitMs = 100;
constexpr int kSingleEraseWaitMs = 1000;

const char kCardsPrefix[] = "共%d张卡:";
const char kVerifyTitle[] = "开始校验，请稍等...";
const char kVerifyFailed[] = "第%d张卡校验失败, 是否继续？";
const char kVerifyOk[] = "第%d张卡校验成功...";
const char kCloseFile[] = "请关闭打开文件！";
const char kProgressTitle[] = "Progres...";

// Receiving-card and module calls are made with every other sending held
// back, unless the sending-card flag is set.
class CBlockBracket {
public:
    explicit CBlockBracket(bool on) : m_on(on) {
        if (m_on) Zk4SetBlockFlags(-1);
    }
    ~CBlockBracket() {
        if (m_on) Zk4SetBlockFlags(0);
    }
    CBlockBracket(const CBlockBracket&) = delete;
    CBlockBracket& operator=(const CBlockBracket&) = delete;

private:
    bool m_on;
};

}  // namespace

std::array<uint8_t, 256> ParseFlashText(const QString& text) {
    std::array<uint8_t, 256> bytes;
    bytes.fill(0xFF);
    const QByteArray t = text.toLatin1();
    const qsizetype n = t.size();
    qsizetype at = 0;
    auto skipBlanks = [&] {
        while (at < n && t[at] == ' ') ++at;
    };
    skipBlanks();
    const qsizetype pairs = std::min<qsizetype>(256, n / 2);
    for (qsizetype i = 0; i < pairs; ++i) {
        char pair[3] = {};
        for (int k = 0; k < 2 && at < n; ++k) pair[k] = t[at++];
        skipBlanks();
        unsigned value = 0;
        if (std::sscanf(pair, "%x", &value) != 1) break;
        bytes[size_t(i)] = uint8_t(value);
    }
    return bytes;
}

QString FlashBytesText(const uint8_t* bytes, size_t n) {
    QString text;
    text.reserve(qsizetype(n * 3));
    for (size_t i = 0; i < n; ++i) text += QString::asprintf("%.2x ", unsigned(bytes[i]));
    return text;
}

struct CFlashOPTest::SFileWrite {
    explicit SFileWrite(const SValues& values) : v(values) {}
    const SValues& v;
    IProgressDlg* dialog = nullptr;
    int card = 0;             // the card the pages go to (0xFFFF all)
    int pageWaitMs = 0;       // after each page
    int budgetPerSector = 0;  // pages' worth of time per erased sector
    QString prefix;           // before the verification titles
};

CFlashOPTest::CFlashOPTest(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    setWindowTitle(QStringLiteral("Flash Test"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto edit = [&](int id, const QString& label, const QString& value, int column) {
        auto* e = new QLineEdit(value, this);
        ui::SetControlId(e, id);
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(e, row, column + 1);
        m_edits.push_back(e);
        return e;
    };
    auto check = [&](int id, const QString& label, int column) {
        auto* c = new QCheckBox(label, this);
        ui::SetControlId(c, id);
        grid->addWidget(c, row, column, 1, 2);
        m_checks.push_back(c);
        return c;
    };
    auto button = [&](int id, const QString& label, int column) {
        auto* b = new QPushButton(label, this);
        ui::SetControlId(b, id);
        grid->addWidget(b, row, column, 1, 2);
        m_buttons.push_back(b);
        return b;
    };
    edit(kFlashHigh, QStringLiteral("Address high"), QStringLiteral("7"), 0);
    edit(kFlashLow, QStringLiteral("Address low"), QStringLiteral("0"), 2);
    edit(kFlashCard, QStringLiteral("Card"), QStringLiteral("0"), 4);
    ++row;
    check(kFlashSending, QStringLiteral("Sending card"), 0);
    check(kFlashSecond, QStringLiteral("Second flash"), 2);
    check(kFlashModule, QStringLiteral("Module"), 4);
    ++row;
    edit(kFlashGroup, QStringLiteral("Data group"), QStringLiteral("0"), 0);
    edit(kFlashModuleIndex, QStringLiteral("Module index"), QStringLiteral("0"), 2);
    ++row;
    m_data = new QPlainTextEdit(this);
    ui::SetControlId(m_data, kFlashData);
    grid->addWidget(m_data, row, 0, 1, 6);
    ++row;
    button(kFlashErase64k, QStringLiteral("Erase 64KB"), 0);
    button(kFlashErase4k, QStringLiteral("Erase 4KB"), 2);
    button(kFlashRead, QStringLiteral("Read 1KB"), 4);
    ++row;
    button(kFlashWrite256, QStringLiteral("Write 256B"), 0);
    button(kFlashEraseAndWrite, QStringLiteral("Erase 64KB and Write"), 2);
    ++row;
    check(kFlashFileOps, QStringLiteral("File operations"), 0);
    check(kFlashAllCards, QStringLiteral("All cards"), 2);
    check(kFlashVerify, QStringLiteral("Verify"), 4);
    ++row;
    button(kFlashWriteFile, QStringLiteral("Write File..."), 0);
    button(kFlashReadFile, QStringLiteral("Read to File..."), 2);
    edit(kFlashKilobytes, QStringLiteral("KB"), m_kilobytesText, 4);

    const std::pair<int, void (CFlashOPTest::*)(const SValues&)> operations[] = {
        {kFlashErase64k, &CFlashOPTest::Erase64k},
        {kFlashErase4k, &CFlashOPTest::Erase4k},
        {kFlashRead, &CFlashOPTest::Read},
        {kFlashWrite256, &CFlashOPTest::Write256},
        {kFlashEraseAndWrite, &CFlashOPTest::EraseAndWrite},
        {kFlashWriteFile, &CFlashOPTest::WriteFromFile},
        {kFlashReadFile, &CFlashOPTest::ReadToFile},
    };
    for (const auto& [id, run] : operations)
        connect(Button(id), &QPushButton::clicked, this,
                [this, run = run] { Run([this, run](const SValues& v) { (this->*run)(v); }); });
    connect(Check(kFlashSending), &QCheckBox::toggled, this, [this] { OnSendingCheck(); });
    connect(Check(kFlashModule), &QCheckBox::toggled, this, [this](bool on) {
        Edit(kFlashGroup)->setEnabled(on);
        Edit(kFlashModuleIndex)->setEnabled(on);
    });
    connect(Check(kFlashFileOps), &QCheckBox::toggled, this, [this](bool on) {
        for (int id : {int(kFlashWriteFile), int(kFlashReadFile)}) Button(id)->setEnabled(on);
        Edit(kFlashKilobytes)->setEnabled(on);
        for (int id : {int(kFlashAllCards), int(kFlashVerify)}) Check(id)->setEnabled(on);
    });
    connect(Edit(kFlashKilobytes), &QLineEdit::textChanged, this,
            [this](const QString& text) { OnKilobytesEdited(text); });

    // Without a serial link there is no sending card to reach.
    Check(kFlashSending)->setEnabled(Zk4IsSenderRunning(2) == 0);
    Check(kFlashSecond)->setEnabled(false);
    Edit(kFlashGroup)->setEnabled(false);
    Edit(kFlashModuleIndex)->setEnabled(false);
    for (int id : {int(kFlashWriteFile), int(kFlashReadFile)}) Button(id)->setEnabled(false);
    Edit(kFlashKilobytes)->setEnabled(false);
    for (int id : {int(kFlashAllCards), int(kFlashVerify)}) Check(id)->setEnabled(false);
}

CFlashOPTest::~CFlashOPTest() {
    m_closing = true;
    // The worker may be waiting for this thread: serve it until it ends.
    while (m_running.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    if (m_worker.joinable()) m_worker.join();
}

QPushButton* CFlashOPTest::Button(int control) const {
    for (QPushButton* b : m_buttons)
        if (ui::ControlId(b) == control) return b;
    return nullptr;
}

QCheckBox* CFlashOPTest::Check(int control) const {
    for (QCheckBox* c : m_checks)
        if (ui::ControlId(c) == control) return c;
    return nullptr;
}

QLineEdit* CFlashOPTest::Edit(int control) const {
    for (QLineEdit* e : m_edits)
        if (ui::ControlId(e) == control) return e;
    return nullptr;
}

void CFlashOPTest::reject() {
    // A flash half written must not lose its dialog.
    if (!m_idle) return;
    QDialog::reject();
}

void CFlashOPTest::OnSendingCheck() {
    const bool sending = Check(kFlashSending)->isChecked();
    Button(kFlashRead)
        ->setText(ui::LoadLangString(sending ? QStringLiteral("IDS_Lumentide_FlashOPTest_Read256B")
                                             : QStringLiteral("IDS_Lumentide_FlashOPTest_Read1kB")));
    Button(kFlashEraseAndWrite)->setEnabled(!sending && m_idle);
    Check(kFlashSecond)->setEnabled(sending);
}

void CFlashOPTest::OnKilobytesEdited(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (text.trimmed().isEmpty() || (ok && value >= 0 && value <= 256)) {
        m_kilobytesText = text;
        return;
    }
    Edit(kFlashKilobytes)->setText(m_kilobytesText);
}

bool CFlashOPTest::TakeValues(SValues& v) {
    struct SRange {
        int control;
        int* value;
        int least, most;
    };
    const SRange ranges[] = {
        {kFlashHigh, &v.high, 0, 255},          {kFlashLow, &v.low, 0, 255},
        {kFlashCard, &v.card, 0, 65535},        {kFlashGroup, &v.group, 0, 255},
        {kFlashModuleIndex, &v.module, 0, 255}, {kFlashKilobytes, &v.kilobytes, 0, 256},
    };
    for (const SRange& r : ranges) {
        QLineEdit* e = Edit(r.control);
        const QString text = e->text().trimmed();
        bool ok = false;
        int value = 0;
        // An emptied kilobyte count reads nothing.
        if (r.control == kFlashKilobytes && text.isEmpty())
            ok = true;
        else
            value = text.toInt(&ok);
        if (!ok || value < r.least || value > r.most) {
            ui::ShowShellMessage(
                {QString(),
                 QStringLiteral("Please enter an integer between %1 and %2.").arg(r.least).arg(r.most),
                 QMessageBox::Warning});
            e->setFocus();
            e->selectAll();
            return false;
        }
        *r.value = value;
    }
    v.sending = Check(kFlashSending)->isChecked();
    v.second = Check(kFlashSecond)->isChecked();
    v.fileOps = Check(kFlashFileOps)->isChecked();
    v.allCards = Check(kFlashAllCards)->isChecked();
    v.verify = Check(kFlashVerify)->isChecked();
    v.onModule = Check(kFlashModule)->isChecked();
    v.data = m_data->toPlainText();
    return true;
}

// ---- the worker -------------------------------------------------------------------

void CFlashOPTest::SetBusy(bool busy) {
    m_idle = !busy;
    for (QPushButton* b : m_buttons) b->setEnabled(!busy);
    if (busy) return;
    // The buttons' own rules come back.
    OnSendingCheck();
    const bool files = Check(kFlashFileOps)->isChecked();
    for (int id : {int(kFlashWriteFile), int(kFlashReadFile)}) Button(id)->setEnabled(files);
}

void CFlashOPTest::Run(std::function<void(const SValues&)> operation) {
    if (m_running.load()) return;
    SValues v;
    if (!TakeValues(v)) return;
    m_running = true;
    if (m_worker.joinable()) m_worker.join();
    SetBusy(true);
    m_worker = std::thread([this, v, operation = std::move(operation)] {
        operation(v);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_worker.joinable()) m_worker.join();
                SetBusy(false);
                m_running = false;
            },
            Qt::QueuedConnection);
    });
}

void CFlashOPTest::OnUi(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    if (m_closing) return;
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

int CFlashOPTest::Box(const QString& text, int icon, int buttons) {
    int answer = QMessageBox::NoButton;
    OnUi([&] {
        answer = ui::ShowShellMessage(
            {QString(), text, QMessageBox::Icon(icon), QMessageBox::StandardButtons(buttons)});
    });
    return answer;
}

void CFlashOPTest::BoxKey(const char* key, int icon) {
    OnUi([&] { ui::MessageByKey(QString::fromLatin1(key), QMessageBox::Icon(icon)); });
}

QString CFlashOPTest::AskFile(bool save, const QString& name, const QString& extension,
                              const QString& filter) {
    FileRequest request;
    request.mode = save ? FileRequest::kSave : FileRequest::kOpen;
    request.name = name;
    request.defaultExtension = extension;
    request.filter = filter;
    QStringList chosen;
    OnUi([&] {
        if (IHostPrompter* prompter = GetHostPrompter()) chosen = prompter->ChooseFile(request);
    });
    return chosen.isEmpty() ? QString() : chosen.first();
}

void CFlashOPTest::ShowData(const QString& text) {
    OnUi([&] { m_data->setPlainText(text); });
}

IProgressDlg* CFlashOPTest::OpenProgress(const QString& title) {
    IProgressDlg* dialog = nullptr;
    OnUi([&] {
        auto* main = qobject_cast<QWidget*>(MessageBus::MainWindow());
        if (LT_FAILED(CreateProcessDlg(&dialog, main ? main : this)) || !dialog) {
            dialog = nullptr;
            return;
        }
        dialog->SetTitle(title);
        dialog->CenterWindow(main);
        dialog->Begin();
    });
    return dialog;
}

void CFlashOPTest::SetTitle(IProgressDlg* dialog, const QString& title) {
    if (dialog) OnUi([&] { dialog->SetTitle(title); });
}

void CFlashOPTest::CloseProgress(IProgressDlg* dialog) {
    if (!dialog) return;
    OnUi([&] { DestroyProcessDlg(dialog); });
    // Reports still queued to it die with it.
}

// ---- operations (worker) ----------------------------------------------------------

void CFlashOPTest::Erase64k(const SValues& v) {
    if (v.low != 0) return BoxKey("IDS_LOW_ADDRESS");
    int32_t r = 0;
    {
        CBlockBracket bracket(v.bracketed());
        switch (v.target()) {
            case Target::kReceiving:
                r = Zk4ClearFlashSector(0, v.card, v.high);
                break;
            case Target::kModule:
                r = Zk4MClearFlashSector(0, v.card, v.group, v.module, v.high);
                break;
            case Target::kSending:
                r = Zk4ClearSendingFlash64kB(uint32_t(v.high) << 16, v.card, v.second);
                break;
        }
    }
    if (r < 0) return BoxKey("IDS_FAIL");
    ProtocolPause(kSingleEraseWaitMs);
    BoxKey("IDS_SUCCESS", QMessageBox::Information);
}

void CFlashOPTest::Erase4k(const SValues& v) {
    if (v.low % 16 != 0) return BoxKey("IDS_Address%16");
    int32_t r = 0;
    {
        CBlockBracket bracket(v.bracketed());
        switch (v.target()) {
            case Target::kReceiving:
                r = Zk4ClearFlashSector4KB(0, v.card, v.high, v.low);
                break;
            case Target::kModule:
                r = Zk4MClearFlashSector4KB(0, v.card, v.group, v.module, v.high, v.low);
                break;
            case Target::kSending:
                r = Zk4ClearSendingFlash4kB(v.byteAddress(), v.card, v.second);
                break;
        }
    }
    if (r < 0) return BoxKey("IDS_FAIL");
    ProtocolPause(kSingleEraseWaitMs);
    BoxKey("IDS_SUCCESS", QMessageBox::Information);
}

int32_t CFlashOPTest::ReadFlash(const SValues& v, int card, void* buffer, int length) {
    switch (v.target()) {
        case Target::kReceiving:
            return Zk4ReadFlashToBuffer(card, v.high, v.low, length, buffer, 0, 0);
        case Target::kModule:
            return Zk4MReadFlashToBuffer(0, card, v.group, v.module, v.high, v.low, length, buffer, 0);
        case Target::kSending:
            return Zk4ReadSendingFlash(v.byteAddress(), buffer, length, card, v.second);
    }
    return E_FAIL;
}

void CFlashOPTest::Read(const SValues& v) {
    const bool sending = v.target() == Target::kSending;
    if (!sending && v.low % 4 != 0) return BoxKey("IDS_Address%4");
    uint8_t buffer[1024] = {};
    const int length = sending ? 256 : 1024;
    int32_t r = 0;
    {
        CBlockBracket bracket(v.bracketed());
        r = ReadFlash(v, v.card, buffer, length);
    }
    if (r < 0) return BoxKey("IDS_FAIL");
    ShowData(FlashBytesText(buffer, size_t(length)));
    BoxKey("IDS_SUCCESS", QMessageBox::Information);
}

void CFlashOPTest::Write256(const SValues& v) {
    const std::array<uint8_t, 256> page = ParseFlashText(v.data);
    int32_t r = 0;
    {
        CBlockBracket bracket(v.bracketed());
        switch (v.target()) {
            case Target::kReceiving:
                r = Zk4Write256BytesToFlash(0, v.card, v.high, v.low, page.data());
                break;
            case Target::kModule:
                r = Zk4MWrite256BytesToFlash(0, v.card, v.group, v.module, v.high, v.low, page.data());
                break;
            case Target::kSending:
                r = Zk4AtomicWriteSending256Bytes(v.byteAddress(), page.data(), v.card, v.second);
                break;
        }
    }
    if (r < 0) return BoxKey("IDS_FAIL");
    BoxKey("IDS_SUCCESS", QMessageBox::Information);
}

void CFlashOPTest::EraseAndWrite(const SValues& v) {
    if (v.sending) return;
    if (v.low != 0) return BoxKey("IDS_LOW_ADDRESS");
    CBlockBracket bracket(v.bracketed());
    if (Zk4ClearFlashSector(0, v.card, v.high) < 0) return BoxKey("IDS_ERASE_FAILED");
    ProtocolPause(kSingleEraseWaitMs);
    BoxKey("IDS_ERASE_OK", QMessageBox::Information);
    const std::array<uint8_t, 256> page = ParseFlashText(v.data);
    if (Zk4Write256BytesToFlash(0, v.card, v.high, v.low, page.data()) < 0) BoxKey("IDS_FAIL");
}

void CFlashOPTest::WriteFromFile(const SValues& v) {
    const QString path = AskFile(false, QStringLiteral("sending"), QStringLiteral("hex"),
                                 QStringLiteral("(*.rbf)|*.rbf|(*.hex)|*.hex|All Files (*.*)|*.*||"));
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // Nothing may pass the last page: a larger file is refused unread.
    const qint64 room = qint64(kLastPage + 1 - (v.high * 256 + v.low)) * kPageBytes;
    if (file.size() > room) return BoxKey("IDS_FAIL");
    const QByteArray bytes = file.readAll();
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    int32_t r = 0;
    if (v.sending && !v.onModule) {
        r = WriteSendingFile(v, data);
    } else if (v.onModule) {
        CBlockBracket bracket(v.bracketed());
        r = WriteModuleFile(v, data);
    } else {
        int count = 0;
        if (Zk4Ctrl_DetectRcvCardEx(&count, 0) < 0) return;
        CBlockBracket bracket(true);
        r = WriteCardFile(v, data, v.allCards ? count : 1);
    }
    BoxKey(r < 0 ? "IDS_FAIL" : "IDS_SUCCESS", r < 0 ? QMessageBox::Warning : QMessageBox::Information);
}

int32_t CFlashOPTest::WriteCardFile(const SValues& v, const std::vector<uint8_t>& data, int cards) {
    SFileWrite w(v);
    w.card = v.allCards ? 0xFFFF : v.card;
    w.pageWaitMs = kCardPageWaitMs;
    w.budgetPerSector = kEraseFillers * kEraseFillerWaitMs / kCardPageWaitMs;
    w.prefix = FormatText(QString::fromUtf8(kCardsPrefix), {cards});
    w.dialog = OpenProgress(w.prefix + QLatin1String(kProgressTitle));
    int32_t r = WritePages(w, data);
    if (r >= 0 && v.verify) {
        std::vector<int> checks;
        if (v.allCards)
            for (int i = 0; i < cards; ++i) checks.push_back(i);
        else
            checks.push_back(v.card);
        r = Verify(w, data, checks);
    }
    CloseProgress(w.dialog);
    return r;
}

int32_t CFlashOPTest::WriteModuleFile(const SValues& v, const std::vector<uint8_t>& data) {
    SFileWrite w(v);
    w.card = v.card;
    w.pageWaitMs = kModulePageWaitMs;
    w.budgetPerSector = kEraseFillers * kEraseFillerWaitMs / kModulePageWaitMs;
    w.dialog = OpenProgress(QString::fromLatin1(kProgressTitle));
    int32_t r = WritePages(w, data);
    if (r >= 0 && v.verify) r = Verify(w, data, {v.allCards ? 0 : v.card});
    CloseProgress(w.dialog);
    return r;
}

int32_t CFlashOPTest::WriteSendingFile(const SValues& v, const std::vector<uint8_t>& data) {
    SFileWrite w(v);
    w.dialog = OpenProgress(ui::LoadLangString(QString::fromLatin1(kProgressTitle)));
    int32_t r = Zk4WriteSendingFlash1(w.dialog, v.byteAddress(), data.data(), int(data.size()), 0, v.second);
    if (r >= 0 && v.verify) r = Verify(w, data, {v.allCards ? 0 : v.card});
    CloseProgress(w.dialog);
    return r;
}

int32_t CFlashOPTest::WritePages(SFileWrite& w, const std::vector<uint8_t>& data) {
    const SValues& v = w.v;
    const int pages = int((data.size() + kPageBytes - 1) / kPageBytes);
    if (pages == 0) return S_OK;
    const int first = v.high * 256 + v.low;
    const int last = first + pages - 1;
    if (last > kLastPage) return E_INVALIDARG;
    // Every sector a page lands in is erased, also when the data starts
    // inside one: programming only clears bits.
    const int firstSector = first / kSectorPages, lastSector = last / kSectorPages;
    const int sectors = lastSector - firstSector + 1;
    const double budgetMs = double(pages + w.budgetPerSector * sectors) * w.pageWaitMs;
    double elapsedMs = 0;
    auto advance = [&](int ms) {
        ProtocolPause(ms);
        elapsedMs += ms;
        if (w.dialog) w.dialog->Progress(float(elapsedMs / budgetMs), 1);
    };
    const bool module = v.target() == Target::kModule;
    for (int s = firstSector; s <= lastSector; ++s) {
        const int32_t r = module ? Zk4MClearFlashSector(0, w.card, v.group, v.module, s)
                                 : Zk4ClearFlashSector(0, w.card, s);
        if (r < 0) return r;
        for (int i = 0; i < kEraseFillers; ++i) {
            const int32_t d = Zk4SendDelayPacket(64, 0);
            if (d < 0) return d;
            advance(kEraseFillerWaitMs);
        }
    }
    for (int i = 0; i < pages; ++i) {
        uint8_t page[kPageBytes] = {};
        const size_t from = size_t(i) * kPageBytes;
        std::memcpy(page, data.data() + from, std::min<size_t>(kPageBytes, data.size() - from));
        const int at = first + i;
        const int32_t r =
            module ? Zk4MWrite256BytesToFlash(0, w.card, v.group, v.module, at >> 8, at & 0xFF, page)
                   : Zk4Write256BytesToFlash(0, w.card, at >> 8, at & 0xFF, page);
        if (r < 0) return r;
        advance(w.pageWaitMs);
    }
    return S_OK;
}

int32_t CFlashOPTest::Verify(SFileWrite& w, const std::vector<uint8_t>& data, const std::vector<int>& cards) {
    SetTitle(w.dialog, w.prefix + QString::fromUtf8(kVerifyTitle));
    if (w.dialog) OnUi([&] { w.dialog->Begin(); });
    int32_t result = S_OK;
    std::vector<uint8_t> back(data.size());
    for (size_t k = 0; k < cards.size(); ++k) {
        std::fill(back.begin(), back.end(), 0);
        const int32_t r = ReadFlash(w.v, cards[k], back.data(), int(back.size()));
        if (r < 0) return r;
        if (back != data) {
            result = E_FAIL;
            const int answer = Box(FormatText(w.prefix + QString::fromUtf8(kVerifyFailed), {int(k)}),
                                   QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel) break;
            continue;
        }
        SetTitle(w.dialog, FormatText(w.prefix + QString::fromUtf8(kVerifyOk), {int(k)}));
        if (w.dialog) w.dialog->Progress(float(k + 1) / float(cards.size()), 1);
    }
    return result;
}

void CFlashOPTest::ReadToFile(const SValues& v) {
    if (v.target() != Target::kSending && v.low % 4 != 0) return BoxKey("IDS_Address%4");
    if (v.kilobytes == 0) return;
    const QString path = AskFile(true, QStringLiteral("read"), QStringLiteral("bin"),
                                 QStringLiteral("(*.bin)|*.bin|All Files (*.*)|*.*||"));
    if (path.isEmpty()) return;
    // Linux has no share modes: the target is held with an exclusive lock
    // while it is replaced, and one another program holds is left alone.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if ((fd < 0 && errno != ENOENT) || (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)) {
        if (fd >= 0) ::close(fd);
        Box(QString::fromUtf8(kCloseFile), QMessageBox::Warning);
        return;
    }
    std::vector<uint8_t> buffer(size_t(v.kilobytes) * 1024, 0);
    int32_t r = 0;
    {
        CBlockBracket bracket(v.bracketed());
        r = ReadFlash(v, v.card, buffer.data(), int(buffer.size()));
    }
    // A failed read leaves the target as it was.
    if (r >= 0)
        r = WriteFileAtomically(
            path, QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size())));
    if (fd >= 0) ::close(fd);
    BoxKey(r < 0 ? "IDS_FAIL" : "IDS_SUCCESS", r < 0 ? QMessageBox::Warning : QMessageBox::Information);
}

}  // namespace lt::maintenance
