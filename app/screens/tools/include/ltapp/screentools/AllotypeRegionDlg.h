// The irregular-screen editor (dialog 354): the editing window with buttons,
// the current sub-rectangle's four edits, the area's valid flag, import and
// export of region files and the zoom. The region is edited in place; the
// caller saves the table after the dialog returns.
#pragma once

#include <QDialog>
#include <cstdint>

#include "lt/hresult.h"

class CAllotypeRegion;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lt::screentools {

class CAllotypeRegionWnd;

class CAllotypeRegionDlg : public QDialog {
public:
    // owner receives 1293 (screen index) on every change; null: the main window.
    CAllotypeRegionDlg(int32_t screen, int32_t width, int32_t height, CAllotypeRegion* region,
                       QWidget* parent = nullptr, QObject* owner = nullptr);
    ~CAllotypeRegionDlg() override;
    // Does not open when the editing window cannot be made (another exists).
    int exec() override;
    bool InitDialog();

    void OnEdits();
    void ZoomIn();
    void ZoomOut();
    void OnSlider(int position);
    HRESULT Import(const QString& path);
    HRESULT Export(const QString& path);

    CAllotypeRegionWnd* EditWnd() const { return m_wnd; }
    QLineEdit* Edit(int i) const { return m_edits[i]; }
    QPushButton* DeleteButton() const { return m_delete; }
    QSlider* Slider() const { return m_slider; }
    QLabel* ZoomText() const { return m_zoomText; }
    QCheckBox* ValidBox() const { return m_valid; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnSelection(bool enable);
    void ShowZoom(int position);
    void Changed();

    int32_t m_screen, m_w, m_h;
    CAllotypeRegion* m_region;
    QObject* m_owner;
    CAllotypeRegionWnd* m_wnd;
    QLineEdit* m_edits[4];
    QPushButton* m_delete;
    QCheckBox* m_valid;
    QSlider* m_slider;
    QLabel* m_zoomText;
};

}  // namespace lt::screentools
