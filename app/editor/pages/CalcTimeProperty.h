// The count-down and count-up timer item's page: the fixed text, the target
// or start date, the direction, the parts shown with their colours, the
// display format, the lines and the font.
#pragma once

#include <QDateTime>

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CButtonColor;
class CCustomFont;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace lt::editor {

class CCalcTimeProperty final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 7;
    static constexpr int32_t kDialogId = 202;
    enum : int {
        kPrefix = 1003,
        kDate = 2151,
        kCountDown = 2152,
        kDateLabel = 1220,
        kFormat = 1035,
        kMultiLine = 1013,
        kFontPlace = 1019
    };

    explicit CCalcTimeProperty(QWidget* parent = nullptr);
    ~CCalcTimeProperty() override;
    void SetNode(IPrjNode* node) override;
    CCustomFont* FontPanel() const { return m_font; }

    // The record as a point in time: local time, daylight saving from the
    // system; a year before 1900 or a field out of range gives time 0.
    static QDateTime ToPoint(const SYSTEMTIME& t);
    // The local time of the point, with its day of week and no milliseconds.
    static SYSTEMTIME ToRecord(const QDateTime& point);

private:
    void ShowDateLabel();
    void OnFontChanged();

    lt::ComPtr<ICalcTime> m_calc;
    CCustomFont* m_font;
    QLineEdit* m_prefix;
    QDateTimeEdit* m_date;
    QCheckBox* m_countDown;
    QLabel* m_dateLabel;
    QComboBox* m_format;
    QCheckBox* m_multiLine;
    QCheckBox* m_parts[4];
    CButtonColor* m_colors[4];
};

}  // namespace lt::editor
