// The external-program page with a real X client standing in for the
// program: its windows' handles are what the main window answers for the
// item, as the running renderer writes them; the titles come from the X
// server of the test's own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "MediaPageKit.h"
#include "ltplatform/xwin/XWin.h"
#include "ltsupport/ScriptedPrompter.h"
#include "pages/ExeItemPropertyDlg.h"

// Last: Xlib's macros.
#include <X11/Xlib.h>

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

class ExePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The page's widgets need no screen; its titles come from $DISPLAY.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Called after the platform variable is set, since Qt reads it when the application object
        // is created.
        test::StartPageSuite();
    }
    void SetUp() override {
        // Without a reachable X server the test is skipped before an item is made. TearDown copes
        // with that, as it looks only at the client process.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || m_x.Open() != S_OK) GTEST_SKIP() << "no X display";
        m_item = test::NewItem(ITEM_EXE);
        m_exe = m_item.As<IExeItem>();
    }
    void TearDown() override {
        // The client would otherwise go on holding its windows after the test. The wait gives it
        // up to five seconds to end before the QProcess is destroyed.
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(5000);
        }
    }
    // The client's windows, top first, once all count are up.
    std::vector<lt::xwin::WindowInfo> StartClient(int count, const QString& titles) {
        // The environment set on a process replaces the inherited one, so it starts from a copy of
        // the system's. The client would otherwise lose DISPLAY and find no server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LT_XCLIENT_COUNT", QString::number(count));
        env.insert("LT_XCLIENT_TITLES", titles);
        env.insert("LT_XCLIENT_GEOMETRY", "40x30+0+0");
        m_client.setProcessEnvironment(env);
        m_client.start(LT_XCLIENT_PATH, {});
        EXPECT_TRUE(m_client.waitForStarted(5000));
        std::vector<lt::xwin::WindowInfo> windows;
        // Windows appear some time after the process has started, so they are polled for: up to
        // 200 rounds of 25 ms, about five seconds. The list is fetched afresh in each round, and
        // the loop ends as soon as there are enough.
        for (int i = 0; i < 200 && int(windows.size()) < count; ++i) {
            QTest::qWait(25);
            windows = m_x.ProcessWindows(m_client.processId());
        }
        EXPECT_EQ(int(windows.size()), count);
        return windows;
    }
    // Selecting takes two steps, opening the page and then the after-select message. Both are sent
    // again when a test selects the same item a second time.
    CExeItemPropertyDlg* Select() {
        auto* page = test::OpenPage<CExeItemPropertyDlg>(m_pane, m_item.Get());
        MessageBus::Send(&m_pane, kMsgAfterSelect, test::NodeParam(m_item.Get()), 0);
        return page;
    }
    QComboBox* Titles() { return Control<QComboBox>(m_pane.CurrentPage(), CExeItemPropertyDlg::kTitle); }
    static QStringList Entries(QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }

    lt::xwin::Windows m_x;
    QProcess m_client;
    ComPtr<IItem> m_item;
    ComPtr<IExeItem> m_exe;
    test::CPreviewMainWindow main;
    // Declared last and so destroyed first, while the main window and the item it shows still
    // exist.
    CPropertiesContainer m_pane;
};

TEST_F(ExePage, OffersTheTitlesOfTheFirstEightHandles) {
    QStringList titles;
    for (int i = 1; i <= 12; ++i) titles << QStringLiteral("Window %1").arg(i);
    const auto windows = StartClient(12, titles.join(u'|'));
    ASSERT_EQ(windows.size(), 12u);
    // In the renderer's order, which need not be the stacking order.
    QStringList expected;
    for (size_t i = 0; i < windows.size(); ++i) {
        // A step of 5 through 12 windows visits each one once, as the two numbers have no common
        // factor: 0, 5, 10, 3, 8, 1, 6, 11 and so on. The first eight of these are the titles
        // expected, in an order that differs from the stacking.
        const auto& w = windows[(i * 5) % windows.size()];
        main.handles.push_back(uint32_t(w.id));
        if (i < 8) expected << w.title;
    }
    ASSERT_TRUE(Select());
    ASSERT_EQ(main.queries.size(), 1u);
    EXPECT_EQ(main.queries[0].name, u"windowHandles");
    // Room for 64 handles of four bytes, although only the first eight windows are offered.
    EXPECT_EQ(main.queries[0].bytes, 256);
    EXPECT_EQ(main.queries[0].node, test::NodeParam(m_item.Get()));
    EXPECT_EQ(Entries(Titles()), expected);

    // No stored title: the first window is shown, nothing is written.
    EXPECT_EQ(Titles()->currentIndex(), 0);
    EXPECT_EQ(Titles()->currentText(), expected[0]);
    EXPECT_TRUE(m_exe->GetSelWndTitle().isEmpty());
    EXPECT_TRUE(main.commits.empty());

    // A stored title stands in the edit, whether offered or not.
    m_exe->SetSelWndTitle(QStringLiteral("Somewhere else"));
    Select();
    EXPECT_EQ(Titles()->currentText(), u"Somewhere else");
    // Still eight after a second selection: the list is filled anew, not added to.
    EXPECT_EQ(Titles()->count(), 8);

    // Picking an entry stores its title.
    test::Choose(Titles(), 3);
    EXPECT_EQ(m_exe->GetSelWndTitle(), expected[3]);
    ASSERT_EQ(main.commits.size(), 1u);
    EXPECT_EQ(main.commits[0].name, u"SelWndTitle");
}

TEST_F(ExePage, AWindowGoneBeforeItsTitleIsSkipped) {
    const auto windows = StartClient(2, QStringLiteral("First|Second"));
    ASSERT_EQ(windows.size(), 2u);
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    // The window is created and destroyed again on a connection of its own, so its id was once
    // real but no longer names anything. XSync waits until the server has carried out each step,
    // so the window is surely gone before the page asks for its title.
    const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XSync(d, False);
    XDestroyWindow(d, gone);
    XSync(d, False);
    XCloseDisplay(d);
    // A handle past the first null one is never read.
    main.handles = {uint32_t(windows[0].id), uint32_t(gone), uint32_t(windows[1].id), 0,
                    uint32_t(windows[0].id)};
    // Asking for the title of a vanished window raises an X error, and Xlib's default handler ends
    // the process. Getting past this line shows that the page deals with that. The repeated handle
    // after the 0 would add a third entry if it were read.
    ASSERT_TRUE(Select());
    EXPECT_EQ(Entries(Titles()), (QStringList{windows[0].title, windows[1].title}));
    // And the page goes on working.
    Select();
    EXPECT_EQ(Titles()->count(), 2);
}

TEST_F(ExePage, TypedTitlesCutsArgumentsAndTheProgram) {
    ASSERT_TRUE(Select());
    EXPECT_EQ(Titles()->count(), 0) << "no renderer: no windows";
    QTest::keyClicks(Titles()->lineEdit(), QStringLiteral("Main"));
    EXPECT_EQ(m_exe->GetSelWndTitle(), u"Main");
    // Four letters, four commits.
    EXPECT_EQ(main.Names(), std::vector<QString>(4, QStringLiteral("SelWndTitle"))) << "at every keystroke";

    main.commits.clear();
    struct {
        int id;
        const char* name;
        // A pointer to the getter lets one loop check the four fields. Each row ties a control to
        // the property name in its commit and to the value it must change.
        int32_t (IExeItem::*get)();
    } const cuts[] = {{CExeItemPropertyDlg::kLeftCut, "LeftCut", &IExeItem::GetLeftCut},
                      {CExeItemPropertyDlg::kTopCut, "TopCut", &IExeItem::GetTopCut},
                      {CExeItemPropertyDlg::kRightCut, "RightCut", &IExeItem::GetRightCut},
                      {CExeItemPropertyDlg::kBottomCut, "BottomCut", &IExeItem::GetBottomCut}};
    // The values run from 11 to 14, so a field wired to the wrong property would show up as a
    // wrong number.
    int value = 11;
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        auto* field = Control<QLineEdit>(m_pane.CurrentPage(), c.id);
        field->selectAll();
        QTest::keyClicks(field, QString::number(value));
        EXPECT_EQ(((*m_exe).*c.get)(), value);
        EXPECT_EQ(main.commits.back().name, QString::fromLatin1(c.name));
        ++value;
    }

    main.commits.clear();
    auto* param = Control<QLineEdit>(m_pane.CurrentPage(), CExeItemPropertyDlg::kParam);
    // Unlike the title and the cuts, the arguments are stored only when the apply button is
    // pressed, and the commit then carries no property name.
    param->setText(QStringLiteral("--full-screen"));
    EXPECT_TRUE(m_exe->GetExeParam().isEmpty()) << "typed only";
    Control<QPushButton>(m_pane.CurrentPage(), CExeItemPropertyDlg::kApplyParam)->click();
    EXPECT_EQ(m_exe->GetExeParam(), u"--full-screen");
    ASSERT_EQ(main.commits.size(), 1u);
    EXPECT_TRUE(main.commits[0].name.isNull());

    lt::test::CScriptedPrompter prompter;
    // The answers are used in the order they are scripted: an empty list cancels the first dialog,
    // and the second one gets the path.
    prompter.ScriptFiles({});
    prompter.ScriptFiles({QStringLiteral(LT_XCLIENT_PATH)});
    auto* choose = Control<QPushButton>(m_pane.CurrentPage(), CExeItemPropertyDlg::kChoose);
    choose->click();
    EXPECT_TRUE(m_exe->GetExePath().isEmpty()) << "cancelled";
    EXPECT_EQ(main.commits.size(), 1u);
    choose->click();
    EXPECT_EQ(m_exe->GetExePath(), QStringLiteral(LT_XCLIENT_PATH));
    EXPECT_EQ(Control<QLineEdit>(m_pane.CurrentPage(), CExeItemPropertyDlg::kPath)->text(),
              QStringLiteral(LT_XCLIENT_PATH));
    // Choosing a program refreshes the path field but must leave the arguments as they were.
    EXPECT_EQ(param->text(), u"--full-screen");
    ASSERT_EQ(main.commits.size(), 2u);
    EXPECT_TRUE(main.commits[1].name.isNull());
    const auto requests = prompter.Requests();
    // The cancelled dialog is recorded too, so the request for the chosen file is the second one.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].form, "ChooseFile");
    EXPECT_TRUE(requests[1].file.executablesOnly);
    EXPECT_EQ(requests[1].file.mode, FileRequest::kOpen);
}

}  // namespace
}  // namespace lt::editor
