// The main window's rows between the editor, the pages and playback, on the
// real window offscreen: selections reach the property pane and the
// preview, changes mark the project and play the node anew, projects are
// opened by message, the rows that need a running engine answer as without
// one, and the database editor comes from its module.
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ShellTestEnv.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/ShellPrompter.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

using lt::ComPtr;
using namespace lt::editor;

// A page-node page that records what the pane hands it.
class CRecordingPage final : public CPropertiesBase {
public:
    explicit CRecordingPage(QWidget* parent) : CPropertiesBase(2, 168, parent) {}
    void SetNode(IPrjNode* node) override {
        CPropertiesBase::SetNode(node);
        events.push_back(1254);
    }
    intptr_t OnContainerMessage(uint32_t message, uintptr_t w, intptr_t l) override {
        events.push_back(message);
        return CPropertiesBase::OnContainerMessage(message, w, l);
    }
    static inline std::vector<uint32_t> events;
};

class MainEditorMessages : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetPlayMode(1);
        m_saved = SetPageMaker(2, [](QWidget* parent) { return new CRecordingPage(parent); });
        CRecordingPage::events.clear();
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    }
    void TearDown() override {
        m_main.reset();
        SetPageMaker(2, m_saved);
        ShellTest::TearDown();
    }
    intptr_t Send(uint32_t message, uintptr_t w, intptr_t l) {
        return lt::MessageBus::Send(m_main.get(), message, w, l);
    }
    CPropertiesContainer* Pane() { return static_cast<CPropertiesContainer*>(m_main->PropertyPane()); }
    ComPtr<IProgram> FirstProgram() {
        ComPtr<IProgram> program;
        m_main->Project()->GetProgram(program.Put(), 0);
        return program;
    }
    ComPtr<IPage> AddPage(IProgram* program) {
        ComPtr<IPage> page;
        EXPECT_EQ(Prj_CreatePage(page.Put()), S_OK);
        page->SetName(QStringLiteral("Extra"));
        program->AddPage(page.Get());
        return page;
    }
    QString SaveSample() {
        ComPtr<IProject> project;
        Prj_CreateProject(project.Put());
        for (const char* name : {"Left", "Right"}) {
            ComPtr<IProgram> program;
            Prj_CreateProgram(program.Put());
            program->SetName(QString::fromLatin1(name));
            program->SetWidth(64);
            program->SetHeight(32);
            ComPtr<IPage> page;
            Prj_CreatePage(page.Put());
            program->AddPage(page.Get());
            project->AddProgram(program.Get());
        }
        const QString path = Home(QStringLiteral("two.tdn"));
        EXPECT_EQ(SaveProject(project.Get(), path, 0), S_OK);
        return path;
    }

    CZk4Config m_config;
    PageMaker m_saved;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainEditorMessages, SelectionShowsThePageAndPlaysThePreview) {
    // The new project's first program is selected: its page shows.
    ASSERT_NE(Pane()->CurrentPage(), nullptr);
    EXPECT_EQ(Pane()->CurrentPage()->PageNumber(), 1);
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), FirstProgram()->GetId());
    EXPECT_EQ(m_main->ProjectTree()->topLevelItemCount(), m_main->Project()->GetProgramCount());

    ComPtr<IPage> page = AddPage(FirstProgram().Get());
    m_main->ProjectTree()->RebuildTree();
    CRecordingPage::events.clear();
    m_main->ProjectTree()->SelectPageById(page->GetId());
    ASSERT_NE(Pane()->CurrentPage(), nullptr);
    EXPECT_EQ(Pane()->CurrentPage()->Node(), page.Get());
    EXPECT_EQ(CRecordingPage::events, (std::vector<uint32_t>{1254, kMsgAfterSelect}));
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), page->GetId());
    EXPECT_EQ(Send(1276, 0, 0), 0);  // not started with the flag
}

TEST_F(MainEditorMessages, ChangesMarkTheProjectAndPlayTheNodeAnew) {
    ComPtr<IPage> page = AddPage(FirstProgram().Get());
    ASSERT_FALSE(m_main->IsModified());
    // Without a name the node is played anew (whatever the device answers).
    Send(1255, reinterpret_cast<uintptr_t>(page.Get()), 0);
    EXPECT_TRUE(m_main->IsModified());
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), page->GetId());
    // The whole project previewed: a named change of another node plays it.
    m_main->Playback()->SetNodeToPlay(m_main->Project()->GetId());
    const QString name = QStringLiteral("BgColor");
    Send(1255, reinterpret_cast<uintptr_t>(page.Get()), NameParam(name));
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), page->GetId());
    // The page's own preview with a named change, without an engine: refused.
    lt::ComPtr<IRenderEngine> engine;
    if (LT_FAILED(m_main->Playback()->GetRenderEngine(engine.Put()))) {
        EXPECT_EQ(Send(1255, reinterpret_cast<uintptr_t>(page.Get()), NameParam(name)), E_FAIL);
    }
    Send(1256, reinterpret_cast<uintptr_t>(FirstProgram().Get()), 0);
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), FirstProgram()->GetId());
}

TEST_F(MainEditorMessages, OpeningAProjectByMessage) {
    const QString path = SaveSample();
    EXPECT_EQ(Send(1271, 0, 0), lt::E_PARAM);
    const QString missing = Home(QStringLiteral("none.tdn"));
    EXPECT_LT(Send(1271, reinterpret_cast<uintptr_t>(missing.utf16()), 0), 0);
    EXPECT_TRUE(shown.isEmpty());  // quietly

    // A modified project asks first; cancelling keeps it.
    AddPage(FirstProgram().Get());
    Send(1255, reinterpret_cast<uintptr_t>(FirstProgram().Get()), 0);
    const GUID before = m_main->Project()->GetId();
    answer = QMessageBox::Cancel;
    EXPECT_EQ(Send(1271, reinterpret_cast<uintptr_t>(path.utf16()), 1), -1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_NEEDSAVE")});
    EXPECT_EQ(m_main->Project()->GetId(), before);

    answer = QMessageBox::No;
    EXPECT_EQ(Send(1271, reinterpret_cast<uintptr_t>(path.utf16()), 1), 0);
    ASSERT_EQ(m_main->Project()->GetProgramCount(), 2);
    EXPECT_FALSE(m_main->IsModified());
    EXPECT_EQ(m_main->ProjectTree()->topLevelItem(1)->text(0), u"Right");
    // Played once its media are open and the screen windows made.
    ASSERT_TRUE(
        lt::test::WaitFor([&] { return m_main->Playback()->NodeToPlay() == m_main->Project()->GetId(); }));
    // Playing the project shows its first program's page, selected quietly.
    ComPtr<IProgram> left = FirstProgram();
    EXPECT_EQ(m_main->ProjectTree()->SelectedNode(), left.Get());
    ASSERT_NE(Pane()->CurrentPage(), nullptr);
    EXPECT_EQ(Pane()->CurrentPage()->PageNumber(), 1);
    EXPECT_EQ(Pane()->CurrentPage()->Node(), left.Get());
    EXPECT_EQ(Send(1272, 0, 0), 0);
    // The file opened is the first recent one: 1270 opens it while it exists.
    EXPECT_EQ(Send(1270, 0, 0), 0);
    QFile::remove(path);
    EXPECT_EQ(Send(1270, 0, 0), -1);
}

TEST_F(MainEditorMessages, RowsThatNeedAnEngine) {
    EXPECT_EQ(Send(1272, 0, 0), 0);  // playback stopped
    IRenderEngine* engine = nullptr;
    ASSERT_EQ(Send(1543, reinterpret_cast<uintptr_t>(&engine), 0), E_FAIL);
    int32_t position = 1234;
    EXPECT_EQ(Send(1273, 100, 0), lt::E_NULLPOINT);
    EXPECT_EQ(Send(1274, 0, 0), lt::E_PARAM);
    EXPECT_EQ(Send(1274, reinterpret_cast<uintptr_t>(&position), 0), lt::E_NULLPOINT);
    EXPECT_EQ(position, 1234);
    for (uint32_t m : {1284u, 1285u, 1286u}) EXPECT_EQ(Send(m, 100, 0), -1) << m;
    EXPECT_EQ(Send(1284, 7, 0), -1);
    char16_t buffer[8] = {u'x'};
    struct {
        const char16_t* name;
        void* buffer;
        int32_t bytes;
    } query{u"windowHandles", buffer, int32_t(sizeof buffer)};
    EXPECT_EQ(
        Send(1278, reinterpret_cast<uintptr_t>(FirstProgram().Get()), reinterpret_cast<intptr_t>(&query)), 0);
    EXPECT_EQ(buffer[0], u'x');
}

TEST_F(MainEditorMessages, FlagsTopmostAndTheStatusPixel) {
    ASSERT_GT(m_main->ScreenWndCount(), 0);
    m_config.SetIsScrnWndTopMost(1);
    Send(1259, 0, 0);
    EXPECT_TRUE(m_main->ScreenWnd(0)->flags() & Qt::WindowStaysOnTopHint);
    m_config.SetIsScrnWndTopMost(0);
    Send(1259, 0, 0);
    EXPECT_FALSE(m_main->ScreenWnd(0)->flags() & Qt::WindowStaysOnTopHint);

    for (BOOL on : {1, 0}) {
        m_config.SetIsShowSizingFrame(on);
        m_config.SetIsShowTableCloth(!on);
        Send(1260, 0, 0);
        Send(1261, 0, 0);
        const uint32_t flags = m_main->Playback()->RenderManager().Flags();
        EXPECT_EQ((flags & RenderFlags::Pass1) != 0, on != 0);
        EXPECT_EQ((flags & RenderFlags::Placeholder) != 0, on == 0);
    }

    Send(1275, reinterpret_cast<uintptr_t>(m_main->ScreenWnd(0)), 0);
    QLabel* part0 = nullptr;
    for (QLabel* l : m_main->findChildren<QLabel*>())
        if (l->text().startsWith(LoadLangString(QStringLiteral("IDS_LED_NUM")) + QStringLiteral("1,")))
            part0 = l;
    ASSERT_NE(part0, nullptr);
    EXPECT_TRUE(part0->text().contains(LoadLangString(QStringLiteral("IDS_LED_COLOR")) + u'('));
}

TEST_F(MainEditorMessages, TreeCommandsAndRenaming) {
    // The second bar's buttons reach the tree first.
    int added = 0;
    m_main->ProjectTree()->AddCommand(32872, [&added] { ++added; });
    CTrueColorToolBar* bar = m_main->SecondToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->ButtonOfCommand(32872), nullptr);
    bar->ButtonOfCommand(32872)->trigger();
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(bar->ButtonOfCommand(33326)->isVisible() == false);
    // The program is selected: no delete, copy or moves.
    for (int id : {32863, 33213, 32864, 32865}) EXPECT_FALSE(bar->ButtonOfCommand(id)->isEnabled()) << id;

    // 33326 goes to the window as 1325, which opens the label's editor.
    m_main->ProjectTree()->OnCommand(33326);
    EXPECT_NE(m_main->ProjectTree()->findChild<QLineEdit*>(), nullptr);
}

// The program links no database editor: the tree's command loads it from the
// module beside the program, and the editor comes up modally over an ODBC
// data source chosen from the shell's list.
TEST_F(MainEditorMessages, TheDatabaseCommandOpensTheEditorFromItsModule) {
    QString driver;
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"})
        if (QFileInfo::exists(QLatin1String(dir) + QLatin1String("libsqlite3odbc.so")))
            driver = QLatin1String(dir) + QLatin1String("libsqlite3odbc.so");
    if (driver.isEmpty()) GTEST_SKIP() << "libsqliteodbc not installed";
    // unixODBC's settings reader stays mapped, so what it keeps is reported
    // under its name.
    dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    WriteFile(QStringLiteral("shows.db"), QByteArray());
    WriteFile(QStringLiteral("odbc.ini"), QStringLiteral("[shows]\nDriver=%1\nDatabase=%2\n")
                                              .arg(driver, Home(QStringLiteral("shows.db")))
                                              .toLocal8Bit());
    qputenv("ODBCSYSINI", QFile::encodeName(m_home.path()));
    qputenv("ODBCINI", QFile::encodeName(Home(QStringLiteral("odbc.ini"))));
    lt::ui::ShellPrompter prompter;
    SetHostPrompter(&prompter);

    ComPtr<IRegion> region;
    ASSERT_EQ(Prj_CreateRegion(region.Put()), S_OK);
    ASSERT_TRUE(FirstProgram());
    AddPage(FirstProgram().Get())->AddRegion(region.Get(), 0);
    CProjectTree* tree = m_main->ProjectTree();
    tree->RebuildTree();
    QTreeWidgetItem* regionItem = tree->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(regionItem, nullptr);
    tree->setCurrentItem(regionItem);

    QStringList seen;
    QString editorFile;
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("scripted").toBool()) return;
        dialog->setProperty("scripted", true);
        seen << dialog->objectName();
        if (dialog->objectName() == u"IDD279") {
            for (QRadioButton* kind : dialog->findChildren<QRadioButton*>())
                if (lt::ui::ControlId(kind) == 1499) kind->setChecked(true);
            dialog->accept();
        } else if (dialog->objectName() == u"chooseOne") {
            dialog->accept();
        } else {
            if (dialog->objectName() == u"IDD1566") {
                Dl_info where{};
                if (dladdr(dialog->metaObject(), &where) && where.dli_fname)
                    editorFile = QFileInfo(QString::fromLocal8Bit(where.dli_fname)).fileName();
            }
            // Closed as such: its own reject asks about the unsaved set.
            dialog->done(QDialog::Rejected);
        }
    });
    script.start(20);
    Send(lt::output::kMsgCommand, 33166, 0);
    script.stop();
    SetHostPrompter(nullptr);
    for (const char* v : {"ODBCINI", "ODBCSYSINI"}) qunsetenv(v);

    EXPECT_EQ(seen, (QStringList{QStringLiteral("IDD279"), QStringLiteral("chooseOne"),
                                 QStringLiteral("IDD1566")}));
    EXPECT_EQ(editorFile, QStringLiteral("libEditorDatabase.so"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u' ').toStdString();
    // Cancelled: the region is as it was.
    EXPECT_EQ(region->GetItemCount(), 0);
}

}  // namespace
}  // namespace lt::shell::test
