// The driver-chip chooser: the chip table's names in four columns by series,
// the current chip marked; it hands back the chosen row through the slot it
// was given and always ends with 0.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTableWidget;

namespace lt::screensetup {

class CChipType : public QDialog {
public:
    // Written when the chosen cell names no chip; no row index.
    static constexpr int kNoChipChosen = 0x2000000;
    static constexpr int kColumns = 4;

    explicit CChipType(int* slot, QWidget* parent = nullptr);

    int exec() override;
    void done(int result) override;

    // The series column of a chip code.
    static int SeriesOf(int code);
    QTableWidget* List() const { return m_list; }
    int MarkedRow() const { return m_markedRow; }
    int MarkedColumn() const { return m_markedColumn; }
    bool IsMarked(int row, int column) const { return row == m_markedRow && column == m_markedColumn; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    int RowOfCell(int row, int column) const;
    void OnClick(int row, int column);
    void ShowLabel();

    int* m_slot;
    int m_pending = 0;
    int m_entry = 0;
    int m_markedRow = -1;
    int m_markedColumn = -1;
    QString m_currentName;  // the current chip's name as the caller left it
    QTableWidget* m_list;
    QLabel* m_label;
};

}  // namespace lt::screensetup
