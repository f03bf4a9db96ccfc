// The colour edit, and the font bar the item pages place in a row of their
// dialogs: font name, size, bold/italic/underline, optional alignment
// buttons, text and background colour. The owner sets the public members and
// calls UpdateShow; each change the user makes is sent to the parent on the
// message bus (word: the change code, long: the bar).
#pragma once

#include <QLineEdit>
#include <QMap>
#include <QWidget>
#include <cstdint>

#include "lt/compat.h"
#include "zk4controls_export.h"

class ITranslation;
class QComboBox;
class QLabel;
class CButtonST;
class CButtonColor;

class ZK4CONTROLS_EXPORT CColorEdit : public QLineEdit {
public:
    explicit CColorEdit(QWidget* parent = nullptr);

    COLORREF m_clrBack = 0x00FFFFFF;
    COLORREF m_clrText = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class ZK4CONTROLS_EXPORT CCustomFont : public QWidget {
public:
    enum Change : uint32_t {
        kSize = 1,
        kName = 2,
        kBold = 4,
        kItalic = 8,
        kUnderline = 16,
        kTextColor = 32,
        kBackColor = 64,
        kHorAlign = 128,
        kVerAlign = 256,
    };
    static constexpr int kTemplateId = 5002;

    CCustomFont(ITranslation* translation, QWidget* parent);
    ~CCustomFont() override;

    int CreateIt(QWidget* parent);
    void SetIsShowBackColor(int show);
    void SetIsShowHorAlign(int show) { m_bShowHorAlign = show; }
    void SetIsShowVerAlign(int show) { m_bShowVerAlign = show; }
    void SetIsTextEffect(int show) { m_bTextEffect = show; }
    void SetFontChangeMsg(uint32_t message) { m_nFontChangeMsg = message; }
    void UpdateShow();

    // A control of the bar by its template id (for the translation).
    QWidget* GetDlgItem(int id) const { return m_items.value(id); }

    int32_t m_nFontSize = 120;
    QString m_strFontName;
    int32_t m_bBold = 0, m_bItalic = 0, m_bUnderline = 0;
    COLORREF m_clrText = 0x00FFFFFF;
    COLORREF m_clrBack = 0;
    int32_t m_nHorAlign = -1;
    int32_t m_nVerAlign = -1;
    ITranslation* m_pTranslation = nullptr;
    int32_t m_bShowBackColor = 1;
    int32_t m_bShowHorAlign = 0;
    int32_t m_bShowVerAlign = 0;
    int32_t m_bTextEffect = 1;

protected:
    void NotifyChanged(uint32_t code);
    static QString DelNotDigital(const QString& text);
    // The installed font families; a test may offer its own.
    virtual QStringList EnumFontFamilies() const;

private:
    void OnInit();
    void LayOut();
    void FillNames();
    void OnNameChanged(int index);
    void OnSizeTextChanged(const QString& text);
    void OnSizeEditEnd();
    void OnToggle(int which);
    void OnColor(bool back);
    void OnHorAlign(int value);
    void OnVerAlign(int value);
    QRect Du(int x, int y, int w, int h) const;

    bool m_bLeft = true, m_bCenter = false, m_bRight = false;
    bool m_bTop = true, m_bMiddle = false, m_bBottom = false;
    QLabel* m_label = nullptr;
    QComboBox* m_cmbName = nullptr;
    QComboBox* m_cmbSize = nullptr;
    CButtonColor* m_btnText = nullptr;
    CButtonColor* m_btnBack = nullptr;
    CButtonST* m_btn[9] = {};  // bold, italic, underline, left, centre, right, top, middle, bottom
    QMap<int, QWidget*> m_items;
    bool m_bNotify = false;
    uint32_t m_nFontChangeMsg = 1251;
    bool m_created = false;
};
