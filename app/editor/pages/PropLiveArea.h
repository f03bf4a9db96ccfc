// The pages of desktop-area and web-page items, one design for both: a source
// rectangle, a no-scaling flag (the picture is taken at the region's own
// size, so width and height cannot be typed) and the play duration; the
// desktop page adds the capture frequency, the web page the address.
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CTimeEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lt::editor {

class CLiveAreaPage : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr uint32_t kMsgDurationChanged = 1338;
    enum : int {
        kX = 1873,
        kY = 1874,
        kWidth = 1875,
        kHeight = 1876,
    };

    ~CLiveAreaPage() override;
    void SetNode(IPrjNode* node) override;

protected:
    CLiveAreaPage(int32_t pageNumber, int32_t dialogId, int noScalingId, int durationId, QWidget* parent);

    // The item's kind interface, taken by SetNode.
    virtual bool TakeSource(IItem* item) = 0;
    virtual void DropSource() = 0;
    virtual SRegionRect Rect() = 0;
    virtual void SetRect(const SRegionRect& rect) = 0;
    virtual bool SameSize() = 0;
    virtual void SetSameSize(bool same) = 0;
    // The page's own controls from the item.
    virtual void ShowOwn() = 0;

    QWidget* Body() const { return m_body; }

private:
    void OnRectEdited(int field);
    void OnSameSize(bool checked);
    void OnDuration();

    lt::ComPtr<IItem> m_item;
    QWidget* m_body;
    QLineEdit* m_rect[4];
    QCheckBox* m_sameSize;
    CTimeEdit* m_duration;
};

class CPropDesktopArea final : public CLiveAreaPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 24;
    static constexpr int32_t kDialogId = 395;
    enum : int {
        kSameSize = 2123,
        kDuration = 1877,
        kCapFreq = 2126,
    };
    explicit CPropDesktopArea(QWidget* parent = nullptr);

private:
    bool TakeSource(IItem* item) override;
    void DropSource() override { m_area = nullptr; }
    SRegionRect Rect() override { return m_area->GetRect(); }
    void SetRect(const SRegionRect& r) override { m_area->SetRect(r.X, r.Y, r.Width, r.Height); }
    bool SameSize() override { return m_area->GetSameSizeAsDest() != 0; }
    void SetSameSize(bool same) override { m_area->SetSameSizeAsDest(same ? 1 : 0); }
    void ShowOwn() override;

    lt::ComPtr<IDesktopArea> m_area;
    QSlider* m_capFreq;
};

class CPropWebpage final : public CLiveAreaPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 25;
    static constexpr int32_t kDialogId = 1572;
    enum : int {
        kSameSize = 2121,
        kDuration = 2123,
        kUrl = 2122,
        kLoad = 2124,
    };
    explicit CPropWebpage(QWidget* parent = nullptr);

private:
    bool TakeSource(IItem* item) override;
    void DropSource() override { m_web = nullptr; }
    SRegionRect Rect() override { return m_web->GetRect(); }
    void SetRect(const SRegionRect& r) override { m_web->SetRect(r.X, r.Y, r.Width, r.Height); }
    bool SameSize() override { return m_web->GetSameSizeAsDest() != 0; }
    void SetSameSize(bool same) override { m_web->SetSameSizeAsDest(same ? 1 : 0); }
    void ShowOwn() override;

    lt::ComPtr<IWebpage> m_web;
    QLineEdit* m_url;
    QPushButton* m_load;
};

}  // namespace lt::editor
