// External program items: the test X client started by the item, its windows
// found, embedded into a host inside a plain top-level window standing in for
// the output window, and closed.
#include <signal.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "ExeItemPaint.h"
#include "itempaint/ItemPaint.h"
// Last: Xlib's macros.
#include <X11/Xatom.h>
#include "XTestSupport.h"

using namespace lt::testing;

namespace {

// Opaque ARGB values, the form in which screen pixels are compared below.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
// Clear of the desktop-area tests' windows (x from 1400) and of the web
// tests' windows (x below 640), which may run at the same time.
constexpr int kOutX = 700, kOutY = 100;

// Fixture for the program tests. m_exe holds the settings interface of the item last made by Exe,
// so a test can change cuts or title on it before or after Start. A second call of Exe moves m_exe
// on to the new item.
class ExeItem : public LiveSource {
protected:
    void SetUp() override {
        LiveSource::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be looked at
        // here before a window is made.
        if (IsSkipped()) return;
        m_output = std::make_unique<CPaintWindow>(kOutX, kOutY, 680, 530);
        m_output->Fill(kBlue);
        SetExeItemOutputWindow(m_output->Id());
    }
    void TearDown() override {
        LiveSource::TearDown();
        // The output window is unregistered before it is destroyed, so the item code is not left
        // with the id of a window that is gone.
        SetExeItemOutputWindow(0);
        m_output.reset();
    }
    ComPtr<IItem> Exe(const QString& path, const QString& param = QString()) {
        ComPtr<IItem> item = Item(ITEM_EXE);
        item->QueryInterface(IID_IExeItem, m_exe.PutVoid());
        m_exe->SetExePath(path);
        m_exe->SetExeParam(param);
        return item;
    }
    ComPtr<CExeItemPaint> Start(const SClientEnv& env, IItem* item, QRect rect = QRect(20, 30, 640, 480),
                                HRESULT expected = S_OK) {
        // Creating the renderer starts the client and looks for its windows, so the environment
        // has to be in place before Make. When a failure is expected, the search test still
        // queries and closes the renderer it gets back.
        env.Apply();
        return Make<CExeItemPaint>(item, rect, expected);
    }
    // Returns the process id a window carries in its _NET_WM_PID property, or -1 if it cannot be
    // read.
    int64_t PidOf(lt::xwin::WindowId w) {
        Display* d = m_output->Dpy();
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        int64_t pid = -1;
        // Xlib hands 32-bit property items back as unsigned long, which is 64 bits wide on LP64
        // systems, hence the cast through that type and not uint32_t.
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                               &format, &n, &after, &data) == Success &&
            data && n == 1)
            pid = int64_t(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    std::unique_ptr<CPaintWindow> m_output;
    ComPtr<IExeItem> m_exe;
    lt::xwin::Windows m_x;
};

// The client holds its window back for the given time. With 2000 it is found after at least three
// pauses; with 4000 four pauses pass and creation ends in E_NOPROGRAMWINDOW. The 50 ms taken off
// each bound allow for timer inaccuracy.
TEST_F(ExeItem, WindowsAreSoughtFourTimes) {
    struct {
        const char* delay;
        HRESULT expected;
    } const cases[] = {{"2000", S_OK}, {"4000", lt::E_NOPROGRAMWINDOW}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        SClientEnv env;
        env.delayMs = c.delay;
        const auto t0 = Clock::now();
        auto r = Start(env, Exe(QStringLiteral(LT_XCLIENT_PATH)).Get(), QRect(20, 30, 640, 480), c.expected);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        if (c.expected == S_OK) {
            EXPECT_GE(ms, 3 * CExeItemPaint::kSearchPauseMs - 50) << "found before the third search";
            EXPECT_NE(r->ChosenWindow(), 0u);
        } else {
            EXPECT_GE(ms, 4 * CExeItemPaint::kSearchPauseMs - 50);
            EXPECT_EQ(r->ChosenWindow(), 0u);
        }
        r->Close();
    }
}

TEST_F(ExeItem, ChoosesTheTitledWindowElseTheFirst) {
    // Mapped in this order, so "Other" is on top and first in the list.
    struct {
        const char* wanted;
        // An empty title and one that matches nothing both fall back to the first listed window.
        // "main" finds "Main", so case is ignored. "Foo IME" exists but is not listed, so asking
        // for it falls back as well.
        const char* chosen;
    } const cases[] = {{"", "Other"}, {"main", "Main"}, {"nothing like it", "Other"}, {"Foo IME", "Other"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        SClientEnv env;
        env.count = "3";
        env.titles = "Foo IME|Main|Other";
        ComPtr<IItem> item = Exe(QStringLiteral(LT_XCLIENT_PATH));
        m_exe->SetSelWndTitle(QString::fromUtf8(c.wanted));
        auto r = Start(env, item.Get());
        ASSERT_EQ(r->WindowList().size(), 2u) << "the IME window is never listed";
        EXPECT_EQ(r->WindowList()[0].title, QStringLiteral("Other"));
        EXPECT_EQ(r->WindowList()[1].title, QStringLiteral("Main"));
        QString chosen;
        for (const auto& w : r->WindowList())
            if (w.id == r->ChosenWindow()) chosen = w.title;
        EXPECT_EQ(chosen, QString::fromUtf8(c.chosen));
        // Embedding reparents the program's window, so its X parent must be the renderer's host.
        lt::xwin::WindowId parent = 0;
        ASSERT_TRUE(m_x.Open() >= 0 &&
                    m_x.Geometry(r->ChosenWindow(), nullptr, nullptr, nullptr, nullptr, &parent));
        EXPECT_EQ(parent, r->HostWindow());
        r->Close();
    }
}

TEST_F(ExeItem, CutsAndResizePlaceTheWindow) {
    ASSERT_GE(m_x.Open(), 0);
    SClientEnv env;
    env.colour = "0x00FF00";
    ComPtr<IItem> item = Exe(QStringLiteral(LT_XCLIENT_PATH));
    m_exe->SetLeftCut(8);
    m_exe->SetTopCut(30);
    m_exe->SetRightCut(5);
    m_exe->SetBottomCut(7);
    ComPtr<IRegion> region;
    ASSERT_EQ(Prj_CreateRegion(region.Put()), S_OK);
    region->SetRect(20, 30, 640, 480);
    region->AddItem(item.Get());
    auto r = Start(env, item.Get());
    ASSERT_NE(r->ChosenWindow(), 0u);
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(m_x.Geometry(r->ChosenWindow(), &x, &y, &w, &h, nullptr));
    // The cuts push the window's edges outside the host, which clips them: the origin is minus the
    // left and top cut, the width 640 + 8 + 5 = 653 and the height 480 + 30 + 7 = 517.
    EXPECT_EQ(QRect(x, y, w, h), QRect(-8, -30, 648 + 5, 510 + 7));
    ASSERT_TRUE(m_x.Geometry(r->HostWindow(), &x, &y, &w, &h, nullptr));
    EXPECT_EQ(QRect(x, y, w, h), QRect(20, 30, 640, 480));

    // Shown by Play: the program's colour inside the item, the output
    // window's around it.
    ASSERT_EQ(r->Play(), S_OK);
    // The item's first pixel is (20, 30) and its last (20 + 640 - 1, 30 + 480 - 1) = (659, 509),
    // so 19 and 660 lie just outside.
    EXPECT_TRUE(WaitForScreen(kOutX + 20, kOutY + 30, kGreen));
    EXPECT_TRUE(WaitForScreen(kOutX + 659, kOutY + 509, kGreen));
    EXPECT_EQ(ScreenPixel(kOutX + 19, kOutY + 30), kBlue);
    EXPECT_EQ(ScreenPixel(kOutX + 660, kOutY + 300), kBlue);

    // The region moves and gains a border; a cut changes.
    region->SetRect(50, 60, 320, 240);
    region->SetBorderWidth(2);
    ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"resized"), S_OK);
    ASSERT_TRUE(m_x.Geometry(r->HostWindow(), &x, &y, &w, &h, nullptr));
    // The border takes 2 pixels from each side: 50 + 2, 60 + 2, 320 - 4 and 240 - 4.
    EXPECT_EQ(QRect(x, y, w, h), QRect(52, 62, 316, 236));
    ASSERT_TRUE(m_x.Geometry(r->ChosenWindow(), &x, &y, &w, &h, nullptr));
    EXPECT_EQ(QRect(x, y, w, h), QRect(-8, -30, 316 + 13, 236 + 37));
    EXPECT_TRUE(WaitForScreen(kOutX + 52, kOutY + 62, kGreen));
    EXPECT_TRUE(WaitForScreen(kOutX + 600, kOutY + 400, kBlue));
    m_exe->SetLeftCut(0);
    ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"LeftCut"), S_OK);
    ASSERT_TRUE(m_x.Geometry(r->ChosenWindow(), &x, &y, &w, &h, nullptr));
    EXPECT_EQ(QRect(x, y, w, h), QRect(0, -30, 316 + 5, 236 + 37));

    // Stop hides the host again.
    ASSERT_EQ(r->Stop(), S_OK);
    // (100, 100) lies inside the host, which spans x 52 to 367 and y 62 to 297, so blue here means
    // it is no longer shown.
    EXPECT_TRUE(WaitForScreen(kOutX + 100, kOutY + 100, kBlue));
    r->Close();
}

TEST_F(ExeItem, WindowHandlesAreTheFirstEight) {
    SClientEnv env;
    env.count = "10";
    env.geometry = "20x20+1100+50";
    ComPtr<IItem> item = Exe(QStringLiteral(LT_XCLIENT_PATH));
    auto r = Start(env, item.Get());
    ASSERT_EQ(r->WindowList().size(), 10u);
    uint32_t handles[10] = {};
    // The name is accepted in capitals too. The buffer has two zeroed slots more than can be
    // filled, so handles[8] staying 0 shows that the ninth window is not written.
    EXPECT_EQ(r->GetRuntimeValue(item.Get(), u"WINDOWHANDLES", handles, 0), S_OK);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(handles[i], uint32_t(r->WindowList()[size_t(i)].id)) << i;
    EXPECT_EQ(handles[8], 0u);
    EXPECT_EQ(r->GetRuntimeValue(item.Get(), u"somethingElse", handles, 0), S_FALSE);
    ComPtr<IItem> other = Item(ITEM_EXE);
    EXPECT_EQ(r->GetRuntimeValue(other.Get(), u"windowHandles", handles, 0), S_FALSE);

    // Reselection by title looks only at the windows found.
    m_exe->SetSelWndTitle(QStringLiteral("client 4"));
    EXPECT_EQ(r->OnPropertyChanged(item.Get(), u"SelWndTitle"), S_OK);
    EXPECT_EQ(r->ChosenWindow(), r->WindowList()[6].id);  // top first: 10, 9, ... 4
    m_exe->SetSelWndTitle(QStringLiteral("Client 11"));
    // Without a match reselection reports an error and keeps the window already chosen, unlike
    // creation, which falls back to the first one.
    EXPECT_EQ(r->OnPropertyChanged(item.Get(), u"SelWndTitle"), lt::E_NOPROGRAMWINDOW);
    EXPECT_EQ(r->ChosenWindow(), r->WindowList()[6].id);
    r->Close();
}

TEST_F(ExeItem, CloseEndsTheProgramWithinItsBound) {
    struct {
        const char* ignore;
        // A client that obeys the close request must be gone within 900 ms. One that ignores it
        // gets the whole kExitWaitMs before it is ended, so Close takes at least that long.
        int minMs, maxMs;
    } const cases[] = {{"", 0, 900}, {"1", CExeItemPaint::kExitWaitMs, CExeItemPaint::kExitWaitMs + 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ignore);
        SClientEnv env;
        env.ignoreClose = c.ignore;
        auto r = Start(env, Exe(QStringLiteral(LT_XCLIENT_PATH)).Get());
        // Read while the window still exists. The id is for kill with signal 0, which sends
        // nothing but still finds a zombie, so its failure shows that the process was waited for
        // as well.
        const int64_t pid = PidOf(r->ChosenWindow());
        ASSERT_GT(pid, 0);
        const auto t0 = Clock::now();
        EXPECT_EQ(r->Close(), S_OK);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        // Ended and reaped: the id names no process any more.
        EXPECT_EQ(kill(pid_t(pid), 0), -1);
        EXPECT_EQ(r->HostWindow(), 0u);
    }
}

TEST_F(ExeItem, ProgramPathAndItsOneArgument) {
    Make<CExeItemPaint>(Item(ITEM_PICTURE).Get(), QRect(0, 0, 8, 8), lt::E_PARAM);
    Start(SClientEnv{}, Exe(QStringLiteral("   ")).Get(), QRect(20, 30, 64, 48), lt::E_EMPTYPROGRAMPATH);

    // A program that cannot start: no error, nothing embedded.
    auto none = Start(SClientEnv{}, Exe(QStringLiteral("/nonexistent/program")).Get());
    EXPECT_EQ(none->ChosenWindow(), 0u);
    EXPECT_TRUE(none->WindowList().empty());
    none->Close();

    // Quotes and separators reach the program as one argument; no shell runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = QDir::currentPath();
    // A shell would run the part after the semicolon and leave a file named x in the current
    // directory, which is why that directory is moved to a temporary one.
    QDir::setCurrent(dir.path());
    SClientEnv env;
    env.argFile = (dir.path() + QStringLiteral("/args")).toUtf8();
    const QString param = QStringLiteral(R"(a "b"; touch x)");
    auto r = Start(
        env, Exe(QStringLiteral(LT_XCLIENT_PATH), QStringLiteral("  ") + param + QStringLiteral(" ")).Get());
    EXPECT_NE(r->ChosenWindow(), 0u);
    r->Close();
    QFile args(dir.path() + QStringLiteral("/args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The blanks around the parameter were trimmed, while its quotes, semicolon and inner blanks
    // arrived unchanged.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), param + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/x")));
    EXPECT_FALSE(QFile::exists(old + QStringLiteral("/x")));
    QDir::setCurrent(old);

    // The factory makes it for its kind.
    ComPtr<IItemPaint> paint;
    // E_EMPTYPROGRAMPATH rather than E_NOIMPLEMENT shows that the program renderer was reached,
    // without starting any program.
    EXPECT_EQ(CreateItemPaint(paint.Put(), Exe(QString()).Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0,
                              1, QString(), 0, nullptr),
              lt::E_EMPTYPROGRAMPATH);
}

}  // namespace
