// The live readout of the multi-function card: humidity, temperature and the
// smoke state once a second, the card's firmware version in the title. While
// it lives it is the window that receives the card's answers.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QLineEdit;
class QTimer;

namespace lt::editor {

class CTempHumidity final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 366;
    enum : int { kHumidity = 1885, kTemperature = 1887, kSmoke = 1889 };

    explicit CTempHumidity(QWidget* parent = nullptr);
    ~CTempHumidity() override;

    // The texts of one status payload, as the dialog shows them.
    struct SReadout {
        QString title, humidity, temperature, smoke;
    };
    static SReadout Read(const std::array<uint8_t, 1024>& payload);

private:
    void OnAnswer();

    QLineEdit* m_humidity;
    QLineEdit* m_temperature;
    QLineEdit* m_smoke;
    QTimer* m_timer;
};

}  // namespace lt::editor
