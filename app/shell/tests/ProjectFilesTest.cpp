// The main window's project files on the real window, offscreen, with the
// prompter answering its file dialogs: the screens following an opened
// project, a file that does not load, the recovery file, New, Save, Save As,
// Open template, the save question and the title.
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cmath>

#include "MainDialog.h"
#include "MainWindowFixture.h"
#include "RecentFiles.h"
#include "ShellTestEnv.h"
#include "itempaint/ItemPaint.h"
#include "lt/quuid.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/ui/CommandTable.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4common/Zk4ConfigEntries.h"

namespace lt::shell::test {
namespace {

using lt::screentools::AutoBackupCountdown;
using lt::screentools::GetAutoBackupPath;

// Builds small project files in the test's home folder, opens, saves or closes them in a real main
// window, and reads the result back from the window, the screen config, the recent-file list and
// the messages it put up. Tests first prepare files and config, then make the window with Open(),
// since some of them depend on what the window finds when it is made. File dialogs take their
// answers from the prompter and message boxes theirs from answer, so both must be set before the
// action that asks. The recent-file list and the backup countdown live outside the fixture and are
// set up afresh for each test.
class ProjectFiles : public MainWindowTest {
protected:
    // The window is not made here, so that a test can still write a recent-file list or add a
    // player to the config before it calls Open().
    void SetUp() override {
        ShellTest::SetUp();
        InitMruList();
        lt::screentools::InitAutoBackup(5);
        InitConfig();
        // The same 5 as the countdown above. The recovery test relies on it to tell a restarted
        // countdown (5) from one that has ticked once (4).
        m_config.SetBackupInterval(5);
        // One screen of 64 x 32. A project with a single 64 x 32 program therefore matches it, and
        // opening one changes neither the count nor the size of the screens.
        Screens({QRect(0, 0, 64, 32)});
    }
    void TearDown() override {
        // The window goes first, while the config and the list it works with still exist.
        m_main.reset();
        InitMruList();
        MainWindowTest::TearDown();
    }
    // A project file of programs of these sizes.
    QString Project(const QString& name, const QList<QSize>& sizes) {
        ComPtr<IProject> project;
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // function that returns a QString.
        EXPECT_EQ(Prj_CreateProject(project.Put()), S_OK);
        // The list may be empty, which gives a file without programs, and a size may be zero,
        // which gives an empty program. The load failures below are made this way.
        for (const QSize& s : sizes) {
            ComPtr<IProgram> program;
            EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
            program->SetWidth(s.width());
            program->SetHeight(s.height());
            project->AddProgram(program.Get());
        }
        const QString path = Home(name);
        EXPECT_EQ(SaveProject(project.Get(), path, 0), S_OK);
        return path;
    }
    // Sets the modified state by message alone; no item is edited, so the project's content stays
    // the same.
    void Modify() { lt::MessageBus::Send(m_main.get(), 1266, 0, 0); }
    // The bare title. The window adds " - name" for a file and " *" for unsaved changes.
    QString Title() const { return LoadLangString(QStringLiteral("IDS_TITLE")); }

    // Each ScriptFiles() call supplies the answer for a file dialog, and each dialog is kept in
    // Requests(). A dialog with no scripted answer counts as cancelled.
    lt::test::CScriptedPrompter prompter;
};

TEST_F(ProjectFiles, TheScreensFollowTheOpenedProjectsPrograms) {
    Open();
    const QString two = Project(QStringLiteral("two.tdn"), {QSize(64, 32), QSize(128, 48)});
    // Drops what making the window recorded, so that the first two calls checked below belong to
    // the opening.
    calls.clear();
    // The second argument decides whether the path joins the recent files, the third whether a
    // change of the screens is told.
    ASSERT_EQ(m_main->OpenProject(two, true, true), S_OK);
    EXPECT_EQ(shown, QStringList{"LedZk4_MainDlg2_SrnCntChange"});
    ASSERT_EQ(m_config.GetScreenCount(), 2);
    EXPECT_EQ(Stored(0), QRect(0, 0, 64, 32));
    // The second screen is new: it takes its program's size, 128 x 48, and is placed at 15, 15.
    EXPECT_EQ(Stored(1), QRect(15, 15, 128, 48));
    EXPECT_EQ(m_main->ScreenWndCount(), 2);
    EXPECT_EQ(m_main->ProjectPath(), two);
    EXPECT_EQ(m_main->Project()->GetName(), u"two.tdn");
    EXPECT_EQ(GetMruEntry(0), two);
    EXPECT_FALSE(m_main->IsModified());
    // Nothing played: only the sender stops before the project goes to the
    // render manager.
    EXPECT_EQ(calls.mid(0, 2), (QStringList{"stopSender", "render"}));

    // The same count in other sizes: the cascade and the other message.
    shown.clear();
    // Screen 0 already has its program's 64 x 32 and keeps its place at 300, 200. Screen 1 is 100
    // x 100 against a program of 96 x 96, so it is resized and also moves from 500, 400 to 15, 15.
    Screens({QRect(300, 200, 64, 32), QRect(500, 400, 100, 100)});
    const QString other = Project(QStringLiteral("other.tdn"), {QSize(64, 32), QSize(96, 96)});
    ASSERT_EQ(m_main->OpenProject(other, false, true), S_OK);
    EXPECT_EQ(shown, QStringList{"LedZk4_MainDlg2_SrnRegionChange"});
    EXPECT_EQ(Stored(0), QRect(300, 200, 64, 32)) << "a screen of the program's size stays";
    EXPECT_EQ(Stored(1), QRect(15, 15, 96, 96));
    EXPECT_EQ(GetMruEntry(0), two) << "not added";

    // Matching programs move nothing and say nothing; quiet says nothing.
    shown.clear();
    ASSERT_EQ(m_main->OpenProject(other, true, true), S_OK);
    EXPECT_TRUE(shown.isEmpty());
    // The screens do change here, from 96 x 96 back to 128 x 48 for the second one, so the silence
    // comes from the third argument alone.
    EXPECT_EQ(m_main->OpenProject(two, true, false), S_OK);
    EXPECT_TRUE(shown.isEmpty());
    // The list was {two}; opening other with true put it in front, and opening two again moved
    // that entry back to the front without a duplicate.
    EXPECT_EQ(MruEntries(), (QStringList{two, other}));
}

TEST_F(ProjectFiles, AFileThatDoesNotLoadLeavesOneEmptyProgramPerScreen) {
    Open();
    // Gives the window a path and a recent entry first, so that the first failure has something to
    // clear.
    ASSERT_EQ(m_main->OpenProject(Project(QStringLiteral("p.tdn"), {QSize(64, 32)}), true, true), S_OK);
    WriteFile(QStringLiteral("broken.tdn"), "<Programs><Program>");
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"broken", Home(QStringLiteral("broken.tdn"))},
                 {"missing", Home(QStringLiteral("missing.tdn"))},
                 {"no program", Project(QStringLiteral("empty.tdn"), {})},
                 {"an empty program", Project(QStringLiteral("zero.tdn"), {QSize(64, 32), QSize(0, 32)})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // Any failing HRESULT is negative; the test does not fix which one each case gives.
        EXPECT_LT(m_main->OpenProject(c.path, true, true), 0);
        EXPECT_TRUE(shown.isEmpty()) << "the caller tells";
        EXPECT_TRUE(m_main->ProjectPath().isEmpty());
        EXPECT_EQ(m_main->Project()->GetProgramCount(), 1);
        // A program count of 1 and IsEmpty() go together: the program made for the screen has no
        // content.
        EXPECT_EQ(m_main->Project()->IsEmpty(), 1);
        // The last case has two programs, one of them of zero width. A count still at 1 shows that
        // the file is refused as a whole, before the screens follow it.
        EXPECT_EQ(m_config.GetScreenCount(), 1);
        EXPECT_EQ(m_main->ScreenWndCount(), 1);
        // The path stays out of the list although the call asked for it to be added.
        EXPECT_EQ(FindInMruList(c.path), -1);
    }
    // Chosen in the Open dialog, it is said.
    shown.clear();
    // OpenProject() itself stayed silent above; the message comes from the Open command that
    // called it.
    prompter.ScriptFiles({Home(QStringLiteral("broken.tdn"))});
    m_main->Tables().commands.Dispatch(32882);
    EXPECT_EQ(shown, QStringList{"IDS_CAN_NOT_OPEN_FILES"});
}

TEST_F(ProjectFiles, TheRecoveryFileKeepsItselfAndItsCountdown) {
    Open();
    const QString recovery = GetAutoBackupPath();
    // The folder has to exist first, as a save into a missing folder fails.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(recovery).absolutePath()));
    ASSERT_EQ(SaveProject(m_main->Project(), recovery, 0), S_OK);
    // Starts the countdown at 5, and the single tick takes it to 4, a value that neither a restart
    // nor an idle countdown would show.
    lt::screentools::BackupOnModified(5);
    lt::screentools::AutoBackupTick(nullptr, 5);
    ASSERT_EQ(AutoBackupCountdown(), 4);

    // Opening the recovery file must not delete the only copy of the recovered work, nor restart
    // the countdown.
    ASSERT_EQ(m_main->OpenProject(recovery, false, true), S_OK);
    EXPECT_TRUE(QFileInfo::exists(recovery));
    EXPECT_EQ(AutoBackupCountdown(), 4);

    // Any other project makes the recovery file obsolete: it is deleted and the countdown goes
    // from 4 back to 5.
    ASSERT_EQ(m_main->OpenProject(Project(QStringLiteral("p.tdn"), {QSize(64, 32)}), true, true), S_OK);
    EXPECT_FALSE(QFileInfo::exists(recovery));
    EXPECT_EQ(AutoBackupCountdown(), 5);
}

TEST_F(ProjectFiles, SaveWritesOnlyWhatChangedAndSaveAsNamesTheProject) {
    Open();
    const QString path = Project(QStringLiteral("show.tdn"), {QSize(64, 32)});
    ASSERT_EQ(m_main->OpenProject(path, true, false), S_OK);
    // With the file gone, its reappearance is the proof of a write; no time stamps need comparing.
    QFile::remove(path);
    m_main->FileSave();
    EXPECT_FALSE(QFileInfo::exists(path)) << "a named, unmodified project writes nothing";
    EXPECT_TRUE(prompter.Requests().empty());

    Modify();
    // The Save command on a modified project with a path writes to that path and opens no dialog.
    m_main->Tables().commands.Dispatch(32881);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(m_main->IsModified());

    const QString copy = Home(QStringLiteral("copy.tdn"));
    prompter.ScriptFiles({copy});
    // Starts the countdown, so that the idle value checked at the end can only come from the save.
    lt::screentools::BackupOnModified(5);
    m_main->Tables().commands.Dispatch(33220);
    ASSERT_EQ(prompter.Requests().size(), 1u);
    const FileRequest asked = prompter.Requests()[0].file;
    EXPECT_EQ(asked.mode, FileRequest::kSave);
    EXPECT_EQ(asked.defaultExtension, u"tdn");
    // The dialog proposes "new" even though the open project is called show.tdn.
    EXPECT_EQ(asked.name, u"new");
    EXPECT_EQ(asked.filter, u"tdn Files (*.tdn)|*.tdn|All Files (*)|*||");
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(m_main->ProjectPath(), copy);
    // Save As names the project without the extension, whereas opening a file keeps it, as in
    // "two.tdn" above.
    EXPECT_EQ(m_main->Project()->GetName(), u"copy");
    EXPECT_EQ(MruEntries(), (QStringList{copy, path}));
    EXPECT_EQ(AutoBackupCountdown(), lt::screentools::kBackupIdle);

    // Cancelled: nothing changes.
    m_main->FileSaveAs();
    // The one scripted answer was used up by the first Save As, so this dialog came back without a
    // name.
    EXPECT_EQ(m_main->ProjectPath(), copy);
}

TEST_F(ProjectFiles, AfterATemplateTheNextSaveAsksForAName) {
    Open();
    const QString templ = Project(QStringLiteral("layout.tdnt"), {QSize(64, 32)});
    // Read before the template is opened, to show at the end that saving left its bytes alone.
    const QByteArray templBytes = ReadFile(QStringLiteral("layout.tdnt"));
    prompter.ScriptFiles({templ});
    m_main->Tables().commands.Dispatch(33181);
    ASSERT_EQ(prompter.Requests().size(), 1u);
    EXPECT_EQ(prompter.Requests()[0].file.mode, FileRequest::kOpen);
    EXPECT_EQ(prompter.Requests()[0].file.filter, u"template Files (*.tdnt)|*.tdnt|All Files (*)|*||");
    // The empty path is what protects the template: the next Save has no file to write to and must
    // ask.
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    EXPECT_FALSE(m_main->IsModified());
    EXPECT_TRUE(MruEntries().isEmpty()) << "a template is not a recent file";

    const QString named = Home(QStringLiteral("named.tdn"));
    prompter.ScriptFiles({named});
    // The project is unmodified, yet this save is not skipped as it was for a named project,
    // because there is no path.
    m_main->FileSave();
    ASSERT_EQ(prompter.Requests().size(), 2u);
    EXPECT_EQ(prompter.Requests()[1].file.mode, FileRequest::kSave);
    EXPECT_TRUE(QFileInfo::exists(named));
    EXPECT_EQ(ReadFile(QStringLiteral("layout.tdnt")), templBytes);
    EXPECT_EQ(m_main->ProjectPath(), named);
}

TEST_F(ProjectFiles, TheSaveQuestionDecidesWhetherTheCallerGoesOn) {
    Open();
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        QStringList file;  // the save dialog's answer
        bool goesOn;
        bool stillModified;
    } cases[] = {
        {"yes, saved", QMessageBox::Yes, {Home(QStringLiteral("saved.tdn"))}, true, false},
        {"yes, the save fails", QMessageBox::Yes, {Home(QStringLiteral("no/such/folder.tdn"))}, false, true},
        {"yes, the name cancelled", QMessageBox::Yes, {}, false, true},
        {"no", QMessageBox::No, {}, true, true},
        {"cancel", QMessageBox::Cancel, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a project without a path. If saved.tdn from the first case were still
        // the path, the next Yes would save there without opening the dialog.
        m_main->FileNew();
        Modify();
        answer = c.answer;
        if (!c.file.isEmpty()) prompter.ScriptFiles(c.file);
        shown.clear();
        // The result tells the caller whether to go on, not whether anything was saved: No returns
        // true and leaves the project modified.
        EXPECT_EQ(m_main->AskSaveIfModified(), c.goesOn);
        EXPECT_EQ(shown, QStringList{"IDS_NEEDSAVE"});
        EXPECT_EQ(m_main->IsModified(), c.stillModified);
        // The project may still be modified here, and FileNew() of the next round would ask about
        // it. With Cancel left as the answer it would change nothing.
        answer = QMessageBox::No;
    }
    // Unmodified: no question.
    m_main->FileNew();
    shown.clear();
    EXPECT_TRUE(m_main->AskSaveIfModified());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ProjectFiles, ANewScreenCountSavesAModifiedProjectFirst) {
    Open();
    Modify();
    answer = QMessageBox::Yes;
    // Yes on an unnamed project asks for a name; no name, no change.
    EXPECT_EQ(m_main->SetScreenCount(2), E_FAIL);
    EXPECT_EQ(m_config.GetScreenCount(), 1);
    EXPECT_TRUE(m_main->IsModified());
    const QString saved = Home(QStringLiteral("saved.tdn"));
    prompter.ScriptFiles({saved});
    EXPECT_EQ(m_main->SetScreenCount(2), S_OK);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(m_config.GetScreenCount(), 2);
}

TEST_F(ProjectFiles, NewOnAModifiedProjectWithCancelChangesNothing) {
    Open();
    // Two programs, so that the count of 2 checked after the Cancel cannot be mistaken for that of
    // a new project.
    const QString path = Project(QStringLiteral("show.tdn"), {QSize(64, 32), QSize(32, 32)});
    ASSERT_EQ(m_main->OpenProject(path, true, false), S_OK);
    Modify();
    answer = QMessageBox::Cancel;
    m_main->Tables().commands.Dispatch(33172);
    EXPECT_EQ(m_main->ProjectPath(), path);
    EXPECT_TRUE(m_main->IsModified());
    EXPECT_EQ(m_main->Project()->GetProgramCount(), 2);

    answer = QMessageBox::No;
    m_main->FileNew();
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    EXPECT_FALSE(m_main->IsModified());
    EXPECT_EQ(m_main->Project()->IsEmpty(), 1);
}

TEST_F(ProjectFiles, TheTitleNamesTheFileAndItsState) {
    Open();
    m_main->UpdateTitle();
    EXPECT_EQ(m_main->windowTitle(), Title());
    Modify();
    m_main->UpdateTitle();
    // A project without a file shows as "new" once it is modified; unmodified it adds nothing to
    // the title.
    EXPECT_EQ(m_main->windowTitle(), Title() + QStringLiteral(" - new *"));
    answer = QMessageBox::No;
    ASSERT_EQ(m_main->OpenProject(Project(QStringLiteral("show.tdn"), {QSize(64, 32)}), true, false), S_OK);
    // Opening refreshes the title itself, so no UpdateTitle() comes before this check, unlike
    // after Modify().
    EXPECT_EQ(m_main->windowTitle(), Title() + QStringLiteral(" - show.tdn"));
    Modify();
    m_main->UpdateTitle();
    EXPECT_EQ(m_main->windowTitle(), Title() + QStringLiteral(" - show.tdn *"));
}

TEST_F(ProjectFiles, ARecentEntryWhoseFileWentIsDroppedAndNothingOpens) {
    Open();
    const QString kept = Project(QStringLiteral("kept.tdn"), {QSize(64, 32)});
    const QString gone = Project(QStringLiteral("gone.tdn"), {QSize(64, 32)});
    ASSERT_EQ(m_main->OpenProject(kept, true, false), S_OK);
    ASSERT_EQ(m_main->OpenProject(gone, true, false), S_OK);
    // Leaves no path, so that a project opened by the commands below would show.
    m_main->FileNew();
    QFile::remove(gone);
    // The File menu's entries arrive as commands.
    lt::ui::CommandTable& commands = m_main->Tables().commands;
    // Recent entries have the ids from 33202 up, so 33202 is entry 0. The list is {gone, kept}:
    // this picks gone, whose file is missing, and kept moves up to entry 0, where the same id
    // finds it afterwards.
    commands.Dispatch(33202);
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    EXPECT_EQ(MruEntries(), QStringList{kept});
    commands.Dispatch(33205);  // no such entry
    commands.Dispatch(33202);
    EXPECT_EQ(m_main->ProjectPath(), kept);

    // The File menu's recent submenu, rebuilt as the menu opens.
    ASSERT_EQ(m_main->OpenProject(Project(QStringLiteral("b.tdn"), {QSize(64, 32)}), true, false), S_OK);
    ASSERT_EQ(m_main->OpenProject(Project(QStringLiteral("c.tdn"), {QSize(64, 32)}), true, false), S_OK);
    // The menu is filled when it opens, and it is never shown here, so the update is called by
    // hand. The list is now c, b, kept.
    m_main->UpdateMenu(0);
    QMenu* file = m_main->MenuBar()->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    // Found by position: an item added to the File menu above the submenu shifts this index.
    QMenu* recent = file->actions()[11]->menu();
    ASSERT_NE(recent, nullptr);
    QList<int> ids;
    for (QAction* a : recent->actions()) ids << a->data().toInt();
    // Three entries take 33202 to 33204, the id 33205 of a fourth entry is left out, and 33206
    // clears the list.
    EXPECT_EQ(ids, (QList<int>{33202, 33203, 33204, 33206}));
    EXPECT_EQ(recent->actions()[0]->text(), Home(QStringLiteral("c.tdn")));
    // The screen window's menu lists them too; its entries are the main window's.
    ASSERT_GT(m_main->ScreenWndCount(), 0);
    output::CScreenWnd* wnd = m_main->ScreenWnd(0);
    std::unique_ptr<QMenu> context = wnd->BuildContextMenu(QPoint(0, 0), false);
    QMenu* screenRecent = context->actions()[0]->menu();
    ASSERT_NE(screenRecent, nullptr);
    ids.clear();
    for (QAction* a : screenRecent->actions()) ids << a->data().toInt();
    EXPECT_EQ(ids, (QList<int>{33202, 33203, 33204, 33206}));
    EXPECT_FALSE(wnd->OnCommand(33203)) << "sent on to the main window";
    commands.Dispatch(33206);
    EXPECT_TRUE(MruEntries().isEmpty());
}

TEST_F(ProjectFiles, AtStartTheCommandLineOrTheFirstRecentFileOpens) {
    const QString show = Project(QStringLiteral("show.tdn"), {QSize(64, 32)});
    // Written before the window is made, which is when the list is read.
    WriteFile(QStringLiteral("MruFile.ini"), "[Mru File]\nFileNum=1\n1=" + show.toUtf8() + "\n");
    m_config.SetIsStartAutoPlay(1);
    Open();
    EXPECT_TRUE(m_main->ProjectPath().isEmpty()) << "posted: the window is made first";
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_main->ProjectPath() == show; }, 5000));
    // The old window must go before a new one is made: assigning a new one to m_main would
    // construct it while the old one still existed.
    m_main.reset();

    // The command line's file joins the recent files; with "-s" its
    // messages stay unshown, without they wait until the window is made.
    const QString two = Project(QStringLiteral("two.tdn"), {QSize(64, 32), QSize(32, 32)});
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        // Back to one screen in both rounds. The first round leaves two, and then the second would
        // find its screens matching and have nothing to tell.
        Screens({QRect(0, 0, 64, 32)});
        shown.clear();
        MainDialogOptions options;
        options.file = two;
        options.noMessageBoxes = quiet;
        m_main = std::make_unique<CMainDialog>(m_config, options);
        // The command line's file is open as soon as the constructor returns, unlike the recent
        // file, which needed the event loop.
        EXPECT_EQ(m_main->ProjectPath(), two);
        EXPECT_EQ(GetMruEntry(0), two);
        EXPECT_TRUE(shown.isEmpty());
        // Runs the event loop so that a waiting message can arrive; in the quiet round it shows
        // that none comes late.
        QTest::qWait(50);
        EXPECT_EQ(shown, quiet ? QStringList() : QStringList{"LedZk4_MainDlg2_SrnCntChange"});
        m_main.reset();
    }
}

TEST_F(ProjectFiles, ScrollingTextsOfAnotherFramePeriodGetNewDurations) {
    Open();
    const float period = lt::output::PlaybackValues().framePeriodMs.load();
    // A scrolling text and a still one, saved for another frame period.
    auto write = [&](const QString& name, float frameTime) {
        ComPtr<IProject> project;
        Prj_CreateProject(project.Put());
        // The frame period is saved with the project, and opening compares it with the one in use.
        project->SetFrameTime(frameTime);
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetWidth(64);
        program->SetHeight(32);
        ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        ComPtr<IRegion> region;
        Prj_CreateRegion(region.Put());
        region->SetRect(0, 0, 64, 16);
        // The order matters: item 0 scrolls and item 1 stands still, and the checks below pick
        // them by index.
        for (int scroll : {1, 0}) {
            ComPtr<IItem> item;
            Prj_CreateItem(item.Put(), ITEM_SINGLELINETEXT);
            auto text = item.As<ISingleLineText>();
            text->SetText(QStringLiteral("Scrolling along the wall"));
            text->SetIsScroll(scroll);
            text->SetSpeed(2);
            // A time not worked out from the text, so that a recalculated duration stands out.
            item->SetDuration(1234);
            region->AddItem(item.Get());
        }
        page->AddRegion(region.Get(), 1);
        program->AddPage(page.Get());
        project->AddProgram(program.Get());
        const QString path = Home(name);
        EXPECT_EQ(SaveProject(project.Get(), path, 0), S_OK);
        return path;
    };
    // The two items of a project, or as a bare load of path gives them.
    auto items = [&](IProject* project) {
        ComPtr<IProgram> program;
        ComPtr<IPage> page;
        ComPtr<IRegion> region;
        project->GetProgram(program.Put(), 0);
        program->GetPage(page.Put(), 0);
        page->GetRegion(region.Put(), 0);
        std::vector<ComPtr<IItem>> out(2);
        region->GetItem(out[0].Put(), 0);
        region->GetItem(out[1].Put(), 1);
        // The pointers keep the items alive by themselves; stored() depends on this, since its
        // project is released when it returns.
        return out;
    };
    auto stored = [&](const QString& path) {
        ComPtr<IProject> bare;
        Prj_CreateProject(bare.Put());
        // Loads without the window, so the durations are those in the file.
        EXPECT_EQ(LoadProject(bare.Get(), path), S_OK);
        return items(bare.Get());
    };

    // 5 ms away from the period in use, enough to make the stored time of a scrolling text wrong.
    const QString old = write(QStringLiteral("old.tdn"), period + 5.0f);
    ASSERT_EQ(m_main->OpenProject(old, false, false), S_OK);
    std::vector<ComPtr<IItem>> loaded = items(m_main->Project());
    int32_t frames = 0;
    ASSERT_EQ(
        GetScrollSLTFrameCount(loaded[0].As<ISingleLineText>().Get(), period, 64, 16, &frames, QString()),
        S_OK);
    ASSERT_GT(frames, 0);
    // The duration is the frames times the period, rounded to whole milliseconds: 100 frames at 40
    // ms would give 4000.
    EXPECT_EQ(loaded[0]->GetDuration(), int32_t(std::lround(frames * double(period))));
    EXPECT_NE(loaded[0]->GetDuration(), stored(old)[0]->GetDuration());
    EXPECT_EQ(loaded[1]->GetDuration(), stored(old)[1]->GetDuration()) << "a still text keeps its time";

    // Made for this period: kept as stored.
    const QString same = write(QStringLiteral("same.tdn"), period);
    ASSERT_EQ(m_main->OpenProject(same, false, false), S_OK);
    EXPECT_EQ(items(m_main->Project())[0]->GetDuration(), stored(same)[0]->GetDuration());
}

TEST_F(ProjectFiles, ClosingAsksWhileATransferRunsThenAboutTheProject) {
    ltsupport::FakePlayerDaemon daemon;
    auto* remote = new CRemoteConfig;
    remote->SetIP(QStringLiteral("127.0.0.1"));
    remote->SetPort(daemon.Port());
    remote->SetUserName(QStringLiteral("Admin"));
    remote->SetPassword(QStringLiteral("pw"));
    const GUID player = remote->GetId();
    m_config.AddRemoteConfig(remote);
    Open();
    IClientsCenter* centre = m_main->ClientsCenter();
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(centre->ConnectClient(&player), S_OK);
    // Connecting goes on in the background, so the files are sent only once the client has reached
    // state 3.
    ASSERT_TRUE(lt::test::WaitFor([&] {
        int32_t state = 0;
        return centre->GetClientState(&player, &state) == S_OK && state == 3;
    }));
    WriteFile(QStringLiteral("media.bin"), QByteArray(4096, 'x'));
    const GUID task = lt::NewRandomGuid();
    ASSERT_EQ(centre->SendFiles(&player, &task, {Home(QStringLiteral("media.bin"))}, QStringLiteral("t")),
              S_OK);

    // The sink below holds these by reference, so changing them between two close() calls changes
    // the next answers. The fixture's single answer would not do, as the two questions need
    // different ones.
    QMessageBox::StandardButton transing = QMessageBox::No, save = QMessageBox::Cancel;
    SetMessageSink([&](const ShellMessage& m) {
        shown << m.key;
        return m.key == u"IDS_TRANSING" ? transing : save;
    });
    Modify();
    EXPECT_FALSE(m_main->close());
    // No to the first question ends the closing at once; the modified project is not asked about.
    EXPECT_EQ(shown, QStringList{"IDS_TRANSING"});
    // Yes goes on to the modified project, whose Cancel keeps the window.
    shown.clear();
    transing = QMessageBox::Yes;
    EXPECT_FALSE(m_main->close());
    EXPECT_EQ(shown, (QStringList{"IDS_TRANSING", "IDS_NEEDSAVE"}));
    shown.clear();
    save = QMessageBox::No;
    // Only now does the window close: the transfer is given up with Yes and the changes with No.
    EXPECT_TRUE(m_main->close());
    EXPECT_EQ(shown, (QStringList{"IDS_TRANSING", "IDS_NEEDSAVE"}));
}

}  // namespace
}  // namespace lt::shell::test
