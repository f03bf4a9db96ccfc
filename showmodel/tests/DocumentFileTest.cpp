// Region files and the notice and score documents.
#include "FileHelpers.h"

using namespace smtest;

namespace {

Ptr<IRegion> RegionWithTwoItems() {
    Ptr<IRegion> region = MakeRegion();
    region->SetName("side");
    region->SetRect(1, 2, 30, 40);
    // The temporary pointer gives up its reference at the end of the statement; from then on the
    // item lives by the region's reference.
    region->AddItem(MakeItem(ITEM_PICTURE).Get());
    region->AddItem(MakeItem(ITEM_CLOCK).Get());
    return region;
}

TEST(RegionFile, WithoutItemsAndLoadingAppends) {
    QTemporaryDir dir;
    const QString bare = dir.filePath("bare.region");
    const QString full = dir.filePath("full.region");
    Ptr<IRegion> source = RegionWithTwoItems();
    ASSERT_EQ(SaveRegion2File(bare, source.Get(), 1), S_OK);
    ASSERT_EQ(SaveRegion2File(full, source.Get(), 0), S_OK);
    const QByteArray text = ReadAll(bare);
    // Checks line ends and tab indentation along with the element order, so a change of layout
    // alone fails here.
    EXPECT_TRUE(text.contains("\r\n<Region>\r\n\t<Id>"));
    EXPECT_FALSE(text.contains("<Items"));

    Ptr<IRegion> target = MakeRegion();
    target->AddItem(MakeItem(ITEM_GIF).Get());
    ASSERT_EQ(LoadRegionFromFile(bare, target.Get()), S_OK);
    // The one item is the GIF added above: loading a file without items replaces the region's own
    // fields, such as id and rectangle, and leaves its items alone.
    EXPECT_EQ(target->GetItemCount(), 1);
    EXPECT_EQ(target->GetId(), source->GetId());
    EXPECT_EQ(target->GetRect(), (SRegionRect{1, 2, 30, 40}));

    Ptr<IRegion> twice = MakeRegion();
    ASSERT_EQ(LoadRegionFromFile(full, twice.Get()), S_OK);
    ASSERT_EQ(LoadRegionFromFile(full, twice.Get()), S_OK);
    // Two items from each of the two loads.
    EXPECT_EQ(twice->GetItemCount(), 4);
    EXPECT_EQ(twice->GetName(), "side");
    // A missing file is reported as E_POINTER, and the four items stay.
    EXPECT_EQ(LoadRegionFromFile(dir.filePath("none.region"), twice.Get()), E_POINTER);
    EXPECT_EQ(twice->GetItemCount(), 4);
}

Ptr<INotifyData> Notice(int32_t screen, const QString& text) {
    Ptr<INotifyData> n;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(Prj_CreateNotifyData(n.Put()), S_OK);
    n->SetScreenNum(screen);
    Ptr<ISingleLineText> t;
    // The pointer refers to the document's own text item, so setting its text changes what is
    // saved later.
    EXPECT_EQ(n->GetText(t.Put()), S_OK);
    t->SetText(text);
    return n;
}

// Counts through the region interface of a document. The result is -1 when the object has no such
// interface, which keeps that case apart from an empty region with 0.
int32_t ItemCount(IUnknown* doc) {
    lt::ComPtr<IRegion> r;
    doc->QueryInterface(IID_IRegion, r.PutVoid());
    return r ? r->GetItemCount() : -1;
}

TEST(NoticeDocument, ReplacesItemsAndKeepsScreenWhenAbsent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notice.xml");
    ASSERT_EQ(SaveNotify(Notice(3, "Closing at six").Get(), path), S_OK);
    const QByteArray text = ReadAll(path);
    EXPECT_TRUE(text.contains("<Notify>\r\n\t<ScreenNum>3</ScreenNum>\r\n\t<Region>\r\n\t\t<Id>"));

    Ptr<INotifyData> target = Notice(1, "old");
    ASSERT_EQ(LoadNotify(target.Get(), path), S_OK);
    // The second load shows that items are replaced: appending would leave 3, the old one and one
    // from each load.
    ASSERT_EQ(LoadNotify(target.Get(), path), S_OK);
    EXPECT_EQ(target->GetScreenNum(), 3);
    EXPECT_EQ(ItemCount(target.Get()), 1);
    Ptr<ISingleLineText> t;
    ASSERT_EQ(target->GetText(t.Put()), S_OK);
    EXPECT_EQ(t->GetText(), "Closing at six");

    // Without "ScreenNum" the screen stays; without "Region" the items are
    // gone and the call fails.
    const QString noScreen = dir.filePath("noscreen.xml");
    QByteArray edited = text;
    edited.replace("<ScreenNum>3</ScreenNum>", "");
    ASSERT_TRUE(WriteAll(noScreen, edited));
    Ptr<INotifyData> keeps = Notice(5, "x");
    ASSERT_EQ(LoadNotify(keeps.Get(), noScreen), S_OK);
    EXPECT_EQ(keeps->GetScreenNum(), 5);

    const QString noRegion = dir.filePath("noregion.xml");
    ASSERT_TRUE(WriteAll(noRegion, "<Notify><ScreenNum>7</ScreenNum></Notify>"));
    // The failing call still has effects: the screen number goes from 5 to 7 and the item is
    // removed. A caller cannot take E_POINTER to mean that the document is unchanged.
    ASSERT_EQ(LoadNotify(keeps.Get(), noRegion), E_POINTER);
    EXPECT_EQ(keeps->GetScreenNum(), 7);
    EXPECT_EQ(ItemCount(keeps.Get()), 0);

    const QString empty = dir.filePath("empty.xml");
    ASSERT_TRUE(WriteAll(empty, {}));
    Ptr<INotifyData> untouched = Notice(2, "stay");
    // An empty file fails with the same status but before anything is touched, so screen 2 and its
    // item remain.
    EXPECT_EQ(LoadNotify(untouched.Get(), empty), E_POINTER);
    EXPECT_EQ(untouched->GetScreenNum(), 2);
    EXPECT_EQ(ItemCount(untouched.Get()), 1);
}

TEST(ScoreDocument, AppendsItemsAndCarriesPlayLength) {
    QTemporaryDir dir;
    const QString path = dir.filePath("score.xml");
    Ptr<IScoreData> source;
    ASSERT_EQ(Prj_CreateScoreData(source.Put()), S_OK);
    source->SetScreenNum(2);
    source->SetPlayLength(90000);
    Ptr<IScore> score;
    ASSERT_EQ(source->GetScore(score.Put()), S_OK);
    score->SetScoreM(3);
    Ptr<IFileSource> m;
    score->GetFileSourceM(m.Put());
    m->SetFilePath("/srv/home.png");
    ASSERT_EQ(SaveScoreData(source.Get(), path), S_OK);
    // "PlayLenth" is the element name as written to the file; correcting the spelling in the
    // writer would change the format.
    EXPECT_TRUE(
        ReadAll(path).contains("<ScreenNum>2</ScreenNum>\r\n\t<PlayLenth>90000</PlayLenth>\r\n\t<Region>"));

    Ptr<IScoreData> target;
    ASSERT_EQ(Prj_CreateScoreData(target.Put()), S_OK);
    ASSERT_EQ(LoadScoreData(target.Get(), path), S_OK);
    // Unlike a notice, a score document keeps its items on loading, so this second load adds
    // another board.
    ASSERT_EQ(LoadScoreData(target.Get(), path), S_OK);
    EXPECT_EQ(target->GetPlayLength(), 90000);
    EXPECT_EQ(target->GetScreenNum(), 2);
    EXPECT_EQ(ItemCount(target.Get()), 3);  // its own board and the file's twice
    lt::ComPtr<IRegion> r;
    target->QueryInterface(IID_IRegion, r.PutVoid());
    Ptr<IItem> loaded;
    // Indexes start at 0, so 2 is the last of the three items, the one from the second load. Its
    // score of 3 and its path show that the values came from the file and not from the target's
    // own board.
    ASSERT_EQ(r->GetItem(loaded.Put(), 2), S_OK);
    auto s = loaded.As<IScore>();
    EXPECT_EQ(s->GetScoreM(), 3);
    Ptr<IFileSource> back;
    ASSERT_EQ(s->GetFileSourceM(back.Put()), S_OK);
    EXPECT_EQ(back->GetFilePath(), "/srv/home.png");
}

}  // namespace
