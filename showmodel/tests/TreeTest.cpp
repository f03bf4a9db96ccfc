// Regions, pages, programs, projects and the notice and score documents.
#include <QTemporaryDir>

#include "Helpers.h"
#include "showmodel/PrjExports.h"

using namespace smtest;

namespace {

// The default exit has IsTran 0, so an item built with the duration alone hands no transition to
// the item after it, and its time is not shortened by an overlap.
Ptr<IItem> Timed(int32_t ms, SEffectInfo exit = {0, 500, 1, 1, 0}) {
    Ptr<IItem> item = MakeItem(ITEM_VIDEO);
    item->SetDuration(ms);
    EffectOf(item)->SetOutEffect(exit);
    return item;
}

// Items go in through AddItem, which also links the transitions, so callers can read start times
// and entrances without calling LinkTransitions. The items are often temporaries of the call, so
// from then on it is the region that has to keep them alive.
Ptr<IRegion> RegionOf(std::initializer_list<Ptr<IItem>> items) {
    Ptr<IRegion> r = MakeRegion();
    for (const auto& i : items) r->AddItem(i.Get());
    return r;
}

TEST(RegionTest, SequenceTiming) {
    const SEffectInfo tran{5, 500, 1, 1, 1};
    // Timed() gives no entrance; after linking the second item enters with
    // the first one's transition, which is part of its effect time.
    struct Case {
        const char* name;
        // A row's exit goes to the first item alone; the second keeps the plain exit of Timed().
        // With tran the two items overlap by its 500 ms: 5000 + 5000 - 500 = 9500, and the second
        // starts at 5000 - 500 = 4500. An exit of Type 0 takes nothing off even with IsTran 1, so
        // that row stays at 10000 and 5000.
        SEffectInfo firstExit;
        bool firstEnabled;
        int32_t duration;
        // Compared only when the first item is enabled; the 0 in the first_disabled row is never
        // checked.
        int32_t secondStart;
    } cases[] = {
        {"transition_overlaps", tran, true, 9500, 4500},
        {"first_disabled", tran, false, 5000, 0},
        {"exit_type_0", {0, 500, 1, 1, 1}, true, 10000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<IItem> a = Timed(5000, c.firstExit), b = Timed(5000);
        // A disabled item adds neither its time nor its overlap to the region, which leaves the
        // 5000 of the second item.
        a->SetEnabled(c.firstEnabled);
        Ptr<IRegion> r = RegionOf({a, b});
        EXPECT_EQ(r->GetDuration(), c.duration);
        if (c.firstEnabled) {
            EXPECT_EQ(r->GetItemStartTime(0), 0);
            EXPECT_EQ(r->GetItemStartTime(1), c.secondStart);
        }
    }
    Ptr<IRegion> r = RegionOf({Timed(5000)});
    // An index past the end, a negative index and an empty region all give start time 0 rather
    // than an error, so a 0 does not prove that the item exists.
    EXPECT_EQ(r->GetItemStartTime(1), 0);
    EXPECT_EQ(r->GetItemStartTime(-1), 0);
    EXPECT_EQ(MakeRegion()->GetItemStartTime(0), 0);
    EXPECT_EQ(MakeRegion()->GetDuration(), 0);
}

TEST(RegionTest, ItemListChangesRelinkTransitions) {
    // The two exits differ in every field but IsTran, so an entrance copied from the wrong
    // neighbour shows up in the comparisons below.
    const SEffectInfo tranA{7, 600, 2, 3, 1}, tranB{9, 300, 1, 1, 1};
    Ptr<IItem> a = Timed(5000, tranA), b = Timed(5000, tranB);
    Ptr<IRegion> r = MakeRegion();
    EXPECT_EQ(r->LinkTransitions(), 1);
    // AddItem returns the index of the new item, and -1 for a null one.
    EXPECT_EQ(r->AddItem(a.Get()), 0);
    EXPECT_EQ(r->AddItem(b.Get()), 1);
    EXPECT_EQ(*EffectOf(b)->GetInEffect(), tranA);
    EXPECT_EQ(*EffectOf(a)->GetInEffect(), tranB);  // the first follows the last
    EXPECT_EQ(r->AddItem(nullptr), -1);

    Ptr<IItem> c = Timed(1000, {3, 200, 1, 1, 1});
    // Inserting between a and b has to repair two links: c now enters with a's exit (Type 7) and b
    // with c's exit (Type 3).
    ASSERT_EQ(r->InsertItem(1, c.Get()), S_OK);
    EXPECT_EQ(EffectOf(c)->GetInEffect()->Type, 7);
    EXPECT_EQ(EffectOf(b)->GetInEffect()->Type, 3);
    Ptr<IItem> out;
    // Removing c makes a the item before b again, so b's entrance must return from Type 3 to Type
    // 7 without an explicit relink.
    ASSERT_EQ(r->RemoveItemAt(out.Put(), 1), S_OK);
    EXPECT_EQ(EffectOf(b)->GetInEffect()->Type, 7);
    EXPECT_EQ(r->IndexOf(b.Get()), 1);
    EXPECT_EQ(r->IndexOf(nullptr), -1);
}

TEST(RegionTest, AttributesQueriesAndCopies) {
    Ptr<IRegion> r = RegionOf({Timed(2000), Timed(3000)});
    EXPECT_EQ(r->GetBorderColor(), 0xFFFFFF00u);
    EXPECT_EQ(r->GetShow(), 1);
    r->SetRegionType(5);
    EXPECT_EQ(r->IsSequential(), 0);
    r->SetRegionType(1);
    EXPECT_EQ(r->IsSequential(), 1);
    r->SetRect(1, 2, 3, 4);
    r->SetLayer(7);
    // The items play one after the other, 2000 + 3000 = 5000 ms, and at 40 ms a frame that makes
    // 125 frames.
    EXPECT_EQ(r->GetFrameCount(40.0f), 125);
    EXPECT_EQ(r->HasItemKind(ITEM_VIDEO), 1);
    EXPECT_EQ(r->HasItemKind(ITEM_GIF), 0);
    EXPECT_EQ(r->NeedsUpdate(), 0);

    Ptr<IItem> pic = MakeItem(ITEM_WORD);
    // Adding the same picture item again returns the index it already has and leaves the count at
    // 1. This list is separate from the ordinary items, yet it still counts for NeedsUpdate, which
    // turns from 0 to 1 here.
    EXPECT_EQ(r->AddPicItem(pic.Get()), 0);
    EXPECT_EQ(r->AddPicItem(pic.Get()), 0);
    EXPECT_EQ(r->GetPicItemCount(), 1);
    EXPECT_EQ(r->NeedsUpdate(), 1);
    Ptr<IItem> got;
    // With one picture item, index 1 is the first one out of range.
    EXPECT_EQ(r->GetPicItem(1, got.Put()), lt::E_PARAM);

    Ptr<IEffect> e = EffectOf(MakeItem(ITEM_PICTURE));
    r->ApplyEffect(e.Get());
    Ptr<IItem> first;
    r->GetItem(first.Put(), 0);
    EXPECT_EQ(EffectOf(first)->GetInEffect()->Type, 1);
    // A null effect has to be tolerated; nothing is compared afterwards, the call just must not
    // crash.
    r->ApplyEffect(nullptr);

    Ptr<IRegion> copy;
    ASSERT_EQ(r->Clone(IID_IRegion, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetItemCount(), 2);
    // The copy takes over the ordinary items but not the picture items, although the source holds
    // one at this point.
    EXPECT_EQ(copy->GetPicItemCount(), 0);
    EXPECT_EQ(copy->GetRect(), (SRegionRect{1, 2, 3, 4}));
    EXPECT_EQ(copy->GetLayer(), 7);
    Ptr<IItem> copied;
    copy->GetItem(copied.Put(), 0);
    Ptr<IPrjNode> parent;
    ASSERT_EQ(copied->GetParentNode(parent.Put()), S_OK);
    // A copied item must name the copy as its parent, not the source region. Both sides are taken
    // as IPrjNode before the cast to void*, because pointers to different interfaces of one object
    // need not be equal.
    EXPECT_EQ(static_cast<void*>(parent.Get()), static_cast<void*>(As<IPrjNode>(copy).Get()));

    r->RemoveAllItems();
    EXPECT_EQ(r->GetItemCount(), 0);
    // RemoveAllItems empties the ordinary list and leaves the picture items in place.
    EXPECT_EQ(r->GetPicItemCount(), 1);
}

// The shared-effect flag lives only in memory: copies keep it, a file never
// carries it.
TEST(RegionTest, EffectSharingFlagIsCopiedButNotSaved) {
    Ptr<IRegion> r = RegionOf({Timed(2000)});
    EXPECT_EQ(r->IsEffectShared(), 1);
    // A new region starts with 1, so 0 is the value that shows whether Clone and AssignFrom really
    // carry the flag over.
    r->SetEffectShared(0);
    Ptr<IRegion> copy;
    ASSERT_EQ(r->Clone(IID_IRegion, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->IsEffectShared(), 0);
    Ptr<IRegion> assigned = MakeRegion();
    ASSERT_EQ(assigned->AssignFrom(r.Get()), S_OK);
    EXPECT_EQ(assigned->IsEffectShared(), 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    ASSERT_EQ(SaveRegion2File(path, r.Get(), 0), S_OK);
    Ptr<IRegion> loaded = MakeRegion();
    ASSERT_EQ(LoadRegionFromFile(path, loaded.Get()), S_OK);
    // The saved region had 0, but the loaded one still has the 1 it was created with. The item
    // count below shows that the file was in fact read.
    EXPECT_EQ(loaded->IsEffectShared(), 1);
    EXPECT_EQ(loaded->GetItemCount(), 1);
}

// Gives the layers in list order, not sorted, so the tests can see which list position holds which
// layer.
QList<int32_t> Layers(const Ptr<IPage>& page) {
    QList<int32_t> layers;
    for (int32_t i = 0; i < page->GetRegionCount(); ++i) {
        Ptr<IRegion> r;
        page->GetRegion(r.Put(), i);
        layers << r->GetLayer();
    }
    return layers;
}

TEST(PageTest, LayersStayDense) {
    Ptr<IPage> page = MakePage();
    Ptr<IRegion> a = MakeRegion(), b = MakeRegion(), c = MakeRegion();
    // With 1 as second argument the new region takes layer 1 and pushes the others up: a goes 1,
    // 2, 3 while b ends at 2 and c at 1. GetRegionsByLayer then returns them from the lowest layer
    // up, the reverse of the list order.
    page->AddRegion(a.Get(), 1);
    page->AddRegion(b.Get(), 1);
    page->AddRegion(c.Get(), 1);
    EXPECT_EQ(Layers(page), (QList<int32_t>{3, 2, 1}));
    QList<Ptr<IRegion>> byLayer;
    page->GetRegionsByLayer(byLayer);
    ASSERT_EQ(byLayer.size(), 3);
    EXPECT_EQ(byLayer[0].Get(), c.Get());
    EXPECT_EQ(byLayer[1].Get(), b.Get());
    EXPECT_EQ(byLayer[2].Get(), a.Get());

    Ptr<IPage> two = MakePage();
    Ptr<IRegion> x = MakeRegion(), y = MakeRegion();
    two->InsertRegion(0, x.Get());
    two->InsertRegion(1, y.Get());
    EXPECT_EQ(Layers(two), (QList<int32_t>{1, 2}));
    Ptr<IRegion> r = MakeRegion();
    // Inserting at the front gives the new region layer 1 and moves x to 2 and y to 3, so here
    // layers rise with the list position.
    ASSERT_EQ(two->InsertRegion(0, r.Get()), S_OK);
    EXPECT_EQ(Layers(two), (QList<int32_t>{1, 2, 3}));
    // With three regions, 4 lies beyond even the position after the last one. The call is refused
    // and must leave the layers untouched.
    EXPECT_EQ(two->InsertRegion(4, MakeRegion().Get()), lt::E_INVALIDINDEX);
    EXPECT_EQ(Layers(two), (QList<int32_t>{1, 2, 3}));

    Ptr<IRegion> out;
    // Removal closes the gap: x and y drop from 2 and 3 to 1 and 2, and y drops to 1 once x is
    // deleted as well.
    ASSERT_EQ(two->RemoveRegionAt(out.Put(), 0), S_OK);
    EXPECT_EQ(out.Get(), r.Get());
    EXPECT_EQ(Layers(two), (QList<int32_t>{1, 2}));
    EXPECT_EQ(two->DeleteRegionById(x->GetId()), 1);
    EXPECT_EQ(Layers(two), (QList<int32_t>{1}));
}

TEST(PageTest, DurationBackgroundAndCopy) {
    Ptr<IPage> page = MakePage();
    EXPECT_EQ(page->GetBgColor(), 0xFF000000u);
    EXPECT_EQ(page->GetDuration(), 0);
    page->SetLoopType(0);
    // With loop type 0 the page lasts its appointed duration, one hour by default, even without
    // regions. With loop type 1 it lasts as long as its longest region, here 12000 of 5000 and
    // 12000.
    EXPECT_EQ(page->GetDuration(), 3600000);
    page->SetLoopType(1);
    page->AddRegion(RegionOf({Timed(5000)}).Get(), 0);
    page->AddRegion(RegionOf({Timed(12000)}).Get(), 0);
    EXPECT_EQ(page->GetDuration(), 12000);
    EXPECT_EQ(page->GetPlayOneTime(), 12000);

    Ptr<IAudio> audio;
    ASSERT_EQ(page->GetBgAudio(audio.Put()), S_OK);
    EXPECT_FLOAT_EQ(audio->GetVolume(), 1.0f);
    EXPECT_EQ(audio->GetLoop(), 1);
    Ptr<IFileSource> file;
    audio->GetFileSource(file.Put());
    file->SetRelativePath("music\\a.mp3");
    page->ClearBgAudio();
    // Clearing does not leave the page without an audio object: GetBgAudio still succeeds, and its
    // file source has an empty path and is no longer relative. Both pointers are fetched again to
    // look at the state after the call.
    ASSERT_EQ(page->GetBgAudio(audio.Put()), S_OK);
    audio->GetFileSource(file.Put());
    EXPECT_TRUE(file->GetFilePath().isEmpty());
    EXPECT_EQ(file->IsRelative(), 0);
    Ptr<IAudio> audioCopy;
    void* raw = nullptr;
    ASSERT_EQ(audio->Clone(IID_IPage, &raw), S_OK);  // an IAudio whatever is asked
    // The pointer is cast straight to IAudio, which is right only because this Clone ignores the
    // requested id. Attach takes over the reference that Clone returned.
    audioCopy.Attach(static_cast<IAudio*>(raw));
    EXPECT_EQ(audioCopy->GetLoop(), 1);

    Ptr<IFileSource> bg;
    ASSERT_EQ(page->GetBgFile(bg.Put()), S_OK);
    bg->SetFilePath("/bg.png");
    // Null removes the background file altogether, so GetBgFile fails afterwards instead of
    // returning an empty source.
    page->SetBgFile(nullptr);
    EXPECT_EQ(page->GetBgFile(bg.Put()), E_FAIL);

    Ptr<IPage> copy;
    ASSERT_EQ(page->Clone(IID_IPage, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetRegionCount(), 2);
    EXPECT_EQ(copy->GetDuration(), 12000);
    EXPECT_EQ(copy->GetBgFile(bg.Put()), S_OK);  // the copy keeps its own empty file
}

Ptr<IPage> PageLasting(int32_t ms, int32_t visible) {
    Ptr<IPage> p = MakePage();
    // Loop type 0 makes the appointed duration count; a page without regions would otherwise last
    // 0.
    p->SetLoopType(0);
    p->SetAppointDuration(ms);
    p->SetVisible(visible);
    return p;
}

TEST(ProgramTest, DurationCountsHiddenPages) {
    Ptr<IProgram> prog = MakeProgram();
    EXPECT_EQ(prog->GetVersion(), 1);
    EXPECT_EQ(prog->GetDuration(), 0);
    EXPECT_TRUE(prog->GetInfo()->Description.isEmpty());
    prog->AddPage(PageLasting(10000, 1).Get());
    prog->AddPage(PageLasting(3600000, 0).Get());
    // The hidden page counts in full: 10000 + 3600000 = 3610000 ms, or 90250 frames of 40 ms.
    // Visibility affects GetVisiblePageCount alone, and the info record reports the same total.
    EXPECT_EQ(prog->GetDuration(), 3610000);
    EXPECT_EQ(prog->GetVisiblePageCount(), 1);
    EXPECT_FLOAT_EQ(prog->GetInfo()->Duration, 3610000.0f);
    EXPECT_EQ(prog->GetFrameCount(40.0f), 90250);

    prog->SetWidth(640);
    prog->GetInfo()->Creator = "me";
    prog->SetName("p");
    Ptr<IProgram> copy;
    ASSERT_EQ(prog->Clone(IID_IProgram, copy.PutVoid()), S_OK);
    // Clone keeps the ids of the program and its pages, so an id does not tell original and copy
    // apart; the page objects themselves are distinct.
    EXPECT_EQ(copy->GetId(), prog->GetId());
    EXPECT_EQ(copy->GetName(), QString("p"));
    EXPECT_EQ(copy->GetWidth(), 640);
    EXPECT_EQ(copy->GetInfo()->Creator, QString("me"));
    ASSERT_EQ(copy->GetPageCount(), 2);
    Ptr<IPage> p0, c0;
    prog->GetPage(p0.Put(), 1);
    copy->GetPage(c0.Put(), 1);
    EXPECT_EQ(c0->GetId(), p0->GetId());
    EXPECT_NE(c0.Get(), p0.Get());
}

TEST(ProjectTest, DefaultsEmptinessAndClear) {
    Ptr<IProject> project = MakeProject();
    EXPECT_FLOAT_EQ(project->GetFrameTime(), 40.0f);
    EXPECT_EQ(project->GetBePacked(), 0);
    EXPECT_EQ(project->IsEmpty(), 1);
    Ptr<IProgram> prog = MakeProgram();
    project->AddProgram(prog.Get());
    // A program without pages does not make the project non-empty; the first page does, even with
    // no region on it.
    EXPECT_EQ(project->IsEmpty(), 1);
    Ptr<IPage> page = MakePage();
    prog->AddPage(page.Get());
    EXPECT_EQ(project->IsEmpty(), 0);
    Ptr<IRegion> region = RegionOf({MakeItem(ITEM_CLOCK)});
    page->AddRegion(region.Get(), 1);
    // The search goes down from the project through program, page and region to the item.
    EXPECT_EQ(project->HasItemKind(ITEM_CLOCK), 1);
    EXPECT_EQ(project->HasItemKind(ITEM_GIF), 0);

    project->SetFrameTime(33.3f);
    project->SetBePacked(1);
    project->SetName("show");
    Ptr<IProject> copy;
    ASSERT_EQ(project->Clone(IID_IProject, copy.PutVoid()), S_OK);
    EXPECT_FLOAT_EQ(copy->GetFrameTime(), 33.3f);
    EXPECT_EQ(copy->HasItemKind(ITEM_CLOCK), 1);

    const GUID id = project->GetId();
    project->SetFrameTime(40.0f);
    // Clear gives the project a new id and drops its name and programs, but BePacked keeps the 1
    // set above.
    ASSERT_EQ(project->Clear(), S_OK);
    EXPECT_NE(project->GetId(), id);
    EXPECT_TRUE(project->GetName().isEmpty());
    EXPECT_EQ(project->GetProgramCount(), 0);
    EXPECT_FLOAT_EQ(project->GetFrameTime(), 40.0f);
    EXPECT_EQ(project->GetBePacked(), 1);
    Ptr<IPrjNode> parent;
    // The program outlives Clear through the test's own reference, so it must no longer point to
    // the project as its parent.
    EXPECT_EQ(prog->GetParentNode(parent.Put()), E_FAIL);

    const GUID progId = prog->GetId();
    project->AddProgram(prog.Get());
    // Renewing the project's id must not reach the programs below it.
    project->RenewId();
    EXPECT_EQ(prog->GetId(), progId);
}

TEST(DocumentTest, NoticeDocument) {
    Ptr<INotifyData> notice;
    ASSERT_EQ(Prj_CreateNotifyData(notice.Put()), S_OK);
    Ptr<IRegion> region = As<IRegion>(notice);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->GetRegionType(), 100);
    EXPECT_EQ(region->GetItemCount(), 1);
    EXPECT_EQ(notice->GetScreenNum(), 0);
    Ptr<ISingleLineText> text;
    ASSERT_EQ(notice->GetText(text.Put()), S_OK);
    EXPECT_TRUE(As<INotifyData>(region));
    void* a = nullptr;
    void* b = nullptr;
    // COM requires one object to return the same IUnknown pointer whichever interface is asked,
    // and this notice is reached both as INotifyData and as IRegion. Each successful query adds a
    // reference, hence the two Release calls.
    ASSERT_EQ(notice->QueryInterface(IID_IUnknown, &a), S_OK);
    ASSERT_EQ(region->QueryInterface(IID_IUnknown, &b), S_OK);
    EXPECT_EQ(a, b);
    static_cast<IUnknown*>(a)->Release();
    static_cast<IUnknown*>(b)->Release();

    Ptr<IPrjNode> found;
    // A notice refuses searching and renumbering outright, even when asked for its own id, unlike
    // code that handles regions in general may expect.
    EXPECT_EQ(region->FindById(found.Put(), region->GetId(), 1), lt::E_NOIMPLEMENT);
    EXPECT_EQ(region->FindById(found.Put(), IID_IItem, 0), lt::E_NOIMPLEMENT);
    EXPECT_EQ(region->NewIds(1), lt::E_NOIMPLEMENT);

    notice->SetScreenNum(2);
    Ptr<IRegion> copyRegion;
    // Cloning through the region interface still has to produce a whole notice, with its screen
    // number and its text item.
    ASSERT_EQ(region->Clone(IID_IRegion, copyRegion.PutVoid()), S_OK);
    Ptr<INotifyData> copy = As<INotifyData>(copyRegion);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetScreenNum(), 2);
    EXPECT_EQ(copyRegion->GetItemCount(), 1);

    Ptr<IItem> removed;
    ASSERT_EQ(region->RemoveItemAt(removed.Put(), 0), S_OK);
    // The text is the region's single item, not a separate member, so removing that item leaves
    // GetText nothing to return. A null argument is reported as E_PARAM even in this state.
    EXPECT_EQ(notice->GetText(text.Put()), E_FAIL);
    EXPECT_EQ(notice->GetText(nullptr), lt::E_PARAM);
}

TEST(DocumentTest, ScoreDocument) {
    Ptr<IScoreData> score;
    ASSERT_EQ(Prj_CreateScoreData(score.Put()), S_OK);
    Ptr<IRegion> region = As<IRegion>(score);
    EXPECT_EQ(region->GetRegionType(), 101);
    EXPECT_EQ(score->GetPlayLength(), 2147483647);
    // The region's duration is the play length, which starts at the largest int32_t value, so
    // adding anything to it in 32 bits would overflow.
    EXPECT_EQ(region->GetDuration(), 2147483647);
    Ptr<IScore> board;
    ASSERT_EQ(score->GetScore(board.Put()), S_OK);
    EXPECT_EQ(board->GetTotalTime(), 3600);
    Ptr<IPrjNode> found;
    EXPECT_EQ(region->FindById(found.Put(), region->GetId(), 0), lt::E_NOIMPLEMENT);
    EXPECT_EQ(region->NewIds(0), lt::E_NOIMPLEMENT);

    score->SetScreenNum(1);
    score->SetPlayLength(90000);
    Ptr<IScoreData> copy;
    ASSERT_EQ(region->Clone(IID_IScoreData, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetScreenNum(), 1);
    EXPECT_EQ(copy->GetPlayLength(), 90000);
    Ptr<IScore> copiedBoard;
    ASSERT_EQ(copy->GetScore(copiedBoard.Put()), S_OK);
    // The copy has a score board of its own, so changing one document's board does not touch the
    // other's.
    EXPECT_NE(copiedBoard.Get(), board.Get());

    // As with the notice text, the board lives in the region's item list and is gone once that
    // item is deleted.
    region->DeleteItemAt(0);
    EXPECT_EQ(score->GetScore(board.Put()), E_FAIL);
}

}  // namespace
