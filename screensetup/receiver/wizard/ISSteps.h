// Steps II to VI of the full smart setting: the cards show a test mode, the
// wall a pattern, and the operator's answer goes into the set: data
// polarity, OE polarity, colour order, lit lines and scan mode.
#pragma once

#include <QVector>

#include "ISStepBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace lt::screensetup {

// Steps II, III and IV: states shown in turn by themselves every fifth
// tick while auto change is on, or picked with the radios.
class CISStepShownStates : public CISStepBase {
public:
    int ShownState() const { return m_state; }
    bool IsAutoChange() const;
    // As a click on the state's radio.
    void PickState(int state);

protected:
    CISStepShownStates(int dialogId, int stepNumber, int states, CHWParamRcvGeneral* general,
                       CISStepsInitValues* values, QWidget* parent);
    // byTimer: the state came from the auto change, not a radio.
    virtual void ApplyState(int state, bool byTimer) = 0;
    void OnTick() override;
    void SetAutoChange(bool on);
    void StartState(int state);

    int m_state = 0;
    int m_states;
    QButtonGroup* m_radios;
    QCheckBox* m_autoChange;
};

class CISStep_II final : public CISStepShownStates {
public:
    static constexpr int kDialogId = 8002;
    CISStep_II(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
    void Initialise() override;
    HRESULT OnWizardNext() override;
    QComboBox* Answers() const { return m_answers; }

private:
    void ApplyState(int state, bool byTimer) override;
    int m_screenType = 0;
    QComboBox* m_answers;
};

class CISStep_III final : public CISStepShownStates {
public:
    static constexpr int kDialogId = 8004;
    CISStep_III(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
    void Initialise() override;
    HRESULT OnWizardNext() override;
    QComboBox* Answers() const { return m_answers; }

private:
    void ApplyState(int state, bool byTimer) override;
    QComboBox* m_answers;
};

class CISStep_IV final : public CISStepShownStates {
public:
    static constexpr int kDialogId = 8008;
    CISStep_IV(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
    void Initialise() override;
    HRESULT OnWizardBack() override;
    HRESULT OnWizardNext() override;
    // The answer combo of state 0-3.
    QComboBox* Answer(int state) const { return m_answers[state]; }

private:
    void ApplyState(int state, bool byTimer) override;
    void StoreSources();
    QComboBox* m_answers[4];
};

class CISStep_V final : public CISStepBase {
public:
    static constexpr int kDialogId = 8003;
    CISStep_V(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
    void Initialise() override;
    HRESULT OnWizardNext() override;

private:
    QLineEdit* m_count;
    QLabel* m_label;
};

class CISStep_VI final : public CISStepBase {
public:
    static constexpr int kDialogId = 8006;
    CISStep_VI(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
    void Initialise() override;
    HRESULT OnWizardNext() override;
    const QVector<int>& Candidates() const { return m_candidates; }

private:
    int m_side = 0;
    QVector<int> m_candidates;
    QComboBox* m_choice;
    QLabel* m_label;
};

// The column case: Steps V and VI find the module's width (the dimension
// Step I did not store), else its height.
bool IsColumnCase(const CHWParamRcvGeneral& general);

}  // namespace lt::screensetup
