// The effects block inside a page of its own, on real items and regions, with
// a spy as the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/ui/LangText.h"
#include "pages/EffectDlg.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

// A minimal host for the block. SetNode lets the base take the node first and then asks it for its
// item interface, so the block receives an IItem and not the bare node.
class CBlockPage final : public CPropertiesBase {
public:
    explicit CBlockPage() : CPropertiesBase(5, 322), block(this) {}
    void SetNode(IPrjNode* node) override {
        CPropertiesBase::SetNode(node);
        ComPtr<IItem> item;
        node->QueryInterface(IID_IItem, item.PutVoid());
        block.SetItem(item.Get());
    }
    CEffectDlg block;
};

template <class W>
W* Control(QWidget* block, int id) {
    // Controls are found by numeric id among the descendants of type W. The first match is
    // returned; with no match the test fails and null comes back.
    for (W* w : block->findChildren<W*>())
        if (lt::ui::ControlId(w) == id) return w;
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

bool SameRecord(const SEffectInfo& a, const SEffectInfo& b) {
    // The fields are in the order used by the brace lists in the tests: type, time, the two repeat
    // counts, and the transition flag. For example {3, 800, 1, 1, 0} is type 3 lasting 800 without
    // a transition.
    return a.Type == b.Type && a.Time == b.Time && a.repeatX == b.repeatX && a.repeatY == b.repeatY &&
           a.IsTran == b.IsTran;
}

class EffectBlock : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because QApplication refers to them for its whole life.
        static int argc = 1;
        static char name[] = "EffectDlgTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        MessageBus::SetMainWindow(&m_main);
        // A commit reaches the main window as a node-changed message whose first parameter is the
        // node's address. The hook runs inside the handler, before the block's own code continues,
        // so a test can look at the items at the very moment of the commit.
        MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
            if (m == kMsgNodeChanged) {
                commits.push_back(w);
                if (onCommit) onCommit();
            }
            return 0;
        });
        m_page = std::make_unique<CBlockPage>();
    }
    void TearDown() override {
        // The page goes while the main window is still registered.
        m_page.reset();
        MessageBus::SetMainWindow(nullptr);
    }
    ComPtr<IItem> Item(int32_t kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        return item;
    }
    ComPtr<IEffect> EffectOf(IItem* item) {
        ComPtr<IEffect> e;
        EXPECT_EQ(item->GetEffect(e.Put()), S_OK);
        return e;
    }
    ComPtr<IRegion> RegionOf(const std::vector<ComPtr<IItem>>& items) {
        ComPtr<IRegion> region;
        EXPECT_EQ(Prj_CreateRegion(region.Put()), S_OK);
        // The order of the vector becomes the order in the region, which decides whose exit leads
        // into whose entrance.
        for (const auto& i : items) region->AddItem(i.Get());
        return region;
    }
    void Show(IItem* item) { m_page->SetNode(item); }
    template <class W = QComboBox>
    W* C(int id) {
        return Control<W>(&m_page->block, id);
    }
    void Choose(int id, int index) {
        QComboBox* list = C(id);
        list->setCurrentIndex(index);
        // Changing the index from code does not emit activated, which Qt keeps for the user's
        // choice, so it is sent here.
        emit list->activated(index);
    }
    void Type(int id, const QString& text) {
        QLineEdit* edit = C<QLineEdit>(id);
        // With everything selected, the first key replaces the old text. The keys arrive one at a
        // time, so "25" is handled first as 2 and then as 25.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Converted to IPrjNode first, so that the number matches the one carried by a commit.
    uintptr_t Addr(IItem* item) { return reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)); }

    QObject m_main;
    std::unique_ptr<CBlockPage> m_page;
    std::vector<uintptr_t> commits;
    std::function<void()> onCommit;
};

TEST_F(EffectBlock, ListsAndConversions) {
    QComboBox* enter = C(CEffectDlg::kEnterType);
    QComboBox* exit = C(CEffectDlg::kExitType);
    QComboBox* stay = C(CEffectDlg::kStayType);
    ASSERT_EQ(enter->count(), 51);
    ASSERT_EQ(exit->count(), 51);
    for (int i = 0; i <= 50; ++i) {
        // The number is padded to two digits, so the keys run from IDS_EFFECT00 to IDS_EFFECT50,
        // one for each of the 51 entries.
        const QString text =
            lt::ui::LoadLangString(QStringLiteral("IDS_EFFECT%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_NE(text, u"Not found");
        EXPECT_EQ(enter->itemText(i), text);
        EXPECT_EQ(exit->itemText(i), text);
    }
    ASSERT_EQ(stay->count(), 2);
    EXPECT_EQ(stay->itemText(0), lt::ui::LoadLangString(QStringLiteral("IDS_DISPTYPE0")));
    EXPECT_EQ(stay->itemText(1), lt::ui::LoadLangString(QStringLiteral("IDS_DISPTYPE1")));

    ComPtr<IItem> item = Item(ITEM_PICTURE);
    ComPtr<IEffect> e = EffectOf(item.Get());
    *e->GetInEffect() = {2, 1550, 1, 1, 0};
    *e->GetOutEffect() = {0, 700, 2, 1, 0};
    // The time fields count in hundreds of the stored unit and drop the rest, so 1550 is shown as
    // 15. An exit of type 0 has its field disabled and showing 0, while its stored 700 is kept.
    Show(item.Get());
    EXPECT_EQ(C<QLineEdit>(CEffectDlg::kEnterTime)->text(), u"15");
    EXPECT_EQ(e->GetInEffect()->repeatX, 2) << "repeat counts follow the exit record";
    EXPECT_FALSE(C<QLineEdit>(CEffectDlg::kExitTime)->isEnabled());
    EXPECT_EQ(C<QLineEdit>(CEffectDlg::kExitTime)->text(), u"0");
    EXPECT_EQ(e->GetOutEffect()->Time, 700);

    Type(CEffectDlg::kEnterTime, QStringLiteral("25"));
    EXPECT_EQ(e->GetInEffect()->Time, 2500);
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back(), Addr(item.Get()));

    // Entry 2 stands for a count of 3, since the list starts at 1. Both records receive it, which
    // keeps the entrance and the exit in step.
    Choose(CEffectDlg::kRepeatX, 2);
    EXPECT_EQ(e->GetInEffect()->repeatX, 3);
    EXPECT_EQ(e->GetOutEffect()->repeatX, 3);

    Choose(CEffectDlg::kExitType, 4);
    EXPECT_TRUE(C<QLineEdit>(CEffectDlg::kExitTime)->isEnabled());
    // 99999999 * 100 is far beyond 32 bits, so the stored time stops at 2147483647.
    Type(CEffectDlg::kExitTime, QStringLiteral("99999999"));
    EXPECT_EQ(e->GetOutEffect()->Time, 2147483647);
    Type(CEffectDlg::kStayTime, QStringLiteral("99999999999999999999999"));
    // Past 64 bits too: the duration stops at the largest time.
    EXPECT_EQ(item->GetDuration(), 2147483647);
    // After such an entry the field shows the stay time that the item really kept, divided by 100,
    // and not the digits typed.
    EXPECT_EQ(C<QLineEdit>(CEffectDlg::kStayTime)->text(), QString::number(item->GetStayTime() / 100));
}

// SetUp creates the page but selects nothing, so the first three steps reach the handlers while
// they have no item.
TEST_F(EffectBlock, VideoStayAndHandlersBeforeAnItem) {
    // Before an item is set nothing is changed and nothing committed.
    Type(CEffectDlg::kEnterTime, QStringLiteral("5"));
    C<QPushButton>(CEffectDlg::kNoEffect)->click();
    Choose(CEffectDlg::kEnterType, 3);
    EXPECT_TRUE(commits.empty());

    ComPtr<IItem> video = Item(ITEM_VIDEO);
    Show(video.Get());
    EXPECT_FALSE(C<QLineEdit>(CEffectDlg::kStayTime)->isEnabled());
    // The block is reused from item to item, so the field that a video disabled must be enabled
    // again for a picture.
    ComPtr<IItem> picture = Item(ITEM_PICTURE);
    Show(picture.Get());
    EXPECT_TRUE(C<QLineEdit>(CEffectDlg::kStayTime)->isEnabled());
}

// The exit is marked as a transition, which among several items would be copied into a neighbour's
// entrance. With one item that neighbour would be the item itself, and the entrance {3, 800} must
// not turn into {5, 900}.
TEST_F(EffectBlock, AloneInItsRegionNothingIsRelinked) {
    ComPtr<IItem> item = Item(ITEM_PICTURE);
    ComPtr<IRegion> region = RegionOf({item});
    ComPtr<IEffect> e = EffectOf(item.Get());
    *e->GetInEffect() = {3, 800, 1, 1, 0};
    *e->GetOutEffect() = {5, 900, 1, 1, 1};
    Show(item.Get());
    Choose(CEffectDlg::kStayType, 1);
    EXPECT_EQ(e->GetStayType(), 1);
    EXPECT_TRUE(SameRecord(*e->GetInEffect(), {3, 800, 1, 1, 0}));
}

TEST_F(EffectBlock, SharedStayTimeSpreadsAndRelinksCyclically) {
    std::vector<ComPtr<IItem>> items = {Item(ITEM_PICTURE), Item(ITEM_PICTURE), Item(ITEM_PICTURE)};
    for (auto& i : items) *EffectOf(i.Get())->GetOutEffect() = {3, 1000, 1, 1, 1};
    ComPtr<IRegion> region = RegionOf(items);
    // The test leans on a new region sharing its effects without being told to, so this is checked
    // before anything else.
    ASSERT_EQ(region->IsEffectShared(), 1);
    Show(items[1].Get());
    // Typed for the middle item, the value must reach the items on both sides: 50 * 100 = 5000 for
    // each.
    Type(CEffectDlg::kStayTime, QStringLiteral("50"));
    for (auto& i : items) {
        EXPECT_EQ(i->GetStayTime(), 5000);
        EXPECT_TRUE(
            SameRecord(*EffectOf(i.Get())->GetOutEffect(), *EffectOf(items[1].Get())->GetOutEffect()));
    }
    // The items play in a circle, so the first one's entrance is taken from the exit of the last.
    EXPECT_TRUE(
        SameRecord(*EffectOf(items[0].Get())->GetInEffect(), *EffectOf(items[2].Get())->GetOutEffect()));
}

TEST_F(EffectBlock, EntranceAndExitFollowTheTransitionRule) {
    for (int shared : {0, 1}) {
        SCOPED_TRACE(shared);
        ComPtr<IItem> a = Item(ITEM_PICTURE), b = Item(ITEM_PICTURE);
        *EffectOf(a.Get())->GetOutEffect() = {4, 600, 1, 1, 1};
        ComPtr<IRegion> region = RegionOf({a, b});
        // Set explicitly in each round, because the outcome differs. When effects are shared, b's
        // own exit takes the new type. When they are not, the type goes to the exit of a, the item
        // before b, and b's entrance repeats that record.
        region->SetEffectShared(shared);
        Show(b.Get());
        Choose(CEffectDlg::kEnterType, 7);
        if (shared) {
            EXPECT_EQ(EffectOf(b.Get())->GetOutEffect()->Type, 7);
        } else {
            EXPECT_EQ(EffectOf(a.Get())->GetOutEffect()->Type, 7);
            EXPECT_TRUE(SameRecord(*EffectOf(b.Get())->GetInEffect(), *EffectOf(a.Get())->GetOutEffect()));
        }
    }

    // Now the choice is made from the other side: b's exit is a transition in a region left at its
    // default, and choosing the exit type must change b's entrance along with it.
    ComPtr<IItem> a = Item(ITEM_PICTURE), b = Item(ITEM_PICTURE);
    *EffectOf(b.Get())->GetOutEffect() = {4, 600, 1, 1, 1};
    ComPtr<IRegion> region = RegionOf({a, b});
    Show(b.Get());
    Choose(CEffectDlg::kExitType, 9);
    EXPECT_EQ(EffectOf(b.Get())->GetInEffect()->Type, 9);
}

TEST_F(EffectBlock, ButtonsCommitBeforeTheRegionChanges) {
    ComPtr<IItem> a = Item(ITEM_PICTURE), b = Item(ITEM_PICTURE);
    ComPtr<IRegion> region = RegionOf({a, b});
    EffectOf(b.Get())->ClearEffects();
    // With no effect on a, the button has nothing to remove and must not commit. The items are
    // cleared before Show, so the block sees them in that state.
    a->ClearEffects();
    Show(a.Get());
    C<QPushButton>(CEffectDlg::kNoEffect)->click();
    EXPECT_TRUE(commits.empty());

    a->ResetEffectTypes();
    // The effects were changed directly on the item, so the block is shown it again. The random
    // button then finds random effects already set and stays silent.
    Show(a.Get());
    C<QPushButton>(CEffectDlg::kRandom)->click();
    EXPECT_TRUE(commits.empty());

    // Starts at -1, a value that no effect type here has, so a commit that never reached the hook
    // would be noticed.
    int otherTypeAtCommit = -1;
    onCommit = [&] { otherTypeAtCommit = EffectOf(b.Get())->GetInEffect()->Type; };
    C<QPushButton>(CEffectDlg::kNoEffect)->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], Addr(a.Get()));
    EXPECT_EQ(otherTypeAtCommit, 0) << "b still as it was when the main window heard";
    EXPECT_EQ(a->HasEffect(), 0);

    // This click proves the order: during the commit b still has type 0, and only after it does b
    // take type 1.
    C<QPushButton>(CEffectDlg::kRandom)->click();
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(otherTypeAtCommit, 0);
    EXPECT_EQ(EffectOf(b.Get())->GetInEffect()->Type, 1);
}

}  // namespace
}  // namespace lt::editor
