// Editing on a screen window through real mouse and key events on an X
// server of its own: region drags and resizes, window drags, the context
// menu and its commands, and the messages the owner reads off the bus.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "ltapp/output/ScreenWnd.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

// fontconfig keeps its configuration for the life of the process once the
// menu has looked up its font, libdbus the session bus the widgets asked;
// that memory is the libraries'.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by name, hence the C linkage and default visibility. Each
    // newline-ended entry drops the leaks whose stack passes through that library.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace lt::output {
namespace {

// One message as the owner's listener got it. The listener copies the text out of the message, so
// a test can read it long after the sender's buffer is gone.
struct Sent {
    uint32_t message;
    uintptr_t w;
    QString text;  // the property name of 1255
};

// The window has the size of its 200 x 100 program, so a point in the window is the same point in
// the program. The tests can therefore aim at the region at (10, 10, 40, 20) with plain window
// coordinates.
class ScreenWndEdit : public ::testing::Test {
protected:
    // The application object keeps references to argc and argv, so both are static. It is made
    // once for the process, and not at all without a display, where its constructor would abort
    // the run.
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "ScreenWndEditTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        // The skip leaves SetUp at once, but TearDown still runs, so it has to cope with a window
        // that was never made.
        if (!QApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        ASSERT_TRUE(m_dir.isValid());
        m_config.Init(m_dir.filePath(QStringLiteral("LUMENTIDE.cfg")));
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        ASSERT_EQ(Prj_CreateProgram(m_program.Put()), S_OK);
        m_program->SetName("LED1");
        m_program->SetWidth(200);
        m_program->SetHeight(100);
        m_project->AddProgram(m_program.Get());
        ASSERT_EQ(Prj_CreatePage(m_page.Put()), S_OK);
        m_program->AddPage(m_page.Get());
        m_region = AddRegion(10, 10, 40, 20);
        // Stands in for the owner window. Everything gets the answer 0 except the question whether
        // regions may be edited, which gets the value the test has set.
        MessageBus::Listen(&m_owner, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            // Pointer reports come with every mouse move. Dropping them here lets the tests check
            // the exact number and order of the editing messages.
            if (m == kMsgTestPatternMouse || m == kMsgPointerOver) return 0;
            // For a node change, l may point to a UTF-16 property name. For other messages it is
            // not a string and must not be read as one.
            const auto* name = m == kMsgNodeChanged && l ? reinterpret_cast<const char16_t*>(l) : nullptr;
            sent.push_back({m, w, name ? QString::fromUtf16(name) : QString()});
            return m == kMsgMayEditRegions ? mayEditRegions : 0;
        });
        m_wnd = std::make_unique<CScreenWnd>(m_project.Get(), 0);
        ScreenWndHost host;
        host.config = &m_config;
        host.owner = &m_owner;
        // Both callbacks read the fixture's members when they are called, so a test can change the
        // right or the play mode after SetUp without setting the host again.
        host.mayEdit = [this] { return mayEdit; };
        host.playMode = [this] { return playMode; };
        m_wnd->SetHost(host);
        // Shown, but not kept on top. The position (100, 100) is the starting point the window
        // drag tests count from.
        ASSERT_EQ(m_wnd->Create(QRect(100, 100, 200, 100), true, false), S_OK);
        // Mouse events sent before the window is exposed could be lost, so the wait comes before
        // any input.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wnd.get()));
        m_wnd->SetShowNode(m_page.Get());
    }
    // The window goes first, while its owner still listens. Then the listener is removed, since it
    // holds a pointer to this fixture.
    void TearDown() override {
        m_wnd.reset();
        MessageBus::Forget(&m_owner);
    }
    // Needs m_page to exist already. Where two regions overlap, the one added later is hit first,
    // which the layer test relies on.
    ComPtr<IRegion> AddRegion(int x, int y, int w, int h) {
        ComPtr<IRegion> r;
        EXPECT_EQ(Prj_CreateRegion(r.Put()), S_OK);
        r->SetRect(x, y, w, h);
        m_page->AddRegion(r.Get(), 1);
        return r;
    }
    // Press at from, move by (dx, dy) in steps, then finish with the key or
    // the left button's release.
    void Drag(QPoint from, int dx, int dy, Qt::Key finish = Qt::Key_unknown) {
        QTest::mousePress(m_wnd.get(), Qt::LeftButton, {}, from);
        // The window may move under the pointer: keep to its global path.
        const QPoint global = m_wnd->mapToGlobal(from);
        // Two moves, half the way and then all of it: (30, 20) gives (15, 10) and (30, 20). Odd
        // distances round towards zero, so (-5, -4) gives (-2, -2) first.
        for (int step = 1; step <= 2; ++step) {
            const QPoint to = global + QPoint(dx * step / 2, dy * step / 2);
            QTest::mouseMove(m_wnd.get(), m_wnd->mapFromGlobal(to));
        }
        // With a finishing key no button release is sent, so a drag that ends here was ended by
        // the key alone.
        if (finish != Qt::Key_unknown)
            QTest::keyClick(m_wnd.get(), finish);
        else
            QTest::mouseRelease(m_wnd.get(), Qt::LeftButton, {},
                                m_wnd->mapFromGlobal(global + QPoint(dx, dy)));
    }
    int Count(uint32_t message) const {
        return int(
            std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.message == message; }));
    }
    // Walks the submenus depth first. An entry that opens a submenu is replaced by that submenu's
    // entries, and separators are left out.
    QList<QAction*> Leaves(QMenu* menu) const {
        QList<QAction*> out;
        for (QAction* a : menu->actions()) {
            if (a->menu())
                out += Leaves(a->menu());
            else if (!a->isSeparator())
                out << a;
        }
        return out;
    }
    // Matches the command number stored in the action's data and returns null when it is not
    // listed. The action belongs to the menu, so the pointer is good only while the menu lives.
    QAction* Find(QMenu* menu, int id) const {
        for (QAction* a : Leaves(menu))
            if (a->data().toInt() == id) return a;
        return nullptr;
    }

    // Declared before the configuration, so the directory with the settings file is removed after
    // the configuration object is gone.
    QTemporaryDir m_dir;
    CZk4Config m_config;
    QObject m_owner;
    ComPtr<IProject> m_project;
    ComPtr<IProgram> m_program;
    ComPtr<IPage> m_page;
    ComPtr<IRegion> m_region;
    std::unique_ptr<CScreenWnd> m_wnd;
    std::vector<Sent> sent;
    bool mayEdit = true;
    // The owner's answer to kMsgMayEditRegions: 0 lets the region be edited, a negative value
    // forbids it.
    intptr_t mayEditRegions = 0;
    // With 2 a window drag shows just a frame and a text, as the desktop copy test checks.
    int32_t playMode = 1;
};

TEST_F(ScreenWndEdit, DraggingARegionMovesItByThePointerAndEscapePutsItBack) {
    // The press is inside the region, so its corner goes from (10, 10) to (40, 30) and its size
    // stays.
    Drag(QPoint(20, 15), 30, 20);
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{40, 30, 40, 20}));
    EXPECT_EQ(Count(kMsgRegionMoved), 1);
    ASSERT_FALSE(sent.empty());
    // Permission is asked before anything changes, the Rect changes follow while the pointer
    // moves, and the single moved message closes the drag.
    EXPECT_EQ(sent.front().message, kMsgMayEditRegions);
    EXPECT_GE(Count(kMsgNodeChanged), 1);
    for (const Sent& s : sent)
        if (s.message == kMsgNodeChanged) {
            EXPECT_EQ(s.text, u"Rect");
        }
    EXPECT_EQ(sent.back().message, kMsgRegionMoved);
    EXPECT_FALSE(m_wnd->IsDragging());

    sent.clear();
    // (50, 35) lies inside the region's new place, x 40 to 80 and y 30 to 50. The moves carry it
    // off and Escape brings it back to where this drag began, not to its first position.
    Drag(QPoint(50, 35), 30, 20, Qt::Key_Escape);
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{40, 30, 40, 20}));
    EXPECT_FALSE(m_wnd->IsDragging());

    // Kept inside the program: a region wider than it ends at x = W - w.
    m_region->SetRect(0, 0, 300, 20);
    // A step to x = 10 is past the limit of 200 - 300 = -100, so the region jumps to -100 although
    // the pointer went right.
    Drag(QPoint(100, 5), 10, 0);
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{-100, 0, 300, 20}));
}

TEST_F(ScreenWndEdit, APressJustOutsideACornerResizesByItsGrip) {
    // (7, 7) is 3 pixels outside the corner at (10, 10), so the grip reaches beyond the rectangle.
    // Left and top follow the pointer to 5 and 6, while the right edge stays at 50 and the bottom
    // at 30: hence 45 x 24.
    Drag(QPoint(7, 7), -5, -4);
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{5, 6, 45, 24}));
    EXPECT_EQ(Count(kMsgRegionMoved), 0);
    ASSERT_EQ(Count(kMsgRegionResized), 1);
    EXPECT_EQ(sent.back().message, kMsgRegionResized);
    // A resize by mouse names its region in w. The menu command that changes the rectangle sends 0
    // there.
    EXPECT_EQ(sent.back().w, reinterpret_cast<uintptr_t>(m_region.Get()));

    // Right button during a resize restores the starting rectangle.
    QTest::mousePress(m_wnd.get(), Qt::LeftButton, {}, QPoint(50, 30));  // grip 3
    // The grip started on the lower right corner, 5 + 45 = 50 and 6 + 24 = 30. Moving it by (20,
    // 10) gives 65 x 34 with the upper left corner unmoved.
    QTest::mouseMove(m_wnd.get(), QPoint(70, 40));
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{5, 6, 65, 34}));
    // The left button is still down here. The right press alone has to end the resize, without
    // waiting for a release.
    QTest::mousePress(m_wnd.get(), Qt::RightButton, {}, QPoint(70, 40));
    EXPECT_FALSE(m_wnd->IsDragging());
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{5, 6, 45, 24}));
}

TEST_F(ScreenWndEdit, TheHigherLayerIsHitAndLockedOrForbiddenRegionsStay) {
    ComPtr<IRegion> top = AddRegion(30, 15, 40, 20);
    // (35, 20) lies in both rectangles, (15, 15) only in the first one and (150, 80) in neither,
    // which gives a null region.
    EXPECT_EQ(m_wnd->HitTestRegions(QPoint(35, 20)).region.Get(), top.Get());
    EXPECT_EQ(m_wnd->HitTestRegions(QPoint(15, 15)).region.Get(), m_region.Get());
    EXPECT_EQ(m_wnd->HitTestRegions(QPoint(150, 80)).region.Get(), nullptr);

    top->SetLocked(1);
    // The drag starts where both regions overlap. The lower one is checked further down to be
    // still at (10, 10), so a locked region does not pass the drag on to the one beneath it.
    Drag(QPoint(35, 20), 30, 20);
    EXPECT_EQ(top->GetRect(), (SRegionRect{30, 15, 40, 20}));

    // The owner's negative answer forbids region editing.
    mayEditRegions = -1;
    // (15, 15) is left of the upper region, so this drag meets the unlocked one and only the
    // owner's answer can hold it back.
    Drag(QPoint(15, 15), 30, 20);
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{10, 10, 40, 20}));
    EXPECT_EQ(Count(kMsgRegionMoved), 0);
}

TEST_F(ScreenWndEdit, AUserWithoutTheEditRightMovesNothing) {
    mayEdit = false;
    // Window moves are permitted on purpose, so that the missing edit right is the only thing left
    // to stop the drag further down.
    m_config.SetIsPermitMoveScrnWnd(1);
    Drag(QPoint(20, 15), 30, 20);
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{10, 10, 40, 20}));
    std::unique_ptr<QMenu> menu = m_wnd->BuildContextMenu(QPoint(20, 15), true);
    // Commands the user may not use are still listed, but disabled. Find would return null if one
    // were left out.
    for (int id : {50026, 50011, 51104, 51105, 51108}) EXPECT_FALSE(Find(menu.get(), id)->isEnabled()) << id;
    // True means that the command number belongs to this window, not that anything was done. The
    // unchanged rectangle shows that it did nothing.
    EXPECT_TRUE(m_wnd->OnCommand(50011));
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{10, 10, 40, 20}));
    // With a program shown, a press drags the window instead of a region, so the same right is
    // checked on the other path.
    m_wnd->SetShowNode(m_program.Get());
    Drag(QPoint(20, 15), 30, 20);
    EXPECT_EQ(m_wnd->position(), QPoint(100, 100));
    // Not even the question about region editing was sent: the user's right is checked before the
    // owner is asked.
    EXPECT_TRUE(sent.empty());
}

TEST_F(ScreenWndEdit, WindowDragNeedsThePermissionAndEscapeLeavesItMoved) {
    // The position is written to the settings only for a window that is to remember it, and the
    // wait below depends on that.
    m_config.SetRememberPreviewPos(1);
    // A shown program and no node at all both make a press drag the window. The casts give the two
    // list entries one common type.
    for (IPrjNode* node : {static_cast<IPrjNode*>(m_program.Get()), static_cast<IPrjNode*>(nullptr)}) {
        m_wnd->SetShowNode(node);
        m_config.SetIsPermitMoveScrnWnd(0);
        Drag(QPoint(5, 5), 30, 20);
        EXPECT_EQ(m_wnd->position(), QPoint(100, 100));
        m_config.SetIsPermitMoveScrnWnd(1);
        Drag(QPoint(5, 5), 30, 20, Qt::Key_Escape);
        // Escape ends the drag but leaves the window at 100 + 30 and 100 + 20. A region drag would
        // have been undone.
        EXPECT_EQ(m_wnd->position(), QPoint(130, 120));
        EXPECT_FALSE(m_wnd->IsDragging());
        // The move reaches the settings once the server has made it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Right and bottom are exclusive: 130 + 200 = 330 and 120 + 100 = 220.
            const RECT r = m_config.GetScreenRect(0);
            return r.left == 130 && r.top == 120 && r.right == 330 && r.bottom == 220;
        }));
        // Puts the window back, because the next round expects to start from (100, 100).
        m_wnd->setPosition(100, 100);
    }
    // A system key ends a window drag too.
    Drag(QPoint(5, 5), 30, 20, Qt::Key_Alt);
    EXPECT_FALSE(m_wnd->IsDragging());
    EXPECT_EQ(m_wnd->position(), QPoint(130, 120));
    m_wnd->setPosition(100, 100);
    // With the project shown a press does nothing; a page's empty spot drags the window.
    m_wnd->SetShowNode(m_project.Get());
    // (150, 80) is clear of the region, so with the page shown the same press falls on an empty
    // spot.
    Drag(QPoint(150, 80), 30, 20);
    EXPECT_EQ(m_wnd->position(), QPoint(100, 100));
    m_wnd->SetShowNode(m_page.Get());
    Drag(QPoint(150, 80), 30, 20);
    EXPECT_EQ(m_wnd->position(), QPoint(130, 120));
}

TEST_F(ScreenWndEdit, DesktopCopyDragShowsOnlyTheRedFrameAndItsText) {
    playMode = 2;
    m_config.SetIsPermitMoveScrnWnd(1);
    m_wnd->SetShowNode(nullptr);
    QTest::mousePress(m_wnd.get(), Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer goes 10 pixels each way and takes the window along to (110, 110), so it is again
    // over (5, 5) of the window.
    QTest::mouseMove(m_wnd.get(), QPoint(15, 15));
    ASSERT_TRUE(m_wnd->IsDragOverlay());
    const QRegion shape = m_wnd->mask();
    // The mask leaves only its own pixels visible. In a 200 x 100 window the last column is 199
    // and the last row 99, so these points test three sides of the frame.
    EXPECT_TRUE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(199, 50)));
    EXPECT_TRUE(shape.contains(QPoint(100, 99)));
    EXPECT_FALSE(shape.contains(QPoint(10, 50))) << "left of the text, inside the frame";
    EXPECT_FALSE(shape.contains(QPoint(100, 20))) << "above the text";
    // The text sits at the pointer + (16, 16); the pointer is at (5, 5) of
    // the moved window.
    const QRect text = (shape - QRegion(3, 3, 194, 94).xored(QRegion(0, 0, 200, 100))).boundingRect();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_GE(text.left(), 5 + 16);
    EXPECT_GE(text.top(), 5 + 16);
    QTest::mouseRelease(m_wnd.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(m_wnd->IsDragOverlay());
    // An empty mask means an unshaped window, so the whole picture is visible again after the
    // release.
    EXPECT_TRUE(m_wnd->mask().isEmpty());
    EXPECT_EQ(m_wnd->position(), QPoint(110, 110));
}

TEST_F(ScreenWndEdit, ContextMenuListsThePagesAndItsCommandsReachTheOwner) {
    // SetUp has already added a page at index 0, so these 69 make 70.
    for (int i = 1; i < 70; ++i) {
        ComPtr<IPage> page;
        ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
        page->SetName(QStringLiteral("P%1").arg(i));
        m_program->AddPage(page.Get());
    }
    // The second argument stands for a held Shift key. Building the menu also records the region
    // under the point, and OnCommand works on that one later.
    std::unique_ptr<QMenu> menu = m_wnd->BuildContextMenu(QPoint(20, 15), false);
    EXPECT_EQ(m_wnd->MenuRegion(), m_region.Get());
    int pages = 0;
    // A page's command is 50100 plus its index, so the last of the 70 pages is 50169. The
    // comparison adds 1 for each number in that range.
    for (QAction* a : Leaves(menu.get())) pages += a->data().toInt() >= 50100 && a->data().toInt() < 50200;
    EXPECT_EQ(pages, 70);
    EXPECT_EQ(Find(menu.get(), 50100 + 69)->text(), u"P69");
    EXPECT_EQ(Find(menu.get(), 51104), nullptr) << "the irregular area needs Shift";
    // The temporary menu lives until the end of this statement, so the found action is still valid
    // when it is compared.
    EXPECT_NE(Find(m_wnd->BuildContextMenu(QPoint(20, 15), true).get(), 51104), nullptr);

    EXPECT_TRUE(m_wnd->OnCommand(50100 + 64));
    EXPECT_TRUE(m_wnd->OnCommand(50100 + 65)) << "listed but does not act";
    EXPECT_TRUE(m_wnd->OnCommand(50050));
    EXPECT_TRUE(m_wnd->OnCommand(50051));
    // Four commands were accepted but three messages came: index 64 is the last page the command
    // can go to, and 65 sends nothing.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].message, kMsgGotoPage);
    EXPECT_EQ(sent[1].message, kMsgNextPage);
    EXPECT_EQ(sent[2].message, kMsgPrevPage);
    // False hands the command back to the caller, as the window does not know it.
    EXPECT_FALSE(m_wnd->OnCommand(32877)) << "play is the main window's";

    // Region commands act on the region under the menu.
    sent.clear();
    m_region->SetRect(10, 10, 300, 20);
    EXPECT_TRUE(m_wnd->OnCommand(50026));
    // Centred in the program: (200 - 300) / 2 = -50 and (100 - 20) / 2 = 40. A region wider than
    // the program gets a negative x.
    EXPECT_EQ(m_region->GetRect(), (SRegionRect{-50, 40, 300, 20}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, kMsgNodeChanged);
    EXPECT_EQ(sent[0].text, u"Rect");
    EXPECT_EQ(sent[1].message, kMsgRegionResized);
    EXPECT_EQ(sent[1].w, 0u);

    sent.clear();
    EXPECT_TRUE(m_wnd->OnCommand(51109));
    EXPECT_TRUE(m_region->GetLocked());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, u"Locked");
    // The region now covers y 40 to 60, so the menu is opened at (20, 45). At the old point (20,
    // 15) it would find nothing.
    std::unique_ptr<QMenu> locked = m_wnd->BuildContextMenu(QPoint(20, 45), false);
    QAction* lock = Find(locked.get(), 51109);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isChecked());

    sent.clear();
    EXPECT_TRUE(m_wnd->OnCommand(51104));
    EXPECT_TRUE(m_config.IsEnableHollow(0));
    EXPECT_TRUE(m_wnd->OnCommand(33358));
    EXPECT_TRUE(m_config.IsPermitMoveOutScrn());
    // The command flips this setting, so the test compares with the value before and does not
    // depend on the default.
    const bool blue = m_config.IsPagePreviewFillBlue();
    EXPECT_TRUE(m_wnd->OnCommand(33364));
    EXPECT_NE(m_config.IsPagePreviewFillBlue(), blue);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, kMsgHollowChanged);
    EXPECT_EQ(sent[1].message, kMsgNodeChanged);
    // The sender passes the page as an IPrjNode pointer. The cast comes before the conversion to a
    // number because a base pointer may differ from the IPage pointer.
    EXPECT_EQ(sent[1].w, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_page.Get())));

    // No region under the menu: the region commands do nothing.
    m_wnd->BuildContextMenu(QPoint(150, 80), false);
    sent.clear();
    // The menu built above is already gone. The command goes by what building it recorded, and
    // that is now no region.
    EXPECT_TRUE(m_wnd->OnCommand(50011));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ScreenWndEdit, PointerAndKeysAreForwardedForTheTestPatterns) {
    std::vector<std::pair<uint32_t, intptr_t>> all;
    POINT seen{};
    MessageBus::Listen(&m_owner, [&](uint32_t m, uintptr_t, intptr_t l) -> intptr_t {
        // l points to the position, so it is copied during the call. The point is in window
        // coordinates.
        if (m == kMsgTestPatternMouse) seen = *reinterpret_cast<const POINT*>(l);
        all.push_back({m, l});
        return 0;
    });
    QTest::mouseMove(m_wnd.get(), QPoint(12, 34));
    EXPECT_EQ(seen.x, 12);
    EXPECT_EQ(seen.y, 34);
    ASSERT_GE(all.size(), 2u);
    // One move gives the pattern position first and the pointer report last.
    EXPECT_EQ(all.front().first, kMsgTestPatternMouse);
    EXPECT_EQ(all.back().first, kMsgPointerOver);
    EXPECT_EQ(all.back().second, 0) << "screen index";
    all.clear();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Sent straight to the window and handled before the call returns, so neither keyboard focus
    // nor waiting is involved.
    QCoreApplication::sendEvent(m_wnd.get(), &right);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, kMsgTestPatternKey);
    // The right arrow arrives as 0x27 with bit 16 set, 65575 in all, and not as Qt's own key
    // value.
    EXPECT_EQ(all[0].second, 65536 + 0x27);
}

TEST_F(ScreenWndEdit, ADoubleClickAsksAHiddenMainWindowToShow) {
    // Never shown at first, so the window finds its owner hidden.
    QWidget main;
    std::vector<uintptr_t> commands;
    MessageBus::Listen(&main, [&](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        if (m == kMsgCommand) commands.push_back(w);
        return 0;
    });
    ScreenWndHost host;
    host.owner = &main;
    m_wnd->SetHost(host);
    QTest::mouseDClick(m_wnd.get(), Qt::LeftButton, {}, QPoint(150, 80));
    // A double click consists of several button events, yet exactly one command may come of it.
    EXPECT_EQ(commands, std::vector<uintptr_t>{uintptr_t(kCmdShowMainWindow)});
    main.show();
    commands.clear();
    QTest::mouseDClick(m_wnd.get(), Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace lt::output
