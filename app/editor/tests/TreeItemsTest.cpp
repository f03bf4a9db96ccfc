// The tree's add-item commands on real files: pictures written by Qt, GIFs
// and clips made by ffmpeg, the prompter answering the file dialogs and a
// spy as the main window.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProgressBar>

#include "TreeFixture.h"
#include "ltapp/editor/pages/OfficConvertProgress.h"
#include "ltapp/ui/LangText.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/TestMedia.h"
#include "render/IRenderEngine.h"

namespace lt::editor {
namespace {

// Drives the tree's add commands through OnCommand and compares the model, the tree and the
// outgoing messages with what each command should leave behind. TreeItems supplies one 640x480
// program with an empty, selected region; Add scripts the file answer and then runs the command.
// TreeVideo builds on it with real clips and a counting engine, so stops and restarts around
// probing can be seen. Selecting a node starts a fresh record in sent, so the message counts are
// those since the last Select or explicit clear.
QString FaceName(const LOGFONTW& f) {
    return QString::fromUtf16(f.lfFaceName);
}

// A playing engine as the main window hands it out for 1543.
class CEngine final : public lt::CUnknownImpl<CEngine, IRenderEngine> {
public:
    // Counting the calls as well as changing the state lets a test tell an engine that was left
    // alone from one that was stopped and started again.
    HRESULT Play() override {
        ++plays;
        state = kEnginePlaying;
        return S_OK;
    }
    HRESULT Stop() override {
        ++stops;
        state = kEngineStopped;
        return S_OK;
    }
    // Reports whatever Play, Stop or the test last stored, so a test can stop the engine by hand
    // through the state field without touching the counters.
    HRESULT GetState(int32_t* out) override {
        *out = state;
        return S_OK;
    }
    // Fails without writing the out pointer, so a caller has to look at the result before using
    // it.
    HRESULT GetRender(IRender**) override { return E_FAIL; }
    HRESULT SetFlags(uint32_t, uint32_t) override { return S_OK; }
    HRESULT SetCallBacker(IRenderCallBacker*) override { return S_OK; }
    HRESULT GetCallBacker(IRenderCallBacker**) override { return E_FAIL; }
    HRESULT NotifyChange(IPrjNode*, const char16_t*, void*, int32_t) override { return S_OK; }
    HRESULT NeedDrop(int32_t) override { return S_OK; }
    // Starts as playing, so the first video command finds something to stop.
    int32_t state = kEnginePlaying;
    int plays = 0, stops = 0;
};

// The region is selected after Rebuild because the tree items have to exist before one can be
// picked. The third argument of AddRegion is the number of items to start with, here 0, so
// ItemAt(0) is the first item a command adds.
class TreeItems : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        m_program = AddProgram("LED1", 1);
        m_program->SetWidth(640);
        m_program->SetHeight(480);
        m_region = AddRegion(m_program.Get(), "News", 0);
        Rebuild();
        Select(m_region.Get());
    }
    // The file object goes out of scope on return, which closes and flushes it, so the command
    // under test reads the whole content. WriteOnly truncates, so reusing a name replaces the
    // earlier file.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Qt picks the format from the extension in the name, so the name has to end in one that Qt
    // can write.
    QString Png(const QString& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Returns a counted reference. Where a test compares the raw pointer of a temporary, the
    // region still holds the item, so the pointer stays valid after the temporary is gone.
    ComPtr<IItem> ItemAt(int i) {
        ComPtr<IItem> item;
        m_region->GetItem(item.Put(), i);
        return item;
    }
    // Gives an empty string both for an item without the file interface and for one without a
    // source, so comparing with a real path fails cleanly instead of dereferencing null.
    QString PathOf(IItem* item) {
        ComPtr<IFileSource> source;
        if (auto file = Face<IFileItem>(item)) file->GetFileSource(source.Put());
        return source ? source->GetFilePath() : QString();
    }
    // Runs a command that opens one file dialog answered with the files.
    void Add(int32_t command, const QStringList& files) {
        // The answer has to be scripted first, because the dialog is opened and answered inside
        // OnCommand. The ASSERT below leaves just this helper when it fails; the calling test goes
        // on.
        m_prompter.ScriptFiles(files);
        ASSERT_TRUE(m_tree.OnCommand(command));
    }
    QString RegionLabel() { return ItemOfNode(m_region.Get())->text(0); }

    // Nothing here passes the prompter to the tree: its existence is enough for it to answer the
    // dialogs, so it has to live as long as the fixture.
    lt::test::CScriptedPrompter m_prompter;
    ComPtr<IProgram> m_program;
    ComPtr<IRegion> m_region;
};

TEST_F(TreeItems, PicturesTakeTheirSizeAndAnUnreadableOneIsSkippedWithABox) {
    // The unreadable file sits between two good ones, which shows that the loop goes on after a
    // failure instead of ending there.
    const QString a = Png("a.png", 33, 21), b = Write("b.png", "not a picture"), c = Png("c.png", 7, 5);
    Add(32796, {a, b, c});
    const auto requests = m_prompter.Requests();
    // One request for three files: the command opens a single multi-select dialog, not one dialog
    // per file.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file.mode, FileRequest::kOpenMany);
    EXPECT_EQ(requests[0].file.filter,
              u"Photo File(*.bmp;*.png;*.jpg;*.tiff)|*.bmp;*.png;*.jpg;*.tiff;*.tif|All File(*.*)|*.*||");
    ASSERT_EQ(m_region->GetItemCount(), 2);
    // Width and height differ in both pictures, so swapped values would be caught; the second
    // entry is c.png because b.png leaves no gap in the region.
    const std::pair<int, int> sizes[] = {{33, 21}, {7, 5}};
    const QString paths[] = {a, c};
    for (int i = 0; i < 2; ++i) {
        ComPtr<IItem> item = ItemAt(i);
        ComPtr<IPic> pic = Face<IPic>(item.Get());
        ASSERT_TRUE(pic);
        EXPECT_EQ(std::pair(pic->GetWidth(), pic->GetHeight()), sizes[i]);
        EXPECT_EQ(PathOf(item.Get()), paths[i]);
    }
    EXPECT_EQ(ItemAt(1)->GetName(), u"c.png");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].key, u"IDS_VezodedOr4_ProjectTree_NotSupportPic");
    EXPECT_TRUE(boxes[0].text.startsWith(u"b.png")) << boxes[0].text.toStdString();
    // After a batch the last item added is selected, and the main window gets one change message
    // and one selection message rather than one per picture.
    EXPECT_EQ(m_tree.SelectedNode(), ItemAt(1).Get());
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);
    ASSERT_EQ(Of(kMsgSelectNode).size(), 1u);
    EXPECT_EQ(Of(kMsgSelectNode)[0].w, P(ItemAt(1).Get()));
}

TEST_F(TreeItems, WithoutARegionNothingHappens) {
    ComPtr<IPage> page;
    m_program->GetPage(page.Put(), 0);
    Select(page.Get());
    // The answers scripted in this loop are not used up, since none of these commands gets as far
    // as a dialog; one is still waiting for the video command below.
    for (int32_t command : {32796, 32999, 33212, 32942, 32944, 33245}) {
        m_prompter.ScriptFiles({Png("a.png", 4, 4)});
        ASSERT_TRUE(m_tree.OnCommand(command)) << command;
    }
    // The video command asks for its files first and then finds no region.
    EXPECT_EQ(m_prompter.Requests().size(), 0u);
    ASSERT_TRUE(m_tree.OnCommand(32789));
    EXPECT_EQ(m_prompter.Requests().size(), 1u);
    EXPECT_EQ(m_region->GetItemCount(), 0);
    // The early return also skips the project-changed message, although the video dialog was
    // answered.
    EXPECT_TRUE(sent.empty());
}

TEST_F(TreeItems, DocumentsGifsAndTables) {
    // The fillers take places 0 to 3, so the table lands at 4, the rich text at 5, the plain text
    // at 6 and the GIF at 7.
    for (int i = 0; i < 4; ++i) {
        ComPtr<IItem> filler;
        Prj_CreateItem(filler.Put(), ITEM_PICTURE);
        m_region->AddItem(filler.Get());
    }
    Rebuild();
    Select(ItemAt(0).Get());  // a selected item stands for its region

    // Table files keep the region's label; the rich-text file relabels it.
    Add(33212, {Write("t.tbs", "x")});
    // The region holds five items by now and still shows the bare name; the sixth, added by the
    // next command, turns the label into "News (6)".
    EXPECT_EQ(RegionLabel(), u"News");
    EXPECT_EQ(ItemAt(4)->GetKind(), ITEM_TABLE);
    Add(33040, {Write("r.rtf", "{\\rtf1 x}")});
    EXPECT_EQ(RegionLabel(), u"News (6)");
    // Both text commands make the same kind of object; the source type tells them apart, 1 for the
    // rich-text file and 0 for the plain one below.
    EXPECT_EQ(Face<IMultiLineText>(ItemAt(5).Get())->GetSourceType(), 1);

    Add(32999, {Write("t.txt", "text")});
    ComPtr<IMultiLineText> text = Face<IMultiLineText>(ItemAt(6).Get());
    EXPECT_EQ(text->GetSourceType(), 0);
    LOGFONTW font{};
    EXPECT_EQ(FaceName(*text->GetLogFont(&font)), lt::ui::LoadLangString("IDS_DEFAULT_FONT"));

    // The clip runs 0.3 s at 10 frames per second, so the 10000 ms expected below is not its
    // running time.
    const QString gif = ltsupport::MakeMedia("a.gif", "-f lavfi -i testsrc2=s=48x32:r=10:d=0.3");
    ASSERT_FALSE(gif.isEmpty());
    Add(33225, {gif});
    ComPtr<IGif> g = Face<IGif>(ItemAt(7).Get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetWidth(), 48);
    EXPECT_EQ(g->GetHeigth(), 32);
    EXPECT_EQ(ItemAt(7)->GetDuration(), 10000);
    EXPECT_EQ(PathOf(ItemAt(7).Get()), gif);
}

TEST_F(TreeItems, AnUnreadableFlashFileGetsFiveMinutes) {
    // The first file has the three signature letters and no header after them, the second is
    // empty. Both commands still add a flash item, with 5 * 60 * 1000 = 300000 ms.
    Add(33143, {Write("broken.swf", "FWS")});
    Add(33060, {Write("none.swf", "")});
    ASSERT_EQ(m_region->GetItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ItemAt(i)->GetKind(), ITEM_FLASH);
        EXPECT_EQ(ItemAt(i)->GetDuration(), 300000);
    }
}

TEST_F(TreeItems, DefaultFontFaceIsCutToItsField) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("lang.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name is 40 characters long while lfFaceName has 32 places: 31 letters are kept and the
    // last place holds the terminating zero.
    f.write("[String]\nIDS_DEFAULT_FONT=" + QByteArray(40, 'F') + "\n");
    // Closing flushes the text to disk before the language lookup is pointed at the file.
    f.close();
    SetLanguageFilePath(ini);
    ASSERT_TRUE(m_tree.OnCommand(32942));
    LOGFONTW font{};
    Face<ISingleLineText>(ItemAt(0).Get())->GetLogFont(&font);
    EXPECT_EQ(FaceName(font), QString(31, u'F'));
    EXPECT_EQ(font.lfFaceName[31], 0);
}

// One add command and its expected outcome. regionType is the type of the region prepared for it,
// relabels says whether the region's tree text is rewritten, and check holds the tests special to
// that kind; an empty check is skipped.
struct DefaultRow {
    int32_t command;
    int32_t regionType;
    int32_t kind;
    const char* nameKey;
    bool relabels;
    std::function<void(IItem*)> check;
};

TEST_F(TreeItems, DefaultItems) {
    const auto lang = [](const char* key) { return lt::ui::LoadLangString(QString::fromLatin1(key)); };
    // Asks for each interface in turn and lets the one the item supports fill the font. If none
    // matches, the zeroed structure gives an empty face name, so a new kind with a font needs a
    // line here or its row fails.
    const auto fontOf = [](IItem* item) {
        LOGFONTW f{};
        if (auto t = Face<ISingleLineText>(item)) t->GetLogFont(&f);
        if (auto t = Face<ICalcTime>(item)) t->GetLogFont(&f);
        if (auto t = Face<IWeather>(item)) t->GetLogFont(&f);
        if (auto t = Face<ITemperature>(item)) t->GetFont(&f);
        if (auto t = Face<IHumidity>(item)) t->GetFont(&f);
        if (auto t = Face<ISmoke>(item)) t->GetFont(&f);
        if (auto t = Face<INoise>(item)) t->GetFont(&f);
        if (auto t = Face<IAirPollution>(item)) t->GetFont(&f);
        return FaceName(f);
    };
    // Items that show a live source have no length of their own and are expected to get 5000 ms.
    const auto live = [](IItem* item) { EXPECT_EQ(item->GetDuration(), 5000); };
    const DefaultRow rows[] = {
        {32942, 3, ITEM_SINGLELINETEXT, "IDS_SINGLETXT_SHOW", true,
         [&](IItem* item) {
             auto t = Face<ISingleLineText>(item);
             EXPECT_EQ(t->GetText(), lang("VEZODEDOR4_Project_AddSingleLine"));
             EXPECT_EQ(t->GetIsScrollByTime(), 1);
             EXPECT_EQ(t->GetPlayLenth(), 300000);
         }},
        {32944, 5, ITEM_CLOCK, "IDS_CLOCK_SHOW", false,
         [&](IItem* item) {
             auto c = Face<IClock>(item);
             EXPECT_EQ(QString::fromUtf16(c->GetDigitalClock()->Name), lang("IDS_DEFAULT_FONT"));
             EXPECT_EQ(QString::fromUtf16(c->GetAnalogClock()->Name), lang("IDS_DEFAULT_FONT"));
             EXPECT_EQ(c->GetText(), lang("IDS_FIXEDTXT_SHOW"));
         }},
        {33025, 6, ITEM_CALCTIME, "IDS_CALTIME", false,
         [&](IItem* item) { EXPECT_EQ(Face<ICalcTime>(item)->GetPrefix(), lang("IDS_CALCTIME_DEFAULT")); }},
        {33232, 9, ITEM_WEATHER, "IDS_BROADCAST", false,
         [&](IItem* item) {
             auto w = Face<IWeather>(item);
             const QStringList got = {w->GetTemperaturePrefix(), w->GetWindPrefix(), w->GetAirPrefix(),
                                      w->GetUltraviolet(),       w->GetHumidity(),   w->GetMovementIndex(),
                                      w->GetColdIndex(),         w->GetHeatstroke()};
             // The prefixes are numbered from 2: i = 0 compares the temperature prefix with
             // IDS_WEATHER2 and i = 7 the last one with IDS_WEATHER9. The order of the list above
             // therefore matters.
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(got[i], lang(QStringLiteral("IDS_WEATHER%1").arg(i + 2).toLatin1())) << i;
             EXPECT_TRUE(w->GetRegionName().isEmpty());
             EXPECT_TRUE(w->GetLanguage().isEmpty());
         }},
        {32968, 7, ITEM_TV, "IDS_CAMERA", true, live},
        {33315, 7, ITEM_CAPTURECARD, "IDS_10MoonsVCSeries", true, live},
        {33295, 11, ITEM_TEMPERATURE, "IDS_TEMPERATURE", true,
         [&](IItem* item) {
             EXPECT_EQ(Face<ITemperature>(item)->GetPrevfix(), lang("IDS_TEMPERATUREPREFIX"));
             EXPECT_EQ(Face<ITemperature>(item)->GetSuffix(), lang("IDS_TEMPERATURESUBFIX"));
         }},
        {33296, 11, ITEM_HUMIDITY, "IDS_HUMIDY", true,
         [&](IItem* item) { EXPECT_EQ(Face<IHumidity>(item)->GetPrevfix(), lang("IDS_HUMIDITYPREFIX")); }},
        {33389, 11, ITEM_SMOKE, "IDS_SMOKE", true,
         [&](IItem* item) {
             EXPECT_EQ(Face<ISmoke>(item)->GetPrevfix(), lang("IDS_SMOKE_EXCEEDED"));
             EXPECT_EQ(Face<ISmoke>(item)->GetSuffix(), lang("IDS_SMOKE_NOT_EXCEEDED"));
         }},
        {33298, 11, ITEM_NOISE, "IDS_YAWP", false, {}},
        {33301, 11, ITEM_AIRPOLLUTION, "IDS_AIRQUALITY", false, {}},
        {33349, 12, ITEM_DESKTOPAREA, "IDS_DESKTOPAREA", true, live},
        {33344, 13, ITEM_WEBPAGE, "IDS_WEBPAGE", true, live},
    };
    for (const DefaultRow& row : rows) {
        // Adds the command id to each failure message inside the loop, since all rows share the
        // same assertions.
        SCOPED_TRACE(row.command);
        // Four items already there: a relabel shows the count.
        ComPtr<IRegion> region = AddRegion(m_program.Get(), "R", 0, row.regionType);
        // These kinds refuse a second one in their region, so their region starts empty; the
        // others go from four items to five.
        const bool alone = row.kind == ITEM_CLOCK || row.kind == ITEM_CALCTIME || row.kind == ITEM_WEATHER;
        for (int i = 0; i < (alone ? 0 : 4); ++i) {
            ComPtr<IItem> filler;
            Prj_CreateItem(filler.Put(), ITEM_DESKTOPAREA);
            region->AddItem(filler.Get());
        }
        Rebuild();
        QTreeWidgetItem* regionItem = Select(region.Get());
        // A text that no relabel would produce makes the two outcomes distinguishable: it survives
        // if the command leaves the label alone and is replaced if it does not.
        regionItem->setText(0, QStringLiteral("stale"));
        // The new item is expected at the end, so the old count is also its index.
        const int before = region->GetItemCount();
        ASSERT_TRUE(m_tree.OnCommand(row.command));
        ASSERT_EQ(region->GetItemCount(), before + 1);
        ComPtr<IItem> item;
        region->GetItem(item.Put(), before);
        EXPECT_EQ(item->GetKind(), row.kind);
        EXPECT_EQ(item->GetName(), lang(row.nameKey));
        EXPECT_EQ(m_tree.SelectedNode(), item.Get());
        EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);
        EXPECT_EQ(regionItem->text(0),
                  row.relabels ? CProjectTree::GetRegionLabel(region.Get()) : QStringLiteral("stale"));
        if (row.check) row.check(item.Get());
        // The clock is left out because it keeps a font for each of its two faces, which its own
        // row checks. The other four kinds have none of the interfaces fontOf asks for.
        const bool hasFont = row.kind != ITEM_CLOCK && row.kind != ITEM_TV && row.kind != ITEM_CAPTURECARD &&
                             row.kind != ITEM_DESKTOPAREA && row.kind != ITEM_WEBPAGE;
        if (hasFont) {
            EXPECT_EQ(fontOf(item.Get()), lang("IDS_DEFAULT_FONT"));
        }

        // A second clock, timer or weather report, or a TV input after one,
        // is refused without a word.
        if (alone || row.kind == ITEM_TV) {
            // The selection is now the new item, not the region, and no Select comes in between,
            // so the record has to be emptied by hand.
            sent.clear();
            ASSERT_TRUE(m_tree.OnCommand(row.command));
            EXPECT_EQ(region->GetItemCount(), before + 1);
            EXPECT_TRUE(sent.empty());
        }
    }
    // Looked at once after the loop, so it covers all rows, the refused second commands included.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TreeItems, WeatherServerTypeFollowsTheSystemLocale) {
    // Qt reads the locale once: each case runs in a process of its own.
    const QByteArray expected = qgetenv("LT_EXPECT_SERVER_TYPE");
    if (!expected.isEmpty()) {
        ComPtr<IRegion> region = AddRegion(m_program.Get(), "W", 0, 9);
        Rebuild();
        Select(region.Get());
        ASSERT_TRUE(m_tree.OnCommand(33232));
        ComPtr<IItem> item;
        ASSERT_EQ(region->GetItem(item.Put(), 0), S_OK);
        EXPECT_EQ(Face<IWeather>(item.Get())->GetServerType(), expected.toInt());
        return;
    }
    // A Chinese locale is expected to give server type 0 and an English one type 1.
    for (const auto& [lang, type] : {std::pair("zh_CN.UTF-8", "0"), std::pair("en_US.UTF-8", "1")}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These three take precedence over LANG, so one left over from the machine's environment
        // would hide the locale being tested.
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.remove("LANGUAGE");
        env.insert("LANG", lang);
        env.insert("LT_EXPECT_SERVER_TYPE", type);
        // Lets the child run its widgets without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        // The same test binary is started with a filter naming this very test, so the child's exit
        // code stands for this one check: 0 if it passed, nonzero if not.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=TreeItems.WeatherServerTypeFollowsTheSystemLocale"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << lang << child.readAllStandardOutput().toStdString();
    }
}

TEST_F(TreeItems, ExternalProgram) {
    const QString exe = m_dir.filePath("tool");
    // QFile::copy carries the permissions over, so the copy is still executable.
    ASSERT_TRUE(QFile::copy("/bin/true", exe));
    Add(33245, {exe});
    EXPECT_TRUE(m_prompter.Requests()[0].file.executablesOnly);
    ASSERT_EQ(m_region->GetItemCount(), 1);
    EXPECT_EQ(Face<IExeItem>(ItemAt(0).Get())->GetExePath(), exe);
    EXPECT_EQ(ItemAt(0)->GetName(), u"tool");
    EXPECT_EQ(m_tree.SelectedNode(), ItemAt(0).Get());
    EXPECT_EQ(RegionLabel(), u"News");
    // The selection moves by itself to the new item, so without this the messages of the first run
    // would be counted below.
    sent.clear();
    ASSERT_TRUE(m_tree.OnCommand(33245));  // cancelled
    EXPECT_EQ(m_region->GetItemCount(), 1);
    // Cancelling adds nothing, yet the change message still goes out, and it is the only one.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kMsgProjectChanged);
}

class TreeVideo : public TreeItems {
protected:
    void SetUp() override {
        TreeItems::SetUp();
        m_clip1 = ltsupport::MakeMedia("v1.mkv", "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -c:v mpeg4");
        // Same size and length as the first clip but a coarser quantiser, so the two files differ
        // in content while the same expectations fit both.
        m_clip2 = ltsupport::MakeMedia("v2.mkv", "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -c:v mpeg4 -q:v 9");
        m_audio = ltsupport::AudioOnly();
        ASSERT_FALSE(m_clip1.isEmpty() || m_clip2.isEmpty() || m_audio.isEmpty());
        // Attach takes over the reference the new object starts with, without adding one. The
        // fixture's reference keeps the counters readable after the tree has let go of the engine.
        m_engine.Attach(new CEngine);
        // For 1543, w is the address of an engine pointer to fill. The caller receives a reference
        // of its own, hence the AddRef; any other message gets 0.
        answer = [this](uint32_t m, uintptr_t w) -> intptr_t {
            if (m != 1543) return 0;
            IRenderEngine* engine = m_engine.Get();
            engine->AddRef();
            *reinterpret_cast<IRenderEngine**>(w) = engine;
            return S_OK;
        };
        // What shows while a box is up: the progress window and its title.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            // The boxes are stored here as well, so that tests on the boxes list keep working with
            // this sink.
            boxes.push_back(m);
            auto* progress = m_tree.findChild<COfficConvertProgress*>();
            // An empty string stands for no visible progress window, so this list keeps one entry
            // per box.
            progressAtBox.push_back(progress && progress->isVisible() ? progress->windowTitle() : QString());
            return QMessageBox::Ok;
        });
    }
    ComPtr<CEngine> m_engine;
    QString m_clip1, m_clip2, m_audio;
    QStringList progressAtBox;
};

TEST_F(TreeVideo, ClipsAreProbedUnderTheProgressWindowAndTheEngineStaysStopped) {
    Add(32789, {m_clip1, m_clip2, m_audio});
    ASSERT_EQ(m_region->GetItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ComPtr<IVideo> v = Face<IVideo>(ItemAt(i).Get());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->GetVideoWidth(), 320);
        EXPECT_EQ(v->GetVideoHeight(), 240);
        EXPECT_EQ(v->GetShowX(), 0);
        EXPECT_EQ(v->GetShowY(), 0);
        EXPECT_EQ(v->GetShowWidth(), 320);
        EXPECT_EQ(v->GetShowHeight(), 240);
        EXPECT_EQ(v->GetInOffset(), 0);
        // The clips last 2 s; the tolerance of 80 ms is two frames at 25 frames per second.
        EXPECT_NEAR(v->GetLength(), 2000, 80);
        EXPECT_EQ(v->GetPlayLength(), v->GetLength());
    }
    EXPECT_EQ(ItemAt(1)->GetName(), u"v2.mkv");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].key, u"IDS_VezodedOr4_ProjectTree_NotSupportVideo");
    EXPECT_TRUE(boxes[0].text.startsWith(u"a.wav"));
    EXPECT_EQ(progressAtBox, QStringList{lt::ui::LoadLangString("IDS_VezodedOr4_ProjectTree_AddVideo")});
    // The window must be gone from the tree's children by the time the command returns, not merely
    // hidden.
    EXPECT_EQ(m_tree.findChild<COfficConvertProgress*>(), nullptr);
    // One stop covers the whole batch, and since clips were added the engine is not started again
    // by the command.
    EXPECT_EQ(m_engine->stops, 1);
    EXPECT_EQ(m_engine->plays, 0);
    EXPECT_EQ(m_tree.SelectedNode(), ItemAt(1).Get());
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);
}

TEST_F(TreeVideo, WithNothingAddedAStoppedEngineStartsAgain) {
    Add(32789, {m_audio});
    EXPECT_EQ(m_region->GetItemCount(), 0);
    EXPECT_EQ(progressAtBox, QStringList{QString()});  // one file: no progress window
    EXPECT_EQ(m_engine->stops, 1);
    // The same stop as with good clips, but with nothing added the command puts the engine back to
    // playing.
    EXPECT_EQ(m_engine->plays, 1);
    EXPECT_EQ(Of(kMsgProjectChanged).size(), 1u);

    // An engine that was not playing is left alone.
    m_engine->state = kEngineStopped;
    Add(32789, {m_audio});
    EXPECT_EQ(m_engine->stops, 1);
    EXPECT_EQ(m_engine->plays, 1);
}

TEST_F(TreeVideo, WithoutVideoSupportNothingIsAdded) {
    // The failed support check comes before the engine is touched, so there is neither a stop nor
    // a change message, just the one box.
    videoSupport = E_FAIL;
    Add(32789, {m_clip1});
    EXPECT_EQ(m_region->GetItemCount(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].key, u"VezodedOr4_ProjectTree_NoSupportVMR9");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(m_engine->stops, 0);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace lt::editor
