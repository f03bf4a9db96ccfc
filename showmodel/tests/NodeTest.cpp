// The node model: identifiers, parent links, copies, searches and the list
// rules every container shares.
#include <set>

#include "Helpers.h"

using namespace smtest;

namespace {

// project > program > page > region > item
struct Chain {
    // Declared from the top down, so destruction runs from the item up to the project; each member
    // is a handle of its own, which lets a test use any node without walking the tree.
    Ptr<IProject> project = MakeProject();
    Ptr<IProgram> program = MakeProgram();
    Ptr<IPage> page = MakePage();
    Ptr<IRegion> region = MakeRegion();
    Ptr<IItem> item = MakeItem(ITEM_PICTURE);
    Chain() {
        project->AddProgram(program.Get());
        program->AddPage(page.Get());
        page->AddRegion(region.Get(), 1);
        region->AddItem(item.Get());
        project->SetName("show");
        program->SetName("screen1");
        page->SetName("page1");
        region->SetName("left");
        item->SetName("logo");
    }
};

// The list order is part of the check: the expected type starts at PRJ_NODE_PROJECT and goes up by
// one per element, so the nodes must stay in the order project, program, page, region, item.
TEST(NodeTest, NewNodesHaveDistinctIdsAndEmptyNames) {
    std::set<GUID> ids;
    std::vector<Ptr<IPrjNode>> nodes = {
        As<IPrjNode>(MakeProject()), As<IPrjNode>(MakeProgram()),        As<IPrjNode>(MakePage()),
        As<IPrjNode>(MakeRegion()),  As<IPrjNode>(MakeItem(ITEM_VIDEO)), As<IPrjNode>(MakeItem(ITEM_VIDEO))};
    int32_t type = PRJ_NODE_PROJECT;
    for (auto& n : nodes) {
        ASSERT_TRUE(n);
        // The cap serves the sixth node: after the first item the counter stands one past
        // PRJ_NODE_ITEM, and min brings it back so that the second item is still expected to be an
        // item.
        EXPECT_EQ(n->GetType(), std::min(type++, int32_t(PRJ_NODE_ITEM)));
        EXPECT_TRUE(n->GetName().isEmpty());
        EXPECT_FALSE(n->GetId().IsNull());
        ids.insert(n->GetId());
    }
    // A set drops duplicates, so six ids for six nodes means that no two are equal, the two video
    // items included.
    EXPECT_EQ(ids.size(), nodes.size());
}

TEST(NodeTest, QueryInterfaceGivesOneFacePerNodeAndRefusesOthers) {
    Ptr<IItem> pic = MakeItem(ITEM_PICTURE);
    void* unk = nullptr;
    void* node = nullptr;
    void* item = nullptr;
    ASSERT_EQ(pic->QueryInterface(IID_IUnknown, &unk), S_OK);
    ASSERT_EQ(pic->QueryInterface(IID_IPrjNode, &node), S_OK);
    ASSERT_EQ(pic->QueryInterface(IID_IItem, &item), S_OK);
    // The three results are compared as raw addresses: the queries for IUnknown, IPrjNode and
    // IItem must all hand out the same pointer. The file and picture faces below share an address
    // as well.
    EXPECT_EQ(unk, node);
    EXPECT_EQ(node, item);
    Ptr<IFileItem> file = As<IFileItem>(pic);
    Ptr<IPic> data = As<IPic>(pic);
    ASSERT_TRUE(file && data);
    EXPECT_EQ(static_cast<void*>(file.Get()), static_cast<void*>(data.Get()));
    // A successful QueryInterface adds a reference, and these raw pointers have no owner to drop
    // it, so each of the three is released by hand.
    static_cast<IUnknown*>(unk)->Release();
    static_cast<IUnknown*>(node)->Release();
    static_cast<IUnknown*>(item)->Release();

    // Starts as a non-null value, so that the null check below proves the refused query cleared
    // the output and did not just leave it alone.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(pic->QueryInterface(IID_IRegion, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(As<IVideo>(pic));
}

TEST(NodeTest, FindByIdWalksDownOnlyWhenRecursive) {
    Chain c;
    Ptr<IPrjNode> found;
    ASSERT_EQ(c.project->FindById(found.Put(), c.item->GetId(), 1), S_OK);
    EXPECT_EQ(found->GetId(), c.item->GetId());
    EXPECT_EQ(found->GetType(), PRJ_NODE_ITEM);
    // Without recursion the item, four levels down, is not found, yet the project finds itself in
    // the next check: the search starts at the node it is called on.
    EXPECT_EQ(c.project->FindById(found.Put(), c.item->GetId(), 0), E_FAIL);
    EXPECT_EQ(c.project->FindById(found.Put(), c.project->GetId(), 0), S_OK);
    EXPECT_EQ(c.project->FindById(found.Put(), GUID_NULL, 1), E_FAIL);
    EXPECT_EQ(c.project->FindById(nullptr, c.item->GetId(), 1), lt::E_PARAM);
}

TEST(NodeTest, CloneKeepsEveryIdAndNewIdsRenewsThemAll) {
    Chain c;
    // A second region, so that the copy has to hold more than one child per level; the count of 2
    // further down depends on it. The handle made here ends with the statement, and the page keeps
    // the region.
    c.page->AddRegion(MakeRegion().Get(), 1);
    Ptr<IProject> copy;
    ASSERT_EQ(c.project->Clone(IID_IProject, copy.PutVoid()), S_OK);
    Ptr<IPrjNode> parent;
    // The copy is a root of its own and takes no parent over.
    EXPECT_EQ(copy->GetParentNode(parent.Put()), E_FAIL);

    // Every id of the source is found in the copy, and the copy's nodes are
    // other objects.
    std::vector<GUID> ids = {c.project->GetId(), c.program->GetId(), c.page->GetId(), c.region->GetId(),
                             c.item->GetId()};
    for (const GUID& id : ids) {
        Ptr<IPrjNode> n;
        ASSERT_EQ(copy->FindById(n.Put(), id, 1), S_OK) << Text(id);
    }
    Ptr<IPrjNode> copiedItem;
    copy->FindById(copiedItem.Put(), c.item->GetId(), 1);
    // Both sides are taken as IPrjNode before the addresses are compared. Two different interfaces
    // of one object may have different addresses, which would let this check pass even for a
    // shared node.
    EXPECT_NE(static_cast<void*>(copiedItem.Get()), static_cast<void*>(As<IPrjNode>(c.item).Get()));
    EXPECT_EQ(copiedItem->GetName(), QString("logo"));
    Ptr<IPage> copiedPage;
    Ptr<IProgram> copiedProgram;
    copy->GetProgram(copiedProgram.Put(), 0);
    copiedProgram->GetPage(copiedPage.Put(), 0);
    EXPECT_EQ(copiedPage->GetRegionCount(), 2);

    // With 1 the renewal reaches the whole tree: none of the five old ids, from the project down
    // to the item, can be found afterwards.
    ASSERT_EQ(copy->NewIds(1), S_OK);
    for (const GUID& id : ids) {
        Ptr<IPrjNode> n;
        EXPECT_EQ(copy->FindById(n.Put(), id, 1), E_FAIL) << Text(id);
    }
    // The output pointer is checked before the interface: this call has both wrong and reports the
    // parameter. With a valid pointer the next one reports the interface.
    EXPECT_EQ(copy->Clone(IID_IRegion, nullptr), lt::E_PARAM);
    void* wrong = nullptr;
    EXPECT_EQ(copy->Clone(IID_IRegion, &wrong), E_NOINTERFACE);
}

// New nodes get random version-4 identifiers, each its own.
TEST(NodeTest, NewNodesGetDistinctRandomIds) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = Text(MakeItem(ITEM_PICTURE)->GetId());
        // In the 8-4-4-4-12 text form the third group starts at 8+1+4+1 = 14, where the version
        // digit stands, and the fourth at 19. The top two bits there are fixed to 10, which leaves
        // 8, 9, A or B.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

TEST(NodeTest, SwapChildren) {
    Ptr<IRegion> r = MakeRegion();
    Ptr<IItem> a = MakeItem(ITEM_PICTURE), b = MakeItem(ITEM_VIDEO);
    r->AddItem(a.Get());
    r->AddItem(b.Get());
    // a moves from 0 to 1. Swapping a node with itself counts as success and changes nothing,
    // while an unknown id gives 0 and leaves the order as it was.
    EXPECT_EQ(r->SwapChildren(a->GetId(), b->GetId()), 1);
    EXPECT_EQ(r->IndexOfId(a->GetId()), 1);
    EXPECT_EQ(r->SwapChildren(a->GetId(), a->GetId()), 1);
    EXPECT_EQ(r->IndexOfId(a->GetId()), 1);
    EXPECT_EQ(r->SwapChildren(a->GetId(), GUID_NULL), 0);
    EXPECT_EQ(r->IndexOfId(a->GetId()), 1);
    // An item has no children, and its own id does not count as one, so even this swap with itself
    // fails.
    EXPECT_EQ(a->SwapChildren(a->GetId(), a->GetId()), 0);
}

TEST(NodeTest, IndexErrorsAreCheckedByTheCallee) {
    Chain c;
    Ptr<IPage> page;
    EXPECT_EQ(c.program->GetPage(page.Put(), 1), lt::E_INVALIDINDEX);
    EXPECT_EQ(c.program->GetPage(page.Put(), -1), lt::E_INVALIDINDEX);
    EXPECT_EQ(c.program->GetPage(nullptr, 0), lt::E_PARAM);
    // The program holds one page, so reading accepts only index 0, while inserting also accepts 1,
    // the place after the last page. 2 and -1 are refused and must leave the count at 1.
    EXPECT_EQ(c.program->InsertPage(2, MakePage().Get()), lt::E_INVALIDINDEX);
    EXPECT_EQ(c.program->InsertPage(-1, MakePage().Get()), lt::E_INVALIDINDEX);
    EXPECT_EQ(c.program->GetPageCount(), 1);
    EXPECT_EQ(c.program->InsertPage(1, MakePage().Get()), S_OK);
    Ptr<IRegion> region;
    EXPECT_EQ(c.page->RemoveRegionById(region.Put(), GUID_NULL), E_FAIL);
    EXPECT_EQ(c.page->RemoveRegionAt(region.Put(), 5), lt::E_INVALIDINDEX);
    // The delete calls return 1 or 0 for done or not found, unlike the remove calls above, which
    // return an HRESULT and hand the node back.
    EXPECT_EQ(c.region->DeleteItemById(GUID_NULL), 0);
    EXPECT_EQ(c.region->DeleteItemAt(3), 0);
    EXPECT_EQ(c.region->InsertItem(9, MakeItem(ITEM_GIF).Get()), lt::E_INVALIDINDEX);
    EXPECT_EQ(c.region->GetItemCount(), 1);
    Ptr<IProgram> prog;
    EXPECT_EQ(c.project->GetProgramById(prog.Put(), GUID_NULL), E_FAIL);
    EXPECT_EQ(c.project->IndexOf(c.program.Get()), 0);
    EXPECT_EQ(c.project->IndexOf(MakeProgram().Get()), -1);
    // Stays last, since it takes away the only item that the count above relies on.
    EXPECT_EQ(c.region->DeleteItemById(c.item->GetId()), 1);
}

TEST(NodeTest, ParentLinksNeverOutliveTheParent) {
    Ptr<IItem> item = MakeItem(ITEM_PICTURE);
    Ptr<IPrjNode> parent;
    {
        Ptr<IRegion> region = MakeRegion();
        region->AddItem(item.Get());
        ASSERT_EQ(item->GetParentNode(parent.Put()), S_OK);
        // Lets go of the region again. A reference held here would keep it alive past the end of
        // the scope, and the check after the scope would test nothing.
        parent = nullptr;
        Ptr<IItem> out;
        ASSERT_EQ(region->RemoveItemAt(out.Put(), 0), S_OK);
        EXPECT_EQ(out.Get(), item.Get());
        EXPECT_EQ(item->GetParentNode(parent.Put()), E_FAIL);
        // Put back so that the region is destroyed while it still holds the item; the removal just
        // above has already covered the other way to lose a parent.
        region->AddItem(item.Get());
    }
    // The region is gone: the item it still held has no parent.
    EXPECT_EQ(item->GetParentNode(parent.Put()), E_FAIL);
    EXPECT_EQ(item->GetParentNode(nullptr), lt::E_PARAM);

    // A node moved to another container keeps its new parent when the old
    // one goes.
    Ptr<IRegion> keeper = MakeRegion();
    {
        Ptr<IRegion> old = MakeRegion();
        old->AddItem(item.Get());
        // Added to the second region while the first still exists. When the old one is destroyed
        // it must not clear a parent link that by now points to the keeper.
        keeper->AddItem(item.Get());
    }
    ASSERT_EQ(item->GetParentNode(parent.Put()), S_OK);
    EXPECT_EQ(parent->GetId(), keeper->GetId());
}

TEST(NodeTest, AncestorsAndFullName) {
    Chain c;
    Ptr<IProject> project;
    ASSERT_EQ(Node_GetProject(As<IPrjNode>(c.item).Get(), project.Put()), S_OK);
    EXPECT_EQ(project->GetId(), c.project->GetId());
    Ptr<IPage> page;
    ASSERT_EQ(Node_GetPage(As<IPrjNode>(c.region).Get(), page.Put()), S_OK);
    EXPECT_EQ(page->GetId(), c.page->GetId());
    EXPECT_EQ(Node_GetRegion(As<IPrjNode>(c.page).Get(), nullptr), lt::E_PARAM);
    Ptr<IRegion> region;
    // The search goes upwards only: the page has a region below it, but none above it, so the call
    // fails.
    EXPECT_EQ(Node_GetRegion(As<IPrjNode>(c.page).Get(), region.Put()), E_FAIL);
    EXPECT_EQ(Node_GetProject(As<IPrjNode>(MakeRegion()).Get(), project.Put()), E_FAIL);

    EXPECT_EQ(c.item->GetFullName(), QString("show\\screen1\\page1\\left\\logo"));
    Ptr<IItem> loose = MakeItem(ITEM_CLOCK);
    loose->SetName("clock");
    // A node without a parent still gets the separator in front of its name.
    EXPECT_EQ(loose->GetFullName(), QString("\\clock"));
}

TEST(NodeTest, FrameCountRoundsHalfAwayFromZero) {
    Ptr<IItem> item = MakeItem(ITEM_VIDEO);
    // 1020 ms at 40 ms a frame is 25.5 and gives 26; 1019 ms is 25.475 and gives 25. A frame time
    // of 0 gives 0 frames and is not divided by.
    struct Case {
        int32_t ms;
        float frame;
        int32_t frames;
    } cases[] = {{1020, 40.0f, 26}, {1000, 40.0f, 25}, {1019, 40.0f, 25}, {0, 40.0f, 0}, {1000, 0.0f, 0}};
    for (const Case& c : cases) {
        item->SetDuration(c.ms);
        EXPECT_EQ(item->GetFrameCount(c.frame), c.frames) << c.ms << " ms / " << c.frame;
    }
    // A picture is one still frame.
    EXPECT_EQ(MakeItem(ITEM_PICTURE)->GetFrameCount(40.0f), 1);
}

TEST(NodeTest, IdentifierTextRoundTrips) {
    const std::string text = "0EE9A761-15E9-4185-AFAF-3B7647123849";
    GUID g;
    ASSERT_TRUE(lt::GuidFromString(text, g));
    // Equality with the interface constant pins how the text maps to the fields of the GUID; a
    // round trip alone would also pass if both directions swapped bytes in the same way.
    EXPECT_EQ(g, IID_IItem);
    EXPECT_EQ(lt::GuidToString(g), text);
    EXPECT_FALSE(lt::GuidFromString("0EE9A761-15E9", g));
}

}  // namespace
