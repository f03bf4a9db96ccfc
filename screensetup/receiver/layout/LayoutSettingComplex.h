// The free layout's settings panel: the number of cards and a grid of every
// card's start X, start Y, width and height, edited in place.
#pragma once

#include <QWidget>

#include "LayoutSettingSimple.h"

class CGridCtrl;

namespace lt::screensetup {

class CLayoutSettingComplex : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 8033;
    static constexpr int kGridId = 8200;
    CLayoutSettingComplex(CRcvLayoutWnd* canvas, QWidget* parent);

    CGridCtrl* Grid() const { return m_grid; }
    void FillGrid();
    void OnButton(int id);
    // The end of an in-place edit: -1 refuses it.
    int OnEndEdit(int row, int col);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ChangeCount(int count);
    void OnCountTyped();
    void OnGridSelection();
    void OnCanvasSelection();
    void Reload();
    void Notify();

    CRcvLayoutWnd* m_canvas;
    CRcvLayout* m_layout;
    CGridCtrl* m_grid;
    int m_count = 1;
};

}  // namespace lt::screensetup
