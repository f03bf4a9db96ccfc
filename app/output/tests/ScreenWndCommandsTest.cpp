// A screen window's command table, offscreen: every id of its context menu
// (with each part the menu can show) has a row, the menu's states come from
// the rows, and an id without one goes nowhere and is logged once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include "ltapp/output/ScreenWnd.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"

// LeakSanitizer looks this function up by its exact name, hence the C linkage and the default
// visibility. Each line of the string suppresses leaks whose stack passes through a module of that
// name.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace lt::output {
namespace {

// Flattens the menu tree in display order. Entries that open a submenu are replaced by that
// submenu's own leaves, and separators are dropped, so what is left are the commands a user can
// pick.
QList<QAction*> Leaves(QMenu* menu) {
    QList<QAction*> out;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            out += Leaves(a->menu());
        else if (!a->isSeparator())
            out << a;
    }
    return out;
}

// The command id is stored in the action's data. The first match wins, and null means that the
// menu does not offer the id.
QAction* Find(QMenu* menu, int id) {
    for (QAction* a : Leaves(menu))
        if (a->data().toInt() == id) return a;
    return nullptr;
}

class ScreenWndCommands : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 0;
        // Qt reads the platform when the application object is created, so this has to come first;
        // a platform already chosen in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        ASSERT_TRUE(m_dir.isValid());
        m_config.Init(m_dir.filePath(QStringLiteral("LUMENTIDE.cfg")));
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        // Two programs, so the arrangement popup shows; two pages on the first.
        for (int i = 0; i < 2; ++i) {
            ComPtr<IProgram> program;
            ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
            program->SetWidth(200);
            program->SetHeight(100);
            m_project->AddProgram(program.Get());
            if (i == 0) m_program = program;
        }
        for (int i = 0; i < 2; ++i) {
            ComPtr<IPage> page;
            ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
            m_program->AddPage(page.Get());
            if (i == 0) m_page = page;
        }
        ASSERT_EQ(Prj_CreateRegion(m_region.Put()), S_OK);
        // Covers x 10 to 50 and y 10 to 30, so the point (20, 15) that the tests use for the menu
        // falls on this region.
        m_region->SetRect(10, 10, 40, 20);
        m_page->AddRegion(m_region.Get(), 1);
        m_wnd = std::make_unique<CScreenWnd>(m_project.Get(), 0);
        ScreenWndHost host;
        host.config = &m_config;
        // Reads the fixture's flag at the time of the call, so a test can change mayEdit after the
        // window is set up.
        host.mayEdit = [this] { return mayEdit; };
        m_wnd->SetHost(host);
        m_wnd->SetShowNode(m_page.Get());
    }

    QTemporaryDir m_dir;
    CZk4Config m_config;
    ComPtr<IProject> m_project;
    ComPtr<IProgram> m_program;
    ComPtr<IPage> m_page;
    ComPtr<IRegion> m_region;
    // Declared after the config and the project tree, so it is destroyed before them; the window
    // was given plain pointers to both.
    std::unique_ptr<CScreenWnd> m_wnd;
    bool mayEdit = true;
};

TEST_F(ScreenWndCommands, EveryIdOfTheContextMenuHasARow) {
    // Over the region with Shift down: every part of the menu.
    std::unique_ptr<QMenu> menu = m_wnd->BuildContextMenu(QPoint(20, 15), true);
    const QList<QAction*> all = Leaves(menu.get());
    // A sample of ids from the menu's parts. Without it the loop below would pass even for a menu
    // that came out empty.
    for (int part : {32882, 50101, 50050, 50026, 50019, 51109, 51101, 51104, 51108, 33306, 33364})
        EXPECT_NE(Find(menu.get(), part), nullptr) << part;
    for (QAction* a : all) EXPECT_TRUE(m_wnd->Tables().commands.Has(a->data().toInt())) << a->data().toInt();
}

TEST_F(ScreenWndCommands, TheMenuTakesItsStatesFromTheRows) {
    m_config.SetIsPermitMoveOutScrn(1);
    m_region->SetLocked(1);
    mayEdit = false;
    std::unique_ptr<QMenu> menu = m_wnd->BuildContextMenu(QPoint(20, 15), true);
    // The region is locked and editing is refused at once, so this does not tell which of the two
    // disables an entry.
    for (int id : {50011, 50032, 51101, 51104, 51105, 51108})
        EXPECT_FALSE(Find(menu.get(), id)->isEnabled()) << id;
    // The lock entry 51109 stays usable even now; otherwise a locked region could not be unlocked
    // from the menu.
    for (int id : {51109, 33306, 32877, 50050}) EXPECT_TRUE(Find(menu.get(), id)->isEnabled()) << id;
    EXPECT_TRUE(Find(menu.get(), 51109)->isChecked()) << "locked";
    EXPECT_TRUE(Find(menu.get(), 33358)->isChecked());
    EXPECT_FALSE(Find(menu.get(), 33306)->isChecked());
    EXPECT_FALSE(Find(menu.get(), 32877)->isCheckable());

    mayEdit = true;
    m_region->SetLocked(0);
    m_config.SetIsScrnWndTopMost(1);
    // The states are read while a menu is being built, so the changes are checked on a new one.
    menu = m_wnd->BuildContextMenu(QPoint(20, 15), true);
    EXPECT_TRUE(Find(menu.get(), 50011)->isEnabled());
    EXPECT_FALSE(Find(menu.get(), 51109)->isChecked());
    EXPECT_TRUE(Find(menu.get(), 33306)->isChecked());
}

TEST_F(ScreenWndCommands, AnIdWithoutARowGoesNowhereAndIsLoggedOnce) {
    // Static because the handler must be a plain function pointer: its lambda cannot capture, but
    // it can use a static local.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && QByteArray(context.category) == "lt.ui") lines << text;
        });
    EXPECT_FALSE(m_wnd->OnCommand(49999));
    EXPECT_FALSE(m_wnd->OnCommand(49999));
    // This id has a row, as the menu test shows, but the window leaves it unhandled; false alone
    // therefore does not mean an unknown id.
    EXPECT_FALSE(m_wnd->OnCommand(33306)) << "the owner's: not logged";
    EXPECT_TRUE(m_wnd->OnCommand(33358));
    // Put back before the checks, so that messages from here on no longer go into lines.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(m_config.IsPermitMoveOutScrn());
    EXPECT_EQ(lines, QStringList{QStringLiteral("screen window: no command 49999")});
}

}  // namespace
}  // namespace lt::output
