// The editor in the real main window on an X server of its own, with the
// sample project and a real render engine: what the tree and the pane show,
// the played project's selection, a tree command from the second bar,
// seeking the running engine, and the notice and score-board commands.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "Commands.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "OverlayEditorCommands.h"
#include "ProgramObjects.h"
#include "ShellTestEnv.h"
#include "itempaint/IItemPaint.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "render/IRenderEngine.h"
#include "showmodel/PrjNode.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

using namespace lt::editor;

// Each test gets its own configuration and a real, exposed main window, and drives it the way the
// editor does: through the message bus, the tree, the playback object or simulated input. The
// window is built from the configuration, so the configuration is initialised first and outlives
// it.
class MainEditorGl : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Skipping here also skips the test body, but TearDown still runs, with the window pointer
        // still null.
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetPlayMode(1);
        MainDialogOptions options;
        options.maxTexture = QSize(4096, 4096);
        m_main = std::make_unique<CMainDialog>(m_config, options);
        m_main->show();
        // The screen windows open once the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
        // The count is checked before screen window 0 is touched, because there may be none yet;
        // after 5 seconds without a visible one the setup fails.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return m_main->ScreenWndCount() > 0 && m_main->ScreenWnd(0)->isVisible(); }, 5000));
    }
    void TearDown() override {
        // The window goes before the base class takes down the environment it was running in.
        m_main.reset();
        ShellTest::TearDown();
    }
    // Returns the handler's own result, so tests can compare it directly. Pointers travel as
    // integers in either parameter, and what they point to must live until the call returns.
    intptr_t Send(uint32_t message, uintptr_t w, intptr_t l) {
        return lt::MessageBus::Send(m_main.get(), message, w, l);
    }
    CPropertiesContainer* Pane() { return static_cast<CPropertiesContainer*>(m_main->PropertyPane()); }

    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainEditorGl, TheSampleInTheTreeAndPaneAndPlayed) {
    // The sample is a single chain of program, page, region and item, so the tree must count 1 + 1
    // + 1 + 1 = 4 nodes.
    ASSERT_EQ(m_main->OpenProject(QStringLiteral(LT_SAMPLE_PROJECT), false, false), S_OK);
    CProjectTree* tree = m_main->ProjectTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* program = tree->topLevelItem(0);
    ASSERT_EQ(program->childCount(), 1);
    QTreeWidgetItem* page = program->child(0);
    ASSERT_EQ(page->childCount(), 1);
    QTreeWidgetItem* region = page->child(0);
    ASSERT_EQ(region->childCount(), 1);
    EXPECT_EQ(tree->NodeOf(region->child(0))->GetType(), PRJ_NODE_ITEM);
    EXPECT_EQ(tree->NodeCount(), 4);
    EXPECT_EQ(tree->SelectedNode(), tree->NodeOf(program));
    ASSERT_NE(Pane()->CurrentPage(), nullptr);
    EXPECT_EQ(Pane()->CurrentPage()->PageNumber(), 1);
    EXPECT_TRUE(Pane()->CurrentPage()->isVisible());

    // Select the item, then play the project: the program is selected
    // again and its page shown.
    tree->setCurrentItem(region->child(0));
    // The item may have no page at all; that counts as 0 here, which also differs from the
    // program's page number 1.
    EXPECT_NE(Pane()->CurrentPage() ? Pane()->CurrentPage()->PageNumber() : 0, 1);
    m_main->Playback()->PlayProject();
    EXPECT_EQ(tree->SelectedNode(), tree->NodeOf(program));
    ASSERT_NE(Pane()->CurrentPage(), nullptr);
    EXPECT_EQ(Pane()->CurrentPage()->PageNumber(), 1);
    // What is selected and what is played differ: the tree stands on the program while playback
    // holds the project's id.
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), m_main->Project()->GetId());

    // The running engine is asked: its own answer comes back (the sample's
    // picture cannot seek), and it tells its position.
    IRenderEngine* engine = nullptr;
    // The engine comes back through the pointer passed as the first parameter, and the smart
    // pointer then takes over that reference.
    ASSERT_EQ(Send(1543, reinterpret_cast<uintptr_t>(&engine), 0), S_OK);
    lt::ComPtr<IRenderEngine> hold = lt::ComPtr<IRenderEngine>::Adopt(engine);
    lt::ComPtr<ISeeking> seeking = hold.As<ISeeking>();
    ASSERT_TRUE(seeking);
    // Only the two result codes are compared, so the check holds whether or not the engine can
    // seek; the positions 400 and 10 need not match.
    EXPECT_EQ(Send(1273, 400, 0), seeking->SetPosition(10));
    // Starting at -1 shows that the handler really wrote a position, since the check below needs
    // at least 0.
    int32_t position = -1;
    EXPECT_GE(Send(1274, reinterpret_cast<uintptr_t>(&position), 0), 0);
    EXPECT_GE(position, 0);

    // The notice over every program while the engine plays; no notice
    // changes nothing, another kind is refused.
    EXPECT_EQ(Send(1284, 100, 0), 0);
    lt::ComPtr<INotifyData> notice;
    ASSERT_EQ(Prj_CreateNotifyData(notice.Put()), S_OK);
    // The current notice is shared state outside the fixture, so it is cleared again below before
    // other tests can see it.
    CurrentNotice() = notice;
    EXPECT_EQ(Send(1284, 100, 0), 0);
    const QString text = QStringLiteral("Text");
    EXPECT_EQ(Send(1286, 100, reinterpret_cast<intptr_t>(text.utf16())), 0);
    EXPECT_EQ(Send(1286, 100, 0), 0);
    EXPECT_EQ(Send(1285, 100, 0), 0);
    // Kind 7 is refused even though a notice is set, so the refusal depends on the kind alone.
    EXPECT_EQ(Send(1284, 7, 0), -1);
    CurrentNotice() = nullptr;

    // A lost device restarts playback as it was started.
    hold.Reset();
    EXPECT_EQ(Send(1277, 0, 0), 0);
    EXPECT_EQ(m_main->Playback()->NodeToPlay(), m_main->Project()->GetId());
    // Asking again shows that an engine is there after the restart; the temporary below gives the
    // new reference back at once.
    ASSERT_EQ(Send(1543, reinterpret_cast<uintptr_t>(&engine), 0), S_OK);
    lt::ComPtr<IRenderEngine>::Adopt(engine);
    EXPECT_EQ(Send(1276, 0, 0), 0);
}

TEST_F(MainEditorGl, ASecondBarCommandReachesTheTree) {
    int pages = 0;
    m_main->ProjectTree()->AddCommand(32872, [&pages] { ++pages; });
    CTrueColorToolBar* bar = m_main->SecondToolBar();
    ASSERT_NE(bar, nullptr);
    // The click goes to the button's widget, not to its action, so the whole mouse path is
    // covered. The widget is null if the action is not on this bar.
    QWidget* button = bar->widgetForAction(bar->ButtonOfCommand(32872));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pages, 1);
}

TEST_F(MainEditorGl, SpacePausesThePlayingEngineAndResumesIt) {
    // The space key is a hot key, so the setting is switched on explicitly.
    m_config.SetIsEnableHotKey(1);
    ASSERT_EQ(m_main->OpenProject(QStringLiteral(LT_SAMPLE_PROJECT), false, false), S_OK);
    m_main->Playback()->PlayProject();
    lt::ComPtr<IRenderEngine> engine;
    ASSERT_EQ(m_main->Playback()->GetRenderEngine(engine.Put()), S_OK);
    // Reads the state afresh at each call, from the one engine fetched above, so pausing and
    // resuming must act on that same engine.
    auto state = [&] {
        int32_t s = 0;
        engine->GetState(&s);
        return s;
    };
    ASSERT_EQ(state(), kEnginePlaying);
    // The key is pressed in the tree, a child control, and must still reach the window's hot keys.
    QTest::keyClick(m_main->ProjectTree(), Qt::Key_Space);
    EXPECT_EQ(state(), kEngineStopped);
    QTest::keyClick(m_main->ProjectTree(), Qt::Key_Space);
    EXPECT_EQ(state(), kEnginePlaying);
}

TEST_F(MainEditorGl, NoticeAndScoreCommandsOpenTheirEditors) {
    // Handlers registered here are not owned by the window, so the test removes both at its end.
    RegisterOverlayEditorCommands();
    struct Case {
        int32_t id;
        const char* dialog;
        // Tells whether the shared notice or score is currently set; it is asked once while the
        // dialog is open and once after it has closed.
        std::function<bool()> held;
    };
    const Case cases[] = {{33257, "IDD342", [] { return bool(CurrentNotice()); }},
                          {33259, "IDD344", [] { return bool(CurrentScore()); }}};
    for (const Case& c : cases) {
        bool opened = false, held = false;
        int entries = -1;
        QTimer closer;
        // Sending the command blocks while the modal editor is open, so this timer, firing inside
        // the dialog's own event loop, inspects and closes it. Ticks before the expected dialog
        // appears do nothing.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String(c.dialog)) return;
            opened = true;
            held = c.held();
            for (QComboBox* list : dialog->findChildren<QComboBox*>())
                if (lt::ui::ControlId(list) == 1763) entries = list->count();
            // Ends the modal loop, which lets the blocked command return.
            dialog->reject();
        });
        closer.start(20);
        Send(lt::output::kMsgCommand, uintptr_t(c.id), 0);
        closer.stop();
        EXPECT_TRUE(opened) << c.dialog;
        EXPECT_TRUE(held) << c.dialog << ": the editor holds the main window's reference";
        // "All screens" and one entry per screen window.
        EXPECT_EQ(entries, ScreenInfoList().GetScrnInfoCount() + 1) << c.dialog;
        EXPECT_FALSE(c.held()) << c.dialog << ": released at closing";
    }
    for (int32_t id : {33257, 33259}) SetCommandHandler(id, {});
}

}  // namespace
}  // namespace lt::shell::test
