// The context menus as data and the page numbers of nodes, on real project
// nodes.
#include <gtest/gtest.h>

#include <set>

#include "ltapp/editor/NodeMenu.h"
#include "ltapp/editor/PageKinds.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

// Builds project nodes and compares the menus and property page numbers computed for them with
// literal ids. Region() makes a region of a given type, lock state and content, and ItemOf() takes
// an item back out of it, since an item's menu can depend on its region. Ids() reduces a menu to
// its sequence for whole comparisons, while Find() picks one entry when its greyed or checked
// state matters. The page-number test creates its nodes directly and checks that together they
// reach every page.
ComPtr<IRegion> Region(int32_t type, std::initializer_list<int32_t> kinds = {}, bool locked = false) {
    ComPtr<IRegion> region;
    EXPECT_EQ(Prj_CreateRegion(region.Put()), S_OK);
    region->SetRegionType(type);
    region->SetLocked(locked ? 1 : 0);
    for (int32_t kind : kinds) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK) << kind;
        region->AddItem(item.Get());
    }
    return region;
}

// The default index fits the regions built with a single item; the result is null if the region
// gives none.
ComPtr<IItem> ItemOf(IRegion* region, int32_t index = 0) {
    ComPtr<IItem> item;
    region->GetItem(item.Put(), index);
    return item;
}

// Order, repeats and the 0 entries are kept, so comparing two lists also checks where each 0
// stands.
std::vector<int32_t> Ids(const std::vector<SMenuEntry>& entries) {
    std::vector<int32_t> ids;
    for (const SMenuEntry& e : entries) ids.push_back(e.id);
    return ids;
}

// The result points into the vector passed in. With a temporary menu it may be used only within
// the same statement; to look up several entries, keep the menu in a variable as RegionStates
// does.
const SMenuEntry* Find(const std::vector<SMenuEntry>& entries, int32_t id) {
    for (const SMenuEntry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// The common end of the region menus. Of these ids, 32990 is maximise, 32860 delete and 33394 the
// lock entry.
const std::vector<int32_t> kTail = {32990, 0, 33326, 0, 32860, 33394};

TEST(NodeMenu, ProgramAndPage) {
    ComPtr<IProgram> program;
    ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
    EXPECT_EQ(Ids(NodeMenuEntries(program.Get())), (std::vector<int32_t>{32872, 0, 33326}));
    ComPtr<IPage> page;
    ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
    const auto entries = NodeMenuEntries(page.Get());
    EXPECT_EQ(Ids(entries), (std::vector<int32_t>{32925, 32876, 32940, 32912, 33023, 32930, 33227, 33288,
                                                  33345, 33346, 0, 33324, 0, 33326}));
    EXPECT_EQ(entries.front().key, u"IDS_ALLFILE");
    ComPtr<IProject> project;
    ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
    // A project node and a null node both give an empty menu, so a caller need not test for them
    // first.
    EXPECT_TRUE(NodeMenuEntries(project.Get()).empty());
    EXPECT_TRUE(NodeMenuEntries(nullptr).empty());
}

TEST(NodeMenu, RegionStates) {
    // A clock region holding its clock greys adding another; an empty one
    // does not.
    ComPtr<IRegion> clock = Region(5, {ITEM_CLOCK});
    // 32944 is the entry that adds a clock; the region's content decides its state, not the type
    // alone.
    EXPECT_TRUE(Find(NodeMenuEntries(clock.Get()), 32944)->greyed);
    EXPECT_FALSE(Find(NodeMenuEntries(Region(5).Get()), 32944)->greyed);
    // Locked: no maximise, the lock entry checked.
    const auto locked = NodeMenuEntries(Region(1, {}, true).Get());
    EXPECT_TRUE(Find(locked, 32990)->greyed);
    // Checkable and checked are separate flags: the entry can be ticked in either state, and is
    // ticked only while the region is locked.
    EXPECT_TRUE(Find(locked, 33394)->checkable);
    EXPECT_TRUE(Find(locked, 33394)->checked);
    const auto open = NodeMenuEntries(Region(1).Get());
    EXPECT_FALSE(Find(open, 32990)->greyed);
    EXPECT_FALSE(Find(open, 33394)->checked);
    // The camera entry is greyed only behind a TV item.
    EXPECT_TRUE(Find(NodeMenuEntries(Region(7, {ITEM_TV}).Get()), 32968)->greyed);
    EXPECT_FALSE(Find(NodeMenuEntries(Region(7, {ITEM_CAPTURECARD}).Get()), 32968)->greyed);
}

TEST(NodeMenu, RegionTypes) {
    struct Case {
        int32_t type;
        std::vector<int32_t> head;  // before the tail
    } cases[] = {
        {2, {33040, 32999, 32797, 0}},         {3, {32942, 0}},  {4, {32952, 33212, 0}}, {10, {33245}},
        {11, {33295, 33296, 33389, 33298, 0}}, {13, {33344, 0}},
    };
    // The wanted menu is the type's head followed by kTail. Type 3, for instance, gives 32942, 0,
    // 32990, 0, 33326, 0, 32860, 33394. The head of type 10 has no closing 0, so its 33245 stands
    // directly before 32990.
    for (const Case& c : cases) {
        std::vector<int32_t> want = c.head;
        want.insert(want.end(), kTail.begin(), kTail.end());
        EXPECT_EQ(Ids(NodeMenuEntries(Region(c.type).Get())), want) << c.type;
    }
    EXPECT_EQ(Find(NodeMenuEntries(Region(11).Get()), 33301), nullptr);
    // Type 14 gets no menu, not even the common tail.
    EXPECT_TRUE(NodeMenuEntries(Region(14).Get()).empty());
}

TEST(NodeMenu, Items) {
    // Each sensor keeps its own add entry; air quality keeps all four.
    struct Sensor {
        int32_t kind;
        std::vector<int32_t> head;
    } sensors[] = {
        {ITEM_HUMIDITY, {33296}},
        {ITEM_TEMPERATURE, {33295}},
        {ITEM_NOISE, {33298}},
        {ITEM_SMOKE, {33389}},
        {ITEM_AIRPOLLUTION, {33295, 33296, 33389, 33298}},
    };
    // The noise sensor, for example, has to give 33298, 0 and then the tail, where the region's
    // own menu offers four add entries.
    for (const Sensor& s : sensors) {
        ComPtr<IRegion> region = Region(11, {s.kind});
        std::vector<int32_t> want = s.head;
        want.push_back(0);
        want.insert(want.end(), kTail.begin(), kTail.end());
        EXPECT_EQ(Ids(NodeMenuEntries(ItemOf(region.Get()).Get())), want) << s.kind;
    }
    // A table item: edit, delete and the lock of its (locked) region.
    ComPtr<IRegion> tables = Region(4, {ITEM_TABLE}, true);
    const auto table = NodeMenuEntries(ItemOf(tables.Get()).Get());
    // Of the tail only delete and lock remain; maximise is not offered here.
    EXPECT_EQ(Ids(table), (std::vector<int32_t>{33098, 32860, 33394}));
    EXPECT_TRUE(table.back().checked);
    // A picture's tail follows its region.
    ComPtr<IRegion> pictures = Region(1, {ITEM_PICTURE}, true);
    // The lock is set on the region alone, yet it greys maximise in the menu of the picture inside
    // it.
    const auto picture = NodeMenuEntries(ItemOf(pictures.Get()).Get());
    EXPECT_EQ(picture.front().id, 32796);
    EXPECT_TRUE(Find(picture, 32990)->greyed);
    // Multi-line text: rich text has its editor, a text file no menu.
    ComPtr<IRegion> texts = Region(2, {ITEM_MULTILINETEXT, ITEM_MULTILINETEXT});
    ComPtr<IMultiLineText> rich = ItemOf(texts.Get(), 0).As<IMultiLineText>();
    ComPtr<IMultiLineText> plain = ItemOf(texts.Get(), 1).As<IMultiLineText>();
    // Both items are of the same kind, so the source type alone decides: 1 has an editor entry, 0
    // gives no menu.
    rich->SetSourceType(1);
    plain->SetSourceType(0);
    EXPECT_EQ(Ids(NodeMenuEntries(ItemOf(texts.Get(), 0).Get())),
              (std::vector<int32_t>{32921, 0, 32860, 33394}));
    EXPECT_TRUE(NodeMenuEntries(ItemOf(texts.Get(), 1).Get()).empty());
    ComPtr<IRegion> clocks = Region(5, {ITEM_CLOCK});
    // A clock item has no menu although its region has one.
    EXPECT_TRUE(NodeMenuEntries(ItemOf(clocks.Get()).Get()).empty());
}

TEST(PageKinds, EveryPageNumberHasItsNode) {
    ComPtr<IProgram> program;
    ComPtr<IPage> page;
    ComPtr<IRegion> region;
    ComPtr<IProject> project;
    ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
    ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
    ASSERT_EQ(Prj_CreateRegion(region.Put()), S_OK);
    ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
    EXPECT_EQ(GetPropertyPageKind(program.Get()), 1);
    EXPECT_EQ(GetPropertyPageKind(page.Get()), 2);
    EXPECT_EQ(GetPropertyPageKind(region.Get()), 3);
    EXPECT_EQ(GetPropertyPageKind(project.Get()), 0);
    const int32_t kinds[] = {3,  2, 9,  15, 14, 7,  12, 13, 11, 4,  5, 16,
                             17, 8, 65, 22, 21, 28, 23, 24, 26, 27, 25};
    // Seeded with the pages of program, page and region checked above. The set ignores repeats, so
    // a kind that falls on a page already seen adds nothing, and a page no kind leads to leaves
    // the final size short.
    std::set<int32_t> seen = {1, 2, 3};
    for (int32_t kind : kinds) {
        ComPtr<IItem> item;
        ASSERT_EQ(Prj_CreateItem(item.Put(), kind), S_OK) << kind;
        const int32_t n = GetPropertyPageKind(item.Get());
        EXPECT_GE(n, 4) << kind;
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), size_t(kPageCount));
    ComPtr<IItem> gif;
    ASSERT_EQ(Prj_CreateItem(gif.Put(), ITEM_GIF), S_OK);
    EXPECT_EQ(GetPropertyPageKind(gif.Get()), 5);
    ComPtr<IItem> score;
    ASSERT_EQ(Prj_CreateItem(score.Put(), ITEM_SCORE), S_OK);
    // Zero means no property page, as for the project node.
    EXPECT_EQ(GetPropertyPageKind(score.Get()), 0);
}

}  // namespace
}  // namespace lt::editor
