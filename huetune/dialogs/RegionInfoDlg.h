// The area entry dialog (template 2025): a start point and a size in the
// grid's 1-based pixels, or the start alone, and for imports the coefficient
// channels the import may touch.
#pragma once

#include <QDialog>
#include <array>

#include "lt/compat.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lt::huetune {

class CRegionInfoDlg : public QDialog {
public:
    static constexpr int kEditIds[4] = {2047, 2048, 2049, 2050};
    static constexpr int kLabelIds[4] = {2074, 2075, 2076, 2077};
    // Rr, Rg, Rb, Gr, Gg, Gb, Br, Bg, Bb.
    static constexpr int kBoxIds[9] = {2003, 2082, 2083, 2004, 2084, 2085, 2005, 2086, 2087};

    // kind 1: the chroma tool's import (nine channels); 0 otherwise.
    explicit CRegionInfoDlg(int kind, QWidget* parent = nullptr);

    void SetArea(int x, int y, int width, int height);
    void SetStartOnly() { m_startOnly = true; }
    void SetShowChannels(bool show) { m_showChannels = show; }

    int StartX() const { return m_values[0]; }
    int StartY() const { return m_values[1]; }
    int AreaWidth() const { return m_values[2]; }
    int AreaHeight() const { return m_values[3]; }
    // Left and top at least 1, right and bottom exclusive, sides at least 1.
    RECT GetArea() const;
    const std::array<int, 9>& Channels() const { return m_channels; }

    QLineEdit* Edit(int i) const { return m_edits[size_t(i)]; }
    QLabel* Label(int i) const { return m_labels[size_t(i)]; }
    QCheckBox* Box(int i) const { return m_boxes[size_t(i)]; }

    // Localises and fills the controls; exec does it first.
    void InitDialog();
    int exec() override;
    void accept() override;
    // The values as they were before the dialog ran.
    void reject() override;

private:
    // Every whole number edit back into the values; false (nothing taken)
    // when one is no whole number.
    bool ReadEdits(int count);
    void ReadBoxes();

    int m_kind;
    bool m_startOnly = false;
    bool m_showChannels = false;
    bool m_inited = false;
    std::array<int, 4> m_values{};
    std::array<int, 4> m_given{};
    std::array<int, 9> m_givenChannels{};
    std::array<int, 9> m_channels{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<QLineEdit*, 4> m_edits{};
    std::array<QLabel*, 4> m_labels{};
    std::array<QCheckBox*, 9> m_boxes{};
};

}  // namespace lt::huetune
