// The page of a region node: its rectangle on the program's screen (with a
// button that fills the program), its layer among the page's regions, its
// border, whether its items share one effect set, and its total play time
// and file count. The main window keeps the rectangle current while the
// region is dragged on a screen window.
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"

class CButtonColor;
class CTimeEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lt::editor {

class CFilePropertyDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 3;
    static constexpr int32_t kDialogId = 169;
    static constexpr uint32_t kMsgTotalTimeChanged = 1338;
    enum : int {
        kX = 1004,
        kY = 1005,
        kWidth = 1006,
        kHeight = 1007,
        kMaximise = 1098,
        kLayer = 1349,
        kBorderWidth = 1350,
        kBorderColour = 1012,
        kShareEffects = 1010,
        kTotalTime = 1008,
        kFileCount = 1011,
        kTotalTimeLabel = 1080,
        kFileCountLabel = 1083,
    };

    explicit CFilePropertyDlg(QWidget* parent = nullptr);
    ~CFilePropertyDlg() override;

    void SetNode(IPrjNode* node) override;
    // 1257 and 1258: the region moved or was resized on a screen window.
    intptr_t OnContainerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void ShowRect();
    void FillLayers();
    bool RefusedWhenLocked();
    void OnRectEdited();
    void OnMaximise();
    void OnLayer(int entry);
    void OnBorderWidth(int entry);
    void OnBorderColour();
    void OnShareEffects();

    lt::ComPtr<IRegion> m_region;
    QLineEdit* m_rect[4];
    QPushButton* m_maximise;
    QComboBox* m_layer;
    QComboBox* m_borderWidth;
    CButtonColor* m_borderColour;
    QCheckBox* m_shareEffects;
    CTimeEdit* m_totalTime;
    QLineEdit* m_fileCount;
    QLabel* m_totalTimeLabel;
    QLabel* m_fileCountLabel;
};

}  // namespace lt::editor
