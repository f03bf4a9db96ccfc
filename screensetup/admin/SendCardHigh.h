// The advanced sending-card settings: frame rate, automatic brightness,
// where the receiving cards take their parameters from, pixel skipping, the
// DVI measurements and the output-resolution page; and what goes to the card
// at once: test patterns, the factory settings, its clock, its sensors, a
// logo and the day-period brightness table.
#pragma once

#include <QDialog>

#include "SCSimpleDlg.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace lt::screensetup {

constexpr int kSendCardHighDialogId = 8057;

// The test patterns of the card, by number.
const QStringList& TestPatternKeys();

class CReslutionSetDlg;

class CSendCardHigh : public QDialog {
public:
    // owner: the simple page whose fields these are (may be null).
    CSendCardHigh(CSCSimpleDlg* owner, const SSendCardFields& fields, QWidget* parent = nullptr);
    ~CSendCardHigh() override;

    enum : int {
        kFrameRate = 8020,
        kAutoBright = 8022,
        kTakeOut = 8023,
        kRealParam = 8240,
        kRotateLabel = 8244,
        kRotate = 8245,
        kHStep = 8250,
        kHIndex = 8068,
        kVStep = 8071,
        kVIndex = 8072,
        kStepHint = 8251,
        kIndexHint = 8252,
        kTestPattern = 8273,
        kSend = 1376,
        kFactoryReset = 8310,
        kDviRate = 8155,
        kDviBlank = 8066,
        kDviClock = 8067,
        kResolutionPlace = 8151,
        kLogo = 8025,
        kClockGroup = 8276,
        kDate = 8277,
        kTime = 8278,
        kReadClock = 8028,
        kSetClock = 8029,
        kSyncClock = 8027,
        kTemperature = 8260,
        kHumidity = 8261,
        kReadTemperature = 8031,
        kReadHumidity = 8032,
        kDayPeriod = 9001,
    };

    const SSendCardFields& Fields() const { return m_fields; }
    uint32_t Mask() const { return m_mask; }
    bool IsCompact() const { return m_compact; }
    CReslutionSetDlg* ResolutionPage() const { return m_resolution; }

    // The buttons and choices, as the controls run them.
    void Send();
    void FactoryReset();
    void ChooseTestPattern(int index);
    void ReadClock();
    void SetClock();
    void SyncClock();
    void ReadTemperature();
    void ReadHumidity();
    void WriteLogo();
    void DayPeriod();
    // A take-out edit lost the focus.
    void StepEdited(bool vertical);
    void IndexEdited(bool vertical);

private:
    void BuildControls();
    void ApplyVisibility();
    void ShowFields();
    void ShowTakeOutHints();
    void EnableTakeOut(bool on);
    void CheckClockOnOpen();
    void ShowClock(const uint8_t* bytes);
    void ShowSensors();
    HRESULT SendClock(const QDateTime& time);
    // The card asked again on its port; false after the failure text.
    bool AskCard(SSCDetectBack& record, const char* failureKey);
    bool NeedCard();
    void ReadTakeOut();

    CSCSimpleDlg* m_owner;
    SSendCardFields m_fields;
    uint8_t m_class = 0, m_major = 0, m_minor = 0;
    bool m_family3 = false;
    uint32_t m_mask = 0;
    bool m_compact = false;
    bool m_busy = false;

    QGroupBox* m_paramGroup = nullptr;
    QGroupBox* m_takeOutGroup = nullptr;
    QGroupBox* m_dviGroup = nullptr;
    QGroupBox* m_clockGroup = nullptr;
    QGroupBox* m_testGroup = nullptr;
    QGroupBox* m_tempGroup = nullptr;
    QGroupBox* m_humidityGroup = nullptr;
    QComboBox* m_frameRate = nullptr;
    QCheckBox* m_autoBright = nullptr;
    QCheckBox* m_realParam = nullptr;
    QLabel* m_rotateLabel = nullptr;
    QLineEdit* m_rotate = nullptr;
    QCheckBox* m_takeOut = nullptr;
    QWidget* m_takeOutControls[11] = {};
    QLineEdit* m_hStep = nullptr;
    QLineEdit* m_hIndex = nullptr;
    QLineEdit* m_vStep = nullptr;
    QLineEdit* m_vIndex = nullptr;
    QLabel* m_stepHint = nullptr;
    QLabel* m_indexHint = nullptr;
    QComboBox* m_testPattern = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_factoryReset = nullptr;
    QLineEdit* m_dvi[3] = {};
    QWidget* m_resolutionPlace = nullptr;
    CReslutionSetDlg* m_resolution = nullptr;
    QPushButton* m_logo = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QPushButton* m_readClock = nullptr;
    QPushButton* m_setClock = nullptr;
    QPushButton* m_syncClock = nullptr;
    QLabel* m_temperature = nullptr;
    QLabel* m_humidity = nullptr;
    QPushButton* m_readTemperature = nullptr;
    QPushButton* m_readHumidity = nullptr;
    QPushButton* m_dayPeriod = nullptr;
};

}  // namespace lt::screensetup
