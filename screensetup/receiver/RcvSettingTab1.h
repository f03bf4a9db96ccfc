// The parameters page of the receiving-card settings dialog: it shows the
// general parameters of the screen's set and writes every change straight
// into it, marking the set modified.
#pragma once

#include <QWidget>

class CHWParamReceiver;
class CHWParamRcvGeneral;
class QComboBox;
class QLineEdit;
class QScrollBar;
class QLabel;
class QPushButton;
class QCheckBox;
class QRadioButton;

namespace lt::screensetup {

class CRcvSettingDlg;

// The set is the reference and the controls are a view of it. A handler should write the set first
// and then redraw, since values may be limited on the way.
class CRcvSettingTab1 final : public QWidget {
public:
    static constexpr int kDialogId = 8014;

    // general: the part being edited; dialog: told when the wizard switched
    // the cards to real-time parameters (may be null).
    CRcvSettingTab1(CHWParamRcvGeneral* general, CRcvSettingDlg* dialog, QWidget* parent);

    void SetScreenSize(int width, int height) {
        m_screenWidth = width;
        m_screenHeight = height;
    }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    // Gives RefreshIfLineLengthChanged its value for comparison; passing the current length
    // prevents a redraw on the next call.
    void SetRememberedLineLength(int length) { m_lineLength = length; }

    void UpdateFromParams();
    int RefreshIfLineLengthChanged();
    void ShowRefreshRate();
    // Expects m_refreshChoice to be current and, outside UpdateFromParams, m_loading to be set by
    // the caller.
    void UpdateHighRefreshControls();
    void CheckHighRefreshMinOE();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Null if there is no general part; callers test the result before using it.
    CHWParamReceiver* Set() const;
    void Build();
    void FillClockLists();
    void PushBrightness(int level);
    void Reload() { UpdateFromParams(); }

    // handlers
    void OnSerialClock(int selection);
    void OnIndependentClock(int selection);
    void OnGrey(int selection);
    void OnSplit(int selection);
    void OnPreset(int selection);
    void OnRefreshMultiple(int selection);
    void OnBaseRefresh(int selection);
    void OnRefreshStyle(int selection);
    void OnPriority(int selection);
    void OnBlanking();
    void OnBrightnessTyped();
    void OnScanChoice(int choice);
    void OnCorrection(int choice);
    void OnNoSignal(int action);
    void OnScroll(QScrollBar* bar, int action);
    void OnBetterGrey(bool on);
    void OnChipButton();
    void OnSubDialog(int buttonId);
    void OnWizard(bool quick);
    void OnImport();
    void OnExport();

    // Borrowed: nothing in this class deletes it, so it must outlive the page.
    CHWParamRcvGeneral* m_general;
    CRcvSettingDlg* m_dialog;
    // True while controls are being filled; index changes and bar actions are ignored meanwhile.
    bool m_loading = false;
    int m_lineLength = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_transferAddedTime = 16;
    // Last brightness shown, within 1 to 1536; ApplyTypedBrightness receives it as the previous
    // level.
    int m_brightness = 0;
    // 0 shows the calculated rate, 1 rounds it down to multiples of 60, 2 to multiples of 75.
    int m_refreshStyle = 0;
    // Base refresh in steps of 60, equal to the row in m_baseRefresh.
    int m_baseIndex = 0;
    // Exponent of the refresh multiple: 2 means four times.
    int m_refreshChoice = 0;

    // These pointers have no initial value; Build assigns them before the constructor goes on to
    // use them.
    QComboBox *m_serialClock, *m_ownClock, *m_grey, *m_split, *m_preset, *m_baseRefresh, *m_multiple,
        *m_refreshStyleBox, *m_priority;
    QScrollBar *m_gammaBar, *m_brightBar, *m_minOeBar;
    QLineEdit *m_gammaText, *m_blanking, *m_brightText, *m_minOe, *m_efficiency, *m_refresh, *m_hrMinOe,
        *m_maxLoading, *m_displayType, *m_cableOrder, *m_columns, *m_rows, *m_chipName, *m_has138,
        *m_inverted, *m_oeHigh, *m_scanMode;
    QLabel *m_hrMaxOe, *m_refreshLabel, *m_loadingLabel;
    // For scan method and correction the index equals the choice; m_noSignal follows the button
    // order, not the action number.
    QRadioButton *m_scan[3], *m_correction[3], *m_noSignal[3];
    QCheckBox *m_betterGrey, *m_8nsOe, *m_fadeIn;
    QPushButton *m_chipButton, *m_voidPoints;
};

}  // namespace lt::screensetup
