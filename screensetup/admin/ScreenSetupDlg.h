// The screen manager: the host's screens with their rectangles and
// receiving-card parameter files, their number and one screen's rectangle
// changed, the send way chosen (network adapter or sending card) with its
// page below, and the receiving-card settings of the selected screen
// opened. The dialog changes nothing itself: the host applies through its
// callback and the settings keep the choices.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CGridCtrl;

namespace lt::screensetup {

constexpr int kScreenSetupDialogId = 8010;

// The receiving-card settings of one screen, run modally over parent: filled
// in by the receiving-card dialog's own code; without it the button opens
// nothing. model is the detected sending card's model byte (0 none).
struct SScreenRcvSetting {
    void (*run)(QWidget* parent, int screen, uint8_t model, int width, int height) = nullptr;
};
SScreenRcvSetting& ScreenRcvSetting();

class CScreenSetupDlg : public QDialog {
public:
    enum : int {
        kSendWayGroup = 1059,
        kByAdapter = 1000,
        kBySendingCard = 1001,
        kPagePlace = 1003,
        kControlGroup = 1060,
        kCountLabel = 1005,
        kCount = 1002,
        kXLabel = 1399,
        kX = 1006,
        kYLabel = 1400,
        kY = 1007,
        kWidthLabel = 1401,
        kWidth = 1008,
        kHeightLabel = 1402,
        kHeight = 1010,
        kModify = 1560,
        kDirectionLabel = 1404,
        kDirection = 1047,
        kRcvSetting = 1373,
        kMultiScreenNotice = 8015,
        kGridPlace = 8002,
        kGrid = 8200
    };

    explicit CScreenSetupDlg(QWidget* parent = nullptr);
    ~CScreenSetupDlg() override;

    // The buttons' work (1560, 1373).
    void ModifyScreen();
    void OpenRcvSetting();

    QWidget* Page() const { return m_page; }
    CGridCtrl* Grid() const { return m_grid; }
    int SendWay() const { return m_sendWay; }

    // Escape and the close box: a busy page keeps the dialog open.
    void reject() override;

private:
    void InitScreenGrid();
    void RefreshScreenList();
    void LoadScreenRow(int row);
    void OnGridNotify(int code, int row, int col);
    void OnCountChosen(int index);
    void OnCountTyped(const QString& text);
    void ChangeScreenCount(int count);
    void UpdateMultiScreenNotice();
    void OnSendWay(int way);
    void ShowSendWayPage();
    void ShowRect();
    bool PageIsBusy() const;

    int m_sendWay = 0;
    QWidget* m_page = nullptr;
    std::array<int32_t, 4> m_rect{};  // x, y, width, height
    int m_rowsShown = 0;
    bool m_countGuard = false;

    CGridCtrl* m_grid = nullptr;
    QGroupBox* m_sendWayGroup = nullptr;
    QRadioButton* m_byAdapter = nullptr;
    QRadioButton* m_bySendingCard = nullptr;
    QWidget* m_pagePlace = nullptr;
    QComboBox* m_count = nullptr;
    std::array<QLineEdit*, 4> m_edits{};
    QComboBox* m_direction = nullptr;
    QLabel* m_notice = nullptr;
};

}  // namespace lt::screensetup
