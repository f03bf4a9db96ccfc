// The desktop-area and web-page pages on real items, inside the property
// container, with a main window that records what they send.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "MediaPageKit.h"
#include "pages/PropLiveArea.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Drives the pages the way a user does and checks both what reaches the item and what the main
// window hears. A test builds an item with Item(), selects it through Open(), works the controls
// that C() finds on the page then shown, and compares the item's getters with the commits and
// project changes recorded in main. Edits that the preview must follow arrive as named commits,
// the others as project changes alone. Tests that loop over kBoth run the same steps on either
// kind of item.
class LiveAreaPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override { m_pane.resize(400, 400); }

    // Both kinds start from the same rectangle with the same-size flag off, so the tests can
    // expect literal numbers and one click on the checkbox is sure to switch the flag on.
    ComPtr<IItem> Item(int32_t kind) {
        ComPtr<IItem> item = test::NewItem(kind);
        if (auto area = item.As<IDesktopArea>()) {
            area->SetRect(10, 20, 300, 200);
            area->SetSameSizeAsDest(0);
        }
        if (auto web = item.As<IWebpage>()) {
            web->SetRect(10, 20, 300, 200);
            web->SetSameSizeAsDest(0);
        }
        return item;
    }
    template <class W>
    W* C(int id) {
        // Looks in whatever page the container shows at the moment of the call, so Open() has to
        // come first.
        return Control<W>(m_pane.CurrentPage(), id);
    }
    // The web page is asked without a check, so the item has to be one of the two kinds.
    static SRegionRect RectOf(IItem* item) {
        lt::ComPtr<IItem> i(item);
        if (auto area = i.As<IDesktopArea>()) return area->GetRect();
        return i.As<IWebpage>()->GetRect();
    }
    static bool SameSizeOf(IItem* item) {
        lt::ComPtr<IItem> i(item);
        if (auto area = i.As<IDesktopArea>()) return area->GetSameSizeAsDest() != 0;
        return i.As<IWebpage>()->GetSameSizeAsDest() != 0;
    }
    // The cast is to the base class of both pages, so one helper serves either kind.
    void Open(IItem* item) {
        MessageBus::Send(&m_pane, kMsgSelectNode, test::NodeParam(item), 0);
        ASSERT_NE(dynamic_cast<CLiveAreaPage*>(m_pane.CurrentPage()), nullptr);
    }

    // Declared before the pane and so destroyed after it: the main window stays registered for as
    // long as a page could send to it.
    test::CPreviewMainWindow main;
    CPropertiesContainer m_pane;
};

// The rectangle edits have the same ids on both pages; the same-size checkbox and the duration
// edit do not, so a case carries them.
struct SPageCase {
    int32_t kind;
    int sameSize;
    int duration;
};
const SPageCase kBoth[] = {{ITEM_DESKTOPAREA, CPropDesktopArea::kSameSize, CPropDesktopArea::kDuration},
                           {ITEM_WEBPAGE, CPropWebpage::kSameSize, CPropWebpage::kDuration}};

TEST_F(LiveAreaPages, RectangleFieldsCommitByName) {
    for (const SPageCase& c : kBoth) {
        SCOPED_TRACE(c.kind);
        ComPtr<IItem> item = Item(c.kind);
        Open(item.Get());
        EXPECT_EQ(C<QLineEdit>(CLiveAreaPage::kWidth)->text(), u"300");
        // main lives through both rounds; without this the first check in the loop could pass on a
        // commit of the round before.
        main.commits.clear();
        struct {
            int id;
            const char* typed;
            const char* name;
        } const edits[] = {{CLiveAreaPage::kX, "15", "X"},
                           {CLiveAreaPage::kY, "25", "Y"},
                           {CLiveAreaPage::kWidth, "320", "Width"},
                           {CLiveAreaPage::kHeight, "240", "Height"}};
        for (const auto& e : edits) {
            QLineEdit* field = C<QLineEdit>(e.id);
            // With the old text selected, the first key replaces it; otherwise "15" would be added
            // to the "10" already there.
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(e.typed));
            ASSERT_FALSE(main.commits.empty());
            // Keys arrive one at a time, so "320" may commit on the way as 3 and 32; the last
            // commit is the one looked at.
            EXPECT_EQ(main.commits.back().name, QString::fromLatin1(e.name));
            EXPECT_EQ(main.commits.back().node, test::NodeParam(item.Get()));
        }
        EXPECT_EQ(RectOf(item.Get()), (SRegionRect{15, 25, 320, 240}));
        // An emptied field leaves the rectangle as it is.
        const size_t before = main.commits.size();
        C<QLineEdit>(CLiveAreaPage::kX)->selectAll();
        QTest::keyClick(C<QLineEdit>(CLiveAreaPage::kX), Qt::Key_Delete);
        EXPECT_EQ(main.commits.size(), before);
        EXPECT_EQ(RectOf(item.Get()).X, 15);
    }
}

TEST_F(LiveAreaPages, NoScalingLocksTheSizeButKeepsIt) {
    for (const SPageCase& c : kBoth) {
        SCOPED_TRACE(c.kind);
        ComPtr<IItem> item = Item(c.kind);
        Open(item.Get());
        QLineEdit* width = C<QLineEdit>(CLiveAreaPage::kWidth);
        QLineEdit* height = C<QLineEdit>(CLiveAreaPage::kHeight);
        EXPECT_FALSE(width->isReadOnly());
        main.commits.clear();
        C<QCheckBox>(c.sameSize)->click();
        EXPECT_TRUE(SameSizeOf(item.Get()));
        EXPECT_TRUE(width->isReadOnly());
        EXPECT_TRUE(height->isReadOnly());
        EXPECT_FALSE(C<QLineEdit>(CLiveAreaPage::kX)->isReadOnly());
        EXPECT_EQ(width->text(), u"300");
        EXPECT_EQ(RectOf(item.Get()), (SRegionRect{10, 20, 300, 200}));
        // A single commit, named after the flag: locking the size sends no width or height of its
        // own.
        ASSERT_EQ(main.commits.size(), 1u);
        EXPECT_EQ(main.commits[0].name, u"SameSizeAsDest");

        // An item stored that way opens locked.
        Open(item.Get());
        EXPECT_TRUE(C<QCheckBox>(c.sameSize)->isChecked());
        EXPECT_TRUE(C<QLineEdit>(CLiveAreaPage::kWidth)->isReadOnly());
    }
}

TEST_F(LiveAreaPages, DurationChangesTheItemAndMarksTheProject) {
    for (const SPageCase& c : kBoth) {
        SCOPED_TRACE(c.kind);
        ComPtr<IItem> item = Item(c.kind);
        // Zero milliseconds gives the known text 0:00:00, from which the key below sets a single
        // part.
        item->SetDuration(0);
        Open(item.Get());
        CTimeEdit* duration = C<CTimeEdit>(c.duration);
        EXPECT_EQ(duration->text(), u" 0:00:00");
        main.projectChanges = 0;
        // With the minutes selected, the key 2 means two minutes: 2 x 60000 = 120000 ms.
        duration->SelM();
        QTest::keyClick(duration, Qt::Key_2);
        EXPECT_EQ(item->GetDuration(), 120000);
        EXPECT_EQ(main.projectChanges, 1);
        EXPECT_TRUE(main.commits.empty()) << "nothing is rendered again";
    }
}

TEST_F(LiveAreaPages, CaptureFrequencyCommits) {
    ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
    // Set before the page opens, so the check below that no commit was sent covers the filling of
    // the slider too.
    item.As<IDesktopArea>()->SetCapFreq(12);
    Open(item.Get());
    QSlider* slider = C<QSlider>(CPropDesktopArea::kCapFreq);
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 30);
    EXPECT_EQ(slider->value(), 12);
    EXPECT_TRUE(main.commits.empty());
    slider->setValue(7);
    EXPECT_EQ(item.As<IDesktopArea>()->GetCapFreq(), 7);
    ASSERT_EQ(main.commits.size(), 1u);
    EXPECT_EQ(main.commits[0].name, u"CapFreq");
}

TEST_F(LiveAreaPages, TypedAddressLoadsOnlyOnTheButton) {
    ComPtr<IItem> item = Item(ITEM_WEBPAGE);
    auto web = item.As<IWebpage>();
    web->SetUrl(QStringLiteral("http://a.example/"));
    Open(item.Get());
    QLineEdit* url = C<QLineEdit>(CPropWebpage::kUrl);
    EXPECT_EQ(url->text(), u"http://a.example/");
    url->selectAll();
    QTest::keyClicks(url, QStringLiteral("http://b"));
    EXPECT_EQ(web->GetUrl(), u"http://b");
    EXPECT_EQ(main.projectChanges, 8) << "one per keystroke";
    EXPECT_TRUE(main.commits.empty()) << "typing does not reload the preview";
    C<QPushButton>(CPropWebpage::kLoad)->click();
    ASSERT_EQ(main.commits.size(), 1u);
    EXPECT_EQ(main.commits[0].name, u"Url");
    EXPECT_EQ(main.commits[0].node, test::NodeParam(item.Get()));
}

}  // namespace
}  // namespace lt::editor
