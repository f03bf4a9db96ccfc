/*
 * Runs the tests of Steps II to VI and turns the operator's answers into fields of the set.
 * Initialise fills a page from the current set, a test mode goes to the cards, and OnWizardNext
 * checks and stores the answer; E_FAIL there keeps the wizard on the page. Steps II to IV share
 * the state cycling of CISStepShownStates, driven by radios or ticks. Showing a state can change
 * the live set, so a page reads its preselection first and writes the final answer on leaving.
 * Steps V and VI rely on IsColumnCase to agree on the side being measured.
 */
#include "ISSteps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "Controls.h"
#include "ISShowSource.h"
#include "ReceiverTexts.h"
#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup {

namespace {

constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0x00FF0000;
// One radio id per state, so a subclass can ask for at most four states.
constexpr int kStateRadios[] = {1044, 1045, 1047, 1048};

QLabel* Label(QWidget* page, int id, int x, int y, int width) {
    auto* label = MakeControl<QLabel>(page, id);
    label->setGeometry(x, y, width, 20);
    return label;
}

QComboBox* Combo(QWidget* page, int id, int x, int y, int width) {
    auto* combo = MakeControl<QComboBox>(page, id);
    combo->setGeometry(x, y, width, 22);
    return combo;
}

// A combo without a current entry reports -1; it counts as entry 0, which Steps II and III treat
// as not answered.
int Selected(const QComboBox* combo) {
    return std::max(0, combo->currentIndex());
}

}  // namespace

// True when both settings agree: direction 0 or 1 with the vertical routine, or another direction
// without it. Direction 0 without the vertical routine gives false, so the height is measured.
bool IsColumnCase(const CHWParamRcvGeneral& general) {
    const bool horizontal = general.GetLineDir() == 0 || general.GetLineDir() == 1;
    return horizontal == (general.IsVerticalRoutine() != 0);
}

// Button ids are the state numbers from 0, so idClicked hands PickState a state directly.
// ApplyState is pure virtual and must not be called from here; subclasses start the show in
// Initialise.
CISStepShownStates::CISStepShownStates(int dialogId, int stepNumber, int states, CHWParamRcvGeneral* general,
                                       CISStepsInitValues* values, QWidget* parent)
    : CISStepBase(dialogId, stepNumber, general, values, parent), m_states(states) {
    resize(480, 220);
    m_radios = new QButtonGroup(this);
    for (int i = 0; i < states; ++i) {
        auto* radio = MakeControl<QRadioButton>(this, kStateRadios[i], QString::number(i + 1));
        radio->setGeometry(10 + 60 * i, 12, 50, 20);
        m_radios->addButton(radio, i);
    }
    m_autoChange = MakeControl<QCheckBox>(this, 1046, QStringLiteral("自动切换"));
    m_autoChange->setGeometry(10 + 60 * states, 12, 160, 20);
    connect(m_radios, &QButtonGroup::idClicked, this, &CISStepShownStates::PickState);
    connect(m_autoChange, &QCheckBox::clicked, this, [this] { m_ticks = 0; });
}

bool CISStepShownStates::IsAutoChange() const {
    return m_autoChange->isChecked();
}

void CISStepShownStates::SetAutoChange(bool on) {
    m_autoChange->setChecked(on);
}

// Has no range check, unlike PickState: the state must have a radio. setChecked does not emit
// idClicked, so ApplyState runs once.
void CISStepShownStates::StartState(int state) {
    m_state = state;
    m_radios->button(state)->setChecked(true);
    ApplyState(state, false);
}

void CISStepShownStates::PickState(int state) {
    if (state < 0 || state >= m_states) return;
    m_state = state;
    m_radios->button(state)->setChecked(true);
    ApplyState(state, false);
    m_ticks = 0;
}

void CISStepShownStates::OnTick() {
    if (!IsAutoChange() || m_ticks < 4) return;
    m_state = (m_state + 1) % m_states;
    ApplyState(m_state, true);
    m_radios->button(m_state)->setChecked(true);
    // Restarts one below the 0 of a manual pick, so five increments are needed to reach 4 again.
    m_ticks = -1;
}

// --- Step II: data polarity ---

CISStep_II::CISStep_II(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepShownStates(kDialogId, 2, 2, general, values, parent) {
    Label(this, 1050, 10, 50, 460);
    m_answers = Combo(this, 1049, 10, 80, 460);
}

void CISStep_II::Initialise() {
    LocalizeDialog(this, kDialogId);
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModePolarity;
    m_screenType = m_general->GetScreenInfo().bytes[0];
    m_answers->addItem(Text("IDS_SCREENSetup_CISStep2_Answer1"));
    // Entry 0 is the one OnWizardNext refuses; entries 1 and 2 are worded by screen type: type 0
    // takes texts 2 and 3, type 1 texts 4 and 5, others 6 and 7.
    const int first = m_screenType == 0 ? 2 : m_screenType == 1 ? 4 : 6;
    for (int i = first; i < first + 2; ++i)
        m_answers->addItem(Text(QStringLiteral("IDS_SCREENSetup_CISStep2_Answer%1").arg(i)));
    if (m_screenType <= 1) {
        const int remembered = m_values->step2Answer;
        m_answers->setCurrentIndex(
            m_values->step2Answered && remembered >= 0 && remembered < m_answers->count() ? remembered : 0);
    } else {
        m_answers->setCurrentIndex(m_general->IsDataReverse() ? 2 : 1);
    }
    SetAutoChange(true);
    StartState(0);
    // Cleared after the preselection has read it; done earlier, screen types above 1 would
    // preselect entry 1 whatever the set held.
    m_general->SetDataReverse(0);
}

// Changes the packet and the frame but not the set, whose reverse flag waits for OnWizardNext.
void CISStep_II::ApplyState(int state, bool) {
    Packet().SetFlag(SSmartSetPack::kFlagDataNotInverted, state == 1);
    SendSmartSetPack();
    WizardShowSource().FillFrame(state == 1 ? kWhite : kBlack);
}

HRESULT CISStep_II::OnWizardNext() {
    const int entry = Selected(m_answers);
    if (entry == 0) {
        Say(Text("IDS_SCREENSetup_CISStep2_cursel0"));
        return E_FAIL;
    }
    if (m_screenType <= 1) {
        m_general->SetDataReverse(entry == 2);
    } else {
        // The state shown last may have left the flag either way, so the answer overwrites it.
        Packet().SetFlag(SSmartSetPack::kFlagDataNotInverted, entry == 1);
        m_general->SetDataReverse(entry == 2);
    }
    m_values->step2Answered = 1;
    m_values->step2Answer = entry;
    return S_OK;
}

// --- Step III: OE polarity ---

CISStep_III::CISStep_III(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepShownStates(kDialogId, 3, 2, general, values, parent) {
    Label(this, 1050, 10, 50, 460);
    m_answers = Combo(this, 1049, 10, 80, 460);
}

void CISStep_III::Initialise() {
    LocalizeDialog(this, kDialogId);
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModePolarity;
    for (int i = 1; i <= 3; ++i)
        m_answers->addItem(Text(QStringLiteral("IDS_SCREENSetup_CISStep4_Answer%1").arg(i)));
    m_answers->setCurrentIndex(m_general->IsOeHighValid() ? 1 : 2);
    // The first state is set up by hand because StartState would go through ApplyState, which also
    // writes the set's OE polarity.
    Packet().bytes[SSmartSetPack::kOePolarity] = 1;
    SendSmartSetPack();
    SetAutoChange(true);
    m_state = 0;
    m_radios->button(0)->setChecked(true);
    WizardShowSource().FillFrame(kWhite);
}

// Unlike Step II, showing a state here writes the live set, so OnWizardNext has to store the
// answer over it.
void CISStep_III::ApplyState(int state, bool) {
    Packet().bytes[SSmartSetPack::kOePolarity] = state == 0 ? 1 : 0;
    SendSmartSetPack();
    m_general->SetOeHighValid(state == 1);
}

HRESULT CISStep_III::OnWizardNext() {
    int entry = Selected(m_answers);
    // Entry 0 does not block this step: on Yes the wizard goes on with the polarity the set and
    // the packet hold at that moment, and 0 is remembered as the answer.
    if (entry == 0) {
        if (Ask("IDS_SCREENSetup_CISStep4_cursel0", PromptIcon::kQuestion, kPromptYes | kPromptNo) !=
            kPromptYes)
            return E_FAIL;
    } else {
        Packet().bytes[SSmartSetPack::kOePolarity] = entry == 1 ? 1 : 0;
        m_general->SetOeHighValid(entry == 1);
    }
    m_values->step3Answered = 1;
    m_values->step3Answer = entry;
    return S_OK;
}

// --- Step IV: colour order ---

CISStep_IV::CISStep_IV(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepShownStates(kDialogId, 4, 4, general, values, parent) {
    resize(480, 240);
    // The array index is the state number; the control ids do not follow that order.
    const int ids[] = {1058, 1053, 1055, 1057};
    const int labels[] = {1059, 1052, 1054, 1056};
    for (int i = 0; i < 4; ++i) {
        Label(this, labels[i], 10, 50 + 40 * i, 120)->setText(QString::number(i + 1));
        m_answers[i] = Combo(this, ids[i], 140, 48 + 40 * i, 200);
    }
}

void CISStep_IV::Initialise() {
    LocalizeDialog(this, kDialogId);
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeColour;
    for (QComboBox* combo : m_answers) {
        for (int i = 1; i <= 4; ++i)
            combo->addItem(Text(QStringLiteral("IDS_SCREENSetup_CISStep52_Strings%1").arg(i)));
        combo->setCurrentIndex(0);
    }
    SetAutoChange(true);
    WizardShowSource().FillFrame(kRed);
    // Read before StartState, whose ApplyState overwrites all four sources with the test pattern.
    const int sources[] = {m_general->GetRedSource(), m_general->GetGreenSource(), m_general->GetBlueSource(),
                           m_general->GetVirtualRedSource()};
    for (int i = 0; i < 4; ++i) {
        // Entries run against sources: source 2 is entry 1, source 0 is entry 3. StoreSources
        // reverses this with the same subtraction. A source outside 0 to 3 selects entry 0.
        const int entry = 3 - sources[i];
        m_answers[i]->setCurrentIndex(entry >= 0 && entry < 4 ? entry : 0);
    }
    StartState(0);
}

void CISStep_IV::ApplyState(int state, bool) {
    Packet().bytes[SSmartSetPack::kChannel] = uint8_t(state);
    // Only channel k is driven by the red frame (source 2); the others read
    // the empty green byte.
    auto source = [state](int channel) { return channel == state ? 2 : 1; };
    // Channel 3 is passed first, then 0 to 2: state 1 gives 1, 1, 2, 1.
    m_general->SetColorSource(source(3), source(0), source(1), source(2));
    SendSmartSetPack();
}

void CISStep_IV::StoreSources() {
    CZk4LockGuard hold(m_general);
    m_general->SetRedSource(3 - Selected(m_answers[0]));
    m_general->SetGreenSource(3 - Selected(m_answers[1]));
    m_general->SetBlueSource(3 - Selected(m_answers[2]));
    m_general->SetVirtualRedSource(3 - Selected(m_answers[3]));
}

// Going back must store too, or the set would keep the test sources of the state shown last.
HRESULT CISStep_IV::OnWizardBack() {
    StoreSources();
    return S_OK;
}

HRESULT CISStep_IV::OnWizardNext() {
    StoreSources();
    return S_OK;
}

// --- Step V: lit lines ---

CISStep_V::CISStep_V(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepBase(kDialogId, 5, general, values, parent) {
    resize(480, 160);
    m_label = Label(this, 1030, 10, 40, 300);
    m_count = MakeControl<QLineEdit>(this, 1010, QStringLiteral("16"));
    m_count->setGeometry(320, 38, 80, 22);
}

void CISStep_V::Initialise() {
    LocalizeDialog(this, kDialogId);
    SSmartSetPack& p = Packet();
    p.bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeModule;
    p.SetWord(SSmartSetPack::kScanLength, 0x0800);
    p.SetWord(SSmartSetPack::kPosition, 0x0800);
    SendSmartSetPack();
    const SModuleInfo module = m_general->GetModuleInfo();
    const bool columns = IsColumnCase(*m_general);
    m_label->setText(Text(columns ? "IDS_MODULE_BRIGHT_COL_COUNT" : "IDS_MODULE_BRIGHT_ROW_COUNT"));
    // Cut lines are left out of the count: a height of 32 with cutCount 2 shows 30, and
    // OnWizardNext adds the 2 back.
    m_count->setText(QString::number(int(columns ? module.width : module.height) - module.cutCount));
}

HRESULT CISStep_V::OnWizardNext() {
    // toInt gives 0 for empty or non-numeric text, so the check for count <= 0 rejects that as
    // well.
    const int count = m_count->text().trimmed().toInt();
    SModuleInfo module = m_general->GetModuleInfo();
    const int side = count + module.cutCount;
    // The side is one stored byte: a larger count would wrap.
    if (count <= 0 || side > 255) {
        Say(Text("ScreenSetup_ISStepV_Row_Err"), PromptIcon::kInformation);
        m_count->setFocus();
        return E_FAIL;
    }
    // Locked after the checks, so the message is not shown with this lock held. The module info
    // goes back whole, with one side changed.
    CZk4LockGuard hold(m_general);
    if (IsColumnCase(*m_general))
        module.width = uint8_t(side);
    else
        module.height = uint8_t(side);
    m_general->SetModuleInfo(module);
    return S_OK;
}

// --- Step VI: scan mode ---

CISStep_VI::CISStep_VI(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepBase(kDialogId, 6, general, values, parent) {
    resize(480, 160);
    m_label = Label(this, 1059, 10, 40, 300);
    m_choice = Combo(this, 1007, 320, 38, 100);
}

void CISStep_VI::Initialise() {
    LocalizeDialog(this, kDialogId);
    const SModuleInfo module = m_general->GetModuleInfo();
    const bool columns = IsColumnCase(*m_general);
    m_side = columns ? module.width : module.height;
    // The list and the combo grow together, so a combo index is also a list index. Nothing clears
    // them: Initialise must run once per page. A side of 16 offers 1, 2, 4, 8 and 16.
    for (int i = 1; i <= 128; ++i)
        if (m_side % i == 0) {
            m_candidates.push_back(i);
            m_choice->addItem(QString::asprintf("%d", i));
        }
    const int scan = m_general->GetScanMode();
    int preselect = -1;
    // With cut lines the operator picks the scan mode itself and no test is sent; without them the
    // choice is the number of lit lines.
    if (module.cutCount != 0) {
        m_label->setText(Text("IDS_ASK_MODULE_SCAN"));
        SetRedText(m_label, true);
        preselect = scan;
    } else {
        SSmartSetPack& p = Packet();
        p.bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeScanLine;
        p.bytes[SSmartSetPack::kScanMode] = uint8_t(scan);
        // Both sides are bytes, so the product is at most 65025 and fits the word.
        p.SetWord(SSmartSetPack::kScanLength, uint16_t(module.width * module.height));
        SendSmartSetPack();
        m_label->setText(Text(columns ? "IDS_MODULE_BRIGHT_COL_COUNT" : "IDS_MODULE_BRIGHT_ROW_COUNT"));
        const int other = columns ? module.height : module.width;
        // Inverse of the division in OnWizardNext: side 32 at scan 8 preselects 4 lit lines, and
        // 32 / 4 gives 8 again.
        if (scan > 0 && other % scan == 0) preselect = m_side / scan;
    }
    // A value that is no candidate, such as the initial -1, selects index 0, which is 1 because 1
    // divides any side.
    const int index = int(m_candidates.indexOf(preselect));
    m_choice->setCurrentIndex(index >= 0 ? index : 0);
}

HRESULT CISStep_VI::OnWizardNext() {
    // The default of 1 keeps the division below from dividing by zero if the index has no
    // candidate.
    const int candidate = m_candidates.value(Selected(m_choice), 1);
    CZk4LockGuard hold(m_general);
    const int scan = m_general->GetModuleInfo().cutCount != 0 ? candidate : m_side / candidate;
    m_general->SetScanMode(uint8_t(scan));
    SSmartSetPack& p = Packet();
    // Filled in after SetScanMode, so both values are asked of a set that already has the new scan
    // mode.
    p.bytes[SSmartSetPack::kScanMode] = m_general->GetScanMode();
    p.SetWord(SSmartSetPack::kScanLength, m_general->GetOneScanLenExtra());
    return S_OK;
}

}  // namespace lt::screensetup
