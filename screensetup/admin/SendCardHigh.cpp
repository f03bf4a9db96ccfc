/*
 * Drives the advanced settings of a sending card. The dialog edits its own copy of the fields: the
 * send button copies part of them into the simple page and lets that page do the write, while the
 * test pattern, clock, logo, day periods and factory reset go to the card directly. The family,
 * class and firmware version of the detected card are read once in the constructor and decide
 * which controls show and which flash command is used. Card calls run through RunCardWork or
 * DetectCardOnWorker. Sensor and clock readings come from a new detection record, not from calls
 * of their own.
 */
#include "SendCardHigh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "CardWork.h"
#include "LibraryState.h"
#include "ReslutionSetDlg.h"
#include "SDayPeriodLum.h"
#include "SendCardModeDlg.h"
#include "Zk4ScreenSetup.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4controls/Localize.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {

namespace {

// Flash addresses of the blocks written here: 256 bytes of resolution, 7 of brightness, the logo
// picture and the day-period table. Between the start of the logo and the table lie 0x60000 =
// 393216 bytes.
constexpr uint32_t kResolutionAddress = 0x70000;
constexpr uint32_t kBrightnessAddress = 0x30000;
constexpr uint32_t kLogoAddress = 0x200000;
constexpr uint32_t kDayPeriodAddress = 0x260000;

// An id of 0 leaves the control without an id, as the group boxes are. The widget is returned in
// its own type, so it can be created and stored in one statement.
template <class W>
W* Placed(W* w, int id, int x, int y, int width, int height) {
    if (id) w->setProperty(kControlIdProperty, id);
    w->setGeometry(x, y, width, height);
    return w;
}

QString Format(const char* key, std::initializer_list<CLanguage::Arg> args) {
    return Entry().Language().Format(QString::fromLatin1(key), args);
}

}  // namespace

// The position in this list is the mode byte sent to the card, so the order must not change. The
// logo has to stay last, because cards of class 3 drop it with removeLast().
const QStringList& TestPatternKeys() {
    static const QStringList keys = {"IDS_TESTMODE_Off",           "IDS_TESTMODE_RED",
                                     "IDS_TESTMODE_GREEN",         "IDS_TESTMODE_BLUE",
                                     "IDS_TESTMODE_WHITE",         "IDS_TESTMODE_HMoveWhite",
                                     "IDS_TESTMODE_VMoveWhite",    "IDS_TESTMODE_BRMoveWhite",
                                     "IDS_TESTMODE_TLMoveWhite",   "IDS_TESTMODE_DMoveWhiteCheck",
                                     "IDS_TESTMODE_Gradient_Red",  "IDS_TESTMODE_Gradient_Green",
                                     "IDS_TESTMODE_Gradient_Blue", "IDS_TESTMODE_Gradient_White",
                                     "IDS_TESTMODE_Black",         "IDS_TESTMODE_LOGO"};
    return keys;
}

// The sequence counts: the card's class and feature mask come before the visibility, and the
// fields are shown before the signals are connected, so opening the dialog does not run the edit
// handlers.
CSendCardHigh::CSendCardHigh(CSCSimpleDlg* owner, const SSendCardFields& fields, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_fields(fields) {
    const SSCDetectBack& card = CurrentSendingCard;
    m_family3 = card.bytes[SSCDetectBack::kFamily] == kCardFamily3;
    m_class = CardClassOf(card);
    m_major = card.bytes[SSCDetectBack::kVersionMajor];
    m_minor = card.bytes[SSCDetectBack::kVersionMinor];
    m_mask = FeatureMask(m_class, m_major, m_minor);
    BuildControls();
    // The resolution page exists before the dialog's own texts are set.
    m_resolution = new CReslutionSetDlg(this, owner, m_fields.dvi);
    m_dvi[0]->setText(DviRateText(m_fields.dvi.frameRate));
    m_dvi[1]->setText(DviBlankText(m_fields.dvi.blankNs));
    m_dvi[2]->setText(DviClockText(m_fields.dvi.pixelClockMHz));

    LocalizeDialog(this, kSendCardHighDialogId);
    // This may move the send button for the compact form, so the reset button is lined up with it
    // only afterwards.
    ApplyVisibility();
    m_factoryReset->move(m_send->x(), m_factoryReset->y());
    m_factoryReset->show();
    m_frameRate->addItem(Text("IDS_ScreenSetup_EveryFrame"));
    m_frameRate->addItem(Text("IDS_ScreenSetup_EveryOtherFrame"));
    // 120 has no entry: the combo shows none.
    m_frameRate->setCurrentIndex(m_fields.frameRate == 30 ? 1 : m_fields.frameRate == 120 ? -1 : 0);
    m_resolution->setGeometry(m_resolutionPlace->geometry());
    m_resolution->show();
    m_realParam->setChecked(m_fields.realParamFlags != 0);
    // Only a card with a class gets patterns, clock and sensor values; for class 0 the related
    // options are greyed out instead.
    if (m_class != 0) {
        m_takeOut->setChecked(m_fields.takeOut[0] != 0);
        EnableTakeOut(m_fields.takeOut[0] != 0);
        QStringList patterns = TestPatternKeys();
        if (m_class == 3) {
            patterns.removeLast();
            m_logo->hide();
        }
        for (const QString& key : patterns) m_testPattern->addItem(GetLangString(key));
        // A mode without an entry shows an empty combo. On class 3 the list has 15 entries, so
        // mode 15 selects nothing.
        m_testPattern->setCurrentIndex(m_fields.testMode < patterns.size() ? m_fields.testMode : -1);
        ShowFields();
        // Port 0 means that no card was found, and the clock check may have to write to the card.
        if (CurrentSendingCardPort != 0) CheckClockOnOpen();
        ShowSensors();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{m_realParam, m_takeOut, m_rotateLabel, m_rotate})
            w->setEnabled(false);
        ShowFields();
    }

    connect(m_frameRate, &QComboBox::activated, this,
            [this](int i) { m_fields.frameRate = i == 1 ? 30 : 60; });
    connect(m_takeOut, &QCheckBox::clicked, this, [this](bool on) { EnableTakeOut(on); });
    connect(m_hStep, &QLineEdit::editingFinished, this, [this] { StepEdited(false); });
    connect(m_vStep, &QLineEdit::editingFinished, this, [this] { StepEdited(true); });
    connect(m_hIndex, &QLineEdit::editingFinished, this, [this] { IndexEdited(false); });
    connect(m_vIndex, &QLineEdit::editingFinished, this, [this] { IndexEdited(true); });
    connect(m_testPattern, &QComboBox::activated, this, [this](int i) { ChooseTestPattern(i); });
    connect(m_send, &QPushButton::clicked, this, [this] { Send(); });
    connect(m_factoryReset, &QPushButton::clicked, this, [this] { FactoryReset(); });
    connect(m_readClock, &QPushButton::clicked, this, [this] { ReadClock(); });
    connect(m_setClock, &QPushButton::clicked, this, [this] { SetClock(); });
    connect(m_syncClock, &QPushButton::clicked, this, [this] { SyncClock(); });
    connect(m_readTemperature, &QPushButton::clicked, this, [this] { ReadTemperature(); });
    connect(m_readHumidity, &QPushButton::clicked, this, [this] { ReadHumidity(); });
    connect(m_logo, &QPushButton::clicked, this, [this] { WriteLogo(); });
    connect(m_dayPeriod, &QPushButton::clicked, this, [this] { DayPeriod(); });
    // Either picker rewrites all seven clock bytes from both pickers. A date before 2000 is not
    // taken over, so the bytes then keep their last value.
    const auto readPickers = [this] {
        if (m_date->date().year() >= 2000)
            m_fields.clock = ClockBytes(QDateTime(m_date->date(), m_time->time()));
    };
    connect(m_date, &QDateEdit::dateChanged, this, readPickers);
    connect(m_time, &QTimeEdit::timeChanged, this, readPickers);
}

CSendCardHigh::~CSendCardHigh() = default;

// Places the controls for the full form, 780 by 450. ApplyVisibility() then hides or moves what
// the card does not have, and relies on these positions.
void CSendCardHigh::BuildControls() {
    setWindowTitle(QStringLiteral(u"高级设置"));
    resize(780, 450);
    m_paramGroup = Placed(new QGroupBox(this), 0, 10, 10, 760, 100);
    m_frameRate = Placed(new QComboBox(this), kFrameRate, 20, 30, 150, 24);
    m_autoBright = Placed(new QCheckBox(tr("Auto brightness"), this), kAutoBright, 190, 30, 160, 24);
    m_realParam =
        Placed(new QCheckBox(tr("Parameters from the sending card"), this), kRealParam, 360, 30, 260, 24);
    m_rotateLabel = Placed(new QLabel(tr("Rotation"), this), kRotateLabel, 20, 70, 70, 24);
    m_rotate = Placed(new QLineEdit(this), kRotate, 90, 70, 60, 24);
    m_rotate->setReadOnly(true);
    m_send = Placed(new QPushButton(tr("Send"), this), kSend, 660, 30, 100, 26);
    m_factoryReset = Placed(new QPushButton(tr("Factory settings"), this), kFactoryReset, 540, 70, 100, 26);

    m_resolutionPlace = Placed(new QWidget(this), kResolutionPlace, 10, 120, 410, 70);
    m_dviGroup = Placed(new QGroupBox(this), 0, 430, 120, 340, 70);
    for (int i = 0; i < 3; ++i) {
        static constexpr int ids[3] = {kDviRate, kDviBlank, kDviClock};
        m_dvi[i] = Placed(new QLineEdit(this), ids[i], 440 + 110 * i, 145, 100, 24);
        m_dvi[i]->setReadOnly(true);
    }

    m_takeOutGroup = Placed(new QGroupBox(this), 0, 10, 200, 410, 130);
    m_takeOut = Placed(new QCheckBox(tr("Pixel skipping"), this), kTakeOut, 20, 215, 200, 24);
    static constexpr int labels[5] = {8257, 8248, 8372, 8249, 8258};
    QWidget* label[5];
    for (int i = 0; i < 5; ++i)
        label[i] = Placed(new QLabel(this), labels[i], 20 + 200 * (i % 2), 245 + 28 * (i / 2), 80, 24);
    m_hStep = Placed(new QLineEdit(this), kHStep, 100, 245, 60, 24);
    m_hIndex = Placed(new QLineEdit(this), kHIndex, 300, 245, 60, 24);
    m_vStep = Placed(new QLineEdit(this), kVStep, 100, 273, 60, 24);
    m_vIndex = Placed(new QLineEdit(this), kVIndex, 300, 273, 60, 24);
    m_stepHint = Placed(new QLabel(this), kStepHint, 20, 301, 190, 24);
    m_indexHint = Placed(new QLabel(this), kIndexHint, 220, 301, 190, 24);
    // The controls that are shown, hidden, enabled and disabled together. The check box is not
    // among them: EnableTakeOut(false) would grey it out and it could not be ticked again.
    QWidget* const takeOut[11] = {label[0], label[1], label[2], m_stepHint, label[3], m_indexHint,
                                  m_hStep,  m_hIndex, label[4], m_vStep,    m_vIndex};
    std::copy(std::begin(takeOut), std::end(takeOut), std::begin(m_takeOutControls));

    m_clockGroup = Placed(new QGroupBox(this), kClockGroup, 430, 200, 340, 62);
    m_date = Placed(new QDateEdit(this), kDate, 440, 220, 110, 24);
    m_time = Placed(new QTimeEdit(this), kTime, 555, 220, 90, 24);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_readClock = Placed(new QPushButton(tr("Read"), this), kReadClock, 655, 220, 100, 26);
    m_setClock = Placed(new QPushButton(tr("Set"), this), kSetClock, 440, 265, 100, 26);
    m_syncClock = Placed(new QPushButton(tr("Synchronise"), this), kSyncClock, 550, 265, 100, 26);
    // Hidden until ApplyVisibility() finds a card that accepts a new clock.
    m_setClock->hide();
    m_syncClock->hide();

    m_testGroup = Placed(new QGroupBox(this), 0, 10, 340, 410, 60);
    m_testPattern = Placed(new QComboBox(this), kTestPattern, 20, 360, 250, 24);
    m_logo = Placed(new QPushButton(tr("Write logo"), this), kLogo, 290, 360, 110, 26);
    m_tempGroup = Placed(new QGroupBox(this), 0, 430, 340, 165, 60);
    m_temperature = Placed(new QLabel(this), kTemperature, 440, 360, 70, 24);
    m_readTemperature = Placed(new QPushButton(tr("Read"), this), kReadTemperature, 515, 360, 70, 26);
    m_humidityGroup = Placed(new QGroupBox(this), 0, 605, 340, 165, 60);
    m_humidity = Placed(new QLabel(this), kHumidity, 615, 360, 70, 24);
    m_readHumidity = Placed(new QPushButton(tr("Read"), this), kReadHumidity, 690, 360, 70, 26);
    m_dayPeriod = Placed(new QPushButton(tr("Day periods"), this), kDayPeriod, 10, 410, 150, 26);
    // The groups stay behind the controls drawn over them.
    for (QWidget* g : std::initializer_list<QWidget*>{m_paramGroup, m_dviGroup, m_takeOutGroup, m_clockGroup,
                                                      m_testGroup, m_tempGroup, m_humidityGroup})
        g->lower();
}

// Sorts cards by family and class. Another family or class 0 gets the compact form, class 3 gets
// no pixel skipping, and classes 1 and 2 get it only if the feature mask has it. Family 3 classes
// above 3 match no branch and keep what BuildControls() set up.
void CSendCardHigh::ApplyVisibility() {
    const auto show = [](std::initializer_list<QWidget*> ws, bool on) {
        for (QWidget* w : ws) w->setVisible(on);
    };
    QWidget* const takeOut[] = {m_takeOutGroup, m_takeOut};
    const auto showTakeOut = [&](bool on) {
        for (QWidget* w : takeOut) w->setVisible(on);
        for (QWidget* w : m_takeOutControls) w->setVisible(on);
    };
    const std::initializer_list<QWidget*> clock = {m_clockGroup, m_date, m_time, m_readClock};
    const std::initializer_list<QWidget*> tests = {m_testGroup, m_testPattern, m_logo};
    // The day-period button travels with the humidity group below, so classes 1 and 2 show
    // neither.
    const std::initializer_list<QWidget*> temperature = {m_tempGroup, m_temperature, m_readTemperature};
    const std::initializer_list<QWidget*> humidity = {m_humidityGroup, m_humidity, m_readHumidity,
                                                      m_dayPeriod};
    if (!m_family3 || m_class == 0) {
        showTakeOut(false);
        show(clock, false);
        show(tests, false);
        show(temperature, false);
        show(humidity, false);
        // Parameters and resolution alone: the dialog shrinks around them.
        m_compact = true;
        // The widths follow the resolution place: the group becomes 410 wide, the send button
        // moves to x = 419 - 100 = 319, and the DVI group goes below at y = 189 + 10 = 199. The
        // dialog ends at 780 * 7 / 13 = 420 by 430.
        m_paramGroup->resize(m_resolutionPlace->width(), m_paramGroup->height());
        m_send->move(m_resolutionPlace->geometry().right() - m_send->width(), m_send->y());
        m_dviGroup->move(m_resolutionPlace->x(), m_resolutionPlace->geometry().bottom() + 10);
        for (int i = 0; i < 3; ++i) m_dvi[i]->move(m_dviGroup->x() + 10 + 110 * i, m_dviGroup->y() + 25);
        resize(width() * 7 / 13, height() - 20);
    } else if (m_class == 3) {
        showTakeOut(false);
        show(clock, true);
        show(tests, true);
        show(temperature, true);
        show(humidity, true);
    } else if (m_class == 1 || m_class == 2) {
        showTakeOut((m_mask & kFeatureTakeOut) != 0);
        show(clock, true);
        show(tests, true);
        show(temperature, true);
        show(humidity, false);
    }
    // Cards that take a new clock get its set and synchronise buttons.
    if (m_family3 && m_class >= 1 && m_class <= 3 && (m_mask & kFeatureClock)) {
        // The group grows to take in the second row of buttons: their bottom edge is 291, plus 8
        // of margin, less the top at 200, makes 99 instead of 62.
        m_clockGroup->resize(m_clockGroup->width(),
                             m_syncClock->geometry().bottom() + 1 + 8 - m_clockGroup->y());
        m_setClock->show();
        m_syncClock->show();
    }
}

// setText() does not emit editingFinished, so filling the edits does not send the values through
// the step and index corrections again.
void CSendCardHigh::ShowFields() {
    m_autoBright->setChecked(m_fields.autoBright != 0);
    m_rotate->setText(QString::number(m_fields.rotate));
    m_hStep->setText(QString::number(m_fields.takeOut[1]));
    m_hIndex->setText(QString::number(m_fields.takeOut[2]));
    m_vStep->setText(QString::number(m_fields.takeOut[3]));
    m_vIndex->setText(QString::number(m_fields.takeOut[4]));
    ShowTakeOutHints();
}

void CSendCardHigh::ShowTakeOutHints() {
    m_stepHint->setText(Format("IDS_ScreenSetup_TakeoutStep", {int(m_fields.takeOut[1])}));
    m_indexHint->setText(
        Format("IDS_ScreenSetup_TakeoutIndex", {int(m_fields.takeOut[1]), int(m_fields.takeOut[2])}));
}

// Element 0 is the switch, elements 1 to 4 are steps and indexes. Switching off clears those four
// as well, so nothing of the old skipping goes out with the next send.
void CSendCardHigh::EnableTakeOut(bool on) {
    for (QWidget* w : m_takeOutControls) w->setEnabled(on);
    m_fields.takeOut[0] = on ? 1 : 0;
    if (!on) {
        for (size_t i = 1; i < 5; ++i) m_fields.takeOut[i] = 0;
        ShowFields();
    }
}

// Text that is no number reads as 0, and each value is kept as one byte, so 256 would be stored as
// 0.
void CSendCardHigh::ReadTakeOut() {
    m_fields.takeOut[1] = uint8_t(m_hStep->text().toInt());
    m_fields.takeOut[2] = uint8_t(m_hIndex->text().toInt());
    m_fields.takeOut[3] = uint8_t(m_vStep->text().toInt());
    m_fields.takeOut[4] = uint8_t(m_vIndex->text().toInt());
}

// FixTakeOutStep gets both numbers by reference, since a new step can make the old index unfit.
// Both edits are written back before ReadTakeOut(), so the fields receive the corrected numbers
// and not the typed ones.
void CSendCardHigh::StepEdited(bool vertical) {
    QLineEdit* stepEdit = vertical ? m_vStep : m_hStep;
    QLineEdit* indexEdit = vertical ? m_vIndex : m_hIndex;
    int32_t step = stepEdit->text().toInt(), index = indexEdit->text().toInt();
    FixTakeOutStep(step, index);
    stepEdit->setText(QString::number(step));
    indexEdit->setText(QString::number(index));
    ReadTakeOut();
    ShowTakeOutHints();
}

// Only the index is corrected here; the step is passed as a value and stays as it is.
void CSendCardHigh::IndexEdited(bool vertical) {
    QLineEdit* stepEdit = vertical ? m_vStep : m_hStep;
    QLineEdit* indexEdit = vertical ? m_vIndex : m_hIndex;
    int32_t index = indexEdit->text().toInt();
    FixTakeOutIndex(stepEdit->text().toInt(), index);
    indexEdit->setText(QString::number(index));
    ReadTakeOut();
    ShowTakeOutHints();
}

// The pattern goes to the card at once, without the send button. The combo index is the mode byte
// itself, and -1, no choice, is ignored.
void CSendCardHigh::ChooseTestPattern(int index) {
    if (index < 0) return;
    m_fields.testMode = uint8_t(index);
    RunCardWork([index] { return Zk4SetSendingCardTestingMode(0, uint8_t(index)); });
}

// Collects the controls, copies the five settings the simple page needs and starts that page's own
// send. Clock, sensors and test mode are not copied. Without an owner nothing happens.
void CSendCardHigh::Send() {
    if (!m_owner) return;
    m_fields.autoBright = m_autoBright->isChecked() ? 1 : 0;
    m_fields.realParamFlags = m_realParam->isChecked() ? 0xFF : 0;
    // For class 0 the box is disabled, and the switch keeps the value it was loaded with.
    if (m_takeOut->isEnabled()) m_fields.takeOut[0] = m_takeOut->isChecked() ? 1 : 0;
    ReadTakeOut();
    SSendCardFields& page = m_owner->Fields();
    page.autoBright = m_fields.autoBright;
    page.frameRate = m_fields.frameRate;
    page.realParamFlags = m_fields.realParamFlags;
    page.rotate = m_fields.rotate;
    // The lowering below touches only the page's copy. With step 4 and index 3 the page gets index
    // 2 while this dialog keeps 3, so a second send starts from 3 again and not from 2. A step or
    // index of 0 is left alone.
    page.takeOut = m_fields.takeOut;
    // The card counts the indexes from 0.
    for (size_t step = 1; step < 5; step += 2)
        if (page.takeOut[step] != 0 && page.takeOut[step + 1] != 0) --page.takeOut[step + 1];
    m_owner->SendButton();
}

// Puts the card, this dialog and the saved brightness settings back to their defaults. All blocks
// are prepared first, then written in one piece of card work, after which the card is detected
// again and the controls follow.
void CSendCardHigh::FactoryReset() {
    if (m_busy) return;
    m_factoryReset->setEnabled(false);
    IProgressDlg* progress = OpenCardProgress("ScreenSetup_Commen_Recover_Factory_Setting_Of_Sending_Card",
                                              "ScreenSetup_Commen_Sending");
    if (!progress) {
        m_factoryReset->setEnabled(true);
        // Until here only the button had changed; from m_busy on, the function runs through to its
        // end.
        return;
    }
    m_busy = true;
    if (QObject* main = MessageBus::MainWindow()) MessageBus::Send(main, kMsgDisplayOn, 0, 1);
    progress->Progress(0.1f, 1);

    // A copy, so the layout is computed from one unchanging record.
    const SSCDetectBack card = CurrentSendingCard;
    const SFactoryLayout layout = FactoryLayout(card);
    // Classes 1 and 2 choose their flash command by version. Family 3 classes above 3 get neither
    // the resolution nor the brightness block, only the parameter block.
    const bool fourPort = m_class == 1 || m_class == 2;
    const bool skipBlocks = m_family3 && m_class > 3;
    // This is the parameter object held by the entry, so the factory values stay in it after the
    // reset.
    CHWParamSendingCard& param = Entry().SendingCardParam();
    for (int p = 0; p < 4; ++p) param.SetOutputRect(p, layout.rects[size_t(p)]);
    param.SetRotate(0);
    param.SetIsAutoBrighte(0);
    param.SetFrameRate(60);
    param.SetRealParamFlags(0);
    param.SetTakeOutParam({});
    uint8_t buffer[1024] = {};
    // A failed save or resolution block does not stop the reset: it is remembered and counted as a
    // failure inside the work below.
    const bool saved = LT_SUCCEEDED(param.SaveToBuffer(buffer, sizeof buffer));
    const int length = param.GetNeedSaveBufLen();
    std::array<uint8_t, 256> resolution{};
    const bool haveResolution = LT_SUCCEEDED(ResolutionBlock(layout.width, layout.height, 60, resolution));
    const uint8_t major = m_major, minor = m_minor;

    // Every step runs whatever the one before answered; a failure is told at the end.
    bool failed = false;
    // The work itself always returns S_OK; the results are gathered in failed. Capturing by
    // reference works because RunCardWork hands back the result of the work, so the buffers
    // outlive it.
    RunCardWork([&] {
        const auto note = [&](HRESULT hr) { failed = failed || LT_FAILED(hr); };
        // The command depends on class and version. A class 1 card at version 1.12 takes both
        // blocks in the 4kB style; at 1.5 only the brightness block goes that way, because the
        // resolution block also asks for a minor version of at least 10. Other cards use the plain
        // write for both.
        if (!skipBlocks) {
            if (!haveResolution)
                failed = true;
            else if (fourPort && major < 2 && minor >= 10)
                note(Zk4WriteSendingFlash4kBStyle(nullptr, kResolutionAddress, resolution.data(), 256, 0, 0));
            else
                note(Zk4WriteSendingFlash(kResolutionAddress, resolution.data(), 256, 0, 0));
            progress->Progress(0.3f, 1);
            // Mode 0 switches the test picture off. The answer to this call is not counted as a
            // failure.
            Zk4SetSendingCardTestingMode(0, 0);
            progress->Progress(0.5f, 1);
            const std::array<uint8_t, 7> bright = FactoryBrightnessBlock();
            if (fourPort && major < 2)
                note(Zk4WriteSendingFlash4kBStyle(nullptr, kBrightnessAddress, bright.data(), 7, 0, 0));
            else
                note(Zk4WriteSendingFlash(kBrightnessAddress, bright.data(), 7, 0, 0));
            progress->Progress(0.7f, 1);
            Zk4SetSendingCardTestingMode(0, 0);
        }
        // The parameter block comes last and is the one write that each class gets.
        progress->Progress(0.8f, 1);
        if (saved)
            note(Zk4SetSendingCardParam(nullptr, 0, buffer, length));
        else
            failed = true;
        progress->Progress(0.9f, 1);
        return S_OK;
    });

    // Looks upwards from the simple page for the mode page, however many widgets lie between, and
    // has it detect the card again after the writes. If there is none, this step is skipped.
    for (QObject* o = m_owner ? m_owner->parent() : nullptr; o; o = o->parent())
        if (auto* mode = dynamic_cast<CSendCardModeDlg*>(o)) {
            mode->DetectSendingCard();
            break;
        }
    // The fields and controls take the same defaults that were just written, so a later send from
    // this dialog does not bring the old values back.
    m_factoryReset->setEnabled(true);
    m_fields.autoBright = 0;
    m_fields.takeOut = {};
    m_fields.rotate = 0;
    m_fields.frameRate = 60;
    m_fields.testMode = 0;
    m_fields.realParamFlags = 0;
    m_frameRate->setCurrentIndex(0);
    if (m_testPattern->count() > 0) m_testPattern->setCurrentIndex(0);
    m_realParam->setChecked(false);
    // setChecked() does not emit clicked, so EnableTakeOut() has to be called directly to clear
    // the steps and grey out their edits.
    m_takeOut->setChecked(false);
    if (m_class != 0) EnableTakeOut(false);
    ShowFields();

    // The saved settings go to brightness 100 and colour temperature 6500 with its use switched
    // off, and are passed on at once. The result of that call does not count as a failure of the
    // reset.
    if (CZk4Config* config = Entry().Config()) {
        config->SetColorTempture(6500);
        config->SetUseColorTempture(0);
        config->SetGlobalBrightness(100);
        Zk4SetBirghtness(255, 254, 254, 255, 255, config->GetColorTempture());
    }
    // The progress window is closed before the failure message appears, so the two do not stand on
    // top of each other.
    CloseCardProgress(progress, failed ? E_FAIL : S_OK);
    m_busy = false;
    if (failed) TellKey("ScreenSetup_Commen_SendFail");
}

// Called first by the clock, sensor and day-period actions, so that a missing card gives one clear
// message instead of a failed transfer.
bool CSendCardHigh::NeedCard() {
    if (CurrentSendingCardPort != 0) return true;
    TellKey("ScreenSetup_SendCardModeDlg_NoCom");
    return false;
}

// Detects the card again to get a new record. The port is a local copy, so the detection cannot
// change the current port through it. On failure the user is told here, and the caller only has to
// return.
bool CSendCardHigh::AskCard(SSCDetectBack& record, const char* failureKey) {
    int port = CurrentSendingCardPort;
    if (LT_SUCCEEDED(DetectCardOnWorker(port, record))) return true;
    TellKey(failureKey);
    return false;
}

void CSendCardHigh::ShowClock(const uint8_t* bytes) {
    // Decoded completely before the pickers change. The bytes are usually m_fields.clock itself,
    // and setDate() makes the picker handler rewrite that array with the new date and the old
    // time; reading the time from it after that would bring the old one back.
    const QDateTime t = ClockTime(bytes);
    m_date->setDate(t.date());
    m_time->setTime(t.time());
}

// Runs before the pickers are connected. Bytes that form no valid time are replaced both on the
// card and in the fields, so the pickers always get a real date.
void CSendCardHigh::CheckClockOnOpen() {
    if (!ClockBytesValid(m_fields.clock.data())) {
        // A card without a running clock starts from 2000-01-01.
        const uint8_t reset[7] = {0, 1, 1, 0, 0, 0, 1};
        RunCardWork([&reset] { return Zk4SetSendingCardDateTime(0, reset); });
        std::copy(std::begin(reset), std::end(reset), m_fields.clock.begin());
    }
    ShowClock(m_fields.clock.data());
}

// Each reading is a whole number and a tenth: bytes 45 and 2 show as 45.2 %RH.
void CSendCardHigh::ShowSensors() {
    m_temperature->setText(QString::asprintf("%d.%d ", m_fields.temperature[0], m_fields.temperature[1]) +
                           QStringLiteral(u"℃"));
    m_humidity->setText(QString::asprintf("%d.%d %%RH", m_fields.humidity[0], m_fields.humidity[1]));
}

void CSendCardHigh::ReadClock() {
    if (!NeedCard()) return;
    SSCDetectBack record;
    if (!AskCard(record, "IDS_ScreenSetup_SendCardHigh_ReadTimeFailure")) return;
    // The clock is the seven bytes 82 to 88 of the record.
    std::copy(record.bytes + 82, record.bytes + 89, m_fields.clock.begin());
    ShowClock(m_fields.clock.data());
}

// Writes one time and tells the user how it went, so callers add no message of their own.
HRESULT CSendCardHigh::SendClock(const QDateTime& time) {
    const std::array<uint8_t, 7> bytes = ClockBytes(time);
    const HRESULT hr = RunCardWork([&bytes] { return Zk4SetSendingCardDateTime(0, bytes.data()); });
    if (LT_SUCCEEDED(hr)) {
        m_fields.clock = bytes;
        TellKey("ScreenSetup_Commen_SendOK");
    } else {
        TellKey("ScreenSetup_Commen_SendFail");
    }
    return hr;
}

void CSendCardHigh::SetClock() {
    if (!NeedCard()) return;
    // The same lower limit as in the picker handler: an earlier date is never sent.
    if (m_date->date().year() < 2000) {
        TellKey("ScreenSetup_Sendcard_SetTime_Failed_Tips");
        return;
    }
    SendClock(QDateTime(m_date->date(), m_time->time()));
}

// Puts the computer's time into the pickers and sends what the pickers then hold, so the time sent
// is the one on display.
void CSendCardHigh::SyncClock() {
    if (!NeedCard()) return;
    const QDateTime now = LocalNow();
    m_date->setDate(now.date());
    m_time->setTime(now.time());
    SendClock(QDateTime(m_date->date(), m_time->time()));
    ShowClock(m_fields.clock.data());
}

void CSendCardHigh::ReadTemperature() {
    if (!NeedCard()) return;
    SSCDetectBack record;
    if (!AskCard(record, "IDS_ScreenSetup_SendCardHigh_ReadTemperatureFailure")) return;
    // Byte 98 is the whole degrees and byte 99 the tenth.
    m_fields.temperature = {record.bytes[98], record.bytes[99]};
    ShowSensors();
}

void CSendCardHigh::ReadHumidity() {
    if (!NeedCard()) return;
    SSCDetectBack record;
    if (!AskCard(record, "IDS_ScreenSetup_SendCardHigh_ReadTemperatureFailure")) return;
    // Byte 110 is the whole percent and byte 111 the tenth.
    m_fields.humidity = {record.bytes[110], record.bytes[111]};
    ShowSensors();
}

// Asks for a picture, turns it into the card's block and writes that to the logo area. An empty
// choice, or a file that cannot be read as an image, ends it without a message.
void CSendCardHigh::WriteLogo() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.name = QStringLiteral("sending");
    request.defaultExtension = QStringLiteral("hex");
    request.filter = QStringLiteral("Photo File(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|All File(*.*)|*.*||");
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;
    if (!(m_mask & kFeatureLogo)) return;
    QImageReader reader(chosen.first());
    const QImage picture = reader.read();
    if (picture.isNull()) return;

    // Major versions below 2 count as old, which affects the size limits, the prompt text and the
    // layout of the block.
    const bool old = m_major < 2;
    std::vector<uint8_t> block;
    if (LogoNeedsScaling(picture.width(), picture.height(), old)) {
        const QString tips = Text(old ? "IDC_BGR_TYPE_WRITE_LOGO_TIPS" : "IDC_RGB_TYPE_WRITE_LOGO_TIPS");
        if (prompter->Ask(QString(), tips, PromptIcon::kQuestion, kPromptOk | kPromptCancel) != kPromptOk)
            return;
        // The target size is already worked out by LogoScaledSize, so the scaling must hit it
        // exactly and ignores the aspect ratio. A picture that needs no scaling keeps its pixels
        // and is only given a padded width.
        const QSize size = LogoScaledSize(picture.width(), picture.height(), old);
        const QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        block = LogoBlock(scaled, size.width(), old);
    } else {
        block = LogoBlock(picture, LogoPaddedWidth(picture.width(), old), old);
    }
    if (!m_family3 || m_class == 0) return;
    IProgressDlg* progress = OpenCardProgress("IDC_SCHIGH_WRITE_LOGO", nullptr);
    if (!progress) return;
    // Stays in place for a class that neither branch below handles, so such a card reports failure
    // instead of a success that never happened.
    HRESULT hr = lt::E_UNSUPPORT;
    const bool fourPort = m_class == 1 || m_class == 2;
    // Classes 1 and 2 with an old version need the 4kB style; newer ones and class 3 use the other
    // write. Both get the progress window and report to it themselves.
    if (fourPort && m_major < 2)
        hr = RunCardWork([&] {
            return Zk4WriteSendingFlash4kBStyle(progress, kLogoAddress, block.data(), int(block.size()), 0,
                                                1);
        });
    else if (fourPort || m_class == 3)
        hr = RunCardWork([&] {
            return Zk4WriteSendingFlash1(progress, kLogoAddress, block.data(), int(block.size()), 0, 1);
        });
    CloseCardProgress(progress, hr);
    TellKey(LT_FAILED(hr) ? "IDC_SCHIGH_WRITE_LOGO_FAILED" : "IDC_SCHIGH_WRITE_LOGO_SUCCESS");
}

// Reads the table from flash, lets the user edit it and writes it back only after OK. A successful
// write gives no message.
void CSendCardHigh::DayPeriod() {
    if (!NeedCard()) return;
    // A failed read clears the buffer again, so the dialog opens on zeros and not on a half-read
    // table.
    uint8_t bytes[kDayPeriodBytes] = {};
    if (LT_FAILED(RunCardWork(
            [&bytes] { return Zk4ReadSendingFlash(kDayPeriodAddress, bytes, kDayPeriodBytes, 0, 1); })))
        std::fill(std::begin(bytes), std::end(bytes), 0);
    CSDayPeriodLum dialog(DayPeriodFromFlash(bytes), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::array<uint8_t, kDayPeriodBytes> table = DayPeriodToFlash(dialog.Table());
    const HRESULT hr = RunCardWork(
        [&table] { return Zk4WriteSendingFlash(kDayPeriodAddress, table.data(), kDayPeriodBytes, 0, 1); });
    if (LT_FAILED(hr)) TellKey("ScreenSetup_Commen_SendFail");
}

}  // namespace lt::screensetup
