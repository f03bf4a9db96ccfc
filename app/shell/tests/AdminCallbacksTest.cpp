// The administration and calibration callbacks on the real main window,
// offscreen, with a stand-in administration library: the slots the library
// calls, the administration password, the card preparations that need no
// wire, the coefficient files and the progress relayed to the daemon.
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <deque>
#include <memory>
#include <mutex>

#include <QPushButton>
#include "CardOperations.h"
#include "DaemonLink.h"
#include "FakeScreenSetup.h"
#include "HueTuneCallbacker.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "ScreenSetupCallbacker.h"
#include "ShellTestEnv.h"
#include "lt/endian.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/HWSet.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

// n cards of w x h side by side, indices 0..n-1.
void Layout(CHWParamReceiver& params, int n, int w, int h) {
    // The last argument comes back as the top edge of the cards: the calibration test below
    // expects y 7. ASSERT_TRUE in a helper leaves only the helper, so the calling test would run
    // on after a failure.
    ASSERT_TRUE(MakeLayout(params, n, w, h, 7));
}

// Codes typed into the prompt in turn; an empty optional is a cancel.
struct SCodes {
    std::deque<QString> entries;  // "\x01" cancels
    int asked = 0;
    // False stands for a cancelled prompt. An empty queue cancels too, so a prompt that repeats
    // until the code is right still ends when a test has queued too few codes. Cancels are counted
    // in asked as well.
    bool Next(QString& entered) {
        ++asked;
        if (entries.empty() || entries.front() == QStringLiteral("\x01")) {
            if (!entries.empty()) entries.pop_front();
            return false;
        }
        entered = entries.front();
        entries.pop_front();
        return true;
    }
};

// Two hex digits make one byte and each byte one Latin-1 character, so four digits give a code of
// two characters.
QString Plain(const char* hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex));
}
constexpr const char* kAdminHex = "5733";
constexpr const char* kHardwareHex = "353733";

// The window is not made in SetUp: a test first puts the settings it needs into m_config and then
// calls Open. The library's entry point, the receiver parameters and the sender are shared by the
// whole process, so the fixture sets them up and puts them back around the window's life.
class AdminCallbacks : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Ties the settings to a file in the test's home; the password test reads that same file
        // back from disk.
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetUseNetCard(0);
        // The fake has to be in place before Open, because the window calls the library's Init
        // while it starts.
        FakeSetup() = &m_setup;
        ScreenSetupEntryPoint() = &FakeEntry;
        // The tests begin with a stopped sender; WritesRefuseWhileTheSenderIsStopped rests on
        // this.
        Zk4SenderStop();
    }
    // May be called again after m_main.reset(), as the start-up test does; the settings in
    // m_config carry over from one window to the next.
    void Open() {
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        CCardOperations::SAsk ask;
        // Answers the code prompts from the queue in codes, so no dialog waits for typing. The
        // lambda holds the fixture, which outlives the window.
        ask.code = [this](QString& e) { return codes.Next(e); };
        m_main->CardOps().SetAsk(ask);
    }
    void TearDown() override {
        // The window goes first, while the settings, the fake library and the entry point it was
        // opened with are still there.
        m_main.reset();
        // A layout left here by one test would otherwise be seen by the next one in the same
        // process.
        ReceiverParams() = CHWParamReceiver();
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        FakeSetup() = nullptr;
        ShellTest::TearDown();
    }
    // This and Hue dereference m_main, so Open must have run.
    CScreenSetupCallbacker& Admin() { return *m_main->AdminCallbacker(); }
    CHueTuneCallbacker& Hue() { return *m_main->HueTuneCallbacker(); }

    CZk4Config m_config;
    CFakeScreenSetup m_setup;
    std::unique_ptr<CMainDialog> m_main;
    SCodes codes;
};

TEST_F(AdminCallbacks, StartUpInitialisesTheLibraryOnceAndTakesParametersFromTheCardsWithSeveralScreens) {
    m_config.SetScreenCount(2);
    m_config.SetScreenRect(1, RECT{200, 0, 300, 50});
    ASSERT_FALSE(m_config.IsUseRcvParam());
    Open();
    ASSERT_EQ(m_main->ScreenWndCount(), 2);
    EXPECT_TRUE(m_config.IsUseRcvParam());
    // Two screens are open, yet the library is initialised once, not once per screen.
    EXPECT_EQ(std::count(m_setup.calls.begin(), m_setup.calls.end(), "Init"), 1);
    // The cast gives the address of the interface part, which may differ from that of the whole
    // object, so the pointers compare as the same type.
    EXPECT_EQ(m_setup.initWith, static_cast<IScreenSetupCallback*>(&Admin()));

    // One screen leaves the setting as it was.
    m_main.reset();
    // The first window switched this setting on in the same m_config; without clearing it, the
    // check for one screen would see the old value.
    m_config.SetUseRcvParam(0);
    m_config.SetScreenCount(1);
    Open();
    EXPECT_FALSE(m_config.IsUseRcvParam());
}

TEST_F(AdminCallbacks, ScreenAndSenderSlots) {
    Open();
    ASSERT_GE(m_main->ScreenWndCount(), 1);
    const int32_t count = Admin().GetScreenCount();
    EXPECT_EQ(count, m_main->ScreenWndCount());
    // Valid indices run from 0 to count - 1; one step outside at either end gives null.
    EXPECT_EQ(Admin().GetScreenRect(-1), nullptr);
    EXPECT_EQ(Admin().GetScreenRect(count), nullptr);
    const int32_t* rect = Admin().GetScreenRect(0);
    ASSERT_NE(rect, nullptr);
    const QRect g = m_main->ScreenWnd(0)->geometry();
    // The five values are x, y, width, height and a 0. The third and fourth are sizes, not the
    // right and bottom edges a RECT holds.
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 5),
              (std::vector<int32_t>{g.x(), g.y(), g.width(), g.height(), 0}));

    // Zero and negative counts are refused with the same code, and the windows stay as they were.
    EXPECT_EQ(Admin().SetScreenCount(0), HRESULT(0xE0830002));
    EXPECT_EQ(Admin().SetScreenCount(-3), HRESULT(0xE0830002));
    EXPECT_EQ(m_main->ScreenWndCount(), count);

    std::vector<uintptr_t> lineDirs;
    // The handler notes only the first message value. One entry after SetScreenLineDir(1, 2) shows
    // that the message was handled exactly once and before the call returned.
    m_main->Tables().messages.Add(1293, [&](uintptr_t w, intptr_t) {
        lineDirs.push_back(w);
        return intptr_t(0);
    });
    EXPECT_EQ(Admin().SetScreenLineDir(1, 2), S_OK);
    EXPECT_EQ(lineDirs, std::vector<uintptr_t>{1});

    // Both out pointers may be null; the call still succeeds.
    EXPECT_EQ(Admin().GetSenderVersion(nullptr, nullptr), S_OK);
    // The high byte is the major part and the low byte the minor: 0x1234 gives 0x12 and 0x34. The
    // state is shared by the process, hence the reset to 0 afterwards.
    output::SendingCardState().version = 0x1234;
    uint8_t major = 0, minor = 0;
    EXPECT_EQ(Admin().GetSenderVersion(&major, &minor), S_OK);
    EXPECT_EQ(major, 0x12);
    EXPECT_EQ(minor, 0x34);
    output::SendingCardState().version = 0;
    EXPECT_EQ(Admin().IsSendWayChoosable(), 1);
    EXPECT_EQ(Admin().IsScanMethodChoosable(), 0);
    EXPECT_EQ(Admin().GetEditionCode(), 0);
    EXPECT_EQ(Admin().Reserved7(), S_OK);

    EXPECT_EQ(Admin().GetRcvParam(), &ReceiverParams());
    // The flag picks which set the library is given: the shared receiver parameters when off, the
    // callbacker's own copy when on.
    Admin().SetEditOwnCopy(true);
    EXPECT_EQ(Admin().GetRcvParam(), &Admin().OwnParams());
    // The receiving-card settings hand out the own copy, as the library opens them.
    Admin().SetEditOwnCopy(false);
    // The flag was switched off just before, so the own copy seen next can only come from this
    // call.
    m_main->ShowRcvSettingFromMain();
    EXPECT_EQ(Admin().GetRcvParam(), &Admin().OwnParams());

    EXPECT_EQ(Admin().SetFpsSel(3), S_OK);
    EXPECT_EQ(m_config.GetFpsSel(), 3);
    EXPECT_EQ(Admin().GetConfig(), &m_config);
    EXPECT_EQ(Admin().GetProductNameManager(), &ProductNames());
}

TEST_F(AdminCallbacks, SendingModeWithASendingCardPinsScreenZeroAndRestartsPlayback) {
    m_config.SetIsPermitMoveScrnWnd(1);
    // Starts away from the origin with moving allowed; otherwise neither the pinning to 0,0 nor
    // the withdrawn permission would show.
    m_config.SetScreenRect(0, RECT{40, 30, 240, 130});
    Open();
    ASSERT_GE(m_main->ScreenWndCount(), 1);
    const QSize size = m_main->ScreenWnd(0)->geometry().size();
    // Set after Open, so the move checked below is the work of SetSendingMode and not of the
    // start-up.
    m_config.SetIsUseSendCard(1);
    QLabel* pane = m_main->findChild<QStatusBar*>()->findChildren<QLabel*>().at(2);
    // Emptied first, so text found in the pane afterwards was written by the call.
    pane->clear();
    EXPECT_EQ(Admin().SetSendingMode(1), S_OK);
    EXPECT_EQ(m_main->ScreenWnd(0)->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(m_main->ScreenWnd(0)->geometry().size(), size);
    EXPECT_FALSE(m_config.IsPermitMoveScrnWnd());
    EXPECT_TRUE(m_main->IsModified());
    EXPECT_FALSE(pane->text().isEmpty()) << "the play mode's text";

    // Without a sending card the same call gives the permission to move back.
    m_config.SetIsUseSendCard(0);
    EXPECT_EQ(Admin().SetSendingMode(0), S_OK);
    EXPECT_TRUE(m_config.IsPermitMoveScrnWnd());
}

TEST_F(AdminCallbacks, AdministrationPasswordIsAskedUntilRightOrCancelled) {
    Open();
    // The first code is wrong and brings one message and a second prompt; the second is the right
    // code in lower case, which is accepted. That makes two prompts and one message.
    codes.entries = {QStringLiteral("1"), Plain(kAdminHex).toLower()};
    EXPECT_EQ(Admin().AskAdminPassword(0), S_OK);
    EXPECT_EQ(shown, QStringList{QStringLiteral("LedZk4_ScreenSetupCallbacker_Password_Err")});
    EXPECT_EQ(codes.asked, 2);

    shown.clear();
    // The hardware code opens the administration prompt as well as the administration code does.
    codes.entries = {Plain(kHardwareHex)};
    EXPECT_EQ(Admin().AskAdminPassword(0), S_OK);
    codes.entries = {Plain(kAdminHex)};
    EXPECT_EQ(Admin().AskAdminPassword(0), S_OK);
    // The hardware code is exact: no case folding there.
    codes.entries = {QStringLiteral("x") + Plain(kHardwareHex), QStringLiteral("\x01")};
    EXPECT_EQ(Admin().AskAdminPassword(0), E_FAIL);
    EXPECT_EQ(shown.size(), 1);
    codes.entries = {QStringLiteral("\x01")};
    EXPECT_EQ(Admin().AskAdminPassword(0), E_FAIL);

    // A code set anew is taken; the old one no longer.
    ASSERT_EQ(lt::maintenance::AccessCodes::Set(m_config, CZk4Config::AccessCode::AdminPassword,
                                                QStringLiteral("NEW7")),
              S_OK);
    shown.clear();
    // The old code now counts as wrong and gives the single message; the new one was set in
    // capitals and is matched in lower case.
    codes.entries = {Plain(kAdminHex), QStringLiteral("new7")};
    EXPECT_EQ(Admin().AskAdminPassword(0), S_OK);
    EXPECT_EQ(shown.size(), 1);

    // Stored only as its hash.
    QFile cfg(Home(QStringLiteral("LUMENTIDE.cfg")));
    // No save is called here, so the new code must already have reached the disk.
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const auto field = QRegularExpression(QStringLiteral("<AdminPassword>([^<]*)</AdminPassword>"))
                           .match(QString::fromUtf8(cfg.readAll()));
    ASSERT_TRUE(field.hasMatch());
    EXPECT_TRUE(field.captured(1).startsWith(QLatin1String("$argon2id$")));
}

TEST_F(AdminCallbacks, ModuleAccessRefusesAWrongCode) {
    Open();
    codes.entries = {QStringLiteral("999")};
    // Starts at a value other than 0, so the 0 expected at the end must have been written by the
    // call that succeeds.
    int32_t port = 7;
    EXPECT_FALSE(m_main->CardOps().AskModuleSettingAccess(port));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_KEYERROR")});
    codes.entries = {QStringLiteral("\x01")};
    EXPECT_FALSE(m_main->CardOps().AskModuleSettingAccess(port));
    // Still 1: the cancelled prompt added no message to that of the wrong code.
    EXPECT_EQ(shown.size(), 1);

    // The right code on Ethernet: no port to choose.
    m_config.SetUseRcvParam(1);
    m_config.SetUseNetCard(1);
    codes.entries = {Plain(kHardwareHex)};
    EXPECT_TRUE(m_main->CardOps().AskModuleSettingAccess(port));
    EXPECT_EQ(port, 0);
}

TEST_F(AdminCallbacks, ProgramsWithLiveItemsAreNotRecordedTheFirstKindNamed) {
    Open();
    struct Case {
        std::vector<int32_t> kinds;
        const char* named;  // null: recordable
    } cases[] = {
        {{ITEM_CLOCK, ITEM_TV}, "VEZODEDOR4_MainDlg_IsIncludeTV"},
        {{ITEM_CLOCK}, "VEZODEDOR4_MainDlg_IsIncludeClock"},
        {{ITEM_PICTURE}, nullptr},
    };
    // In the first case the clock is added before the TV item, yet the message names the TV, and
    // only one message appears. A recordable program shows none.
    for (const Case& c : cases) {
        shown.clear();
        lt::ComPtr<IProgram> program;
        lt::ComPtr<IPage> page;
        lt::ComPtr<IRegion> region;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
        ASSERT_EQ(Prj_CreateRegion(region.Put()), S_OK);
        for (int32_t kind : c.kinds) {
            lt::ComPtr<IItem> item;
            ASSERT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
            region->AddItem(item.Get());
        }
        page->AddRegion(region.Get(), 1);
        program->AddPage(page.Get());
        EXPECT_EQ(CCardOperations::IsProgramRecordable(program.Get()), c.named == nullptr);
        EXPECT_EQ(shown, c.named ? QStringList{QString::fromLatin1(c.named)} : QStringList{});
    }
}

TEST_F(AdminCallbacks, CalibrationRecordFromTheLayoutWithoutCardParameters) {
    // The rectangle starts at 10,20, but the record is expected at 0,0: it takes the screen's size
    // and not its place.
    m_config.SetScreenRect(0, RECT{10, 20, 138, 84});
    Open();
    Layout(ReceiverParams(), 3, 40, 30);
    CScrnInfo& screen = Hue().ScreenInfo();
    // A card left from before: if filling only appended, the count would be 4 instead of 3.
    screen.AddRcvCardInfo(new CRcvCardInfo);
    ASSERT_TRUE(m_main->CardOps().FillCalibrationScrnInfo());
    ASSERT_EQ(screen.GetRcvCardCount(), 3);
    EXPECT_EQ(screen.GetX(), 0);
    EXPECT_EQ(screen.GetY(), 0);
    const QRect g = m_main->ScreenWnd(0)->geometry();
    EXPECT_EQ(screen.GetWidth(), g.width());
    EXPECT_EQ(screen.GetHeight(), g.height());
    for (int i = 0; i < 3; ++i) {
        const CRcvCardInfo* card = screen.GetRcvCardInfo(i);
        EXPECT_EQ(card->GetIndex(), i);
        // The cards stand side by side, 40 wide, so x runs 0, 40, 80, while y is the 7 that Layout
        // passes.
        EXPECT_EQ(card->GetX(), i * 40);
        EXPECT_EQ(card->GetY(), 7);
        EXPECT_EQ(card->GetWidth(), 40);
        EXPECT_EQ(card->GetHeight(), 30);
    }
}

TEST_F(AdminCallbacks, CoefficientByteCountsAreCapped) {
    // Plain coefficients take 4 bytes a pixel (10 x 10 gives 400) up to 0x40000; chroma takes 36
    // (10 x 10 gives 3600) up to 0x240000. half lowers only the chroma cap, to 0x120000: the small
    // case still gives 3600. 65535 x 65535 x 36 does not fit 32 bits and must still end at the
    // cap, and a negative side gives 0.
    struct Case {
        int width, height;
        bool chroma, half;
        int bytes;
    } cases[] = {
        {256, 256, false, false, 0x40000},     {300, 300, false, false, 0x40000}, {10, 10, false, false, 400},
        {256, 256, true, false, 0x240000},     {256, 256, true, true, 0x120000},  {10, 10, true, true, 3600},
        {65535, 65535, true, false, 0x240000}, {-4, 10, false, false, 0},
    };
    for (const Case& c : cases) {
        const int bytes = c.chroma ? CHueTuneCallbacker::ChromaByteCount(c.width, c.height, c.half)
                                   : CHueTuneCallbacker::CoefByteCount(c.width, c.height);
        EXPECT_EQ(bytes, c.bytes) << c.width << "x" << c.height << " chroma " << c.chroma << " half "
                                  << c.half;
    }
}

TEST_F(AdminCallbacks, WritesRefuseWhileTheSenderIsStopped) {
    Open();
    QWidget dialog;
    // The refusal is the same with and without a sending card; only the message differs, one for
    // each of the three writes.
    for (BOOL sendingCard : {1, 0}) {
        m_config.SetIsUseSendCard(sendingCard);
        shown.clear();
        EXPECT_EQ(Hue().WriteCoefToRcvCard(&dialog, 0xFFFF, 0), E_FAIL);
        EXPECT_EQ(Hue().WriteChromaCoefToRcvCard(&dialog, 1, 0, 0), E_FAIL);
        EXPECT_EQ(Hue().WriteCoefToModules(&dialog, 0), E_FAIL);
        const QString key = sendingCard ? QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail2")
                                        : QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail");
        EXPECT_EQ(shown, (QStringList{key, key, key}));
    }
    // A chip other than 21 is refused without a word.
    shown.clear();
    Hue().ScreenInfo().GetHwParamReceiver()->GetParamGeneral()->SetChipType(3);
    // The sender is still stopped here, but no sender message appears, so the chip type alone
    // decides this answer.
    EXPECT_EQ(Hue().WriteChipCurrentTune(&dialog, 0), E_FAIL);
    EXPECT_TRUE(shown.isEmpty());
    // Starts at -1, so 0 shows both that the call filled it in and that the refused writes left no
    // flag set.
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
}

TEST_F(AdminCallbacks, CoefficientFilesRoundTripAndMissingOnesTakeScreenZerosSize) {
    m_config.SetScreenRect(0, RECT{0, 0, 48, 20});
    Open();
    // There are no files yet, so both sets take their size from screen 0, 48 x 20.
    Hue().LoadCoefFiles();
    EXPECT_EQ(Hue().CorrectCoef().GetWidth(), 48);
    EXPECT_EQ(Hue().CorrectCoef().GetHeight(), 20);
    EXPECT_EQ(Hue().ChromaCoef().GetWidth(), 48);
    EXPECT_EQ(Hue().ChromaCoef().GetHeight(), 20);

    // The three values are red, green and blue in that order, as the reads after loading show.
    // They are exact binary fractions, so storing them as floats loses nothing.
    Hue().CorrectCoef().SetParam(5, 6, S3FloatCoef{0.5f, 0.25f, 0.75f});
    // Reads the whole mix and changes one component, so the others keep the values they had.
    SChroma mix = Hue().ChromaCoef().GetParam(3, 4);
    mix.c[1] = 0.125f;
    Hue().ChromaCoef().SetParam(3, 4, mix);
    Hue().SaveCoefFiles();
    EXPECT_TRUE(QFile::exists(Home(QStringLiteral("1.ccc"))));
    EXPECT_TRUE(QFile::exists(Home(QStringLiteral("1.chcc"))));
    // Clears both sets in memory; what the checks below find can then only have come from the
    // files.
    Hue().CorrectCoef().Reset();
    Hue().ChromaCoef().Reset();
    Hue().LoadCoefFiles();
    EXPECT_FLOAT_EQ(Hue().CorrectCoef().GetGreenParam(5, 6), 0.25f);
    EXPECT_FLOAT_EQ(Hue().CorrectCoef().GetBlueParam(5, 6), 0.75f);
    EXPECT_FLOAT_EQ(Hue().ChromaCoef().GetParamComponent(1, 3, 4), 0.125f);
    // A pixel that was not set keeps the neutral 1.
    EXPECT_FLOAT_EQ(Hue().CorrectCoef().GetRedParam(0, 0), 1.0f);

    // A bad file leaves the set at its new size.
    WriteFile(QStringLiteral("1.ccc"), "garbage");
    m_config.SetScreenRect(0, RECT{0, 0, 30, 10});
    Hue().LoadCoefFiles();
    EXPECT_EQ(Hue().CorrectCoef().GetWidth(), 30);
    // This pixel held 0.25 before. Reading 1 shows that the old values do not survive a failed
    // load at the new size.
    EXPECT_FLOAT_EQ(Hue().CorrectCoef().GetGreenParam(5, 6), 1.0f);
}

TEST_F(AdminCallbacks, CalibrationProgressReachesTheDaemon) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Set before the window and the link open, so that both see the temporary directory.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    Open();
    ASSERT_EQ(Hue().CreateMsgWindow(), 1);
    // A second call while the window exists succeeds as well; a single CloseMsgWindow below is
    // still enough.
    ASSERT_EQ(Hue().CreateMsgWindow(), 1);
    CDaemonLink link;
    ASSERT_EQ(link.Open({}), S_OK);
    Hue().SetDaemonWindow([&] { return link.MainWindow(); });

    // Nothing is sent while there is no daemon.
    EXPECT_EQ(lt::MessageBus::Send(Hue().MsgWindow(), 1535, 40, 7), 0);

    // Guards blocks, which the endpoint's handler fills and the test reads, in case the handler
    // runs on another thread.
    std::mutex lock;
    std::vector<std::pair<uint32_t, QByteArray>> blocks;
    lt::copydata::CEndpoint daemon;
    ASSERT_EQ(daemon.Open(lt::copydata::kDaemonEndpoint,
                          [&](const lt::copydata::SIncoming& in) {
                              std::lock_guard<std::mutex> g(lock);
                              // The bytes are copied, so the list does not point into the message
                              // after the handler has returned.
                              blocks.emplace_back(in.kind, QByteArray(reinterpret_cast<const char*>(in.data),
                                                                      qsizetype(in.size)));
                              return int64_t(1);
                          }),
              S_OK);
    GUID controller{};
    // Marks the first field and the last byte of the GUID, so a shifted or shortened copy would
    // not compare equal.
    controller.Data1 = 0x11223344;
    controller.Data4[7] = 0x99;
    Hue().SetControllerGuid(controller);
    // The first value needs more than 16 bits, so a block that cut it to a word would fail the
    // check below.
    lt::MessageBus::Send(Hue().MsgWindow(), 1535, 0x10064, 0x55);
    lt::MessageBus::Send(Hue().MsgWindow(), 1536, 1, 1);
    std::vector<std::pair<uint32_t, QByteArray>> got;
    {
        std::lock_guard<std::mutex> g(lock);
        // Keeps the progress blocks only; blocks of other kinds from the link do not disturb the
        // count.
        for (const auto& b : blocks)
            if (b.first == 15) got.push_back(b);
    }
    // One block: the progress sent before the daemon was there is not delivered later, and message
    // 1536 makes no block of this kind.
    ASSERT_EQ(got.size(), 1u);
    const QByteArray& block = got[0].second;
    // The layout is 2 zero bytes, the 16-byte GUID at 2, then two little-endian 32-bit values at
    // 18 and 22: 2 + 16 + 4 + 4 = 26.
    ASSERT_EQ(block.size(), 26);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.constData());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::memcmp(bytes + 2, &controller, 16), 0);
    EXPECT_EQ(lt::ReadLE32(bytes + 18), 0x10064u);
    EXPECT_EQ(lt::ReadLE32(bytes + 22), 0x55u);
    Hue().CloseMsgWindow();
    EXPECT_EQ(Hue().MsgWindow(), nullptr);
    daemon.Close();
    // The window goes here and not in TearDown, because the callback given to SetDaemonWindow
    // refers to link, a local of this test.
    m_main.reset();
    // qgetenv gives an empty array for an unset variable, so an empty old value is restored by
    // unsetting it.
    if (oldRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST_F(AdminCallbacks, ShowsGoThroughThePlaybackAndTheCardMapHooks) {
    Open();
    std::vector<CRcvLayout*> begun;
    int ended = 0;
    // The window's own card map first, then hooks of a test's.
    Admin().StartCardMapShow(nullptr);
    EXPECT_EQ(Admin().IsCardMapShowing(), 1);
    EXPECT_EQ(Admin().StopCardMapShow(), S_OK);
    EXPECT_EQ(Admin().IsCardMapShowing(), 0);
    // The results 5 and 6 are arbitrary; seeing them again from Start and Stop shows that the
    // hooks' answers are passed on unchanged.
    m_main->SetCardMapHooks({[&](CRcvLayout* layout) {
                                 begun.push_back(layout);
                                 return HRESULT(5);
                             },
                             [&] {
                                 ++ended;
                                 return HRESULT(6);
                             }});
    CHWParamReceiver params;
    EXPECT_EQ(Admin().StartCardMapShow(params.GetRcvLayOut()), 5);
    EXPECT_EQ(begun, std::vector<CRcvLayout*>{params.GetRcvLayOut()});
    EXPECT_EQ(Admin().StopCardMapShow(), 6);
    EXPECT_EQ(ended, 1);
    // The answer follows the shared show mode and not the hooks: of these modes only 3 counts as a
    // card map.
    for (int32_t mode : {0, 2, 3, 6}) {
        output::PlaybackValues().showMode = mode;
        EXPECT_EQ(Admin().IsCardMapShowing(), mode == 3 ? 1 : 0) << mode;
    }
    // The mode is shared by the process, so playback is put back; it is also what the failed
    // wizard start must leave untouched.
    output::PlaybackValues().showMode = output::kShowPlayback;
    // The fake library has no test-picture source.
    EXPECT_EQ(Admin().StartWizardShow(), E_FAIL);
    EXPECT_EQ(output::PlaybackValues().showMode, output::kShowPlayback);
}

TEST_F(AdminCallbacks, TheMaintenanceDialogsProgramSwitchOpensTheLibraryOverAnEmptyOwnSet) {
    Open();
    // Two cards in the shared set, so that a switch opened over it by mistake would report 2.
    Layout(ReceiverParams(), 2, 32, 32);
    lt::maintenance::CHWSet dialog(m_config, &ProductNames());
    lt::maintenance::CHWSet::SHooks hooks;
    hooks.programSwitch = [this] { RunRcvProgramSwitch(*m_main, m_config); };
    dialog.SetHooks(hooks);
    // Opening the window has already logged an Init; it must not count among the calls of the
    // switch.
    m_setup.calls.clear();
    dialog.Button(lt::maintenance::kProgramSwitch)->click();
    // Release may come after click() has returned, so the test waits up to 5 seconds for it before
    // it compares the order of calls.
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return std::count(m_setup.calls.begin(), m_setup.calls.end(), "Release") == 1; }, 5000));
    EXPECT_EQ(m_setup.calls, (std::vector<std::string>{"Init", "ShowRcvProgramSwitch", "Release"}));
    ASSERT_NE(m_setup.switchParams, nullptr);
    // The switch gets neither the shared parameters nor the main window's callbacker. The
    // parameter pointer is only compared, not followed, since Release has already been called.
    EXPECT_NE(m_setup.switchParams, &ReceiverParams());
    EXPECT_NE(m_setup.initWith, static_cast<IScreenSetupCallback*>(&Admin()));
    // The expected count comes from a newly made set instead of a fixed number; the last check
    // makes sure it is not the 2 of the shared layout.
    CHWParamReceiver empty;
    EXPECT_EQ(m_setup.switchCards, empty.GetRcvLayOut()->GetValidCount());
    EXPECT_NE(m_setup.switchCards, 2);
}

}  // namespace
}  // namespace lt::shell::test
