// The layout page: the canvas, the toolbar, the panel of the layout's style,
// and a history of whole-layout snapshots for undo and redo. It edits the
// screen's layout in place and tells the host dialog of recorded changes.
#pragma once

#include <QWidget>
#include <list>

#include "LayoutSettingComplex.h"
#include "LayoutSettingSimple.h"

class CTrueColorToolBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace lt::screensetup {

class CRcvLayoutDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 8028;
    enum Command {
        kRedo = 32774,
        kUndo = 32775,
        kNoZoom = 32772,
        kZoomIn = 32773,
        kZoomOut = 32777,
        kRearrange = 32778,
        kCardMap = 32779,
        kMark = 32784,
    };
    // layoutOnly: the page is its host's only page; sizes are not checked
    // against the module then.
    CRcvLayoutDlg(CRcvLayout* layout, bool layoutOnly, QWidget* parent);
    ~CRcvLayoutDlg() override;

    CRcvLayoutWnd* Canvas() const { return m_canvas; }
    QWidget* Panel() const { return m_panel; }
    CTrueColorToolBar* ToolBar() const { return m_toolBar; }
    void RefreshFromLayout();
    void OnCommand(int id);
    // Toolbar and button states, written only where they differ.
    void UpdateStates();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool SwitchPanel();
    void LayOut();
    void Record(uintptr_t wParam, intptr_t lParam);
    void MoveInHistory(bool back);
    void SetStyle(bool simple);
    void Import();
    void Export();
    void EditOutputOffsets();
    void ScheduleUpdate();

    CRcvLayout* m_layout;
    CRcvLayoutWnd* m_canvas;
    CTrueColorToolBar* m_toolBar;
    QWidget* m_panel = nullptr;
    QRadioButton* m_standard;
    QRadioButton* m_complex;
    QPushButton* m_offsets;
    QTimer* m_idle;
    bool m_cardMapShowing = false;
    std::list<CRcvLayout> m_history;
    std::list<CRcvLayout>::iterator m_current;
};

}  // namespace lt::screensetup
