/*
 * Edits a scoreboard with a match clock, two sides and their pictures, and has the main window
 * show it as an overlay. The board is one item in a document read from a file or newly made; the
 * controls are filled from that item once, and from then on handlers write to it and mostly finish
 * with Commit. Typed texts and scores are also marked pending, so that a change made while the
 * board is hidden is delivered once it is shown. A second timer moves the match clock on between
 * Start and Stop. Font panes and the time edit report through the message bus and not through Qt
 * signals.
 */
#include "ScoreDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Numbered.h"
#include "TextPageParts.h"
#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/ui/LangText.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

// Goes with the show, change and remove messages alike, so that they all speak of the same
// overlay.
constexpr int32_t kOverlayScore = 101;
constexpr char kHomeFilter[] = "(*.bmp;*.png;*.jpg;*.tiff)|*.bmp;*.png;*.jpg;*.tiff||";
constexpr char kGuestFilter[] = "(*.bmp;*.png;*.jpg;;*.tiff)|*.bmp;*.png;*.jpg;*.tiff||";
// Both the first content of the step fields and the step used when a field holds no number.
constexpr int32_t kDefaultStep = 4;

void SetNumber(QLineEdit* edit, int32_t v) {
    SetText(edit, QString::number(v));
}

// Leaves v untouched when the text is empty, no number or too large. Callers rely on this by
// loading v with a fallback first, as the step buttons and OnHomePicture do.
bool NumberOf(const QLineEdit* edit, int32_t& v) {
    bool ok = false;
    const int32_t typed = edit->text().trimmed().toInt(&ok);
    if (ok) v = typed;
    return ok;
}

QLineEdit* NumberEdit(QWidget* parent, int id) {
    return Numbered(DigitsEdit(parent), id);
}

QLineEdit* TextEdit(QWidget* parent, int id) {
    return Numbered(new QLineEdit(parent), id);
}

// Gives an empty string when the side has no source or the call fails.
QString PathOf(IScore* score, bool home) {
    lt::ComPtr<IFileSource> source;
    const HRESULT hr = home ? score->GetFileSourceM(source.Put()) : score->GetFileSourceG(source.Put());
    return LT_SUCCEEDED(hr) && source ? source->GetFilePath() : QString();
}

// Clears the whole array first, so a shorter name leaves nothing of a longer one behind. With at
// most 31 characters copied, the last element stays zero as the terminator.
void SetFaceName(LOGFONTW& font, const QString& face) {
    const QString name = face.left(31);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), font.lfFaceName);
}

// Gathers the four separate values into one rectangle for the mirroring helpers; StoreHomePicture
// is its counterpart.
SRegionRect HomePicture(IScore* s) {
    return {s->GetPicXM(), s->GetPicYM(), s->GetPicWidthM(), s->GetPicXHeightM()};
}

void StoreHomePicture(IScore* s, const SRegionRect& r) {
    s->SetPicXM(r.X);
    s->SetPicYM(r.Y);
    s->SetPicWidthM(r.Width);
    s->SetPicXHeightM(r.Height);
}

void StoreGuestPicture(IScore* s, const SRegionRect& r) {
    s->SetPicXG(r.X);
    s->SetPicYG(r.Y);
    s->SetPicWidthG(r.Width);
    s->SetPicHeightG(r.Height);
}

// Labels of this dialog without a control of their own, numbered for the
// translation.
enum : int {
    // The numbers run on from 2401 to 2411 and then from 2413. The translation is looked up by
    // them, so a name inserted in the middle would shift the labels after it onto the wrong texts.
    kTotalTimeLabel = 2401,
    kTimeXLabel,
    kTimeYLabel,
    kScoreXLabel,
    kScoreYLabel,
    kSymbolLabel,
    kPictureXLabel,
    kPictureYLabel,
    kPictureWidthLabel,
    kPictureHeightLabel,
    kSpacingLabel,
    kClockGroup = 2413,
    kHomeGroup,
    kGuestGroup,
    kBackColourLabel,
};

QLabel* Label(QWidget* parent, int id) {
    return Numbered(new QLabel(parent), id);
}

}  // namespace

// The order matters. LoadOrCreate supplies the item, MeasureSymbol needs its font, LayOutNewBoard
// needs the measured symbol, and LoadControls shows the outcome. Only a new board is laid out, so
// a saved one keeps its positions.
CScoreDlg::CScoreDlg(const CRcvCardsInfo& screens, lt::ComPtr<IScoreData>& current, QWidget* parent)
    : QDialog(parent), m_screens(screens), m_current(current) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    BuildControls();
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // This entry takes index 0, which puts LED1 at index 1 and LEDn at index n. The combo index is
    // thus the screen number that the document stores.
    m_screenList->addItem(lt::ui::LoadLangString(QStringLiteral("LedZk4_Commen_ScrnNum")));
    for (int n = 1; n <= m_screens.GetScrnInfoCount(); ++n)
        m_screenList->addItem(QStringLiteral("LED%1").arg(n));

    LoadOrCreate();
    MeasureSymbol();
    if (!m_loaded) LayOutNewBoard();
    LoadControls();

    // Listening starts only after the controls have been filled, so reports sent during filling do
    // not come back as edits by the user.
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
    connect(&m_changeTimer, &QTimer::timeout, this, &CScoreDlg::OnChangeTick);
    connect(&m_clockTimer, &QTimer::timeout, this, &CScoreDlg::OnClockTick);
    // Runs as long as the dialog does. The clock timer, in contrast, waits for OnStart.
    m_changeTimer.start(kChangeTimerMs);
}

CScoreDlg::~CScoreDlg() {
    // Typed changes still pending are saved first, while the document and the item are at hand;
    // SaveAndNotify does nothing without them.
    if (m_pending) SaveAndNotify(QString());
    m_changeTimer.stop();
    m_clockTimer.stop();
    lt::MessageBus::Forget(this);
    PostToMainWindow(kMsgRemoveOverlay, kOverlayScore, QString());
    // The item and region interfaces are let go before the document they were taken from.
    m_score = nullptr;
    m_item = nullptr;
    m_region = nullptr;
    m_current = nullptr;
}

// The name is joined on without a separator, so the folder has to end with one.
QString CScoreDlg::FilePath() {
    return GetModuleFolder() + QStringLiteral("score.cnt");
}

// Creates, places and connects the controls but loads no board values. LoadControls needs them all
// to exist, so this comes first in the constructor.
void CScoreDlg::BuildControls() {
    auto* column = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    for (int id : {kShowAll, kShowClock, kShowScore, kHide}) {
        auto* button = Numbered(new QPushButton(this), id);
        top->addWidget(button);
        // Turns the button into two flags for OnShow: kShowAll gives 1 and 1, kShowClock 1 and 0,
        // kShowScore 0 and 1, and kHide 0 and 0.
        const int32_t time = id == kShowAll || id == kShowClock, score = id == kShowAll || id == kShowScore;
        connect(button, &QPushButton::clicked, this, [this, time, score] { OnShow(time, score); });
    }
    top->addWidget(Label(this, kScreenLabel));
    m_screenList = Numbered(new QComboBox(this), kScreenList);
    top->addWidget(m_screenList);
    top->addWidget(Label(this, kBackColourLabel));
    m_backColour = Numbered(new CButtonColor(this), kBackColour);
    top->addWidget(m_backColour);
    m_transparent = Numbered(new QCheckBox(this), kTransparent);
    top->addWidget(m_transparent);
    column->addLayout(top);

    // The clock. Every control stays a direct child of the dialog: the time
    // edit and the font panes report to their parent.
    column->addWidget(Label(this, kClockGroup));
    auto* clockGrid = new QGridLayout;
    // The message number given here is the one OnMessage answers by storing a new total time.
    m_totalTime = new CTimeEdit(0, lt::kMsgTimeEditChanged, this);
    m_totalTime->SetCtrlId(kTotalTime);
    Numbered(m_totalTime, kTotalTime);
    m_clockText = ReadOnlyEdit(this, kClockText);
    auto* arrows = Numbered(new QWidget(this), kClockArrows);
    auto* arrowColumn = new QVBoxLayout(arrows);
    arrowColumn->setContentsMargins(0, 0, 0, 0);
    arrowColumn->setSpacing(0);
    m_up = new QToolButton(arrows);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(arrows);
    m_down->setArrowType(Qt::DownArrow);
    arrowColumn->addWidget(m_up);
    arrowColumn->addWidget(m_down);
    m_countDown = Numbered(new QCheckBox(this), kCountDown);
    m_timeX = NumberEdit(this, kTimeX);
    m_timeY = NumberEdit(this, kTimeY);
    Numbered(new QFrame(this), kClockPanePlace)->hide();
    clockGrid->addWidget(Label(this, kTotalTimeLabel), 0, 0);
    clockGrid->addWidget(m_totalTime, 0, 1);
    clockGrid->addWidget(m_clockText, 0, 2);
    clockGrid->addWidget(arrows, 0, 3);
    clockGrid->addWidget(m_countDown, 0, 4);
    clockGrid->addWidget(Label(this, kTimeXLabel), 1, 0);
    clockGrid->addWidget(m_timeX, 1, 1);
    clockGrid->addWidget(Label(this, kTimeYLabel), 1, 2);
    clockGrid->addWidget(m_timeY, 1, 3);
    int col = 4;
    for (int id : {kReset, kStart, kStop}) {
        auto* button = Numbered(new QPushButton(this), id);
        clockGrid->addWidget(button, 1, col++);
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == kReset)
                OnReset();
            else if (id == kStart)
                OnStart();
            else
                OnStop();
        });
    }
    column->addLayout(clockGrid);

    // The two sides and the symbol between them.
    auto* sides = new QHBoxLayout;
    // Describes one side so that a single loop can build both. The double pointers let the loop
    // fill in the dialog's own members, and pic points at the side's array of four fields. The
    // arrays are read by position, so their order must match the comments on them.
    struct SSideControls {
        QLineEdit** text1;
        QLineEdit** spacing1;
        QLineEdit** text2;
        QLineEdit** spacing2;
        QLineEdit** score;
        QLineEdit** picture;
        QLineEdit** pic;
        int ids[8];      // text1, spacing1, text2, spacing2, score, picture, choose, pane place
        int buttons[8];  // +1 +2 +3 + -1 -2 -3 -
        int steps[2];
        int picIds[4];
        int group;
    };
    const SSideControls home{
        &m_homeText1,
        &m_homeSpacing1,
        &m_homeText2,
        &m_homeSpacing2,
        &m_homeScore,
        &m_homePicture,
        m_homePic,
        {kHomeText1, kHomeSpacing1, kHomeText2, kHomeSpacing2, kHomeScore, kHomePicture, kHomeChoose,
         kHomePanePlace},
        {kHomePlus1, kHomePlus2, kHomePlus3, kHomePlus, kHomeMinus1, kHomeMinus2, kHomeMinus3, kHomeMinus},
        {kHomePlusStep, kHomeMinusStep},
        {kHomePicX, kHomePicY, kHomePicWidth, kHomePicHeight},
        kHomeGroup};
    const SSideControls guest{&m_guestText1,
                              &m_guestSpacing1,
                              &m_guestText2,
                              &m_guestSpacing2,
                              &m_guestScore,
                              &m_guestPicture,
                              m_guestPic,
                              {kGuestText1, kGuestSpacing1, kGuestText2, kGuestSpacing2, kGuestScore,
                               kGuestPicture, kGuestChoose, kGuestPanePlace},
                              {kGuestPlus1, kGuestPlus2, kGuestPlus3, kGuestPlus, kGuestMinus1, kGuestMinus2,
                               kGuestMinus3, kGuestMinus},
                              {kGuestPlusStep, kGuestMinusStep},
                              {kGuestPicX, kGuestPicY, kGuestPicWidth, kGuestPicHeight},
                              kGuestGroup};
    // Remembers the grid for each font pane: the clock's now, and those of the two sides as the
    // loop makes them.
    QGridLayout* paneRows[3] = {clockGrid, nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        const SSideControls& c = side == 0 ? home : guest;
        // Both sides share one pair of text spacings. Only the home fields can be typed in; the
        // guest fields are read-only and repeat them.
        const bool isHome = side == 0;
        auto* grid = new QGridLayout;
        grid->addWidget(Label(this, c.group), 0, 0, 1, 5);
        paneRows[side + 1] = grid;
        *c.text1 = TextEdit(this, c.ids[0]);
        *c.spacing1 = isHome ? NumberEdit(this, c.ids[1]) : ReadOnlyEdit(this, c.ids[1]);
        *c.text2 = TextEdit(this, c.ids[2]);
        *c.spacing2 = isHome ? NumberEdit(this, c.ids[3]) : ReadOnlyEdit(this, c.ids[3]);
        *c.score = NumberEdit(this, c.ids[4]);
        *c.picture = ReadOnlyEdit(this, c.ids[5]);
        grid->addWidget(*c.text1, 1, 0, 1, 3);
        grid->addWidget(Label(this, kSpacingLabel), 1, 3);
        grid->addWidget(*c.spacing1, 1, 4);
        grid->addWidget(*c.text2, 2, 0, 1, 3);
        grid->addWidget(*c.spacing2, 2, 4);
        grid->addWidget(*c.score, 3, 0);
        // Zero marks the two buttons, at 3 and 7, whose amount comes from a step field.
        static constexpr int32_t kDeltas[] = {1, 2, 3, 0, -1, -2, -3, 0};
        for (int b = 0; b < 8; ++b) {
            auto* button = Numbered(new QPushButton(this), c.buttons[b]);
            grid->addWidget(button, 4 + b / 4, b % 4);
            connect(button, &QPushButton::clicked, this, [this, isHome, b] {
                int32_t delta = kDeltas[b];
                if (delta == 0) {
                    int32_t step = kDefaultStep;
                    // The step fields lie in the order home plus, home minus, guest plus, guest
                    // minus. Button 7 on the guest side reads m_steps[2 + 1], and a step of 4
                    // there gives a change of -4. The step is read at the click, so a field edited
                    // since then counts.
                    NumberOf(m_steps[(isHome ? 0 : 2) + (b < 4 ? 0 : 1)], step);
                    delta = b < 4 ? step : -step;
                }
                OnStepScore(isHome, delta);
            });
        }
        for (int s = 0; s < 2; ++s) {
            QLineEdit* step = NumberEdit(this, c.steps[s]);
            step->setText(QString::number(kDefaultStep));
            m_steps[(isHome ? 0 : 2) + s] = step;
            grid->addWidget(step, 4 + s, 4);
        }
        grid->addWidget(*c.picture, 6, 0, 1, 4);
        auto* choose = Numbered(new QPushButton(this), c.ids[6]);
        grid->addWidget(choose, 6, 4);
        connect(choose, &QPushButton::clicked, this, [this, isHome] { OnChoosePicture(isHome); });
        static constexpr int kPicLabels[] = {kPictureXLabel, kPictureYLabel, kPictureWidthLabel,
                                             kPictureHeightLabel};
        for (int p = 0; p < 4; ++p) {
            c.pic[p] = NumberEdit(this, c.picIds[p]);
            // Two label and field pairs to a row: p = 3 lands in row 7 + 3 / 2 = 8, with its label
            // in column 2 and its field in column 3.
            grid->addWidget(Label(this, kPicLabels[p]), 7 + p / 2, (p % 2) * 2);
            grid->addWidget(c.pic[p], 7 + p / 2, (p % 2) * 2 + 1);
        }
        Numbered(new QFrame(this), c.ids[7])->hide();
        if (!isHome) {
            m_mirror = Numbered(new QCheckBox(this), kMirror);
            grid->addWidget(m_mirror, 11, 0, 1, 5);
        }
        sides->addLayout(grid);
        // Added between the two passes of the loop, which is what puts this column between the
        // sides.
        if (isHome) {
            auto* middle = new QVBoxLayout;
            middle->addWidget(Label(this, kSymbolLabel));
            m_symbol = TextEdit(this, kSymbol);
            middle->addWidget(m_symbol);
            middle->addWidget(Label(this, kScoreXLabel));
            m_scoreX = NumberEdit(this, kScoreX);
            middle->addWidget(m_scoreX);
            middle->addWidget(Label(this, kScoreYLabel));
            m_scoreY = NumberEdit(this, kScoreY);
            middle->addWidget(m_scoreY);
            m_showPictures = Numbered(new QCheckBox(this), kShowPictures);
            middle->addWidget(m_showPictures);
            middle->addStretch();
            sides->addLayout(middle);
        }
    }
    column->addLayout(sides);

    // The font panes lie in their places' rows; none shows a background.
    CCustomFont** panes[3] = {&m_clockPane, &m_homePane, &m_guestPane};
    // Each pane gets its own message, because OnPane can tell only from the message which font to
    // change.
    const uint32_t messages[3] = {lt::kMsgFontChanged, kMsgHomeFont, kMsgGuestFont};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new CCustomFont(&lt::ui::Translator(), this);
        pane->SetFontChangeMsg(messages[i]);
        pane->SetIsShowBackColor(0);
        pane->CreateIt(this);
        // Row 2 is free below the clock's controls. Row 10 of a side lies between the picture
        // fields in rows 7 and 8 and the mirror box in row 11.
        paneRows[i]->addWidget(pane, i == 0 ? 2 : 10, 0, 1, 7);
        *panes[i] = pane;
    }

    // Typed texts: stored, and delivered now or once the board is shown.
    const std::pair<QLineEdit*, void (IScore::*)(const QString&)> texts[] = {
        {m_homeText1, &IScore::SetTextM1},
        {m_homeText2, &IScore::SetTextM2},
        {m_guestText1, &IScore::SetTextG1},
        {m_guestText2, &IScore::SetTextG2},
        {m_symbol, &IScore::SetScoreMid}};
    // Here and below, textEdited reports typing only, so values the program puts into a field are
    // not stored a second time. The setter is copied into the lambda, since the array is gone when
    // this method returns.
    for (auto [edit, set] : texts)
        connect(edit, &QLineEdit::textEdited, this, [this, set = set](const QString& text) {
            if (!m_score) return;
            (m_score.Get()->*set)(text);
            CommitTyped();
        });
    // A field that is empty or unreadable for a moment leaves the stored score as it is.
    for (auto [edit, set] :
         {std::pair{m_homeScore, &IScore::SetScoreM}, std::pair{m_guestScore, &IScore::SetScoreG}})
        connect(edit, &QLineEdit::textEdited, this, [this, edit = edit, set = set] {
            int32_t v = 0;
            if (!m_score || !NumberOf(edit, v)) return;
            (m_score.Get()->*set)(v);
            CommitTyped();
        });
    // A new spacing also goes into the guest's read-only field, which nothing else would refresh
    // at this point.
    for (auto [edit, mirror, set] : {std::tuple{m_homeSpacing1, m_guestSpacing1, &IScore::SetTextDistance1},
                                     std::tuple{m_homeSpacing2, m_guestSpacing2, &IScore::SetTextDistance2}})
        connect(edit, &QLineEdit::textEdited, this, [this, edit = edit, mirror = mirror, set = set] {
            int32_t v = 0;
            if (!m_score || !NumberOf(edit, v)) return;
            (m_score.Get()->*set)(v);
            SetNumber(mirror, v);
            Commit();
        });
    // Values that stand alone are stored as typed. The home picture's fields are not among them,
    // as a change there may have to move the guest's picture too.
    for (auto [edit, set] :
         {std::pair{m_timeX, &IScore::SetTimeX}, std::pair{m_timeY, &IScore::SetTimeY},
          std::pair{m_scoreX, &IScore::SetScoreX}, std::pair{m_scoreY, &IScore::SetScoreY},
          std::pair{m_guestPic[0], &IScore::SetPicXG}, std::pair{m_guestPic[1], &IScore::SetPicYG},
          std::pair{m_guestPic[2], &IScore::SetPicWidthG}, std::pair{m_guestPic[3], &IScore::SetPicHeightG}})
        connect(edit, &QLineEdit::textEdited, this, [this, edit = edit, set = set] {
            int32_t v = 0;
            if (!m_score || !NumberOf(edit, v)) return;
            (m_score.Get()->*set)(v);
            Commit();
        });
    for (QLineEdit* edit : m_homePic) connect(edit, &QLineEdit::textEdited, this, &CScoreDlg::OnHomePicture);
    // The clock text is refreshed for all three boxes, though only the count-down one changes it.
    // The setter wants a number, hence 1 or 0.
    for (auto [box, set] : {std::pair{m_showPictures, &IScore::SetIsShowPic},
                            std::pair{m_transparent, &IScore::SetBackTransparent},
                            std::pair{m_countDown, &IScore::SetIsCountDown}})
        connect(box, &QCheckBox::clicked, this, [this, set = set](bool on) {
            if (!m_score) return;
            (m_score.Get()->*set)(on ? 1 : 0);
            ShowClockText();
            Commit();
        });
    connect(m_mirror, &QCheckBox::clicked, this, &CScoreDlg::OnMirror);
    connect(m_backColour, &QPushButton::clicked, this, &CScoreDlg::OnColour);
    connect(m_up, &QToolButton::clicked, this, [this] { OnArrow(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { OnArrow(false); });
    // Only a choice by the user raises this signal, so the index set by LoadControls does not
    // write back.
    connect(m_screenList, &QComboBox::activated, this, [this](int index) {
        if (m_current && index >= 0) m_current->SetScreenNum(index);
    });
}

// Ends with either the file's board or a new one, and m_loaded tells the constructor which. The
// new document is made first because the file is read into it.
void CScoreDlg::LoadOrCreate() {
    m_current = nullptr;
    m_loaded = false;
    Prj_CreateScoreData(m_current.Put());
    const QFileInfo file(FilePath());
    if (m_current && file.exists() && !file.isDir()) {
        // Reading appends the file's items to the document's own: without
        // its new board first, the board shown and written again would be
        // the new one, and the file would grow by a board at every opening.
        lt::ComPtr<IRegion> region;
        if (LT_SUCCEEDED(m_current->QueryInterface(IID_IRegion, region.PutVoid())) && region)
            region->RemoveAllItems();
        // A file without the board item is as broken as an unreadable one.
        lt::ComPtr<IScore> score;
        if (LT_SUCCEEDED(LoadScoreData(m_current.Get(), FilePath())) &&
            LT_SUCCEEDED(m_current->GetScore(score.Put())) && score) {
            m_loaded = true;
        } else {
            // The first document has lost its own board and may hold part of a bad file, so it is
            // replaced and not reused.
            m_current = nullptr;
            Prj_CreateScoreData(m_current.Put());
        }
    }
    // The interfaces are fetched only now, from whichever document was kept. Without a document
    // they stay null, and the handlers that need the item return at once.
    m_region = nullptr;
    m_score = nullptr;
    m_item = nullptr;
    if (!m_current) return;
    m_current->QueryInterface(IID_IRegion, m_region.PutVoid());
    m_current->GetScore(m_score.Put());
    if (m_score) m_score->QueryInterface(IID_IItem, m_item.PutVoid());
}

// Gives the size of the screen the document names, and 0 by 0 if there is no screen at all.
void CScoreDlg::ScreenSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    const CScrnInfo* screen =
        m_screens.GetScrnInfo(OverlayScreenIndex(m_current ? m_current->GetScreenNum() : 0));
    // A screen that is gone: the board goes onto the first one.
    if (!screen) screen = m_screens.GetScrnInfo(0);
    if (!screen) return;
    width = screen->GetWidth();
    height = screen->GetHeight();
}

// Finds the space the symbol between the scores takes up, which new layouts and mirrored pictures
// are built around. The 8 by 16 set first remains if there is no item or the font gives no usable
// height.
void CScoreDlg::MeasureSymbol() {
    m_symbolWidth = 8;
    m_symbolHeight = 16;
    if (!m_score) return;
    LOGFONTW font;
    m_score->GetLogFontM(&font);
    const QFontMetrics metrics(LogFontToQFont(font));
    const QString symbol = m_score->GetScoreMid();
    if (metrics.height() <= 0) return;
    // The advance alone is not used as the width; the font's height and slant go into it as well.
    m_symbolWidth = editor::SymbolWidth(metrics.horizontalAdvance(symbol), font.lfHeight, font.lfItalic != 0);
    m_symbolHeight = metrics.height();
}

// Used for a board that did not come from the file. It relies on the symbol's size from
// MeasureSymbol and starts with the guest's picture mirroring the home's.
void CScoreDlg::LayOutNewBoard() {
    if (!m_score) return;
    int32_t width = 0, height = 0;
    ScreenSize(width, height);
    const SBoardLayout layout = NewBoardLayout(width, height, m_symbolWidth, m_symbolHeight);
    m_score->SetIsPicSameAsM(1);
    m_score->SetTimeX(layout.timeX);
    m_score->SetScoreX(layout.scoreX);
    m_score->SetScoreY(layout.scoreY);
    StoreHomePicture(m_score.Get(), layout.home);
    StoreGuestPicture(m_score.Get(), layout.guest);
    // Each of the three fonts is read, given the default face and written back, so its size and
    // style stay as they were.
    const QString face = lt::ui::LoadLangString(QStringLiteral("IDS_DEFAULT_FONT"));
    LOGFONTW font;
    m_score->GetLogFontTime(&font);
    SetFaceName(font, face);
    m_score->SetLogFontTime(font);
    m_score->GetLogFontG(&font);
    SetFaceName(font, face);
    m_score->SetLogFontG(font);
    m_score->GetLogFontM(&font);
    SetFaceName(font, face);
    m_score->SetLogFontM(font);
}

// Fills the controls from the item and also resets what should not outlast a session: the region
// takes the size of the current screen, and the board's shown and running states are cleared.
void CScoreDlg::LoadControls() {
    if (!m_score || !m_item) return;
    int32_t width = 0, height = 0;
    ScreenSize(width, height);
    if (m_region) m_region->SetRect(0, 0, width, height);
    const int32_t screenNum = m_current->GetScreenNum();
    // A stored number beyond the list, as after a screen was removed, selects the first entry. The
    // document keeps its number until the user chooses another.
    m_screenList->setCurrentIndex(screenNum >= 0 && screenNum < m_screenList->count() ? screenNum : 0);

    IScore* s = m_score.Get();
    // The board starts hidden and its clock stopped.
    s->SetIsShowTime(0);
    s->SetIsShowScore(0);
    s->SetIsClockRunning(0);
    {
        // Keeps the time edit's Qt signals quiet while the stored total is put in.
        const QSignalBlocker quiet(m_totalTime);
        m_totalTime->SetTotalInS(s->GetTotalTime());
    }
    SetChecked(m_countDown, s->GetIsCountDown() != 0);
    SetNumber(m_timeX, s->GetTimeX());
    SetNumber(m_timeY, s->GetTimeY());
    SetText(m_homeText1, s->GetTextM1());
    SetText(m_homeText2, s->GetTextM2());
    SetText(m_guestText1, s->GetTextG1());
    SetText(m_guestText2, s->GetTextG2());
    SetNumber(m_homeSpacing1, s->GetTextDistance1());
    SetNumber(m_homeSpacing2, s->GetTextDistance2());
    SetNumber(m_guestSpacing1, s->GetTextDistance1());
    SetNumber(m_guestSpacing2, s->GetTextDistance2());
    SetNumber(m_homeScore, s->GetScoreM());
    SetNumber(m_guestScore, s->GetScoreG());
    SetText(m_symbol, s->GetScoreMid());
    SetNumber(m_scoreX, s->GetScoreX());
    SetNumber(m_scoreY, s->GetScoreY());
    SetChecked(m_showPictures, s->GetIsShowPic() != 0);
    SetChecked(m_mirror, s->GetIsPicSameAsM() != 0);
    SetChecked(m_transparent, s->GetBackTransparent() != 0);
    SetText(m_homePicture, PathOf(s, true));
    SetText(m_guestPicture, PathOf(s, false));
    ShowPictureValues();
    ShowClockText();

    LOGFONTW font;
    // One font structure serves all three panes, since each getter fills it again before LoadPane
    // reads it.
    LoadPane(m_clockPane, *s->GetLogFontTime(&font), s->GetTimeColor(), 0);
    LoadPane(m_homePane, *s->GetLogFontM(&font), s->GetScoreColorM(), 0);
    LoadPane(m_guestPane, *s->GetLogFontG(&font), s->GetScoreColorG(), 0);
    m_backColour->SetColor(ColorRefOf(m_item->GetBackColor()));
}

// Shows both rectangles as stored, which matters because mirroring may change values other than
// the typed one. While mirroring is on, the guest's fields are disabled, as their values are
// derived from the home picture.
void CScoreDlg::ShowPictureValues() {
    IScore* s = m_score.Get();
    if (!s) return;
    const int32_t home[] = {s->GetPicXM(), s->GetPicYM(), s->GetPicWidthM(), s->GetPicXHeightM()};
    const int32_t guest[] = {s->GetPicXG(), s->GetPicYG(), s->GetPicWidthG(), s->GetPicHeightG()};
    const bool mirrored = s->GetIsPicSameAsM() != 0;
    for (int i = 0; i < 4; ++i) {
        SetNumber(m_homePic[i], home[i]);
        SetNumber(m_guestPic[i], guest[i]);
        m_guestPic[i]->setEnabled(!mirrored);
    }
}

// Needed after a change to the passed time, the total time or the direction, as the text is made
// from all three.
void CScoreDlg::ShowClockText() {
    if (!m_score) return;
    SetText(m_clockText,
            ClockText(m_score->GetPassedTime(), m_score->GetTotalTime(), m_score->GetIsCountDown() != 0));
}

// The file is written each time, but the main window hears of it only if a part of the board is
// shown. The pending mark is cleared after that check, so a change typed while the board is hidden
// stays pending for OnChangeTick.
void CScoreDlg::SaveAndNotify(const QString& name) {
    if (!m_current || !m_score) return;
    SaveScoreData(m_current.Get(), FilePath());
    if (!m_score->GetIsShowTime() && !m_score->GetIsShowScore()) return;
    m_pending = false;
    m_ticks = 0;
    PostToMainWindow(kMsgOverlayChanged, kOverlayScore, name);
}

// Sets the mark before Commit. It stays until SaveAndNotify gets as far as telling the main
// window.
void CScoreDlg::CommitTyped() {
    m_pending = true;
    m_ticks = 0;
    Commit();
}

// Delivers typed changes that could not go out while the board was hidden: it does nothing until
// there is a pending change and the clock or the score is shown.
void CScoreDlg::OnChangeTick() {
    if (!m_pending || !m_score) return;
    ++m_ticks;
    if (m_ticks > 0 && (m_score->GetIsShowTime() || m_score->GetIsShowScore())) Commit();
}

// The passed time is not touched, so Start after Stop goes on from where the clock stood. The
// match clock is reset before the timer starts, so the first poll does not work from an earlier
// run.
void CScoreDlg::OnStart() {
    if (!m_score) return;
    m_score->SetIsClockRunning(1);
    m_clock.Reset();
    m_clockTimer.start(kClockTimerMs);
    Commit();
}

// The item holds the passed time, and the match clock works out the next value from it and the
// current time readings. Ticks that bring no progress change nothing, so the timer's interval need
// not match the clock's seconds.
void CScoreDlg::OnClockTick() {
    if (!m_score) return;
    const CMatchClock::SStep step = m_clock.Poll(GetItemPaintSecond(), GetItemPaintTick(),
                                                 m_score->GetPassedTime(), m_score->GetTotalTime());
    if (step.advanced) {
        m_score->SetPassedTime(step.elapsedSeconds);
        ShowClockText();
    }
    // Done after the last value has been stored, so the Commit in OnStop carries the final time.
    if (step.ended) OnStop();
}

// Returns at once if the timer is not running, so OnReset can call it whether or not the clock was
// started.
void CScoreDlg::OnStop() {
    if (!m_score || !m_clockTimer.isActive()) return;
    m_clockTimer.stop();
    m_score->SetIsClockRunning(0);
    Commit();
    m_clock.Reset();
}

void CScoreDlg::OnReset() {
    if (!m_score) return;
    // Stops the timer first, so that no tick moves the time on once it is back at zero. The Commit
    // further down is still needed: OnStop makes none for an idle clock, and otherwise makes it
    // before the time is cleared.
    OnStop();
    m_score->SetPassedTime(0);
    ShowClockText();
    m_score->SetIsClockRunning(0);
    Commit();
}

// Moves the passed time by one step as ClockArrowStep decides, given the direction the clock
// counts in. No value back means that no step is possible, and nothing is stored or committed.
void CScoreDlg::OnArrow(bool up) {
    if (!m_score) return;
    const std::optional<int32_t> next =
        ClockArrowStep(m_score->GetPassedTime(), m_score->GetTotalTime(), m_score->GetIsCountDown() != 0, up);
    if (!next) return;
    m_score->SetPassedTime(*next);
    ShowClockText();
    Commit();
}

// The flags are stored before the message goes out, so the item already says which parts to show.
// One flag is enough to show the overlay: 1 and 0 shows it with the clock alone, while 0 and 0
// removes it.
void CScoreDlg::OnShow(int32_t showTime, int32_t showScore) {
    if (!m_score) return;
    m_score->SetIsShowTime(showTime);
    m_score->SetIsShowScore(showScore);
    SendToMainWindow(showTime || showScore ? kMsgShowOverlay : kMsgRemoveOverlay, kOverlayScore, 0);
}

void CScoreDlg::OnStepScore(bool home, int32_t delta) {
    if (!m_score) return;
    // The new score comes from SteppedScore and not from a plain sum, and the field shows that
    // result, so it agrees with what was stored.
    const int32_t next = SteppedScore(home ? m_score->GetScoreM() : m_score->GetScoreG(), delta);
    if (home)
        m_score->SetScoreM(next);
    else
        m_score->SetScoreG(next);
    SetNumber(home ? m_homeScore : m_guestScore, next);
    Commit();
}

// Handles all four home fields at once. The rectangle starts from the stored values, so a field
// that cannot be read keeps its old one, and NumberOf writes through the pointers into the
// matching member.
void CScoreDlg::OnHomePicture() {
    if (!m_score) return;
    SRegionRect typed = HomePicture(m_score.Get());
    int32_t* fields[] = {&typed.X, &typed.Y, &typed.Width, &typed.Height};
    for (int i = 0; i < 4; ++i) NumberOf(m_homePic[i], *fields[i]);
    if (m_score->GetIsPicSameAsM()) {
        // Takes the typed rectangle and the one still stored, so the home picture must not be
        // stored before this call. The result holds both sides, and its home part replaces what
        // was typed.
        const SMirrored m =
            MirrorPictures(m_score->GetScoreX(), m_symbolWidth, typed, HomePicture(m_score.Get()));
        StoreGuestPicture(m_score.Get(), m.guest);
        typed = m.home;
    }
    StoreHomePicture(m_score.Get(), typed);
    ShowPictureValues();
    Commit();
}

// Switching on recalculates both pictures. Switching off leaves them where they are and just opens
// the guest's fields for typing.
void CScoreDlg::OnMirror(bool on) {
    if (!m_score) return;
    m_score->SetIsPicSameAsM(on ? 1 : 0);
    if (on) {
        // Pictures that would run into the score are dealt with first, by giving the home picture
        // a new place, which the mirroring below then starts from.
        if (PicturesOverlapScore(m_score->GetScoreX(), HomePicture(m_score.Get()), m_score->GetPicXG())) {
            int32_t width = 0, height = 0;
            ScreenSize(width, height);
            StoreHomePicture(m_score.Get(),
                             HomeBelowScore(m_score->GetScoreX(), m_score->GetScoreY(), height));
        }
        // Read again, since the block above may have moved it. Nothing was typed here, so the same
        // rectangle serves as the new and the old one.
        const SRegionRect home = HomePicture(m_score.Get());
        const SMirrored m = MirrorPictures(m_score->GetScoreX(), m_symbolWidth, home, home);
        StoreGuestPicture(m_score.Get(), m.guest);
        StoreHomePicture(m_score.Get(), m.home);
    }
    ShowPictureValues();
    Commit();
}

// A cancelled form changes nothing. The path is set on the side's source, and the source is then
// handed back through the setter, so the item is told of the change.
void CScoreDlg::OnChoosePicture(bool home) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter || !m_score) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = QString::fromLatin1(home ? kHomeFilter : kGuestFilter);
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;
    lt::ComPtr<IFileSource> source;
    const HRESULT hr = home ? m_score->GetFileSourceM(source.Put()) : m_score->GetFileSourceG(source.Put());
    if (LT_FAILED(hr) || !source) return;
    source->SetFilePath(chosen.first());
    if (home)
        m_score->SetFileSourceM(source.Get());
    else
        m_score->SetFileSourceG(source.Get());
    SetText(home ? m_homePicture : m_guestPicture, chosen.first());
    Commit();
}

void CScoreDlg::OnColour() {
    uint32_t argb = 0;
    // The button's colour and the item change only when a colour was chosen.
    if (!m_item || !ChooseButtonColour(m_backColour, argb)) return;
    m_item->SetBackColor(argb);
    Commit();
}

// Serves all three panes; a message that is neither the home's nor the guest's means the clock.
// The stored font is loaded first, so ApplyPane works on the present font and not on an empty
// structure.
void CScoreDlg::OnPane(uint32_t message) {
    if (!m_score) return;
    LOGFONTW font;
    CCustomFont* pane = message == kMsgHomeFont    ? m_homePane
                        : message == kMsgGuestFont ? m_guestPane
                                                   : m_clockPane;
    if (message == kMsgHomeFont)
        m_score->GetLogFontM(&font);
    else if (message == kMsgGuestFont)
        m_score->GetLogFontG(&font);
    else
        m_score->GetLogFontTime(&font);
    ApplyPane(pane, font);
    const uint32_t colour = OpaqueArgbOf(pane->m_clrText);
    if (message == kMsgHomeFont) {
        m_score->SetLogFontM(font);
        m_score->SetScoreColorM(colour);
        // The symbol is measured in the home font, so its size has to follow. This comes after the
        // font is stored, because MeasureSymbol reads it from the item.
        MeasureSymbol();
    } else if (message == kMsgGuestFont) {
        m_score->SetLogFontG(font);
        m_score->SetScoreColorG(colour);
    } else {
        m_score->SetLogFontTime(font);
        m_score->SetTimeColor(colour);
    }
    Commit();
}

// Receives what the panes and the time edit send over the bus. The values are read from the
// controls themselves, so the two arguments are not used.
intptr_t CScoreDlg::OnMessage(uint32_t message, uintptr_t, intptr_t) {
    switch (message) {
        case lt::kMsgFontChanged:
        case kMsgHomeFont:
        case kMsgGuestFont:
            OnPane(message);
            break;
        case lt::kMsgTimeEditChanged:
            if (m_score) {
                m_score->SetTotalTime(m_totalTime->GetTotalInS());
                // The clock text depends on the total as well, so it is renewed before the change
                // goes out.
                ShowClockText();
                Commit();
            }
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace lt::editor
