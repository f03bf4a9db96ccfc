// Step VII, the last page of both modes: the cards light one data position
// after the other and the operator clicks the lit pixel on a grid standing
// for one module; the finished route goes into the set and to the cards.
#pragma once

#include <QTimer>

#include "ISStepBase.h"
#include "PixelRoute.h"

class BCMenu;
class CGridCtrl;
class QLabel;
class QPushButton;

namespace lt::screensetup {

class CISStep_VII final : public CISStepBase {
public:
    static constexpr int kDialogId = 8007;
    static constexpr int kGridId = 8200;
    enum Buttons {
        kHint = 8025,
        kBack = 1632,
        kReset = 1633,
        kRotate90 = 1634,
        kRotate180 = 1635,
        kVoid = 1636,
        kImport = 1637,
        kExport = 1638,
        kRepeat = 8026,
        kInsertTable = 8056,
        kRetrace = 8055,
    };
    // The repeat menu's commands by direction (up, right, down, left):
    // repeat, repeat all, mirrored repeat, mirrored repeat all.
    static constexpr int kRepeatCommands[4][4] = {{32840, 32841, 32843, 32844},
                                                  {32854, 32855, 32848, 32849},
                                                  {32850, 32851, 32845, 32846},
                                                  {32852, 32853, 32847, 32856}};

    CISStep_VII(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent);
    ~CISStep_VII() override;
    void Initialise() override;
    HRESULT OnWizardBack() override;
    HRESULT OnWizardNext() override { return S_OK; }
    HRESULT OnStepReset() override;

    const PixelRoute& Route() const { return m_route; }
    CGridCtrl* Grid() const { return m_grid; }
    bool IsLocked() const { return m_locked; }
    const QTimer& BlinkTimer() const { return m_blink; }

    // A click on grid cell (row, column), both from 1; shift as with Shift held.
    void ClickCell(int row, int column, bool shift);
    void TracePoint(int x, int y);
    void Back();
    void Reset();
    void Retrace();
    void Void();
    void RepeatTrace(int direction, bool mirror);
    // The repeat menu as it would pop up: filled, not shown.
    void FillRepeatMenu(BCMenu& menu, QList<BCMenu*>* subMenus);
    void RunCommand(int command);
    void Import(const QString& path);
    void Export(const QString& path);
    void BlinkTick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowButtons();
    void SendPosition(int count);
    void MarkEmptyLines(bool on);
    void RestoreRemembered();
    void TakeRoute(bool quiet);
    // The finished set rounded and saved into the engine's real-time image.
    void HandToEngine();
    void RouteState(int complete, int quiet);
    void StartShowAgain();
    void NumberCell(int x, int y, int k);
    void ClearCells();
    void FitWorkArea();

    CGridCtrl* m_grid = nullptr;
    PixelRoute m_route;
    bool m_routeOk = false;
    QTimer m_blink;
    int m_phase = 1;
    bool m_locked = false;
    int m_lineDir = 0;
    int m_voids = 0;
    QLabel* m_hint;
    QPushButton* m_backButton;
    QPushButton* m_resetButton;
    QPushButton* m_voidButton;
    QPushButton* m_insertButton;
    QPushButton* m_importButton;
    QPushButton* m_exportButton;
    QPushButton* m_repeatButton;
    QPushButton* m_retraceButton;
};

}  // namespace lt::screensetup
