// The page of a table item: its table file, the number of page pictures the
// table was cut into, its opacity and its effects block. The pictures are
// generated again at the region's size on every change.
#pragma once

#include "EffectsPage.h"
#include "showmodel/ItemKinds.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace lt::editor {

class CTabProperty final : public CEffectsPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 15;
    static constexpr int32_t kDialogId = 332;
    enum : int {
        kPath = 1655,
        kAlpha = 1654,
        kAlphaText = 1656,
        kPageCount = 1663,
        kGroup = 1099,
    };

    explicit CTabProperty(QWidget* parent = nullptr);
    ~CTabProperty() override;

    void SetNode(IPrjNode* node) override;
    // The pictures again and their count, then the main window is told.
    HRESULT CommitChange(const QString& name) override;

private:
    void Regenerate();
    void ShowPageCount();

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<ITable> m_table;
    QGroupBox* m_group;
    QLineEdit* m_path;
    QSlider* m_alpha;
    QLabel* m_alphaText;
    QLineEdit* m_pageCount;
};

}  // namespace lt::editor
