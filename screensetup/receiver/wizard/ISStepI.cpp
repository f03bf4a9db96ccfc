/*
 * Runs the wizard's first page and the quick page built around it. The constructors make the
 * controls; Initialise fills them from the parameter set and sends the basics packet. From then on
 * the handlers write screen type, chip, line direction and the marks straight to the set, while
 * OnWizardNext reads the typed size back through Exchange, checks it and stores it. m_loading
 * keeps the combo box handlers quiet while Initialise fills the boxes. CISStep1Quick hosts a
 * CISStep_I in quick mode, hears its screen type over the message bus and fills the packet before
 * the colour exchange and on leaving.
 */
#include "ISStepI.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ClrExchange.h"
#include "Controls.h"
#include "ISShowSource.h"
#include "IntelligentSetting.h"
#include "ReceiverTexts.h"
#include "advanced/VoidPoints.h"
#include "chips/ChipType.h"
#include "ltplatform/controlkit/ACEdit.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/MessageBus.h"

namespace lt::screensetup {

namespace {

// Applies to each side; it also keeps the sizes within the uint8_t they are stored in.
constexpr int kMaxSide = 128;
// The length of the remembered route sequence as well. Both limits are needed in quick mode: 128 x
// 32 just fits, while 128 x 64 has two permitted sides but 8192 points.
constexpr int kMaxPoints = 4096;
constexpr uint32_t kMidGrey = 0x80808080;

QString ChipName(int row) {
    const SChipTypeName* chip = CHWParamRcvGeneral::GetChipType(row);
    return chip ? QString::fromUtf16(chip->name) : QString();
}

// The register bytes each chip starts from when it is chosen here.
void SetDefaultRegisters(CHWParamRcvGeneral& g, int code) {
    // SetDefaultCurrent works on the set itself, so no copy may be stored over its result.
    if (code == 16) {
        g.SetDefaultCurrent();
        return;
    }
    // Works on a copy of the current bytes, so those a case does not set keep their values.
    SChipCustom c = g.GetChipCustom();
    // Fills bytes 2 to 7 alternately and clears 8 to 15. Bytes 0 and 1 are left alone, because
    // ApplyChipType may just have put the clock word there.
    auto pairs = [&](uint8_t even, uint8_t odd) {
        for (int i : {2, 4, 6}) c.bytes[i] = even;
        for (int i : {3, 5, 7}) c.bytes[i] = odd;
        std::fill(c.bytes + 8, c.bytes + 16, uint8_t(0));
    };
    switch (code) {
        case 17:
            pairs(0x07, 0x2B);
            break;
        case 18:
            pairs(0x00, 0x2B);
            break;
        case 20:
            pairs(0x00, 0x7F);
            break;
        case 21:
        case 23:
            // The even bytes and those from 8 on stay as they were, unlike in the cases that use
            // pairs.
            for (int i : {3, 5, 7}) c.bytes[i] = 0x7F;
            break;
        case 24:
            pairs(0x5F, 0xAB);
            break;
        case 25:
            pairs(0x7F, 0xAB);
            break;
        case 27:
        case 28:
            pairs(0x20, 0x2B);
            break;
        case 30: {
            const uint8_t bytes[] = {0xAB, 0x07, 0xAB, 0x07, 0xAB, 0x07, 0xC3};
            // Seven values for bytes 2 to 8; the fill below clears the remaining 9 to 15.
            std::copy(std::begin(bytes), std::end(bytes), c.bytes + 2);
            std::fill(c.bytes + 9, c.bytes + 16, uint8_t(0));
            break;
        }
        case 33: {
            const uint8_t bytes[] = {0x01, 0xF4, 0x03, 0x20};
            // Starts at byte 0, so it replaces the clock word ApplyChipType may have written, and
            // keeps everything from byte 4 on.
            std::copy(std::begin(bytes), std::end(bytes), c.bytes);
            break;
        }
        default:
            // Returns before the store: a chip without a case here keeps its registers.
            return;
    }
    g.SetChipCustom(c);
}

}  // namespace

CISStep_I::CISStep_I(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent, bool quick)
    : CISStepBase(kDialogId, 1, general, values, parent), m_quick(quick) {
    resize(480, 300);
    m_types = new QButtonGroup(this);
    const struct {
        int id;
        const char* text;
        int x;
    } types[] = {
        {1039, "单色", 10}, {1040, "双色", 90}, {1005, "全彩(实像素)", 10}, {1023, "全彩(虚拟像素)", 170}};
    for (int i = 0; i < 4; ++i) {
        auto* radio = MakeControl<QRadioButton>(this, types[i].id, QString::fromUtf8(types[i].text));
        radio->setGeometry(types[i].x, 12, 150, 20);
        // The button's id in the group is the screen type as stored in the set's first screen
        // byte, so the order of the table above matters.
        m_types->addButton(radio, i);
        // The first two types stay in the group though hidden, so a set that holds one of them
        // still finds its button and checkedId still returns it.
        if (i < 2) radio->hide();
    }
    m_arrangementBox = MakeControl<QComboBox>(this, 1041);
    m_arrangementBox->setGeometry(330, 10, 140, 22);

    m_columnsLabel = MakeControl<QLabel>(this, 1029, QStringLiteral("模组宽度"));
    m_columnsLabel->setGeometry(10, 44, 120, 20);
    m_columnsEdit = MakeControl<QLineEdit>(this, 1009);
    m_columnsEdit->setGeometry(130, 42, 60, 22);
    m_rowsLabel = MakeControl<QLabel>(this, 1030, QStringLiteral("模组高度"));
    m_rowsLabel->setGeometry(240, 44, 120, 20);
    m_rowsEdit = MakeControl<QLineEdit>(this, 1010);
    m_rowsEdit->setGeometry(360, 42, 60, 22);

    auto* orderLabel = MakeControl<QLabel>(this, 1032, QStringLiteral("走线方向"));
    orderLabel->setGeometry(10, 76, 120, 20);
    m_lineOrderBox = MakeControl<QComboBox>(this, 1047);
    m_lineOrderBox->setGeometry(130, 74, 140, 22);
    m_scanLabel = MakeControl<QLabel>(this, 1031, QStringLiteral("扫描方式"));
    m_scanLabel->setGeometry(290, 76, 70, 20);
    m_scanBox = MakeControl<QComboBox>(this, 8020);
    m_scanBox->setGeometry(360, 74, 110, 22);

    auto* chipLabel = MakeControl<QLabel>(this, 1033, QStringLiteral("驱动芯片"));
    chipLabel->setGeometry(10, 108, 120, 20);
    m_chipBox = MakeControl<QLineEdit>(this, 8049);
    m_chipBox->setGeometry(130, 106, 180, 22);
    // QLineEdit has no signal for gaining focus, so the page watches the box through eventFilter.
    m_chipBox->installEventFilter(this);
    auto* choose = MakeControl<QPushButton>(this, 8055, QStringLiteral("选择芯片"));
    choose->setGeometry(320, 105, 90, 24);
    m_serialChip = MakeControl<QCheckBox>(this, 8191, QStringLiteral("串行芯片"));
    m_serialChip->setGeometry(10, 140, 200, 20);

    auto* connectorLabel = MakeControl<QLabel>(this, 1034, QStringLiteral("测试接口"));
    connectorLabel->setGeometry(10, 172, 120, 20);
    m_connectorBox = MakeControl<QComboBox>(this, 8037);
    m_connectorBox->setGeometry(130, 170, 80, 22);
    m_noRowDecoder = MakeControl<QCheckBox>(this, 8023, QStringLiteral("模组无行译码"));
    m_noRowDecoder->setGeometry(10, 204, 220, 20);
    m_verticalRoutine = MakeControl<QCheckBox>(this, 8192, QStringLiteral("点垂直走线"));
    m_verticalRoutine->setGeometry(240, 204, 220, 20);
    auto* voidPoints = MakeControl<QPushButton>(this, 8025, QStringLiteral("空点设置"));
    voidPoints->setGeometry(10, 236, 110, 24);

    // Kept from the resource, never shown: the constant-current and
    // very-high-refresh marks and the void points per scan.
    for (int id : {8021, 8022}) MakeControl<QCheckBox>(this, id)->hide();
    MakeControl<QLabel>(this, 8101)->hide();
    MakeControl<QComboBox>(this, 8024)->hide();
    MakeControl<QLineEdit>(this, 8065)->hide();

    m_chipEdit = new CACEdit(m_chipBox);
    // The completion helper's messages are sent to this page over the bus and arrive in OnMessage
    // through the listener below.
    m_chipEdit->Init([this](uint32_t m, uintptr_t w, intptr_t l) { lt::MessageBus::Send(this, m, w, l); });
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });

    // idClicked and the clicked signals below fire for the user alone, not for setChecked; this is
    // why Initialise calls ApplyScreenType itself.
    connect(m_types, &QButtonGroup::idClicked, this, [this](int type) { ApplyScreenType(type); });
    // currentIndexChanged also fires for changes made by code, such as the first addItem, so the
    // four combo box handlers have to test m_loading.
    connect(m_arrangementBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading) m_arrangement = i;
    });
    connect(m_lineOrderBox, &QComboBox::currentIndexChanged, this, &CISStep_I::OnLineOrder);
    connect(m_noRowDecoder, &QCheckBox::clicked, this, &CISStep_I::OnNoRowDecoder);
    connect(m_scanBox, &QComboBox::currentIndexChanged, this, &CISStep_I::OnQuickScan);
    connect(m_connectorBox, &QComboBox::currentIndexChanged, this, &CISStep_I::OnConnector);
    connect(m_serialChip, &QCheckBox::clicked, this, &CISStep_I::OnSerialChip);
    connect(m_verticalRoutine, &QCheckBox::clicked, this, &CISStep_I::OnVertical);
    connect(choose, &QPushButton::clicked, this, &CISStep_I::OnChooseChip);
    connect(voidPoints, &QPushButton::clicked, this, [this] {
        CVPInfoSet dialog(m_general, this);
        dialog.exec();
    });
}

// To be called once per page, because the boxes are appended to without being cleared. The packet
// goes out first, with the chip as stored; the fields are filled after that.
void CISStep_I::Initialise() {
    m_loading = true;
    LocalizeDialog(this, kDialogId);
    const uint8_t code = m_general->GetChipType();
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeBasics;
    Packet().bytes[SSmartSetPack::kChip] = code;
    SendSmartSetPack();
    m_chipIndex = CHWParamRcvGeneral::FindClipType(code);

    for (int i = 1; i <= 4; ++i)
        m_arrangementBox->addItem(Text(QStringLiteral("IDS_SCREENSetup_Commen_VXAStyle%1").arg(i)));
    for (const char* key :
         {"IDS_167_right2left", "IDS_167_left2right", "IDS_167_top2down", "IDS_167_down2top"})
        m_lineOrderBox->addItem(Text(QString::fromLatin1(key)));
    // Sixteen entries, one for each value of the four connector bits in the packet's flag byte,
    // with J1 standing for 0.
    for (int j = 1; j <= 16; ++j) m_connectorBox->addItem(QStringLiteral("J%1").arg(j));
    // Entry 0 is scan mode 1, so the entry is one less than the mode here and in OnQuickScan.
    m_scanBox->addItem(Text("IDS_SCREENSetup_Quick_CB_ScanMode1"));
    for (int n = 2; n <= 32; ++n) m_scanBox->addItem(Format("ScreenSetup_ISStepI_Scan_Num", {n}));

    const SScreenInfo screen = m_general->GetScreenInfo();
    const SModuleInfo module = m_general->GetModuleInfo();
    // Clamped to the ids of the four buttons, or the button lookup below would return null for a
    // larger stored byte.
    m_screenType = std::clamp<int>(screen.bytes[0], 0, 3);
    m_arrangement = std::clamp<int>(screen.bytes[1], 0, 3);
    m_columns = module.width;
    m_rows = module.height;
    m_columnsEdit->setText(QString::number(m_columns));
    m_rowsEdit->setText(QString::number(m_rows));
    m_types->button(m_screenType)->setChecked(true);
    m_arrangementBox->setCurrentIndex(m_arrangement);
    // A stored mode of 0 shows the first entry and one above 32 the last; the set itself is not
    // corrected.
    m_scanBox->setCurrentIndex(std::clamp(int(m_general->GetScanMode()) - 1, 0, m_scanBox->count() - 1));
    m_verticalRoutine->setChecked(m_general->IsVerticalRoutine() != 0);
    // Writes to the set even on opening, since it clears the screen bytes that do not go with the
    // type, and tells the parent the type.
    ApplyScreenType(m_screenType);

    WizardShowSource().FillFrame(kMidGrey);

    m_lineOrder = std::clamp(int(m_general->GetLineDir()), 0, 3);
    m_lineOrderBox->setCurrentIndex(m_lineOrder);
    m_connector = Packet().bytes[SSmartSetPack::kFlags] >> 4;
    m_connectorBox->setCurrentIndex(m_connector);
    m_serialChip->setVisible(!m_general->IsNormalChipInclueSerail());
    if (m_quick)
        ShowQuickFields();
    else {
        m_scanLabel->hide();
        m_scanBox->hide();
        // Comes after the vertical-routing box has been set, because ShowsRows reads it.
        UpdateSizeFields();
    }
    // byte2 holds the opposite of the mark: 0 means the module has no row decoder.
    m_noRowDecoder->setChecked(module.byte2 == 0);
    m_serialChip->setChecked(m_general->IsSerialChip() != 0);
    m_chipText = ChipName(m_chipIndex);
    // Grey marks a name that came from the set and was not picked here; the first focus clears it
    // from the box.
    m_greyText = true;
    ShowChipText();
    m_loading = false;
}

void CISStep_I::ShowQuickFields() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_columnsLabel, m_columnsEdit, m_rowsLabel, m_rowsEdit,
                                                      m_scanLabel, m_scanBox})
        w->show();
}

// One side is enough outside quick mode. Rows are asked for when the direction is horizontal and
// vertical routing is ticked, or when neither holds; in the two mixed cases it is columns.
bool CISStep_I::ShowsRows() const {
    return IsHorizontal() == m_verticalRoutine->isChecked();
}

void CISStep_I::UpdateSizeFields() {
    // Quick mode shows both sides, so there is nothing to switch.
    if (m_quick) return;
    const bool rows = ShowsRows();
    m_rowsLabel->setVisible(rows);
    m_rowsEdit->setVisible(rows);
    m_columnsLabel->setVisible(!rows);
    m_columnsEdit->setVisible(!rows);
}

void CISStep_I::ShowChipText() {
    m_chipBox->setText(m_chipText);
    QPalette palette = m_chipBox->palette();
    palette.setColor(QPalette::Text, m_greyText ? QColor(0x80, 0x80, 0x80)
                                                : QApplication::palette(m_chipBox).color(QPalette::Text));
    m_chipBox->setPalette(palette);
}

// Empty or non-numeric text becomes 0, which OnWizardNext refuses as a size. A box without a
// selection reports -1, which becomes 0.
void CISStep_I::Exchange() {
    m_columns = m_columnsEdit->text().trimmed().toInt();
    m_rows = m_rowsEdit->text().trimmed().toInt();
    m_screenType = std::max(0, m_types->checkedId());
    m_arrangement = std::max(0, m_arrangementBox->currentIndex());
    m_lineOrder = std::max(0, m_lineOrderBox->currentIndex());
    m_connector = std::max(0, m_connectorBox->currentIndex());
}

void CISStep_I::ApplyScreenType(int type) {
    {
        // Covers the read and the write back, so the engine cannot change the record in between.
        // The block ends before the message is sent, so the parent's reaction does not run under
        // this guard.
        CZk4LockGuard hold(m_general);
        SScreenInfo screen = m_general->GetScreenInfo();
        screen.bytes[0] = uint8_t(type);
        // Screen bytes 3 and 4 depend on the type: types 0 and 1 clear byte 4, type 2 clears byte
        // 3 and type 3 clears both. OnWizardNext later carries these two bytes over unchanged.
        if (type == 0 || type == 1) screen.bytes[4] = 0;
        if (type == 2) screen.bytes[3] = 0;
        if (type == 3) screen.bytes[3] = screen.bytes[4] = 0;
        m_general->SetScreenInfo(screen);
    }
    m_screenType = type;
    m_arrangementBox->setEnabled(type == 3);
    if (QObject* parent = this->parent()) lt::MessageBus::Send(parent, kMsgScreenType, uintptr_t(type), 0);
}

// Makes the chip in the given table row the current one, in the set, in the members and in the
// packet, and sends the packet. A row outside the table changes nothing. The caller refreshes the
// name box, as the text is only kept in m_chipText here.
void CISStep_I::ApplyChipType(int row) {
    const SChipTypeName* chip = CHWParamRcvGeneral::GetChipType(row);
    if (!chip) return;
    CZk4LockGuard hold(m_general);
    Exchange();
    m_chipIndex = row;
    m_chipText = ChipName(row);
    const int code = chip->code;
    // Has to come before the questions below, which ask the set about its current chip.
    m_general->SetChipType(uint8_t(code));
    if (m_general->IsPWMChip()) {
        SChipCustom c = m_general->GetChipCustom();
        if (m_general->IsSCL8060Chip()) {
            c.bytes[0] &= 0x7F;
        } else {
            const uint16_t f = m_general->GetSerialClockFrequency();
            // The top bit of the first byte is set and the remaining 15 bits take the serial
            // clock's value, high byte first: 20 gives 0x80, 0x14 and 300 gives 0x81, 0x2C.
            c.bytes[0] = uint8_t(0x80 | ((f >> 8) & 0x7F));
            c.bytes[1] = uint8_t(f & 0xFF);
        }
        m_general->SetChipCustom(c);
    }
    // Runs after the clock word is stored, so a chip whose defaults include bytes 0 and 1 ends up
    // with those defaults.
    SetDefaultRegisters(*m_general, code);
    m_serialChip->setVisible(code >= 16);
    Packet().bytes[SSmartSetPack::kChip] = uint8_t(code);
    m_general->SetModified(1);
    if (m_quick) {
        ShowQuickFields();
    } else {
        UpdateSizeFields();
        m_scanLabel->hide();
        m_scanBox->hide();
    }
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeBasics;
    SendSmartSetPack();
}

void CISStep_I::OnLineOrder(int order) {
    if (m_loading || order < 0) return;
    m_lineOrder = order;
    CZk4LockGuard hold(m_general);
    m_general->SetLineDir(order);
    m_general->SetModified(1);
    UpdateSizeFields();
}

void CISStep_I::OnNoRowDecoder(bool checked) {
    // Changes the packet without sending it; the flag travels with the next send.
    Packet().SetFlag(SSmartSetPack::kFlagNoRowDecoder, checked);
    SModuleInfo module = m_general->GetModuleInfo();
    module.byte2 = checked ? 0 : 1;
    m_general->SetModuleInfo(module);
}

void CISStep_I::OnQuickScan(int entry) {
    if (m_loading || !m_quick || entry < 0) return;
    CZk4LockGuard hold(m_general);
    // Entry 3, for example, stores scan mode 4. The sequence and gamma are reset last, when the
    // scan mode and module size are both in the set.
    m_general->SetScanMode(uint8_t(entry + 1));
    SModuleInfo module = m_general->GetModuleInfo();
    module.width = uint8_t(m_columns);
    module.height = uint8_t(m_rows);
    m_general->SetModuleInfo(module);
    m_general->ResetSeqAndGama();
}

void CISStep_I::OnConnector(int index) {
    if (m_loading || index < 0) return;
    m_connector = index;
    uint8_t& flags = Packet().bytes[SSmartSetPack::kFlags];
    // The connector takes the upper four bits and the lower four are kept: index 2 turns 0x05 into
    // 0x25.
    flags = uint8_t((flags & 0x0F) | (index << 4));
    SendSmartSetPack();
}

void CISStep_I::OnSerialChip(bool checked) {
    // The mark goes into the set before the packet is sent, so the two agree when SendSmartSetPack
    // prepares the serial position.
    m_general->SetIsSerialChip(checked ? 1 : 0);
    Packet().bytes[SSmartSetPack::kSerialChip] = checked ? 1 : 0;
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeBasics;
    SendSmartSetPack();
}

void CISStep_I::OnVertical(bool checked) {
    m_general->SetIsVerticalRoutine(checked ? 1 : 0);
    // The routing mark decides which side ShowsRows asks for, so the visible field may change.
    UpdateSizeFields();
}

void CISStep_I::OnChooseChip() {
    // A name typed in full moves the chooser's starting row to that chip; partial text leaves the
    // current row.
    const QString typed = m_chipBox->text();
    for (int row = 0; row < CHWParamRcvGeneral::GetChipTypeCount(); ++row)
        if (ChipName(row) == typed) m_chipIndex = row;
    int slot = m_chipIndex;
    // The chooser gets the address of slot and reports through it, so slot is both the starting
    // row and the answer. Anything that is not a row of the chip table leaves the set alone.
    CChipType chooser(&slot, this);
    chooser.exec();
    if (slot == CChipType::kNoChipChosen || !CHWParamRcvGeneral::GetChipType(slot)) return;
    ApplyChipType(slot);
    m_greyText = false;
    ShowChipText();
}

void CISStep_I::OnChipEditFocus() {
    // ShowChipText restores the normal text colour but also writes the name again, so the box has
    // to be cleared after it.
    if (m_greyText) {
        m_greyText = false;
        ShowChipText();
        m_chipBox->clear();
    }
    // Emptied first, as the list is filled at each focus and would otherwise hold the names
    // several times. The row number goes in as the value of each name.
    m_chipEdit->RemoveAll();
    for (int row = 0; row < CHWParamRcvGeneral::GetChipTypeCount(); ++row)
        m_chipEdit->AddSearchString(ChipName(row), uint32_t(row));
}

bool CISStep_I::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on, so the box handles its focus as usual.
    if (watched == m_chipBox && event->type() == QEvent::FocusIn) OnChipEditFocus();
    return CISStepBase::eventFilter(watched, event);
}

intptr_t CISStep_I::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == lt::ac::kMsgChosen) {
        // The chosen value arrives in two parts, billions in wParam and the remainder in lParam;
        // row 12 comes as 0 and 12.
        ApplyChipType(int(uint64_t(wParam) * 1000000000ull + uint64_t(lParam)));
    } else if (message == lt::ac::kMsgFocusLost) {
        // Puts back the name of the current chip, so text typed without choosing an entry does not
        // stay in the box.
        ShowChipText();
    }
    return 0;
}

// Returns true in every case, so that it can close a condition: it runs, and shows its message,
// only when the tests before it have failed the input.
bool CISStep_I::Refuse(const QString& text, QLineEdit* field) {
    Say(text, PromptIcon::kInformation);
    field->setFocus();
    return true;
}

// Checks come first and stores last, so a refused page leaves the set as it was. Outside quick
// mode only the visible side is checked and written. Sizes that pass are 1 to 128; a value of 129
// or 0 brings the message for its side and puts the focus into its field.
HRESULT CISStep_I::OnWizardNext() {
    Exchange();
    const bool rowsShown = ShowsRows();
    const bool checkColumns = m_quick || !rowsShown;
    const bool checkRows = m_quick || rowsShown;
    if (checkColumns && m_columns > kMaxSide && Refuse(Text("ScreenSetup_ISStepI_Col_Err"), m_columnsEdit))
        return E_FAIL;
    if (checkRows && m_rows > kMaxSide && Refuse(Text("ScreenSetup_ISStepI_Row_Err"), m_rowsEdit))
        return E_FAIL;
    if (checkColumns && m_columns <= 0 && Refuse(Text("ScreenSetup_ISStepI_Mode_Err1"), m_columnsEdit))
        return E_FAIL;
    if (checkRows && m_rows <= 0 && Refuse(Text("ScreenSetup_ISStepI_Mode_Err2"), m_rowsEdit)) return E_FAIL;
    if (m_quick) {
        if (m_columns * m_rows > kMaxPoints &&
            Refuse(Format("ScreenSetup_ISStepI_RowCol_Err", {m_rows, m_columns, kMaxPoints}), m_columnsEdit))
            return E_FAIL;
        const int scan = m_general->GetScanMode();
        // With a cut count the columns must divide evenly by the scan mode: 32 columns pass at 8
        // but not at 5. The test for 0 comes first because the remainder would divide by it.
        if (m_general->GetModuleInfo().cutCount != 0 && (scan == 0 || m_columns % scan != 0) &&
            Refuse(Text("IDS_MOUDLE_HEIGHT"), m_columnsEdit))
            return E_FAIL;
    }
    // Taken after the last message box, so the engine is not held up while the operator reads one.
    CZk4LockGuard hold(m_general);
    SScreenInfo screen = m_general->GetScreenInfo();
    SScreenInfo stored;
    stored.bytes[0] = uint8_t(m_screenType);
    stored.bytes[1] = uint8_t(m_arrangement);
    stored.bytes[2] = 0;
    stored.bytes[3] = screen.bytes[3];
    stored.bytes[4] = screen.bytes[4];
    m_general->SetScreenInfo(stored);
    SModuleInfo module = m_general->GetModuleInfo();
    // The side that was not shown keeps the value already in the set.
    if (checkColumns) module.width = uint8_t(m_columns);
    if (checkRows) module.height = uint8_t(m_rows);
    module.byte2 = m_noRowDecoder->isChecked() ? 0 : 1;
    m_general->SetModuleInfo(module);
    m_general->ResetSeqAndGama();
    return S_OK;
}

CISStep1Quick::CISStep1Quick(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepBase(kDialogId, 1, general, values, parent) {
    // The ids used here also occur on the CISStep_I page inside; the controls differ by their
    // parent.
    m_exchange = MakeControl<QPushButton>(this, 8055, QStringLiteral("颜色交换"));
    m_exchange->setGeometry(330, 0, 110, 24);
    m_oeInverted = MakeControl<QCheckBox>(this, 8021, QStringLiteral("OE反向"));
    m_oeInverted->setGeometry(10, 0, 140, 24);
    m_dataInverted = MakeControl<QCheckBox>(this, 8022, QStringLiteral("数据反向"));
    m_dataInverted->setGeometry(160, 0, 140, 24);
    connect(m_oeInverted, &QCheckBox::clicked, this, [this](bool on) { m_general->SetOeHighValid(on); });
    connect(m_dataInverted, &QCheckBox::clicked, this, [this](bool on) { m_general->SetDataReverse(on); });
    connect(m_exchange, &QPushButton::clicked, this, &CISStep1Quick::OnColourExchange);
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

void CISStep1Quick::Initialise() {
    LocalizeDialog(this, kDialogId);
    // This page is the parent, so the step's screen-type message reaches OnMessage. Initialise
    // already sends one, which works because the exchange button exists since construction.
    m_step = new CISStep_I(m_general, m_values, this, true);
    m_step->Initialise();
    m_step->move(0, 0);
    m_step->show();
    // Leaves a strip below the step for the three controls, which are moved down into it: a step
    // of 480 x 300 and a button 24 high give 484 x 324.
    resize(m_step->width() + 4, m_step->height() + m_exchange->height());
    for (QWidget* w : std::initializer_list<QWidget*>{m_exchange, m_dataInverted, m_oeInverted})
        w->move(w->x(), m_step->height());
    // Sent after the resize, so the wizard lays itself out by the final size.
    if (QObject* wizard = parent()) lt::MessageBus::Send(wizard, CIntelligentSetting::kMsgLayout, 0, 0);
    m_exchange->setVisible(m_general->GetScreenInfo().bytes[0] != 0);
    m_oeInverted->setChecked(m_general->IsOeHighValid() != 0);
    m_dataInverted->setChecked(m_general->IsDataReverse() != 0);
}

intptr_t CISStep1Quick::OnMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    // Type 0 has a single colour and so nothing to exchange.
    if (message == CISStep_I::kMsgScreenType) m_exchange->setVisible(wParam != 0);
    return 0;
}

void CISStep1Quick::PreparePacket() {
    SSmartSetPack& p = Packet();
    // The packet's flag has the opposite sense to the set's mark, hence the negation.
    p.SetFlag(SSmartSetPack::kFlagDataNotInverted, !m_general->IsDataReverse());
    p.bytes[SSmartSetPack::kOePolarity] = m_general->IsOeHighValid() ? 1 : 0;
    p.bytes[SSmartSetPack::kScanMode] = m_general->GetScanMode();
    p.SetWord(SSmartSetPack::kScanLength, m_general->GetOneScanLenExtra());
}

void CISStep1Quick::OnColourExchange() {
    // The exchange page works with the same packet through m_values, so the current polarity, scan
    // mode and scan length must be in it beforehand.
    PreparePacket();
    CClrExchange dialog(m_general, m_values, this);
    if (dialog.Create()) dialog.exec();
}

HRESULT CISStep1Quick::OnWizardNext() {
    // The step goes first: if it refuses, its negative result keeps the page and nothing below is
    // stored.
    const HRESULT stepResult = m_step->OnWizardNext();
    if (stepResult < 0) return stepResult;
    if (m_step->ScreenType() == 0) {
        m_exchange->hide();
        // The exchange button is hidden for this type, so the colour source is set to a fixed
        // order here.
        m_general->SetColorSource(3, 2, 1, 0);
    }
    m_general->SetOeHighValid(m_oeInverted->isChecked());
    m_general->SetDataReverse(m_dataInverted->isChecked());
    // Reads the polarity and data marks back from the set, so it has to follow the two stores
    // above.
    PreparePacket();
    return S_OK;
}

}  // namespace lt::screensetup
