// The page of a region node on real regions of a program's page, shown
// through the property container, with the scripted prompter, the message
// sink answering and a spy as the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltsupport/ScriptedPrompter.h"
#include "pages/FilePropertyDlg.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Choose;
using test::Control;

// Builds a program of 320 by 96 with one page for each test, selects a region by a message to the
// container, then drives the page's controls as a user would. Results are read in three places:
// the region, the texts of the controls, and the recorded commits or message keys. Regions() fills
// the model, Open() selects a node, and C() and Fields() look at whatever page is current, so they
// need an Open() first.
class RegionPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override {
        ASSERT_EQ(Prj_CreateProgram(m_program.Put()), S_OK);
        m_program->SetWidth(320);
        m_program->SetHeight(96);
        ASSERT_EQ(Prj_CreatePage(m_page.Put()), S_OK);
        m_program->AddPage(m_page.Get());
        m_pane.resize(400, 500);
    }

    // n regions placed under those the page has, each on the layer of its place.
    std::vector<ComPtr<IRegion>> Regions(int n) {
        std::vector<ComPtr<IRegion>> out;
        for (int i = 0; i < n; ++i) {
            ComPtr<IRegion> r;
            EXPECT_EQ(Prj_CreateRegion(r.Put()), S_OK);
            // The x offset depends on the place within this call only: a second call starts at 0
            // again.
            r->SetRect(10 * i, 5, 64, 32);
            EXPECT_EQ(m_page->InsertRegion(m_page->GetRegionCount(), r.Get()), S_OK);
            // The count is read after the insertion, so layers start at 1: three regions put on an
            // empty page get the layers 1, 2 and 3.
            EXPECT_EQ(r->GetLayer(), m_page->GetRegionCount());
            out.push_back(r);
        }
        return out;
    }
    CFilePropertyDlg* Open(IRegion* region) {
        // The node travels as an integer. It is cast to IPrjNode first, because a pointer can
        // change its value when it is converted to a base, and the number must be the address of
        // that base.
        MessageBus::Send(&m_pane, kMsgSelectNode, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(region)),
                         0);
        // The cast gives null both when no page is current and when the page is of another kind,
        // so one check covers the two.
        auto* page = dynamic_cast<CFilePropertyDlg*>(m_pane.CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    template <class W = QComboBox>
    W* C(int id) {
        return Control<W>(m_pane.CurrentPage(), id);
    }
    QStringList Fields() {
        QStringList out;
        // Same order as the arguments of SetRect(), so a list of fields can be compared with a
        // rectangle at sight.
        for (int id : {CFilePropertyDlg::kX, CFilePropertyDlg::kY, CFilePropertyDlg::kWidth,
                       CFilePropertyDlg::kHeight})
            out << C<QLineEdit>(id)->text();
        return out;
    }
    static QStringList Entries(QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }

    // These recorders are declared before m_pane. Members are destroyed in reverse order, so the
    // pane goes first, while the spy, the prompter, the program and the page still exist.
    lt::test::CScriptedPrompter prompter;
    test::CMainWindowSpy spy;
    test::CMessageKeys messages;
    ComPtr<IProgram> m_program;
    ComPtr<IPage> m_page;
    CPropertiesContainer m_pane;
};

TEST_F(RegionPage, LayersListedFromTheTop) {
    const QString top = lt::ui::LoadLangString(QStringLiteral("IDS_WNDTop"));
    const QString bottom = lt::ui::LoadLangString(QStringLiteral("IDS_WNDBottom"));
    // Without these two checks a missing key would put "Not found" on both sides of the
    // comparisons below, and they would still pass.
    ASSERT_NE(top, u"Not found");
    ASSERT_NE(bottom, u"Not found");

    auto one = Regions(1);
    ASSERT_TRUE(Open(one[0].Get()));
    // A single region is top and bottom at once; the word for the top wins.
    EXPECT_EQ(Entries(C(CFilePropertyDlg::kLayer)), QStringList{QStringLiteral("1:") + top});

    auto more = Regions(2);
    for (int i = 0; i < 3; ++i) {
        // Insertion order gives the layers: one[0] has 1, more[0] has 2 and more[1] has 3.
        IRegion* r = i == 0 ? one[0].Get() : more[size_t(i - 1)].Get();
        Open(r);
        QComboBox* list = C(CFilePropertyDlg::kLayer);
        EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("1:") + top, QStringLiteral("2"),
                                              QStringLiteral("3:") + bottom}));
        EXPECT_EQ(list->currentIndex(), r->GetLayer() - 1);
    }

    // The region on layer 3 moves to the top; the top one takes layer 3.
    Open(more[1].Get());
    // Entry 0 stands for layer 1. The two regions swap places and the middle one keeps layer 2; a
    // shift would have moved the old top region to 2 instead.
    Choose(C(CFilePropertyDlg::kLayer), 0);
    EXPECT_EQ(more[1]->GetLayer(), 1);
    EXPECT_EQ(one[0]->GetLayer(), 3);
    EXPECT_EQ(more[0]->GetLayer(), 2);
    ASSERT_EQ(spy.commits.size(), 1u);
    EXPECT_EQ(spy.commits[0].name, u"Layer");
    EXPECT_EQ(spy.commits[0].node, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(more[1].Get())));
}

TEST_F(RegionPage, LockedRegionRefusesItsRectangle) {
    auto regions = Regions(1);
    IRegion* r = regions[0].Get();
    r->SetLocked(1);
    ASSERT_TRUE(Open(r));
    const SRegionRect before = r->GetRect();
    QLineEdit* width = C<QLineEdit>(CFilePropertyDlg::kWidth);
    width->setFocus();
    // The cursor goes to the end with nothing selected, so the first key tries to make 641 out of
    // 64. Each key is a change of its own, hence two messages.
    width->end(false);
    QTest::keyClicks(width, QStringLiteral("12"));
    EXPECT_EQ(messages.keys, (QStringList{QStringLiteral("IDS_SIZE_HASBEEN_LOCKED"),
                                          QStringLiteral("IDS_SIZE_HASBEEN_LOCKED")}))
        << "one message per change";
    EXPECT_EQ(width->text(), u"64");
    EXPECT_EQ(r->GetRect(), before);

    // The button meets the same lock as typing: a third message, no new rectangle and no commit.
    C<QPushButton>(CFilePropertyDlg::kMaximise)->click();
    EXPECT_EQ(messages.keys.size(), 3);
    EXPECT_EQ(r->GetRect(), before);
    EXPECT_TRUE(spy.commits.empty());
    // The recorder holds keys, not texts, so only this line shows that the key has a text.
    EXPECT_NE(lt::ui::LoadLangString(QStringLiteral("IDS_SIZE_HASBEEN_LOCKED")), u"Not found");
}

TEST_F(RegionPage, RectangleEditsAndMaximise) {
    auto regions = Regions(1);
    IRegion* r = regions[0].Get();
    ASSERT_TRUE(Open(r));
    EXPECT_EQ(Fields(), (QStringList{"0", "5", "64", "32"}));

    QLineEdit* x = C<QLineEdit>(CFilePropertyDlg::kX);
    // With the old 0 selected, the first key replaces it. The field then goes through 1 and 17,
    // which makes two commits.
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("17"));
    EXPECT_EQ(r->GetRect(), (SRegionRect{17, 5, 64, 32}));
    QTest::keyClicks(x, QStringLiteral("x-"));
    EXPECT_EQ(x->text(), u"17") << "digits only";
    ASSERT_EQ(spy.commits.size(), 2u);
    EXPECT_EQ(spy.commits[1].name, u"Rect");

    // The target is the size set in SetUp(). Four fields are refilled, yet the count of commits
    // rises by only one.
    C<QPushButton>(CFilePropertyDlg::kMaximise)->click();
    EXPECT_EQ(r->GetRect(), (SRegionRect{0, 0, 320, 96}));
    EXPECT_EQ(Fields(), (QStringList{"0", "0", "320", "96"}));
    ASSERT_EQ(spy.commits.size(), 3u);
    EXPECT_EQ(spy.commits[2].name, u"Rect");
    EXPECT_TRUE(messages.keys.isEmpty());

    // Dragged on a screen window: the container passes the news on.
    for (uint32_t message : {kMsgRegionResized, kMsgRegionDragEnd}) {
        // The x value is derived from the message number, so it differs between the passes. A
        // message that failed to refresh the fields would leave the earlier x in place.
        r->SetRect(int32_t(message) - 1200, 7, 40, 20);
        EXPECT_EQ(MessageBus::Send(&m_pane, message, 0, 0), 0);
        EXPECT_EQ(Fields(), (QStringList{QString::number(message - 1200), "7", "40", "20"}));
    }
    EXPECT_EQ(spy.commits.size(), 3u) << "re-reading the rectangle commits nothing";
}

TEST_F(RegionPage, RegionWithoutProgramKeepsItsRectangle) {
    ComPtr<IRegion> alone;
    ASSERT_EQ(Prj_CreateRegion(alone.Put()), S_OK);
    alone->SetRect(1, 2, 3, 4);
    ASSERT_TRUE(Open(alone.Get()));
    // A region on no page has no layers to list and no program size to grow to.
    EXPECT_EQ(C(CFilePropertyDlg::kLayer)->count(), 0);
    C<QPushButton>(CFilePropertyDlg::kMaximise)->click();
    EXPECT_EQ(alone->GetRect(), (SRegionRect{1, 2, 3, 4}));
    EXPECT_TRUE(spy.commits.empty());
}

TEST_F(RegionPage, BorderAndSharedEffects) {
    auto regions = Regions(1);
    IRegion* r = regions[0].Get();
    // Stored colours carry alpha in the highest byte, then red, green and blue, so this is opaque
    // blue. The colour 0x12, 0x34, 0x56 picked below is stored as 0xFF123456.
    r->SetBorderColor(0xFF0000FF);
    ASSERT_TRUE(Open(r));
    auto* colour = C<CButtonColor>(CFilePropertyDlg::kBorderColour);
    EXPECT_EQ(colour->GetColor(), LtRgb(0, 0, 255));

    Choose(C(CFilePropertyDlg::kBorderWidth), 3);
    EXPECT_EQ(r->GetBorderWidth(), 3);
    ASSERT_EQ(spy.commits.size(), 1u);
    EXPECT_EQ(spy.commits[0].name, u"BorderWidth");

    colour->click();  // cancelled
    EXPECT_EQ(r->GetBorderColor(), 0xFF0000FFu);
    // One answer is queued for the next click. The click before had none and counted as cancelled,
    // so the commits go from 1 to 2 and not to 3.
    prompter.ScriptColor(LtRgb(0x12, 0x34, 0x56));
    colour->click();
    EXPECT_EQ(r->GetBorderColor(), 0xFF123456u);
    ASSERT_EQ(spy.commits.size(), 2u);
    EXPECT_EQ(spy.commits[1].name, u"BorderColor");

    QCheckBox* shared = C<QCheckBox>(CFilePropertyDlg::kShareEffects);
    EXPECT_TRUE(shared->isChecked());
    shared->click();
    EXPECT_EQ(r->IsEffectShared(), 0);
    shared->click();
    EXPECT_EQ(r->IsEffectShared(), 1);
    EXPECT_EQ(spy.commits.size(), 2u) << "the flag is never saved: nothing to commit";
    EXPECT_EQ(spy.projectChanges, 0);

    // A region loaded with a cleared flag shows it cleared.
    r->SetEffectShared(0);
    // The check box fetched before is read again after this call, so the test relies on the page
    // being kept and refilled.
    Open(r);
    EXPECT_FALSE(shared->isChecked());
}

TEST_F(RegionPage, TotalTimeAndFilesOnlyWhereItemsFollowEachOther) {
    auto regions = Regions(1);
    IRegion* r = regions[0].Get();
    ComPtr<IItem> item;
    ASSERT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
    // With its effects cleared, the single item gives the region a total of exactly 61234, which
    // is asserted before the page opens.
    item->ClearEffects();
    item->SetDuration(61234);
    r->AddItem(item.Get());
    ASSERT_EQ(r->GetDuration(), 61234);

    struct Case {
        int32_t type;
        bool shown;
    };
    // Type 2 comes last on purpose of order: after four types that hide the controls, it shows
    // that the same page brings them back.
    for (const Case& c :
         {Case{1, true}, Case{5, false}, Case{6, false}, Case{9, false}, Case{11, false}, Case{2, true}}) {
        r->SetRegionType(c.type);
        ASSERT_TRUE(Open(r));
        for (int id :
             {CFilePropertyDlg::kTotalTime, CFilePropertyDlg::kFileCount, CFilePropertyDlg::kTotalTimeLabel,
              CFilePropertyDlg::kFileCountLabel, CFilePropertyDlg::kShareEffects})
            EXPECT_EQ(!C<QWidget>(id)->isHidden(), c.shown) << "type " << c.type << " control " << id;
    }
    auto* total = C<CTimeEdit>(CFilePropertyDlg::kTotalTime);
    // 61234 ms is 60000 + 1000 + 234: no hours, 1 minute, 1 second and 234 ms. The leading blank
    // pads the hours to two places.
    EXPECT_EQ(total->text(), u" 0:01:01:234");
    EXPECT_TRUE(total->isReadOnly());
    EXPECT_EQ(C<QLineEdit>(CFilePropertyDlg::kFileCount)->text(), QString::number(r->GetFileCount()));
}

}  // namespace
}  // namespace lt::editor
