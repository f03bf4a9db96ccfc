// The brightness dialog (resource 216): the wall's brightness and colour
// temperature by hand, taking effect at once on the adapter feed and kept in
// the sending card's flash (or the settings without one); and the automatic
// brightness of a light-sensing multi-function card, whose state it shows and
// to which it sends the brightness table and its automation settings. The
// dialog holds the engine's answers (the notify window) while it exists.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <thread>

#include "ltapp/output/FunCardBlock.h"

class CZk4Config;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace lt::maintenance {

// The 7-byte brightness block of the sending card for a brightness of 0..1
// and a colour temperature (0: switched off).
std::array<uint8_t, 7> SendingCardBrightnessBlock(float brightness, int32_t kelvin);
// The 128-byte table sent when no curve exists and the card's own is zero.
using output::funcard::DefaultBrightnessTable;
// The sending-card command that makes the card take its new brightness block.
std::array<uint8_t, 262> BrightnessReloadCommand();

class CBrightAdj : public QDialog {
public:
    explicit CBrightAdj(CZk4Config& config, QWidget* parent = nullptr);
    ~CBrightAdj() override;

    QPushButton* Button(int control) const;
    QSlider* Slider() const { return m_slider; }
    QComboBox* TemperatureList() const { return m_temperatures; }
    // Nothing runs on the worker.
    bool IsIdle() const { return !m_worker.joinable(); }

    // The handlers, reachable for the tests as the controls reach them.
    void OnTimer();
    void OnStatus();
    void OnWritten(int result);
    void OnSendToFunctionCard();
    void OnSaveToSendingCard();

protected:
    // Enter stores the brightness and keeps the dialog open.
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RefreshManual();
    void SetTextIfChanged(QWidget* control, const QString& text);
    void SaveDone(int32_t result);
    bool UsesSendingCard() const;
    int32_t SelectedKelvin() const;
    void JoinWorker();

    CZk4Config& m_config;
    int m_answered = 0;
    int m_silentTicks = 0;
    bool m_writePending = false;
    int32_t m_autoBright = 0;
    int32_t m_airCondition = 0, m_fan = 0, m_airTemperature = 0, m_fanTemperature = 0, m_relayOff = 0;

    QSlider* m_slider = nullptr;
    QComboBox* m_temperatures = nullptr;
    QCheckBox* m_useTemperature = nullptr;
    QCheckBox* m_autoBox = nullptr;
    QLineEdit* m_autoState = nullptr;
    QLineEdit* m_percent = nullptr;
    std::array<QLineEdit*, 8> m_readings{};
    QGroupBox* m_autoGroup = nullptr;
    QGroupBox* m_manualGroup = nullptr;
    QTimer* m_timer = nullptr;
    std::thread m_worker;
};

}  // namespace lt::maintenance
