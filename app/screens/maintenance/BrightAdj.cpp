/*
 * Runs the brightness dialog: a manual part driven by the slider and colour temperature, and an
 * automatic part that shows and configures the function card. Changes to the manual controls go to
 * the shared playback values and are sent at once. Function card traffic is asynchronous: a timer
 * asks for the status, answers and write results come back over the message bus, and
 * m_writePending keeps answers from touching the controls during a write. Saving to the sending
 * card writes its flash on a worker thread, which hands the result back to the interface thread,
 * where SaveDone joins it.
 */
#include "ltapp/maintenance/BrightAdj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ltapp/maintenance/BrightCurve.h"
#include "ltapp/maintenance/BrightTableEdit.h"
#include "ltapp/maintenance/SendingCardCaps.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::maintenance {

namespace {

using output::PlaybackValues;
using output::SendingCardState;

constexpr int kSendToFunctionCard = 3;
constexpr int kAutoBright = 1009;
constexpr int kSlider = 1058;
constexpr int kFirstReading = 1519;
constexpr int kAutoGroup = 1289;
constexpr int kManualGroup = 1290;
constexpr int kSaveToSendingCard = 1852;
constexpr int kPercent = 1854;
constexpr int kTemperatureList = 1857;
constexpr int kUseTemperature = 1859;
constexpr int kAutoState = 1883;
constexpr int kCurveSettings = 1910;
constexpr int kOtherReadings[7] = {1527, 1529, 1531, 1533, 1535, 1537, 1539};
// The temperatures offered: the table's rows without its last (10000 K).
constexpr int kOfferedTemperatures = 14;
constexpr int kSendingCardType3 = 3;

int Round(double v) {
    return int(std::lround(v));
}

QString T(const char* key) {
    return ui::LoadLangString(QString::fromLatin1(key));
}

template <class W>
W* Numbered(W* w, int id) {
    ui::SetControlId(w, id);
    return w;
}

}  // namespace

// Byte 0 is the brightness (0 to 1) raised to 0.4 and scaled to 255: 0.5 gives 0.758, so 193. With
// a temperature, bytes 1 to 3 are the red, green and blue gains and bytes 5 and 6 the kelvin
// value, high byte first: 6500 is 0x1964, so 0x19 and 0x64. Zero or negative kelvin means no
// correction: gains of 255, and bytes 5 and 6 stay 0.
std::array<uint8_t, 7> SendingCardBrightnessBlock(float brightness, int32_t kelvin) {
    std::array<uint8_t, 7> block{};
    block[0] = uint8_t(std::clamp(Round(255.0 * std::pow(double(brightness), 0.4)), 0, 255));
    if (kelvin > 0) {
        const output::SColorTempGains g = output::GetColorTempGains(kelvin);
        block[1] = uint8_t(std::clamp(Round(255.0 * g.red), 0, 255));
        block[2] = uint8_t(std::clamp(Round(255.0 * g.green), 0, 255));
        block[3] = uint8_t(std::clamp(Round(255.0 * g.blue), 0, 255));
        block[4] = 255;
        block[5] = uint8_t(kelvin >> 8);
        block[6] = uint8_t(kelvin);
    } else {
        block[1] = block[2] = block[3] = block[4] = 255;
    }
    return block;
}

std::array<uint8_t, 262> BrightnessReloadCommand() {
    std::array<uint8_t, 262> c{};
    c[0] = 0xAA;
    c[1] = 0x44;
    c[2] = 3;
    uint8_t x = 0;
    // The checksum leaves out the leading 0xAA and its own place. With only 0x44 and 3 set in the
    // range it comes to 0x47.
    for (size_t i = 1; i <= 260; ++i) x ^= c[i];
    c[261] = x;
    return c;
}

CBrightAdj::CBrightAdj(CZk4Config& config, QWidget* parent) : QDialog(parent), m_config(config) {
    setWindowTitle(QStringLiteral("Brightness"));
    auto* grid = new QGridLayout(this);

    m_manualGroup = Numbered(new QGroupBox(QStringLiteral("Manual"), this), kManualGroup);
    auto* manual = new QGridLayout(m_manualGroup);
    m_slider = Numbered(new QSlider(Qt::Horizontal, m_manualGroup), kSlider);
    m_percent = Numbered(new QLineEdit(m_manualGroup), kPercent);
    m_percent->setReadOnly(true);
    m_useTemperature =
        Numbered(new QCheckBox(QStringLiteral("Colour temperature"), m_manualGroup), kUseTemperature);
    m_temperatures = Numbered(new QComboBox(m_manualGroup), kTemperatureList);
    auto* save = Numbered(new QPushButton(QStringLiteral("Save to the sending card"), m_manualGroup),
                          kSaveToSendingCard);
    manual->addWidget(m_slider, 0, 0, 1, 2);
    manual->addWidget(m_percent, 0, 2);
    manual->addWidget(m_useTemperature, 1, 0);
    manual->addWidget(m_temperatures, 1, 1, 1, 2);
    manual->addWidget(save, 2, 2);
    grid->addWidget(m_manualGroup, 0, 0);

    m_autoGroup = Numbered(new QGroupBox(QStringLiteral("Automatic"), this), kAutoGroup);
    auto* automatic = new QGridLayout(m_autoGroup);
    m_autoBox = Numbered(new QCheckBox(QStringLiteral("Automatic brightness"), m_autoGroup), kAutoBright);
    m_autoState = Numbered(new QLineEdit(m_autoGroup), kAutoState);
    m_autoState->setReadOnly(true);
    automatic->addWidget(m_autoBox, 0, 0);
    automatic->addWidget(m_autoState, 0, 1);
    m_readings[0] = Numbered(new QLineEdit(m_autoGroup), kFirstReading);
    for (int i = 0; i < 7; ++i)
        m_readings[size_t(i + 1)] = Numbered(new QLineEdit(m_autoGroup), kOtherReadings[i]);
    for (size_t i = 0; i < m_readings.size(); ++i) {
        m_readings[i]->setReadOnly(true);
        automatic->addWidget(m_readings[i], 1 + int(i) / 4, int(i) % 4);
    }
    auto* send = Numbered(new QPushButton(QStringLiteral("Send"), m_autoGroup), kSendToFunctionCard);
    auto* curve = Numbered(new QPushButton(QStringLiteral("Curve"), m_autoGroup), kCurveSettings);
    automatic->addWidget(curve, 3, 2);
    automatic->addWidget(send, 3, 3);
    grid->addWidget(m_autoGroup, 1, 0);

    // Enter is the dialog's own: it stores the brightness.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    // The controls inside the groups are translated with the dialog's keys.
    ui::Translator().TranslateWindow(this, 216);
    ui::Translator().TranslateWindow(m_manualGroup, 216);
    ui::Translator().TranslateWindow(m_autoGroup, 216);

    // 1. The card is missing until its first status.
    m_autoGroup->setTitle(T("IDS_FUNC_NOTFOUND_BRIGHT"));
    send->setEnabled(false);
    m_autoBox->setEnabled(false);
    // 2.
    const bool temperatureOn = !UsesSendingCard() || SendingCardState().port >= 0;
    m_useTemperature->setEnabled(temperatureOn);
    m_temperatures->setEnabled(temperatureOn);
    // 3.
    m_slider->setRange(0, 100);
    m_slider->setPageStep(10);
    // Without a sending card the stored percentage replaces the playback brightness. With one, the
    // slider starts from the brightness already in use.
    if (!UsesSendingCard()) PlaybackValues().brightness = float(m_config.GetGlobalBrightness()) / 100.0f;
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(Round(100.0 * double(PlaybackValues().brightness.load())));
    }
    // 4.
    m_airCondition = m_config.IsAirCondition() ? 1 : 0;
    m_airTemperature = m_config.GetAirConditonVal();
    m_fan = m_config.IsFunc() ? 1 : 0;
    m_fanTemperature = m_config.GetFuncVal();
    m_relayOff = m_config.IsNoSignalCloseTigger() ? 1 : 0;
    m_autoBright = m_config.IsAutoBright() ? 1 : 0;
    {
        const QSignalBlocker quiet(m_autoBox);
        m_autoBox->setChecked(m_autoBright != 0);
    }
    // Only byte 537 changes: the whole block is copied out, altered and put back, so the other
    // settings survive.
    std::array<uint8_t, output::kFunCardConfigBytes> block = output::FunCardConfig();
    block[537] = 1;
    output::SetFunCardConfig(block);

    // The engine's answers come here while the dialog lives.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t w, intptr_t) {
        if (message == output::kMsgFunCardAnswer) OnStatus();
        if (message == output::kMsgFunCardWritten) OnWritten(int(w));
        return intptr_t(0);
    });
    // The listener is registered first, so the engine's messages find a handler as soon as they
    // are directed here.
    output::SetSenderNotifyWindow(this);
    // 5.
    Zk4Ctrl_DetectFunCard(0, 255);
    m_silentTicks = 0;
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start();
    RefreshManual();
    // 6.
    if (!UsesSendingCard()) {
        PlaybackValues().useColorTemp = m_config.IsUseColorTempture() != 0;
        PlaybackValues().colorTemp = int32_t(m_config.GetColorTempture());
    }
    {
        const QSignalBlocker quiet(m_useTemperature);
        m_useTemperature->setChecked(PlaybackValues().useColorTemp.load());
    }
    // 7.
    {
        const QSignalBlocker quiet(m_temperatures);
        const auto& table = output::ColorTempGainTable();
        const int32_t current = PlaybackValues().colorTemp.load();
        // Picks the first row at or above the current temperature. If the current value is above
        // every offered row, the index stays -1, the box shows no choice, and SelectedKelvin falls
        // back to the playback value.
        int selected = -1;
        for (int i = 0; i < kOfferedTemperatures; ++i) {
            m_temperatures->addItem(QString::number(table[size_t(i)].kelvin), table[size_t(i)].kelvin);
            if (selected < 0 && table[size_t(i)].kelvin >= current) selected = i;
        }
        m_temperatures->setCurrentIndex(selected);
    }
    // 8.
    if (!UsesSendingCard()) save->setText(T("IDS_BRIGHT_SAVE"));

    // The handlers are connected after the controls have their starting values, so opening the
    // dialog sends no brightness through them and writes nothing to the config. Moving the slider
    // changes only the playback value; the config gets it on Enter, on sending to the function
    // card, or on saving without a sending card.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        PlaybackValues().brightness = float(position) / 100.0f;
        output::SendBrightness();
        RefreshManual();
    });
    connect(m_autoBox, &QCheckBox::toggled, this, [this](bool on) {
        m_autoBright = on ? 1 : 0;
        m_config.SetAutoBright(on);
    });
    // Unlike the slider, the two temperature controls write the config at every change.
    connect(m_useTemperature, &QCheckBox::toggled, this, [this](bool on) {
        m_config.SetUseColorTempture(on);
        PlaybackValues().useColorTemp = on;
        output::SendBrightness();
    });
    connect(m_temperatures, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        const int32_t kelvin = m_temperatures->itemData(index).toInt();
        PlaybackValues().colorTemp = kelvin;
        m_config.SetColorTempture(uint16_t(kelvin));
        output::SendBrightness();
    });
    connect(send, &QPushButton::clicked, this, [this] { OnSendToFunctionCard(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSaveToSendingCard(); });
    connect(curve, &QPushButton::clicked, this, [this] {
        SBrightCurve& c = BrightCurve();
        // With no curve edited yet, the editor starts from the table at the front of the card's
        // latest answer. The count is left at 0 here, so OnSendToFunctionCard still treats the
        // curve as not set.
        if (c.count == 0) {
            const auto status = output::FunCardAnswer();
            std::copy(status.begin(), status.begin() + kBrightTableBytes, c.table.begin());
        }
        CBrightTableEdit editor(this);
        editor.exec();
    });
}

// The join comes first because the worker uses this dialog as the target of its queued call, so
// closing during a flash write waits for it to end. Messages are then turned back to the main
// window before the listener is dropped.
CBrightAdj::~CBrightAdj() {
    JoinWorker();
    output::SetSenderNotifyWindow(MessageBus::MainWindow());
    MessageBus::Forget(this);
}

// Searches the whole child tree, since the buttons sit inside the group boxes. Callers use the
// result without a null check, so an id passed here must belong to a button the constructor made.
QPushButton* CBrightAdj::Button(int control) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (ui::ControlId(b) == control) return b;
    return nullptr;
}

bool CBrightAdj::UsesSendingCard() const {
    return m_config.IsUseSendCard() != 0;
}

int32_t CBrightAdj::SelectedKelvin() const {
    const int index = m_temperatures->currentIndex();
    return index < 0 ? PlaybackValues().colorTemp.load() : m_temperatures->itemData(index).toInt();
}

// Runs every second from the timer. QLineEdit::setText clears the selection and moves the cursor
// even for equal text, so skipping equal text lets a user keep a reading selected. Widgets other
// than group boxes and line edits are ignored.
void CBrightAdj::SetTextIfChanged(QWidget* control, const QString& text) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        if (group->title() != text) group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->text() != text) edit->setText(text);
    }
}

// Applies the sending card's state to the manual part; the slider is also locked while the card
// tunes itself. Without a sending card only the percentage is refreshed and the enabled states
// stay as the constructor left them.
void CBrightAdj::RefreshManual() {
    if (UsesSendingCard()) {
        const output::SSendingCardState& card = SendingCardState();
        Button(kSaveToSendingCard)->setEnabled(card.port != 0 && IsIdle());
        if (card.port == 0)
            SetTextIfChanged(m_manualGroup, T("IDS_BRIGHT_NO_SC_CANNOT_MANUAL"));
        else if (card.autoBrightness)
            SetTextIfChanged(m_manualGroup, T("IDS_BRIGHT_SC_AUTO_TUNE"));
        else
            SetTextIfChanged(m_manualGroup, T("IDS_BRIGHT_MANUAL_TUNE"));
        m_useTemperature->setEnabled(card.port > 0);
        m_temperatures->setEnabled(card.port > 0);
        m_slider->setEnabled(card.port > 0 && !card.autoBrightness);
    }
    SetTextIfChanged(m_percent,
                     QStringLiteral("%1%").arg(Round(100.0 * double(PlaybackValues().brightness.load()))));
}

// QDialog::accept is not called, so the dialog stays open after storing.
void CBrightAdj::accept() {
    m_config.SetGlobalBrightness(m_slider->value());
}

void CBrightAdj::keyPressEvent(QKeyEvent* event) {
    // Taken before QDialog sees it, as the base class would use Enter to click a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return accept();
    QDialog::keyPressEvent(event);
}

void CBrightAdj::OnTimer() {
    QPushButton* send = Button(kSendToFunctionCard);
    // Ticks count only until the first answer. At one per second, the ninth puts up the not-found
    // title.
    if (!m_answered && ++m_silentTicks > 8) {
        SetTextIfChanged(m_autoGroup, T("IDS_FUNC_NOTFOUND_BRIGHT"));
        send->setEnabled(false);
    }
    RefreshManual();
    // Send is disabled while a write is under way, so this also pauses the polling until the write
    // has ended.
    if (send->isEnabled()) Zk4Ctrl_DetectFunCard(0, 255);
}

void CBrightAdj::OnStatus() {
    m_answered = 1;
    m_silentTicks = 0;
    output::SetAnswerSeen();
    // An answer arriving during a write still counts as a sign of life, but going on would enable
    // Send again too early.
    if (m_writePending) return;
    const std::array<uint8_t, output::kFunCardAnswerBytes> status = output::FunCardAnswer();
    // The sensor readings of the main window want the status too.
    if (QObject* main = MessageBus::MainWindow()) MessageBus::Post(main, output::kMsgFunCardAnswer, 0, 0);
    SetTextIfChanged(
        m_autoGroup,
        QStringLiteral("%1:%2.%3").arg(T("IDS_FUNC_VER_BRIGHT")).arg(int(status[768])).arg(int(status[769])));
    Button(kSendToFunctionCard)->setEnabled(true);
    m_autoBox->setEnabled(true);
    // Readings 1 and up come from status bytes 774 and up. Reading 0 is byte 772 turned into a
    // percentage: 255 gives 100%, 128 gives 50%.
    for (size_t i = 1; i < m_readings.size(); ++i)
        SetTextIfChanged(m_readings[i], QString::number(int(status[773 + i])));
    SetTextIfChanged(m_readings[0], QStringLiteral("%1%").arg(Round(double(status[772]) / 2.55)));
    SetTextIfChanged(m_autoState,
                     T(status[771] & 1 ? "IDS_BrightAdj_Auto_Tune" : "IDS_BrightAdj_Not_Auto_Tune"));
}

// Builds the block on top of the card's latest answer, so bytes not set below go back as the card
// reported them. The config block must be at least as long as the answer for the copy to fit.
void CBrightAdj::OnSendToFunctionCard() {
    if (Zk4IsSenderRunning(255) != 0) {
        ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail"));
        return;
    }
    m_config.SetGlobalBrightness(m_slider->value());
    std::array<uint8_t, output::kFunCardConfigBytes> block{};
    const std::array<uint8_t, output::kFunCardAnswerBytes> status = output::FunCardAnswer();
    std::copy(status.begin(), status.end(), block.begin());

    // The table has three sources in order: the edited curve, the table the card reported, and the
    // default table if the reported one is all zeros.
    const SBrightCurve& curve = BrightCurve();
    if (curve.count > 0)
        std::copy(curve.table.begin(), curve.table.end(), block.begin());
    else if (std::all_of(block.begin(), block.begin() + kBrightTableBytes, [](uint8_t b) { return b == 0; }))
        std::copy(DefaultBrightnessTable().begin(), DefaultBrightnessTable().end(), block.begin());

    // A switched-off device leaves its temperature byte as the card reported it; only its flag
    // bits below are cleared.
    if (m_airCondition) block[528] = uint8_t(m_airTemperature);
    if (m_fan) block[529] = uint8_t(m_fanTemperature);
    // Only the low three bits are replaced. A reported 0x0A with automatic brightness and the fan
    // on, air conditioning off, becomes 0x08 | 1 | 4 = 0x0D.
    block[530] =
        uint8_t((block[530] & ~0x07) | (m_autoBright ? 1 : 0) | (m_airCondition ? 2 : 0) | (m_fan ? 4 : 0));
    block[531] = m_autoBright ? 0x40 : 0;
    block[535] = 5;
    block[537] = 1;
    block[538] = uint8_t(m_relayOff);
    block[765] = 0;
    uint8_t b766 = uint8_t(block[766] | 0x30);
    if (m_autoBright) b766 |= 0x01;
    // Bits 2 and 3 follow the two devices whatever the card reported. From 0x08, with automatic
    // brightness and air conditioning on and the fan off, the byte goes 0x38, 0x39, 0x31 and ends
    // as 0x35.
    b766 = uint8_t((b766 & ~0x0C) | (m_airCondition ? 0x04 : 0) | (m_fan ? 0x08 : 0));
    block[766] = b766;
    block[767] = 7;
    output::SetFunCardConfig(block);

    // Both are set before the write starts, so no status answer handled in between can enable the
    // button. A negative return means the write did not start, and they are undone here instead of
    // in OnWritten.
    Button(kSendToFunctionCard)->setEnabled(false);
    m_writePending = true;
    if (Zk4AsynWriteFunCard(0, block.data(), int(block.size()), 6, 0, 10000) < 0) {
        ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_BrightAdj_SendDataFail"));
        Button(kSendToFunctionCard)->setEnabled(true);
        m_writePending = false;
    }
}

// The result indexes the messages: 0 failed, 1 succeeded, 2 timed out. The closing request fetches
// a new status, since answers during the write were not shown.
void CBrightAdj::OnWritten(int result) {
    Button(kSendToFunctionCard)->setEnabled(true);
    static const char* const kKeys[3] = {"IDS_VezodedOr4_BrightAdj_SendFail",
                                         "IDS_VezodedOr4_BrightAdj_SendSuc",
                                         "IDS_VezodedOr4_BrightAdj_SendOutTime"};
    if (result < 0 || result > 2) return;
    ui::MessageByKey(QString::fromLatin1(kKeys[result]),
                     result == 1 ? QMessageBox::Information : QMessageBox::Warning);
    m_writePending = false;
    Zk4Ctrl_DetectFunCard(0, 255);
}

void CBrightAdj::OnSaveToSendingCard() {
    const float brightness = PlaybackValues().brightness.load();
    // Without a sending card, saving means storing the rounded percentage in the config; no thread
    // is started.
    if (!UsesSendingCard()) {
        m_config.SetGlobalBrightness(Round(100.0 * double(brightness)));
        ui::MessageByKey(QStringLiteral("IDS_BRIGHT_SAVE_SUCCEEDED"), QMessageBox::Information);
        return;
    }
    if (!IsIdle()) return;
    const bool useTemperature = m_useTemperature->isChecked();
    const int32_t kelvin = SelectedKelvin();
    // An unticked temperature is passed as 0, which gives the block full gains.
    const std::array<uint8_t, 7> block = SendingCardBrightnessBlock(brightness, useTemperature ? kelvin : 0);
    Button(kSaveToSendingCard)->setEnabled(false);
    // Read here and captured by value, so the worker touches no controls or card state of the
    // dialog.
    const uint8_t type = CurrentSendingCardType();
    const int major = CurrentSendingCardMajor(), minor = CurrentSendingCardMinor();
    QPointer<CBrightAdj> self(this);
    // The flash write waits for the card: off the interface thread.
    m_worker = std::thread([self, block, type, major, minor, useTemperature, kelvin, this] {
        SFlashBlock where;
        // Negative as a signed number, so a card type or version without a known flash block is
        // reported as a failed save.
        int32_t result = int32_t(0xE0830005);
        if (GetSendingCardFlashBlock(type, kFlashBlockBrightness, major, minor, where)) {
            result = where.style4k ? Zk4WriteSendingFlash4kBStyle(nullptr, where.address, block.data(),
                                                                  int(block.size()), 0, where.flashSelect)
                                   : Zk4WriteSendingFlash(where.address, block.data(), int(block.size()), 0,
                                                          where.flashSelect);
        }
        // The reload command follows only a successful write, and never for card type 3. The
        // playback temperature is updated under the same condition.
        const bool reload = result >= 0 && type != kSendingCardType3;
        if (reload) {
            const std::array<uint8_t, 262> command = BrightnessReloadCommand();
            Zk4SendSendingCmd(command.data(), int(command.size()));
        }
        // Queued, so the message box and the join run on the interface thread; a thread cannot
        // join itself.
        QMetaObject::invokeMethod(
            this,
            [self, result, reload, useTemperature, kelvin] {
                if (!self) return;
                if (reload) {
                    PlaybackValues().colorTemp = kelvin;
                    PlaybackValues().useColorTemp = useTemperature;
                }
                self->SaveDone(result);
            },
            Qt::QueuedConnection);
    });
}

void CBrightAdj::SaveDone(int32_t result) {
    // The worker posts this call as its last step, so the join hardly waits.
    JoinWorker();
    if (result < 0)
        ui::MessageByKey(QStringLiteral("IDS_BRIGHT_SAVE_FAILED"), QMessageBox::Critical);
    else
        ui::MessageByKey(QStringLiteral("IDS_BRIGHT_SAVE_SUCCEEDED"), QMessageBox::Information);
    Button(kSaveToSendingCard)->setEnabled(true);
}

void CBrightAdj::JoinWorker() {
    // The check lets the destructor call this again after SaveDone, or when no save was ever
    // started.
    if (m_worker.joinable()) m_worker.join();
}

}  // namespace lt::maintenance
