// The smart-setting wizard: one step page at a time over Back, Next and
// Cancel, the cards in test mode and the test patterns on the wall while it
// runs, and the parameter set as it was restored when the operator cancels.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "ISStepBase.h"
#include "zk4common/HWParamReceiver.h"

class QPushButton;

namespace lt::screensetup {

// One page the wizard can show: the step it stands for in one mode (or both).
struct SStepPageRow {
    enum Mode { kFull = 0, kQuick = 1, kEither = -1 };
    int step;
    int mode;
    // The page, initialised, as a child of parent; null when it cannot be made.
    CISStepBase* (*make)(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
};
// The pages, filled by their own code.
std::vector<SStepPageRow>& StepPages();

class CIntelligentSetting : public QDialog {
public:
    static constexpr int kDialogId = 8009;
    static constexpr int kNextId = 1000;
    static constexpr int kBackId = 1001;
    static constexpr int kCancelId = 1110;
    // From the route step: wParam 1 complete, 0 not; lParam 1 quiet.
    static constexpr uint32_t kMsgRouteState = 1525;
    // From a page that changed its size.
    static constexpr uint32_t kMsgLayout = 1540;

    explicit CIntelligentSetting(QWidget* parent = nullptr);
    ~CIntelligentSetting() override;

    void SetQuick(bool quick) { m_quick = quick; }
    void SetFrameSize(int width, int height) {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    void SetGeneral(CHWParamRcvGeneral* general) { m_general = general; }

    // Sizes the pattern frame, keeps the set for undoing, makes the first
    // page and starts the show; false (nothing started) when the first page
    // cannot be made.
    bool Create();

    CISStepBase* Page() const { return m_page; }
    CISStepsInitValues& Values() { return m_values; }
    const CHWParamReceiver& SavedSet() const { return m_saved; }
    int RouteState() const { return m_routeState; }

    void OnNext();
    void OnBack();
    void OnCancel();
    void LayoutForStep();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool IsFull() const { return !m_quick; }
    // The page of a step in this mode, shown and laid out; none when it
    // cannot be made.
    void ShowStep(int step);
    void DestroyPage();
    void RestoreSet();
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool m_quick = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    CISStepBase* m_page = nullptr;
    CHWParamReceiver m_saved;
    CHWParamRcvGeneral* m_general = nullptr;
    CISStepsInitValues m_values;
    int m_routeState = 0;
    int m_savedModified = 0;
    bool m_showing = false;
    QPushButton* m_backButton;
    QPushButton* m_nextButton;
    QPushButton* m_cancelButton;
};

}  // namespace lt::screensetup
