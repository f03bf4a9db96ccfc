// The parameter-ranges page of the monitoring window: the normal range of
// six monitored values on range bars and spin edits. Every accepted change
// goes at once into the library's range table, which the alarm check reads,
// and into the saved settings.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;

namespace lt::screensetup {

class CNumSpinCtrl;
class COwnerEdit;
class CParamRangeWnd;

constexpr int kRangesPageId = 8134;

class CRcvValidRangeSettingDlg final : public QWidget {
public:
    static constexpr size_t kRows = 6;
    enum : int { kNormalLegend = 8352, kWarningLegend = 8353 };

    explicit CRcvValidRangeSettingDlg(QWidget* parent);
    ~CRcvValidRangeSettingDlg() override;

    CParamRangeWnd* Bar(size_t row) const { return m_bars[row]; }
    COwnerEdit* LowEdit(size_t row) const { return m_edits[row * 2]; }
    COwnerEdit* HighEdit(size_t row) const { return m_edits[row * 2 + 1]; }
    CNumSpinCtrl* LowSpin(size_t row) const { return m_spins[row * 2]; }
    CNumSpinCtrl* HighSpin(size_t row) const { return m_spins[row * 2 + 1]; }
    QLabel* Legend(int id) const { return id == kNormalLegend ? m_normal : m_warning; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void LoadRanges();
    void SaveRanges();
    void EditChanged(size_t edit);
    void EditLeft(size_t edit);
    intptr_t OnRangeDragging(const CParamRangeWnd* bar);
    intptr_t OnRangeDropped(const CParamRangeWnd* bar);
    size_t RowOf(const CParamRangeWnd* bar) const;
    // The value a bar handle stands for, quantised as the row shows it.
    float Shown(size_t row, float value) const;
    void Show(size_t edit, float value);
    void Store(size_t row, bool high, float value);

    std::array<CParamRangeWnd*, kRows> m_bars{};
    std::array<QWidget*, kRows> m_placeholders{};
    std::array<COwnerEdit*, kRows * 2> m_edits{};
    std::array<CNumSpinCtrl*, kRows * 2> m_spins{};
    QLabel* m_normal = nullptr;
    QLabel* m_warning = nullptr;
    bool m_initialised = false;
    bool m_painted = false;
};

}  // namespace lt::screensetup
