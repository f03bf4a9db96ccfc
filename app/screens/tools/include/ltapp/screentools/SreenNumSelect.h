// The screen choice (dialog 339): one of the configured screens, "LED1" to
// "LEDn"; the caller reads the chosen index after OK.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;

namespace lt::screentools {

class CSreenNumSelect : public QDialog {
public:
    explicit CSreenNumSelect(int32_t screenCount, QWidget* parent = nullptr);
    int exec() override;
    // Translation and the combo's items, the first chosen.
    void InitDialog();
    // 0-based.
    int32_t ChosenIndex() const { return m_index; }
    QComboBox* Combo() const { return m_combo; }

private:
    int32_t m_count;
    int32_t m_index = 0;
    QComboBox* m_combo;
};

}  // namespace lt::screentools
