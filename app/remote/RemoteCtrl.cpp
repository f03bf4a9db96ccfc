#include "ltapp/remote/RemoteCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "DialogParts.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::remote {

namespace {

namespace fc = output::funcard;

constexpr int kDialogId = 214;
constexpr int kRenameDialogId = 393;

constexpr int kExecuteAll = 1;
constexpr int kClose = 2;
constexpr int kSave = 8;
constexpr int kWrite = 9;
constexpr int kDelay = 1926;
constexpr int kCurrentTemperature = 1006;
constexpr int kNoSignal = 1880;
constexpr int kFirstIndicator = 1012;
constexpr int kBitmapSet = 283;
constexpr int kBitmapClear = 285;
constexpr int kOldName = 2110;
constexpr int kNewName = 2111;
constexpr int kNameChars = 31;
// The card keeps the temperatures in one byte each.
constexpr int kMaxTemperature = 255;
constexpr int kTimerMs = 1000;
constexpr int kStatusAfterCommandMs = 500;
constexpr int kMissedTicksLost = 5;
constexpr int kTicksCommandOver = 4;
constexpr int kWriteTimeoutMs = 10000;
constexpr uint16_t kDelayStep = 128;

struct SGroupIds {
    int box, on, off, execute, automatic, temperature, rename, defaultName;
    const char* caption;
};
// Screen power, air conditioner, fan, loudspeaker.
constexpr SGroupIds kIds[4] = {
    {1300, 1029, 1030, 3, 0, 0, 0, 0, "Screen power (J9,J10,J11,J12)"},
    {1301, 1031, 1032, 4, 1009, 1003, 2106, 2107, "Air conditioner (J13)"},
    {1304, 1035, 1036, 5, 1010, 1004, 2108, 2109, "Fan (J14)"},
    {1302, 1033, 1034, 6, 0, 0, 2110, 2111, "Loudspeaker (J15)"},
};
constexpr const char* kDefaultNameKeys[4] = {nullptr, "IDS_AIR", "IDS_FAN", "IDS_VOICE"};

QPixmap IndicatorPixmap(bool set) {
    QPixmap p(48, 24);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(set ? QColor(40, 200, 60) : QColor(90, 90, 90));
    painter.drawRoundedRect(QRectF(1, 1, 46, 22), 6, 6);
    return p;
}

}  // namespace

CRenameDlg::CRenameDlg(const QString& oldName, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rename"));
    auto* grid = new QGridLayout(this);
    auto* oldEdit = Numbered(new QLineEdit(oldName, this), kOldName);
    oldEdit->setReadOnly(true);
    m_newName = Numbered(new QLineEdit(this), kNewName);
    m_newName->setMaxLength(kNameChars);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ui::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    ui::SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    grid->addWidget(new QLabel(QStringLiteral("Old name:"), this), 0, 0);
    grid->addWidget(oldEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("New name:"), this), 1, 0);
    grid->addWidget(m_newName, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui::Translator().TranslateWindow(this, kRenameDialogId);
    ui::Translator().TranslateWindow(buttons, kRenameDialogId);
}

QString CRenameDlg::GetName() const {
    return m_newName->text();
}

CRemoteCtrl::CRemoteCtrl(CZk4Config& config, QWidget* parent) : QDialog(parent), m_config(config) {
    auto* grid = new QGridLayout(this);
    std::vector<QWidget*> translated{this};

    for (int g = 0; g < 4; ++g) {
        const SGroupIds& ids = kIds[g];
        SGroup& group = m_groups[size_t(g)];
        group.box = Numbered(new QGroupBox(QString::fromLatin1(ids.caption), this), ids.box);
        translated.push_back(group.box);
        auto* inner = new QGridLayout(group.box);
        group.on = Numbered(new QRadioButton(QStringLiteral("On"), group.box), ids.on);
        group.off = Numbered(new QRadioButton(QStringLiteral("Off"), group.box), ids.off);
        group.on->setChecked(true);
        group.execute = Numbered(new QPushButton(QStringLiteral("Execute"), group.box), ids.execute);
        inner->addWidget(group.on, 0, 0);
        inner->addWidget(group.off, 0, 1);
        inner->addWidget(group.execute, 0, 3);
        if (ids.automatic) {
            group.automatic = Numbered(
                new QCheckBox(QStringLiteral("Switch on and off automatically"), group.box), ids.automatic);
            group.temperature = Numbered(new QLineEdit(group.box), ids.temperature);
            group.temperature->setValidator(new CWholeNumberValidator(0, kMaxTemperature, group.temperature));
            group.temperature->setMaxLength(3);
            inner->addWidget(group.automatic, 1, 0, 1, 2);
            inner->addWidget(new QLabel(QStringLiteral("Switch-on temperature"), group.box), 2, 0);
            inner->addWidget(group.temperature, 2, 1);
        }
        if (g == kScreen) {
            m_delay = Numbered(new QComboBox(group.box), kDelay);
            for (int i = 1; i <= 5; ++i) m_delay->addItem(QString::number(i));
            inner->addWidget(new QLabel(QStringLiteral("Delay"), group.box), 1, 0);
            inner->addWidget(m_delay, 1, 1);
            inner->addWidget(new QLabel(QStringLiteral("s"), group.box), 1, 2);
        } else {
            auto* rename = Numbered(new QPushButton(QStringLiteral("Rename"), group.box), ids.rename);
            auto* byDefault =
                Numbered(new QPushButton(QStringLiteral("Default name"), group.box), ids.defaultName);
            inner->addWidget(rename, 3, 0);
            inner->addWidget(byDefault, 3, 1);
            connect(rename, &QPushButton::clicked, this, [this, g] { Rename(Group(g)); });
            connect(byDefault, &QPushButton::clicked, this, [this, g] { DefaultName(Group(g)); });
        }
        connect(group.execute, &QPushButton::clicked, this, [this, g] { OnExecute(Group(g)); });
        grid->addWidget(group.box, g / 2, g % 2);
    }
    m_groups[kScreen].awaitedMask = 0x0F;
    m_groups[kAir].awaitedMask = 0x10;
    m_groups[kFan].awaitedMask = 0x20;
    m_groups[kSpeaker].awaitedMask = 0x40;

    auto* states = new QGridLayout;
    static const char* const kJacks[7] = {"J9", "J10", "J11", "J12", "J13", "J14", "J15"};
    for (int i = 0; i < 7; ++i) {
        auto* lamp = Numbered(new QPushButton(this), kFirstIndicator + i);
        lamp->setFlat(true);
        lamp->setFocusPolicy(Qt::NoFocus);
        lamp->setIconSize(QSize(48, 24));
        m_indicators[size_t(i)] = lamp;
        states->addWidget(new QLabel(QString::fromLatin1(kJacks[i]), this), 0, i);
        states->addWidget(lamp, 1, i);
    }
    m_currentTemperature = Numbered(new QLineEdit(this), kCurrentTemperature);
    m_currentTemperature->setReadOnly(true);
    states->addWidget(new QLabel(QStringLiteral("Current temperature"), this), 2, 0, 1, 2);
    states->addWidget(m_currentTemperature, 2, 2, 1, 2);
    states->addWidget(new QLabel(QStringLiteral("degrees"), this), 2, 4);
    grid->addLayout(states, 2, 0, 1, 2);

    m_noSignal =
        Numbered(new QCheckBox(QStringLiteral("Open the relays without the host's signal"), this), kNoSignal);
    grid->addWidget(m_noSignal, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* executeAll = Numbered(new QPushButton(QStringLiteral("Execute all"), this), kExecuteAll);
    executeAll->setVisible(false);
    auto* save = Numbered(new QPushButton(QStringLiteral("Save settings"), this), kSave);
    auto* write = Numbered(new QPushButton(QStringLiteral("Send to the function card"), this), kWrite);
    auto* close = Numbered(new QPushButton(QStringLiteral("Cancel"), this), kClose);
    buttons->addStretch(1);
    buttons->addWidget(executeAll);
    buttons->addWidget(save);
    buttons->addWidget(write);
    buttons->addWidget(close);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // Enter belongs to the hidden default button alone.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // 1.
    for (QWidget* w : translated) ui::Translator().TranslateWindow(w, kDialogId);
    setWindowTitle(LangText("IDS_FUNC_NOTFOUND"));
    // 2.
    const QString names[4] = {QString(), m_config.GetAirName(), m_config.GetFanName(),
                              m_config.GetVoiceName()};
    for (int g = kAir; g <= kSpeaker; ++g)
        m_groups[size_t(g)].box->setTitle(names[g].isEmpty() ? DefaultNameOf(Group(g)) : names[g]);
    // 3.
    DisableCommands();
    for (int i = 0; i < 7; ++i) {
        m_indicatorBitmaps[size_t(i)] = kBitmapClear;
        m_indicators[size_t(i)]->setIcon(IndicatorPixmap(false));
    }
    // 4.
    {
        const QSignalBlocker quietAir(m_groups[kAir].automatic), quietFan(m_groups[kFan].automatic);
        m_groups[kAir].automatic->setChecked(m_config.IsAirCondition() != 0);
        m_groups[kFan].automatic->setChecked(m_config.IsFunc() != 0);
    }
    m_groups[kAir].temperature->setText(
        QString::number(std::clamp(int(m_config.GetAirConditonVal()), 0, kMaxTemperature)));
    m_groups[kFan].temperature->setText(
        QString::number(std::clamp(int(m_config.GetFuncVal()), 0, kMaxTemperature)));
    {
        const QSignalBlocker quiet(m_noSignal);
        m_noSignal->setChecked(m_config.IsNoSignalCloseTigger() != 0);
    }
    {
        const QSignalBlocker quiet(m_delay);
        m_delay->setCurrentIndex(std::clamp(int(m_config.GetDelayTime()) - 1, 0, m_delay->count() - 1));
    }
    for (int g = 0; g < 4; ++g) EnableGroupControls(Group(g));

    for (int g = kAir; g <= kFan; ++g)
        connect(m_groups[size_t(g)].automatic, &QCheckBox::toggled, this, [this, g] {
            EnableGroupControls(Group(g));
            if (!m_firstAnswer && !m_lost) m_groups[size_t(g)].execute->setEnabled(!IsAutomatic(Group(g)));
        });
    connect(m_noSignal, &QCheckBox::toggled, this, [this](bool on) {
        fc::Block block = output::FunCardConfig();
        block[fc::kNoSignalOpen] = on ? 1 : 0;
        output::SetFunCardConfig(block);
        m_config.SetNoSignalCloseTigger(on);
    });
    connect(m_delay, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) m_config.SetDelayTime(index + 1);
    });
    connect(executeAll, &QPushButton::clicked, this, [this] { OnExecuteAll(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveSettings(); });
    connect(write, &QPushButton::clicked, this, [this] { OnWrite(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });

    // The engine's answers come here while the dialog lives.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t w, intptr_t) {
        if (message == output::kMsgFunCardAnswer) OnStatus();
        if (message == output::kMsgFunCardWritten) OnWritten(int(w));
        return intptr_t(0);
    });
    output::SetSenderNotifyWindow(this);
    // 5.
    m_firstAnswer = true;
    Zk4Ctrl_DetectFunCard(0, 255);
    m_missedTicks = m_ticksSinceCommand = 0;
    m_busy = false;
    m_timer = new QTimer(this);
    m_timer->setInterval(kTimerMs);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start();
}

CRemoteCtrl::~CRemoteCtrl() {
    output::SetSenderNotifyWindow(MessageBus::MainWindow());
    MessageBus::Forget(this);
}

QWidget* CRemoteCtrl::FindControl(int id) const {
    return remote::FindControl(this, id);
}

QPushButton* CRemoteCtrl::Button(int id) const {
    return Control<QPushButton>(id);
}

int CRemoteCtrl::IndicatorBitmap(int index) const {
    return index >= 0 && index < 7 ? m_indicatorBitmaps[size_t(index)] : 0;
}

bool CRemoteCtrl::IsAutomatic(Group group) const {
    const QCheckBox* box = m_groups[size_t(group)].automatic;
    return box && box->isChecked();
}

void CRemoteCtrl::EnableGroupControls(Group group) {
    SGroup& g = m_groups[size_t(group)];
    const bool automatic = IsAutomatic(group);
    g.on->setEnabled(!automatic);
    g.off->setEnabled(!automatic);
    if (g.temperature) g.temperature->setEnabled(automatic);
}

void CRemoteCtrl::EnableCommands() {
    Button(kExecuteAll)->setEnabled(true);
    for (int g = 0; g < 4; ++g) m_groups[size_t(g)].execute->setEnabled(!IsAutomatic(Group(g)));
}

void CRemoteCtrl::DisableCommands() {
    Button(kExecuteAll)->setEnabled(false);
    for (SGroup& g : m_groups) g.execute->setEnabled(false);
    Button(kWrite)->setEnabled(false);
}

void CRemoteCtrl::OnTimer() {
    // 1.
    if (m_firstAnswer) ++m_missedTicks;
    // 2. Only a card that answered gets its commands back: before that
    // nothing is there to command.
    if (++m_ticksSinceCommand >= kTicksCommandOver && !m_firstAnswer) {
        EnableCommands();
        for (SGroup& g : m_groups) g.waiting = false;
        m_busy = false;
    }
    // 3.
    if (m_missedTicks > kMissedTicksLost && !m_lost) {
        m_lost = true;
        setWindowTitle(LangText("IDS_FUNC_NOTFOUND"));
        DisableCommands();
    }
    // 4. A card not yet heard is asked again until it is declared lost; one
    // lost answer does not leave the dialog blind.
    if (Button(kWrite)->isEnabled() || (m_firstAnswer && !m_lost)) Zk4Ctrl_DetectFunCard(0, 255);
}

void CRemoteCtrl::OnStatus() {
    // 1.
    if (QObject* main = MessageBus::MainWindow()) MessageBus::Post(main, output::kMsgFunCardAnswer, 0, 0);
    m_missedTicks = 0;
    // 2.
    const fc::Block status = output::FunCardAnswer();
    const uint8_t states = status[fc::kRelayStates];
    setWindowTitle(QStringLiteral("%1:%2.%3")
                       .arg(LangText("IDS_FUNC_VER"))
                       .arg(int(status[fc::kVersionMajor]))
                       .arg(int(status[fc::kVersionMinor])));
    m_currentTemperature->setText(QString::number(int(status[fc::kTemperature])));
    // 3.
    if (m_firstAnswer) {
        m_firstAnswer = false;
        m_lost = false;
        EnableCommands();
        Button(kWrite)->setEnabled(true);
    } else {
        bool waiting = false;
        for (int g = 0; g < 4; ++g) {
            SGroup& group = m_groups[size_t(g)];
            if (group.waiting && (states & group.awaitedMask) == group.awaited) {
                group.waiting = false;
                group.execute->setEnabled(!IsAutomatic(Group(g)));
            }
            waiting = waiting || group.waiting;
        }
        m_busy = waiting;
    }
    // 4.
    for (int i = 0; i < 7; ++i) {
        const bool set = (states >> i) & 1;
        const int bitmap = set ? kBitmapSet : kBitmapClear;
        if (m_indicatorBitmaps[size_t(i)] == bitmap) continue;
        m_indicatorBitmaps[size_t(i)] = bitmap;
        m_indicators[size_t(i)]->setIcon(IndicatorPixmap(set));
    }
    const QSignalBlocker quiet(m_noSignal);
    m_noSignal->setChecked(output::FunCardConfig()[fc::kNoSignalOpen] != 0);
}

bool CRemoteCtrl::SenderRunning() {
    if (Zk4IsSenderRunning(255) == 0) return true;
    MessageByKey("IDS_VezodedOr4_Commen_SenderRunFail");
    return false;
}

void CRemoteCtrl::OnExecute(Group group) {
    if (!SenderRunning()) return;
    SGroup& g = m_groups[size_t(group)];
    const bool on = g.on->isChecked();
    if (group == kScreen) {
        g.awaited = on ? 0x0F : 0;
        // The sequence takes the delay option; a choice of n seconds is
        // option n - 1, giving steps of 128 x n.
        if (!output::ExecFunCardPowerSequence(m_delay->currentIndex(), on, false)) return;
        g.waiting = true;
        CommandSent(g.execute);
        return;
    }
    fc::Block block = output::FunCardConfig();
    const fc::Block status = output::FunCardAnswer();
    if (group == kAir || group == kFan) {
        const bool air = group == kAir;
        if (status[fc::kAutoModes] & (air ? fc::kAutoAir : fc::kAutoFan)) {
            MessageByKey(air ? "IDS_AIRCONDITION_AUTO" : "IDS_FAN_AUTO");
            return;
        }
        block[fc::kAutoModes] = 0;
    }
    static constexpr int kRelayOf[4] = {0, fc::kAirRelay, fc::kFanRelay, fc::kSpeakerRelay};
    const int relay = kRelayOf[group];
    fc::SetRelay(block, relay, on ? fc::kRelayOn : 0);
    block[fc::kRelayMask] = uint8_t(1u << relay);
    block[fc::kWriteModes] = 0;
    g.awaited = on ? g.awaitedMask : 0;
    if (!SendPower(block)) return;
    g.waiting = true;
    CommandSent(g.execute);
}

void CRemoteCtrl::OnExecuteAll() {
    if (!SenderRunning()) return;
    const bool screenOn = m_groups[kScreen].on->isChecked();
    fc::Block block = output::FunCardConfig();
    // The screen relays in steps of 128: on, relay 7 first; off, relay 7
    // last, at 640.
    for (int k = 0; k < 4; ++k) {
        const int relay = 7 - k;
        const uint16_t word =
            screenOn ? uint16_t(fc::kRelayOn | (k * kDelayStep)) : uint16_t((5 - k) * kDelayStep);
        fc::SetRelay(block, relay, word);
    }
    constexpr uint16_t kOnAfterOneStep = fc::kRelayOn | 0x0100;
    fc::SetRelay(block, fc::kAirRelay, m_groups[kAir].on->isChecked() ? kOnAfterOneStep : 0);
    fc::SetRelay(block, fc::kFanRelay, m_groups[kSpeaker].on->isChecked() ? kOnAfterOneStep : 0);
    // Relays 7-2 only: nothing outside the relay entries is touched.
    block[fc::kRelayMask] = 0xFC;
    block[fc::kWriteModes] = 0;
    if (!SendPower(block)) return;
    CommandSent(Button(kExecuteAll));
}

bool CRemoteCtrl::SendPower(fc::Block& block) {
    block[fc::kNoSignalOpen] = m_noSignal->isChecked() ? 1 : 0;
    block[fc::kCommandMark] = 1;
    output::SetFunCardConfig(block);
    return Zk4Ctrl_ExecFunPower(block.data(), int(block.size())) == S_OK;
}

void CRemoteCtrl::CommandSent(QPushButton* button) {
    button->setEnabled(false);
    m_ticksSinceCommand = 0;
    m_busy = true;
    QTimer::singleShot(kStatusAfterCommandMs, this, [] { Zk4Ctrl_DetectFunCard(0, 255); });
}

int CRemoteCtrl::Temperature(Group group) const {
    bool ok = false;
    const int value = m_groups[size_t(group)].temperature->text().toInt(&ok);
    return ok ? std::clamp(value, 0, kMaxTemperature) : 0;
}

void CRemoteCtrl::SaveSettings() {
    m_config.SetIsAirCondition(IsAutomatic(kAir));
    m_config.SetAirConditonVal(Temperature(kAir));
    m_config.SetIsFunc(IsAutomatic(kFan));
    m_config.SetFuncVal(Temperature(kFan));
}

void CRemoteCtrl::OnWrite() {
    // 1, 2.
    SaveSettings();
    if (!SenderRunning()) return;
    // 3.
    fc::Block block = output::FunCardAnswer();
    if (std::all_of(block.begin(), block.begin() + fc::kBrightTableBytes, [](uint8_t b) { return b == 0; }))
        std::copy(fc::DefaultBrightnessTable().begin(), fc::DefaultBrightnessTable().end(), block.begin());
    // 4.
    uint8_t modes = block[fc::kAutoModes];
    uint8_t write = block[fc::kWriteModes];
    if (IsAutomatic(kAir)) {
        modes |= fc::kAutoAir;
        write |= 0x04;
        block[fc::kAirTemperature] = uint8_t(Temperature(kAir));
    } else {
        modes &= uint8_t(~fc::kAutoAir);
        write &= uint8_t(~0x04);
    }
    if (IsAutomatic(kFan)) {
        modes |= fc::kAutoFan;
        write |= 0x08;
        block[fc::kFanTemperature] = uint8_t(Temperature(kFan));
    } else {
        modes &= uint8_t(~fc::kAutoFan);
        write &= uint8_t(~0x08);
    }
    // 5.
    block[fc::kNoSignalOpen] = m_config.IsNoSignalCloseTigger() ? 1 : 0;
    write |= 0x30;
    if (m_config.IsAutoBright()) {
        block[fc::kAutoBrightMark] = 0x40;
        write |= 0x01;
        modes |= fc::kAutoBright;
    } else {
        block[fc::kAutoBrightMark] = 0;
        modes &= uint8_t(~fc::kAutoBright);
    }
    block[fc::kAutoModes] = modes;
    block[fc::kWriteModes] = write;
    // 6.
    block[fc::kCommandMark] = 1;
    output::SetFunCardConfig(block);
    Button(kWrite)->setEnabled(false);
    if (Zk4AsynWriteFunCard(0, block.data(), int(block.size()), 6, 0, kWriteTimeoutMs) < 0) {
        Button(kWrite)->setEnabled(true);
        MessageByKey("IDS_VezodedOr4_CRemoteCtrl_SendDE");
    }
}

void CRemoteCtrl::OnWritten(int result) {
    static const char* const kKeys[3] = {"IDS_VezodedOr4_CRemoteCtrl_SendE",
                                         "IDS_VezodedOr4_CRemoteCtrl_SendOk",
                                         "IDS_VezodedOr4_CRemoteCtrl_SendTimeOut"};
    Button(kWrite)->setEnabled(true);
    if (result < 0 || result > 2) return;
    MessageByKey(kKeys[result], result == 1 ? QMessageBox::Information : QMessageBox::Warning);
}

QString CRemoteCtrl::DefaultNameOf(Group group) const {
    return kDefaultNameKeys[group] ? LangText(kDefaultNameKeys[group]) : QString();
}

void CRemoteCtrl::SetName(Group group, const QString& name) {
    m_groups[size_t(group)].box->setTitle(name);
    if (group == kAir) m_config.SetAirName(name);
    if (group == kFan) m_config.SetFanName(name);
    if (group == kSpeaker) m_config.SetVoiceName(name);
}

void CRemoteCtrl::Rename(Group group) {
    CRenameDlg dialog(m_groups[size_t(group)].box->title(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString name = dialog.GetName();
    if (name.isEmpty()) {
        MessageByKey("IDS_NAME_EMPTY");
        return;
    }
    SetName(group, name);
}

void CRemoteCtrl::DefaultName(Group group) {
    SetName(group, DefaultNameOf(group));
}

void CRemoteCtrl::reject() {
    if (m_busy) {
        MessageByKey("IDS_EXEC_ING");
        return;
    }
    m_timer->stop();
    QDialog::reject();
}

void CRemoteCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (Button(kExecuteAll)->isEnabled()) OnExecuteAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lt::remote
