// Every item kind: what the factory makes, the defaults of each kind, and
// copies that own what they hold.
#include "DateUtil.h"
#include "Helpers.h"

using namespace smtest;

namespace {

// One row of the defaults table. A new kind needs a row here, or its defaults go unchecked.
struct KindRow {
    int32_t kind;
    // The kind's own interface, which the new item must answer.
    const GUID* iid;
    // Whether the item also answers IFileItem.
    bool fileBacked;
    bool pages;  // shown as generated page pictures
    // Compared only when pages is false; the rows of page kinds hold 0 here.
    int32_t duration;
    int32_t recordPlay;
    // Expected for both the entrance and the exit.
    int32_t effectType;
};

// Names the kind in failure messages; without it GoogleTest would print the bytes of the row.
void PrintTo(const KindRow& r, std::ostream* os) {
    *os << "kind " << r.kind;
}

class KindTableTest : public testing::TestWithParam<KindRow> {};

TEST_P(KindTableTest, FactoryMakesTheKindWithItsDefaults) {
    const KindRow& r = GetParam();
    Ptr<IItem> item = MakeItem(r.kind);
    // Stops here on a failed creation, since all that follows goes through the pointer.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetKind(), r.kind);
    EXPECT_EQ(item->GetType(), PRJ_NODE_ITEM);
    EXPECT_EQ(item->GetRecordPlay(), r.recordPlay);
    EXPECT_EQ(item->IsMultiPic(), r.pages ? 1 : 0);
    EXPECT_EQ(EffectOf(item)->GetInEffect()->Type, r.effectType);
    EXPECT_EQ(EffectOf(item)->GetOutEffect()->Type, r.effectType);
    // For page kinds the play time depends on the number of pages, which is not known yet, so the
    // length of one page is checked instead.
    if (r.pages) {
        EXPECT_EQ(MultiPicOf(item)->GetOnePicDuration(), 6000);
    } else {
        EXPECT_EQ(item->GetDuration(), r.duration);
    }
    // QueryInterface adds a reference that no smart pointer holds here, so it is released by hand.
    // The cast to IUnknown works for each interface in the table, because COM interfaces begin
    // with the IUnknown methods.
    void* face = nullptr;
    ASSERT_EQ(item->QueryInterface(*r.iid, &face), S_OK);
    static_cast<IUnknown*>(face)->Release();
    // As gives an empty pointer when the item lacks the interface, so this checks both directions:
    // file kinds must answer and the others must not.
    EXPECT_EQ(bool(As<IFileItem>(item)), r.fileBacked);

    // A copy is the same kind with the same id and no parent.
    Ptr<IItem> copy;
    ASSERT_EQ(item->Clone(IID_IItem, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetKind(), r.kind);
    EXPECT_EQ(copy->GetId(), item->GetId());
    EXPECT_NE(copy.Get(), item.Get());
}

// Columns follow KindRow: kind, interface, file-backed, pages, duration in ms, record play, effect
// type. A picture, for example, lasts 6000 ms, is not recorded and has effect type 1. Type 1 goes
// to pictures and to the page kinds, 0 to all others. The database duration of 3600000 ms is one
// hour.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindTableTest,
    testing::Values(KindRow{ITEM_PICTURE, &IID_IPic, true, false, 6000, 0, 1},
                    KindRow{ITEM_VIDEO, &IID_IVideo, true, false, 0, 1, 0},
                    KindRow{ITEM_SINGLELINETEXT, &IID_ISingleLineText, true, true, 0, 0, 1},
                    KindRow{ITEM_MULTILINETEXT, &IID_IMultiLineText, true, true, 0, 1, 1},
                    KindRow{ITEM_GIF, &IID_IGif, true, false, 0, 1, 0},
                    KindRow{ITEM_FLASH, &IID_IFlash, true, false, 0, 1, 0},
                    KindRow{ITEM_TV, &IID_ITV, false, false, 5000, 1, 0},
                    KindRow{ITEM_CLOCK, &IID_IClock, false, false, 5000, 0, 0},
                    KindRow{ITEM_WORD, &IID_IWord, true, true, 0, 1, 1},
                    KindRow{ITEM_EXCEL, &IID_IExcel, true, true, 0, 1, 1},
                    KindRow{ITEM_POWERPOINT, &IID_IPowerPoint, true, true, 0, 1, 1},
                    KindRow{ITEM_WEATHER, &IID_IWeather, false, false, 5000, 0, 0},
                    KindRow{ITEM_CALCTIME, &IID_ICalcTime, false, false, 5000, 0, 0},
                    KindRow{ITEM_TABLE, &IID_ITable, true, true, 0, 1, 1},
                    KindRow{ITEM_DATABASE, &IID_IDatabase, true, false, 3600000, 1, 0},
                    KindRow{ITEM_HUMIDITY, &IID_IHumidity, false, false, 5000, 0, 0},
                    KindRow{ITEM_TEMPERATURE, &IID_ITemperature, false, false, 5000, 0, 0},
                    KindRow{ITEM_NOISE, &IID_INoise, false, false, 5000, 0, 0},
                    KindRow{ITEM_AIRPOLLUTION, &IID_IAirPollution, false, false, 5000, 0, 0},
                    KindRow{ITEM_CAPTURECARD, &IID_I10MoonnsVCSeries, false, false, 5000, 0, 0},
                    KindRow{ITEM_DESKTOPAREA, &IID_IDesktopArea, false, false, 0, 0, 0},
                    KindRow{ITEM_WEBPAGE, &IID_IWebpage, false, false, 0, 1, 0},
                    KindRow{ITEM_SMOKE, &IID_ISmoke, false, false, 5000, 0, 0},
                    KindRow{ITEM_EXE, &IID_IExeItem, false, false, 5000, 1, 0},
                    KindRow{ITEM_SCORE, &IID_IScore, false, false, 5000, 0, 0},
                    KindRow{ITEM_BUFFER, &IID_IBufItem, false, false, 0, 0, 0},
                    KindRow{ITEM_ONEOFMULTIPIC, &IID_IOneOfMultiPic, false, false, 0, 0, 0}));

TEST(KindTest, UnknownKindsAreRefused) {
    // Gaps between the known kinds, values around them and a negative one.
    for (int32_t kind : {0, 1, 10, 18, 20, 29, 64, 98, 102, -5}) {
        // Starts as a non-null dummy, so the null check below proves that the factory itself
        // clears the pointer on refusal. It is never dereferenced.
        IItem* item = reinterpret_cast<IItem*>(1);
        EXPECT_EQ(Prj_CreateItem(&item, kind), lt::E_UNSUPPORT) << kind;
        EXPECT_EQ(item, nullptr);
    }
    // A missing out pointer is reported even though the kind is valid.
    EXPECT_EQ(Prj_CreateItem(nullptr, ITEM_PICTURE), lt::E_PARAM);
}

TEST(KindTest, MediaAndDocumentFields) {
    Ptr<IItem> word = MakeItem(ITEM_WORD);
    EXPECT_EQ(word->GetVersion(), 2);
    EXPECT_EQ(word->GetBackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(As<IWord>(word)->GetIsReversClr(), 1);
    // The item pointer is a temporary that lasts until the end of the statement, long enough for
    // the getter.
    EXPECT_EQ(As<IExcel>(MakeItem(ITEM_EXCEL))->GetPerPageRow(), 5);
    EXPECT_EQ(As<IFlash>(MakeItem(ITEM_FLASH))->GetSacleMode(), 2);
    EXPECT_EQ(As<IGif>(MakeItem(ITEM_GIF))->GetIsReserveAS(), 1);
    // Only the database face is kept; its reference alone holds the item alive for the checks that
    // follow.
    Ptr<IDatabase> db = As<IDatabase>(MakeItem(ITEM_DATABASE));
    EXPECT_EQ(db->GetRefreshTime(), 30000);
    EXPECT_EQ(db->GetPageShowTime(), 10000);
    EXPECT_EQ(db->GetShowHead(), 1);
    EXPECT_EQ(As<ITable>(MakeItem(ITEM_TABLE))->GetIsShowHead(), 1);
    Ptr<IVideo> v = As<IVideo>(MakeItem(ITEM_VIDEO));
    EXPECT_FLOAT_EQ(v->GetVolume(), 1.0f);
    EXPECT_EQ(v->GetLoop(), 1);
}

TEST(KindTest, ClockDefaultsAndRecords) {
    Ptr<IClock> clock = As<IClock>(MakeItem(ITEM_CLOCK));
    EXPECT_EQ(clock->GetIsAnolog(), 1);
    EXPECT_EQ(clock->GetOffset(), 0);
    const SDigitalClockParam* d = clock->GetDigitalClock();
    EXPECT_EQ(d->Flags, 0xA3Fu);
    EXPECT_EQ(d->DateStyle, 1);
    // Wrapped in a u16string so that the text is compared up to its terminator, not the array
    // addresses.
    EXPECT_EQ(std::u16string(d->Name), u"System");
    const SAnalogClockParam* a = clock->GetAnalogClock();
    EXPECT_EQ(a->Flags, 0x50000u);
    EXPECT_EQ(a->HhourScale.Clr, 0xFFFF0000u);
    EXPECT_EQ(a->HhourScale.Width, 4);
    EXPECT_EQ(a->HhourScale.Height, 4);
    EXPECT_EQ(a->MinuteScale.Clr, 0xFF00FF00u);
    EXPECT_EQ(a->MinuteScale.Width, 2);
    EXPECT_EQ(a->SecondPinClr, 0xFF0000FFu);

    {
        // The record lives only inside this block, so the check after it can pass only if the
        // clock has copied the contents.
        SDigitalClockParam other;
        std::u16string face = u"Sans";
        std::copy(face.begin(), face.end() + 1, other.Name);
        clock->SetDigitalClock(other);
    }
    EXPECT_EQ(std::u16string(clock->GetDigitalClock()->Name), u"Sans");
}

TEST(KindTest, TimerDefaultsAndEndDate) {
    // Taken before the timer exists, so it is never later than the time the timer starts from.
    const SYSTEMTIME before = lt::GetLocalTime();
    Ptr<ICalcTime> timer = As<ICalcTime>(MakeItem(ITEM_CALCTIME));
    const SYSTEMTIME end = timer->GetEndDateTime();
    // The end is one year after creation. Two years are allowed because New Year may fall between
    // the two calls: before in 2024 and the timer made in 2025 give an end in 2026.
    EXPECT_GE(end.wYear, before.wYear + 1);
    EXPECT_LE(end.wYear, before.wYear + 2);
    EXPECT_EQ(timer->GetBeToEndTime(), 1);
    EXPECT_EQ(timer->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(timer->GetDayCountColor(), 0xFFFF0000u);
    EXPECT_EQ(timer->GetHourCountColor(), 0xFFFF0000u);
    EXPECT_EQ(timer->GetMinuteCountColor(), 0xFF00FF00u);
    EXPECT_EQ(timer->GetSecondCountColor(), 0xFF0000FFu);
    EXPECT_EQ(timer->GetIsShowSecondCount(), 1);

    // SYSTEMTIME puts the weekday before the day, so {2024, 3, 2, 5} is Tuesday 5 March 2024. One
    // year later the weekday must be worked out anew, here Wednesday, 3, while the time of day
    // stays to the millisecond. 29 February 2024 has no counterpart in 2025 and becomes the 28th;
    // 28 February 2023 stays the 28th although 2024 has a 29th.
    struct Case {
        SYSTEMTIME from, to;
    } cases[] = {
        {{2024, 3, 2, 5, 10, 0, 0, 123}, {2025, 3, 3, 5, 10, 0, 0, 123}},
        {{2024, 2, 4, 29, 8, 30, 15, 7}, {2025, 2, 5, 28, 8, 30, 15, 7}},
        {{2023, 2, 2, 28, 23, 59, 59, 999}, {2024, 2, 3, 28, 23, 59, 59, 999}},
    };
    // Calls the date function directly with fixed dates, which the timer's own default, tied to
    // today, could not cover.
    for (const Case& c : cases)
        EXPECT_EQ(showmodel::OneYearLater(c.from), c.to) << c.from.wYear << "-" << c.from.wDay;
}

TEST(KindTest, SensorDefaultsAndNoiseCopy) {
    // The text settings every reading shares, each through its own face.
    auto checkText = [](auto s) {
        // Leaves only the lambda, so the other sensors are still checked. The parameter is auto
        // because each sensor is passed through an interface type of its own.
        ASSERT_TRUE(s);
        LOGFONTW f;
        // GetFont fills the caller's record and returns a pointer to a font record: the face name
        // is read through the result and the height on the next line from f itself.
        EXPECT_EQ(std::u16string(s->GetFont(&f)->lfFaceName), u"System");
        EXPECT_EQ(f.lfHeight, 16);
        EXPECT_EQ(s->GetBTransparent(), 1);
        EXPECT_EQ(s->GetAlignment(), 0);
        EXPECT_EQ(s->GetTextColor(), 0xFFFFFFFFu);
        EXPECT_TRUE(s->GetPrevfix().isEmpty() && s->GetSuffix().isEmpty());
    };
    checkText(As<IHumidity>(MakeItem(ITEM_HUMIDITY)));
    checkText(As<IAirPollution>(MakeItem(ITEM_AIRPOLLUTION)));
    checkText(As<ISmoke>(MakeItem(ITEM_SMOKE)));
    checkText(As<ITemperature>(MakeItem(ITEM_TEMPERATURE)));
    checkText(As<INoise>(MakeItem(ITEM_NOISE)));
    Ptr<ITemperature> t = As<ITemperature>(MakeItem(ITEM_TEMPERATURE));
    EXPECT_EQ(t->GetBShowAsFahrenheit(), 0);
    EXPECT_EQ(t->GetBTransparent(), 1);

    Ptr<IItem> noise = MakeItem(ITEM_NOISE);
    Ptr<INoise> n = As<INoise>(noise);
    EXPECT_EQ(n->GetBShowPic(), 1);
    // Each field gets a value of its own, with X and Y different, so a field that the copy loses
    // or swaps shows up.
    n->SetComNumt("COM3");
    n->SetLongitude(116.4f);
    n->SetLatitude(39.9f);
    n->SetTextX(12);
    n->SetTextY(34);
    n->SetPrevfix("dB ");
    Ptr<INoise> copy;
    // Clone can hand out the sensor's own interface at once, without a detour through IItem.
    ASSERT_EQ(noise->Clone(IID_INoise, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetComNumt(), QString("COM3"));
    EXPECT_FLOAT_EQ(copy->GetLongitude(), 116.4f);
    EXPECT_FLOAT_EQ(copy->GetLatitude(), 39.9f);
    EXPECT_EQ(copy->GetTextX(), 12);
    EXPECT_EQ(copy->GetTextY(), 34);
    EXPECT_EQ(copy->GetPrevfix(), QString("dB "));
}

TEST(KindTest, WeatherDefaultsAndCopy) {
    Ptr<IItem> item = MakeItem(ITEM_WEATHER);
    Ptr<IWeather> w = As<IWeather>(item);
    EXPECT_EQ(w->GetServerType(), -1);
    EXPECT_EQ(w->GetProxyPort(), 80);
    EXPECT_EQ(w->GetLanguage(), QString("en"));
    EXPECT_EQ(w->GetUseproxy(), 0);
    EXPECT_EQ(w->GetIsMultiLine(), 1);
    // With flags of 0 or 1, a sum of 3 means that all three are on, and the sum of 0 on the next
    // line that the other three are off.
    EXPECT_EQ(w->GetIsShowWeather() + w->GetIsShowTemperature() + w->GetIsShowWind(), 3);
    EXPECT_EQ(w->GetIsShowAir() + w->GetIsShowHumidity() + w->GetIsShowHeatstroke(), 0);
    EXPECT_EQ(w->GetMoveSpeed(), 5);
    EXPECT_EQ(w->GetRemainTime(), 20);
    LOGFONTW f;
    // 400 is the normal weight, FW_NORMAL in the Windows font record.
    EXPECT_EQ(w->GetLogFont(&f)->lfWeight, 400);

    // The proxy switch and port move off their defaults of 0 and 80, so a copy made from fresh
    // defaults instead of this item would fail below.
    w->SetUseproxy(1);
    w->SetProxyServer("proxy.local");
    w->SetProxyPort(3128);
    w->SetProxyUser("u");
    w->SetProxyPsw("p");
    w->SetHeatstroke("hs");
    w->SetLongitud(2.5f);
    Ptr<IWeather> copy;
    ASSERT_EQ(item->Clone(IID_IWeather, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetUseproxy(), 1);
    EXPECT_EQ(copy->GetProxyServer(), QString("proxy.local"));
    EXPECT_EQ(copy->GetProxyPort(), 3128);
    EXPECT_EQ(copy->GetProxyUser(), QString("u"));
    EXPECT_EQ(copy->GetProxyPsw(), QString("p"));
    EXPECT_EQ(copy->GetHeatstroke(), QString("hs"));
    EXPECT_FLOAT_EQ(copy->GetLongitud(), 2.5f);
}

TEST(KindTest, ScoreBoardDefaultsSourcesAndSearch) {
    Ptr<IItem> item = MakeItem(ITEM_SCORE);
    Ptr<IScore> s = As<IScore>(item);
    EXPECT_EQ(s->GetTotalTime(), 3600);
    EXPECT_EQ(s->GetPassedTime(), 0);
    EXPECT_EQ(s->GetIsClockRunning(), 0);
    EXPECT_EQ(s->GetScoreM(), 0);
    EXPECT_EQ(s->GetScoreMid(), QString(":"));
    EXPECT_EQ(s->GetScoreG(), 0);
    EXPECT_EQ(s->GetScoreX(), 10);
    EXPECT_EQ(s->GetScoreY(), 20);
    EXPECT_EQ(s->GetPicYM(), 30);
    EXPECT_EQ(s->GetPicXG(), 20);
    LOGFONTW f;
    // One font record serves both calls in turn; each getter's result is read before the next call
    // reuses it.
    EXPECT_EQ(std::u16string(s->GetLogFontTime(&f)->lfFaceName), u"System");
    EXPECT_EQ(s->GetLogFontG(&f)->lfHeight, 16);

    Ptr<IFileSource> m, g;
    ASSERT_EQ(s->GetFileSourceM(m.Put()), S_OK);
    ASSERT_EQ(s->GetFileSourceG(g.Put()), S_OK);
    EXPECT_TRUE(m->GetFilePath().isEmpty());
    // The two teams must not share one source, or setting one picture would change both.
    EXPECT_NE(m.Get(), g.Get());

    Ptr<IFileSource> mine;
    // Cloning the existing source is how the test gets a free-standing one to hand in.
    m->Clone(IID_IFileSource, mine.PutVoid());
    mine->SetFilePath("/teams/m.png");
    // The board keeps a copy: the later change to mine must not show when the source is fetched
    // again.
    s->SetFileSourceM(mine.Get());
    mine->SetFilePath("/teams/changed.png");
    ASSERT_EQ(s->GetFileSourceM(m.Put()), S_OK);
    EXPECT_EQ(m->GetFilePath(), QString("/teams/m.png"));
    // Null removes the source, and the getter then fails with E_FAIL. This differs from a file
    // item, which still gives a source after null.
    s->SetFileSourceG(nullptr);
    EXPECT_EQ(s->GetFileSourceG(g.Put()), E_FAIL);
    EXPECT_EQ(s->GetFileSourceM(nullptr), lt::E_PARAM);

    // A copy holds its own sources and the run-time clock values.
    s->SetPassedTime(42);
    s->SetIsClockRunning(1);
    Ptr<IScore> copy;
    ASSERT_EQ(item->Clone(IID_IScore, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetPassedTime(), 42);
    EXPECT_EQ(copy->GetIsClockRunning(), 1);
    Ptr<IFileSource> cm;
    ASSERT_EQ(copy->GetFileSourceM(cm.Put()), S_OK);
    // Same path but another object, so editing the copy's picture leaves the original board alone.
    EXPECT_NE(cm.Get(), m.Get());
    EXPECT_EQ(cm->GetFilePath(), QString("/teams/m.png"));
    // The removed source stays missing in the copy; cloning must cope with a null source and not
    // create a new one.
    EXPECT_EQ(copy->GetFileSourceG(cm.Put()), E_FAIL);

    Ptr<IPrjNode> found;
    // Even the item's own id is not searched for: this item answers that the operation is not
    // implemented.
    EXPECT_EQ(item->FindById(found.Put(), item->GetId(), 1), lt::E_NOIMPLEMENT);
    // Remembered first, so the last check can show that the refused NewIds left the id unchanged.
    const GUID id = item->GetId();
    EXPECT_EQ(item->NewIds(1), lt::E_NOIMPLEMENT);
    EXPECT_EQ(item->GetId(), id);
}

TEST(KindTest, LiveSourceDefaults) {
    Ptr<I10MoonnsVCSeries> cap = As<I10MoonnsVCSeries>(MakeItem(ITEM_CAPTURECARD));
    EXPECT_EQ(cap->GetBrightness(), 80);
    EXPECT_EQ(cap->GetContrast(), 64);
    EXPECT_EQ(cap->GetSaturation(), 68);
    EXPECT_EQ(cap->GetCaptureFrameRate(), 25);
    EXPECT_EQ(cap->GetVideoStandard(), 1);
    Ptr<IDesktopArea> desk = As<IDesktopArea>(MakeItem(ITEM_DESKTOPAREA));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(desk->GetRect(), (SRegionRect{0, 0, 256, 256}));
    EXPECT_EQ(desk->GetCapFreq(), 15);
    EXPECT_EQ(desk->GetSameSizeAsDest(), 1);
    Ptr<IWebpage> web = As<IWebpage>(MakeItem(ITEM_WEBPAGE));
    EXPECT_EQ(web->GetRect(), (SRegionRect{0, 0, 256, 256}));
    EXPECT_EQ(web->GetBlockPopup(), 1);
    EXPECT_EQ(As<ITV>(MakeItem(ITEM_TV))->GetDeviceSource(), 1);
}

TEST(KindTest, FrameBufferKeepsALargeEnoughBuffer) {
    Ptr<IItem> item = MakeItem(ITEM_BUFFER);
    Ptr<IBufItem> b = As<IBufItem>(item);
    // A new item has no memory until the first allocation, yet the next line shows that it already
    // counts one source, unlike a generated page, which counts none before its picture is set.
    EXPECT_EQ(b->GetBuffer(), nullptr);
    EXPECT_EQ(item->GetFileSourceCount(0), 1);
    // Reserves 100 * 100 pixels at 4 bytes, 40000 bytes.
    ASSERT_EQ(b->AllocBuffer(100, 100), S_OK);
    uint8_t* first = b->GetBuffer();
    ASSERT_NE(first, nullptr);
    // 50 * 50 * 4 = 10000 bytes fit into the 40000 already held, so the address stays and only
    // width and height change. Pointers from GetBuffer stay valid across such a call.
    ASSERT_EQ(b->AllocBuffer(50, 50), S_OK);
    EXPECT_EQ(b->GetBuffer(), first);
    EXPECT_EQ(b->GetWidth(), 50);
    EXPECT_EQ(b->GetHeight(), 50);
    // 200 * 100 * 4 = 80000 bytes exceed the first buffer, so the memory has to grow; first must
    // not be used after this.
    ASSERT_EQ(b->AllocBuffer(200, 100), S_OK);
    EXPECT_EQ(b->GetWidth(), 200);
    std::memset(b->GetBuffer(), 0x5A, 200 * 100 * 4);  // the whole new buffer is there
    EXPECT_EQ(b->AllocBuffer(-4, 7), S_OK);

    // A frame of 4 x 2 pixels: the copy owns 32 bytes of its own.
    auto* pixels = static_cast<uint8_t*>(std::malloc(32));
    for (int i = 0; i < 32; ++i) pixels[i] = uint8_t(i);
    b->AttachBuffer(pixels, 4, 2);
    b->AttachBuffer(pixels, 4, 2);  // the buffer it holds: kept as it is
    EXPECT_EQ(b->GetBuffer(), pixels);
    // Reads the last byte through the old pointer: had the second attach released the buffer
    // before taking it again, this memory would be gone.
    EXPECT_EQ(pixels[31], 31);
    Ptr<IBufItem> copy;
    ASSERT_EQ(item->Clone(IID_IBufItem, copy.PutVoid()), S_OK);
    ASSERT_NE(copy->GetBuffer(), nullptr);
    EXPECT_NE(copy->GetBuffer(), pixels);
    // Compares all 4 * 2 * 4 = 32 bytes; the distinct addresses checked above make each owner free
    // its own block.
    EXPECT_EQ(std::memcmp(copy->GetBuffer(), pixels, 32), 0);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 2);
}

TEST(KindTest, GeneratedPage) {
    Ptr<IItem> item = MakeItem(ITEM_ONEOFMULTIPIC);
    Ptr<IOneOfMultiPic> p = As<IOneOfMultiPic>(item);
    // Nothing to show yet: the count goes to 1 only when a picture file is set.
    EXPECT_EQ(item->GetFileSourceCount(0), 0);
    p->SetPicFile("/cache/Temp.mulpic");
    EXPECT_EQ(item->GetFileSourceCount(0), 1);
    // Set through the item face and read through the page face, which must share one flag.
    item->SetRecordPlay(1);
    EXPECT_EQ(p->GetRecordPlay(), 1);
    // Any known GUID would do as the source id; this one is merely at hand.
    p->SetSourceItemId(IID_IItem);
    p->SetSourceDuration(12000);
    p->SetPicIndex(3);

    // Cloned before any pixels are attached: the copy must carry the fields and leave its buffer
    // null.
    Ptr<IOneOfMultiPic> bare;
    ASSERT_EQ(item->Clone(IID_IOneOfMultiPic, bare.PutVoid()), S_OK);
    EXPECT_EQ(bare->GetBuffer(), nullptr);
    EXPECT_EQ(bare->GetSourceItemId(), IID_IItem);
    EXPECT_EQ(bare->GetPicIndex(), 3);
    EXPECT_EQ(bare->GetSourceDuration(), 12000);

    auto* pixels = static_cast<uint8_t*>(std::malloc(2 * 3 * 4));
    std::memset(pixels, 7, 24);
    // Here attaching takes only the pointer, so the size has to follow through width and height
    // before the item is cloned: 2 * 3 pixels at 4 bytes make the 24 bytes that the copy must
    // duplicate.
    p->AttachBuffer(pixels);
    p->SetPicWidth(2);
    p->SetPicHeight(3);
    Ptr<IOneOfMultiPic> copy;
    ASSERT_EQ(item->Clone(IID_IOneOfMultiPic, copy.PutVoid()), S_OK);
    ASSERT_NE(copy->GetBuffer(), nullptr);
    // A shared address would leave two items owning one block.
    EXPECT_NE(copy->GetBuffer(), pixels);
    EXPECT_EQ(std::memcmp(copy->GetBuffer(), pixels, 24), 0);
}

}  // namespace
