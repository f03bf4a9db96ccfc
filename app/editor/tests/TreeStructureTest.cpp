// The tree's structure commands on real projects: the model changes first,
// the tree follows in the same order, and the main window hears of it.
#include "TreeFixture.h"
#include "ltapp/ui/LangText.h"
#include "ltsupport/ScriptedPrompter.h"

namespace lt::editor {
namespace {

// Runs the add, delete, copy, paste, move and resize commands and checks that model and tree end
// up the same. Tests build the model first, call Rebuild to create the tree items, select a node
// and then run a command on that selection. ExpectTreeFollowsModel walks both sides from the
// programs down and compares node identity, count and order at each level. Select also starts a
// fresh message record, so a count covers the commands run since the last Select, and commands run
// in a row act on whatever the previous one left selected.
class TreeStructure : public TreeFixture {
protected:
    ComPtr<IPage> PageAt(IProgram* program, int i) {
        ComPtr<IPage> page;
        program->GetPage(page.Put(), i);
        return page;
    }
    ComPtr<IRegion> RegionAt(IPage* page, int i) {
        ComPtr<IRegion> region;
        page->GetRegion(region.Put(), i);
        return region;
    }
    ComPtr<IItem> ItemAt(IRegion* region, int i) {
        ComPtr<IItem> item;
        region->GetItem(item.Put(), i);
        return item;
    }
    // Adds to the model alone; the tree does not show the item until the next Rebuild.
    ComPtr<IItem> NewItem(IRegion* region, int32_t kind, const QString& name) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        item->SetName(name);
        region->AddItem(item.Get());
        return item;
    }
    void Run(int32_t command) { ASSERT_TRUE(m_tree.OnCommand(command)) << command; }
    // Every tree item carries the model's child at its own place.
    void ExpectTreeFollowsModel() {
        ASSERT_EQ(m_tree.topLevelItemCount(), m_project->GetProgramCount());
        for (int p = 0; p < m_tree.topLevelItemCount(); ++p) {
            ComPtr<IProgram> program;
            m_project->GetProgram(program.Put(), p);
            ExpectChildren(m_tree.topLevelItem(p), program.Get());
        }
    }
    void ExpectChildren(QTreeWidgetItem* item, IPrjNode* node) {
        // Compares the node objects themselves, so two nodes with equal names or a copy in the
        // wrong place are still noticed.
        ASSERT_EQ(m_tree.NodeOf(item), node);
        // A node supports one of the three container interfaces at most, so one of these lines
        // sets the count; an item supports none, stays at 0 and ends the recursion.
        int count = 0;
        if (auto program = Face<IProgram>(node)) count = program->GetPageCount();
        if (auto page = Face<IPage>(node)) count = page->GetRegionCount();
        if (auto region = Face<IRegion>(node)) count = region->GetItemCount();
        ASSERT_EQ(item->childCount(), count) << node->GetName().toStdString();
        for (int k = 0; k < count; ++k) {
            ComPtr<IPrjNode> child;
            if (auto program = Face<IProgram>(node)) child = Face<IPrjNode>(PageAt(program.Get(), k).Get());
            if (auto page = Face<IPage>(node)) child = Face<IPrjNode>(RegionAt(page.Get(), k).Get());
            if (auto region = Face<IRegion>(node)) child = Face<IPrjNode>(ItemAt(region.Get(), k).Get());
            // A failed ASSERT further down ends just that branch; its siblings are still compared.
            ExpectChildren(item->child(k), child.Get());
        }
    }

    lt::test::CScriptedPrompter m_prompter;
};

TEST_F(TreeStructure, AddingRegions) {
    ComPtr<IProgram> program = AddProgram("LED1", 1);
    program->SetWidth(1920);
    program->SetHeight(1080);
    ComPtr<IPage> page = PageAt(program.Get(), 0);
    Rebuild();
    Select(page.Get());
    Run(32925);
    ComPtr<IRegion> first = RegionAt(page.Get(), 0);
    // The program is 1920x1080 and a new region takes half of each side, 960x540. The first one is
    // placed at 10,10 and the second below at 20,20, so they do not cover each other exactly.
    EXPECT_EQ(first->GetRect(), (SRegionRect{10, 10, 960, 540}));
    EXPECT_EQ(first->GetName(), lt::ui::LoadLangString("IDS_ALLFILE"));
    EXPECT_EQ(m_tree.SelectedNode(), first.Get());
    // Adding moved the selection to the new region, so the page has to be picked again.
    Select(page.Get());
    Run(32876);
    ComPtr<IRegion> second = RegionAt(page.Get(), 1);
    EXPECT_EQ(second->GetRect(), (SRegionRect{20, 20, 960, 540}));
    EXPECT_EQ(second->GetRegionType(), 2);
    // The newest region goes on layer 1 and pushes the earlier one to layer 2, although it comes
    // later in the page's list.
    EXPECT_EQ(second->GetLayer(), 1);
    EXPECT_EQ(first->GetLayer(), 2);
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);

    // A clock region comes with its clock, selected.
    Select(page.Get());
    Run(32912);
    ComPtr<IRegion> clock = RegionAt(page.Get(), 2);
    ASSERT_EQ(clock->GetItemCount(), 1);
    EXPECT_EQ(ItemAt(clock.Get(), 0)->GetKind(), ITEM_CLOCK);
    EXPECT_EQ(m_tree.SelectedNode(), ItemAt(clock.Get(), 0).Get());

    // Regions go only on pages; the command still reports.
    Select(program.Get());
    // With a program selected the command shows a box and adds nothing, so the page keeps its
    // three regions.
    Run(32940);
    EXPECT_EQ(page->GetRegionCount(), 3);
    ASSERT_EQ(m_prompter.Requests().size(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].key, u"IDS_ADDWINDOW_AFTERPAGE");
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);
    ExpectTreeFollowsModel();
}

// The strip is 32 high and ends 10 above the bottom: 200 - 32 - 10 = 158. For height 30 the result
// would be -12, so it stops at 0. A width of 50 leaves 20 free on both sides, 50 - 40 = 10; at 40
// nothing would remain, so the strip takes the full width from 0.
TEST_F(TreeStructure, SingleLineRegionsRunAlongTheBottom) {
    struct {
        int32_t w, h;
        SRegionRect rect;
    } const cases[] = {
        {40, 200, {0, 158, 40, 32}},
        {40, 30, {0, 0, 40, 32}},
        {50, 100, {20, 58, 10, 32}},
        {1920, 1080, {20, 1038, 1880, 32}},
    };
    for (const auto& c : cases) {
        ComPtr<IProgram> program;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetWidth(c.w);
        program->SetHeight(c.h);
        ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        // The page has to belong to a program, since the rectangle is worked out from the
        // program's size.
        program->AddPage(page.Get());
        EXPECT_EQ(CProjectTree::CalcNewRegionRect(page.Get(), 3), c.rect) << c.w << "x" << c.h;
    }
}

TEST_F(TreeStructure, PageNames) {
    const QString p = lt::ui::LoadLangString("IDS_PAGE_NORMAL");
    struct {
        QStringList pages;
        QString added;
    } const cases[] = {
        {{p + " 1", "Intro"}, p + " 2"},
        {{p + " 1", p + " 2"}, p + " 3"},
        {{(p + " 1").toLower()}, p + " 2"},
        {{}, p + " 1"},
    };
    for (const auto& c : cases) {
        // Each case needs its program to be the first of the project, because that is where the
        // command puts the page.
        m_project->RemoveAllPrograms();
        ComPtr<IProgram> program = AddProgram("LED1", 0);
        for (const QString& name : c.pages) {
            ComPtr<IPage> page;
            Prj_CreatePage(page.Put());
            page->SetName(name);
            program->AddPage(page.Get());
        }
        Rebuild();
        // No Select comes before the command here, so the record is emptied by hand.
        sent.clear();
        Run(32872);
        ASSERT_EQ(program->GetPageCount(), c.pages.size() + 1);
        ComPtr<IPage> added = PageAt(program.Get(), int(c.pages.size()));
        EXPECT_EQ(added->GetName(), c.added);
        EXPECT_EQ(m_tree.SelectedNode(), added.Get());
        EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);
    }

    // A page of the second program selected: the page goes to the first.
    ComPtr<IProgram> second = AddProgram("LED2", 1);
    Rebuild();
    Select(PageAt(second.Get(), 0).Get());
    Run(32872);
    EXPECT_EQ(second->GetPageCount(), 1);
    ExpectTreeFollowsModel();
}

TEST_F(TreeStructure, DeletingSelectsANeighbourAndDropsTheCopy) {
    ComPtr<IProgram> program = AddProgram("LED1", 2);
    ComPtr<IRegion> region = AddRegion(program.Get(), "News", 3);
    Rebuild();
    // Holding the three items keeps them alive after their removal, so their pointers can still be
    // compared.
    ComPtr<IItem> a = ItemAt(region.Get(), 0), b = ItemAt(region.Get(), 1), c = ItemAt(region.Get(), 2);
    Select(b.Get());
    Run(32863);
    EXPECT_EQ(m_tree.SelectedNode(), c.Get());  // the next sibling
    // Another command id for the same deletion. The selection left by the first one is c, the last
    // in the list, so with no next sibling it falls back to a.
    Run(32860);
    EXPECT_EQ(m_tree.SelectedNode(), a.Get());  // else the previous one
    // Two deletions so far and one selection message for each, the second naming a.
    ASSERT_EQ(Of(kMsgSelectNode).size(), 2u);
    EXPECT_EQ(Of(kMsgSelectNode)[1].w, P(a.Get()));
    Run(32863);
    EXPECT_EQ(m_tree.SelectedNode(), region.Get());  // else the parent
    EXPECT_EQ(region->GetItemCount(), 0);
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 3u);

    // A program stays.
    Select(program.Get());
    // Nothing at all is sent for a program, not even the change message.
    Run(32863);
    EXPECT_EQ(m_project->GetProgramCount(), 1);
    EXPECT_TRUE(sent.empty());

    // The page that holds the copied region goes, and the copy with it.
    Select(region.Get());
    Run(33213);
    ASSERT_NE(m_tree.CopiedItem(), nullptr);
    ComPtr<IPage> page = PageAt(program.Get(), 0);
    Select(page.Get());
    Run(32863);
    // The copy is kept as a tree item, and that item goes away with the page's subtree, so the
    // reference has to be cleared with it.
    EXPECT_EQ(m_tree.CopiedItem(), nullptr);
    EXPECT_EQ(program->GetPageCount(), 1);
    EXPECT_EQ(m_tree.SelectedNode(), PageAt(program.Get(), 0).Get());
    ExpectTreeFollowsModel();
}

TEST_F(TreeStructure, ARemovalTheModelRefusesChangesNothing) {
    ComPtr<IProgram> program = AddProgram("LED1", 1);
    ComPtr<IRegion> region = AddRegion(program.Get(), "News", 2);
    Rebuild();
    ComPtr<IItem> item = ItemAt(region.Get(), 0);
    QTreeWidgetItem* shown = Select(item.Get());
    ComPtr<IItem> gone;
    // The model no longer has the item while the tree still shows it, so the removal asked for by
    // the command fails. The extra references keep the node alive for the comparisons below.
    ASSERT_EQ(region->RemoveItemById(gone.Put(), item->GetId()), S_OK);  // behind the tree's back
    Run(32863);
    // The very same tree item is still there: the tree is changed after the model has agreed, not
    // before.
    EXPECT_EQ(ItemOfNode(item.Get()), shown);
    EXPECT_EQ(m_tree.SelectedNode(), item.Get());
    EXPECT_TRUE(sent.empty());
}

TEST_F(TreeStructure, PasteFollowsTheRegionTypes) {
    ComPtr<IProgram> program = AddProgram("LED1", 1);
    // The last argument is the region type: 5 for clocks, 2 for the text region, 1 for files.
    // ClockB already has its one clock.
    ComPtr<IRegion> clockA = AddRegion(program.Get(), "ClockA", 0, 5);
    ComPtr<IRegion> clockB = AddRegion(program.Get(), "ClockB", 0, 5);
    ComPtr<IRegion> text = AddRegion(program.Get(), "Text", 0, 2);
    ComPtr<IRegion> files = AddRegion(program.Get(), "Files", 1, 1);
    ComPtr<IRegion> other = AddRegion(program.Get(), "Other", 0, 1);
    ComPtr<IItem> clock = NewItem(clockA.Get(), ITEM_CLOCK, "Clock");
    NewItem(clockB.Get(), ITEM_CLOCK, "Occupied");
    Rebuild();

    Select(clock.Get());
    Run(33213);
    // Two different refusals: the first region is of the right type but full, the second is empty
    // but of a type that takes no clock.
    for (IRegion* target : {clockB.Get(), text.Get()}) {
        Select(target);
        Run(33214);
        EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(clockB->GetItemCount(), 1);
    EXPECT_EQ(text->GetItemCount(), 0);

    ComPtr<IItem> picture = ItemAt(files.Get(), 0);
    Select(picture.Get());
    Run(33213);
    // The second round shows that pasting does not use up the copy and that each paste makes new
    // ids, different from the source and from each other.
    for (int round = 1; round <= 2; ++round) {
        Select(other.Get());
        Run(33214);
        ASSERT_EQ(other->GetItemCount(), round);
        ComPtr<IItem> copy = ItemAt(other.Get(), round - 1);
        EXPECT_NE(copy->GetId(), picture->GetId());
        EXPECT_EQ(copy->GetName(), picture->GetName());
        EXPECT_EQ(m_tree.SelectedNode(), copy.Get());
        EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);
    }
    EXPECT_NE(ItemAt(other.Get(), 0)->GetId(), ItemAt(other.Get(), 1)->GetId());

    // A page pasted onto a region's selection lands in that program, with
    // its subtree and new ids throughout.
    ComPtr<IPage> page = PageAt(program.Get(), 0);
    Select(page.Get());
    Run(33213);
    Select(files.Get());
    Run(33214);
    ASSERT_EQ(program->GetPageCount(), 2);
    ComPtr<IPage> pasted = PageAt(program.Get(), 1);
    EXPECT_NE(pasted->GetId(), page->GetId());
    // The page had five regions when it was copied, and all of them come along; place 3 is Files,
    // the fourth one added.
    EXPECT_EQ(pasted->GetRegionCount(), 5);
    EXPECT_NE(RegionAt(pasted.Get(), 3)->GetId(), files->GetId());
    ExpectTreeFollowsModel();
}

TEST_F(TreeStructure, MovingKeepsTreeAndModelInStep) {
    ComPtr<IProgram> program = AddProgram("LED1", 3);
    ComPtr<IRegion> region = AddRegion(program.Get(), "News", 3);
    AddRegion(program.Get(), "Second", 1);
    Rebuild();
    ComPtr<IPage> first = PageAt(program.Get(), 0);

    // The first page up, the last page down: nothing moves, 1266 all the same.
    Select(first.Get());
    Run(32864);
    // This Select clears the messages of the first move, so the single change message below
    // belongs to the last page's failed move down.
    Select(PageAt(program.Get(), 2).Get());
    Run(32865);
    EXPECT_EQ(PageAt(program.Get(), 0).Get(), first.Get());
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);

    // The first page, with its regions and a copied item among them, moves
    // down; the copy follows its new tree item.
    ComPtr<IItem> copied = ItemAt(region.Get(), 1);
    Select(copied.Get());
    Run(33213);
    Select(first.Get());
    Run(32865);
    EXPECT_EQ(PageAt(program.Get(), 1).Get(), first.Get());
    EXPECT_EQ(m_tree.SelectedNode(), first.Get());
    ASSERT_NE(m_tree.CopiedItem(), nullptr);
    // The mark must lead to the same model node as before and, on the next check, be the tree item
    // that now shows that node.
    EXPECT_EQ(m_tree.NodeOf(m_tree.CopiedItem()), copied.Get());
    EXPECT_EQ(m_tree.CopiedItem(), ItemOfNode(copied.Get()));
    ExpectTreeFollowsModel();

    // Items and regions both ways.
    Select(ItemAt(region.Get(), 2).Get());
    // The third item goes up twice and ends first, which works without another Select because the
    // selection follows the moved node.
    Run(32864);
    Run(32864);
    Select(region.Get());
    // News is the first of two regions: up does nothing, the first down swaps it with Second, and
    // the second down does nothing again.
    Run(32864);
    Run(32865);
    Run(32865);
    ExpectTreeFollowsModel();
    EXPECT_EQ(m_tree.SelectedNode(), region.Get());

    // The re-created page item keeps the copy pasteable.
    Select(region.Get());
    Run(33214);
    EXPECT_EQ(region->GetItemCount(), 4);
    ExpectTreeFollowsModel();
}

TEST_F(TreeStructure, MaximiseLockAndPlay) {
    // A program in front puts LED2 at place 1, and the page used below is its second, also at
    // place 1; these are the values expected in the play message.
    AddProgram("LED1", 1);
    ComPtr<IProgram> program = AddProgram("LED2", 2);
    program->SetWidth(800);
    program->SetHeight(600);
    ComPtr<IPage> page = PageAt(program.Get(), 1);
    ComPtr<IRegion> region;
    Prj_CreateRegion(region.Put());
    // A rectangle that differs from the program's in all four numbers, so each one has to be set
    // by the maximise command.
    region->SetRect(5, 6, 7, 8);
    page->AddRegion(region.Get(), 1);
    ComPtr<IItem> item = NewItem(region.Get(), ITEM_PICTURE, "Pic");
    Rebuild();

    // An item is selected, yet its region is resized: the command works on the region that holds
    // the selection.
    Select(item.Get());
    Run(32990);
    EXPECT_EQ(region->GetRect(), (SRegionRect{0, 0, 800, 600}));
    // The order matters: first the changed property with its name, then the separate message about
    // the new size.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, kMsgNodeChanged);
    EXPECT_EQ(sent[0].w, P(region.Get()));
    EXPECT_EQ(sent[0].name, u"Rect");
    EXPECT_EQ(sent[1].message, kMsgRegionResized);

    Select(region.Get());
    // The same command locks and unlocks, and each of the two runs sends its own message.
    Run(33394);
    EXPECT_EQ(region->GetLocked(), 1);
    Run(33394);
    EXPECT_EQ(region->GetLocked(), 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].message, kMsgNodeChanged);
    EXPECT_EQ(sent[1].name, u"Locked");

    // Only a page plays.
    Run(33324);
    Select(page.Get());
    Run(33324);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kMsgPlayPage);
    EXPECT_EQ(sent[0].w, 1u);
    EXPECT_EQ(sent[0].l, 1);
    ASSERT_EQ(Of(kMsgPlayPage).size(), 1u);

    // Maximise and lock need a region; expanding flips the item.
    Select(page.Get());
    // A page is not taken as standing for a region in it, so both commands end without a message.
    Run(32990);
    Run(33394);
    EXPECT_TRUE(sent.empty());
    QTreeWidgetItem* shown = ItemOfNode(page.Get());
    // The starting state is read rather than assumed, because the commands before may have opened
    // the item.
    const bool open = shown->isExpanded();
    Run(33217);
    EXPECT_NE(shown->isExpanded(), open);
}

}  // namespace
}  // namespace lt::editor
