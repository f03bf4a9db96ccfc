// The score-board editor: a sports score with its match clock laid over the
// playing programs, run live by the operator and kept in "score.cnt" in the
// program folder after every change, so that a match survives a restart.
#pragma once

#include <QDialog>
#include <QTimer>

#include "OverlayLayout.h"
#include "lt/compat.h"
#include "lt/unknown.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"

class CButtonColor;
class CCustomFont;
class CRcvCardsInfo;
class CTimeEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lt::editor {

class CScoreDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kDialogId = 344;
    static constexpr int kChangeTimerMs = 1000;  // timer 10
    static constexpr int kClockTimerMs = 10;     // timer 11
    static constexpr uint32_t kMsgHomeFont = 1624;
    static constexpr uint32_t kMsgGuestFont = 1625;
    enum : int {
        kShowAll = 1791,
        kShowClock = 1792,
        kShowScore = 1045,
        kHide = 1046,
        kScreenLabel = 1764,
        kScreenList = 1763,
        kBackColour = 1713,
        kTransparent = 1843,
        kTotalTime = 1793,
        kClockText = 1682,
        kClockArrows = 1767,
        kCountDown = 1769,
        kTimeX = 1771,
        kTimeY = 1772,
        kReset = 1774,
        kStart = 1775,
        kStop = 1761,
        kClockPanePlace = 1029,
        kHomeText1 = 1780,
        kHomeSpacing1 = 1797,
        kHomeText2 = 1782,
        kHomeSpacing2 = 1798,
        kHomeScore = 1026,
        kHomePlus1 = 1826,
        kHomePlus2 = 1827,
        kHomePlus3 = 1828,
        kHomePlus = 1022,
        kHomePlusStep = 1829,
        kHomeMinus1 = 1830,
        kHomeMinus2 = 1831,
        kHomeMinus3 = 1832,
        kHomeMinus = 1833,
        kHomeMinusStep = 1834,
        kHomePicture = 1785,
        kHomeChoose = 1049,
        kHomePicX = 1803,
        kHomePicY = 1805,
        kHomePicWidth = 1807,
        kHomePicHeight = 1809,
        kHomePanePlace = 1030,
        kSymbol = 1028,
        kScoreX = 1799,
        kScoreY = 1801,
        kShowPictures = 1789,
        kGuestText1 = 1787,
        kGuestSpacing1 = 1819,
        kGuestText2 = 1018,
        kGuestSpacing2 = 1821,
        kGuestScore = 1027,
        kGuestPlus1 = 1032,
        kGuestPlus2 = 1033,
        kGuestPlus3 = 1034,
        kGuestPlus = 1035,
        kGuestPlusStep = 1836,
        kGuestMinus1 = 1835,
        kGuestMinus2 = 1023,
        kGuestMinus3 = 1024,
        kGuestMinus = 1025,
        kGuestMinusStep = 1837,
        kGuestPicture = 1021,
        kGuestChoose = 1050,
        kGuestPicX = 1811,
        kGuestPicY = 1813,
        kGuestPicWidth = 1815,
        kGuestPicHeight = 1817,
        kMirror = 1825,
        kGuestPanePlace = 1031,
    };

    // screens: the screen windows' screens; current: the process-wide board
    // that the main window shows, set while the editor lives.
    CScoreDlg(const CRcvCardsInfo& screens, lt::ComPtr<IScoreData>& current, QWidget* parent = nullptr);
    // Delivers a pending change, hides the board and lets go of it.
    ~CScoreDlg() override;

    // Writes the board; while it is on screen the main window takes the
    // change (1286, name).
    virtual void SaveAndNotify(const QString& name);

    static QString FilePath();
    // The score symbol's measure in the home font.
    int32_t SymbolWidth() const { return m_symbolWidth; }
    int32_t SymbolHeight() const { return m_symbolHeight; }
    bool ChangePending() const { return m_pending; }
    bool ClockRunning() const { return m_clockTimer.isActive(); }

private:
    void BuildControls();
    void LoadOrCreate();
    void LayOutNewBoard();
    void MeasureSymbol();
    void LoadControls();
    void ShowClockText();
    void ShowPictureValues();
    void Commit() { SaveAndNotify(QStringLiteral("AnyParam")); }
    void CommitTyped();
    void OnChangeTick();
    void OnClockTick();
    void OnStart();
    void OnStop();
    void OnReset();
    void OnArrow(bool up);
    void OnShow(int32_t showTime, int32_t showScore);
    void OnStepScore(bool home, int32_t delta);
    void OnHomePicture();
    void OnMirror(bool on);
    void OnChoosePicture(bool home);
    void OnColour();
    void OnPane(uint32_t message);
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void ScreenSize(int32_t& width, int32_t& height) const;

    const CRcvCardsInfo& m_screens;
    lt::ComPtr<IScoreData>& m_current;
    lt::ComPtr<IRegion> m_region;
    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IScore> m_score;

    QComboBox* m_screenList;
    CButtonColor* m_backColour;
    QCheckBox* m_transparent;
    CTimeEdit* m_totalTime;
    QLineEdit* m_clockText;
    QToolButton* m_up;
    QToolButton* m_down;
    QCheckBox* m_countDown;
    QLineEdit* m_timeX;
    QLineEdit* m_timeY;
    QLineEdit* m_homeText1;
    QLineEdit* m_homeSpacing1;
    QLineEdit* m_homeText2;
    QLineEdit* m_homeSpacing2;
    QLineEdit* m_homeScore;
    QLineEdit* m_steps[4];  // home +, home -, guest +, guest -
    QLineEdit* m_homePicture;
    QLineEdit* m_homePic[4];
    QLineEdit* m_symbol;
    QLineEdit* m_scoreX;
    QLineEdit* m_scoreY;
    QCheckBox* m_showPictures;
    QLineEdit* m_guestText1;
    QLineEdit* m_guestSpacing1;
    QLineEdit* m_guestText2;
    QLineEdit* m_guestSpacing2;
    QLineEdit* m_guestScore;
    QLineEdit* m_guestPicture;
    QLineEdit* m_guestPic[4];
    QCheckBox* m_mirror;
    CCustomFont* m_clockPane;
    CCustomFont* m_homePane;
    CCustomFont* m_guestPane;

    int32_t m_symbolWidth = 8;
    int32_t m_symbolHeight = 16;
    CMatchClock m_clock;
    bool m_pending = false;
    int32_t m_ticks = 0;
    bool m_loaded = false;  // the file held a board
    QTimer m_changeTimer;
    QTimer m_clockTimer;
};

}  // namespace lt::editor
