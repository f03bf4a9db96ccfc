// The notice and score-board editors on real documents and files in a
// program folder of their own, with the screens each case needs and a main
// window that records what the editors send and post it, answering a play
// request as the case says.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "PageTestKit.h"
#include "itempaint/ItemPaint.h"
#include "ltsupport/ScriptedPrompter.h"
#include "pages/NotifyDlg.h"
#include "pages/ScoreDlg.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Exercises the notice and score-board editors together with the files they write and the overlay
// messages they send. OverlayEditors supplies a temporary program folder, the screens, clocks
// moved by hand and a main window that records messages as SHeard; NoticeEditor and ScoreEditor
// add opening, typing and rereading the stored file. Editors post some messages, so Heard() runs
// the event queue before answering, and Forget() does the same before clearing. A typical test
// opens the dialog, acts on a control, then compares three places: the document in current, the
// file, and the messages heard. Notices go by kind 100, score boards by 101.
struct SHeard {
    uint32_t message;
    uintptr_t kind;
    QString name;  // 1286's property name; null for none
    friend bool operator==(const SHeard&, const SHeard&) = default;
};

// Lets a failed comparison print readable messages; a null name is shown as none, apart from an
// empty one.
std::ostream& operator<<(std::ostream& os, const SHeard& h) {
    return os << h.message << "(" << h.kind << ", " << (h.name.isNull() ? "none" : h.name.toStdString())
              << ")";
}

// The driven clocks of the score board: the wall clock's second and the
// monotonic tick.
int32_t g_second = 0;
// Moves apart from the second, so a test can let much time pass between two changes of the second.
uint32_t g_tickMs = 0;
// A plain function, because the painting code takes a function pointer that cannot carry a test
// object.
int32_t DrivenSecond() {
    return g_second;
}
uint32_t DrivenTick() {
    return g_tickMs;
}

class OverlayEditors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Points the program folder at the temporary one before any dialog asks for its file path.
        // Each test thus begins without a stored notice or board.
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_dir.path()));
        MessageBus::SetMainWindow(&m_main);
        // Only the three overlay messages are recorded; others get 0. The show request is the one
        // whose answer a test can choose.
        MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            if (m == kMsgShowOverlay || m == kMsgRemoveOverlay || m == kMsgOverlayChanged)
                heard.push_back({m, w, NameOfParam(l)});
            return m == kMsgShowOverlay ? playAnswer : 0;
        });
        // Both clocks begin each test at fixed values and afterwards move only when the test moves
        // them.
        g_second = 0;
        g_tickMs = 100000;
        SetItemPaintSecond(&DrivenSecond);
        SetItemPaintTick(&DrivenTick);
    }
    void TearDown() override {
        // Runs what is still posted while the listener exists, before the clock hooks and the main
        // window are taken away.
        QCoreApplication::sendPostedEvents();
        SetItemPaintSecond(nullptr);
        SetItemPaintTick(nullptr);
        MessageBus::SetMainWindow(nullptr);
        qunsetenv("LUMENTIDE_HOME");
    }
    void AddScreen(int32_t width, int32_t height) {
        auto* s = new CScrnInfo;
        // The count before adding is the new index, so the first screen gets 0 and the second 1.
        s->SetIndex(screens.GetScrnInfoCount());
        s->SetWidth(width);
        s->SetHeight(height);
        screens.AddScrnInfo(s);
    }
    // What was heard once the posted calls have run.
    std::vector<SHeard> Heard() {
        // Returns a copy and keeps the record: a second call gives the same messages again,
        // followed by newer ones. Use Forget() between steps.
        QCoreApplication::sendPostedEvents();
        return heard;
    }
    // Starts listening afresh, after what earlier steps posted.
    void Forget() {
        // Delivers before clearing; otherwise a message posted by an earlier step would turn up in
        // the next check.
        QCoreApplication::sendPostedEvents();
        heard.clear();
    }
    QString Home(const QString& name) const { return m_dir.filePath(name); }

    CRcvCardsInfo screens;
    std::vector<SHeard> heard;
    // Zero lets the editor go into its playing state, a negative value refuses.
    intptr_t playAnswer = 0;

private:
    QTemporaryDir m_dir;
    QObject m_main;
};

// ---------------------------------------------------------------------------
// The notice editor.

class NoticeEditor : public OverlayEditors {
protected:
    void Open() {
        // The dialog creates or loads its document and puts it in current, through which the tests
        // read it. Messages sent while opening are dropped by Forget().
        m_dialog = std::make_unique<CNotifyDlg>(screens, current);
        Forget();
    }
    // Destroying the dialog is how the editor is closed: it delivers pending text, sends the
    // remove message and empties current.
    void Close() { m_dialog.reset(); }
    CNotifyDlg& Dlg() { return *m_dialog; }
    // The notice is its own region, reached by asking the document for that interface; current
    // must be set.
    SRegionRect Rect() {
        ComPtr<IRegion> region;
        current->QueryInterface(IID_IRegion, region.PutVoid());
        return region->GetRect();
    }
    ComPtr<ISingleLineText> Text() {
        ComPtr<ISingleLineText> text;
        current->GetText(text.Put());
        return text;
    }
    void TypeRect(int id, const QString& value) {
        auto* edit = Control<QLineEdit>(&Dlg(), id);
        // Puts in the whole value and reports it as one edit, so one message can be expected where
        // typed keys would make several.
        edit->setText(value);
        emit edit->textEdited(value);
    }
    // The notice as the file holds it now.
    ComPtr<INotifyData> Stored() {
        // Loads into a fresh document on every call, so the checks see what was written and not
        // what the dialog holds in memory. It fails if no file has been written yet.
        ComPtr<INotifyData> stored;
        EXPECT_EQ(Prj_CreateNotifyData(stored.Put()), S_OK);
        EXPECT_EQ(LoadNotify(stored.Get(), CNotifyDlg::FilePath()), S_OK);
        return stored;
    }
    void TearDown() override {
        // Closing writes the file and sends to the main window, so it has to happen before the
        // base class removes both.
        m_dialog.reset();
        OverlayEditors::TearDown();
    }

    // The dialog fills and empties this variable, so it is declared first and outlives the dialog.
    ComPtr<INotifyData> current;
    std::unique_ptr<CNotifyDlg> m_dialog;
};

TEST_F(NoticeEditor, MissingOrBrokenFileGivesANewNotice) {
    AddScreen(1920, 1080);
    const QString defaultText = lt::ui::LoadLangString(QStringLiteral("LedZk4_Notify_Msg"));
    ASSERT_FALSE(defaultText.isEmpty());
    // make() leaves the file path in the state that what describes; each state has to lead to the
    // same new notice.
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"no file", [](const QString&) {}},
        {"not XML",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("\x01\x02 not a notice");
         }},
        {"no text item",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Well-formed XML with the right root, but without a text item the file is still not
             // taken as a notice.
             f.write("<?xml version=\"1.0\"?><Notify><ScreenNum>1</ScreenNum></Notify>");
         }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
    };
    for (const Case& c : cases) {
        const QString path = CNotifyDlg::FilePath();
        // The round before may have left a file or a folder at the path. One of the two calls
        // removes it and the other has nothing to do.
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.make(path);
        Open();
        ASSERT_TRUE(current) << c.what;
        // The band keeps 20 free on either side, 1920 - 2 x 20 = 1880, and ends 10 above the
        // bottom edge: 1038 + 32 = 1070 of 1080.
        EXPECT_EQ(Rect(), (SRegionRect{20, 1038, 1880, 32})) << c.what;
        ASSERT_TRUE(Text()) << c.what;
        EXPECT_EQ(Text()->GetText(), defaultText) << c.what;
        // The edits and the text page have to show the new notice as well, not only the document.
        EXPECT_EQ(Control<QLineEdit>(&Dlg(), CNotifyDlg::kWidth)->text(), "1880") << c.what;
        EXPECT_EQ(Control<QPlainTextEdit>(Dlg().TextPage(), CSingleTxtDlg::kText)->toPlainText(), defaultText)
            << c.what;
        Close();
    }
}

TEST_F(NoticeEditor, ScreenListNamesEveryScreen) {
    AddScreen(1920, 1080);
    AddScreen(640, 480);
    Open();
    auto* list = Control<QComboBox>(&Dlg(), CNotifyDlg::kScreenList);
    // Two screens plus the entry in front of them. That entry makes the list index equal to the
    // screen number the notice stores.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), lt::ui::LoadLangString(QStringLiteral("LedZk4_Commen_ScrnNum")));
    EXPECT_EQ(list->itemText(1), "LED1");
    EXPECT_EQ(list->itemText(2), "LED2");

    // A change while stopped reaches the document only.
    test::Choose(list, 2);
    EXPECT_EQ(current->GetScreenNum(), 2);
    EXPECT_FALSE(QFile::exists(CNotifyDlg::FilePath()));
    EXPECT_TRUE(Heard().empty());
}

TEST_F(NoticeEditor, PlayAndStopFollowTheMainWindowsAnswer) {
    AddScreen(1920, 1080);
    Open();
    auto* play = Control<QPushButton>(&Dlg(), CNotifyDlg::kPlay);
    auto* stop = Control<QPushButton>(&Dlg(), CNotifyDlg::kStop);
    auto* label = Control<QLabel>(&Dlg(), CNotifyDlg::kScreenLabel);
    auto* list = Control<QComboBox>(&Dlg(), CNotifyDlg::kScreenList);
    EXPECT_FALSE(stop->isEnabled());

    playAnswer = -1;  // nothing is played
    play->click();
    // The request goes out even when it is refused; it is the answer that decides the state of the
    // buttons.
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgShowOverlay, 100, {}}}));
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    playAnswer = 0;
    play->click();
    EXPECT_FALSE(play->isEnabled());
    // While the notice plays, its screen cannot be changed.
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_TRUE(stop->isEnabled());

    Forget();
    stop->click();
    // Stopping sends the remove message and brings back exactly the state from before playing.
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgRemoveOverlay, 100, {}}}));
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}

TEST_F(NoticeEditor, ChangesAreWrittenAndPostedOnlyWhilePlaying) {
    AddScreen(1920, 1080);
    Open();
    // Stopped: the file only.
    TypeRect(CNotifyDlg::kY, QStringLiteral("900"));
    // Only Y changes; the other three values are those of the new notice.
    EXPECT_EQ(Rect(), (SRegionRect{20, 900, 1880, 32}));
    EXPECT_EQ(Stored()->GetScreenNum(), 0);
    {
        ComPtr<IRegion> region;
        Stored()->QueryInterface(IID_IRegion, region.PutVoid());
        EXPECT_EQ(region->GetRect(), (SRegionRect{20, 900, 1880, 32}));
    }
    EXPECT_TRUE(Heard().empty());
    QFile file(CNotifyDlg::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<Notify"));
    file.close();

    // playAnswer is still 0, so the request is accepted and the editor counts as playing from here
    // on.
    Control<QPushButton>(&Dlg(), CNotifyDlg::kPlay)->click();
    Forget();
    TypeRect(CNotifyDlg::kWidth, QStringLiteral("700"));
    // One message for the edit, and a rectangle change carries no property name.
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgOverlayChanged, 100, {}}}));
    ComPtr<IRegion> region;
    Stored()->QueryInterface(IID_IRegion, region.PutVoid());
    EXPECT_EQ(region->GetRect().Width, 700);

    // The text page's changes come through the editor with their names.
    Forget();
    Control<QCheckBox>(Dlg().TextPage(), CSingleTxtDlg::kGlaring)->click();
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgOverlayChanged, 100, QStringLiteral("BeGlaring")}}));
    ComPtr<ISingleLineText> text;
    Stored()->GetText(text.Put());
    // The flag belongs to the item interface, so the stored text has to be asked for that first.
    ComPtr<IItem> item;
    text->QueryInterface(IID_IItem, item.PutVoid());
    EXPECT_EQ(item->GetBeGlaring(), 1);
}

TEST_F(NoticeEditor, PlayTimeControlsStayHidden) {
    AddScreen(1920, 1080);
    Open();
    auto* scroll = Control<QCheckBox>(Dlg().TextPage(), CSingleTxtDlg::kScroll);
    const int playTime[] = {CSingleTxtDlg::kPlayGroup,   CSingleTxtDlg::kByTime,
                            CSingleTxtDlg::kByCount,     CSingleTxtDlg::kPlayLength,
                            CSingleTxtDlg::kRepeatCount, CSingleTxtDlg::kPlayLengthUnit,
                            CSingleTxtDlg::kRepeatUnit};
    // Checks the controls as opened, after one click and after a second, so that neither turning
    // the scroll on nor off brings them back.
    for (int round = 0; round < 3; ++round) {
        for (int id : playTime)
            EXPECT_TRUE(Control<QWidget>(Dlg().TextPage(), id)->isHidden()) << id << " round " << round;
        // The dialog is never shown, so isVisible() would be false for every control; isHidden()
        // tells which ones were hidden on purpose.
        scroll->click();
    }
    // The scroll's own controls still follow the check.
    EXPECT_EQ(Control<QWidget>(Dlg().TextPage(), CSingleTxtDlg::kSpeed)->isHidden(), !scroll->isChecked());
}

TEST_F(NoticeEditor, ClosingStopsTheNoticeAndKeepsTypedText) {
    AddScreen(1920, 1080);
    Open();
    // Typed text waits for the page's tick; closing delivers it to the file.
    Control<QPlainTextEdit>(Dlg().TextPage(), CSingleTxtDlg::kText)
        ->setPlainText(QStringLiteral("Gate 4 closed"));
    // Makes sure the text has not been delivered yet, so that the closing below is what writes it.
    ASSERT_TRUE(Dlg().TextPage()->ChangePending());
    Close();
    EXPECT_FALSE(current);
    // The remove message is sent on closing although this notice was never played.
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgRemoveOverlay, 100, {}}}));
    ComPtr<ISingleLineText> text;
    ASSERT_EQ(Stored()->GetText(text.Put()), S_OK);
    EXPECT_EQ(text->GetText(), "Gate 4 closed");

    // Reopened, the notice is the stored one, its band kept on the screen.
    Open();
    EXPECT_EQ(Text()->GetText(), "Gate 4 closed");
    EXPECT_EQ(Rect(), (SRegionRect{20, 1038, 1880, 32}));
}

TEST_F(NoticeEditor, EditOpensOnlyAnExistingTextFile) {
    AddScreen(1920, 1080);
    Open();
    CNotifySingleTxt* page = Dlg().TextPage();
    QList<QUrl> opened;
    // Stands in for the desktop's opener: it records the address and reports success, and no
    // program is started.
    page->SetOpenUrl([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // Typed text has no file to open.
    EXPECT_EQ(page->OpenContentEditor(), S_FALSE);
    const QString text = Home(QStringLiteral("notice.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Exit B closed");
    }
    lt::test::CScriptedPrompter prompter;
    // Answers the file question of the choose button with this path.
    prompter.ScriptFiles({text});
    // The order matters: the page must take its text from a file, then be given one, before there
    // is something to open.
    Control<QRadioButton>(page, CSingleTxtDlg::kFromFile)->click();
    Control<QPushButton>(page, CSingleTxtDlg::kChooseFile)->click();
    Control<QPushButton>(page, CSingleTxtDlg::kOpenFile)->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(text)});
    ASSERT_TRUE(QFile::remove(text));
    // The path is still set, but the file is gone: S_FALSE again, and the count shows that the
    // opener was not called.
    EXPECT_EQ(page->OpenContentEditor(), S_FALSE);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(NoticeEditor, StoredScreenAndRectangleComeBack) {
    AddScreen(1920, 1080);
    AddScreen(800, 600);
    {
        ComPtr<INotifyData> stored;
        ASSERT_EQ(Prj_CreateNotifyData(stored.Put()), S_OK);
        stored->SetScreenNum(2);
        ComPtr<IRegion> region;
        stored->QueryInterface(IID_IRegion, region.PutVoid());
        // On the 800 wide screen a band of 500 can start at 800 - 500 = 300 at the latest, so X
        // goes from 3000 to 300. Y stays, as 100 + 32 fits into 600.
        region->SetRect(3000, 100, 500, 32);
        ASSERT_EQ(SaveNotify(stored.Get(), CNotifyDlg::FilePath()), S_OK);
    }
    Open();
    // Laid out on screen 2 (800 wide): the band moves back onto it.
    EXPECT_EQ(Rect(), (SRegionRect{300, 100, 500, 32}));
    EXPECT_EQ(Control<QComboBox>(&Dlg(), CNotifyDlg::kScreenList)->currentIndex(), 2);
    EXPECT_EQ(Control<QLineEdit>(&Dlg(), CNotifyDlg::kX)->text(), "300");
}

// ---------------------------------------------------------------------------
// The score-board editor.

class ScoreEditor : public OverlayEditors {
protected:
    void Open() {
        m_dialog = std::make_unique<CScoreDlg>(screens, current);
        // Kept beside the document so that tests can read the board directly. It belongs to this
        // opening only, which is why Close() lets go of it.
        if (current) current->GetScore(score.Put());
        Forget();
    }
    void Close() {
        m_dialog.reset();
        score = nullptr;
    }
    CScoreDlg& Dlg() { return *m_dialog; }
    QPushButton* Button(int id) { return Control<QPushButton>(&Dlg(), id); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(&Dlg(), id); }
    // Like typing the whole value in one go: setText alone would not emit textEdited.
    void Type(int id, const QString& value) {
        QLineEdit* edit = Edit(id);
        edit->setText(value);
        emit edit->textEdited(value);
    }
    // The board as the file holds it now.
    ComPtr<IScore> Stored() {
        ComPtr<IScoreData> stored;
        EXPECT_EQ(Prj_CreateScoreData(stored.Put()), S_OK);
        // Reading appends: the file's board alone.
        ComPtr<IRegion> region;
        stored->QueryInterface(IID_IRegion, region.PutVoid());
        // A fresh document already has a board of its own; left in, it could be returned in place
        // of the one read from the file.
        region->RemoveAllItems();
        EXPECT_EQ(LoadScoreData(stored.Get(), CScoreDlg::FilePath()), S_OK);
        ComPtr<IScore> s;
        stored->GetScore(s.Put());
        return s;
    }
    void SetTotal(int32_t seconds) {
        auto* edit = Control<CTimeEdit>(&Dlg(), CScoreDlg::kTotalTime);
        // Setting the seconds does not go through the keyboard, so the edit is told to report the
        // change itself.
        edit->SetTotalInS(seconds);
        edit->TellParentChanged();
    }
    QString ClockShown() { return Edit(CScoreDlg::kClockText)->text(); }
    // One more wall-clock second, and the tick moved by ms; then the clock's
    // poll has taken it (the text moved or the clock stopped).
    void NextSecond(uint32_t ms = 1000) {
        // Taken before the clocks move, as the wait below looks for a difference from it.
        const QString before = ClockShown();
        // Wraps from 59 to 0 as the second of a wall clock does.
        g_second = (g_second + 1) % 60;
        // The second moves by one whatever ms is, so a larger ms plays an interface thread that
        // was held up: the clock sees one change of second and a longer gap in the tick.
        g_tickMs += ms;
        (void)QTest::qWaitFor([&] { return ClockShown() != before || !Dlg().ClockRunning(); }, 2000);
    }
    // Long enough for several polls of the clock.
    static void SomePolls() { QTest::qWait(5 * CScoreDlg::kClockTimerMs); }
    void TearDown() override {
        // The dialog is closed while the folder and the main window still exist, as closing uses
        // both.
        m_dialog.reset();
        score = nullptr;
        OverlayEditors::TearDown();
    }

    ComPtr<IScoreData> current;
    ComPtr<IScore> score;
    std::unique_ptr<CScoreDlg> m_dialog;
};

TEST_F(ScoreEditor, NewBoardIsLaidOutForTheScreen) {
    AddScreen(1920, 1080);
    Open();
    ASSERT_TRUE(score);
    // The symbol's size depends on the fonts of the machine, so the expected layout is written in
    // terms of w and h.
    const int32_t w = Dlg().SymbolWidth(), h = Dlg().SymbolHeight();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(score->GetIsPicSameAsM(), 1);
    EXPECT_TRUE(Control<QCheckBox>(&Dlg(), CScoreDlg::kMirror)->isChecked());
    EXPECT_EQ(score->GetTimeX(), 1880);
    // The symbol stands in the middle: were it 40 wide, it would start at 940 and end at 980.
    EXPECT_EQ(score->GetScoreX(), (1920 - w) / 2);
    EXPECT_EQ(score->GetScoreY(), 540);
    // The home picture fills the space left of the symbol from below it to the bottom edge: 540 +
    // h plus 540 - h is 1080. With w = h = 40 that is X 0, Y 580, width 940, height 500.
    EXPECT_EQ(
        (SRegionRect{score->GetPicXM(), score->GetPicYM(), score->GetPicWidthM(), score->GetPicXHeightM()}),
        (SRegionRect{0, 540 + h, (1920 - w) / 2, 540 - h}));
    // The same size on the other side: with w = 40 it starts at 980, and 980 + 940 reaches the
    // right edge at 1920.
    EXPECT_EQ(
        (SRegionRect{score->GetPicXG(), score->GetPicYG(), score->GetPicWidthG(), score->GetPicHeightG()}),
        (SRegionRect{(1920 + w) / 2, 540 + h, (1920 - w) / 2, 540 - h}));
    LOGFONTW font;
    // The getter fills the caller's structure and also returns a pointer to it, so the result can
    // be used in one expression.
    EXPECT_EQ(QString::fromUtf16(score->GetLogFontG(&font)->lfFaceName),
              lt::ui::LoadLangString(QStringLiteral("IDS_DEFAULT_FONT")));
    // The guest picture follows the home side: its edits are off.
    EXPECT_FALSE(Edit(CScoreDlg::kGuestPicX)->isEnabled());
    EXPECT_EQ(Edit(CScoreDlg::kScoreX)->text(), QString::number((1920 - w) / 2));
    EXPECT_EQ(ClockShown(), "0:00");
    // The board's region covers the screen and the board starts hidden.
    ComPtr<IRegion> region;
    current->QueryInterface(IID_IRegion, region.PutVoid());
    EXPECT_EQ(region->GetRect(), (SRegionRect{0, 0, 1920, 1080}));
    EXPECT_EQ(score->GetIsShowTime(), 0);
    EXPECT_EQ(score->GetIsShowScore(), 0);
}

TEST_F(ScoreEditor, ScoresStepAndTypedValuesAreStored) {
    AddScreen(1920, 1080);
    Open();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<int32_t(IScore*)> read;
        int32_t expected;
        int shownId;  // the edit that shows the result, 0: none
    };
    // The cases build on each other and have to stay in this order. The home score goes 0, 1, 0 (1
    // - 3 stops at zero), 4; the guest score goes 0, 7, 3, 6.
    const Case cases[] = {
        {"home +1", [&] { Button(CScoreDlg::kHomePlus1)->click(); }, &IScore::GetScoreM, 1,
         CScoreDlg::kHomeScore},
        {"home -3 from 1", [&] { Button(CScoreDlg::kHomeMinus3)->click(); }, &IScore::GetScoreM, 0,
         CScoreDlg::kHomeScore},
        {"home + with its step 4", [&] { Button(CScoreDlg::kHomePlus)->click(); }, &IScore::GetScoreM, 4,
         CScoreDlg::kHomeScore},
        {"guest + with step 7",
         [&] {
             // Changes the plus step alone; the next case still subtracts 4 and gets 7 - 4 = 3.
             Edit(CScoreDlg::kGuestPlusStep)->setText(QStringLiteral("7"));
             Button(CScoreDlg::kGuestPlus)->click();
         },
         &IScore::GetScoreG, 7, CScoreDlg::kGuestScore},
        {"guest - with its step 4", [&] { Button(CScoreDlg::kGuestMinus)->click(); }, &IScore::GetScoreG, 3,
         CScoreDlg::kGuestScore},
        {"guest +3", [&] { Button(CScoreDlg::kGuestPlus3)->click(); }, &IScore::GetScoreG, 6,
         CScoreDlg::kGuestScore},
        {"typed home score", [&] { Type(CScoreDlg::kHomeScore, QStringLiteral("12")); }, &IScore::GetScoreM,
         12, 0},
        {"typed guest picture height", [&] { Type(CScoreDlg::kGuestPicHeight, QStringLiteral("77")); },
         &IScore::GetPicHeightG, 77, 0},
        {"typed clock X", [&] { Type(CScoreDlg::kTimeX, QStringLiteral("33")); }, &IScore::GetTimeX, 33, 0},
        {"typed spacing", [&] { Type(CScoreDlg::kHomeSpacing1, QStringLiteral("14")); },
         &IScore::GetTextDistance1, 14, CScoreDlg::kGuestSpacing1},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(c.read(score.Get()), c.expected) << c.what;
        // The file is read after every case, so each change has to be written at once and not only
        // on closing.
        EXPECT_EQ(c.read(Stored().Get()), c.expected) << c.what << ": in the file";
        // The spacing case names the guest side's edit here: a spacing typed for the home side
        // appears on the guest side too.
        if (c.shownId) {
            EXPECT_EQ(Edit(c.shownId)->text(), QString::number(c.expected)) << c.what;
        }
    }
    // The guest picture's height is its own, not the home side's.
    EXPECT_NE(score->GetPicXHeightM(), 77);
    Type(CScoreDlg::kHomeText1, QStringLiteral("Lions"));
    Type(CScoreDlg::kSymbol, QStringLiteral("-"));
    EXPECT_EQ(Stored()->GetTextM1(), "Lions");
    EXPECT_EQ(Stored()->GetScoreMid(), "-");
}

TEST_F(ScoreEditor, EveryChangeOnScreenPostsAnyParam) {
    AddScreen(1920, 1080);
    Open();
    // The board has to be shown first, because changes to a hidden one are held back.
    Button(CScoreDlg::kShowAll)->click();
    lt::test::CScriptedPrompter prompter;
    const QString picture = Home(QStringLiteral("home.png"));
    // The path is only stored and shown here; the test does not create a picture.
    prompter.ScriptFiles({picture});
    prompter.ScriptColor(LtRgb(10, 20, 30));
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"score +2", [&] { Button(CScoreDlg::kHomePlus2)->click(); }},
        {"guest text", [&] { Type(CScoreDlg::kGuestText2, QStringLiteral("Bears")); }},
        {"score Y", [&] { Type(CScoreDlg::kScoreY, QStringLiteral("500")); }},
        {"count down", [&] { Control<QCheckBox>(&Dlg(), CScoreDlg::kCountDown)->click(); }},
        {"transparent", [&] { Control<QCheckBox>(&Dlg(), CScoreDlg::kTransparent)->click(); }},
        {"show pictures", [&] { Control<QCheckBox>(&Dlg(), CScoreDlg::kShowPictures)->click(); }},
        {"home picture file", [&] { Button(CScoreDlg::kHomeChoose)->click(); }},
        {"background colour", [&] { Button(CScoreDlg::kBackColour)->click(); }},
        {"total time", [&] { SetTotal(600); }},
        {"clock start", [&] { Button(CScoreDlg::kStart)->click(); }},
        {"clock stop", [&] { Button(CScoreDlg::kStop)->click(); }},
        {"clock reset", [&] { Button(CScoreDlg::kReset)->click(); }},
    };
    for (const Case& c : cases) {
        Forget();
        c.act();
        const std::vector<SHeard> got = Heard();
        // One action may send several messages, so the number is left open, but each one has to be
        // the same change message.
        ASSERT_FALSE(got.empty()) << c.what;
        for (const SHeard& h : got)
            EXPECT_EQ(h, (SHeard{kMsgOverlayChanged, 101, QStringLiteral("AnyParam")})) << c.what;
    }
    const ComPtr<IScore> stored = Stored();
    EXPECT_EQ(stored->GetTextG2(), "Bears");
    EXPECT_EQ(stored->GetScoreY(), 500);
    EXPECT_EQ(stored->GetIsCountDown(), 1);
    EXPECT_EQ(stored->GetBackTransparent(), 1);
    // The pictures are shown on a new board, so the click has switched them off.
    EXPECT_EQ(stored->GetIsShowPic(), 0);
    EXPECT_EQ(stored->GetTotalTime(), 600);
    EXPECT_EQ(Edit(CScoreDlg::kHomePicture)->text(), picture);
    ComPtr<IFileSource> source;
    ASSERT_EQ(stored->GetFileSourceM(source.Put()), S_OK);
    EXPECT_EQ(source->GetFilePath(), picture);
    ComPtr<IItem> item;
    score->QueryInterface(IID_IItem, item.PutVoid());
    // The channels 10, 20 and 30 are 0A, 14 and 1E in hex, below a full alpha byte.
    EXPECT_EQ(item->GetBackColor(), 0xFF0A141Eu);
    // The guest side's choice keeps to its own filter.
    ASSERT_EQ(prompter.Requests().size(), 2u);
    EXPECT_EQ(prompter.Requests()[0].file.filter, "(*.bmp;*.png;*.jpg;*.tiff)|*.bmp;*.png;*.jpg;*.tiff||");
}

TEST_F(ScoreEditor, ShowAndHideSetTheFlagsAndTellTheMainWindow) {
    AddScreen(1920, 1080);
    Open();
    struct Case {
        int button;
        int32_t showTime, showScore;
        uint32_t message;
    };
    // Every button sets both flags, not only its own: showing the clock after showing all turns
    // the score off again.
    const Case cases[] = {{CScoreDlg::kShowAll, 1, 1, kMsgShowOverlay},
                          {CScoreDlg::kShowClock, 1, 0, kMsgShowOverlay},
                          {CScoreDlg::kShowScore, 0, 1, kMsgShowOverlay},
                          {CScoreDlg::kHide, 0, 0, kMsgRemoveOverlay}};
    for (const Case& c : cases) {
        Forget();
        Button(c.button)->click();
        EXPECT_EQ(score->GetIsShowTime(), c.showTime) << c.button;
        EXPECT_EQ(score->GetIsShowScore(), c.showScore) << c.button;
        EXPECT_EQ(Heard(), (std::vector<SHeard>{{c.message, 101, {}}})) << c.button;
        // The pressed button stays usable, unlike the notice's play button while it plays.
        EXPECT_TRUE(Button(c.button)->isEnabled());
    }
}

TEST_F(ScoreEditor, ChangeWhileHiddenIsDeliveredOnceShown) {
    AddScreen(1920, 1080);
    Open();
    Button(CScoreDlg::kHide)->click();
    Forget();
    Type(CScoreDlg::kHomeText2, QStringLiteral("Home team"));
    EXPECT_EQ(Stored()->GetTextM2(), "Home team");
    // The file already has the text; what waits is the message to the main window.
    EXPECT_TRUE(Dlg().ChangePending());
    // Longer than one timer period, so the timer has had its chance to send and the change has to
    // stay pending.
    QTest::qWait(CScoreDlg::kChangeTimerMs + 200);
    EXPECT_TRUE(Heard().empty()) << "nothing while the board is hidden";

    Button(CScoreDlg::kShowAll)->click();
    // Showing sends its own message first; the held change is not part of it and comes with the
    // timer.
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgShowOverlay, 101, {}}}));
    Forget();
    // Each try runs the event queue through Heard(). The limit leaves room for two timer periods.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Heard().empty(); }, 2 * CScoreDlg::kChangeTimerMs + 500));
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgOverlayChanged, 101, QStringLiteral("AnyParam")}}));
    EXPECT_FALSE(Dlg().ChangePending());
}

TEST_F(ScoreEditor, ClosingHidesAndReopeningShowsTheLastBoard) {
    AddScreen(1920, 1080);
    Open();
    Button(CScoreDlg::kShowAll)->click();
    Button(CScoreDlg::kHomePlus3)->click();
    Button(CScoreDlg::kGuestPlus1)->click();
    Type(CScoreDlg::kGuestText1, QStringLiteral("Visitors"));
    Type(CScoreDlg::kScoreX, QStringLiteral("700"));
    Button(CScoreDlg::kHide)->click();
    Type(CScoreDlg::kHomeText1, QStringLiteral("Hosts"));
    // Typed after hiding, so the change is still held back when the dialog closes.
    ASSERT_TRUE(Dlg().ChangePending());
    Forget();
    Close();
    EXPECT_FALSE(current);
    // Closing sends the remove message alone: the held change is written to the file but not
    // announced.
    EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgRemoveOverlay, 101, {}}}));
    EXPECT_EQ(Stored()->GetTextM1(), "Hosts");

    Open();
    EXPECT_EQ(Edit(CScoreDlg::kHomeScore)->text(), "3");
    EXPECT_EQ(Edit(CScoreDlg::kGuestScore)->text(), "1");
    EXPECT_EQ(Edit(CScoreDlg::kGuestText1)->text(), "Visitors");
    EXPECT_EQ(Edit(CScoreDlg::kHomeText1)->text(), "Hosts");
    // A stored board is not laid out anew.
    EXPECT_EQ(score->GetScoreX(), 700);
    EXPECT_EQ(score->GetIsShowTime(), 0);
    EXPECT_EQ(score->GetIsShowScore(), 0);
}

TEST_F(ScoreEditor, MirroringKeepsTheGuestPictureReflected) {
    AddScreen(1920, 1080);
    Open();
    const int32_t w = Dlg().SymbolWidth();
    // The line the guest picture is mirrored about is the middle of the symbol: with w = 40 it is
    // 940 + 20 = 960.
    const int32_t scoreX = score->GetScoreX(), c = scoreX + w / 2;
    // A home X right of the centre line is taken back.
    const int32_t homeX = score->GetPicXM();
    Type(CScoreDlg::kHomePicX, QString::number(c + 5));
    EXPECT_EQ(score->GetPicXM(), homeX);
    // The edit is set back too, so it does not go on showing a value the board refused.
    EXPECT_EQ(Edit(CScoreDlg::kHomePicX)->text(), QString::number(homeX));
    // A narrower home picture: the guest follows, reflected about the line.
    Type(CScoreDlg::kHomePicWidth, QStringLiteral("300"));
    Type(CScoreDlg::kHomePicY, QStringLiteral("100"));
    EXPECT_EQ(score->GetPicWidthM(), 300);
    // Reflecting about c turns the home picture's right edge into the guest's left one. With c =
    // 960, homeX = 0 and width 300, the guest starts at 1920 - 300 - 0 = 1620 and ends at 1920.
    EXPECT_EQ(score->GetPicXG(), 2 * c - 300 - homeX);
    // Y and the width are copied as they are; only X is reflected.
    EXPECT_EQ(score->GetPicYG(), 100);
    EXPECT_EQ(score->GetPicWidthG(), 300);
    EXPECT_EQ(Edit(CScoreDlg::kGuestPicX)->text(), QString::number(2 * c - 300 - homeX));

    // Off, the guest edits are the guest's own; on again over the score,
    // the home picture goes below and left of it first.
    auto* mirror = Control<QCheckBox>(&Dlg(), CScoreDlg::kMirror);
    mirror->click();
    EXPECT_EQ(score->GetIsPicSameAsM(), 0);
    EXPECT_TRUE(Edit(CScoreDlg::kGuestPicX)->isEnabled());
    // 50 wider than the space left of the score, which is accepted while mirroring is off.
    Type(CScoreDlg::kHomePicWidth, QString::number(scoreX + 50));
    EXPECT_EQ(score->GetPicWidthM(), scoreX + 50);
    mirror->click();
    EXPECT_FALSE(Edit(CScoreDlg::kGuestPicX)->isEnabled());
    // The picture starts 20 below the score's Y, 540 + 20 = 560, reaches the bottom with 1080 -
    // 560 = 520, and stops 10 short of the symbol.
    EXPECT_EQ(
        (SRegionRect{score->GetPicXM(), score->GetPicYM(), score->GetPicWidthM(), score->GetPicXHeightM()}),
        (SRegionRect{0, 560, scoreX - 10, 520}));
    // With w = 40 the home width is 930 and the guest starts at 1920 - 930 = 990, again 10 away
    // from the symbol, whose right edge is at 980.
    EXPECT_EQ(score->GetPicXG(), 2 * c - (scoreX - 10));
    EXPECT_EQ(Stored()->GetIsPicSameAsM(), 1);
}

TEST_F(ScoreEditor, FontPanesStoreTheirSidesFontAndColour) {
    AddScreen(1920, 1080);
    Open();
    // Shows the board, so that the font changes below are announced at once.
    Button(CScoreDlg::kShowScore)->click();
    // The clock's, the home side's and the guest side's panes, in that order.
    QList<CCustomFont*> panes;
    for (QWidget* w : Dlg().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* pane = dynamic_cast<CCustomFont*>(w)) panes << pane;
    // The panes are told apart by their order among the dialog's children, so a pane added or
    // moved there changes what the indexes below mean.
    ASSERT_EQ(panes.size(), 3);
    struct Case {
        int pane;
        uint32_t message;
        // Member pointers, so one loop can read each side's own font and colour.
        LOGFONTW* (IScore::*font)(LOGFONTW*);
        uint32_t (IScore::*colour)();
    };
    const Case cases[] = {{0, lt::kMsgFontChanged, &IScore::GetLogFontTime, &IScore::GetTimeColor},
                          {1, CScoreDlg::kMsgHomeFont, &IScore::GetLogFontM, &IScore::GetScoreColorM},
                          {2, CScoreDlg::kMsgGuestFont, &IScore::GetLogFontG, &IScore::GetScoreColorG}};
    for (const Case& c : cases) {
        CCustomFont* pane = panes[c.pane];
        EXPECT_EQ(pane->m_bShowBackColor, 0);
        // The pane's state is set directly, and the message below then tells the dialog to read
        // it, with the pane itself as the last parameter.
        pane->m_bBold = 1;
        // The blue part is the pane's number, so a colour stored for the wrong side would show.
        pane->m_clrText = LtRgb(200, 0, c.pane);
        Forget();
        MessageBus::Send(&Dlg(), c.message, CCustomFont::kBold, reinterpret_cast<intptr_t>(pane));
        LOGFONTW font;
        // Bold is stored as weight 700, the usual LOGFONT value.
        EXPECT_EQ((Stored().Get()->*c.font)(&font)->lfWeight, 700) << c.message;
        EXPECT_EQ((score.Get()->*c.colour)(), 0xFFC80000u | uint32_t(c.pane)) << c.message;
        EXPECT_EQ(Heard(), (std::vector<SHeard>{{kMsgOverlayChanged, 101, QStringLiteral("AnyParam")}}))
            << c.message;
    }
    // The home font measures the symbol: an italic one leans out by 0.3 of
    // its height.
    const int32_t upright = Dlg().SymbolWidth();
    // The pane is already bold from the loop, so the slant is the only thing that differs from the
    // upright width.
    panes[1]->m_bItalic = 1;
    MessageBus::Send(&Dlg(), CScoreDlg::kMsgHomeFont, CCustomFont::kItalic,
                     reinterpret_cast<intptr_t>(panes[1]));
    LOGFONTW home;
    score->GetLogFontM(&home);
    EXPECT_EQ(home.lfItalic, 1);
    // lfHeight may be negative, hence the absolute value. A height of 40 asks for at least 40 x 3
    // / 10 - 1 = 11 more; the 1 allows for rounding.
    EXPECT_GE(Dlg().SymbolWidth(), upright + std::abs(home.lfHeight) * 3 / 10 - 1);
}

TEST_F(ScoreEditor, ClockCountsDownRealSecondsAndStopsAtTheEnd) {
    AddScreen(1920, 1080);
    Open();
    SetTotal(90);
    // Counting down shows the total less the time passed, so a clock not yet started shows the
    // full 90 seconds.
    Control<QCheckBox>(&Dlg(), CScoreDlg::kCountDown)->click();
    EXPECT_EQ(ClockShown(), "1:30");
    Button(CScoreDlg::kStart)->click();
    EXPECT_EQ(score->GetIsClockRunning(), 1);
    // Several polls run while the driven second stands still, and none of them may count.
    SomePolls();
    EXPECT_EQ(ClockShown(), "1:30") << "the starting second has not passed";
    NextSecond();
    EXPECT_EQ(ClockShown(), "1:29");
    // Polls within the same second add nothing.
    g_tickMs += 400;
    SomePolls();
    EXPECT_EQ(ClockShown(), "1:29");
    // Held up for 3 s: the seconds missed are added at once.
    NextSecond(3000);
    // Since the last counted second the tick has moved by 400 + 3000 = 3400 ms, of which three
    // whole seconds count: 1:29 becomes 1:26.
    EXPECT_EQ(ClockShown(), "1:26");
    while (score->GetPassedTime() < 90 && Dlg().ClockRunning()) NextSecond();
    // The loop took the passed time from 4 to 90 seconds. The display is at its end, but the clock
    // itself still runs.
    EXPECT_EQ(ClockShown(), "0:00");
    EXPECT_TRUE(Dlg().ClockRunning());
    NextSecond();
    EXPECT_FALSE(Dlg().ClockRunning()) << "the 91st second stops the clock";
    EXPECT_EQ(score->GetIsClockRunning(), 0);
    // The second that stops the clock is not counted, so the passed time stays at the total.
    EXPECT_EQ(score->GetPassedTime(), 90);
    EXPECT_EQ(ClockShown(), "0:00");

    // At the full time counting down the up arrow changes nothing; a step
    // down from it does.
    Button(CScoreDlg::kReset)->click();
    EXPECT_EQ(ClockShown(), "1:30");
    auto arrows = Control<QWidget>(&Dlg(), CScoreDlg::kClockArrows)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The arrows are told apart by their direction, not by their order among the children.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    up->click();
    EXPECT_EQ(ClockShown(), "1:30");
    // Counting down, up would take from the passed time, which is already 0 and must not go below
    // it.
    EXPECT_EQ(score->GetPassedTime(), 0);
    down->click();
    EXPECT_EQ(ClockShown(), "1:29");
    // Down adds a second to the passed time: 90 - 1 = 89 is shown as 1:29.
    EXPECT_EQ(score->GetPassedTime(), 1);
}

TEST_F(ScoreEditor, ClockCountsUpToTheTotalAndNeverShowsNegative) {
    AddScreen(1920, 1080);
    Open();
    // 5400 seconds are 90 minutes; the display counts minutes past 59 and shows no hours.
    SetTotal(5400);
    Button(CScoreDlg::kStart)->click();
    SomePolls();
    // The interface thread held up for the whole match.
    NextSecond(5400 * 1000);
    EXPECT_EQ(ClockShown(), "90:00");
    // A single poll adds the whole gap of 5400000 ms at once.
    EXPECT_EQ(score->GetPassedTime(), 5400);
    // As when counting down, reaching the total does not stop the clock; the next second does,
    // without being added.
    EXPECT_TRUE(Dlg().ClockRunning());
    NextSecond();
    EXPECT_FALSE(Dlg().ClockRunning());
    EXPECT_EQ(ClockShown(), "90:00");

    // Counting down with the total lowered under the elapsed time.
    Control<QCheckBox>(&Dlg(), CScoreDlg::kCountDown)->click();
    SetTotal(30);
    // 30 - 5400 would be negative, so the display stays at zero.
    EXPECT_EQ(ClockShown(), "0:00");
}

}  // namespace
}  // namespace lt::editor
