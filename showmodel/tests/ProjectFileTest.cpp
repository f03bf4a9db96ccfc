// The project file as written: the golden file, templates, empty projects,
// and save -> load -> save of every item kind that has a kind part.
#include <sys/resource.h>

#include <QProcess>

#include "FileHelpers.h"
#include "ltsupport/FileSizeLimit.h"

using namespace smtest;

namespace {

SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME t;
    t.wYear = uint16_t(y);
    t.wMonth = uint16_t(mo);
    t.wDay = uint16_t(d);
    t.wHour = uint16_t(h);
    t.wMinute = uint16_t(mi);
    t.wSecond = uint16_t(s);
    return t;
}

FILETIME FileTime(int y, int mo, int d, int h, int mi, int s) {
    FILETIME ft;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(lt::SystemTimeToFileTime(Time(y, mo, d, h, mi, s), ft));
    return ft;
}

void SetEffects(const Ptr<IItem>& item, SEffectInfo in, SEffectInfo out) {
    auto e = EffectOf(item);
    e->SetInEffect(in);
    e->SetOutEffect(out);
}

// The project the golden file "fixture.tdn" was written from by hand.
Ptr<IProject> GoldenFixture() {
    Ptr<IItem> logo = MakeItem(ITEM_PICTURE);
    logo->SetId(Id("41111111-2222-3333-4444-555555555555"));
    logo->SetName("Logo");
    logo->SetAlpha(0.5f);
    logo->SetDuration(6000);
    auto pic = logo.As<IPic>();
    pic->SetWidth(320);
    pic->SetHeight(240);
    pic->SetReserveAS(1);
    Ptr<IFileSource> src = SourceOf(logo);
    // Backslashes and the leading dot are part of the stored text; the golden file has to show the
    // path exactly as it was set.
    src->SetRelativePath(".\\show.files\\logo.png");
    src->SetMD5("9F8E7D6C-5B4A-3928-1706-F5E4D3C2B1A0");

    Ptr<IItem> text = MakeItem(ITEM_SINGLELINETEXT);
    text->SetId(Id("51111111-2222-3333-4444-555555555555"));
    text->SetName("Greeting");
    text->SetBackColor(0x00000000);
    text->SetBeGlaring(1);
    auto mp = MultiPicOf(text);
    mp->SetPicCount(1);
    mp->SetOnePicDuration(6000);
    mp->SetFilePath("/var/cache/greeting.mulpic");
    auto slt = text.As<ISingleLineText>();
    slt->SetTextColor(0xFFFF0000);
    LOGFONTW f;
    // The font is read, changed and set back, so the fields not named here keep the item's
    // defaults, and these end up in the golden file too.
    slt->GetLogFont(&f);
    f.lfHeight = -24;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfCharSet = 134;
    f.lfClipPrecision = 2;  // never stored
    // Clears the whole name first: the copy below writes five characters and no terminator, so the
    // end of a longer old name would otherwise remain behind Arial.
    std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), 0);
    std::u16string_view arial = u"Arial";
    std::copy(arial.begin(), arial.end(), f.lfFaceName);
    slt->SetLogFont(f);
    // The ampersand and angle brackets have to be escaped in the XML. The description further down
    // does the same for another field.
    slt->SetText("Hello & <welcome>");
    slt->SetSpeedByFrame(2.5f);
    slt->SetWordType(3);

    Ptr<IRegion> region;
    Ptr<IPage> page;
    Ptr<IProject> project = ProjectWith({logo, text}, &region, &page);
    SetEffects(logo, {5, 800, 1, 1, 0}, {0, 500, 1, 1, 0});
    SetEffects(text, {2, 300, 1, 1, 0}, {0, 500, 1, 1, 0});
    region->SetId(Id("31111111-2222-3333-4444-555555555555"));
    region->SetName("Region 1");
    region->SetRect(0, 0, 128, 64);
    region->SetBorderWidth(2);
    page->SetId(Id("21111111-2222-3333-4444-555555555555"));
    page->SetName("Page 1");
    page->SetBgColor(0xFF102030);
    Ptr<IFileSource> bg;
    page->GetBgFile(bg.Put());
    // An absolute path with a drive letter, beside the relative ones of the logo and the music, so
    // that the golden file covers both values of the relative flag.
    bg->SetFilePath("C:\\media\\bg.png");
    bg->SetMD5("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    Ptr<IAudio> audio;
    page->GetBgAudio(audio.Put());
    Ptr<IFileSource> music;
    audio->GetFileSource(music.Put());
    music->SetRelativePath(".\\show.files\\music.mp3");
    audio->SetLength(180000);
    audio->SetPlayLength(90000);
    audio->SetVolume(0.75f);
    Ptr<IProgram> program;
    project->GetProgram(program.Put(), 0);
    program->SetId(Id("11111111-2222-3333-4444-555555555555"));
    program->SetName("Show");
    program->SetWidth(128);
    program->SetHeight(64);
    // This points to the program's own record, so the assignments below take effect without a
    // setter.
    SProgramInfo* info = program->GetInfo();
    info->Description = "Lobby <wall>";
    info->Creator = "ops";
    info->CreateTime = FileTime(2014, 3, 6, 7, 26, 14);
    info->LastModifyTime = FileTime(2014, 3, 7, 18, 5, 9);
    return project;
}

TEST(ProjectFile, SavesTheGoldenFileAndXmllintAcceptsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("show.tdn");
    ASSERT_EQ(SaveProject(GoldenFixture().Get(), path, 0), S_OK);
    const QByteArray written = ReadAll(path);
    const QByteArray golden = ReadAll(LT_SHOWMODEL_TEST_DATA "/fixture.tdn");
    // Guards the comparison: an unreadable golden file would otherwise show up only as a confusing
    // difference.
    ASSERT_FALSE(golden.isEmpty());
    // The file has to start with the XML declaration itself, without a UTF-8 byte order mark.
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(written.toStdString(), golden.toStdString());
    // Saving twice gives the same bytes.
    ASSERT_EQ(SaveProject(GoldenFixture().Get(), path, 0), S_OK);
    EXPECT_EQ(ReadAll(path), written);
    // Needs xmllint on the search path. QProcess::execute gives a negative value if the program
    // cannot be started, so a missing tool fails the test and does not skip it.
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0);
}

TEST(ProjectFile, EmptyProjectIsABareRootAndLoadsNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.tdn");
    Ptr<IProject> empty = MakeProject();
    // This value is lost on purpose: frame time and packed flag are written inside the programs,
    // and with no program there is no place for them.
    empty->SetFrameTime(20.0f);
    ASSERT_EQ(SaveProject(empty.Get(), path, 0), S_OK);
    EXPECT_EQ(ReadAll(path).toStdString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Programs/>\r\n");
    Ptr<IProject> back = MakeProject();
    // Differs from the 20 of the saved project and shows that loading a bare root leaves the
    // target's own frame time alone.
    back->SetFrameTime(33.0f);
    ASSERT_EQ(LoadProject(back.Get(), path), S_OK);
    EXPECT_EQ(back->GetProgramCount(), 0);
    EXPECT_EQ(back->GetFrameTime(), 33.0f);
    EXPECT_EQ(back->GetBePacked(), 0);
}

TEST(ProjectFile, ThreeProgramsRepeatPackedFlagAndFrameTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("three.tdn");
    Ptr<IProject> project = MakeProject();
    for (int i = 0; i < 3; ++i) project->AddProgram(MakeProgram().Get());
    // 25.5 has an exact binary form, so the six decimals in the file lead back to the same float
    // and the test can compare for equality.
    project->SetFrameTime(25.5f);
    ASSERT_EQ(SaveProject(project.Get(), path, 0), S_OK);
    const QByteArray text = ReadAll(path);
    EXPECT_EQ(text.count("<BePacked>0</BePacked>"), 3);
    EXPECT_EQ(text.count("<FrameTime>25.500000</FrameTime>"), 3);
    Ptr<IProject> back = LoadFrom(path);
    EXPECT_EQ(back->GetProgramCount(), 3);
    EXPECT_EQ(back->GetFrameTime(), 25.5f);
}

TEST(ProjectFile, TemplateHasNoItemsAndLoadsRegionsWithoutItems) {
    QTemporaryDir dir;
    const QString path = dir.filePath("show.tdnt");
    ASSERT_EQ(SaveProject(GoldenFixture().Get(), path, 1), S_OK);
    const QByteArray text = ReadAll(path);
    // Searched without the closing bracket, so that an empty <Items/> would be found as well as a
    // filled one.
    EXPECT_FALSE(text.contains("<Items"));
    EXPECT_TRUE(text.contains("<Region>"));
    Ptr<IRegion> region = FirstRegion(LoadFrom(path));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->GetItemCount(), 0);
    EXPECT_EQ(region->GetRect(), (SRegionRect{0, 0, 128, 64}));
}

// A save of the same file that fails while writing leaves the old file as
// it was: the file-size limit stops it, for root too, after 100 bytes and
// after the first megabytes of a large project have gone to the file.
TEST(ProjectFile, SaveFailureLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("show.tdn");
    ASSERT_EQ(SaveProject(GoldenFixture().Get(), path, 0), S_OK);
    const QByteArray before = ReadAll(path);
    Ptr<IProject> other = GoldenFixture();
    // Makes the second project differ near the start of the file too, so a partial overwrite could
    // not go unnoticed.
    other->SetFrameTime(25.0f);
    Ptr<IRegion> region = FirstRegion(other);
    ASSERT_TRUE(region);
    // The items bring the file above 4 MiB, which takes about 1400 bytes each. With fewer, the 3
    // MiB limit might not be reached and the save would succeed.
    for (int i = 0; i < 3000; ++i) {
        Ptr<IItem> item = MakeItem(ITEM_PICTURE);
        item->SetName(QString("picture %1 of the large project").arg(i));
        region->AddItem(item.Get());
    }

    for (const rlim_t limit : {rlim_t(100), rlim_t(3) << 20}) {
        SCOPED_TRACE(limit);
        lt::test::CFileSizeLimit small(limit);
        ASSERT_TRUE(small.Set());
        const HRESULT hr = SaveProject(other.Get(), path, 0);
        // Lifted before the checks, so that only the save runs under the limit and not the reading
        // or the test's own output.
        small.Lift();

        EXPECT_LT(hr, 0);
        EXPECT_EQ(ReadAll(path), before);
        // Hidden files are included: whatever the failed save wrote on the way has to be gone,
        // under any name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.tdn"});
    }
    // Without the limit the same project is saved.
    const QString large = dir.filePath("large.tdn");
    ASSERT_EQ(SaveProject(other.Get(), large, 0), S_OK);
    EXPECT_GT(QFileInfo(large).size(), qint64(4) << 20) << "the limit falls inside the stream";
    EXPECT_LT(SaveProject(nullptr, path, 0), 0);
    EXPECT_EQ(ReadAll(path), before);
}

// One item of every kind that has a kind part, each with values away from
// its defaults that the reader gives back as they are.
std::vector<Ptr<IItem>> EveryKind() {
    std::vector<Ptr<IItem>> items;
    // Gives each item values derived from its kind, so that mixed-up items would show, and returns
    // the item so that the caller can go straight on to the part of that kind. Kinds without a
    // file source skip the path.
    const auto add = [&](int32_t kind) {
        Ptr<IItem> item = MakeItem(kind);
        item->SetName(QString("kind %1").arg(kind));
        item->SetBackColor(0xFF000000u | uint32_t(kind));
        item->SetUpdateInterval(1000 + kind);
        if (Ptr<IFileSource> src = SourceOf(item))
            src->SetRelativePath(QString(".\\media\\file%1.bin").arg(kind));
        items.push_back(item);
        return item;
    };
    add(ITEM_PICTURE).As<IPic>()->SetWidth(640);
    {
        auto v = add(ITEM_VIDEO).As<IVideo>();
        // Three values that work together: the clip lasts 60000 ms, but the play length of 20000
        // is switched on, and after loading the duration is expected to be 20000.
        v->SetLength(60000);
        v->SetPlayLength(20000);
        v->SetIsSetPlayLen(1);
        v->SetVolume(0.25f);
        v->SetLoop(0);
        v->SetShowWidth(99);
    }
    {
        auto t = add(ITEM_SINGLELINETEXT).As<ISingleLineText>();
        // An XML parser turns a plain CR LF into LF, so the line break comes back only if the
        // writer protects the CR. The double and the trailing space would be lost to any trimming.
        t->SetText("line\r\nwith  spaces ");
        t->SetIsScroll(1);
        t->SetSpeedByFrame(3.0f);
        t->SetWordType(2);
    }
    {
        auto t = add(ITEM_MULTILINETEXT).As<IMultiLineText>();
        t->SetSourceType(2);
        t->SetText("multi\r\nline");
        t->SetCenteralAlign(1);
    }
    add(ITEM_GIF).As<IGif>()->SetHeigth(77);
    add(ITEM_FLASH).As<IFlash>()->SetSacleMode(1);
    add(ITEM_TV).As<ITV>()->SetChannel(12);
    {
        auto c = add(ITEM_CLOCK).As<IClock>();
        c->SetOffset(3600);
        c->SetText("Berlin");
        // These getters return pointers into the item, so writing through them changes the clock
        // directly.
        c->GetDigitalClock()->ftColor = 0xFF00FF00;
        c->GetAnalogClock()->Shape = 2;
        c->GetAnalogClock()->MinuteScale.Width = 5;
    }
    add(ITEM_WORD).As<IWord>()->SetSwitchWay(1);
    add(ITEM_EXCEL).As<IExcel>()->SetPerPageRow(9);
    add(ITEM_POWERPOINT);
    {
        auto w = add(ITEM_WEATHER).As<IWeather>();
        w->SetRegionName("Hamburg");
        w->SetLongitud(9.993f);
        w->SetProxyPsw("s3cret");
    }
    {
        auto t = add(ITEM_CALCTIME).As<ICalcTime>();
        t->SetStyle(1);
        t->SetEndDateTime(Time(2030, 1, 2, 3, 4, 5));
        t->SetBeToEndTime(0);
    }
    add(ITEM_TABLE).As<ITable>()->SetIsShowTableName(1);
    add(ITEM_DATABASE).As<IDatabase>()->SetRefreshTime(5000);
    add(ITEM_HUMIDITY).As<IHumidity>()->SetAlignment(2);
    add(ITEM_TEMPERATURE).As<ITemperature>()->SetBShowAsFahrenheit(1);
    add(ITEM_NOISE).As<INoise>()->SetComNumt("COM3");
    add(ITEM_AIRPOLLUTION).As<IAirPollution>()->SetSuffix("ug");
    add(ITEM_CAPTURECARD).As<I10MoonnsVCSeries>()->SetContrast(11);
    add(ITEM_DESKTOPAREA).As<IDesktopArea>()->SetRect(1, 2, 3, 4);
    {
        auto w = add(ITEM_WEBPAGE).As<IWebpage>();
        w->SetUrl("https://example.org/?a=1&b=2");
        w->SetRect(5, 6, 7, 8);
    }
    add(ITEM_SMOKE).As<ISmoke>()->SetPrevfix("smoke ");
    add(ITEM_EXE).As<IExeItem>()->SetExeParam("--kiosk");
    {
        auto s = add(ITEM_SCORE).As<IScore>();
        s->SetTextM1("Home");
        // This kind has two file sources, one absolute and one relative here, so each has to keep
        // its own path and its own flag.
        Ptr<IFileSource> m;
        s->GetFileSourceM(m.Put());
        m->SetFilePath("/srv/home.png");
        Ptr<IFileSource> g;
        s->GetFileSourceG(g.Put());
        g->SetRelativePath("guest.png");
    }
    return items;
}

TEST(ProjectFile, SaveLoadSaveIsByteIdenticalForEveryKind) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.tdn");
    const QString second = dir.filePath("second.tdn");
    std::vector<Ptr<IItem>> items = EveryKind();
    Ptr<IProject> project = ProjectWith(items);
    ASSERT_EQ(SaveProject(project.Get(), first, 0), S_OK);
    Ptr<IProject> back = LoadFrom(first);
    // Checks that the last item is there, so that no kind was dropped on loading; the comparison
    // by index below relies on it.
    ASSERT_TRUE(FirstItem(back, int32_t(items.size()) - 1));
    ASSERT_EQ(SaveProject(back.Get(), second, 0), S_OK);
    // Equal bytes show that the second save loses nothing the first one wrote, but a value that
    // was never written would pass unnoticed. The checks of single values below are for that.
    EXPECT_EQ(ReadAll(second).toStdString(), ReadAll(first).toStdString());
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", first}), 0);

    // The loaded values are the ones set, not only the same bytes.
    for (int32_t i = 0; i < int32_t(items.size()); ++i) {
        Ptr<IItem> item = FirstItem(back, i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetKind(), items[size_t(i)]->GetKind());
        EXPECT_EQ(item->GetId(), items[size_t(i)]->GetId());
        EXPECT_EQ(item->GetBackColor(), items[size_t(i)]->GetBackColor());
    }
    // Looks the kind up in the original list and returns the loaded item at the same index, which
    // works because loading keeps the order, as the loop above has checked.
    const auto ofKind = [&](int32_t kind) {
        for (int32_t i = 0; i < int32_t(items.size()); ++i)
            if (items[size_t(i)]->GetKind() == kind) return FirstItem(back, i);
        // Names the type so that both returns agree; a plain nullptr would not fit the return type
        // deduced for the lambda.
        return Ptr<IItem>();
    };
    Ptr<IItem> table = ofKind(ITEM_TABLE);
    EXPECT_EQ(SourceOf(table)->GetFilePath(), ".\\media\\file16.bin");
    EXPECT_EQ(SourceOf(table)->IsRelative(), 1);
    // A table has a plain file source and a multi-picture source. The path set on the first must
    // not turn up in the second.
    EXPECT_EQ(MultiPicOf(table)->GetFilePath(), "");
    EXPECT_EQ(ofKind(ITEM_VIDEO)->GetDuration(), 20000);
    EXPECT_EQ(ofKind(ITEM_WEATHER).As<IWeather>()->GetProxyPsw(), "s3cret");
    EXPECT_EQ(ofKind(ITEM_WEBPAGE).As<IWebpage>()->GetUrl(), "https://example.org/?a=1&b=2");
    EXPECT_EQ(ofKind(ITEM_SINGLELINETEXT).As<ISingleLineText>()->GetText(), "line\r\nwith  spaces ");
    EXPECT_EQ(ofKind(ITEM_CLOCK).As<IClock>()->GetAnalogClock()->MinuteScale.Width, 5);
    EXPECT_EQ(ofKind(ITEM_CALCTIME).As<ICalcTime>()->GetEndDateTime().wYear, 2030);
    EXPECT_EQ(ofKind(ITEM_DESKTOPAREA).As<IDesktopArea>()->GetRect(), (SRegionRect{1, 2, 3, 4}));
    Ptr<IFileSource> guest;
    ofKind(ITEM_SCORE).As<IScore>()->GetFileSourceG(guest.Put());
    EXPECT_EQ(guest->GetFilePath(), "guest.png");
    EXPECT_EQ(guest->IsRelative(), 1);
}

TEST(ProjectFile, KindsWithoutKindPartAreWrittenCommonOnlyAndSkippedOnLoad) {
    QTemporaryDir dir;
    const QString path = dir.filePath("buf.tdn");
    Ptr<IItem> pic = MakeItem(ITEM_PICTURE);
    // The buffer item comes first, so finding the picture at index 0 after loading shows that the
    // skipped item leaves no gap and does not end the reading of the list.
    Ptr<IProject> project = ProjectWith({MakeItem(ITEM_BUFFER), pic});
    ASSERT_EQ(SaveProject(project.Get(), path, 0), S_OK);
    // The item is written even though the reader will not take it back, so the loss happens on
    // loading and not on saving.
    EXPECT_TRUE(ReadAll(path).contains("<Type>100</Type>"));
    Ptr<IProject> back = LoadFrom(path);
    Ptr<IItem> only = FirstItem(back);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->GetId(), pic->GetId());
    EXPECT_FALSE(FirstItem(back, 1));
}

}  // namespace
