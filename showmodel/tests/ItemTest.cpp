// The item base: timing, effects, transitions, file sources.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Helpers.h"

using namespace smtest;

namespace {

// One timing case: a kind, its effect records and durations, what the base
// answers.
struct TimingCase {
    const char* name;
    int32_t kind;
    // Entrance and exit records; Type comes first, then the time in ms, and IsTran last.
    SEffectInfo in, out;
    int32_t duration;  // SetDuration
    // 0 leaves the count of a new item alone.
    int32_t picCount;  // for page-picture kinds
    int32_t playTime;  // GetDuration
    int32_t stayTime;  // GetStayTime
    // Judged on the base Duration, so a page kind can fail here although its pages are long
    // enough.
    HRESULT check;     // CheckDuration
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class ItemTimingTest : public testing::TestWithParam<TimingCase> {};

// Runs once for each case. Everything is set through the public faces first, and then the three
// answers are read, so they must follow from the stored effects, duration and page count together.
TEST_P(ItemTimingTest, PlayStayAndCheck) {
    const TimingCase& c = GetParam();
    Ptr<IItem> item = MakeItem(c.kind);
    Ptr<IEffect> e = EffectOf(item);
    e->SetInEffect(c.in);
    e->SetOutEffect(c.out);
    item->SetDuration(c.duration);
    // Skipped for 0, so the picture and video cases never ask for multi-picture information, and
    // no_pages_yet sees the count a new item starts with.
    if (c.picCount) MultiPicOf(item)->SetPicCount(c.picCount);
    EXPECT_EQ(item->GetDuration(), c.playTime);
    EXPECT_EQ(item->GetStayTime(), c.stayTime);
    EXPECT_EQ(item->CheckDuration(), c.check);
}

// With kOut3 this makes 500 + 800 = 1300 ms of effects: a duration of 3000 leaves a stay of 1700,
// while a duration of 1000 is raised to 1300 with a stay of 0.
const SEffectInfo kIn2{2, 500, 1, 1, 0};
const SEffectInfo kOut3{3, 800, 1, 1, 1};
// Type 0 means no effect, so its 500 ms must not count: 4000 ms of video stay 4000 ms.
const SEffectInfo kNone{0, 500, 1, 1, 0};
// IsTran is 1, so neighbouring pages share this time: 4 pages of 6000 ms have 3 overlaps of 500
// ms, 24000 - 1500 = 22500. The same record with IsTran 0 gives the plain product, 3 * 6000 =
// 18000.
const SEffectInfo kOutTran{5, 500, 1, 1, 1};
const SEffectInfo kIn1{1, 500, 1, 1, 0};

// The lambda at the end names each test after its case, so names must be unique and hold only
// letters, digits and underscores. In the page cases the stay is that of one page, 6000 - 500 -
// 500 = 5000, whatever the page count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemTimingTest,
    testing::Values(
        TimingCase{"long_enough", ITEM_PICTURE, kIn2, kOut3, 3000, 0, 3000, 1700, S_OK},
        TimingCase{"shorter_than_effects", ITEM_PICTURE, kIn2, kOut3, 1000, 0, 1300, 0,
                   lt::E_TOOSHORTDURATION},
        TimingCase{"no_effects", ITEM_VIDEO, kNone, kNone, 4000, 0, 4000, 4000, S_OK},
        // Four pages of 6000 ms overlapping by the 500 ms exit transition;
        // SetDuration sets the length of one page, not the base Duration (0).
        TimingCase{"pages_overlap", ITEM_WORD, kIn1, kOutTran, 6000, 4, 22500, 5000, lt::E_TOOSHORTDURATION},
        TimingCase{"pages_without_transition",
                   ITEM_EXCEL,
                   kIn1,
                   {5, 500, 1, 1, 0},
                   6000,
                   3,
                   18000,
                   5000,
                   lt::E_TOOSHORTDURATION},
        TimingCase{"one_page", ITEM_POWERPOINT, kNone, kNone, 2000, 1, 2000, 2000, S_OK},
        // No page generated yet, or a count that is not one: no play time,
        // whatever the exit transition.
        TimingCase{"no_pages_yet", ITEM_WORD, kIn1, kOutTran, 6000, 0, 0, 5000, lt::E_TOOSHORTDURATION},
        TimingCase{"negative_page_count", ITEM_TABLE, kIn1, kOutTran, 6000, -3, 0, 5000,
                   lt::E_TOOSHORTDURATION}),
    [](const auto& info) { return std::string(info.param.name); });

// On a page kind the item's duration setters write the length of one page, and the base Duration
// keeps its 0.
TEST(ItemTest, PageDurationGoesToTheMultiPictureInfo) {
    Ptr<IItem> word = MakeItem(ITEM_WORD);
    Ptr<IMultiPic> mp = MultiPicOf(word);
    EXPECT_EQ(mp->GetOnePicDuration(), 6000);
    word->SetDuration(8000);
    EXPECT_EQ(mp->GetOnePicDuration(), 8000);
    word->SetStayTime(1000);
    EXPECT_EQ(mp->GetOnePicDuration(), 2000);  // stay plus both 500 ms effects
    // The base Duration stayed 0: a check with pages finds it too short.
    mp->SetPicCount(2);
    EXPECT_EQ(word->CheckDuration(), lt::E_TOOSHORTDURATION);

    // A copy of the information is a page-picture cache reference of its own
    // with every field, answering both faces.
    mp->SetRelativePath("cache\\Temp.mulpic");
    mp->SetMD5("m");
    mp->SetSource(5);
    Ptr<IFileSource> asFile;
    ASSERT_EQ(mp->Clone(IID_IFileSource, asFile.PutVoid()), S_OK);
    Ptr<IMultiPic> copy = As<IMultiPic>(asFile);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), mp.Get());
    // Both faces must belong to one object. The cast comes before the comparison because the two
    // interface pointers of one object may differ in address.
    EXPECT_EQ(static_cast<IFileSource*>(copy.Get()), asFile.Get());
    EXPECT_EQ(copy->GetFilePath(), QString("cache\\Temp.mulpic"));
    EXPECT_EQ(copy->IsRelative(), 1);
    EXPECT_EQ(copy->GetMD5(), QString("m"));
    EXPECT_EQ(copy->GetSource(), 5);
    EXPECT_EQ(copy->GetPicCount(), 2);
    EXPECT_EQ(copy->GetOnePicDuration(), 2000);
    // Changed after the clone: the copy must keep its 2 pages.
    mp->SetPicCount(9);
    EXPECT_EQ(copy->GetPicCount(), 2);
    void* none = nullptr;
    // An interface the information does not have is refused and the out pointer stays null; a null
    // out pointer is a parameter error instead.
    EXPECT_EQ(mp->Clone(IID_IEffect, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(mp->Clone(IID_IMultiPic, nullptr), lt::E_PARAM);
}

// The flag picks which of two stored lengths counts. While it is 1 the play length of 9000 wins
// and a new full length of 20000 changes nothing; once it is 0 the 20000 shows, and a later play
// length of 1000 is stored without effect.
TEST(ItemTest, VideoDurationFollowsTheLengthInForce) {
    Ptr<IItem> item = MakeItem(ITEM_VIDEO);
    Ptr<IVideo> v = As<IVideo>(item);
    EXPECT_EQ(item->GetDuration(), 0);
    v->SetIsSetPlayLen(1);
    v->SetPlayLength(9000);
    EXPECT_EQ(item->GetDuration(), 9000);
    v->SetLength(20000);
    EXPECT_EQ(item->GetDuration(), 9000);
    v->SetIsSetPlayLen(0);
    EXPECT_EQ(item->GetDuration(), 20000);
    v->SetPlayLength(1000);
    EXPECT_EQ(item->GetDuration(), 20000);
}

TEST(ItemTest, AlphaBytes) {
    Ptr<IItem> item = MakeItem(ITEM_PICTURE);
    EXPECT_FLOAT_EQ(item->GetAlpha(), 1.0f);
    EXPECT_EQ(item->GetAlphaByte(), 255);
    // Only the low byte is kept: 0x180 is 384, and 384 - 256 = 128. The setter returns the byte it
    // stored.
    EXPECT_EQ(item->SetAlphaByte(0x180), 128);
    EXPECT_FLOAT_EQ(item->GetAlpha(), 128.0f / 255.0f);
    item->SetAlpha(0.5f);
    // 0.5 * 255 is 127.5, so the conversion must round; cutting off the fraction would give 127.
    EXPECT_EQ(item->GetAlphaByte(), 128);
}

TEST(ItemTest, MapEffectType) {
    // The item is released at the end of this statement, so the effect object has to live on its
    // own reference.
    Ptr<IEffect> e = EffectOf(MakeItem(ITEM_PICTURE));
    // Most pairs are type - 1, such as 3 to 2 and 51 to 50. The exceptions are 0 to 1, 2 to 0, 21
    // to 24, 22 to 27 and 25 to itself; 52 and negative types fall back to 0. The mapping cannot
    // be reversed: 22 and 28 both give 27.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},   {1, 0},   {2, 0},   {3, 2},   {20, 19}, {21, 24},
                                                 {22, 27}, {23, 22}, {24, 23}, {25, 25}, {26, 25}, {27, 26},
                                                 {28, 27}, {29, 28}, {51, 50}, {52, 0},  {-3, 0}};
    for (auto [type, mapped] : cases) EXPECT_EQ(e->MapEffectType(type), mapped) << type;
}

TEST(ItemTest, EffectSetOperations) {
    Ptr<IItem> item = MakeItem(ITEM_PICTURE);
    EXPECT_EQ(item->HasEffect(), 1);  // pictures enter and leave at random
    Ptr<IEffect> e = EffectOf(item);
    EXPECT_EQ(e->GetOutEffect()->IsTran, 1);
    // Entrance and exit of 500 ms each.
    EXPECT_EQ(e->GetEffectTime(), 1000);
    item->ClearEffects();
    EXPECT_EQ(item->HasEffect(), 0);
    EXPECT_EQ(e->GetEffectTime(), 0);
    // A stay effect alone is enough for HasEffect, with entrance and exit still cleared.
    e->SetStayType(3);
    EXPECT_EQ(item->HasEffect(), 1);
    // Sets both types back to 1, the picture default, after ClearEffects had removed them.
    item->ResetEffectTypes();
    EXPECT_EQ(e->GetInEffect()->Type, 1);
    EXPECT_EQ(e->GetOutEffect()->Type, 1);

    Ptr<IEffect> copy;
    ASSERT_EQ(e->Clone(copy.Put()), S_OK);
    EXPECT_NE(copy.Get(), e.Get());
    // Compares the records by value; the check before it has shown that the two objects are
    // distinct.
    EXPECT_EQ(*copy->GetInEffect(), *e->GetInEffect());
    EXPECT_EQ(copy->GetStayType(), 3);
    EXPECT_EQ(e->Clone(nullptr), lt::E_PARAM);
    EXPECT_EQ(e->CopyFrom(nullptr), lt::E_PARAM);
}

// The exit of one item decides the entrance of the next. With IsTran 0 only the entrance's IsTran
// is cleared and its type and time stay; with IsTran 1 the whole record is copied, unless the exit
// is the default one.
TEST(ItemTest, LinkTransitionToFollowsTheExitRecord) {
    struct Case {
        SEffectInfo exit;
        SEffectInfo expectedEntrance;
    };
    // IsTran starts at 1 so that clearing it shows, and the other fields differ from those of each
    // exit so that a copy shows too.
    const SEffectInfo start{4, 300, 2, 2, 1};
    const Case cases[] = {
        {{7, 600, 3, 4, 1}, {7, 600, 3, 4, 1}},  // a transition is copied
        {{7, 600, 3, 4, 0}, {4, 300, 2, 2, 0}},  // an exit of its own: no transition
        {{0, 600, 3, 4, 0}, {4, 300, 2, 2, 0}},  // no exit, no transition
        {{0, 500, 1, 1, 1}, start},              // the default exit leaves it alone
    };
    for (const Case& c : cases) {
        Ptr<IItem> a = MakeItem(ITEM_PICTURE), b = MakeItem(ITEM_PICTURE);
        EffectOf(a)->SetOutEffect(c.exit);
        EffectOf(b)->SetInEffect(start);
        a->LinkTransitionTo(b.Get());
        EXPECT_EQ(*EffectOf(b)->GetInEffect(), c.expectedEntrance) << c.exit.Type << "/" << c.exit.IsTran;
    }
    // The last item has no successor: null must be accepted.
    MakeItem(ITEM_PICTURE)->LinkTransitionTo(nullptr);
}

TEST(ItemTest, FileSourceQueries) {
    Ptr<IItem> pic = MakeItem(ITEM_PICTURE);
    Ptr<IFileSource> src;
    // An index past the end and a negative index give different errors.
    EXPECT_EQ(pic->GetFileSource(src.Put(), 1, 0), lt::E_NOFILEATINDEX);
    EXPECT_EQ(pic->GetFileSource(src.Put(), -1, 0), lt::E_PARAM);
    ASSERT_EQ(pic->GetFileSource(src.Put(), 0, 0), S_OK);
    EXPECT_TRUE(src->GetFilePath().isEmpty());
    // The source object exists from the start, but it is counted only once it has a path.
    EXPECT_EQ(pic->GetFileSourceCount(0), 0);
    // src is the item's own source, not a copy, so this changes the count of the item.
    src->SetFilePath("/media/a.jpg");
    EXPECT_EQ(pic->GetFileSourceCount(0), 1);
    // A clock has no file at all, so even index 0 is past the end.
    EXPECT_EQ(MakeItem(ITEM_CLOCK)->GetFileSource(src.Put(), 0, 0), lt::E_NOFILEATINDEX);

    // SetFileSource keeps a copy; a copy of the item has a source of its own.
    Ptr<IFileItem> file = As<IFileItem>(pic);
    Ptr<IFileSource> mine;
    ASSERT_EQ(file->GetFileSource(mine.Put()), S_OK);
    // Written through the file face and read back below through the item face: both must reach the
    // same source.
    mine->SetRelativePath("sub\\b.png");
    Ptr<IFileSource> given;
    pic->GetFileSource(given.Put(), 0, 0);
    Ptr<IItem> copy;
    ASSERT_EQ(pic->Clone(IID_IItem, copy.PutVoid()), S_OK);
    // A clone keeps the id, so an id alone does not tell a copy from its original.
    EXPECT_EQ(copy->GetId(), pic->GetId());
    Ptr<IFileSource> copied;
    ASSERT_EQ(As<IFileItem>(copy)->GetFileSource(copied.Put()), S_OK);
    copied->SetFilePath("/other.png");
    EXPECT_EQ(given->GetFilePath(), QString("sub\\b.png"));
    EXPECT_EQ(given->IsRelative(), 1);

    Ptr<IFileSource> outside;
    ASSERT_EQ(given->Clone(IID_IFileSource, outside.PutVoid()), S_OK);
    // The item stores a copy, so the change made to outside on the next line must not reach it.
    file->SetFileSource(outside.Get());
    outside->SetFilePath("/changed.png");
    Ptr<IFileSource> held;
    file->GetFileSource(held.Put());
    EXPECT_EQ(held->GetFilePath(), QString("sub\\b.png"));
    file->SetFileSource(nullptr);
    // Setting null does not leave the item without a source: asking for one still succeeds.
    EXPECT_EQ(file->GetFileSource(held.Put()), S_OK);
    EXPECT_EQ(file->GetFileSource(nullptr), lt::E_PARAM);
}

// The base folder decides the separator: under a base starting with a slash, backslashes in the
// stored text become slashes, while a drive base keeps them. A leading dot folder is dropped, each
// pair of dots removes one folder, and surplus pairs stop at the root, so three of them against
// /srv give /d.avi. A path that is already absolute ignores the base.
TEST(ItemTest, FullPathsJoinStoredTextAgainstTheBaseFolder) {
    struct Case {
        QString path, base, full;
    } cases[] = {
        {"sub\\a.jpg", "C:\\show", "C:\\show\\sub\\a.jpg"},
        {".\\x.files\\b.png", "D:\\p", "D:\\p\\x.files\\b.png"},
        {".\\x.files\\b.png", "/srv/shows/p", "/srv/shows/p/x.files/b.png"},
        {"..\\media\\c.avi", "/srv/shows/p/", "/srv/shows/media/c.avi"},
        {"..\\..\\..\\d.avi", "/srv", "/d.avi"},
        {"/abs/e.png", "/srv", "/abs/e.png"},
    };
    for (const Case& c : cases) {
        Ptr<IFileSource> src;
        Ptr<IFileSource> base;
        MakeItem(ITEM_PICTURE)->GetFileSource(base.Put(), 0, 0);
        base->SetRelativePath(c.path);
        EXPECT_EQ(base->GetFullPath(c.base), c.full) << c.path.toStdString();
    }
    Ptr<IFileSource> abs;
    MakeItem(ITEM_VIDEO)->GetFileSource(abs.Put(), 0, 0);
    // SetFilePath marks the path as absolute, so it comes back unchanged, backslashes included,
    // although the base is a Unix folder.
    abs->SetFilePath("C:\\keep\\as\\is.avi");
    EXPECT_EQ(abs->GetFullPath("/srv"), QString("C:\\keep\\as\\is.avi"));
    // No fixed path limit.
    const QString deep = QString("d").repeated(300) + "\\f.png";
    // Makes the same source relative again; the 300-character folder alone is longer than the 260
    // characters of MAX_PATH on Windows.
    abs->SetRelativePath(deep);
    EXPECT_EQ(abs->GetFullPath("/srv"), "/srv/" + QString("d").repeated(300) + "/f.png");
}

TEST(ItemTest, ContentFingerprintOfTheFileOnly) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("media");
    QFile f(dir.filePath("media/a.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    // Closing flushes the three bytes to disk; the fingerprint reads the file through its path.
    f.close();
    Ptr<IItem> pic = MakeItem(ITEM_PICTURE);
    Ptr<IFileSource> src;
    pic->GetFileSource(src.Put(), 0, 0);
    EXPECT_TRUE(pic->GetContentMD5(dir.path()).isEmpty());
    // An empty relative path against a base that happens to be a file.
    src->SetRelativePath(QString());
    // Joining an empty path to this base would name a real file, so the empty path has to be
    // caught before the content is read.
    EXPECT_TRUE(pic->GetContentMD5(dir.filePath("media/a.jpg")).isEmpty());
    src->SetRelativePath("media\\a.jpg");
    // The fingerprint of the three bytes abc, the same text the fingerprint tests expect.
    EXPECT_EQ(pic->GetContentMD5(dir.path()), QString("98500190-D23C-B04F-D696-3F7D28E17F72"));
    // A folder, then a missing file, then a kind without a source: each gives an empty text, not
    // an error code.
    src->SetRelativePath("media");
    EXPECT_TRUE(pic->GetContentMD5(dir.path()).isEmpty());
    src->SetRelativePath("media\\missing.jpg");
    EXPECT_TRUE(pic->GetContentMD5(dir.path()).isEmpty());
    EXPECT_TRUE(MakeItem(ITEM_CLOCK)->GetContentMD5(dir.path()).isEmpty());
}

// The target turns into the source's kind and takes its id and name, but keeps its own enabled and
// record-play flags.
TEST(ItemTest, AssignFromTakesComputedDurationAndClonedParts) {
    Ptr<IItem> src = MakeItem(ITEM_PICTURE);
    src->SetDuration(100);  // shorter than the 1000 ms of effects
    src->SetName("src");
    Ptr<IItem> dst = MakeItem(ITEM_VIDEO);
    dst->SetEnabled(0);
    ASSERT_EQ(dst->AssignFrom(src.Get()), S_OK);
    EXPECT_EQ(dst->GetKind(), ITEM_PICTURE);
    EXPECT_EQ(dst->GetId(), src->GetId());
    EXPECT_EQ(dst->GetName(), QString("src"));
    // The computed play time is taken, not the stored 100: two effects of 500 ms raise it to 1000.
    EXPECT_EQ(dst->GetDuration(), 1000);
    EXPECT_EQ(dst->GetEnabled(), 0);
    EXPECT_EQ(dst->GetRecordPlay(), 1);  // video's own flag stays
    // The effect is cloned: equal records in separate objects, so a later change to one item
    // leaves the other alone.
    EXPECT_NE(EffectOf(dst).Get(), EffectOf(src).Get());
    EXPECT_EQ(*EffectOf(dst)->GetInEffect(), *EffectOf(src)->GetInEffect());
    EXPECT_EQ(dst->AssignFrom(nullptr), lt::E_PARAM);
}

}  // namespace
