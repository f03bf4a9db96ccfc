/*
 * Checks the panel that edits freely placed cards through a grid, count buttons and a typed count.
 * The panel, the canvas and the test share one layout: edits in the panel must reach the layout
 * and be announced to the page, while changes made directly in the layout show in the panel only
 * after a message to it. The fixture listens on the page and counts the change messages, which
 * shows whether an action was announced.
 */
#include <QPushButton>

#include "CanvasFixture.h"
#include "LayoutSettingComplex.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/MessageBus.h"

namespace lt::screensetup::test {
namespace {

class LayoutSettingComplexTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // The cards are set up before the panel is built, because the panel fills its grid from
        // the layout when it is created. They start at 0, 100, 200 and 300 with width 90, so a
        // card is recognised by its x. Row 0 of the grid is the header, so card n is in row n + 1.
        m_layout.SetSimpleStyle(false);
        m_layout.ChangeTotalCount(4);
        for (int n = 0; n < 4; ++n) {
            m_layout.SetRcvRegionStartX(n, n * 100);
            m_layout.SetRcvRegionWidth(n, 90, 0);
        }
        m_panel = new CLayoutSettingComplex(m_canvas, &m_page);
        MessageBus::Listen(&m_page, [this](uint32_t message, uintptr_t, intptr_t) {
            if (message == kMsgLayoutChanged) ++m_changes;
            return intptr_t(0);
        });
    }
    void Press(int id) { FindControl<QPushButton>(m_panel, id)->click(); }
    // An in-place edit as the grid reports it.
    void EditCell(int row, int col, const QString& text) {
        // Setting the text alone changes no card; the panel takes the value over when the grid
        // reports the end of the edit.
        m_panel->Grid()->SetItemText(row, col, text);
        emit m_panel->Grid()->Notify(CGridCtrl::kEndEdit, row, col);
    }
    QString Cell(int row, int col) const { return m_panel->Grid()->GetItemText(row, col); }

    CLayoutSettingComplex* m_panel = nullptr;
    int m_changes = 0;
};

TEST_F(LayoutSettingComplexTest, CountButtonsAddOnTopOfTheLastCardWithinLimits) {
    EXPECT_EQ(m_panel->Grid()->GetRowCount(), 5);
    Press(8025);
    ASSERT_EQ(m_layout.GetTotalCount(), 5);
    // The new card copies the place and width of card 3 and takes the next number, 4.
    const SRcvRegionData* added = m_layout.GetRcvRegion(4);
    EXPECT_EQ(added->x, 300);
    EXPECT_EQ(added->width, 90);
    EXPECT_EQ(added->cardIndex, 4);
    EXPECT_EQ(Cell(5, 1), QStringLiteral("300"));
    EXPECT_EQ(Text(m_panel, 8067), QStringLiteral("5"));
    EXPECT_EQ(m_changes, 1);

    // The layout is changed behind the panel's back, so the reload message has to follow before a
    // button is pressed. The count stays between 1 and 2048.
    m_layout.ChangeTotalCount(2048);
    MessageBus::Send(m_panel, kMsgLayoutReload, 0, 0);
    Press(8025);
    EXPECT_EQ(m_layout.GetTotalCount(), 2048);
    m_layout.ChangeTotalCount(1);
    MessageBus::Send(m_panel, kMsgLayoutReload, 0, 0);
    Press(8026);
    EXPECT_EQ(m_layout.GetTotalCount(), 1);
    EXPECT_EQ(m_changes, 1) << "nothing to tell at the limits";

    Type(m_panel, 8067, QStringLiteral("3"));
    EXPECT_EQ(m_layout.GetTotalCount(), 3);
    // The keystrokes give 3, 30, 300 and 3000. The first three are within 2048 and are applied;
    // the last is refused with a message, so 300 stays.
    Type(m_panel, 8067, QStringLiteral("3000"));
    EXPECT_EQ(m_layout.GetTotalCount(), 300) << "each keystroke is a change up to the refused one";
    EXPECT_FALSE(m_prompter.Messages().isEmpty());
}

TEST_F(LayoutSettingComplexTest, CellEditsWriteTheCardOrAreRefused) {
    // Row 2 is card 1. Columns 1 to 4 hold x, y, width and height.
    EditCell(2, 3, QStringLiteral("120"));
    EXPECT_EQ(m_layout.GetRcvRegion(1)->width, 120);
    EXPECT_EQ(m_changes, 1);

    // Text that is no number stays in the cell without reaching the card, until a reload writes
    // the card's value back.
    EditCell(2, 3, QStringLiteral("abc"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("abc"));
    EXPECT_EQ(m_layout.GetRcvRegion(1)->width, 120);
    MessageBus::Send(m_panel, kMsgLayoutReload, 0, 0);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("120"));

    struct Case {
        int col;
        const char* text;
        QString shown;
    } refused[] = {
        {3, "0", "120"}, {4, "-5", "64"}, {3, "40000", "120"}, {1, "-1", "100"}, {2, "32768", "0"}};
    for (const Case& c : refused) {
        // The first call ends an edit with the card's own value, which is accepted and counts as a
        // change. The second, with a number out of range, returns -1 and puts the card's value
        // back in the cell.
        EXPECT_EQ(m_panel->OnEndEdit(2, c.col), 0) << "the cell holds the card's value";
        m_panel->Grid()->SetItemText(2, c.col, QString::fromLatin1(c.text));
        EXPECT_EQ(m_panel->OnEndEdit(2, c.col), -1) << c.text;
        EXPECT_EQ(Cell(2, c.col), c.shown) << c.text;
    }
    EXPECT_EQ(m_layout.GetRcvRegion(1)->width, 120);
    EXPECT_EQ(m_layout.GetRcvRegion(1)->x, 100);
    // One change from the width of 120 and one for each of the five unchanged cells make 6;
    // neither "abc" nor the refused numbers add to it.
    EXPECT_EQ(m_changes, 1 + int(std::size(refused))) << "only accepted numbers reach the page";
}

TEST_F(LayoutSettingComplexTest, GridRowsSelectTheirCards) {
    // Rows 2 to 4 stand for cards 1 to 3.
    m_panel->Grid()->SetSelectedRange(2, 0, 4, 4);
    emit m_panel->Grid()->Notify(CGridCtrl::kSelChanged, 2, 0);
    std::vector<int> selected;
    for (int n = 0; n < 4; ++n)
        if (m_layout.IsRcvRegionSelected(n)) selected.push_back(n);
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3}));

    // The opposite direction: card 2 is selected in the layout, and the message makes the grid
    // select row 3.
    m_layout.SelectNone();
    m_layout.SelectRcvRegion(2, 1);
    MessageBus::Send(m_panel, kMsgLayoutSelChanged, 1, 0);
    EXPECT_EQ(m_panel->Grid()->GetSelectedCellRange().minRow, 3);
}

}  // namespace
}  // namespace lt::screensetup::test
