/*
 * Shows rarely used fields of the general parameters and stores each change at once. The
 * constructor lays out the controls, loads them from the general part, hides those that do not
 * apply and only then connects the handlers. Control changes go through Write, which hands a
 * closure to EditParams. Buttons go through OnButton, which either builds a dialog directly or
 * looks its row up in the SubDialogs list. Data swap and gray compensation are instead compared
 * before and after their dialogs, and a difference sets the modified flag.
 */
#include "RcvSettingHigh.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstring>

#include "Controls.h"
#include "RcvParamRules.h"
#include "SmallDialogs.h"
#include "SubDialogs.h"
#include "Zk4ScreenSetup.h"

namespace lt::screensetup {

namespace {

// These controls are shown for edition code 13 only. The constructor uses each lookup result
// unchecked, so an id listed here must belong to a control it has created.
constexpr int kEditionVoltageIds[] = {8021, 8197, 8196, 8194, 8195, 8066, 8198, 8020};

// The three swap tables as one block, for keeping and comparing.
struct SwapTables {
    std::array<uint8_t, 16> first, second;
    std::array<uint8_t, 32> third;
    // Copies 64 bytes out of the live tables, 16, 16 and 32, so later changes to the general part
    // do not reach the copy. Into writes the same sizes back.
    static SwapTables Of(const CHWParamRcvGeneral& g) {
        SwapTables t;
        std::memcpy(t.first.data(), g.GetDataSwap(), 16);
        std::memcpy(t.second.data(), g.GetDataSwapEx32(), 16);
        std::memcpy(t.third.data(), g.GetDataSwapEx64(), 32);
        return t;
    }
    void Into(CHWParamRcvGeneral& g) const {
        std::memcpy(g.GetDataSwap(), first.data(), 16);
        std::memcpy(g.GetDataSwapEx32(), second.data(), 16);
        std::memcpy(g.GetDataSwapEx64(), third.data(), 32);
    }
    friend bool operator==(const SwapTables&, const SwapTables&) = default;
};

// The limit itself is still accepted; only a larger value counts.
bool AnyAbove(const uint8_t* table, int count, int limit) {
    for (int i = 0; i < count; ++i)
        if (table[i] > limit) return true;
    return false;
}

// Fills a run of consecutive numbers: count 16 and from 16 give 16 to 31, which continues a first
// table holding 0 to 15.
void Identity(uint8_t* table, int count, int from) {
    for (int i = 0; i < count; ++i) table[i] = uint8_t(from + i);
}

// Brings the tables into the range of the output mode before they are shown.
void FitSwapTables(CHWParamRcvGeneral& g) {
    // The clock mode selects the number of outputs, and mode 0 also counts as 32 outputs when the
    // low half of the extension byte is set: 0x11 does, 0x10 does not. One value above the limit
    // resets all the tables named in that branch, since replacing a single value could duplicate
    // another output.
    const uint8_t bcd = g.IsBCDAsClock();
    if (bcd == 1 || (bcd == 0 && (g.GetOutputExtendEx() & 0x0F))) {  // 32 outputs
        if (AnyAbove(g.GetDataSwap(), 16, 31) || AnyAbove(g.GetDataSwapEx32(), 16, 31)) {
            Identity(g.GetDataSwap(), 16, 0);
            Identity(g.GetDataSwapEx32(), 16, 16);
        }
    } else if (bcd == 3) {  // 64 outputs
        if (AnyAbove(g.GetDataSwap(), 16, 64) || AnyAbove(g.GetDataSwapEx32(), 16, 64)) {
            Identity(g.GetDataSwap(), 16, 0);
            Identity(g.GetDataSwapEx32(), 16, 16);
            Identity(g.GetDataSwapEx64(), 32, 32);
        }
    } else if (AnyAbove(g.GetDataSwap(), 16, 16)) {  // 16 outputs
        // Only the first table is rewritten in this mode; the other two keep their bytes.
        Identity(g.GetDataSwap(), 16, 0);
    }
}

// An index beyond the items leaves the box without a selection. The callers react to activated,
// which the operator triggers, so setting the index here stores nothing.
QComboBox* Combo(QWidget* parent, int id, const QStringList& items, int selected) {
    auto* box = MakeControl<QComboBox>(parent, id);
    box->addItems(items);
    box->setCurrentIndex(selected);
    return box;
}

}  // namespace

// The opener is a function-local static, so it exists on first use even during static
// initialisation. It is returned by reference so that other code can assign it.
DataSwapOpener& DataSwapDialog() {
    static DataSwapOpener opener;
    return opener;
}

CRcvSettingHigh::CRcvSettingHigh(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("高级设置"));
    CHWParamRcvGeneral& g = *general;
    int y = 10;
    // Both helpers share y: row places a control at the current height and next moves down 28
    // pixels, so controls placed between two next calls stand on one line.
    const auto row = [&y](QWidget* w, int x = 10, int width = 240) { w->setGeometry(x, y, width, 22); };
    const auto next = [&y] { y += 28; };

    auto* brightFrom1 = MakeControl<QCheckBox>(this, 9000, QStringLiteral("1起灰"));
    row(brightFrom1, 10, 120);
    auto* continuous = MakeControl<QCheckBox>(this, 8119, QStringLiteral("连续时钟"));
    row(continuous, 140, 120);
    next();
    auto* extend = MakeControl<QCheckBox>(this, 8135, QStringLiteral("输出口扩展"));
    row(extend, 10, 120);
    auto* style1 = MakeControl<QRadioButton>(this, 8293, QStringLiteral("方式一"));
    row(style1, 140, 80);
    auto* style2 = MakeControl<QRadioButton>(this, 8199, QStringLiteral("方式二"));
    row(style2, 230, 80);
    next();
    // Each radio pair or trio its own group, as the resource's group styles.
    auto* styleGroup = new QButtonGroup(this);
    styleGroup->addButton(style1, 0);
    styleGroup->addButton(style2, 1);
    // Radio buttons with the same parent exclude one another by default. Without separate groups,
    // choosing a clock mode would clear the output style.
    auto* clockGroup = new QButtonGroup(this);
    const QString clockTexts[3] = {QStringLiteral("不用DCB信号扩展高度"),
                                   QStringLiteral("用行信号D作为时钟使带载高度加倍"),
                                   QStringLiteral("用行信号DC作为时钟使带载高度为4倍")};
    const int clockIds[3] = {8311, 8117, 1026};
    // The group id is the position 0 to 2, not the stored clock value. Loading and the idClicked
    // handler each translate between the two.
    for (int i = 0; i < 3; ++i) {
        auto* r = MakeControl<QRadioButton>(this, clockIds[i], clockTexts[i]);
        row(r, 10, 320);
        next();
        clockGroup->addButton(r, i);
    }
    (new QLabel(QStringLiteral("模组的宽度"), this))->setGeometry(10, y, 80, 22);
    auto* width = MakeControl<QLineEdit>(this, 8290);
    row(width, 95, 60);
    (new QLabel(QStringLiteral("模组的高度"), this))->setGeometry(170, y, 80, 22);
    auto* height = MakeControl<QLineEdit>(this, 8292);
    row(height, 255, 60);
    next();
    auto* scanLabel = MakeControl<QLabel>(this, 8409, QStringLiteral("扫描方式"));
    row(scanLabel, 10, 80);
    auto* scanStyle = Combo(this, 8410,
                            {GetLangString(QStringLiteral("ScreenSetup_IDS_PROSCAN")),
                             GetLangString(QStringLiteral("ScreenSetup_IDS_INTSCAN")),
                             GetLangString(QStringLiteral("ScreenSetup_IDS_FROMSCAN"))},
                            g.HR_GetScanStyle());
    row(scanStyle, 95, 160);
    next();
    auto* hubLabel = MakeControl<QLabel>(this, 8313, QStringLiteral("模组类型"));
    row(hubLabel, 10, 80);
    auto* hub = Combo(this, 8312,
                      {QStringLiteral("未定义"), QStringLiteral("HUB V1"), QStringLiteral("HUB V2"),
                       QStringLiteral("HUB V3")},
                      g.GetHubType());
    row(hub, 95, 160);
    next();
    auto* keys = MakeControl<QGroupBox>(this, 8138, QStringLiteral("按键与指示灯"));
    row(keys, 10, 320);
    auto* shared = MakeControl<QRadioButton>(this, 8029, QStringLiteral("共用（J15）"));
    row(shared, 20, 120);
    auto* own = MakeControl<QRadioButton>(this, 8136, QStringLiteral("不共用（J16）"));
    row(own, 150, 120);
    auto* j15Group = new QButtonGroup(this);
    j15Group->addButton(shared, 0);
    j15Group->addButton(own, 1);
    next();
    auto* range = MakeControl<QLabel>(this, 8197, QStringLiteral("合理电压范围"));
    row(range, 10, 100);
    auto* lowLabel = MakeControl<QLabel>(this, 8196, QStringLiteral("下限"));
    row(lowLabel, 115, 40);
    auto* low = MakeControl<QLineEdit>(this, 8194);
    row(low, 155, 50);
    auto* highLabel = MakeControl<QLabel>(this, 8195, QStringLiteral("上限"));
    row(highLabel, 210, 40);
    auto* high = MakeControl<QLineEdit>(this, 8066);
    row(high, 250, 50);
    auto* voltUnit = MakeControl<QLabel>(this, 8198, QStringLiteral("x0.1V"));
    row(voltUnit, 305, 40);
    next();
    auto* indicator = MakeControl<QCheckBox>(this, 8021, QStringLiteral("是否显示指示灯"));
    row(indicator, 10, 140);
    // This word carries two settings: the low byte is the index in the serial list, and bit 0x100
    // switches the indicator off. 0x0102 selects the third item and leaves the indicator box
    // unchecked.
    const uint16_t clipEx = g.GetClipRegEx();
    auto* serial = Combo(this, 8020,
                         {GetLangString(QStringLiteral("ScreenSetup_IDS_SerialStyle16")),
                          GetLangString(QStringLiteral("ScreenSetup_IDS_SerialStyle32")),
                          GetLangString(QStringLiteral("ScreenSetup_IDS_SerialStyle64"))},
                         clipEx & 0xFF);
    row(serial, 160, 160);
    next();
    const int buttons[] = {8057, 8058, 8142, 8025, 8059, 2163, 8143};
    const QString buttonTexts[] = {QStringLiteral("数据交换..."),     QStringLiteral("灰度补偿..."),
                                   QStringLiteral("定制gamma表..."),  QStringLiteral("行消隐设置..."),
                                   QStringLiteral("特殊模组设置..."), QStringLiteral("修改RTC时间"),
                                   QStringLiteral("定制扫描调度...")};
    for (int i = 0; i < 7; ++i) {
        auto* b = MakeControl<QPushButton>(this, buttons[i], buttonTexts[i]);
        // Three buttons to a row: i = 4 lands in the second column of the second row, at x = 120
        // and y + 30. Seven buttons need three rows, 90 pixels, which the step of 96 below covers.
        b->setGeometry(10 + (i % 3) * 110, y + (i / 3) * 30, 104, 24);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id = buttons[i]] { OnButton(id); });
    }
    y += 96;
    auto* close = MakeControl<QPushButton>(this, 1, QStringLiteral("关闭"));
    close->setGeometry(240, y, 90, 24);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(345, y + 34);

    // Initialisation in the order the stored values need it.
    LocalizeDialog(this, kDialogId);
    FindControl(this, 8143)->hide();
    for (int id : {8138, 8029, 8136, 8025, 2163, 8313, 8312}) FindControl(this, id)->hide();
    (g.IsJ15LED1Same() ? shared : own)->setChecked(true);
    (g.GetOutputExtendEx() < 16 ? style1 : style2)->setChecked(true);
    brightFrom1->setChecked(g.IsBrightFrom1() != 0);
    // The low half of the byte says whether the outputs are extended and the high half which style
    // is used, so a value under 16 means the first style even when extension is on.
    extend->setChecked((g.GetOutputExtendEx() & 0x0F) != 0);
    continuous->setChecked(g.Get123Check() == 1);
    const uint8_t bcd = g.IsBCDAsClock();
    // The stored modes are 0, 1 and 3, so 3 selects the third button, as does any other value
    // above 1.
    clockGroup->button(bcd == 0 ? 0 : bcd == 1 ? 1 : 2)->setChecked(true);
    m_realWidth = g.GetRealMoudleWidth();
    m_realHeight = g.GetRealMoudleHeight();
    width->setText(QString::number(m_realWidth));
    height->setText(QString::number(m_realHeight));
    // The lower limit is the high byte and the upper limit the low byte, in tenths of a volt:
    // 0x2D37 shows 45 and 55, that is 4.5 V and 5.5 V.
    const uint16_t clip = g.GetClipReg();
    low->setText(QString::number(clip >> 8));
    high->setText(QString::number(clip & 0xFF));
    // Without a callback the edition is unknown, and the voltage, indicator and serial controls
    // stay hidden.
    const bool edition13 = Entry().Callback() && Entry().Callback()->GetEditionCode() == 13;
    for (int id : kEditionVoltageIds) FindControl(this, id)->setVisible(edition13);
    indicator->setChecked(!(clipEx & 0x100));
    if (!g.IsHighRefreshValid()) {
        scanLabel->hide();
        scanStyle->hide();
    }

    connect(brightFrom1, &QCheckBox::clicked, this, [this](bool on) {
        Write([this, on] {
            m_general->SetIsBrightFrom1(on ? 1 : 0);
            // The gamma table is recalculated inside the same write, after the new flag has been
            // stored.
            m_general->CalGamaTable();
        });
    });
    // Off is stored as 2, not 0. On loading, only 1 checks the box.
    connect(continuous, &QCheckBox::clicked, this,
            [this](bool on) { Write([this, on] { m_general->Set123Check(on ? 1 : 2); }); });
    connect(extend, &QCheckBox::clicked, this, [this](bool on) {
        Write([this, on] {
            // The high half holds the style and must survive: switching on turns 0x10 into 0x11,
            // and switching off brings back 0x10.
            const uint8_t b = m_general->GetOutputExtendEx();
            m_general->SetOutputExtendEx(uint8_t((b & 0xF0) | (on ? 1 : 0)));
        });
    });
    connect(styleGroup, &QButtonGroup::idClicked, this,
            [this](int style) { Write([this, style] { m_general->SetOutputExtendStyle(uint8_t(style)); }); });
    connect(clockGroup, &QButtonGroup::idClicked, this, [this](int i) {
        // The reverse of the mapping used on loading: the third button stores 3, not 2.
        const uint8_t values[3] = {0, 1, 3};
        Write([this, v = values[i]] { m_general->SetBCDAsClock(v); });
    });
    connect(j15Group, &QButtonGroup::idClicked, this, [this](int i) {
        Write([this, i] {
            // Writes only when the choice really changes, so clicking the button already chosen
            // keeps the stored byte, even a nonzero value other than 1.
            const uint8_t b = m_general->IsJ15LED1Same();
            if (i == 0 && b == 0) m_general->SetJ15LED1Same(1);
            if (i == 1 && b != 0) m_general->SetJ15LED1Same(0);
        });
    });
    connect(width, &QLineEdit::textEdited, this, [this, width] { OnModuleSize(width, m_realWidth, true); });
    connect(height, &QLineEdit::textEdited, this,
            [this, height] { OnModuleSize(height, m_realHeight, false); });
    connect(scanStyle, &QComboBox::activated, this,
            [this](int i) { Write([this, i] { m_general->HR_SetScanStyle(i); }); });
    connect(hub, &QComboBox::activated, this,
            [this](int i) { Write([this, i] { m_general->SetHubType(i); }); });
    connect(low, &QLineEdit::textEdited, this, &CRcvSettingHigh::OnVoltage);
    connect(high, &QLineEdit::textEdited, this, &CRcvSettingHigh::OnVoltage);
    connect(indicator, &QCheckBox::clicked, this, [this](bool on) {
        Write([this, on] {
            // The bit is inverted: a checked box clears 0x100. The other bits, among them the
            // serial style in the low byte, are kept.
            const uint16_t v = m_general->GetClipRegEx();
            m_general->SetClipRegEx(on ? uint16_t(v & ~0x100) : uint16_t(v | 0x100));
        });
    });
    connect(serial, &QComboBox::activated, this, [this](int i) {
        Write([this, i] {
            // The high byte is kept so that the indicator bit survives: choosing item 2 on 0x0100
            // gives 0x0102.
            m_general->SetClipRegEx(uint16_t((m_general->GetClipRegEx() & 0xFF00) | (i & 0xFF)));
        });
    });
}

// Handlers bound to parameter controls should store through here instead of calling the setters
// directly, so that their edits all take the same path through EditParams.
void CRcvSettingHigh::Write(const std::function<void()>& write) {
    EditParams(*m_general, write);
}

// member holds the last accepted number as typed, while the general part gets it rounded down to
// whole modules. With a module of 32, typing 100 keeps 100 in the field and stores 96; 20 would
// round to 0 and is stored as 16. It runs on each keystroke, so partly typed numbers are stored
// too.
void CRcvSettingHigh::OnModuleSize(QLineEdit* edit, int& member, bool width) {
    const int previous = member;
    const int b = edit->text().trimmed().toInt();
    const SModuleInfo info = m_general->GetModuleInfo();
    const int module = width ? info.width : info.height;
    // The rounding divides by the module's size: without one nothing is stored.
    if (b == 0 || b > 256 || module == 0) {
        // An emptied field converts to 0 as well, but it is left empty so that the operator can
        // type a new number. Other refused text is replaced by the last accepted value, and
        // setText does not raise textEdited again.
        if (edit->text().trimmed().isEmpty()) return;
        member = previous;
        edit->setText(QString::number(previous));
        return;
    }
    member = b;
    int r = b / module * module;
    if (r == 0) r = 16;
    Write([this, r, width] {
        if (width)
            m_general->SetRealMoudleWidth(uint8_t(r));
        else
            m_general->SetRealMoudleHeight(uint8_t(r));
    });
}

// Both limits share one word, so an edit of either field reads both. 45 and 55 give 45 * 256 + 55
// = 11575, or 0x2D37. Empty or non-numeric text counts as 0.
void CRcvSettingHigh::OnVoltage() {
    const int low = FindControl<QLineEdit>(this, 8194)->text().trimmed().toInt();
    const int high = FindControl<QLineEdit>(this, 8066)->text().trimmed().toInt();
    Write([this, low, high] { m_general->SetClipReg(uint16_t((low << 8) | (high & 0xFF))); });
}

void CRcvSettingHigh::OnDataSwap() {
    // The copy must be taken before the tables are fitted. Cancelling then undoes the fitting as
    // well, and accepting counts a fitted table as a change even if the operator altered nothing.
    const SwapTables kept = SwapTables::Of(*m_general);
    FitSwapTables(*m_general);
    // Without an opener the result is Rejected, so the tables are put back as they were.
    const int result = DataSwapDialog() ? DataSwapDialog()(this, m_general) : QDialog::Rejected;
    if (result == QDialog::Accepted) {
        if (!(SwapTables::Of(*m_general) == kept)) m_general->SetModified(1);
    } else {
        kept.Into(*m_general);
    }
}

void CRcvSettingHigh::OnButton(int id) {
    switch (id) {
        case 8057:
            OnDataSwap();
            return;
        case 8058: {
            // The sub-dialog works on the general part itself, so the eight bytes are kept here
            // and compared afterwards to decide on the modified flag. With no row registered
            // nothing opens and the bytes stay equal.
            uint8_t kept[8];
            std::memcpy(kept, m_general->GetGrayCompensation(), 8);
            if (const SSubDialogRow* row = FindSubDialog(8058)) row->open(this, m_general);
            if (std::memcmp(kept, m_general->GetGrayCompensation(), 8) != 0) m_general->SetModified(1);
            return;
        }
        case 8025: {
            CLineBlankingSetting dialog(m_general, this);
            dialog.exec();
            return;
        }
        case 8059: {
            CSpecailModuleSetting dialog(m_general, this);
            dialog.exec();
            return;
        }
        default:  // 8142, 2163, 8143: the gamma table, clock and scan dispatch
            // The search uses chip code -1, so only rows registered for any chip are found. A
            // button without such a row does nothing.
            if (const SSubDialogRow* row = FindSubDialog(id)) row->open(this, m_general);
    }
}

}  // namespace lt::screensetup
