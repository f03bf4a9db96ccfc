// The simple sending-card settings page inside the sending-card mode page:
// which part of the picture each output sends, six ready layouts and a
// custom one, the bandwidth test, and the write of the card's parameter
// block. Its advanced button opens the advanced dialog on the same fields.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "SendCardRules.h"
#include "zk4common/ProgressWatcher.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class IProgressDlg;

namespace lt::screensetup {

constexpr int kSimplePageDialogId = 8018;
// From the resolution page: read the card's output size again (lparam 1).
constexpr uint32_t kMsgRereadResolution = 1581;

// What the simple page keeps of the card and hands the advanced dialog.
struct SSendCardFields {
    int32_t layout = 2;
    int32_t inputWidth = 1280, inputHeight = 1024;
    PortAreas areas;
    uint8_t cardClass = 0;
    uint8_t autoBright = 0;
    uint8_t frameRate = 60;  // 60 every frame, 30 every other frame, 120
    uint8_t realParamFlags = 0;
    uint8_t rotate = 0;
    // Enable, horizontal step and index, vertical step and index.
    std::array<uint8_t, 5> takeOut{};
    std::array<uint8_t, 7> clock{};  // BCD, as the card keeps it
    uint8_t testMode = 0;
    std::array<uint8_t, 2> temperature{}, humidity{};  // whole, tenth
    // Kept for the card and handed back unchanged.
    uint8_t byte41 = 0, byte42 = 0;
    std::array<uint8_t, 8> bytes89{};
    bool family3 = false;
    SDviMeasures dvi;
};

class CSCSimpleDlg : public QWidget, public IProgressWatcher {
public:
    explicit CSCSimpleDlg(QWidget* parent = nullptr);
    ~CSCSimpleDlg() override;

    enum : int {
        kLayoutCombo = 8020,
        kPort3Label = 8074,
        kPort4Label = 8075,
        kSend = 1376,
        kAdvanced = 8025,
        kHidden = 8055,
    };
    // Area edits per output: column start, row start, column length, row height.
    static constexpr int kAreaEdits[4][4] = {{1024, 1020, 1007, 1008},
                                             {1021, 1022, 1010, 1016},
                                             {1025, 1023, 1009, 1011},
                                             {1027, 1026, 1012, 1017}};

    // After a detection that found the card.
    void FillFromRecord(const SSCDetectBack& record);
    // The send button: card, password, then the write. -1 when the areas
    // do not fit; the write's status else.
    HRESULT SendButton();
    // The advanced button.
    void OpenAdvanced();

    SSendCardFields& Fields() { return m_fields; }
    bool RereadPending() const { return m_reread; }

    // IProgressWatcher: reports of the write, from the engine's worker.
    HRESULT Begin() override;
    HRESULT Progress(float fraction, int32_t kind) override;
    HRESULT End(HRESULT result) override;

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    HRESULT Send();
    void ReadControls();
    void ShowFields();
    void ApplyLayout();
    void Refresh();

    SSendCardFields m_fields;
    bool m_reread = false;
    bool m_sending = false;
    IProgressDlg* m_progress = nullptr;

    QComboBox* m_combo = nullptr;
    QLineEdit* m_edits[4][4] = {};
    QLabel* m_portLabels[4] = {};
    QPushButton* m_send = nullptr;
    QPushButton* m_advanced = nullptr;
};

}  // namespace lt::screensetup
