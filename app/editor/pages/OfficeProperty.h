// The pages of Word, Excel and PowerPoint items, which play as pictures of
// their document's pages made at their region's size: the document, its page
// count, transparency, background, automatic updating, the kind's own
// rendering choices and the effects block. A commit without a property name
// makes the pictures again first.
#pragma once

#include <functional>

#include "EffectsPage.h"
#include "showmodel/ItemKinds.h"

class CButtonColor;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lt::editor {

class COfficeProperty : public CEffectsPage {
    Q_OBJECT
public:
    enum class Kind { Word, Excel, PowerPoint };
    enum : int {
        kPath = 1655,
        kPageCount = 1663,
        kAlpha = 1654,
        kAlphaText = 1656,
        kBackground = 1713,
        kAutoUpdate = 1799,
        kInterval = 1801,
        kIntervalLabel = 1800,
        kIntervalUnit = 1679,
        kInvert = 1664,
        kMargins = 1802,
        kFit = 1803,
        kAspect = 1804,
        kTables = 2156,
        kTotalRows = 1674,
        kTotalColumns = 1675,
        kRowsPerPage = 1676,
        kApplyRows = 1708,
    };

    COfficeProperty(Kind kind, int32_t pageNumber, int32_t dialogId, QWidget* parent);
    ~COfficeProperty() override;

    void SetNode(IPrjNode* node) override;
    HRESULT CommitChange(const QString& name) override;

protected:
    // The pictures again at the region's size, and the count shown.
    void RegeneratePages();

private:
    QCheckBox* Check(int id, std::function<void(bool)> apply);
    void ShowValues();

    Kind m_kind;
    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IWord> m_word;
    lt::ComPtr<IExcel> m_excel;
    QLineEdit* m_path;
    QLineEdit* m_pages;
    QSlider* m_alpha;
    QLabel* m_alphaText;
    CButtonColor* m_background = nullptr;
    QCheckBox* m_autoUpdate;
    QLineEdit* m_interval;
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_margins = nullptr;
    QCheckBox* m_fit = nullptr;
    QCheckBox* m_aspect = nullptr;
    QCheckBox* m_tables = nullptr;
    QLineEdit* m_totalRows = nullptr;
    QLineEdit* m_totalColumns = nullptr;
    QLineEdit* m_rowsPerPage = nullptr;
};

class CWordProperty : public COfficeProperty {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 12;
    static constexpr int32_t kDialogId = 325;
    static constexpr int kOpen = 1805;
    explicit CWordProperty(QWidget* parent = nullptr)
        : COfficeProperty(Kind::Word, kPage, kDialogId, parent) {}
};

class CExcelProperty : public COfficeProperty {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 10;
    static constexpr int32_t kDialogId = 328;
    static constexpr int kOpen = 1803;
    explicit CExcelProperty(QWidget* parent = nullptr)
        : COfficeProperty(Kind::Excel, kPage, kDialogId, parent) {}
};

class CPPTProperty : public COfficeProperty {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 11;
    static constexpr int32_t kDialogId = 329;
    static constexpr int kOpen = 1803;
    explicit CPPTProperty(QWidget* parent = nullptr)
        : COfficeProperty(Kind::PowerPoint, kPage, kDialogId, parent) {}
};

}  // namespace lt::editor
