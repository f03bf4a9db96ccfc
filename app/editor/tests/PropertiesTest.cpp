// The property container and the page base on real project nodes, with test
// pages in the page table's rows and a spy as the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/PageKinds.h"
#include "ltapp/editor/pages/FontSize.h"
#include "ltapp/editor/pages/OfficConvertProgress.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "pages/FirstImgDlg.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"

// fontconfig and libdbus keep what the widgets asked of them for the life of
// the process; that memory is theirs.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its plain name, which is why it has C linkage and default
    // visibility. The string holds one suppression per line, each matched against the modules in a
    // leak's stack.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace lt::editor {
namespace {

using lt::ComPtr;

// Counts what the container does with it; answers container messages 7.
class CTestPage final : public CPropertiesBase {
public:
    CTestPage(int32_t number, QWidget* parent) : CPropertiesBase(number, 1000 + number, parent) {}
    // The base goes first, so Node() already gives the new node when the count rises. A count of 2
    // on one page proves that it was reused, since a page made anew starts from 0.
    void SetNode(IPrjNode* node) override {
        CPropertiesBase::SetNode(node);
        ++setNodes;
    }
    // Logs the message before the base handles it, and the base runs for every message. Its answer
    // is passed on for a region resize alone. The others answer 7, a value the container would not
    // give by itself, so a test can tell the page's answer from the container's 0.
    intptr_t OnContainerMessage(uint32_t message, uintptr_t w, intptr_t l) override {
        messages.push_back(message);
        const intptr_t base = CPropertiesBase::OnContainerMessage(message, w, l);
        return message == kMsgRegionResized ? base : 7;
    }
    int setNodes = 0;
    std::vector<uint32_t> messages;
};

// One message as the main window got it. The name is decoded from the last parameter for
// kMsgNodeChanged only, because other messages do not carry a name there; for them it stays a null
// string.
struct Sent {
    uint32_t message;
    uintptr_t w;
    QString name;
};

// Each test gets a fresh pane, a plain QObject as the main window and a log of what reached it, in
// order of arrival. Five rows of the page table make test pages meanwhile; the other rows keep
// their real makers.
class Properties : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PropertiesTest";
        static char* argv[] = {name, nullptr};
        // QApplication keeps references to argc and argv for as long as it lives, so both are
        // static. The object is made once per process and left in place for later suites.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        MessageBus::SetMainWindow(&m_main);
        MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            sent.push_back({m, w, m == kMsgNodeChanged ? NameOfParam(l) : QString()});
            return 0;
        });
        for (int32_t n : {4, 5, 16, 17, 26})
            m_saved[n] = SetPageMaker(n, [n](QWidget* parent) { return new CTestPage(n, parent); });
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(400, 300);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        // The pane goes first, while the main window and the test makers are still in place, so
        // nothing its pages do on the way out meets a half-restored setup.
        m_pane.reset();
        for (auto& [n, maker] : m_saved) SetPageMaker(n, maker);
        MessageBus::SetMainWindow(nullptr);
    }
    ComPtr<IItem> Item(int32_t kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK) << kind;
        return item;
    }
    intptr_t Select(IPrjNode* node) {
        // The node travels as a bare address. The answer is 0 when a page took the node and
        // kNoPage when the pane was left empty.
        return MessageBus::Send(m_pane.get(), kMsgSelectNode, reinterpret_cast<uintptr_t>(node), 0);
    }
    // Null means either no page or a page that is not a test page. Where the difference matters,
    // the tests ask CurrentPage() directly.
    CTestPage* Current() const { return dynamic_cast<CTestPage*>(m_pane->CurrentPage()); }
    std::vector<Sent> Of(uint32_t message) const {
        std::vector<Sent> out;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(out),
                     [message](const Sent& s) { return s.message == message; });
        return out;
    }

    QObject m_main;
    std::map<int32_t, PageMaker> m_saved;
    std::unique_ptr<CPropertiesContainer> m_pane;
    QTemporaryDir m_dir;
    std::vector<Sent> sent;
};

TEST_F(Properties, PageTable) {
    const SPageRow* rows = PageTable();
    // Page numbers start at 1 and the rows at 0, so page n sits in row n - 1: row 15 below is page
    // 16, the one the database item opens.
    for (int32_t i = 0; i < kPageCount; ++i) EXPECT_EQ(rows[i].number, i + 1);
    EXPECT_EQ(rows[0].dialogId, 149);
    EXPECT_EQ(rows[15].dialogId, 334);
    EXPECT_EQ(rows[25].dialogId, 1571);
}

// One pane is led through a chain of selections, so each step depends on the page the step before
// left behind. QPointer turns null when its widget is deleted, which lets the test see a page go
// without touching freed memory.
TEST_F(Properties, PagesAreKeptSwappedAndCached) {
    ComPtr<IItem> picture = Item(ITEM_PICTURE), gif = Item(ITEM_GIF);
    ASSERT_EQ(Select(picture.Get()), 0);
    QPointer<CTestPage> first = Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->PageNumber(), 5);
    EXPECT_EQ(first->Node(), picture.Get());
    // A child widget counts as visible only once its parent is shown. This fixture does not show
    // the pane, so the second half of the condition holds here.
    EXPECT_TRUE(first->isVisible() || !m_pane->isVisible());
    // The pane is 400 x 300, so the page lies at (5, 10) and measures 390 x 285.
    EXPECT_EQ(first->geometry(), m_pane->rect().adjusted(5, 10, -5, -5));
    ASSERT_EQ(Select(gif.Get()), 0);
    EXPECT_EQ(Current(), first.data());
    // One call for the picture and one for the gif: both kinds use page 5, so the same widget only
    // changes its node.
    EXPECT_EQ(first->setNodes, 2);
    EXPECT_EQ(first->Node(), gif.Get());

    // The database page is made anew every time.
    ComPtr<IItem> db = Item(ITEM_DATABASE);
    ASSERT_EQ(Select(db.Get()), 0);
    EXPECT_FALSE(first);  // the picture page is gone
    QPointer<CTestPage> database = Current();
    // The node is the same as before, yet the old page is deleted. The number check that follows
    // therefore looks at a new widget.
    ASSERT_EQ(Select(db.Get()), 0);
    EXPECT_FALSE(database);
    EXPECT_EQ(Current()->PageNumber(), 16);

    // A video page survives a node without a page (the project), hidden.
    ComPtr<IItem> video = Item(ITEM_VIDEO);
    ComPtr<IProject> project;
    ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
    ASSERT_EQ(Select(video.Get()), 0);
    QPointer<CTestPage> videoPage = Current();
    EXPECT_EQ(Select(project.Get()), kNoPage);
    EXPECT_EQ(m_pane->CurrentPage(), nullptr);
    ASSERT_TRUE(videoPage);
    EXPECT_EQ(m_pane->CachedVideoPage(), videoPage.data());
    EXPECT_TRUE(videoPage->isHidden());
    // Coming back takes the page out of the cache: it is the same widget, the cache is empty
    // again, and the count of 2 stands for the two selections of the video.
    ASSERT_EQ(Select(video.Get()), 0);
    EXPECT_EQ(Current(), videoPage.data());
    EXPECT_EQ(m_pane->CachedVideoPage(), nullptr);
    EXPECT_EQ(videoPage->setNodes, 2);

    // A score board has no page: the pane empties, the old page goes.
    ComPtr<IItem> score = Item(ITEM_SCORE);
    // The picture page was deleted when the database came, so this is a new one. Unlike the video
    // page it is not cached, and the score board below makes it go for good.
    ASSERT_EQ(Select(picture.Get()), 0);
    QPointer<CTestPage> last = Current();
    EXPECT_EQ(Select(score.Get()), kNoPage);
    EXPECT_EQ(m_pane->CurrentPage(), nullptr);
    EXPECT_FALSE(last);
    EXPECT_EQ(Select(nullptr), kNoPage);
}

TEST_F(Properties, ProgramPageShowsTheStartPicture) {
    // The start picture is looked up under this folder, so the variable must be set before the
    // program is selected.
    qputenv("LUMENTIDE_HOME", QFile::encodeName(LT_SHIP_DIR));
    ComPtr<IProgram> program;
    ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
    ASSERT_EQ(Select(program.Get()), 0);
    // Page 1 is not among the replaced rows, so the table makes the real dialog here.
    auto* page = dynamic_cast<CFirstImgDlg*>(m_pane->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageNumber(), 1);
    // This page gets four pixels more margin on each side than the test pages: 382 x 277 at (9,
    // 14) in the 400 x 300 pane.
    EXPECT_EQ(page->geometry(), m_pane->rect().adjusted(9, 14, -9, -9));
    EXPECT_TRUE(page->PictureFile().endsWith(u"Language/main_english.bmp"))
        << page->PictureFile().toStdString();
    page->resize(120, 80);
    const QImage shown = page->grab().toImage();
    qunsetenv("LUMENTIDE_HOME");
    // The picture is drawn over the whole page.
    std::set<QRgb> colours;
    // Every seventh pixel both ways gives 18 x 12 samples on a 120 x 80 image. More than four
    // colours among them cannot come from a plain background.
    for (int x = 0; x < shown.width(); x += 7)
        for (int y = 0; y < shown.height(); y += 7) colours.insert(shown.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
}

// The test page returns the base's answer for a resize, so the commits counted here are the base's
// work. Of the four kinds only the picture is committed again when its region changes size.
TEST_F(Properties, RegionChangesCommitItemsOfFixedSize) {
    struct Case {
        int32_t kind;
        bool commits;
    } cases[] = {{ITEM_PICTURE, true}, {ITEM_VIDEO, false}, {ITEM_TV, false}, {ITEM_CAPTURECARD, false}};
    for (const Case& c : cases) {
        ComPtr<IItem> item = Item(c.kind);
        ASSERT_EQ(Select(item.Get()), 0) << c.kind;
        // Drops whatever the selection sent, so that only the resize is counted.
        sent.clear();
        EXPECT_EQ(MessageBus::Send(m_pane.get(), kMsgRegionResized, 0, 0), 0);
        const auto commits = Of(kMsgNodeChanged);
        ASSERT_EQ(commits.size(), c.commits ? 1u : 0u) << c.kind;
        if (c.commits) {
            EXPECT_EQ(commits[0].w, reinterpret_cast<uintptr_t>(item.Get()));
            EXPECT_TRUE(commits[0].name.isNull());
        }
    }
    // The other messages reach the page, and answer 0 without one.
    for (uint32_t m : {kMsgRegionDragEnd, kMsgNodeRenamed, kMsgAfterSelect})
        EXPECT_EQ(MessageBus::Send(m_pane.get(), m, 0, 0), 7) << m;
    // The first entry comes from the last turn of the loop above, whose page is still current.
    // Exactly one resize also shows that the capture card did not take over the TV's page, and
    // that selecting logs none of these messages.
    EXPECT_EQ(Current()->messages, (std::vector<uint32_t>{kMsgRegionResized, kMsgRegionDragEnd,
                                                          kMsgNodeRenamed, kMsgAfterSelect}));
    ComPtr<IItem> score = Item(ITEM_SCORE);
    Select(score.Get());
    for (uint32_t m : {kMsgRegionResized, kMsgRegionDragEnd, kMsgNodeRenamed, kMsgAfterSelect})
        EXPECT_EQ(MessageBus::Send(m_pane.get(), m, 0, 0), 0) << m;
}

TEST_F(Properties, BaseMessagesAndNoMainWindow) {
    ComPtr<IItem> item = Item(ITEM_PICTURE);
    // No container is involved: the page has no parent, and its messages go straight to the main
    // window.
    CTestPage page(5, nullptr);
    page.SetNode(item.Get());
    page.CommitChange(QStringLiteral("BgColor"));
    page.NotifyProjectChanged();
    page.OpenContentEditor();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].message, kMsgNodeChanged);
    EXPECT_EQ(sent[0].name, u"BgColor");
    EXPECT_EQ(sent[1].message, kMsgProjectChanged);
    EXPECT_EQ(sent[2].message, kMsgOpenSource);
    EXPECT_EQ(sent[2].w, reinterpret_cast<uintptr_t>(item.Get()));
    // The listener on m_main is still registered, but the page can no longer find a main window to
    // send to. Both calls must still succeed, and the log must stay at three.
    MessageBus::SetMainWindow(nullptr);
    EXPECT_EQ(page.Commit(), S_OK);
    EXPECT_EQ(page.OpenContentEditor(), S_OK);
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(Properties, FontSizes) {
    // Point sizes are in tenths: 16 pixels * 720 / 96 dpi = 120, which is 12 points. The sign of
    // the height makes no difference, and the way back gives a positive height.
    EXPECT_EQ(FontHeightToPointSize(16, 96.0), 120);
    EXPECT_EQ(FontHeightToPointSize(-16, 96.0), 120);
    EXPECT_EQ(PointSizeToFontHeight(120, 96.0), 16);
    EXPECT_EQ(FontHeightToPointSize(-13, 96.0), 98);  // 97.5 rounds away from zero
    // 90 tenths of a point * 120 dpi / 720 = 15 pixels.
    EXPECT_EQ(PointSizeToFontHeight(90, 120.0), 15);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // Without a dpi the functions take the primary screen's. Comparing with a call that names it
    // keeps the test independent of the machine's screen.
    EXPECT_EQ(FontHeightToPointSize(-20), FontHeightToPointSize(-20, dpi));
    EXPECT_EQ(PointSizeToFontHeight(FontHeightToPointSize(-20)),
              PointSizeToFontHeight(FontHeightToPointSize(-20, dpi), dpi));
}

TEST_F(Properties, ProgressBar) {
    COfficConvertProgress progress;
    EXPECT_EQ(progress.Bar()->maximum(), 1000);
    EXPECT_EQ(progress.Bar()->value(), 0);
    progress.Begin();
    EXPECT_TRUE(progress.isVisible());
    // One unit of the first argument is 100 steps of the bar, so 5.0 gives 500 and 2.345 gives
    // 234.5, shown as 235.
    progress.Progress(5.0f, 3);
    EXPECT_EQ(progress.Bar()->value(), 500);
    progress.Progress(2.345f, 0);
    EXPECT_EQ(progress.Bar()->value(), 235);
    // The bar is filled at the end even when the status is a failure.
    progress.End(E_FAIL);
    EXPECT_EQ(progress.Bar()->value(), 1000);
}

// Records the bar's values as the generator reports.
class CBarSpy : public QObject {
public:
    // The value is read when the bar is about to be painted, so the list holds what reached the
    // screen. Repaints can repeat a value. Returning false lets the bar paint as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* bar = qobject_cast<QProgressBar*>(watched); bar && event->type() == QEvent::Paint)
            values.push_back(bar->value());
        return false;
    }
    std::vector<int> values;
};

TEST_F(Properties, GeneratedPicturesUnderTheProgressWindow) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    const char16_t face[] = u"DejaVu Sans Mono";
    // The array's end lies behind its terminating zero, so the terminator is copied too.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    ComPtr<IItem> item = Item(ITEM_SINGLELINETEXT);
    ComPtr<ISingleLineText> text = item.As<ISingleLineText>();
    text->SetIsScroll(0);
    text->SetText(QString(30, u'W'));
    text->SetLogFont(lf);
    text->SetTextColor(0xFFFFFFFFu);
    // Ten characters fit a page, eleven do not: three pages.
    const int width = GdiTextExtent(LogFontToQFont(lf), QString(10, u'W'), 0).width() + 1;
    CTestPage page(13, nullptr);
    page.SetNode(item.Get());
    CBarSpy spy;
    // The progress window is created inside GenerateMultiPictures, so the spy cannot be attached
    // beforehand. Installed on the application, this filter sees widgets appear and hooks the bars
    // it finds below them. Hooking a bar again does not double its records, because Qt moves an
    // installed filter instead of adding it twice.
    struct Watch : QObject {
        CBarSpy* spy;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::ChildPolished || e->type() == QEvent::Show)
                for (QProgressBar* bar : o->findChildren<QProgressBar*>()) bar->installEventFilter(spy);
            return false;
        }
    } watch;
    watch.spy = &spy;
    qApp->installEventFilter(&watch);
    EXPECT_EQ(page.GenerateMultiPictures(item.Get(), width, 40, m_dir.path()), S_OK);
    qApp->removeEventFilter(&watch);
    ComPtr<IMultiPic> pictures;
    ASSERT_EQ(item->GetMultiPic(pictures.Put()), S_OK);
    EXPECT_EQ(pictures->GetPicCount(), 3);
    ASSERT_FALSE(spy.values.empty());  // the window showed
    // The full bar was painted before the window closed, not merely set.
    EXPECT_EQ(spy.values.back(), 1000);

    // Multi-line text reports each page on the bar's scale.
    ComPtr<IItem> lines = Item(ITEM_MULTILINETEXT);
    ComPtr<IMultiLineText> multi = lines.As<IMultiLineText>();
    multi->SetSourceType(2);
    multi->SetIsScroll(0);
    QStringList paragraphs;
    // Twelve lines at a font height of 20 pixels cannot share one page 60 pixels high, so there is
    // more than one step to report.
    for (int i = 0; i < 12; ++i) paragraphs << QStringLiteral("Line %1").arg(i);
    multi->SetText(paragraphs.join(u'\n'));
    multi->SetLogFont(lf);
    spy.values.clear();
    qApp->installEventFilter(&watch);
    EXPECT_EQ(page.GenerateMultiPictures(lines.Get(), 200, 60, m_dir.path()), S_OK);
    qApp->removeEventFilter(&watch);
    ComPtr<IMultiPic> linePictures;
    ASSERT_EQ(lines->GetMultiPic(linePictures.Put()), S_OK);
    const int32_t count = linePictures->GetPicCount();
    ASSERT_GT(count, 1);
    // Sorted values mean that the bar does not run backwards between pages.
    EXPECT_TRUE(std::is_sorted(spy.values.begin(), spy.values.end()));
    // Each page is an equal share of 1000. With six pages the first step would be 1000 / 6 =
    // 166.7, painted as 167.
    EXPECT_NE(std::find(spy.values.begin(), spy.values.end(), int(std::lround(1000.0 / count))),
              spy.values.end())
        << count << " " << ::testing::PrintToString(spy.values);

    // Without a generator the status comes back as it is.
    ComPtr<IItem> picture = Item(ITEM_PICTURE);
    // The direct call with no progress receiver gives the status to compare with, so the test need
    // not name it.
    EXPECT_EQ(page.GenerateMultiPictures(picture.Get(), width, 40, m_dir.path()),
              DoMultiPicGen(picture.Get(), width, 40, m_dir.path(), nullptr));
    EXPECT_EQ(page.GenerateMultiPictures(nullptr, width, 40, m_dir.path()), lt::E_PARAM);
}

}  // namespace
}  // namespace lt::editor
