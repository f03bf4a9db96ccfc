// What a sending card can do and where its flash keeps the program and the
// brightness block, by its type and firmware version; and the choice of one
// of its network ports. The short forms read type and version from the
// sending-card state the main window keeps from its detections.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;

namespace lt::maintenance {

// The card's program can be read back and upgraded.
constexpr uint32_t kFeatureProgram = 0x40;

constexpr int kFlashBlockProgram = 1;
constexpr int kFlashBlockBrightness = 8;

struct SFlashBlock {
    int flashSelect = 0;  // 0 the first flash, 1 the second
    int length = 0;
    uint32_t address = 0;
    bool style4k = false;  // written with the 4-KB style call
};

bool IsSendingCardType12(uint8_t type);
uint32_t GetSendingCardFeatures(uint8_t type, int major, int minor);
uint32_t GetSendingCardFeatures(int major, int minor);
// 1 and the block when the type has one of that kind, else 0.
int GetSendingCardFlashBlock(uint8_t type, int kind, int major, int minor, SFlashBlock& block);
int GetSendingCardFlashBlock(int kind, int major, int minor, SFlashBlock& block);

// The current sending card's type and version (major, minor).
uint8_t CurrentSendingCardType();
int CurrentSendingCardMajor();
int CurrentSendingCardMinor();

// Resource 367: the port combo 8020.
class CNetPortSelectDlg : public QDialog {
public:
    explicit CNetPortSelectDlg(QWidget* parent = nullptr);
    void SetType(uint8_t type) { m_type = type; }
    // The combo's index once accepted; 0 before.
    int Port() const { return m_port; }
    QComboBox* Combo() const { return m_combo; }

    // Translates the dialog and fills the combo for the type; exec does it.
    void InitDialog();
    int exec() override;
    void accept() override;

private:
    QComboBox* m_combo;
    uint8_t m_type = 0;
    int m_port = 0;
};

}  // namespace lt::maintenance
