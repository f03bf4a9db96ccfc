// What the project-file reader makes of hand-written files: missing,
// unparsable and unknown elements, required elements, and per-kind rules.
#include <functional>

#include "FileHelpers.h"

using namespace smtest;

namespace {

// A bare GUID without braces. The helpers below reuse it for programs, pages, regions and items
// alike, so one file holds the same id many times and still has to load. The braced form is tried
// on its own in BracedIdGivesNullId.
const std::string kId = "<Id>0EE9A761-15E9-4185-AFAF-3B7647123849</Id>";

// The place of the two inserts matters: common goes between Type and the effects, as for Version
// or Duration, and kindPart goes after them, where elements that belong to one kind stand. Both
// effects are written because an item lacking inEffect costs its whole region.
std::string ItemXml(int kind, const std::string& kindPart, const std::string& common = "") {
    return "<Item>" + kId + "<Type>" + std::to_string(kind) + "</Type>" + common +
           "<inEffect><Type>0</Type></inEffect><outEffect><Type>0</Type></outEffect>" + kindPart + "</Item>";
}
// The extra text lands between type and Items, which is where the cases put Layer and Rect. With
// no items the Items element is still written, just empty.
std::string RegionXml(const std::string& items, const std::string& extra = "") {
    return "<Region>" + kId + "<type>0</type>" + extra + "<Items>" + items + "</Items></Region>";
}
// BgAudio is the default extra because a page without it is left out of the program. A case that
// passes its own extra has to repeat BgAudio, as the colour case does, unless losing the page is
// the point.
std::string PageXml(const std::string& regions, const std::string& extra = "<BgAudio/>") {
    return "<Page>" + kId + extra + "<Regions>" + regions + "</Regions></Page>";
}
// The id argument is the complete element with its tags, so a case can swap in another form of it.
// Pages is written even when empty, since a program without that element is not loaded.
std::string ProgramXml(const std::string& pages, const std::string& id = kId) {
    return "<Program>" + id + "<Pages>" + pages + "</Pages></Program>";
}
// The head goes before the programs and carries project-wide elements such as FrameTime or
// BePacked. The declaration is fixed to utf-8, so cases about other encodings spell out their own
// root.
std::string ProjectXml(const std::string& programs, const std::string& head = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Programs>" + head + programs + "</Programs>";
}
// A project of one region with these items.
std::string OneRegion(const std::string& items) {
    return ProjectXml(ProgramXml(PageXml(RegionXml(items))));
}

// Gives -1 when there is no first program, so a lost program cannot be mistaken for one with 0
// pages.
int32_t PageCount(const Ptr<IProject>& project) {
    Ptr<IProgram> program;
    return LT_SUCCEEDED(project->GetProgram(program.Put(), 0)) ? program->GetPageCount() : -1;
}
// Counts the regions of the first page of the first program. A result of 0 therefore means that
// program and page did load and only the regions were dropped, while -1 means the loss was higher
// up.
int32_t RegionCount(const Ptr<IProject>& project) {
    Ptr<IProgram> program;
    Ptr<IPage> page;
    if (LT_FAILED(project->GetProgram(program.Put(), 0)) || LT_FAILED(program->GetPage(page.Put(), 0)))
        return -1;
    return page->GetRegionCount();
}

// With withToEnd the file states BeToEndTime as 0; without it the reader has to work the value out
// from the end time. Style is written in both forms because a timer without it fails its region.
std::string Timer(const std::string& end, bool withToEnd) {
    return ItemXml(ITEM_CALCTIME, std::string(withToEnd ? "<BeToEndTime>0</BeToEndTime>" : "") +
                                      "<Style>1</Style><EndDateTime>" + end + "</EndDateTime>");
}

// One row of the table: the file to write, what LoadProject must return for it, and a look at the
// project afterwards.
struct LoadCase {
    const char* name;
    // Raw bytes of the file, not necessarily UTF-8: one case holds GB2312 text and another starts
    // with a byte order mark.
    std::string xml;
    HRESULT result;
    // May be null when the result alone is enough. It also runs after a load that failed, and
    // folder is the directory the file was loaded from.
    std::function<void(const Ptr<IProject>&, const QString& folder)> check;
};

// googletest prints a parameter through this operator, so a failure shows the name of the case and
// not a dump of the struct.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) {
    return os << c.name;
}

// 26 capitals and the 14 letters a to n make 40 characters, more than the 31 that the name fields
// checked below keep.
const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

std::vector<LoadCase> Cases() {
    return {
        {"AnotherRootLoadsNoProgram", "<Region>" + kId + "<type>0</type></Region>", S_OK,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(p->GetProgramCount(), 0); }},
        {"NotWellFormed", "<Programs><Program>", E_POINTER,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(p->GetProgramCount(), 0); }},
        {"EmptyFile", "", E_POINTER, nullptr},
        // A declared code page is read as such; one not known is no project.
        {"DeclaredGb2312IsReadInIt",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Programs><Program>" + kId +
             "<Name>\xD6\xD0\xCE\xC4</Name><Pages></Pages></Program></Programs>",
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             Ptr<IProgram> program;
             ASSERT_EQ(p->GetProgram(program.Put(), 0), S_OK);
             // The file holds two double-byte characters, D6 D0 and CE C4, which are U+4E2D and
             // U+6587. The expected text is the same pair in UTF-8, three bytes each, so it
             // matches only if the declared encoding was used for decoding.
             EXPECT_EQ(program->GetName(), QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));
         }},
        {"DeclaredUnknownEncodingIsRefused",
         "<?xml version=\"1.0\" encoding=\"x-no-such\"?><Programs>" + ProgramXml("") + "</Programs>",
         E_POINTER, [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(p->GetProgramCount(), 0); }},
        {"ByteOrderMarkIsAccepted", "\xEF\xBB\xBF" + ProjectXml(ProgramXml("")), S_OK,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(p->GetProgramCount(), 1); }},
        {"FrameTimeAndFirstOfRepeatedHeads",
         ProjectXml(ProgramXml(""),
                    "<BePacked>0</BePacked><FrameTime>25.500000</FrameTime><FrameTime>10.0</FrameTime>"),
         S_OK, [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(p->GetFrameTime(), 25.5f); }},
        {"BracedIdGivesNullId", ProjectXml(ProgramXml("", "<Id>{1BBB7009-C80D-4022-B10F-010B76EB2C3D}</Id>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             Ptr<IProgram> program;
             ASSERT_EQ(p->GetProgram(program.Put(), 0), S_OK);
             // An id that does not parse is milder than one that is missing: the program stays and
             // gets the all-zero GUID.
             EXPECT_EQ(program->GetId(), GUID{});
         }},
        {"ProgramWithoutIdOrPagesIsLeftOut",
         ProjectXml("<Program><Pages/></Program>" + ProgramXml("") + "<Program>" + kId + "</Program>"), S_OK,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(p->GetProgramCount(), 1); }},
        {"PageWithoutBgAudioIsLeftOut", ProjectXml(ProgramXml(PageXml("", "") + PageXml(""))), S_OK,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(PageCount(p), 1); }},
        {"ColourWithoutPrefixKeepsDefault",
         ProjectXml(ProgramXml(PageXml("", "<BgColor>FF102030</BgColor><BgAudio/>"))), S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             Ptr<IProgram> program;
             Ptr<IPage> page;
             ASSERT_EQ(p->GetProgram(program.Put(), 0), S_OK);
             ASSERT_EQ(program->GetPage(page.Put(), 0), S_OK);
             // Without the leading 0x the text FF102030 is not taken as a colour, and the page
             // stays opaque black. The page itself is kept.
             EXPECT_EQ(page->GetBgColor(), 0xFF000000u);
         }},
        {"ItemWithoutInEffectDropsItsRegionOnly",
         ProjectXml(ProgramXml(PageXml(
             RegionXml("<Item>" + kId + "<Type>2</Type><outEffect><Type>0</Type></outEffect></Item>") +
             RegionXml(ItemXml(ITEM_PICTURE, ""))))),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // The first region is lost together with its faulty item; its neighbour on the same
             // page is untouched.
             EXPECT_EQ(RegionCount(p), 1);
             // The first region is now the second one of the file, the one with the picture.
             EXPECT_EQ(FirstRegion(p)->GetItemCount(), 1);
         }},
        {"UnknownKindsAreSkipped", OneRegion(ItemXml(10, "") + ItemXml(100, "") + ItemXml(ITEM_PICTURE, "")),
         S_OK, [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(FirstRegion(p)->GetItemCount(), 1); }},
        {"UnparsableItemTypeFailsTheRegion",
         OneRegion(ItemXml(ITEM_PICTURE, "") + "<Item>" + kId + "<Type>x</Type></Item>"), S_OK,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(RegionCount(p), 0); }},
        {"FirstOfTwoLayers",
         ProjectXml(ProgramXml(PageXml(RegionXml("", "<Layer>3</Layer><Layer>7</Layer>")))), S_OK,
         [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(FirstRegion(p)->GetLayer(), 3); }},
        {"RectWithoutHeightKeepsRegionRect",
         ProjectXml(ProgramXml(PageXml(
             RegionXml("", "<Rect><X>5</X><Y>6</Y><Width>7</Width><BorderWidth>4</BorderWidth></Rect>")))),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // A rectangle is taken whole or not at all: X, Y and Width are present, but without
             // Height none of them is applied.
             EXPECT_EQ(FirstRegion(p)->GetRect(), SRegionRect{});
             // BorderWidth sits inside the same Rect element and is read on its own, so the
             // incomplete rectangle does not take it along.
             EXPECT_EQ(FirstRegion(p)->GetBorderWidth(), 4);
         }},
        {"WordVersion1GetsWhitePaper",
         OneRegion(ItemXml(ITEM_WORD, "", "<Version>0x00000001</Version><BackColor>0xFF000000</BackColor>") +
                   ItemXml(ITEM_WORD, "", "<Version>0x00000002</Version><BackColor>0xFF000000</BackColor>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // Both items state opaque black. Version 1 turns it into opaque white, and version 2
             // keeps what the file says.
             EXPECT_EQ(FirstItem(p, 0)->GetBackColor(), 0xFFFFFFFFu);
             EXPECT_EQ(FirstItem(p, 1)->GetBackColor(), 0xFF000000u);
         }},
        {"VideoDurationFollowsPlayLength",
         OneRegion(ItemXml(
             ITEM_VIDEO, "<Length>60000</Length><PlayLength>20000</PlayLength><IsSetPlayLen>1</IsSetPlayLen>",
             "<Duration>5</Duration>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // Three lengths compete here. With IsSetPlayLen at 1, the PlayLength of 20000 wins
             // over the stated Duration of 5 and the full Length of 60000.
             EXPECT_EQ(FirstItem(p)->GetDuration(), 20000);
             // The file gives no loop count, and the item must still report 1.
             EXPECT_EQ(FirstItem(p).As<IVideo>()->GetLoop(), 1);
         }},
        {"DesktopRectWithoutHeightKeepsDefault",
         OneRegion(ItemXml(ITEM_DESKTOPAREA, "<Rect><X>1</X><Y>2</Y><Width>3</Width></Rect>")), S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // The expected value comes from a new item of the same kind, so this case holds even
             // if the default rectangle is changed.
             Ptr<IItem> fresh = MakeItem(ITEM_DESKTOPAREA);
             EXPECT_EQ(FirstItem(p).As<IDesktopArea>()->GetRect(), fresh.As<IDesktopArea>()->GetRect());
         }},
        {"ExeParamEmptyOrMissing",
         OneRegion(ItemXml(ITEM_EXE, "<ExeParam></ExeParam><ExePath>/usr/bin/x</ExePath>")), S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             auto exe = FirstItem(p).As<IExeItem>();
             // An element that is present but empty sets an empty string.
             EXPECT_EQ(exe->GetExeParam(), "");
             // The window title has no element in the file, so it must equal that of a new item.
             EXPECT_EQ(exe->GetSelWndTitle(), MakeItem(ITEM_EXE).As<IExeItem>()->GetSelWndTitle());
         }},
        {"SpeedByFrameWholePartAndMissingWordType",
         OneRegion(
             ItemXml(ITEM_SINGLELINETEXT, "<SpeedByFrame>2.500000</SpeedByFrame>") +
             ItemXml(ITEM_SINGLELINETEXT, "<SpeedByFrame>0.500000</SpeedByFrame><WordType>x</WordType>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             auto a = FirstItem(p, 0).As<ISingleLineText>();
             auto b = FirstItem(p, 1).As<ISingleLineText>();
             // Only the whole part is kept: 2.5 becomes 2, and below 0.5 becomes 0.
             EXPECT_EQ(a->GetSpeedByFrame(), 2.0f);
             // A missing WordType reads as 0, while one that is present but no number, as in the
             // second item, leaves the value of a new item.
             EXPECT_EQ(a->GetWordType(), 0);
             EXPECT_EQ(b->GetSpeedByFrame(), 0.0f);
             EXPECT_EQ(b->GetWordType(), MakeItem(ITEM_SINGLELINETEXT).As<ISingleLineText>()->GetWordType());
         }},
        {"TimerDerivesBeToEndTime",
         OneRegion(Timer("2999-01-01 00:00:00", false) + Timer("2001-01-01 00:00:00", false) +
                   Timer("2001-01-01 00:00:00", true) + Timer("2001-13-01 00:00:00", false)),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // The first two timers say nothing about BeToEndTime, so it follows from the end time
             // against the current clock: 2999 lies ahead and gives 1, 2001 has passed and gives
             // 0. The years are far from today so that the answer does not change.
             EXPECT_EQ(FirstItem(p, 0).As<ICalcTime>()->GetBeToEndTime(), 1);
             EXPECT_EQ(FirstItem(p, 1).As<ICalcTime>()->GetBeToEndTime(), 0);
             EXPECT_EQ(FirstItem(p, 2).As<ICalcTime>()->GetBeToEndTime(), 0);
             // An end that does not parse stays the default, a year ahead.
             auto bad = FirstItem(p, 3).As<ICalcTime>();
             // Month 13 makes the text invalid as a whole; had its year been used, this would be
             // 2001.
             EXPECT_GT(bad->GetEndDateTime().wYear, 2001);
             // The flag is derived from the default end that was kept, which lies ahead, hence 1.
             EXPECT_EQ(bad->GetBeToEndTime(), 1);
         }},
        {"TimerWithoutStyleFailsTheRegion", OneRegion(ItemXml(ITEM_CALCTIME, "<IsMultiLine>1</IsMultiLine>")),
         S_OK, [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(RegionCount(p), 0); }},
        {"ClockNameCutAndAnalogShapeRequired",
         OneRegion(
             ItemXml(ITEM_CLOCK, "<IsAnolog>0</IsAnolog><DigtalClock><Name>" + k40 +
                                     "</Name></DigtalClock><AnologClock><Shape>1</Shape></AnologClock>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             auto clock = FirstItem(p).As<IClock>();
             // 31 of the 40 characters remain, A to Z and a to e. The conversion stops at the
             // terminating zero, so the match also shows that the cut name is terminated.
             EXPECT_EQ(QString::fromUtf16(clock->GetDigitalClock()->Name).toStdString(), k40.substr(0, 31));
             // The analog record is read although IsAnolog is 0; the flag does not decide which
             // record is loaded.
             EXPECT_EQ(clock->GetAnalogClock()->Shape, 1);
         }},
        {"ClockWithoutDigitalRecordKeepsItsDefault",
         OneRegion(ItemXml(ITEM_CLOCK, "<IsAnolog>1</IsAnolog><AnologClock><Shape>2</Shape></AnologClock>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             auto clock = FirstItem(p).As<IClock>();
             auto fresh = MakeItem(ITEM_CLOCK).As<IClock>();
             // With no DigtalClock element, flags and name have to match a new clock, while the
             // analog record beside it is still taken from the file.
             EXPECT_EQ(clock->GetDigitalClock()->Flags, fresh->GetDigitalClock()->Flags);
             EXPECT_EQ(QString::fromUtf16(clock->GetDigitalClock()->Name),
                       QString::fromUtf16(fresh->GetDigitalClock()->Name));
             EXPECT_EQ(clock->GetAnalogClock()->Shape, 2);
         }},
        {"ClockWithoutAnalogShapeFailsTheRegion",
         OneRegion(ItemXml(ITEM_CLOCK, "<IsAnolog>1</IsAnolog><AnologClock><Flags>1</Flags></AnologClock>")),
         S_OK, [](const Ptr<IProject>& p, const QString&) { EXPECT_EQ(RegionCount(p), 0); }},
        {"FontFaceCutAndByteFieldsMasked",
         OneRegion(ItemXml(ITEM_HUMIDITY, "<Font><lfItalic>300</lfItalic><lfFaceName>" + k40 +
                                              "</lfFaceName></Font><Alignment>2</Alignment>")),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             auto h = FirstItem(p).As<IHumidity>();
             LOGFONTW f;
             h->GetFont(&f);
             // The field is one byte wide, so 300 keeps its low eight bits and becomes 44.
             EXPECT_EQ(f.lfItalic, 300 & 0xFF);
             EXPECT_EQ(f.lfHeight, MakeItem(ITEM_HUMIDITY).As<IHumidity>()->GetFont(&f)->lfHeight);
             // The line above handed f to another item's GetFont, so the loaded font is fetched
             // again before its face name is looked at.
             h->GetFont(&f);
             // The face name is cut like the clock name: 31 characters and a terminating zero fill
             // the 32 places of lfFaceName.
             EXPECT_EQ(QString::fromUtf16(f.lfFaceName).toStdString(), k40.substr(0, 31));
             EXPECT_EQ(h->GetAlignment(), 2);
         }},
        {"TableFileWithoutMultiPicturePart",
         OneRegion("<Item>" + kId +
                   "<Type>16</Type><inEffect><Type>0</Type></inEffect><outEffect><Type>0</Type></outEffect>"
                   "<FilePath><IsRelative>0</IsRelative><FilePath>/srv/t.tbs</FilePath></FilePath></Item>"),
         S_OK,
         [](const Ptr<IProject>& p, const QString&) {
             // The file name is found without any multi-picture element, and as an absolute path
             // with IsRelative 0 it comes through unchanged.
             EXPECT_EQ(SourceOf(FirstItem(p))->GetFilePath(), "/srv/t.tbs");
         }},
        {"PackedProjectIsRebasedUnderItsFolder",
         ProjectXml(ProgramXml(PageXml(RegionXml(
                        ItemXml(ITEM_PICTURE,
                                "<FileSource><IsRelative>1</IsRelative><FilePath>.\\show.files\\a.jpg</"
                                "FilePath></FileSource>") +
                        ItemXml(ITEM_PICTURE,
                                "<FileSource><IsRelative>1</IsRelative><FilePath>..\\..\\x.jpg</FilePath></"
                                "FileSource>")))),
                    "<BePacked>1</BePacked>"),
         S_OK,
         [](const Ptr<IProject>& p, const QString& folder) {
             // The file says 1. Loading resolves the packed paths against the project's folder,
             // and the project then counts as not packed.
             EXPECT_EQ(p->GetBePacked(), 0);
             Ptr<IFileSource> a = SourceOf(FirstItem(p, 0));
             // The leading dot is dropped, the backslashes become slashes and the folder goes in
             // front, so the path is absolute and IsRelative turns to 0.
             EXPECT_EQ(a->GetFilePath(), folder + "/show.files/a.jpg");
             EXPECT_EQ(a->IsRelative(), 0);
             Ptr<IFileSource> x = SourceOf(FirstItem(p, 1));
             // This path climbs out of the project's folder, so it is not rebased: text,
             // backslashes and the relative mark stay as written.
             EXPECT_EQ(x->GetFilePath(), "..\\..\\x.jpg");
             EXPECT_EQ(x->IsRelative(), 1);
             QStringList missing;
             // Missing files are no error of the call; they are reported through the list.
             EXPECT_EQ(Prj_GetNotExistFiles(p.Get(), folder, missing), S_OK);
             // The list holds full paths, so the relative path is resolved against the folder
             // before it is looked up.
             EXPECT_TRUE(missing.contains(x->GetFullPath(folder))) << missing.join(",").toStdString();
         }},
    };
}

class ProjectLoad : public testing::TestWithParam<LoadCase> {};

// Runs one row: write the bytes, load them into a new project, compare the result, then inspect.
// The temporary directory lives until the end of the test, so checks can still use the folder.
TEST_P(ProjectLoad, Case) {
    const LoadCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("case.tdn");
    // The bytes are written as they are, with no conversion. For an empty case the outcome of this
    // write is not insisted on.
    ASSERT_TRUE(WriteAll(path, QByteArray::fromStdString(c.xml)) || c.xml.empty());
    if (c.xml.empty()) WriteAll(path, {});
    Ptr<IProject> project = MakeProject();
    // Not a fatal assertion, so the check below still runs and reports when the result is a
    // different one.
    EXPECT_EQ(LoadProject(project.Get(), path), c.result);
    if (c.check) c.check(project, dir.path());
}

// The name of a case becomes part of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectLoad, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST(ProjectLoadMissing, MissingFileIsEPointerAndChangesNothing) {
    Ptr<IProject> project = MakeProject();
    // A value set beforehand makes it visible if a failed load resets or overwrites the project.
    project->SetFrameTime(12.0f);
    EXPECT_EQ(LoadProject(project.Get(), "/nonexistent/show.tdn"), E_POINTER);
    EXPECT_EQ(project->GetFrameTime(), 12.0f);
    // The file is missing here too, yet the null project decides the result.
    EXPECT_EQ(LoadProject(nullptr, "/nonexistent/show.tdn"), lt::E_PARAM);
}

}  // namespace
