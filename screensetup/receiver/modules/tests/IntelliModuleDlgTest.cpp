// The intelligent-module dialog over the real engine on a veth pair: the
// fake chain answers detection, parameter reads, module states and module
// flash; the test host and the scripted prompter answer the library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "IntelliModuleDlg.h"
#include "LibraryState.h"
#include "LinkDown.h"
#include "Openers.h"
#include "Zk4ScreenSetup.h"
#include "lt/endian.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::screensetup;
using Bytes = std::vector<uint8_t>;

// Drives the dialog by its handlers, its edit fields and clicks on its map, then checks the card
// list in memory, the texts shown, and the frames and module flash at the fake end of the link.
// The fixture starts each test from the same small wall: a 16 x 2 screen, a running engine, short
// texts and two cards. A test that wants cards stores the parameters first, since opening the
// dialog starts the detection that reads them. Work begun by a handler may still be running when
// the handler returns, so tests wait for idle before they look at its results.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Makes the one QApplication of the process on first use and never deletes it. The arguments are
// static because QApplication keeps a reference to argc and needs argv for as long as it lives. A
// set QT_QPA_PLATFORM wins over offscreen.
void App() {
    static int argc = 1;
    static char name[] = "screensetup_modules_dlg_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The real progress dialog, with a log of the info texts it was given.
class CLoggedProgress final : public IProgressDlg {
public:
    CLoggedProgress(IProgressDlg* inner, std::mutex& lock, QStringList& log)
        : m_inner(inner), m_lock(lock), m_log(log) {}
    IProgressDlg* Inner() const { return m_inner; }
    HRESULT Begin() override { return m_inner->Begin(); }
    HRESULT Progress(float f, int32_t kind) override { return m_inner->Progress(f, kind); }
    HRESULT End(HRESULT r) override { return m_inner->End(r); }
    HRESULT SetTitle(const QString& t) override {
        // The prefix keeps titles apart from info texts, which share one log in the order they
        // came.
        Note(QStringLiteral("title: ") + t);
        return m_inner->SetTitle(t);
    }
    HRESULT SetInfoText(const QString& t) override {
        Note(t);
        return m_inner->SetInfoText(t);
    }
    HRESULT CenterWindow(QWidget* w) override { return m_inner->CenterWindow(w); }
    HRESULT SetWatchMask(int32_t m) override { return m_inner->SetWatchMask(m); }

private:
    void Note(const QString& t) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_log << t;
    }
    IProgressDlg* m_inner;
    std::mutex& m_lock;
    QStringList& m_log;
};

class IntelliModuleDlgTest : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or failed assertion in the base leaves only the base's SetUp, so it has to be
        // asked for here before the engine is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        App();
        // The engine starts only with a screen to send.
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        // Scales the library's pauses to nothing; tests that need time between two packets raise
        // it again.
        SetWaitPercent(0);
        // The tests compare whole texts, so each key gets a short one of its own. Cards and
        // modules are counted from 1 in them: card 0, module 1 reads "no block 1 2".
        const QString language = m_host.Folder() + QStringLiteral("/lang.ini");
        QFile f(language);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[String]\n"
            "ScreenSetup_IDD391_Title=Modules\n"
            "IDS_DETECT_RCVCARD=card %d\n"
            "IDS_DETECT_MOUDLE=modules of card %d\n"
            "IDS_READMOUDLE_SUC=done %d\n"
            "IDS_READMOUDLE_FAILED=read failed %d %d\n"
            "IDS_READMOUDLE_INVALIDDATA=no block %d %d\n"
            "IDS_READ_SUC=read\n"
            "IDS_WRITE_SUC=written\n"
            "IDS_WRITE_FAILED=write failed\n"
            "IDS_READING_MOUDLE=reading\n"
            "IDS_WRITING_MOUDLEINFO=writing\n"
            "ScreenSetup_CRcvSettingDlg_ReadParaFileFail=no parameters\n"
            "ScreenSetup_CRcvSettingDlg_LoadParaFileFail=bad parameters\n"
            "SCREENSETUP_COMMEN_OPENPARA_ERROR=cannot open\n");
        f.close();
        m_host.SetLanguageFile(language);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);

        // Two cards side by side under 64 x 32 modules, line direction 1.
        m_flash.SetKinds({4, 4});
        m_flash.SetArea(0, 0, 0, 128, 64);
        m_flash.SetArea(1, 128, 0, 128, 64);
        // A 128 x 64 card thus holds 128 / 64 = 2 columns and 64 / 32 = 2 rows, four modules in
        // row order: 0 and 1 above 2 and 3. These settings stay in m_param until StoreParam puts
        // them on the card.
        m_param.GetParamGeneral()->SetModuleInfo(SModuleInfo{64, 32});
        m_param.GetParamGeneral()->SetRealMoudleHeight(32);
        m_param.GetParamGeneral()->SetRealMoudleWidth(64);
        m_param.GetParamGeneral()->SetLineDir(1);
        m_param.GetParamGeneral()->SetSplitMethod(0);
    }
    // Ends the dialog while the link, the engine and the host it works with still exist. The wait
    // percentage belongs to the library and outlives the fixture, so it goes back to 100.
    void TearDown() override {
        m_dlg.reset();
        SetWaitPercent(100);
        m_flash.SetModuleWriteHook(nullptr);
        CardLinkTest::TearDown();
    }
    // Puts m_param as it stands now into the flash of card 0. It has to run before Open, and later
    // changes to m_param do not reach the card. The length is asked with the same 255 as the save,
    // so that the buffer fits.
    void StoreParam() {
        Bytes image(size_t(m_param.GetFileLength(255)));
        ASSERT_EQ(m_param.SaveToBuffer(image.data(), uint32_t(image.size()), 255), S_OK);
        m_flash.StoreImage(0, image);
    }
    // Opens the dialog and waits for its detection.
    void Open() {
        // The opener hands out nothing but CLoggedProgress objects, which makes the static_cast in
        // the closer valid. The closer destroys only the inner dialog; the wrapper stays in
        // m_progress to the end of the test.
        m_dlg = std::make_unique<CIntelliModuleDlg>(
            0, nullptr, CIntelliModuleDlg::ProgressOpen([this]() -> IProgressDlg* {
                IProgressDlg* inner = nullptr;
                if (LT_FAILED(CreateProcessDlg(&inner, nullptr))) return nullptr;
                m_progress.push_back(std::make_unique<CLoggedProgress>(inner, m_lock, m_log));
                return m_progress.back().get();
            }),
            [](IProgressDlg* dlg) { DestroyProcessDlg(static_cast<CLoggedProgress*>(dlg)->Inner()); });
        m_dlg->resize(900, 600);
        m_dlg->show();
        WaitIdle();
    }
    void WaitIdle(int ms = 30000) {
        ASSERT_TRUE(lt::test::WaitFor([&] { return !m_dlg->IsBusy(); }, ms));
    }
    QStringList Log() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_log;
    }
    void ClearLog() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_log.clear();
    }
    // Clicks the map at a point of the screen (map coordinates).
    void ClickAt(int x, int y) {
        CIntelliModuleInfoWnd* map = m_dlg->Map();
        // Rendering at the present size comes before the scale is read. The scale turns screen
        // pixels into widget ones: at 0.5, (150, 40) is pressed at (75, 20).
        map->Render(map->size());
        const QPointF at(x * map->Scale(), y * map->Scale());
        QMouseEvent press(QEvent::MouseButtonPress, at, map->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(map, &press);
    }
    // The module commands seen by the fake card with one sub-command in byte 17, such as 0xED for
    // an erase and 0x85 for a page. Shorter frames are passed over before that byte is read.
    std::vector<Bytes> ModuleCommands(uint8_t sub) {
        std::vector<Bytes> out;
        for (const auto& f : m_card.FramesOfType(0x0E))
            if (f.bytes.size() > 24 && f.bytes[17] == sub) out.push_back(f.bytes);
        return out;
    }
    // A presence map with the given group/position bits set.
    static Bytes Presence(std::initializer_list<std::pair<int, int>> present) {
        Bytes map(256, 0);
        // Bit group * 64 + position, lowest bit of a byte first: {0, 1} is bit 1 and sets 0x02 in
        // byte 0; {1, 0} is bit 64 and sets 0x01 in byte 8.
        for (auto [g, p] : present) map[size_t((g * 64 + p) / 8)] |= uint8_t(1 << ((g * 64 + p) % 8));
        return map;
    }

    lt::test::CFakeCardFlash m_flash{m_card};
    lt::test::CScreenSetupHost m_host;
    lt::test::CScriptedPrompter m_prompter;
    CHWParamReceiver m_param;
    std::mutex m_lock;
    QStringList m_log;
    std::vector<std::unique_ptr<CLoggedProgress>> m_progress;
    std::unique_ptr<CIntelliModuleDlg> m_dlg;
};

TEST_F(IntelliModuleDlgTest, OpeningDetectsTheCardsAndLaysOutTheirModules) {
    StoreParam();
    Open();
    EXPECT_EQ(m_dlg->windowTitle(), "Modules");
    // The number after done is one more than the cards kept: 3 for the two here, 2 in the test
    // where one card is left.
    EXPECT_EQ(Log(), (QStringList{"card 1", "card 2", "done 3"}));
    const CardList& cards = m_dlg->Cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1]->x, 128);
    EXPECT_EQ(cards[1]->width, 128);
    EXPECT_EQ(cards[1]->height, 64);
    ASSERT_EQ(cards[1]->modules.size(), 4u);
    // Line direction 1, split 0: group the row, position the column.
    const MoudleInfo& m = cards[1]->modules[3];
    EXPECT_EQ(m.group, 1);
    EXPECT_EQ(m.position, 1);
    // Module 3 is row 1, column 1: x = 128 + 64, y = 0 + 32.
    EXPECT_EQ(m.x, 192);
    EXPECT_EQ(m.y, 32);
    EXPECT_TRUE(m_prompter.Messages().isEmpty());
    EXPECT_EQ(m_dlg->Param().IsModified(), 1);
}

TEST_F(IntelliModuleDlgTest, NoParametersOnCardZeroLeavesTheMapEmpty) {
    Open();
    EXPECT_EQ(m_prompter.Messages(), QStringList{"no parameters"});
    EXPECT_TRUE(m_dlg->Cards().empty());
}

// The third card has a good area, yet is neither asked nor listed: a bad corner stops the search
// instead of being skipped. The second card is still in the log, although it is not in the list.
TEST_F(IntelliModuleDlgTest, AnAreaEndingBeforeItsCornerEndsTheDetection) {
    m_flash.SetKinds({4, 4, 4});
    m_flash.SetArea(0, 0, 0, 128, 64);
    m_flash.SetArea(1, 128, 0, -64, 64);  // right edge 64, below x
    m_flash.SetArea(2, 256, 0, 128, 64);
    StoreParam();
    Open();
    ASSERT_EQ(m_dlg->Cards().size(), 1u);
    EXPECT_EQ(m_dlg->Cards()[0]->modules.size(), 4u);
    EXPECT_EQ(Log(), (QStringList{"card 1", "card 2", "done 2"}));
}

TEST_F(IntelliModuleDlgTest, ModuleDetectionTakesEachCardsPresenceMap) {
    StoreParam();
    Open();
    // With the row as group and the column as position, {0, 1} is module 1 and {1, 0} module 2.
    m_flash.SetModuleState(0, Presence({{0, 1}, {1, 0}}));
    // A card that gives no answer loses all its modules, which opening had counted as present.
    m_flash.SetModuleStateSilent(1, true);
    ClearLog();
    m_dlg->OnDetectModules();
    WaitIdle();
    EXPECT_EQ(Log(), (QStringList{"modules of card 1", "modules of card 2"}));
    const auto& c0 = m_dlg->Cards()[0]->modules;
    EXPECT_FALSE(c0[0].IsPresent());
    EXPECT_TRUE(c0[1].IsPresent());
    EXPECT_TRUE(c0[2].IsPresent());
    EXPECT_FALSE(c0[3].IsPresent());
    for (const MoudleInfo& m : m_dlg->Cards()[1]->modules) EXPECT_FALSE(m.IsPresent());
}

TEST_F(IntelliModuleDlgTest, EditsReachTheSelectedModuleButNotItsIdentity) {
    StoreParam();
    Open();
    MoudleInfo& target = m_dlg->Cards()[1]->modules[2];
    // Set before the click, because selecting takes the module's block into the edit block,
    // identity included.
    target.block.SetI32(ModuleInfoBlock::kIdentity + 8, 4711);
    ClickAt(150, 40);  // card 1, row 1, column 0
    ASSERT_EQ(m_dlg->Selection().module, &target);
    EXPECT_EQ(m_dlg->EditBlock(), target.block);

    m_dlg->Edit(CIntelliModuleDlg::kSupplier)->setText("Acme");
    m_dlg->Edit(1031)->setText("2.75");
    m_dlg->Edit(CIntelliModuleDlg::kPixelColumns)->setText("64");
    EXPECT_EQ(target.block.Text(ModuleInfoBlock::kSupplier, 16), "Acme");
    EXPECT_FLOAT_EQ(target.block.F32(ModuleInfoBlock::kVoltage), 2.75f);
    EXPECT_EQ(target.block.U16(ModuleInfoBlock::kPixelColumns), 64);
    EXPECT_EQ(target.block.I32(ModuleInfoBlock::kIdentity + 8), 4711);
    // A value that is no number stores nothing and says so.
    m_dlg->Edit(1020)->setText("x");
    EXPECT_EQ(m_prompter.Messages().size(), 1);
    EXPECT_EQ(m_dlg->EditBlock().I32(ModuleInfoBlock::kWhiteBrightness), 0);
    // The other modules are untouched.
    EXPECT_EQ(m_dlg->Cards()[1]->modules[0].block, NewModuleInfoBlock());
}

TEST_F(IntelliModuleDlgTest, ApplyAndSendToAllWriteEveryPresentModuleKeepingIdentities) {
    StoreParam();
    Open();
    // Module (1, 1) of card 1 does not answer.
    m_flash.SetModuleState(0, Presence({{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    m_flash.SetModuleState(1, Presence({{0, 0}, {0, 1}, {1, 0}}));
    m_dlg->OnDetectModules();
    WaitIdle();
    // Card after card, modules 0 to 3: card 0 gets 1001 to 1004, card 1 gets 1005 to 1008.
    int id = 1;
    for (auto& card : m_dlg->Cards())
        for (MoudleInfo& m : card->modules) m.block.SetI32(ModuleInfoBlock::kIdentity + 4, 1000 + id++);
    ClickAt(10, 10);
    m_dlg->Edit(CIntelliModuleDlg::kProductionNumber)->setText("LT-7");
    m_dlg->Edit(CIntelliModuleDlg::kWhiteBrightness)->setText("900");
    m_dlg->OnApplyToAll();

    // Pictures offered all through the write: exclusive mode holds from the
    // first erase to the last page, so none reaches the wire in between.
    m_card.ClearFrames();
    const std::vector<uint32_t> picture(16 * 2, 0x00FF8000);
    // A small share of the pauses returns, which leaves gaps between the module frames where a
    // picture could slip in.
    SetWaitPercent(2);
    m_dlg->OnWriteAll();
    ASSERT_TRUE(lt::test::WaitFor(
        [&] {
            // Starts offering only after the first erase has been seen, then offers again at each
            // check until the dialog is idle.
            if (!ModuleCommands(0xED).empty()) Zk4SendScreenPicture(1, picture.data());
            return !m_dlg->IsBusy();
        },
        60000));
    EXPECT_TRUE(m_prompter.Messages().isEmpty());
    // Eight modules less the absent one, four pages each: 28 commands. The wait allows for frames
    // still on their way to the fake card.
    ASSERT_TRUE(lt::test::WaitFor([&] { return ModuleCommands(0x85).size() == 7 * 4; }));
    int flags = 1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    const auto frames = m_card.HostFrames();
    // Starting at the frame count lets min find the first erase, and makes the check below fail if
    // there was none. Frames are walked in order, so the last page seen wins.
    size_t firstErase = frames.size(), lastPage = 0;
    for (size_t k = 0; k < frames.size(); ++k)
        if (frames[k].Type() == 0x0E) {
            if (frames[k].bytes[17] == 0xED) firstErase = std::min(firstErase, k);
            if (frames[k].bytes[17] == 0x85) lastPage = k;
        }
    ASSERT_LT(firstErase, lastPage);
    // Filler frames come from their own source address and may carry 0x55.
    const uint8_t engine[6] = {0x22, 0x22, 0x33, 0x44, 0x55, 0x66};
    auto isPicture = [&](const lt::test::CFakeReceivingCard::SFrame& f) {
        return f.Type() == 0x55 && std::equal(engine, engine + 6, f.bytes.begin() + 6);
    };
    for (size_t k = firstErase; k < lastPage; ++k) EXPECT_FALSE(isPicture(frames[k])) << "picture at " << k;
    // Outside exclusive mode the same picture does reach the wire.
    ASSERT_TRUE(lt::test::WaitFor([&] {
        // Shows too that isPicture can match; without this the loop above would pass with a filter
        // that finds nothing.
        Zk4SendScreenPicture(1, picture.data());
        const auto after = m_card.HostFrames();
        return std::any_of(after.begin(), after.end(), isPicture);
    }));

    // Counts in the same order as above, the absent module included: continue still runs ++id, so
    // card 1, module 0 is 5 and expects 1005.
    id = 1;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 4; ++j, ++id) {
            // Line direction 1, split 0: group the row, position the column.
            const Bytes flash =
                m_flash.ReadModule(c, uint8_t(j / 2), uint8_t(j % 2), 0x0700, ModuleInfoBlock::kSize);
            if (c == 1 && j == 3) {
                EXPECT_EQ(flash, Bytes(296, 0xFF)) << "absent module written";
                continue;
            }
            ModuleInfoBlock stored;
            std::copy(flash.begin(), flash.end(), stored.bytes.begin());
            EXPECT_EQ(stored.Text(ModuleInfoBlock::kProductionNumber, 32), "LT-7") << c << "," << j;
            EXPECT_EQ(stored.I32(ModuleInfoBlock::kWhiteBrightness), 900);
            EXPECT_EQ(stored.I32(ModuleInfoBlock::kIdentity + 4), 1000 + id);
        }
}

TEST_F(IntelliModuleDlgTest, ReadingAModuleWithoutABlockShowsANewOne) {
    StoreParam();
    Open();
    ClickAt(100, 10);  // card 0, module 1
    m_dlg->Edit(CIntelliModuleDlg::kSupplier)->setText("old");
    m_dlg->OnReadSelected();
    WaitIdle();
    EXPECT_EQ(m_prompter.Messages(), QStringList{"no block 1 2"});
    EXPECT_EQ(m_dlg->EditBlock(), NewModuleInfoBlock());
    EXPECT_EQ(m_dlg->Cards()[0]->modules[1].block, NewModuleInfoBlock());
    EXPECT_EQ(m_dlg->Edit(CIntelliModuleDlg::kSupplier)->text(), "");

    // After a send it reads back what was sent.
    m_dlg->Edit(CIntelliModuleDlg::kSupplier)->setText("Acme");
    m_dlg->OnWriteSelected();
    WaitIdle();
    // Overwrites the field so that Acme can only come from the module's flash.
    m_dlg->Edit(CIntelliModuleDlg::kSupplier)->setText("other");
    m_dlg->OnReadSelected();
    WaitIdle();
    EXPECT_EQ(m_prompter.Messages(), (QStringList{"no block 1 2", "written", "read"}));
    EXPECT_EQ(m_dlg->Edit(CIntelliModuleDlg::kSupplier)->text(), "Acme");
}

TEST_F(IntelliModuleDlgTest, AFailedPageIsReported) {
    StoreParam();
    Open();
    ClickAt(10, 10);
    // Lets a pause follow each page, in which the hook can cut the link before the next one.
    SetWaitPercent(20);
    m_flash.SetModuleWriteHook([](int, uint16_t) { SetLinkDown("lteng0"); });
    m_dlg->OnWriteSelected();
    WaitIdle();
    EXPECT_EQ(m_prompter.Messages(), QStringList{"write failed"});
    EXPECT_EQ(Log(), (QStringList{"card 1", "card 2", "done 3", "title: writing"}));
}

TEST_F(IntelliModuleDlgTest, WithoutASelectionReadAndSendDoNothing) {
    StoreParam();
    Open();
    m_card.ClearFrames();
    m_dlg->OnReadSelected();
    EXPECT_FALSE(m_dlg->IsBusy());
    m_dlg->OnWriteSelected();
    EXPECT_FALSE(m_dlg->IsBusy());
    // Gives a late frame time to arrive before its absence is taken as proof.
    lt::test::Pump(200);
    EXPECT_TRUE(m_card.FramesOfType(0x0E).empty());
    EXPECT_TRUE(m_prompter.Messages().isEmpty());
}

TEST_F(IntelliModuleDlgTest, FaultTolerantModeTakesTheCardsOfAParameterFile) {
    Open();  // no parameters on the card: an empty list
    CRcvLayout& layout = *m_param.GetRcvLayOut();
    ASSERT_EQ(layout.ChangeColRowCount(2, 1), 1);
    for (int col = 0; col < 2; ++col) {
        SRcvRegionData r;
        ASSERT_TRUE(layout.GetRcvRegion(col, 0, r));
        r.flags |= SRcvRegionData::kInited;
        r.width = 128;
        r.height = 64;
        ASSERT_TRUE(layout.SetRcvRegion(col, 0, r));
    }
    const QString path = m_host.Folder() + "/wall.rcvp";
    ASSERT_EQ(m_param.SaveToFile(path, 255), S_OK);
    const QString junk = m_host.Folder() + "/junk.rcvp";
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not parameters");
    j.close();

    m_prompter.ScriptFiles({path});
    m_dlg->OnFaultTolerantMode();
    ASSERT_EQ(m_dlg->Cards().size(), 2u);
    EXPECT_EQ(m_dlg->Cards()[1]->x, 128);
    // No card has been asked, so every module counts as present until the detection at the end
    // replaces that.
    for (const auto& card : m_dlg->Cards())
        for (const MoudleInfo& m : card->modules) EXPECT_TRUE(m.IsPresent());
    EXPECT_EQ(m_prompter.Requests().back().file.filter, "rcvp (*.rcvp)|*.rcvp||");

    // A file that does not load keeps the list.
    m_prompter.ScriptFiles({junk});
    m_dlg->OnFaultTolerantMode();
    EXPECT_EQ(m_prompter.Messages().back(), "cannot open");
    EXPECT_EQ(m_dlg->Cards().size(), 2u);

    // Until the modules are asked.
    m_flash.SetModuleState(0, Presence({{0, 0}}));
    m_flash.SetModuleState(1, Presence({}));
    m_dlg->OnDetectModules();
    WaitIdle();
    EXPECT_TRUE(m_dlg->Cards()[0]->modules[0].IsPresent());
    EXPECT_FALSE(m_dlg->Cards()[0]->modules[1].IsPresent());
    EXPECT_FALSE(m_dlg->Cards()[1]->modules[0].IsPresent());
}

TEST_F(IntelliModuleDlgTest, TheEntryOpensTheDialogModally) {
    StoreParam();
    ASSERT_NE(Openers().intelliModule, nullptr);
    bool seen = false;
    QTimer poll;
    // ShowIntelliModule returns only after the dialog closes, so the checks have to run from a
    // timer inside its event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null while no modal widget is up or one of another type is active; the next tick tries
        // again, as it does while the dialog is busy.
        auto* dlg = dynamic_cast<CIntelliModuleDlg*>(QApplication::activeModalWidget());
        if (!dlg || dlg->IsBusy()) return;
        seen = dlg->Cards().size() == 2;
        dlg->reject();
    });
    poll.start(20);
    IZk4ScreenSetup* entry = nullptr;
    GetZk4ScreenSetup(&entry);
    EXPECT_EQ(entry->ShowIntelliModule(0), S_OK);
    EXPECT_TRUE(seen);
}

}  // namespace
