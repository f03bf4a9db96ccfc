/*
 * Checks the panel for layouts in a regular grid: numbering routes, column and row counts, typed
 * card sizes, size links and the box for empty cards. Buttons and fields act on the shared layout,
 * and the panel reports changes to the page, where the fixture records the parameter of each
 * message. Selection notices take the opposite way, from the canvas to the page, which must pass
 * them on to the panel. Tests that alter the layout directly therefore send the panel a message
 * before relying on its fields.
 */
#include <QCheckBox>
#include <QPushButton>

#include "CanvasFixture.h"
#include "LayoutSettingSimple.h"
#include "ReceiverTexts.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup::test {
namespace {

class LayoutSettingSimpleTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // A 3 x 2 grid, the first row's middle card empty.
        m_layout.ChangeColRowCount(3, 2);
        SRcvRegionEx empty;
        empty.region.flags = SRcvRegionData::kNoUse;
        empty.mask = SRcvRegionEx::kMaskNoUse;
        // SetSelectedRcvRegionInfo() works on the selected cards, so card 1 is selected just for
        // this call. Clearing the selection afterwards lets each test start without one.
        m_layout.SelectRcvRegion(1, 1);
        m_layout.SetSelectedRcvRegionInfo(empty, 0);
        m_layout.SelectNone();
        m_panel = new CLayoutSettingSimple(m_canvas, &m_page);
        // The page forwards the canvas's selection notices to the panel.
        MessageBus::Listen(&m_page, [this](uint32_t message, uintptr_t wParam, intptr_t) {
            // The parameter is kept as well as the count: 0 and 1 tell a change that reaches the
            // host from one that is only recorded.
            if (message == kMsgLayoutChanged) m_changes.push_back(int(wParam));
            if (message == kMsgLayoutSelChanged) MessageBus::Send(m_panel, message, wParam, 0);
            return intptr_t(0);
        });
    }
    void Press(int id) { FindControl<QAbstractButton>(m_panel, id)->click(); }
    // The position in the result is the cell, counted row by row, so in the 3 x 2 grid index 3 is
    // the first card of the second row.
    std::vector<int> Numbers() const {
        std::vector<int> out;
        for (int n = 0; n < m_layout.GetTotalCount(); ++n) out.push_back(m_layout.GetRcvRegion(n)->cardIndex);
        return out;
    }
    // Selects as a user would: the layout first, then the notice that makes the panel refresh its
    // fields from it.
    void Select(std::initializer_list<int> cards) {
        m_layout.SelectNone();
        for (int n : cards) m_layout.SelectRcvRegion(n, 1);
        MessageBus::Send(m_panel, kMsgLayoutSelChanged, 1, 0);
    }

    CLayoutSettingSimple* m_panel = nullptr;
    std::vector<int> m_changes;
};

TEST_F(LayoutSettingSimpleTest, RoutesNumberAroundEmptyCards) {
    const int kept = m_layout.GetRcvRegion(1)->cardIndex;
    // The first route runs along the top row and back along the bottom one, through cells 0, 2, 5,
    // 4, 3. The second starts at the bottom right: 5, 4, 3, 0, 2. The last two go by columns,
    // turning at each end: 0, 3, 4, 2, 5 and 5, 2, 4, 3, 0. Cell 1 takes no number from the
    // sequence, so the others stay consecutive from 0 to 4.
    struct Case {
        int route;
        std::vector<int> numbers;  // by cell, the empty card's own number at 1
    } cases[] = {{8097, {0, kept, 1, 4, 3, 2}},
                 {8100, {3, kept, 4, 2, 1, 0}},
                 {8115, {0, kept, 3, 1, 2, 4}},
                 {8118, {4, kept, 1, 3, 2, 0}}};
    for (const Case& c : cases) {
        Press(c.route);
        EXPECT_EQ(Numbers(), c.numbers) << c.route;
        EXPECT_TRUE(m_layout.IsInited(0)) << c.route;
        EXPECT_FALSE(m_layout.IsInited(1)) << "the empty card is passed over";
    }
    EXPECT_TRUE(m_changes.empty()) << "routes are recorded with the next change";
}

TEST_F(LayoutSettingSimpleTest, CountButtonsStopAtTheLimits) {
    Press(8029);  // rows - at 2 rows
    EXPECT_EQ(m_layout.GetRowCount(), 1);
    Press(8029);
    EXPECT_EQ(m_layout.GetRowCount(), 1) << "rows - at 1 row does nothing";
    // Two presses but one message: the refused row button is silent, unlike the refused column
    // button below.
    EXPECT_EQ(m_changes, std::vector<int>{0});

    m_layout.ChangeColRowCount(256, 1);
    MessageBus::Send(m_panel, kMsgLayoutReload, 0, 0);
    m_changes.clear();
    Press(8028);
    EXPECT_EQ(m_layout.GetColCount(), 256);
    EXPECT_EQ(m_changes, std::vector<int>{0}) << "a refused column + still tells the page";
    EXPECT_EQ(Text(m_panel, 8068), QStringLiteral("256"));

    // 204 x 10 = 2040 cards fit. One more column makes 2050 and one more row 2244, both above
    // 2048, though neither count is at its own limit.
    m_layout.ChangeColRowCount(204, 10);
    MessageBus::Send(m_panel, kMsgLayoutReload, 0, 0);
    Press(8028);  // 205 x 10 passes 2048 cards
    EXPECT_EQ(m_layout.GetColCount(), 204);
    Press(8096);
    EXPECT_EQ(m_layout.GetRowCount(), 10) << "rows + past 2048 cards is refused";
}

TEST_F(LayoutSettingSimpleTest, ClickingUninitialisedCardsNumbersThemInTurn) {
    // Only cards without a number take one from a click. With the origin at -30 and cells of 80 x
    // 64, the point (200, 40) is (170, 10) in the grid and so card 2; the next two points hit
    // cards 3 and 0.
    m_layout.ResetIndex();
    for (QPoint at : {QPoint(200, 40), QPoint(40, 100), QPoint(40, 40)})
        QTest::mouseClick(m_canvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(m_layout.GetRcvRegion(2)->cardIndex, 0);
    EXPECT_EQ(m_layout.GetRcvRegion(3)->cardIndex, 1);
    EXPECT_EQ(m_layout.GetRcvRegion(0)->cardIndex, 2);
    EXPECT_EQ(m_changes, (std::vector<int>{0, 0, 0}));
}

TEST_F(LayoutSettingSimpleTest, TypedSizesFollowTheLinksAndRanges) {
    // The button toggles the link, so it is switched off first to make the press switch it on.
    Config()->SetIsLayoutVLink(0);
    Press(8101);
    EXPECT_TRUE(Config()->IsLayoutVLink());
    Select({0});
    Type(m_panel, 8071, QStringLiteral("100"));
    EXPECT_EQ(m_layout.GetRcvRegion(0)->width, 100);
    // Card 3 lies below card 0 in the first column and was not selected.
    EXPECT_EQ(m_layout.GetRcvRegion(3)->width, 100) << "the column link sizes the whole column";
    EXPECT_EQ(m_changes.back(), 1) << "typed sizes are recorded without telling the host";

    Type(m_panel, 8071, QStringLiteral("0"));
    EXPECT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_EQ(Text(m_panel, 8071), QStringLiteral("100")) << "a refused value shows the previous one";
    EXPECT_EQ(m_layout.GetRcvRegion(0)->width, 100);

    // Two widths in the selection leave the field as it was.
    Select({0, 2});
    // Card 0 is 100 wide and card 2 kept its old width, so there is no common value to show;
    // selecting card 2 alone brings its own width into the field.
    EXPECT_EQ(Text(m_panel, 8071), QStringLiteral("100"));
    Select({2});
    EXPECT_EQ(Text(m_panel, 8071), QString::number(m_layout.GetRcvRegion(2)->width));
}

TEST_F(LayoutSettingSimpleTest, LinksShowTheirStateAndOutliveARestart) {
    // The settings file seals its secrets with a machine key: one of the test's own.
    qputenv("LUMENTIDE_KEY_FILE", (m_host.Folder() + QStringLiteral("/key/machine.key")).toLocal8Bit());
    lt::testsupport::UseOwnGroupForKeys();
    // Compares a button's icon with the numbered picture pixel by pixel. Both are converted to one
    // format, because images in different formats do not compare equal. The null check reports a
    // picture that failed to load.
    const auto shows = [this](int button, int picture) {
        const QImage want = QImage(QStringLiteral(":/screensetup/layout/%1.png").arg(picture))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_FALSE(want.isNull()) << picture;
        const QImage got = FindControl<QAbstractButton>(m_panel, button)
                               ->icon()
                               .pixmap(16, 16)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return got == want;
    };
    struct Link {
        int button, on, off;
        BOOL (CZk4Config::*get)() const;
    };
    for (const Link& link : {Link{8101, 8081, 8080, &CZk4Config::IsLayoutVLink},
                             Link{8102, 8078, 8079, &CZk4Config::IsLayoutHLink}}) {
        // Two presses pass through both states, whichever one the link starts in.
        for (int turn = 0; turn < 2; ++turn) {
            Press(link.button);
            const bool on = (Config()->*link.get)() != 0;
            EXPECT_TRUE(shows(link.button, on ? link.on : link.off)) << link.button << " on " << on;
            // A second configuration read from the same path has nothing but the file to go by, so
            // it shows that the press was saved and not just kept in memory.
            CZk4Config restarted;
            ASSERT_EQ(restarted.LoadCopy(Config()->GetConfigPath()), S_OK);
            EXPECT_EQ((restarted.*link.get)() != 0, on)
                << link.button << ": the link is in the settings file";
        }
    }
    for (const auto& [button, picture] : {std::pair{8097, 8067}, {8100, 8070}, {8115, 8071}, {8118, 8074}})
        EXPECT_TRUE(shows(button, picture)) << button;
    // Both variables are process-wide and would otherwise carry over into later tests.
    qunsetenv("LUMENTIDE_KEY_FILE");
    qunsetenv("LUMENTIDE_GROUP");
}

TEST_F(LayoutSettingSimpleTest, IndeterminateEmptyBoxMakesCardsUsed) {
    // Card 0 is used and card 1 is empty, so the box can show neither state for both.
    Select({0, 1});
    auto* box = FindControl<QCheckBox>(m_panel, 8021);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // Qt by itself would take a three-state box from partly checked to checked. Here the first
    // click must clear the box and make both cards used, and the next one marks both as empty.
    box->click();
    EXPECT_FALSE(m_layout.IsNoUse(0));
    EXPECT_FALSE(m_layout.IsNoUse(1));
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    box->click();
    EXPECT_TRUE(m_layout.IsNoUse(0));
    EXPECT_TRUE(m_layout.IsNoUse(1));
}

}  // namespace
}  // namespace lt::screensetup::test
