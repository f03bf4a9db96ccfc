// What the wizard's pages share: the values every step reads and writes
// (the test-mode packet, the remembered route, the earlier answers) and the
// page base with its one-second timer and the packet's sending.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>

#include "SmartSetPack.h"
#include "lt/hresult.h"
#include "zk4common/HWRecords.h"

class CHWParamRcvGeneral;

namespace lt::screensetup {

class CISStepsInitValues {
public:
    virtual ~CISStepsInitValues() = default;

    // Copies the set's module, scan mode, vertical-routine flag and pixel
    // sequence as the remembered route.
    void RememberRoute(const CHWParamRcvGeneral& general);

    int32_t step2Answered = 0;
    int32_t step2Answer = 0;
    int32_t step3Answered = 0;
    int32_t step3Answer = 0;
    SModuleInfo routeModule;
    int32_t routeScan = 0;
    int32_t routeVertical = 0;
    std::array<SPixelSequence, 4096> routeSequence{};
    SSmartSetPack packet = SSmartSetPack::Initial();
};

// A page of the wizard: a child window; Enter and Escape inside it do
// nothing. Its timer ticks once a second (scaled by the library's wait
// setting) from construction until the page goes or leaves by Next.
class CISStepBase : public QDialog {
public:
    // stepNumber: the step the page stands for, 1 to 7.
    CISStepBase(int dialogId, int stepNumber, CHWParamRcvGeneral* general, CISStepsInitValues* values,
                QWidget* parent);

    // The page's own initialisation: texts, its part of the packet, sent.
    virtual void Initialise() = 0;
    // Negative keeps the page; a page that keeps nothing of its own on the
    // way back or at a reset answers S_OK.
    virtual HRESULT OnWizardBack() { return S_OK; }
    virtual HRESULT OnWizardNext() = 0;
    virtual HRESULT OnStepReset() { return S_OK; }
    int GetStepNumber() const { return m_stepNumber; }

    int DialogId() const { return m_dialogId; }
    CHWParamRcvGeneral* General() const { return m_general; }
    CISStepsInitValues* Values() const { return m_values; }
    // Sends the packet to every card (serial chips get their bit position
    // first); the engine's answer is not the operator's concern here.
    void SendSmartSetPack();

    // One tick of the timer: the page's reaction, then the counter + 1.
    void Tick();
    int Ticks() const { return m_ticks; }
    void StopTimer() { m_timer.stop(); }
    const QTimer& Timer() const { return m_timer; }

    void accept() override {}
    void reject() override {}

protected:
    virtual void OnTick() {}
    void keyPressEvent(QKeyEvent* event) override;

    CHWParamRcvGeneral* m_general;
    CISStepsInitValues* m_values;
    SSmartSetPack& Packet() { return m_values->packet; }
    int m_ticks = 0;

private:
    int m_dialogId;
    int m_stepNumber;
    QTimer m_timer;
};

}  // namespace lt::screensetup
