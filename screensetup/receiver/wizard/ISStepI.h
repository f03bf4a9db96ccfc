// Step I of the smart setting: what is known of the module without looking
// at the wall (colour type, driver chip, size along the data line, cable
// order, row decoder, tracing connector, vertical routine); and the quick
// page, which embeds it with the module's whole size and scan mode and adds
// the polarities and the colour exchange.
#pragma once

#include "ISStepBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CACEdit;

namespace lt::screensetup {

class CISStep_I final : public CISStepBase {
public:
    static constexpr int kDialogId = 8001;
    // To the parent when the screen type changes (wParam the type).
    static constexpr uint32_t kMsgScreenType = 1539;

    CISStep_I(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent, bool quick = false);

    void Initialise() override;
    HRESULT OnWizardNext() override;

    void ApplyScreenType(int type);
    void ApplyChipType(int row);
    void UpdateSizeFields();
    int ScreenType() const { return m_screenType; }
    CACEdit* ChipEdit() const { return m_chipEdit; }
    bool IsGreyText() const { return m_greyText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Exchange();
    bool IsHorizontal() const { return m_lineOrder == 0 || m_lineOrder == 1; }
    // Non-quick: the rows field when the order and the routine cross.
    bool ShowsRows() const;
    void ShowQuickFields();
    void OnLineOrder(int order);
    void OnNoRowDecoder(bool checked);
    void OnQuickScan(int entry);
    void OnConnector(int index);
    void OnSerialChip(bool checked);
    void OnVertical(bool checked);
    void OnChooseChip();
    void OnChipEditFocus();
    void ShowChipText();
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool Refuse(const QString& text, QLineEdit* field);

    bool m_quick;
    bool m_loading = false;
    int m_screenType = 2;
    int m_arrangement = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_lineOrder = 0;
    int m_connector = 0;
    int m_chipIndex = 0;
    QString m_chipText;
    bool m_greyText = true;

    QButtonGroup* m_types;
    QComboBox *m_arrangementBox, *m_lineOrderBox, *m_connectorBox, *m_scanBox;
    QLineEdit *m_columnsEdit, *m_rowsEdit, *m_chipBox;
    QLabel *m_columnsLabel, *m_rowsLabel, *m_scanLabel;
    QCheckBox *m_noRowDecoder, *m_serialChip, *m_verticalRoutine;
    CACEdit* m_chipEdit;
};

class CISStep1Quick final : public CISStepBase {
public:
    static constexpr int kDialogId = 8016;

    CISStep1Quick(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);

    void Initialise() override;
    HRESULT OnWizardNext() override;

    CISStep_I* StepI() const { return m_step; }
    void OnColourExchange();

private:
    void PreparePacket();
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    CISStep_I* m_step = nullptr;
    QPushButton* m_exchange;
    QCheckBox *m_oeInverted, *m_dataInverted;
};

}  // namespace lt::screensetup
