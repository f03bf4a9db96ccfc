// The relay page of the monitoring window: each of the receiving cards'
// four relays tied to one monitored condition with a threshold and switched
// on or off when it is met. The rules go into the cards' flash as a small
// table of 8-byte records at page 0x0800 and are read back from the first
// card; the relays' display names live in the settings.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "MonitorParts.h"
#include "lt/hresult.h"

class CButtonST;
class QComboBox;
class QLabel;

namespace lt::screensetup {

class CCheckBoxEx;
class COwnerEdit;
class CQQEdit;

constexpr int kRelayPageId = 8135;

enum RelayCondition : uint8_t {
    kRelayTemperature = 0,
    kRelayFirstVoltage = 1,
    kRelaySecondVoltage = 2,
    kRelaySmoke = 3
};

struct SRelayRow {
    bool enabled = false;
    int condition = kRelayTemperature;
    float threshold = 0;
    int action = 0;  // 0 switch off, 1 switch on
};

// One record's threshold field: temperature from the typed text ("%d.%d" as
// whole degrees x 256 + the digits after the point), the voltages from the
// value in ADC steps, smoke the action index; 0 for anything else.
int32_t EncodeRelayThreshold(int condition, const QString& typed, float value, int action);
// The record (8 bytes) of a row with its relay bit.
std::array<uint8_t, 8> RelayRecord(const SRelayRow& row, const QString& typed, int relayBit);
// The temperature a record holds, as the page shows it ("45.25°C").
QString RelayTemperatureText(const uint8_t* record);
// The voltage a record holds, in volts to one decimal.
float RelayVoltage(const uint8_t* record);

class CRcvRelayActionSettingDlg final : public QWidget, public IRelayPage {
public:
    enum : int {
        kSend = 8027,
        kRead = 8028,
        kCardSend = 8351,
        kCardRead = 8352,
        kSendIcon = 8154,
        kReadIcon = 8156,
        kBusyIcon = 8157,
        kDoneIcon = 8090,
        kFailedIcon = 8089
    };
    static constexpr std::array<int, 4> kEnableIds{1044, 1045, 1047, 1048};
    static constexpr std::array<int, 4> kConditionIds{8020, 8025, 8026, 8031};
    static constexpr std::array<int, 4> kLabelIds{9028, 8327, 8328, 8329};
    static constexpr std::array<int, 4> kThresholdIds{8065, 8049, 8066, 8067};
    static constexpr std::array<int, 4> kActionIds{8330, 8331, 8332, 8333};
    static constexpr std::array<int, 4> kNameIds{8068, 8050, 8069, 8070};

    explicit CRcvRelayActionSettingDlg(QWidget* parent);
    ~CRcvRelayActionSettingDlg() override;

    // IRelayPage
    QWidget* Widget() override { return this; }
    void RefreshButtons() override;
    bool Busy() const override { return m_sending || m_reading; }

    // The buttons' work; ignored while a send or read of the page runs.
    void Send(bool bySendingCard);
    void Read();

    const std::array<SRelayRow, 4>& Rows() const { return m_rows; }
    const std::vector<std::array<uint8_t, 8>>& Records() const { return m_records; }
    const std::array<uint8_t, 8>& Header() const { return m_header; }
    // The image a send writes: the header with the count, then the records.
    std::vector<uint8_t> Image() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StoreFields();
    void ShowFields();
    void UpdateRowStates();
    void BuildRecords();
    void ShowRecords();
    void SetButton(CButtonST* button, int icon, const char* key);
    CButtonST* VisibleSend() const;
    CButtonST* VisibleRead() const;

    std::array<SRelayRow, 4> m_rows{};
    std::array<CCheckBoxEx*, 4> m_enable{};
    std::array<QComboBox*, 4> m_condition{};
    std::array<QLabel*, 4> m_compare{};
    std::array<COwnerEdit*, 4> m_threshold{};
    std::array<QComboBox*, 4> m_action{};
    std::array<CQQEdit*, 4> m_name{};
    CButtonST* m_send = nullptr;
    CButtonST* m_read = nullptr;
    CButtonST* m_cardSend = nullptr;
    CButtonST* m_cardRead = nullptr;
    std::array<uint8_t, 8> m_header{};
    std::vector<std::array<uint8_t, 8>> m_records;
    bool m_reading = false;
    bool m_sending = false;
    bool m_readFinished = false;
    bool m_sendFinished = false;
    bool m_initialised = false;
    bool m_showing = false;
};

}  // namespace lt::screensetup
