/*
 * Detects the receiver cards on one port, reads and writes the information block of their modules,
 * and lets the user edit such a block in a form beside a map of the cards. Card traffic runs on a
 * single worker thread: a command copies what it needs on the GUI thread, the worker fills a
 * shared result, and a queued completion moves that result into m_cards. m_busy keeps two
 * operations from overlapping. The map works on the dialog's own m_cards and m_selection, and the
 * selection points into the cards, so it has to be cleared before they are replaced. m_edit holds
 * the block that the form shows.
 */
#include "IntelliModuleDlg.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <memory>

#include "LibraryState.h"
#include "Openers.h"
#include "Zk4ScreenSetup.h"
#include "lt/endian.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

constexpr int kParamBufferBytes = 32768;
constexpr int kDetectAnswerBytes = 2048;
// Cards a port can address, and modules a card's presence map can name.
constexpr int kMaxCards = 2048;
constexpr int kMaxModules = kPresenceBits;
// Wait that takes the place of a write when OnWriteAll comes to a module that is not present.
constexpr int kAbsentPauseMs = 50;

QString Text(const char* key) {
    return GetLangString(QString::fromLatin1(key));
}

QString Format(const char* key, std::initializer_list<CLanguage::Arg> args) {
    return Entry().Language().Format(QString::fromLatin1(key), args);
}

// Does nothing when no prompter is installed. It is called from completions and GUI handlers, not
// from the work that runs on the thread.
void Tell(const QString& text) {
    if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(text);
}

// Hands the widget back, so that it can be created, numbered and stored in one expression.
template <class W>
W* WithId(W* w, int id) {
    w->setProperty(kControlIdProperty, id);
    return w;
}

// A card record from its rectangle, or null when it cannot hold modules:
// a size of 0 or below, or more modules than its presence map names.
std::unique_ptr<RcvMoudleIndexInfo> MakeCard(int32_t x, int32_t y, int32_t width, int32_t height,
                                             const SModuleInfo& module) {
    // The module size is checked here as well, because both values are divisors on the next line.
    if (width <= 0 || height <= 0 || module.width == 0 || module.height == 0) return nullptr;
    // Whole modules only: a card of 128 by 64 with modules of 32 by 32 gives 2 * 4 = 8, and one
    // 100 wide still has 3 columns. A card smaller than one module gives 0 and is kept with an
    // empty module list. The product is formed in 64 bits, so large sizes cannot overflow before
    // the limit is tested.
    const int64_t count = int64_t(height / module.height) * (width / module.width);
    if (count > kMaxModules) return nullptr;
    auto card = std::make_unique<RcvMoudleIndexInfo>();
    card->x = x;
    card->y = y;
    card->width = width;
    card->height = height;
    card->moduleWidth = module.width;
    card->moduleHeight = module.height;
    // All bits set: modules count as present until OnDetectModules brings the real map.
    card->presence.fill(0xFF);
    card->modules.resize(size_t(count));
    return card;
}

}  // namespace

CIntelliModuleDlg::CIntelliModuleDlg(int32_t port, QWidget* parent, ProgressOpen openProgress,
                                     ProgressClose closeProgress)
    : QDialog(parent),
      m_port(uint8_t(port)),
      m_openProgress(std::move(openProgress)),
      m_closeProgress(std::move(closeProgress)) {
    // A caller may supply its own way to open and close the progress window; empty functions get
    // the standard dialog. The opener may return null, so the pointer is tested before each call
    // made through it.
    if (!m_openProgress)
        m_openProgress = [] {
            IProgressDlg* dlg = nullptr;
            CreateProcessDlg(&dlg, qobject_cast<QWidget*>(lt::MessageBus::MainWindow()));
            return dlg;
        };
    if (!m_closeProgress) m_closeProgress = [](IProgressDlg* dlg) { DestroyProcessDlg(dlg); };
    setWindowTitle(tr("Intelligent modules"));
    auto* grid = new QGridLayout(this);
    // An invisible placeholder that reserves the map's room in the grid. The map itself is not in
    // the layout; PlaceMap lays it over this widget.
    m_mapPlace = WithId(new QWidget(this), kMapPlace);
    m_mapPlace->setMinimumSize(420, 430);
    QSizePolicy keep = m_mapPlace->sizePolicy();
    // A hidden widget normally gives up its cell, which would collapse the column under the map.
    keep.setRetainSizeWhenHidden(true);
    m_mapPlace->setSizePolicy(keep);
    grid->addWidget(m_mapPlace, 0, 0, 20, 1);
    m_mapPlace->hide();
    // The map keeps working on these two members, so later code refills them in place and does not
    // exchange the objects.
    m_map = new CIntelliModuleInfoWnd(&m_cards, &m_selection, this);
    m_map->show();

    // Every control a direct child of the dialog: the texts are found by the
    // dialog's own control numbers.
    using K = SValueEdit;
    struct Row {
        const char* label;
        std::vector<SValueEdit> values;
    };
    // Each value lists its control number, its offset in the block, its kind and, for text, its
    // length in units; the edit pointer is filled in by the loop below. ShowBlock and StoreBlock
    // both go by the offset, so 2071 at 208 and 2082 at 212 are two neighbouring four-byte
    // numbers. A wrong offset would overwrite a neighbouring field.
    const std::vector<Row> rows = {
        {"Production number",
         {{kProductionNumber, ModuleInfoBlock::kProductionNumber, K::kText, 32, nullptr}}},
        {"Pixels (columns, rows)",
         {{kPixelColumns, ModuleInfoBlock::kPixelColumns, K::kU16, 0, nullptr},
          {kPixelRows, ModuleInfoBlock::kPixelRows, K::kU16, 0, nullptr}}},
        {"Size in mm (width, height)",
         {{kWidthMm, ModuleInfoBlock::kWidthMm, K::kU16, 0, nullptr},
          {kHeightMm, ModuleInfoBlock::kHeightMm, K::kU16, 0, nullptr}}},
        {"LED supplier", {{kSupplier, ModuleInfoBlock::kSupplier, K::kText, 16, nullptr}}},
        {"Brightness red", {{2071, 208, K::kI32, 0, nullptr}, {2082, 212, K::kI32, 0, nullptr}}},
        {"Brightness green", {{2072, 216, K::kI32, 0, nullptr}, {2083, 220, K::kI32, 0, nullptr}}},
        {"Brightness blue", {{2073, 224, K::kI32, 0, nullptr}, {2084, 228, K::kI32, 0, nullptr}}},
        {"Wavelength red", {{1025, 232, K::kI32, 0, nullptr}, {1030, 236, K::kI32, 0, nullptr}}},
        {"Wavelength green", {{1026, 240, K::kI32, 0, nullptr}, {1029, 244, K::kI32, 0, nullptr}}},
        {"Wavelength blue", {{1027, 248, K::kI32, 0, nullptr}, {1028, 252, K::kI32, 0, nullptr}}},
        {"Voltage red", {{1031, 256, K::kF32, 0, nullptr}, {1036, 260, K::kF32, 0, nullptr}}},
        {"Voltage green", {{1032, 264, K::kF32, 0, nullptr}, {1035, 268, K::kF32, 0, nullptr}}},
        {"Voltage blue", {{1033, 272, K::kF32, 0, nullptr}, {1034, 276, K::kF32, 0, nullptr}}},
        {"Current (red, green, blue)",
         {{1017, 284, K::kF32, 0, nullptr},
          {1018, 288, K::kF32, 0, nullptr},
          {1019, 292, K::kF32, 0, nullptr}}},
        {"White-field brightness",
         {{kWhiteBrightness, ModuleInfoBlock::kWhiteBrightness, K::kI32, 0, nullptr}}},
    };
    int line = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(tr(row.label), this), line, 1);
        int column = 2;
        // Taken by value: the copy receives its line edit and goes into m_values, while the table
        // stays constant.
        for (SValueEdit v : row.values) {
            v.edit = WithId(new QLineEdit(this), v.id);
            switch (v.kind) {
                case K::kText:
                    // One less than the field holds, so a field of 32 units takes 31 characters,
                    // the same cut that StoreBlock makes.
                    v.edit->setMaxLength(v.units - 1);
                    break;
                case K::kU16:
                    v.edit->setValidator(new QIntValidator(0, 65535, v.edit));
                    break;
                case K::kI32:
                    v.edit->setValidator(new QIntValidator(v.edit));
                    break;
                case K::kF32: {
                    auto* validator = new QDoubleValidator(v.edit);
                    // StoreBlock converts with QString::toFloat, which reads the C locale. A
                    // validator in the user's locale could accept a decimal comma that the
                    // conversion then refuses.
                    validator->setLocale(QLocale::c());
                    v.edit->setValidator(validator);
                    break;
                }
            }
            grid->addWidget(v.edit, line, column, 1, v.kind == K::kText ? 3 : 1);
            column += v.kind == K::kText ? 3 : 1;
            // textChanged also fires for setText, so filling the form from code comes through here
            // too; m_showing tells the two apart.
            connect(v.edit, &QLineEdit::textChanged, this, [this] { StoreBlock(); });
            m_values.push_back(v);
        }
        ++line;
    }
    const std::vector<std::pair<int, const char*>> commands = {
        {kDetectModules, "Detect modules"},      {kReadAll, "Read all modules"},
        {kReadSelected, "Read selected module"}, {kApplyToAll, "Apply to all modules"},
        {kWriteAll, "Send to all modules"},      {kWriteSelected, "Send to selected module"},
        {kFaultTolerant, "Fault-tolerant mode"},
    };
    int column = 1;
    for (const auto& [id, text] : commands) {
        auto* button = WithId(new QPushButton(tr(text), this), id);
        // Without this, Enter in one of the line edits could press a command button of the dialog.
        button->setAutoDefault(false);
        // Four buttons fill the first row, and the rest wrap: the fifth has column 5 and lands in
        // column 1 of the next row.
        grid->addWidget(button, line + (column > 4 ? 1 : 0), column > 4 ? column - 4 : column);
        ++column;
        m_commands.push_back(button);
        // The id is copied into a capture of its own, because a C++17 lambda cannot capture a
        // structured binding directly.
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            switch (id) {
                case kDetectModules:
                    return OnDetectModules();
                case kReadAll:
                    return OnReadAll();
                case kReadSelected:
                    return OnReadSelected();
                case kApplyToAll:
                    return OnApplyToAll();
                case kWriteAll:
                    return OnWriteAll();
                case kWriteSelected:
                    return OnWriteSelected();
                case kFaultTolerant:
                    return OnFaultTolerantMode();
                default:
                    return;
            }
        });
    }
    // Comes after all controls are made, since it finds them by their numbers.
    LocalizeDialog(this, kIntelliModuleDialogId);
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        return message == kMsgModuleSelected ? OnModuleSelected() : 0;
    });
    ShowBlock();
}

// Messages are cut off first, so none reaches a half-destroyed dialog. The join then waits for a
// running operation to finish, because the worker still posts its completion to this object, and
// destroying a joinable std::thread would end the program.
CIntelliModuleDlg::~CIntelliModuleDlg() {
    lt::MessageBus::Forget(this);
    if (m_worker.joinable()) m_worker.join();
    ClearCards();
}

// QDialog sends both Escape and the window's close button through here, so one test covers both.
void CIntelliModuleDlg::reject() {
    // A card operation cannot be cut short: the dialog stays until it ends.
    if (m_busy) return;
    QDialog::reject();
}

void CIntelliModuleDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceMap();
    // Detection starts with the first show only; showing the window again must not throw away the
    // cards and what was read from them.
    if (m_started) return;
    m_started = true;
    DetectCards();
}

void CIntelliModuleDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceMap();
}

// Activates the layout first, so that the placeholder's geometry is current when it is copied.
// Needed after each show and resize, as no layout moves the map.
void CIntelliModuleDlg::PlaceMap() {
    if (layout()) layout()->activate();
    m_map->setGeometry(m_mapPlace->geometry());
    m_map->raise();
}

QLineEdit* CIntelliModuleDlg::Edit(int id) const {
    for (const SValueEdit& v : m_values)
        if (v.id == id) return v.edit;
    return nullptr;
}

int CIntelliModuleDlg::LineDir() const {
    return m_param.GetParamGeneral()->GetLineDir();
}

int CIntelliModuleDlg::SplitMethod() const {
    return m_param.GetParamGeneral()->GetSplitMethod();
}

// Turns a card pointer into its place in m_cards. That index is the card number in the read and
// write calls, and plus one it is the number shown to the user.
int CIntelliModuleDlg::IndexOf(const RcvMoudleIndexInfo* card) const {
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i].get() == card) return int(i);
    return 0;
}

// The map is switched off together with the buttons, so a click cannot move the selection while an
// operation runs.
void CIntelliModuleDlg::SetCommandsEnabled(bool on) {
    for (QPushButton* b : m_commands) b->setEnabled(on);
    m_map->setEnabled(on);
}

// Runs work on the thread and then done on the GUI thread. Call it from the GUI thread with m_busy
// clear. The work should touch only what it captured, since the dialog's members stay in use by
// the GUI meanwhile. Both functions must be copyable, so results travel in a shared_ptr held by
// the two of them.
void CIntelliModuleDlg::RunOnWorker(std::function<void()> work, std::function<void()> done) {
    if (m_worker.joinable()) m_worker.join();  // a finished worker whose result already came
    m_busy = true;
    SetCommandsEnabled(false);
    m_worker = std::thread([this, work = std::move(work), done = std::move(done)] {
        work();
        // Queued behind the progress reports the work made.
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                // The worker has nothing left to do once it has posted this call, so the join is
                // short. It also orders memory: everything the work wrote is visible to done
                // without a lock. m_busy is cleared before done runs, so done could start the next
                // operation.
                if (m_worker.joinable()) m_worker.join();
                m_busy = false;
                SetCommandsEnabled(true);
                done();
            },
            Qt::QueuedConnection);
    });
}

// A null key leaves the window's title as it is.
IProgressDlg* CIntelliModuleDlg::OpenProgress(const char* titleKey) {
    IProgressDlg* dlg = m_openProgress();
    if (dlg && titleKey) dlg->SetTitle(Text(titleKey));
    return dlg;
}

void CIntelliModuleDlg::CloseProgress(IProgressDlg* dlg) {
    if (!dlg) return;
    dlg->End(0);
    m_closeProgress(dlg);
}

// The selection goes first, because it points at a card and a module that the next line destroys.
void CIntelliModuleDlg::ClearCards() {
    m_selection.Clear();
    m_cards.clear();
}

// Rebuilds the card list from the port. The worker reads the port's parameters, then asks card 0,
// 1, 2 and so on, and stops at the first that does not answer or whose area cannot hold modules.
// Nothing reaches m_param or m_cards until the completion.
void CIntelliModuleDlg::DetectCards() {
    if (m_busy) return;
    ClearCards();
    struct SResult {
        // Key of the text to show, or null when the parameters were read and loaded.
        const char* failure = nullptr;
        CHWParamReceiver param;
        CardList cards;
    };
    // Shared because the list of unique_ptr cards cannot be copied, while std::function needs
    // copyable lambdas.
    auto result = std::make_shared<SResult>();
    IProgressDlg* progress = OpenProgress(nullptr);
    const int port = m_port;
    RunOnWorker(
        [result, progress, port] {
            std::vector<uint8_t> buffer(kParamBufferBytes);
            // Goes in as the buffer's capacity and comes back as the number of bytes to load.
            int length = kParamBufferBytes;
            if (LT_FAILED(Zk4ReadHWParamToBuffer(0, port, buffer.data(), &length))) {
                result->failure = "ScreenSetup_CRcvSettingDlg_ReadParaFileFail";
                return;
            }
            if (LT_FAILED(result->param.LoadFromBuffer(buffer.data(), uint32_t(length), 255))) {
                result->failure = "ScreenSetup_CRcvSettingDlg_LoadParaFileFail";
                return;
            }
            const CHWParamRcvGeneral& general = *result->param.GetParamGeneral();
            const SModuleInfo module = general.GetModuleInfo();
            const int lineDir = general.GetLineDir();
            if (progress) progress->Begin();
            uint8_t answer[kDetectAnswerBytes];
            int n = 0;
            for (; n < kMaxCards; ++n) {
                // Cleared for each card, so that a short answer cannot leave the previous card's
                // bytes to be read as this one's.
                std::memset(answer, 0, sizeof answer);
                if (Zk4Ctrl_DetectRcvCardEx2(n, answer, port) != 0) break;
                if (progress) {
                    progress->SetInfoText(Format("IDS_DETECT_RCVCARD", {n + 1}));
                    progress->Progress(float(n + 1) / 32.0f, 1);
                }
                // The answer holds left, top, right and bottom as big-endian 16-bit values. Right
                // and bottom lie just past the area: left 128 and right 256 make a width of 128.
                const int32_t x = lt::ReadBE16(answer + 17), y = lt::ReadBE16(answer + 19);
                const int32_t right = lt::ReadBE16(answer + 21), bottom = lt::ReadBE16(answer + 23);
                // An area whose far edge is not past its corner ends the
                // detection, as a size of 0 does.
                auto card = MakeCard(x, y, right - x, bottom - y, module);
                if (!card) break;
                // How many modules make up one real module across the line direction, by height
                // for 0 and 1 and by width for 2 and 3. A real height of 64 over a module height
                // of 32 gives 2. The divisor is not zero here, since MakeCard has already refused
                // such a module.
                if (lineDir == 0 || lineDir == 1)
                    card->mergeFactor = uint8_t(general.GetRealMoudleHeight() / module.height);
                else if (lineDir == 2 || lineDir == 3)
                    card->mergeFactor = uint8_t(general.GetRealMoudleWidth() / module.width);
                result->cards.push_back(std::move(card));
                NumberModules(result->cards, lineDir, general.GetSplitMethod());
            }
            if (progress) {
                progress->Progress(1.0f, 1);
                progress->SetInfoText(Format("IDS_READMOUDLE_SUC", {int(result->cards.size()) + 1}));
            }
        },
        [this, result, progress] {
            CloseProgress(progress);
            // After a failure m_param keeps its earlier content and the map stays empty, as the
            // list was cleared at the start.
            if (result->failure) {
                Tell(Text(result->failure));
                return;
            }
            m_param = result->param;
            m_param.SetModified(1);
            m_cards = std::move(result->cards);
            m_map->update();
        });
}

// Asks each known card which of its modules are present, one map per card in the order of m_cards,
// and numbers the modules again from the answers. It does not look for new cards.
void CIntelliModuleDlg::OnDetectModules() {
    if (m_busy) return;
    IProgressDlg* progress = OpenProgress(nullptr);
    if (progress) progress->Begin();
    auto maps = std::make_shared<std::vector<PresenceMap>>(m_cards.size());
    const int port = m_port;
    RunOnWorker(
        [maps, progress, port] {
            for (size_t i = 0; i < maps->size(); ++i) {
                if (progress) {
                    progress->SetInfoText(Format("IDS_DETECT_MOUDLE", {int(i) + 1}));
                    progress->Progress(float(i) / float(maps->size()), 1);
                }
                // A card that does not answer keeps the zeroed map: no module present.
                Zk4MDetectMoudleState(port, int(i), (*maps)[i].data(), int((*maps)[i].size()));
            }
            if (progress) progress->Progress(1.0f, 1);
        },
        [this, maps, progress] {
            CloseProgress(progress);
            // The new maps must be in place before the numbering below, which would otherwise work
            // from the old ones.
            for (size_t i = 0; i < maps->size() && i < m_cards.size(); ++i) m_cards[i]->presence = (*maps)[i];
            NumberModules(m_cards, LineDir(), SplitMethod());
            m_map->update();
        });
}

// Lists the present modules on the GUI thread, reads them on the worker and stores the blocks by
// index afterwards. Absent modules are not in the list and keep the block they had.
void CIntelliModuleDlg::OnReadAll() {
    if (m_busy) return;
    m_selection.Clear();
    struct SRead {
        int card, module;
        uint8_t group, position;
        HRESULT status = S_OK;
        ModuleInfoBlock block;
    };
    auto reads = std::make_shared<std::vector<SRead>>();
    // Only its length is used by the worker: a card without any present module still gets its turn
    // in the progress window.
    std::vector<int> moduleCounts;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        moduleCounts.push_back(int(m_cards[i]->modules.size()));
        for (size_t j = 0; j < m_cards[i]->modules.size(); ++j) {
            const MoudleInfo& m = m_cards[i]->modules[j];
            if (m.IsPresent())
                reads->push_back({int(i), int(j), m.group, m.position, S_OK, ModuleInfoBlock{}});
        }
    }
    IProgressDlg* progress = OpenProgress("IDS_READING_MOUDLE");
    if (progress) progress->Begin();
    const int port = m_port;
    RunOnWorker(
        [reads, moduleCounts, progress, port] {
            size_t next = 0;
            for (int i = 0; i < int(moduleCounts.size()); ++i) {
                if (progress) {
                    progress->Progress(0.0f, 1);
                    progress->SetInfoText(Format("IDS_DETECT_RCVCARD", {i + 1}));
                    progress->Progress(0.1f, 1);
                }
                // The list is in card order, so one running index is enough. With two present
                // modules on card 0 and three on card 1, entries 0 and 1 go in the first round and
                // 2 to 4 in the second.
                for (; next < reads->size() && (*reads)[next].card == i; ++next) {
                    SRead& r = (*reads)[next];
                    if (progress) progress->Progress(0.1f + 0.15f * float(r.module), 1);
                    r.status = ReadModuleBlock(port, i, r.group, r.position, r.block);
                    // A bad signature is not reported as a failed read: the module did answer, and
                    // the completion gives it a fresh block.
                    if (LT_FAILED(r.status) && r.status != lt::E_BADSIGNATURE && progress)
                        progress->SetInfoText(Format("IDS_READMOUDLE_FAILED", {i + 1, r.module + 1}));
                }
                if (progress) {
                    progress->Progress(1.0f, 1);
                    progress->SetInfoText(Format("IDS_READMOUDLE_SUC", {i + 1}));
                }
            }
        },
        [this, reads, progress] {
            CloseProgress(progress);
            for (const SRead& r : *reads) {
                if (size_t(r.card) >= m_cards.size() ||
                    size_t(r.module) >= m_cards[size_t(r.card)]->modules.size())
                    continue;
                MoudleInfo& m = m_cards[size_t(r.card)]->modules[size_t(r.module)];
                // Three outcomes: a bad signature gives a new block, a good read gives the block
                // that was read, and any other failure leaves the old one untouched.
                if (r.status == lt::E_BADSIGNATURE)
                    m.block = NewModuleInfoBlock();
                else if (LT_SUCCEEDED(r.status))
                    m.block = r.block;
            }
            update();
            m_map->update();
            ShowBlock();
        });
}

void CIntelliModuleDlg::OnReadSelected() {
    if (m_busy || !m_selection.IsSet() || !m_selection.module->IsPresent()) return;
    const int card = IndexOf(m_selection.card);
    // The worker and its completion get indices instead of pointers, so the result can be checked
    // against the list as it stands then. The pointer difference is the index: the third module
    // gives 2.
    const int module = int(m_selection.module - m_selection.card->modules.data());
    const uint8_t group = m_selection.module->group, position = m_selection.module->position;
    auto read = std::make_shared<std::pair<HRESULT, ModuleInfoBlock>>(S_OK, ModuleInfoBlock{});
    const int port = m_port;
    RunOnWorker(
        [read, port, card, group, position] {
            read->first = ReadModuleBlock(port, card, group, position, read->second);
        },
        [this, read, card, module] {
            // A failed transfer changes neither the module nor the form. A bad signature goes on:
            // module and form receive a new block, and the message says that the data was invalid.
            if (LT_FAILED(read->first) && read->first != lt::E_BADSIGNATURE) {
                Tell(Format("IDS_READMOUDLE_FAILED", {card + 1, module + 1}));
                return;
            }
            const bool valid = LT_SUCCEEDED(read->first);
            const ModuleInfoBlock block = valid ? read->second : NewModuleInfoBlock();
            if (size_t(card) < m_cards.size() && size_t(module) < m_cards[size_t(card)]->modules.size())
                m_cards[size_t(card)]->modules[size_t(module)].block = block;
            m_edit = block;
            m_map->update();
            ShowBlock();
            Tell(valid ? Text("IDS_READ_SUC") : Format("IDS_READMOUDLE_INVALIDDATA", {card + 1, module + 1}));
        });
}

// Sends each present module its own stored block, not the form's; OnApplyToAll is what spreads the
// form's values beforehand. The blocks are copied first, so typing during the transfer does not
// alter what is sent.
void CIntelliModuleDlg::OnWriteAll() {
    if (m_busy || m_cards.empty()) return;
    struct SWrite {
        int card;
        bool present;
        uint8_t group, position;
        ModuleInfoBlock block;
    };
    auto writes = std::make_shared<std::vector<SWrite>>();
    for (size_t i = 0; i < m_cards.size(); ++i)
        for (const MoudleInfo& m : m_cards[i]->modules)
            writes->push_back({int(i), m.IsPresent(), m.group, m.position, m.block});
    IProgressDlg* progress = OpenProgress("IDS_WRITING_MOUDLEINFO");
    if (progress) progress->Begin();
    // The worker counts and the completion reads after the join, so a plain int needs no lock.
    auto failed = std::make_shared<int>(0);
    const int port = m_port;
    RunOnWorker(
        [writes, failed, progress, port] {
            // One exclusive section from the first module to the last: no
            // pictures reach a module between two writes either.
            CModuleExclusive exclusive;
            for (size_t k = 0; k < writes->size(); ++k) {
                const SWrite& w = (*writes)[k];
                if (!w.present)
                    ScaledPause(kAbsentPauseMs);
                else if (LT_FAILED(WriteModuleBlock(port, w.card, w.group, w.position, w.block)))
                    ++*failed;
                // Absent modules count too, so the bar moves evenly: after 3 of 12 entries it
                // stands at 0.25.
                if (progress) progress->Progress(float(k + 1) / float(writes->size()), 1);
            }
            if (progress) progress->Progress(1.0f, 1);
        },
        [this, failed, progress] {
            CloseProgress(progress);
            // One message however many writes failed; a run without failures ends silently.
            if (*failed) Tell(Text("IDS_WRITE_FAILED"));
        });
}

void CIntelliModuleDlg::OnWriteSelected() {
    if (m_busy || !m_selection.IsSet() || !m_selection.module->IsPresent()) return;
    const int card = IndexOf(m_selection.card);
    const uint8_t group = m_selection.module->group, position = m_selection.module->position;
    // A copy of the form's block, where OnWriteAll takes the block stored with each module.
    const ModuleInfoBlock block = m_edit;
    IProgressDlg* progress = OpenProgress("IDS_WRITING_MOUDLEINFO");
    if (progress) progress->Begin();
    auto status = std::make_shared<HRESULT>(S_OK);
    const int port = m_port;
    RunOnWorker([status, progress, port, card, group, position,
                 block] { *status = WriteModuleBlock(port, card, group, position, block, progress); },
                [this, status, progress] {
                    CloseProgress(progress);
                    Tell(Text(LT_FAILED(*status) ? "IDS_WRITE_FAILED" : "IDS_WRITE_SUC"));
                });
}

// Changes the blocks in memory only; nothing reaches a module until OnWriteAll. Blocks with a size
// field of 0 are passed over.
void CIntelliModuleDlg::OnApplyToAll() {
    for (auto& card : m_cards)
        for (MoudleInfo& m : card->modules)
            if (m.block.SizeField() != 0) CopyBlockKeepingIdentity(m_edit, m.block);
}

// Builds the card list from a parameter file instead of asking the port. Cancelling the file
// choice leaves everything as it was, and the old cards are cleared only after the file has
// loaded.
void CIntelliModuleDlg::OnFaultTolerantMode() {
    if (m_busy) return;
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = QStringLiteral("rcvp (*.rcvp)|*.rcvp||");
    const QStringList paths = prompter->ChooseFile(request);
    if (paths.isEmpty()) return;
    // A file that does not load would leave the old parameters under a new list.
    if (LT_FAILED(m_param.LoadFromFile(paths.front(), 255))) {
        Tell(Text("SCREENSETUP_COMMEN_OPENPARA_ERROR"));
        return;
    }
    ClearCards();
    const CRcvLayout& layout = *m_param.GetRcvLayOut();
    const SModuleInfo module = m_param.GetParamGeneral()->GetModuleInfo();
    for (int k = 0; k < layout.GetValidCount(); ++k) {
        SRcvRegionData region;
        if (!layout.GetValidRcvRegion(k, region)) continue;
        // A region that cannot hold modules is skipped and the rest still follow, whereas
        // detection on the port stops at such a card.
        if (auto card = MakeCard(region.x, region.y, region.width, region.height, module))
            m_cards.push_back(std::move(card));
    }
    NumberModules(m_cards, LineDir(), SplitMethod());
    m_map->update();
}

// Copies the selected module's block into the form. With nothing selected the form keeps its last
// block.
intptr_t CIntelliModuleDlg::OnModuleSelected() {
    if (m_selection.IsSet()) {
        m_edit = m_selection.module->block;
        ShowBlock();
    }
    return 0;
}

// Reads the whole form after each change of text, into a copy first. One unreadable number, such
// as a box just emptied, shows a message and leaves m_edit and the selected module as they were,
// so a half-converted form is never stored.
void CIntelliModuleDlg::StoreBlock() {
    // While ShowBlock fills the boxes one by one, the later ones still hold the previous block's
    // texts; storing at that point would mix two blocks.
    if (m_showing) return;
    ModuleInfoBlock edited = m_edit;
    for (const SValueEdit& v : m_values) {
        const QString text = v.edit->text();
        bool ok = true;
        switch (v.kind) {
            case SValueEdit::kText:
                edited.SetText(v.offset, v.units, text.left(v.units - 1));
                break;
            case SValueEdit::kU16: {
                const uint value = text.toUInt(&ok);
                // toUInt accepts more than the field holds: 70000 would be cut to 4464 by the
                // cast, so it is refused instead.
                ok = ok && value <= 0xFFFF;
                if (ok) edited.SetU16(v.offset, uint16_t(value));
                break;
            }
            case SValueEdit::kI32: {
                const int value = text.toInt(&ok);
                if (ok) edited.SetI32(v.offset, value);
                break;
            }
            case SValueEdit::kF32: {
                const float value = text.toFloat(&ok);
                if (ok) edited.SetF32(v.offset, value);
                break;
            }
        }
        if (!ok) {
            Tell(tr("Please enter a number."));
            return;
        }
    }
    m_edit = edited;
    // The module on the map follows the form at once, through the same copy routine that
    // OnApplyToAll uses, so OnWriteAll sends the edited values.
    if (m_selection.IsSet()) CopyBlockKeepingIdentity(m_edit, m_selection.module->block);
}

// Fills the form from m_edit. The flag is held for the whole loop, because each setText calls
// StoreBlock through textChanged.
void CIntelliModuleDlg::ShowBlock() {
    m_showing = true;
    for (const SValueEdit& v : m_values) {
        switch (v.kind) {
            case SValueEdit::kText:
                v.edit->setText(m_edit.Text(v.offset, v.units));
                break;
            case SValueEdit::kU16:
                v.edit->setText(QString::number(m_edit.U16(v.offset)));
                break;
            case SValueEdit::kI32:
                v.edit->setText(QString::number(m_edit.I32(v.offset)));
                break;
            case SValueEdit::kF32:
                // Nine significant digits are enough for any float to read back as the same value,
                // so showing a block and storing it again does not alter it.
                v.edit->setText(QString::number(double(m_edit.F32(v.offset)), 'g', 9));
                break;
        }
    }
    m_showing = false;
}

namespace {

// The entry's row: set when the library's objects load, so every program and
// test that carries this dialog has it.
[[maybe_unused]] const bool g_registered = (Openers().intelliModule = &OpenIntelliModule, true);

}  // namespace

// Returns when the dialog is closed; exec runs it modally, and its destructor then waits for the
// worker. Other code reaches it through the intelliModule entry of Openers(), which is set while
// static objects are initialised.
void OpenIntelliModule(int32_t port) {
    CIntelliModuleDlg dialog(port);
    dialog.exec();
}

}  // namespace lt::screensetup
