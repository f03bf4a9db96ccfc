// The route page inside the wizard's frame, offscreen on the host's set.
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ISStepI.h"
#include "ISStepVII.h"
#include "RouteFile.h"
#include "WizardFixture.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "ltsupport/WaitFor.h"

namespace lt::screensetup::test {
namespace {

class RouteStep : public WizardTest {
protected:
    // The module is 4 x 2 with 2 scan lines and no voids, so a scan line is one row of 4 points.
    // Four clicks trace the first row, and one more completes the route of 8.
    void SetUp() override {
        WizardTest::SetUp();
        SModuleInfo m = G().GetModuleInfo();
        m.width = 4;
        m.height = 2;
        m.voidPointCount = 0;
        m.cutCount = 0;
        G().SetModuleInfo(m);
        G().SetScanMode(2);
        G().SetLineDir(0);
    }
    // The quick wizard on its route page, with no earlier route of this
    // geometry to show.
    std::unique_ptr<CIntelligentSetting> OnRoutePage() {
        auto wizard = OpenWizard(true);
        // The value has to be set before OnNext, which opens the route page.
        wizard->Values().routeScan = 0;
        wizard->OnNext();
        EXPECT_NE(Page(*wizard), nullptr);
        return wizard;
    }
    // Gives null when the wizard is on some other page, which is why the tests check the result
    // before using it.
    static CISStep_VII* Page(const CIntelligentSetting& wizard) {
        return dynamic_cast<CISStep_VII*>(wizard.Page());
    }
    // Handling one event can queue another, so the loop runs a few rounds before a test looks at
    // the result.
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QPushButton* Next(const CIntelligentSetting& wizard) {
        return C<QPushButton>(&wizard, CIntelligentSetting::kNextId);
    }
    void TraceRow0(CISStep_VII* page) {
        for (int c = 1; c <= 4; ++c) page->ClickCell(1, c, false);
    }
};

TEST_F(RouteStep, TracingFillsTheSetAndEnablesNextWithItsMessage) {
    auto wizard = OnRoutePage();
    CISStep_VII* page = Page(*wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Next(*wizard)->isEnabled());
    // One head row and one head column surround the 4 x 2 pixels, so cell (1, 1) is pixel (0, 0).
    // ClickCell takes row then column from 1, while route points are x then y from 0.
    EXPECT_EQ(page->Grid()->GetColumnCount(), 5);
    EXPECT_EQ(page->Grid()->GetRowCount(), 3);
    const SSmartSetPack& packet = wizard->Values().packet;
    EXPECT_EQ(packet.bytes[5], 8);
    for (int c = 1; c <= 4; ++c) {
        page->ClickCell(1, c, false);
        EXPECT_EQ(packet.bytes[15], c / 4) << c;
        EXPECT_EQ(packet.Word(13), G().RealPointToVoidPoint(c % 4)) << c;
        // Byte 5 is expected to be 8 while the first line is traced, 9 once it is full, and 0 when
        // the whole route is done.
        EXPECT_EQ(packet.bytes[5], c < 4 ? 8 : 9) << c;
        EXPECT_EQ(page->Grid()->GetItemText(1, c), QString::number(c));
    }
    EXPECT_EQ(page->Route().Direction(), 0);
    Settle();
    EXPECT_FALSE(Next(*wizard)->isEnabled());

    // The request count is taken before the last click, so that only messages caused by completing
    // the route are searched.
    const size_t asked = m_prompter.Requests().size();
    // Any cell of row 2 would do: the first line is row 1 in full, so this click places the whole
    // second row, starting at column 1.
    page->ClickCell(2, 3, false);
    Settle();
    EXPECT_EQ(page->Route().Count(), 8);
    EXPECT_EQ(packet.bytes[5], 0);
    EXPECT_TRUE(Next(*wizard)->isEnabled());
    const QStringList said = m_prompter.Messages().mid(int(asked));
    EXPECT_TRUE(said.contains(T("IDS_SCREENSetup_IntellSet_IsSetState"))) << said.join('|').toStdString();
    // No engine runs here: the refused hand-over is shown with its status.
    const QString refused = Format("IDS_SCREENSetup_CISStep7_SendParamFail", {0u});
    // The expected text is formatted with status 0. A match has the same wording up to "0x" but
    // differs as a whole, so it must carry another status.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const QString& m) {
        return m.startsWith(refused.left(refused.indexOf("0x"))) && m != refused;
    })) << said.join('|').toStdString();
    for (int x = 0; x < 4; ++x) {
        const SPixelSequence* e = G().GetPixelSequence(4 + x);
        EXPECT_EQ(e->line, 1) << x;
        EXPECT_EQ(e->position, x) << x;
        EXPECT_EQ(page->Grid()->GetItemText(2, x + 1), QString::number(5 + x));
    }
    EXPECT_EQ(WizardShowSource().GetShowState(), 0);

    // Backspace anywhere on the page takes the scan line back.
    page->Grid()->setFocus();
    // The key goes to the grid, which has the focus, so the test shows that the page reacts to
    // Backspace even when a child control receives it.
    QTest::keyClick(page->Grid(), Qt::Key_Backspace);
    Settle();
    EXPECT_EQ(page->Route().Count(), 4);
    EXPECT_EQ(page->Grid()->GetItemText(2, 1), QString());
    // Byte 5 and the show state return to their values from before the second line was placed, and
    // Next is disabled again.
    EXPECT_EQ(packet.bytes[5], 9);
    EXPECT_EQ(WizardShowSource().GetShowState(), 1);
    EXPECT_FALSE(Next(*wizard)->isEnabled());

    // An incomplete route: the close box asks.
    m_prompter.ScriptAsk(kPromptCancel);
    wizard->close();
    EXPECT_EQ(m_prompter.Requests().back().text, T("IDS_SCREENSetup_IntellSet_OnClose"));
}

TEST_F(RouteStep, ShiftTracesAlongTheLastPointsColumnAndReentryShowsTheRoute) {
    // With one scan line all 8 points belong to the first line, so a plain click places a single
    // point and the runs traced with Shift can be told apart.
    G().SetScanMode(1);
    {
        auto wizard = OnRoutePage();
        CISStep_VII* page = Page(*wizard);
        ASSERT_NE(page, nullptr);
        page->ClickCell(1, 2, false);
        page->ClickCell(2, 2, true);
        EXPECT_EQ(page->Route().Points(), (std::vector<RoutePoint>{{1, 0}, {1, 1}}));
        // Shift also works along a row: from (1,1) to (3,1) it adds (2,1) and (3,1), making 4
        // points.
        page->ClickCell(2, 4, true);
        EXPECT_EQ(page->Route().Count(), 4);
        EXPECT_EQ(page->Route().Points().back(), (RoutePoint{3, 1}));
        // The four pixels still missing; a complete route is needed for closing without a question
        // and for showing it again later.
        for (auto [r, c] : {std::pair{1, 1}, {2, 1}, {1, 3}, {1, 4}}) page->ClickCell(r, c, false);
        Settle();
        ASSERT_TRUE(page->Route().IsComplete());
        EXPECT_TRUE(Next(*wizard)->isEnabled());
        // A complete route closes without a question.
        const size_t asked = m_prompter.Requests().size();
        int finished = 0;
        QObject::connect(wizard.get(), &QDialog::finished, [&] { ++finished; });
        wizard->close();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(m_prompter.Requests().size(), asked);
    }
    // The same geometry again: numbered at once, locked until Re-trace.
    auto wizard = OpenWizard(true);
    // The route must be remembered before OnNext, because the page decides on entry whether to
    // show it. The first wizard is gone by now, but its sequence is still in the set.
    wizard->Values().RememberRoute(G());
    wizard->OnNext();
    CISStep_VII* page = Page(*wizard);
    ASSERT_NE(page, nullptr);
    Settle();
    EXPECT_TRUE(page->IsLocked());
    EXPECT_TRUE(C(page, CISStep_VII::kBack)->isHidden());
    EXPECT_FALSE(C(page, CISStep_VII::kRetrace)->isHidden());
    // The old trace order comes back: pixel (1,0) was first and (3,1) fourth.
    EXPECT_EQ(page->Grid()->GetItemText(1, 2), "1");
    EXPECT_EQ(page->Grid()->GetItemText(2, 4), "4");
    EXPECT_TRUE(Next(*wizard)->isEnabled());
    page->ClickCell(1, 1, false);
    // The click on a locked page is ignored and all 8 points stay.
    EXPECT_EQ(page->Route().Count(), 8);
    C<QPushButton>(page, CISStep_VII::kRetrace)->click();
    Settle();
    EXPECT_FALSE(page->IsLocked());
    EXPECT_EQ(page->Route().Count(), 0);
    EXPECT_EQ(page->Grid()->GetItemText(1, 2), QString());
    EXPECT_FALSE(Next(*wizard)->isEnabled());
    // After Re-trace the page takes clicks again, which the single new point proves.
    page->ClickCell(1, 1, false);
    EXPECT_EQ(page->Route().Count(), 1);
}

TEST_F(RouteStep, AMouseClickOnACellTracesItsPixelAndHeadCellsDoNothing) {
    auto wizard = OnRoutePage();
    CISStep_VII* page = Page(*wizard);
    ASSERT_NE(page, nullptr);
    CGridCtrl* grid = page->Grid();
    // visualRect gives viewport coordinates, so the event is sent to the viewport and not to the
    // grid itself. This goes through real mouse handling, unlike the ClickCell calls in the other
    // tests.
    auto click = [&](int row, int col) {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Row 0 and column 0 are the head cells; neither click may add a point.
    click(0, 2);
    click(1, 0);
    EXPECT_EQ(page->Route().Count(), 0);
    click(2, 3);
    // Cell row 2, column 3 is pixel x = 2, y = 1.
    EXPECT_EQ(page->Route().Points(), (std::vector<RoutePoint>{{2, 1}}));
    EXPECT_EQ(grid->GetItemText(2, 3), "1");
}

TEST_F(RouteStep, QuickBackReturnsToTheQuickPageAndResetEmptiesTheRoute) {
    auto wizard = OnRoutePage();
    CISStep_VII* page = Page(*wizard);
    ASSERT_NE(page, nullptr);
    page->ClickCell(1, 1, false);
    page->ClickCell(1, 2, false);
    // Answering No must leave both points in place; only the Yes further down empties the route.
    m_prompter.ScriptAsk(kPromptNo);
    C<QPushButton>(page, CISStep_VII::kReset)->click();
    EXPECT_EQ(page->Route().Count(), 2);
    m_prompter.ScriptAsk(kPromptYes);
    C<QPushButton>(page, CISStep_VII::kReset)->click();
    EXPECT_EQ(m_prompter.Requests().back().text, T("VEZODEDOR4_Sure_Continue_Reset_Routine"));
    EXPECT_EQ(page->Route().Count(), 0);
    const SSmartSetPack& packet = wizard->Values().packet;
    EXPECT_EQ(packet.bytes[5], 8);
    EXPECT_EQ(packet.bytes[13] | packet.bytes[14] | packet.bytes[15], 0);
    EXPECT_EQ(page->Grid()->GetItemText(1, 1), QString());
    const std::vector<uint32_t> frame = WizardShowSource().Frame();
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == 0; }));

    wizard->OnBack();
    ASSERT_NE(dynamic_cast<CISStep1Quick*>(wizard->Page()), nullptr);
}

TEST_F(RouteStep, RepeatMenuOffersTheDirectionsThatFit) {
    SModuleInfo m = G().GetModuleInfo();
    // With 8 columns a scan line has 8 points. Two traced points leave it unfinished, which a
    // repeat needs, and leave room on the right for three copies. The width is set before the page
    // opens, since the page is built for the geometry in the set.
    m.width = 8;
    G().SetModuleInfo(m);
    auto wizard = OnRoutePage();
    CISStep_VII* page = Page(*wizard);
    ASSERT_NE(page, nullptr);
    page->ClickCell(1, 1, false);
    page->ClickCell(1, 2, false);
    BCMenu menu;
    QList<BCMenu*> subs;
    page->FillRepeatMenu(menu, &subs);
    ASSERT_EQ(subs.size(), 1);
    // The block lies at the left edge and spans the module's height, so right is the only
    // direction offered.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), T("SCREENSetup_ISStep_RightRepeatRect"));
    EXPECT_EQ(subs[0]->actions().size(), 4);
    page->RunCommand(32848);  // mirrored repeat to the right
    std::vector<int> columns;
    for (const RoutePoint& p : page->Route().Points()) columns.push_back(p.x);
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 3, 2, 5, 4, 7, 6}));
    // The first mirrored copy starts at its far side, so grid column 4, which is x = 3, becomes
    // the third point.
    EXPECT_EQ(page->Grid()->GetItemText(1, 4), "3");
    // FillRepeatMenu hands the submenus over in this list, and the caller deletes them once they
    // are no longer used.
    qDeleteAll(subs);
}

TEST_F(RouteStep, ImportAndExportThroughThePage) {
    QTemporaryDir dir;
    auto wizard = OnRoutePage();
    CISStep_VII* page = Page(*wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(C(page, CISStep_VII::kExport)->isEnabled());

    // A refused file changes nothing and names its fault.
    page->ClickCell(1, 1, false);
    QFile bad(dir.filePath("bad.pixr"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The second pixel names column 5 of 4, so the message must carry pixel number 2. The first is
    // valid, which tests that nothing read before the fault is kept.
    bad.write("PIXEL_ROUTIN_FILE\ncolcount=4\nrowcount=2\n(1, 1)\n(5, 1)\n");
    // Closing flushes the text to disk before Import opens the file by its path.
    bad.close();
    // An image of the whole set is compared before and after, so a change in any parameter it
    // covers would show, not just one in the pixel sequence.
    const QByteArray before = SetImage(m_host.RcvParam());
    page->Import(bad.fileName());
    EXPECT_EQ(m_prompter.Requests().back().text, Format("IDS_PIXR_ROW_OR_COL_ERROR", {2}));
    EXPECT_EQ(page->Route().Count(), 1);
    EXPECT_EQ(page->Grid()->GetItemText(1, 1), "1");
    EXPECT_EQ(SetImage(m_host.RcvParam()), before);

    PixelRoute route;
    ASSERT_EQ(route.Init(4, 2, 2), S_OK);
    // The route runs backwards from (3,1) to (0,0), so after the import cell (2, 4) shows 1 and
    // entry 7 holds position 0. A reader that sorted the points would fail here.
    for (int i = 7; i >= 0; --i) route.Append(i % 4, i / 4);
    ASSERT_EQ(WriteRouteFile(dir.filePath("good.pixr"), route), S_OK);
    page->Import(dir.filePath("good.pixr"));
    Settle();
    // Completing a route by clicks shows this message; an import that completes one must not.
    EXPECT_FALSE(m_prompter.Messages().contains(T("IDS_SCREENSetup_IntellSet_IsSetState"))) << "quiet";
    EXPECT_EQ(page->Route().Points(), route.Points());
    EXPECT_EQ(page->Grid()->GetItemText(2, 4), "1");
    EXPECT_EQ(G().GetPixelSequence(7)->position, 0);
    EXPECT_TRUE(Next(*wizard)->isEnabled());
    EXPECT_TRUE(C(page, CISStep_VII::kExport)->isEnabled());

    page->Export(dir.filePath("out.pixr"));
    QFile out(dir.filePath("out.pixr"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The page writes the same bytes as RouteFileContent for the route that was imported, so its
    // order survives both ways.
    EXPECT_EQ(out.readAll(), RouteFileContent(route));
    // A directory in the place of the target makes the export fail, and the page has to report it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    page->Export(dir.filePath("folder"));
    EXPECT_EQ(m_prompter.Requests().back().text, T(kSaveFailKey));
}

}  // namespace
}  // namespace lt::screensetup::test
