/*
 * Edits the sending card's port areas and sends them with the card's other parameters. m_fields is
 * the shared state: FillFromRecord loads it from a detected record, ReadControls and ApplyLayout
 * bring it in line with the controls, Send copies it into the entry's parameter object, and
 * OpenAdvanced lends it to the advanced dialog and takes it back. While Send runs the engine on a
 * worker, the engine reports through Begin, Progress and End, which pass their work to the page's
 * own thread. Afterwards the mode dialog above the page detects the card again.
 */
#include "SCSimpleDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <cstring>

#include "CardWork.h"
#include "LibraryState.h"
#include "SendCardHigh.h"
#include "SendCardModeDlg.h"
#include "Zk4ScreenSetup.h"
#include "lt/endian.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {

namespace {

// The mode page fills its placeholder with this page.
const bool g_registered = [] {
    // Runs during static initialization, so the factory's hooks are set once this module is
    // loaded, without a call from elsewhere. The fill hook ignores a page of another type.
    SimplePageFactory().create = [](QWidget* parent) -> QWidget* { return new CSCSimpleDlg(parent); };
    SimplePageFactory().fill = [](QWidget* page, const SSCDetectBack& record) {
        if (auto* simple = dynamic_cast<CSCSimpleDlg*>(page)) simple->FillFromRecord(record);
    };
    return true;
}();

}  // namespace

CSCSimpleDlg::CSCSimpleDlg(QWidget* parent) : QWidget(parent) {
    (void)g_registered;
    auto* grid = new QGridLayout(this);
    m_combo = WithId(new QComboBox(this), kLayoutCombo);
    grid->addWidget(m_combo, 0, 0, 1, 5);
    for (int p = 0; p < 4; ++p) {
        m_portLabels[p] = new QLabel(QStringLiteral("Port %1").arg(p + 1), this);
        if (p >= 2) WithId(m_portLabels[p], p == 2 ? kPort3Label : kPort4Label);
        grid->addWidget(m_portLabels[p], p + 1, 0);
        for (int v = 0; v < 4; ++v) {
            m_edits[p][v] = WithId(new QLineEdit(this), kAreaEdits[p][v]);
            grid->addWidget(m_edits[p][v], p + 1, v + 1);
        }
    }
    m_send = WithId(new QPushButton(tr("Send"), this), kSend);
    m_advanced = WithId(new QPushButton(tr("Advanced"), this), kAdvanced);
    auto* hidden = WithId(new QPushButton(this), kHidden);
    hidden->hide();
    grid->addWidget(m_send, 5, 3);
    grid->addWidget(m_advanced, 5, 4);
    LocalizeDialog(this, kSimplePageDialogId);

    // The entries follow the order of OutputPresets, because ReadControls uses the combo index
    // directly as the layout and ApplyLayout uses it as the preset's index. The custom entry comes
    // last, so its index has to equal kCustomLayout; a new preset must keep that true.
    for (const SOutputPreset& p : OutputPresets())
        m_combo->addItem(QString::asprintf("%d x %d", p.width, p.height));
    m_combo->addItem(Text("ScreenSetup_Custom"));
    m_combo->setCurrentIndex(m_fields.layout);
    ShowFields();
    Refresh();

    // activated fires only on a user's choice, not on setCurrentIndex, so code that sets the index
    // calls Refresh itself.
    connect(m_combo, &QComboBox::activated, this, [this] { Refresh(); });
    connect(m_send, &QPushButton::clicked, this, [this] { SendButton(); });
    connect(m_advanced, &QPushButton::clicked, this, [this] { OpenAdvanced(); });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CSCSimpleDlg::~CSCSimpleDlg() {
    MessageBus::Forget(this);
}

intptr_t CSCSimpleDlg::OnMessage(uint32_t message, uintptr_t, intptr_t lParam) {
    // Only notes that the output size is out of date; the detection waits until OpenAdvanced needs
    // it.
    if (message == kMsgRereadResolution) m_reread = lParam != 0;
    return 0;
}

void CSCSimpleDlg::ReadControls() {
    // No selection, index -1, counts as custom, so the areas then come from the edit fields.
    m_fields.layout = m_combo->currentIndex() < 0 ? kCustomLayout : m_combo->currentIndex();
}

void CSCSimpleDlg::ShowFields() {
    for (int p = 0; p < 4; ++p) {
        const SPortArea& a = m_fields.areas[size_t(p)];
        const int32_t values[4] = {a.colStart, a.rowStart, a.colLength, a.rowHeight};
        for (int v = 0; v < 4; ++v) m_edits[p][v]->setText(QString::number(values[v]));
    }
}

void CSCSimpleDlg::ApplyLayout() {
    // A preset overwrites all four areas and the input size, and the edits then show the result.
    // The custom layout goes the other way: the edits are the source and the input size stays as
    // it was.
    if (m_fields.layout >= 0 && m_fields.layout < kCustomLayout) {
        const SOutputPreset& preset = OutputPresets()[size_t(m_fields.layout)];
        m_fields.inputWidth = preset.width;
        m_fields.inputHeight = preset.height;
        m_fields.areas = preset.ports;
        ShowFields();
        return;
    }
    for (int p = 0; p < 4; ++p) {
        int32_t* values[4] = {&m_fields.areas[size_t(p)].colStart, &m_fields.areas[size_t(p)].rowStart,
                              &m_fields.areas[size_t(p)].colLength, &m_fields.areas[size_t(p)].rowHeight};
        // Text that is not a whole number, an empty field included, becomes 0.
        for (int v = 0; v < 4; ++v) *values[v] = m_edits[p][v]->text().toInt();
    }
}

void CSCSimpleDlg::Refresh() {
    // The layout has to be read first, since both the read-only state and the branch ApplyLayout
    // takes depend on it.
    ReadControls();
    const bool custom = m_fields.layout == kCustomLayout;
    // Only classes 1 and 2 show ports 3 and 4; the hidden edits keep their values and still take
    // part in ApplyLayout.
    const bool fourPort = m_fields.cardClass == 1 || m_fields.cardClass == 2;
    for (int p = 0; p < 4; ++p) {
        for (QLineEdit* e : m_edits[p]) {
            e->setReadOnly(!custom);
            if (p >= 2) e->setVisible(fourPort);
        }
        if (p >= 2) m_portLabels[p]->setVisible(fourPort);
    }
    ApplyLayout();
}

void CSCSimpleDlg::FillFromRecord(const SSCDetectBack& record) {
    const uint8_t* b = record.bytes;
    SSendCardFields& f = m_fields;
    f.cardClass = CardClassOf(record);
    const bool fourPort = f.cardClass == 1 || f.cardClass == 2;
    const PortAreas areas = AreasOfRecord(record);
    // Only the ports the card has are compared, so a two-port card can match a preset by its first
    // two areas alone.
    f.layout = MatchPreset(areas, fourPort ? 4 : 2);
    // On a two-port card the areas of ports 3 and 4 are not taken from the record; they keep their
    // former values unless a preset replaces them in Refresh.
    for (size_t p = 0; p < (fourPort ? 4u : 2u); ++p) f.areas[p] = areas[p];
    f.autoBright = b[SSCDetectBack::kAutoBright];
    f.frameRate = b[SSCDetectBack::kFrameRate];
    f.realParamFlags = b[SSCDetectBack::kRealParamFlags];
    f.rotate = b[SSCDetectBack::kRotate];
    std::memcpy(f.takeOut.data(), b + SSCDetectBack::kTakeOut, f.takeOut.size());
    std::memcpy(f.clock.data(), b + 82, f.clock.size());
    f.testMode = b[103];
    f.temperature = {b[98], b[99]};
    f.humidity = {b[110], b[111]};
    f.byte41 = b[41];
    f.byte42 = b[42];
    std::memcpy(f.bytes89.data(), b + 89, f.bytes89.size());
    f.family3 = b[89] == kCardFamily3;
    f.dvi = DviMeasures(record);
    // The index and the edits must both be set before Refresh. It reads the layout back from the
    // combo box and, for a custom layout, the areas back from the edits, so stale controls would
    // overwrite the values just loaded.
    m_combo->setCurrentIndex(f.layout);
    ShowFields();
    Refresh();
}

HRESULT CSCSimpleDlg::SendButton() {
    if (CurrentSendingCardPort == 0) {
        TellKey("ScreenSetup_SendCardModeDlg_NoCom");
        return E_FAIL;
    }
    IScreenSetupCallback* host = Entry().Callback();
    if (!host || LT_FAILED(host->AskAdminPassword(0))) return E_FAIL;
    if (m_sending) return E_FAIL;
    // The button stays disabled for the whole transfer, and m_sending refuses a call that arrives
    // by another way.
    m_send->setEnabled(false);
    const HRESULT hr = Send();
    m_send->setEnabled(true);
    return hr;
}

HRESULT CSCSimpleDlg::Send() {
    // The edits have no change handler, so numbers typed since the last Refresh reach m_fields
    // only here.
    ReadControls();
    ApplyLayout();
    // Checked before the progress dialog opens and before the shared parameter object is changed,
    // so a refused layout leaves both alone.
    switch (CheckBandwidth(m_fields.areas, m_fields.frameRate, m_fields.dvi.frameRate)) {
        case Bandwidth::kDviTooHigh:
            TellKey("ScreenSetup_DVI_TOO_HIGh_MIN_AREA");
            return -1;
        case Bandwidth::kPort1TooBig:
            TellKey("ScreenSetup_PortAreaTooBig1");
            return -1;
        case Bandwidth::kPort2TooBig:
            TellKey("ScreenSetup_PortAreaTooBig2");
            return -1;
        case Bandwidth::kFits:
            break;
    }
    m_progress = OpenCardProgress("ScreenSetup_Commen_SendCardSetPara", "ScreenSetup_Commen_Sending");
    if (!m_progress) return E_FAIL;
    m_sending = true;

    CHWParamSendingCard& param = Entry().SendingCardParam();
    for (int p = 0; p < 4; ++p) param.SetOutputRect(p, m_fields.areas[size_t(p)].ToCard());
    param.SetRotate(m_fields.rotate);
    param.SetIsAutoBrighte(m_fields.autoBright);
    param.SetFrameRate(m_fields.frameRate);
    param.SetRealParamFlags(m_fields.realParamFlags);
    // The first four bytes form one number, lowest byte first, and the fifth is passed on its own:
    // 0x10, 0x27, 0, 0 gives 0x2710, which is 10000.
    const auto& t = m_fields.takeOut;
    param.SetTakeOutParam(
        {uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24, t[4]});
    uint8_t buffer[1024] = {};
    HRESULT hr = param.SaveToBuffer(buffer, sizeof buffer);
    if (LT_SUCCEEDED(hr)) {
        const int length = param.GetNeedSaveBufLen();
        // The page itself is the engine's callback, and the work borrows buffer from this stack
        // frame, so RunCardWork must not return before the work has ended.
        hr = RunCardWork([&] { return Zk4SetSendingCardParam(this, 0, buffer, length); });
    }
    // The end report came on the queue before the worker's end did.
    DestroyProcessDlg(m_progress);
    // Cleared at once, because a queued Begin, Progress or End that runs later tests this pointer
    // before using the dialog.
    m_progress = nullptr;
    m_sending = false;
    // The card shows what it took.
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* mode = dynamic_cast<CSendCardModeDlg*>(o)) {
            mode->DetectSendingCard();
            break;
        }
    return hr;
}

namespace {
// The engine reports on its worker; the dialog and the boxes live here.
template <class F>
void OnOwnThread(QObject* page, F f) {
    // A call from the worker is queued and not waited for, so the engine goes on before the dialog
    // has changed. The page is the context object, so Qt drops calls still queued when it is
    // destroyed.
    if (QThread::currentThread() == page->thread())
        f();
    else
        QMetaObject::invokeMethod(page, std::move(f), Qt::QueuedConnection);
}
}  // namespace

HRESULT CSCSimpleDlg::Begin() {
    OnOwnThread(this, [this] {
        if (m_progress) m_progress->Begin();
    });
    return S_OK;
}

HRESULT CSCSimpleDlg::Progress(float fraction, int32_t kind) {
    OnOwnThread(this, [this, fraction, kind] {
        if (m_progress) m_progress->Progress(fraction, kind);
    });
    return S_OK;
}

HRESULT CSCSimpleDlg::End(HRESULT result) {
    // The result is captured by value, since the engine's call has usually returned by the time
    // this runs. The message is shown even if the progress dialog is already gone.
    OnOwnThread(this, [this, result] {
        if (m_progress) m_progress->End(result);
        if (LT_SUCCEEDED(result))
            TellKey("ScreenSetup_Commen_SendOK");
        else if (uint32_t(result) == 0xE0830500u)
            TellKey("ScreenSetup_Commen_SendFail_Eraser");
        else if (uint32_t(result) == 0xE0830501u)
            TellKey("ScreenSetup_Commen_SendFail_Write");
        else
            TellKey("ScreenSetup_Commen_SendFail");
    });
    return S_OK;
}

void CSCSimpleDlg::OpenAdvanced() {
    // Detects again only after a resolution write was announced. Only width and height are
    // replaced, so the other measurements and the user's unsent settings survive; a failed
    // detection keeps the old size.
    if (m_reread) {
        m_advanced->setEnabled(false);
        // Paints the disabled state immediately instead of leaving it to a later paint event, as
        // the detection starts right away.
        m_advanced->repaint();
        int port = 0;
        SSCDetectBack record;
        if (LT_SUCCEEDED(DetectCardOnWorker(port, record))) {
            const SDviMeasures fresh = DviMeasures(record);
            m_fields.dvi.width = fresh.width;
            m_fields.dvi.height = fresh.height;
        }
        m_reread = false;
        m_advanced->setEnabled(true);
    }
    CSendCardHigh dialog(this, m_fields, window());
    dialog.exec();
    // The fields are taken back whatever way the dialog was closed, and the next Send uses them.
    m_fields = dialog.Fields();
}

}  // namespace lt::screensetup
