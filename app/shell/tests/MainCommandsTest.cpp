// The main window's command table on the real window, offscreen: every id
// its menus and tool bars carry has a row, the rows give the menus and bars
// their states, and commands arrive through the window's messages.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <memory>

#include "MainDialog.h"
#include "SWSettingProperty.h"
#include "ShellTestEnv.h"
#include "ltapp/maintenance/BrightAdj.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

// The walk is depth first and keeps the order shown to the user. An action that carries a menu is
// replaced by that menu's leaves and separators are dropped, so a popup holding Open, a separator
// and Exit gives two entries.
QList<QAction*> Leaves(const QList<QAction*>& actions) {
    QList<QAction*> out;
    for (QAction* a : actions) {
        if (a->menu())
            out += Leaves(a->menu()->actions());
        else if (!a->isSeparator())
            out << a;
    }
    return out;
}

// The first leaf in walk order wins when several carry the id; nullptr means that no leaf has it.
// An action without data counts as id 0.
QAction* Find(const QList<QAction*>& actions, int id) {
    for (QAction* a : Leaves(actions))
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// SetUp prepares only the settings and leaves the window to Open(), so a test can first set the
// play mode, the language or other settings that the window is to be built with.
class MainCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
    }
    void Open() {
        MainDialogOptions options;
        options.maxTexture = QSize(2048, 2048);
        m_main = std::make_unique<CMainDialog>(m_config, options);
    }
    // Pages of the first program, so the play-control popup lists them.
    void AddPages(int count) {
        // Pages are added to those already there, so calling this twice with 1 adds two. A failing
        // ASSERT leaves only this helper; the calling test goes on.
        ComPtr<IProgram> first;
        ASSERT_EQ(m_main->Project()->GetProgram(first.Put(), 0), S_OK);
        for (int i = 0; i < count; ++i) {
            ComPtr<IPage> page;
            ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
            first->AddPage(page.Get());
        }
    }
    QList<QAction*> MenuActions() {
        // UpdateMenu runs for each top-level menu before the actions are handed out, because the
        // page list and the enabled and checked states are brought up to date there. The pointers
        // returned belong to the window and end with it.
        for (int i = 0; i < m_main->MenuBar()->actions().size(); ++i) m_main->UpdateMenu(i);
        return m_main->MenuBar()->actions();
    }
    void TearDown() override {
        m_main.reset();
        ShellTest::TearDown();
    }

    // Declared before the window that is built on it, so it is also destroyed after it.
    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainCommands, EveryIdOfTheMenusAndToolBarsHasARow) {
    m_config.SetPlayMode(1);
    Open();
    AddPages(3);
    const lt::ui::CommandTable& table = m_main->Tables().commands;
    QList<QAction*> all = Leaves(MenuActions());
    // Shows that the popup was really filled. With an empty popup the loop below would still pass,
    // but without having looked at the page ids.
    EXPECT_NE(Find(all, 50102), nullptr) << "the play-control popup lists the pages";
    ASSERT_NE(m_main->FirstToolBar(), nullptr);
    ASSERT_NE(m_main->SecondToolBar(), nullptr);
    all += Leaves(m_main->FirstToolBar()->actions());
    all += Leaves(m_main->SecondToolBar()->actions());
    // A floor on the count, so that the loop cannot pass by walking a nearly empty list.
    EXPECT_GT(all.size(), 80);
    for (QAction* a : all)
        EXPECT_TRUE(table.Has(a->data().toInt())) << a->data().toInt() << " " << a->text().toStdString();

    // The screen windows' menus: each id is the window's, or its owner's
    // and then a row of the main window.
    ASSERT_GT(m_main->ScreenWndCount(), 0);
    for (int32_t i = 0; i < m_main->ScreenWndCount(); ++i) {
        output::CScreenWnd* wnd = m_main->ScreenWnd(i);
        // The menu owns the actions walked below, so it has to live through the whole pass.
        std::unique_ptr<QMenu> menu = wnd->BuildContextMenu(QPoint(0, 0), true);
        for (QAction* a : Leaves(menu->actions())) {
            const int id = a->data().toInt();
            EXPECT_TRUE(wnd->Tables().commands.Has(id)) << id;
            if (wnd->Tables().commands.IsOwners(id)) {
                EXPECT_TRUE(table.Has(id)) << id;
            }
        }
    }
}

TEST_F(MainCommands, UnknownIdsDoNothingAndAreLoggedOnceWhileRowsAct) {
    Open();
    // Static because a Qt message handler is a plain function pointer, and a lambda turned into
    // one cannot capture. It is cleared because it keeps its content if the test runs again in the
    // same process.
    static QStringList lines;
    lines.clear();
    // The handler holds for the whole process. Until the previous one is put back, messages of
    // other types and categories are swallowed.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && QByteArray(context.category) == "lt.ui") lines << text;
        });
    // Shown first, so that the visibility checks can tell a command that did nothing from the one
    // that closes the window.
    m_main->show();
    // A screen window hands the window the commands it does not act on.
    for (int i = 0; i < 3; ++i) MessageBus::Send(m_main.get(), lt::output::kMsgCommand, 49999, 0);
    MessageBus::Send(m_main.get(), lt::output::kMsgCommand, 32882, 0);  // shown, not built: quiet
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
    MessageBus::Send(m_main.get(), lt::output::kMsgCommand, 57665, 0);
    qInstallMessageHandler(previous);
    EXPECT_FALSE(m_main->isVisible()) << "exit closes the window";
    EXPECT_EQ(lines, QStringList{QStringLiteral("main window: no command 49999")});
}

TEST_F(MainCommands, TheSettingsCommandOpensTheSheetOnTheWindowsSettings) {
    m_config.SetIsStartMinimize(1);
    Open();
    bool opened = false, shows = false;
    // The sheet is modal, so the Send below returns only once it is closed. The timer is queued
    // beforehand and fires inside the sheet's own event loop, where it reads the box and closes
    // the sheet. The locals captured by reference are still alive then.
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CSWSettingProperty*>(QApplication::activeModalWidget());
        opened = sheet != nullptr;
        if (!sheet) return;
        auto* box = qobject_cast<QCheckBox*>(sheet->General()->Control(1015));
        shows = box && box->isChecked();
        sheet->close();
    });
    MessageBus::Send(m_main.get(), lt::output::kMsgCommand, 33128, 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shows);
}

TEST_F(MainCommands, StatesComeFromTheRowsByMenuAndToolBar) {
    // Play mode 2 greys the bar's play commands; the menus keep theirs.
    m_config.SetPlayMode(2);
    m_config.SetLanguage(QStringLiteral("English"));
    Open();
    AddPages(1);
    const QList<QAction*> menus = MenuActions();
    const QList<QAction*> bar = m_main->FirstToolBar()->actions();
    // 32776 is looked for on the bar only; the menu loop below leaves it out.
    for (int id : {32877, 32879, 33061, 33172, 32882, 32881, 32776, 33246}) {
        ASSERT_NE(Find(bar, id), nullptr) << id;
        EXPECT_FALSE(Find(bar, id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Find(bar, 33100)->isEnabled()) << "hardware settings on the bar without a play-mode rule";
    for (int id : {32877, 32879, 33061, 33172, 32882, 32881, 33246}) {
        ASSERT_NE(Find(menus, id), nullptr) << id;
        EXPECT_TRUE(Find(menus, id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Find(menus, 50050)->isEnabled()) << "one page: no next page";
    // This makes two pages, so there is a next one. The state changes only when the menus are
    // updated again, hence the second MenuActions().
    AddPages(1);
    EXPECT_TRUE(Find(MenuActions(), 50050)->isEnabled());
    EXPECT_TRUE(Find(menus, 33078)->isChecked()) << "English";
    EXPECT_FALSE(Find(menus, 33067)->isChecked());
}

}  // namespace
}  // namespace lt::shell::test

namespace lt::shell::test {
namespace {

// The brightness dialog runs modally and holds the engine's answers meanwhile.
TEST_F(MainCommands, TheBrightnessCommandOpensTheBrightnessDialog) {
    Open();
    QObject* answersWhileOpen = nullptr;
    bool brightness = false;
    // A repeating timer, so a tick that comes before the dialog is up does no harm and a later one
    // finds it. reject() then ends the modal loop and lets Dispatch return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            answersWhileOpen = lt::output::SenderNotifyWindow();
            brightness = dynamic_cast<lt::maintenance::CBrightAdj*>(dialog) != nullptr;
            dialog->reject();
        }
    });
    closer.start(50);
    m_main->Tables().commands.Dispatch(33108);
    EXPECT_TRUE(brightness);
    EXPECT_NE(answersWhileOpen, nullptr);
    EXPECT_NE(answersWhileOpen, m_main.get());
    // With the dialog closed, the engine's answers go to the main window again.
    EXPECT_EQ(lt::output::SenderNotifyWindow(), lt::MessageBus::MainWindow());
}

}  // namespace
}  // namespace lt::shell::test
