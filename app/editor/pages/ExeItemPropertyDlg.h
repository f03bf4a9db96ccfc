// The page of external-program items: the program and its arguments, the
// title of the program's window to show, and the four margins cut off it.
// The titles offered are those of the windows the item's running renderer
// found, asked of the main window after every selection.
#pragma once

#include <memory>

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lt::xwin {
class Windows;
}

namespace lt::editor {

class CExeItemPropertyDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 18;
    static constexpr int32_t kDialogId = 341;
    enum : int {
        kPath = 1655,
        kChoose = 1746,
        kParam = 1754,
        kApplyParam = 1753,
        kTitle = 1747,
        kLeftCut = 1749,
        kTopCut = 1751,
        kRightCut = 1750,
        kBottomCut = 1752,
    };
    // Room for 64 handles of 32 bits; at most 8 titles are offered.
    static constexpr int32_t kHandleBytes = 256;
    static constexpr int kMaxTitles = 8;

    explicit CExeItemPropertyDlg(QWidget* parent = nullptr);
    ~CExeItemPropertyDlg() override;

    void SetNode(IPrjNode* node) override;
    // 1263: the window titles are filled.
    intptr_t OnContainerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void FillTitles();
    void OnChoose();
    void OnTitle(const QString& title);
    void OnCut(int field);
    void ShowItem();

    lt::ComPtr<IExeItem> m_exe;
    std::unique_ptr<lt::xwin::Windows> m_x;
    QLineEdit* m_path;
    QPushButton* m_choose;
    QLineEdit* m_param;
    QPushButton* m_applyParam;
    QComboBox* m_title;
    QLineEdit* m_cut[4];
};

}  // namespace lt::editor
