// The receiving-card clock dialog (8167): lists the cards on port 0 with
// the time their clocks report and sets the checked cards' clocks. Card
// calls run on a worker while the dialog's events turn.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <vector>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace lt::screensetup {

constexpr int kRTCTimeDialogId = 8167;

class CRTCTimeDlg : public QDialog {
public:
    enum : int { kList = 1061, kAll = 8030, kDate = 8311, kTime = 8312, kDetect = 8025, kSet = 8026 };
    struct SCardTime {
        int card;
        QDateTime time;  // invalid when the card's bytes name no time
    };

    explicit CRTCTimeDlg(QWidget* parent = nullptr);

    void OnDetect();
    void OnAll();
    void OnSet();

    QTreeWidget* List() const { return m_list; }
    QCheckBox* All() const { return m_all; }
    QDateEdit* Date() const { return m_date; }
    QTimeEdit* Time() const { return m_time; }
    const std::vector<SCardTime>& Cards() const { return m_cards; }

private:
    void Refill();

    QTreeWidget* m_list = nullptr;
    QCheckBox* m_all = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QPushButton* m_detect = nullptr;
    QPushButton* m_set = nullptr;
    std::vector<SCardTime> m_cards;
};

}  // namespace lt::screensetup
