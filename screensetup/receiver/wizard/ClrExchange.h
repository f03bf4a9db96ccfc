// The colour exchange: the wizard's colour-order page in a window of its
// own, for finding which channel drives which colour outside the steps.
#pragma once

#include <QDialog>

class CHWParamRcvGeneral;

namespace lt::screensetup {

class CISStep_IV;
class CISStepsInitValues;

class CClrExchange final : public QDialog {
public:
    static constexpr int kDialogId = 8027;

    CClrExchange(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent = nullptr);
    ~CClrExchange() override;

    // Makes the page (none on a two-colour screen); false when it cannot be
    // made.
    bool Create();
    CISStep_IV* Page() const { return m_page; }

    // Stores what the page's answers give, whatever that reports, and closes.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CHWParamRcvGeneral* m_general;
    CISStepsInitValues* m_values;
    bool m_twoColour;
    CISStep_IV* m_page = nullptr;
};

}  // namespace lt::screensetup
