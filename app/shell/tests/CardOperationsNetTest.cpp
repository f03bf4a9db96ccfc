// The main window's card work on a veth pair with a fake chain of receiving
// cards: receiving-card parameters sent by the administration callback, the
// preparations of calibration and storage recording, the adapter search, the
// chip current tuning written into the cards' flash, and the remote commands
// that read the cards' parameters back or load received coefficients.
#include <zlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <vector>
#include "ltapp/maintenance/Prompts.h"

#include <QTest>
#include "CardOperations.h"
#include "DaemonAnswers.h"
#include "FakeScreenSetup.h"
#include "HueTuneCallbacker.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "ScreenSetupCallbacker.h"
#include "ShellNetEnv.h"
#include "huetune/HueTune.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "screensetup/IShowSource.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::shell::test {
namespace {

using Bytes = std::vector<uint8_t>;
// Page of the flash where Stored() finds the parameter image. The tune page below comes from a
// block number shifted left by 8, so a block spans 256 pages; block 116 would start at page 29696.
constexpr uint16_t kImagePage = 0x0780;
constexpr uint16_t kTunePage = uint16_t(CHueTuneCallbacker::kTuneBlock << 8);

// The assertion needs a function that returns void. When it fails it leaves this helper alone and
// the calling test goes on, with the failure already recorded.
void Layout(CHWParamReceiver& params, int n, int w, int h) {
    ASSERT_TRUE(MakeLayout(params, n, w, h, 0));
}

// Saves the set into a 64 KiB scratch buffer and cuts it to the real file length, so that
// comparisons and stored images hold no trailing zeros. The 255 has to be the same in both calls,
// and the tests load images back with it too.
Bytes Image(CHWParamReceiver& params) {
    Bytes image(65536);
    EXPECT_EQ(params.SaveToBuffer(image.data(), uint32_t(image.size()), 255), S_OK);
    image.resize(size_t(params.GetFileLength(255)));
    return image;
}

// Fixture with a fake flash attached to the fake card, a main window on the test's configuration
// and a daemon stand that collects the window's answers. The message log, the texts and the answer
// to questions are inherited.
class CardOperationsNet : public ShellNetTest {
protected:
    // An assertion inside a called set-up function returns only from that function, hence the
    // checks for skip and fatal failure after each stage. TearDown runs even when this returns
    // early, so it must cope with a window and a flash that were never made.
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Language entries for just two messages. Their %d fields let the tests check the numbers
        // filled in, such as "layout 4 found 3".
        SetUpShell(
            "VezodedOr4_MainDlg_DetectingCardErro=layout %d found %d\n"
            "VezodedOr4_MainDlg_NotWz9=card %d has no storage\n");
        if (HasFatalFailure()) return;
        // Only a question takes the test's answer; a notice is acknowledged.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            shown << m.key;
            texts << m.text;
            return (m.buttons & QMessageBox::Yes) ? answer : QMessageBox::Ok;
        });
        // Protocol waits shrink to a tenth so that the silent-card tests end soon. The setting
        // outlives the fixture, so TearDown puts 100 back.
        lt::maintenance::SetProtocolWaitPercent(10);
        // The window registers with a daemon of the test's own, which takes its answers.
        m_answers.Open();
        if (HasFatalFailure()) return;
        // The flash works through the card, so it is made after the link is up and dropped before
        // the link is torn down.
        m_flash = std::make_unique<lt::test::CFakeCardFlash>(m_card);
        InitConfig(128, 64);
        // With this at 0 the calibration preparation asks the user first; the command test further
        // down uses that to decline it.
        m_config.SetUseRcvParam(1);
        Zk4SetCallBackFun(&output::OnSenderEvent);
        ScreenSetupEntryPoint() = nullptr;
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        CCardOperations::SAsk ask;
        // Reads the member when the question comes up, so a test may change screenChoice after
        // SetUp.
        ask.screen = [this](int32_t) { return screenChoice; };
        m_main->CardOps().SetAsk(ask);
    }
    // The window goes first, while the configuration, the flash and the daemon stand it was used
    // with still exist. The callback, the receiver parameters, the screen setup entry and the wait
    // percentage outlive the fixture and are put back for the next test.
    void TearDown() override {
        m_main.reset();
        Zk4SetCallBackFun(nullptr);
        m_flash.reset();
        ReceiverParams() = CHWParamReceiver();
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        lt::maintenance::SetProtocolWaitPercent(100);
        m_answers.Close();
        TearDownShell();
        CardLinkTest::TearDown();
    }
    // SetUp does not start the sender, so a test can change the configuration or the chain first.
    // The adapter search test goes without this call.
    void Restart() { ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK); }
    CScreenSetupCallbacker& Admin() { return *m_main->AdminCallbacker(); }
    QString Home(const QString& name) const { return m_home.filePath(name); }
    // The image stored in the card's flash (its length first).
    Bytes Stored(int card, size_t length) {
        // Reads four bytes more than asked and drops them, because the length stands before the
        // image. The caller gives the image's length without those four bytes; the stored length
        // itself is not compared.
        const Bytes raw = m_flash->Read(card, kImagePage, length + 4);
        return Bytes(raw.begin() + 4, raw.end());
    }
    // Replaces the handler for the detection command with one that does nothing. The frames still
    // arrive and are counted, but no reply goes back, so the engine sees a card that stays silent.
    void SilenceDetection() {
        m_card.SetHandler(lt::test::CFakeReceivingCard::kDetectCommand,
                          [](lt::test::CFakeReceivingCard&, const lt::test::CFakeReceivingCard::SFrame&) {});
    }

    // The one answer of a remote command of this type.
    SReceived Answer(const QString& type) {
        // Wraps the command document in a block, hands it to the window and collects what comes
        // back to the daemon stand.
        const std::vector<SReceived> answers = m_answers.Block(*m_main, CommandBlock(Doc(type)));
        EXPECT_EQ(answers.size(), 1u) << type.toStdString();
        // An empty record instead of an access past the end: kind 0 matches neither kind 3 nor
        // kind 14, so the caller's own checks fail cleanly.
        return answers.empty() ? SReceived{0, 0, {}} : answers[0];
    }

    // Members are destroyed in reverse order, so the window would go before the flash and the
    // flash before the answers even without the resets in TearDown.
    CDaemonAnswers m_answers;
    std::unique_ptr<lt::test::CFakeCardFlash> m_flash;
    std::unique_ptr<CMainDialog> m_main;
    int32_t screenChoice = 0;
};

// Walks through three states one after the other: a sending card configured while the engine runs
// on Ethernet, no engine at all, and a layout in which no region is in use. The first two fail,
// the third succeeds with a notice.
TEST_F(CardOperationsNet, ParametersAreRefusedOnTheWrongLinkOrWithoutCards) {
    Restart();
    QObject notify;
    // A sending card is used but the engine runs on Ethernet.
    m_config.SetIsUseSendCard(1);
    // Frames from the start of the engine are dropped here, so the emptiness check below counts
    // only what the refused call sent.
    m_card.ClearFrames();
    EXPECT_EQ(Admin().SendRcvParam(&notify, 0, 0, nullptr, -1, 0), E_FAIL);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Lumentide_ScreenSetupCallBacker")});
    // Gives a packet that is still under way time to arrive before its absence is checked.
    lt::test::Pump(100);
    EXPECT_TRUE(m_card.HostFrames().empty());
    m_config.SetIsUseSendCard(0);

    // No engine on Ethernet.
    Zk4SenderStop();
    shown.clear();
    EXPECT_EQ(Admin().SendRcvParam(&notify, 0, 0, nullptr, -1, 0), E_FAIL);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail")});

    // A layout without a valid card writes nothing.
    Restart();
    // Two regions exist, and then both are selected and marked as not used. The layout is thus not
    // empty, yet its valid count is 0, which is the case wanted here.
    Layout(ReceiverParams(), 2, 32, 32);
    ReceiverParams().GetRcvLayOut()->SelectAll();
    SRcvRegionEx unused;
    unused.region.flags = SRcvRegionData::kNoUse;
    unused.mask = SRcvRegionEx::kMaskNoUse;
    ASSERT_EQ(ReceiverParams().GetRcvLayOut()->SetSelectedRcvRegionInfo(unused, 0), 1);
    ASSERT_EQ(ReceiverParams().GetRcvLayOut()->GetValidCount(), 0);
    shown.clear();
    // Nothing to send counts as success: the result is S_OK, the user gets a notice, and the
    // unchanged erase count shows that the flash was left alone.
    EXPECT_EQ(Admin().SendRcvParam(&notify, 0, 0, nullptr, -1, 0), S_OK);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_ZERO_CARD")});
    EXPECT_EQ(m_flash->Erases(0), 0);
    EXPECT_EQ(output::SenderNotifyWindow(), &notify);
    // The sender's notifications still point at the local object, which ends with this test, so
    // they go back to the main window.
    output::SetSenderNotifyWindow(m_main.get());
}

// Sends from three sources in turn: the program's own set, the edited copy joined with the general
// part read from card 0, and the edited copy joined with the general part of a file. Each source
// carries a mark that the written image is searched for.
TEST_F(CardOperationsNet, TheProgramsParametersOrTheOwnLayoutReachTheCards) {
    // One entry per card, so this is a chain of two. The storage test below shows that kind 4 is a
    // card without storage flash.
    m_flash->SetKinds({4, 4});
    Layout(ReceiverParams(), 2, 64, 32);
    Restart();
    QObject notify;
    const Bytes image = Image(ReceiverParams());
    ASSERT_EQ(Admin().SendRcvParam(&notify, 0, 0, nullptr, -1, 0), S_OK);
    EXPECT_EQ(Stored(0, image.size()), image);
    EXPECT_EQ(Stored(1, image.size()), image);

    // Own copy: the cards' general part (read from card 0) with our layout.
    CHWParamReceiver cards;
    Layout(cards, 2, 64, 32);
    // Chip type 21 marks the general part, while the stored layout is 64 x 32 and the own one 32 x
    // 16. The written image therefore tells which half came from where.
    cards.GetParamGeneral()->SetChipType(21);
    m_flash->StoreImage(0, Image(cards));
    Admin().SetEditOwnCopy(true);
    Layout(Admin().OwnParams(), 2, 32, 16);
    ASSERT_EQ(Admin().SendRcvParam(&notify, 0, 0, nullptr, -1, 0), S_OK);
    EXPECT_TRUE(QFile::exists(Home(QStringLiteral("Temp/RcvParam0.rcv"))));
    CHWParamReceiver written;
    // Reads as many bytes as the own set's image has, which takes the joined image to be of the
    // same length.
    const Bytes got = Stored(1, Image(Admin().OwnParams()).size());
    ASSERT_EQ(written.LoadFromBuffer(got.data(), uint32_t(got.size()), 255), S_OK);
    EXPECT_EQ(written.GetParamGeneral()->GetChipType(), 21);
    ASSERT_EQ(written.GetRcvLayOut()->GetValidCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(written.GetRcvLayOut()->GetRcvRegion(i)->width, 32);
        // Region 1 must start at x = 32, from the own layout; the layout stored in the card would
        // have put it at 64.
        EXPECT_EQ(written.GetRcvLayOut()->GetRcvRegion(i)->x, i * 32);
    }

    // A parameter file given: its general part, our layout; one that does
    // not load sends nothing.
    const int erased = m_flash->Erases(1);
    // The erase count of card 1 was noted just above, so the failed load can be shown to stop
    // before any sector is touched.
    const QString missing = Home(QStringLiteral("missing.rcvp"));
    shown.clear();
    EXPECT_TRUE(LT_FAILED(Admin().SendRcvParam(&notify, 0, 0, &missing, -1, 0)));
    EXPECT_EQ(shown, QStringList{QStringLiteral("VEZODEDOR4_LoadBasicParamError")});
    EXPECT_EQ(m_flash->Erases(1), erased);
    CHWParamReceiver file = cards;
    // The flag must be off in the cards' set. Otherwise finding it on at the end would not prove
    // that the general part came from the file.
    ASSERT_FALSE(cards.GetParamGeneral()->IsEnableHueTune());
    file.GetParamGeneral()->SetEnableHueTune(1);
    const QString given = Home(QStringLiteral("given.rcvp"));
    ASSERT_EQ(file.SaveToFile(given, 1), S_OK);
    ASSERT_EQ(Admin().SendRcvParam(&notify, 0, 0, &given, -1, 0), S_OK);
    const Bytes fromFile = Stored(1, got.size());
    CHWParamReceiver second;
    ASSERT_EQ(second.LoadFromBuffer(fromFile.data(), uint32_t(fromFile.size()), 255), S_OK);
    EXPECT_TRUE(second.GetParamGeneral()->IsEnableHueTune());
    // The file's own layout has regions 64 wide, so an x of 32 shows that its layout was ignored.
    EXPECT_EQ(second.GetRcvLayOut()->GetRcvRegion(1)->x, 32);
    output::SetSenderNotifyWindow(m_main.get());
}

// Measures what one failed detection costs, then checks that the send makes two of them before it
// asks, and that No ends it without a write.
TEST_F(CardOperationsNet, ASilentFirstCardIsAskedAbout) {
    Restart();
    SilenceDetection();
    // How many packets one detection sends, retries of the engine included.
    Bytes record(2048);
    // Calls the engine directly, so the count below belongs to exactly one detection with its
    // retries.
    ASSERT_NE(Zk4Ctrl_DetectRcvCardEx2(0, record.data(), 0), S_OK);
    const size_t once = m_card.FramesOfType(lt::test::CFakeReceivingCard::kDetectCommand).size();
    m_card.ClearFrames();
    QObject notify;
    answer = QMessageBox::No;
    const HRESULT hr = Admin().SendRcvParam(&notify, 0, 0, nullptr, -1, 0);
    EXPECT_NE(hr, S_OK);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_DetectRcvFailed_SendParamFail")});
    // Compared with the measured number rather than a fixed one, so the engine's retry count may
    // change. If one detection takes 3 frames, 6 are expected here.
    EXPECT_EQ(m_card.FramesOfType(lt::test::CFakeReceivingCard::kDetectCommand).size(), 2 * once);
    EXPECT_EQ(m_flash->Erases(0), 0);
}

// Runs the preparation over chains and layouts of different lengths. The record must follow the
// detected chain, and the user is asked only when the two counts differ.
TEST_F(CardOperationsNet, CalibrationDetectsTheChainAndComparesItWithTheLayout) {
    CHWParamReceiver cards;
    cards.GetParamGeneral()->SetEnableHueTune(1);
    Restart();
    // progress tells whether a progress window is expected: not for two cards, but for three.
    // asked lists the message keys expected, and ok the result when the question gets the
    // fixture's initial answer.
    struct Case {
        int chain, layout;
        bool progress;
        QStringList asked;
        bool ok;
    } cases[] = {
        {2, 2, false, {}, true},
        {3, 3, true, {}, true},
        {3, 4, true, {QStringLiteral("VezodedOr4_MainDlg_DetectingCardErro")}, true},
    };
    for (const Case& c : cases) {
        m_flash->SetKinds(std::vector<uint8_t>(size_t(c.chain), 4));
        m_flash->StoreImage(0, Image(cards));
        Layout(ReceiverParams(), c.layout, 32, 32);
        shown.clear();
        texts.clear();
        // PrepareCalibration returns only when it is done, so its progress window has to be caught
        // from a timer while it runs. Any visible top-level widget other than the main window
        // counts, so nothing else may be open in the first case.
        bool sawProgress = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != m_main.get()) sawProgress = true;
        });
        watch.start(1);
        CScrnInfo screen;
        EXPECT_EQ(m_main->CardOps().PrepareCalibration(screen, false), c.ok) << c.chain;
        watch.stop();
        EXPECT_EQ(shown, c.asked) << c.chain;
        // The count comes from the chain: in the third case it is 3 although the layout has 4.
        EXPECT_EQ(screen.GetRcvCardCount(), c.chain);
        EXPECT_EQ(sawProgress, c.progress) << c.chain;
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(texts.value(0), u"layout 4 found 3");
        }
        EXPECT_TRUE(QFile::exists(Home(QStringLiteral("Temp/RcvParam0.rcv"))));
    }
    // No is the end of it.
    answer = QMessageBox::No;
    CScrnInfo screen;
    // The last case left 3 cards against a layout of 4, so the same question comes up again. This
    // time it is declined, and the record stays without cards.
    EXPECT_FALSE(m_main->CardOps().PrepareCalibration(screen, false));
    EXPECT_EQ(screen.GetRcvCardCount(), 0);
}

// Two screens of two cards each share one chain. The second screen's cards start at index 2,
// behind the two of the first screen's layout, and the storage check must look at those alone.
TEST_F(CardOperationsNet, StorageOnTheSecondScreenStartsAfterTheFirstScreensCards) {
    m_config.SetScreenCount(2);
    m_config.SetScreenRect(1, RECT{200, 0, 264, 32});
    // The window from SetUp was made for one screen, so a new one is built once the second is
    // configured. It has card operations of its own, and the question handler has to be set again.
    m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    CCardOperations::SAsk ask;
    ask.screen = [](int32_t) { return 1; };
    m_main->CardOps().SetAsk(ask);
    ASSERT_EQ(m_main->ScreenWndCount(), 2);
    CHWParamReceiver first, second;
    Layout(first, 2, 32, 32);
    Layout(second, 2, 32, 32);
    // Only the last card is of kind 4, without storage flash. The images go to indexes 0 and 2,
    // the first card of each screen.
    m_flash->SetKinds({0x84, 0x84, 0x84, 4});
    m_flash->StoreImage(0, Image(first));
    m_flash->StoreImage(2, Image(second));
    Restart();

    CScrnInfo screen;
    // A card without storage does not fail the preparation. It still returns true, and the missing
    // card shows in the notice and in the empty card list checked below.
    ASSERT_TRUE(m_main->CardOps().PrepareStorageRecording(screen, false));
    EXPECT_TRUE(QFile::exists(Home(QStringLiteral("Temp/RcvParam0.rcv"))));
    EXPECT_TRUE(QFile::exists(Home(QStringLiteral("Temp/RcvParam1.rcv"))));
    EXPECT_EQ(screen.GetIndex(), 1);
    EXPECT_EQ(screen.GetTotalScrnCount(), 2);
    // Card 3 (index 3) has no storage flash.
    EXPECT_EQ(shown, QStringList{QStringLiteral("VezodedOr4_MainDlg_NotWz9")});
    // The message counts cards from 1, so index 3 is reported as card 4.
    EXPECT_EQ(texts.value(0), u"card 4 has no storage");
    EXPECT_EQ(screen.GetRcvCardCount(), 0);
    const std::vector<int> asked = m_flash->DetectRequests();
    ASSERT_FALSE(asked.empty());
    // Screen 0's parameters come from card 0, screen 1's from card 2, where
    // the detection starts: card 1 is never asked.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 1), 0);
    // The detection ran on to the last card, the one that was reported.
    EXPECT_EQ(asked.back(), 3);
}

// Adds two more veth pairs and moves the fake card to the second of the three, so that exactly one
// adapter reaches a card.
TEST_F(CardOperationsNet, AdapterSearchKeepsTheOneThatReachesACard) {
    for (int i = 1; i <= 2; ++i) {
        const std::string a = "lteng" + std::to_string(i), b = "ltcard" + std::to_string(i);
        ASSERT_TRUE(m_netns->Ip("link add " + a + " type veth peer name " + b));
        ASSERT_TRUE(m_netns->Ip("link set " + a + " up"));
        ASSERT_TRUE(m_netns->Ip("link set " + b + " up"));
    }
    m_card.Close();
    std::string error;
    ASSERT_TRUE(m_card.Open("ltcard1", error)) << error;
    const QStringList names = {QStringLiteral("lteng0"), QStringLiteral("lteng1"), QStringLiteral("lteng2")};
    const QStringList descriptions = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")};
    // The configuration starts on adapter 2, which makes the result 1 a real change and not a
    // value left from before.
    m_config.SetNicNum(2);
    int32_t index = -1;
    EXPECT_EQ(Admin().FindNetAdapter(names, descriptions, &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(m_config.GetNicNum(), 1);
    EXPECT_EQ(m_config.GetNicName(), u"lteng1");
    EXPECT_EQ(m_config.GetNicDesp(), u"one");

    // No card anywhere: the adapter stored before comes back.
    m_card.Close();
    // Set to -1 again, because a failed search must leave the caller's index untouched.
    index = -1;
    EXPECT_NE(Admin().FindNetAdapter(names, descriptions, &index), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(m_config.GetNicNum(), 1);
    EXPECT_EQ(m_config.GetNicName(), u"lteng1");
    EXPECT_EQ(m_config.GetNicDesp(), u"one");
    // After a search without success the sender must still be running on Ethernet, not stopped by
    // the last attempt.
    EXPECT_EQ(Zk4IsSenderRunning(ZK4_LINK_ETHERNET), S_OK);

    // Three names with two descriptions do not pair up and are refused, as are empty lists.
    EXPECT_EQ(Admin().FindNetAdapter(names, descriptions.mid(1), &index), E_FAIL);
    EXPECT_EQ(Admin().FindNetAdapter({}, {}, &index), E_FAIL);
}

// Adds a screen of one card that is filled in by hand instead of detected, and a dialog whose
// progress messages are recorded.
class ChipTune : public CardOperationsNet {
protected:
    // A chip-21 screen of one card 528 x 16: 66 chips on output 0, a
    // 4,224-byte table (2 sectors, 17 pages).
    void SetUpScreen() {
        CScrnInfo& screen = m_main->HueTuneCallbacker()->ScreenInfo();
        CHWParamReceiver params;
        params.GetParamGeneral()->SetScanMode(8);
        params.GetParamGeneral()->ResetSeqAndGama();
        params.GetParamGeneral()->SetChipType(21);
        screen.SetHwParamReceiver(params);
        auto* card = new CRcvCardInfo;
        card->SetWidth(528);
        card->SetHeight(16);
        screen.AddRcvCardInfo(card);
        // The coefficient set has the same 528 x 16 size as the card. Component 0 is then halved
        // over the left 100 columns, so the input is not uniform.
        m_main->HueTuneCallbacker()->ChromaCoef().ChangeWidthHeight(528, 16);
        m_main->HueTuneCallbacker()->ChromaCoef().SetParamComponent(0, 0, 0, 100, 16, 0.5f);
        m_dialog = std::make_unique<QWidget>();
        // Message 1535 carries the progress in its first parameter. The hook runs inside the
        // listener, so a test can step in while the write is still going on.
        lt::MessageBus::Listen(m_dialog.get(), [this](uint32_t message, uintptr_t w, intptr_t) -> intptr_t {
            if (message == 1535) {
                progress.push_back(uint32_t(w));
                if (onProgress) onProgress(uint32_t(w));
            }
            return 0;
        });
    }
    std::unique_ptr<QWidget> m_dialog;
    std::vector<uint32_t> progress;
    // May stay empty, hence the test before the call: calling an empty std::function throws.
    std::function<void(uint32_t)> onProgress;
};

TEST_F(ChipTune, TablesGoIntoBlock116SectorBySectorAndPageByPage) {
    Restart();
    SetUpScreen();
    ASSERT_EQ(m_main->HueTuneCallbacker()->WriteChipCurrentTune(m_dialog.get(), 0), S_OK);
    const auto erases = m_card.FramesOfType(0xED);
    // Starts at -1, so a call that wrote nothing would not pass for cleared flags.
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0u);
    // The closing report is 0x10064: 1 in the high word and 0x64, which is 100, in the low word.
    // The failing write below ends with 2 in the high word instead.
    EXPECT_EQ(progress.back(), 0x10064u);
    EXPECT_EQ(progress[progress.size() - 2], 100u);
    // 20 sector steps and 17 page steps between the first and the last two.
    EXPECT_EQ(progress.size(), 1u + 20u + 17u + 2u);
    EXPECT_EQ(m_flash->Erases(0), 2);
    // 17 pages are 4,352 bytes. The table fills 4,224 of them, so the last page holds 128 bytes of
    // table followed by 128 bytes that stay at 0xFF.
    const Bytes written = m_flash->Read(0, kTunePage, 17 * 256);
    EXPECT_NE(written, Bytes(written.size(), 0xFF)) << "the table was written";
    // Past the table's 4,224 bytes the last page stays erased.
    EXPECT_EQ(Bytes(written.begin() + 4224, written.end()), Bytes(17 * 256 - 4224, 0xFF));
}

TEST_F(ChipTune, AFailedPageWriteStopsClearsTheFlagsAndReportsFailure) {
    Restart();
    SetUpScreen();
    // Reports from 40 to 99 stop the sender; 0, 39 and the closing 100 do not. The stop happens
    // within the report, so the next page write finds no engine.
    onProgress = [](uint32_t value) {
        // The engine goes away once the sectors are erased.
        if (value > 0 && value < 100 && value >= 40) Zk4SenderStop();
    };
    const HRESULT hr = m_main->HueTuneCallbacker()->WriteChipCurrentTune(m_dialog.get(), 0);
    EXPECT_TRUE(LT_FAILED(hr));
    // The flags must be cleared on the failing path as well, or they would stay set for whatever
    // uses the flash next.
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 0x20000u);
}

// Two cards of 4 x 2 pixels lie side by side over a set of 8 x 2. Each must receive the part of
// the set that its position covers.
TEST_F(CardOperationsNet, ColourCoefficientsGoCardByCardFromTheirPlaceInTheSet) {
    m_flash->SetKinds({4, 4});
    Restart();
    CHueTuneCallbacker& hue = *m_main->HueTuneCallbacker();
    CScrnInfo& screen = hue.ScreenInfo();
    for (int i = 0; i < 2; ++i) {
        auto* card = new CRcvCardInfo;
        // The index says where the card sits in the chain, the x position which columns of the set
        // belong to it: 0 to 3 for card 0 and 4 to 7 for card 1.
        card->SetIndex(i);
        card->SetX(4 * i);
        card->SetWidth(4);
        card->SetHeight(2);
        screen.AddRcvCardInfo(card);
    }
    hue.CorrectCoef().ChangeWidthHeight(8, 2);
    // The order matters: the whole set goes to 0 first, then the right half is raised to 1. Turned
    // round, the second call would wipe out the first.
    hue.CorrectCoef().SetRedParam(0, 0, 8, 2, 0.0f);
    hue.CorrectCoef().SetRedParam(4, 0, 4, 2, 1.0f);  // card 1's part
    QWidget dialog;
    // 0xFFFF addresses both cards here; further down a plain index picks one.
    ASSERT_EQ(hue.WriteCoefToRcvCard(&dialog, 0xFFFF, 0), S_OK);
    EXPECT_EQ(output::SenderNotifyWindow(), &dialog);
    // Blue, green, red, 0xFF per pixel.
    const Bytes zeroRed = {255, 255, 0, 255}, fullRed = {255, 255, 255, 255};
    // 32 bytes are the 8 pixels of one card at 4 bytes each. A coefficient of 0 is stored as byte
    // 0 and one of 1 as 255.
    const Bytes card0 = m_flash->Read(0, 0x0300, 32), card1 = m_flash->Read(1, 0x0300, 32);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(Bytes(card0.begin() + 4 * p, card0.begin() + 4 * p + 4), zeroRed) << p;
        EXPECT_EQ(Bytes(card1.begin() + 4 * p, card1.begin() + 4 * p + 4), fullRed) << p;
    }
    const int erased0 = m_flash->Erases(0), erased1 = m_flash->Erases(1);
    ASSERT_GT(erased1, 0);

    // One card: only that one is written.
    hue.CorrectCoef().SetRedParam(4, 0, 4, 2, 0.0f);
    ASSERT_EQ(hue.WriteCoefToRcvCard(&dialog, 1, 0), S_OK);
    EXPECT_EQ(m_flash->Erases(0), erased0);
    // Card 1 was erased again while card 0's count stood still, so the index limits the write to
    // one card.
    EXPECT_GT(m_flash->Erases(1), erased1);
    const Bytes again = m_flash->Read(1, 0x0300, 4);
    EXPECT_EQ(again, zeroRed);
    output::SetSenderNotifyWindow(m_main.get());
}

// Draws into the calibration library's canvas, switches the show to it and compares the picture
// rebuilt from the sent packets with that canvas.
TEST_F(CardOperationsNet, TheCalibrationSourceFeedsTheScreenUntilStopped) {
    Restart();
    IShowSource* source = nullptr;
    ASSERT_EQ(HueTuneEntryPoints().getShowSource(&source), S_OK);
    IShowSource* again = nullptr;
    ASSERT_EQ(GetHueTuneShowSource(&again), S_OK);
    EXPECT_EQ(source, again) << "the library's own source";
    // The canvas gets the size of the screen window, so the picture on the wire can be compared
    // pixel by pixel without scaling.
    const QRect g = m_main->ScreenWnd(0)->geometry();
    ASSERT_EQ(source->CreateFrame(g.width(), g.height()), S_OK);
    ASSERT_EQ(source->FillRect(0xFFFF0000, 8, 4, 16, 8), S_OK);

    CHueTuneCallbacker& hue = *m_main->HueTuneCallbacker();
    ASSERT_EQ(hue.StartShowSource(), S_OK);
    EXPECT_EQ(m_main->Playback()->ShowMode(), output::kShowCalibration);
    lt::test::Pump(300);
    // The first 300 ms let frames of the earlier show run out. Only what is captured after this
    // point goes into the picture.
    m_card.ClearFrames();
    lt::test::Pump(500);
    // Pixels here; this local hides the inherited list of message keys.
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(0x55, 0, g.width(), g.height(), shown, why)) << why;
    const uint8_t* bytes = nullptr;
    // The pixels are copied between lock and unlock, so the pointer is not used once the frame is
    // released.
    source->LockFrame(&bytes);
    std::vector<uint32_t> canvas(
        reinterpret_cast<const uint32_t*>(bytes),
        reinterpret_cast<const uint32_t*>(bytes) + size_t(g.width()) * size_t(g.height()));
    source->UnlockFrame();
    // The rebuilt picture has no alpha, so it is masked off: 0xFFFF0000 becomes 0xFF0000.
    for (uint32_t& p : canvas) p &= 0xFFFFFF;
    EXPECT_EQ(shown, canvas);
    // Row 4, column 8 is the first pixel of the filled rectangle. On a screen 128 wide that is
    // index 4 * 128 + 8 = 520.
    EXPECT_EQ(shown[size_t(4 * g.width() + 8)], 0xFF0000u);

    EXPECT_EQ(hue.StopShowSource(), S_OK);
    EXPECT_EQ(m_main->Playback()->ShowMode(), output::kShowPlayback);
    EXPECT_EQ(m_main->Playback()->PictureSourceThread(), nullptr);
}

// The same card image is fetched by two commands: one passes it on to the controller and must not
// touch the program's set, the other replaces the set.
TEST_F(CardOperationsNet, TheCardsImageGoesToTheControllerOrReplacesTheProgramsSet) {
    Restart();
    m_flash->SetKinds({4, 4});
    CHWParamReceiver card;
    Layout(card, 2, 64, 32);
    // An unusual value as a mark, which shows later that the set really came from the card.
    card.GetParamGeneral()->SetDutyRatioHighStart(2345);
    const Bytes image = Image(card);
    m_flash->StoreImage(0, image);
    // Cleared first, so the two checks of the modified flag show what each command did.
    ReceiverParams().SetModified(0);
    const Bytes before = Image(ReceiverParams());

    // For the controller: compressed, the program's own set untouched.
    const SReceived data = Answer(QStringLiteral("TideCmd_Net_GetRcvParamFromRcv"));
    ASSERT_EQ(data.kind, 14u);
    // The fixed part is 46 bytes: the command's GUID at 18, the compressed size at 38, the raw
    // size at 42, and the zlib stream from 46 on.
    ASSERT_GE(data.block.size(), 46);
    const auto* b = reinterpret_cast<const uint8_t*>(data.block.constData());
    EXPECT_EQ(lt::GuidFromBytes(b + 18), kCommandId);
    EXPECT_EQ(ResultOf(data), 0);
    const uint32_t count = lt::ReadLE32(b + 38), raw = lt::ReadLE32(b + 42);
    ASSERT_EQ(qsizetype(46 + count), data.block.size());
    Bytes out(raw);
    // uncompress takes the room in the output buffer through n and writes back the length it
    // produced.
    uLongf n = raw;
    ASSERT_EQ(uncompress(out.data(), &n, b + 46, count), Z_OK);
    EXPECT_EQ(out, image);
    EXPECT_EQ(Image(ReceiverParams()), before);
    EXPECT_EQ(ReceiverParams().IsModified(), 0);

    // Into the program: the card's image becomes the set, marked modified.
    const SReceived read = Answer(QStringLiteral("TideCmd_ReadRcvParamToPc"));
    EXPECT_EQ(read.kind, 3u);
    EXPECT_EQ(ResultOf(read), 0);
    EXPECT_EQ(Image(ReceiverParams()), image);
    EXPECT_EQ(ReceiverParams().GetParamGeneral()->GetDutyRatioHighStart(), 2345);
    EXPECT_EQ(ReceiverParams().IsModified(), 1);
}

// The card holds a good image but does not reply to reads. Both commands must report an error, and
// the program's set must come through unchanged and unmarked.
TEST_F(CardOperationsNet, ACardThatDoesNotAnswerLeavesTheProgramsSet) {
    Restart();
    m_flash->SetKinds({4});
    CHWParamReceiver card;
    Layout(card, 1, 64, 32);
    card.GetParamGeneral()->SetDutyRatioHighStart(2345);
    m_flash->StoreImage(0, Image(card));
    m_flash->SetReadSilent(0, true);
    ReceiverParams().SetModified(0);
    const Bytes before = Image(ReceiverParams());

    const SReceived data = Answer(QStringLiteral("TideCmd_Net_GetRcvParamFromRcv"));
    EXPECT_EQ(data.kind, 14u);
    EXPECT_LT(ResultOf(data), 0);
    EXPECT_EQ(data.block.size(), 46) << "no stream";
    const SReceived read = Answer(QStringLiteral("TideCmd_ReadRcvParamToPc"));
    EXPECT_LT(ResultOf(read), 0);
    EXPECT_EQ(Image(ReceiverParams()), before);
    EXPECT_EQ(ReceiverParams().IsModified(), 0);
}

// A coefficient set of the screen's size with a mark of its own at (x, y).
CHueTuneCoef Marked(int width, int height, int x, int y, float red) {
    CHueTuneCoef coef;
    coef.ChangeWidthHeight(width, height);
    coef.SetRedParam(x, y, red);
    // The second mark sits in the last pixel, (127, 63) for a 128 x 64 set, and shows that the
    // file was read to its end.
    coef.SetBuleParam(width - 1, height - 1, 0.25f);
    return coef;
}

// Sends the same load command in three situations: outside the calibration show, during it with a
// file of the right size, and during it with one of the wrong size.
TEST_F(CardOperationsNet, AReceivedLumiFileOfTheScreensSizeIsLoadedDuringTheCalibrationShow) {
    Restart();
    const QByteArray file = QFile::encodeName(m_home.filePath(QStringLiteral("lumi.3fCoef")));
    ASSERT_EQ(Marked(128, 64, 3, 2, 0.5f).CompressTo3FloatsLumiCoefFile(file.constData()), S_OK);
    CHueTuneCoef& coef = m_main->HueTuneCallbacker()->CorrectCoef();

    // Outside the show nothing is loaded.
    EXPECT_EQ(ResultOf(Answer(QStringLiteral("LoadSendLumiCoef"))), 0);
    // The command answered 0 all the same, so its result does not tell whether anything was
    // loaded; the coefficient does.
    EXPECT_NE(coef.GetRedParam(3, 2), 0.5f);

    ASSERT_EQ(ResultOf(Answer(QStringLiteral("TideCmd_EnableHueTuneMode"))), 0);
    ASSERT_EQ(m_main->Playback()->ShowMode(), output::kShowCalibration);
    EXPECT_EQ(ResultOf(Answer(QStringLiteral("LoadSendLumiCoef"))), 0);
    EXPECT_FLOAT_EQ(coef.GetRedParam(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(coef.GetBlueParam(127, 63), 0.25f);
    // A pixel without a mark keeps 1. The next file marks exactly this one with 0.75, which would
    // show up if the refused file got through.
    EXPECT_FLOAT_EQ(coef.GetRedParam(4, 2), 1.0f);

    // A file of another size is refused and changes nothing.
    ASSERT_EQ(Marked(64, 64, 4, 2, 0.75f).CompressTo3FloatsLumiCoefFile(file.constData()), S_OK);
    EXPECT_EQ(ResultOf(Answer(QStringLiteral("LoadSendLumiCoef"))), E_FAIL);
    EXPECT_FLOAT_EQ(coef.GetRedParam(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(coef.GetRedParam(4, 2), 1.0f);

    EXPECT_EQ(ResultOf(Answer(QStringLiteral("TideCmd_DisableHueTuneMode"))), 0);
    EXPECT_EQ(m_main->Playback()->ShowMode(), output::kShowPlayback);
}

// What the calibration and storage entries saw, in order.
std::vector<std::string>& FlowCalls() {
    static std::vector<std::string> calls;
    return calls;
}
// The library entries are plain function pointers and cannot capture anything, so the recorder
// reaches the callbacker through this pointer. The test sets it and clears it at the end.
CHueTuneCallbacker* g_hue = nullptr;
HRESULT RecordLanguage(IHueTuneCallbacker*) {
    FlowCalls().push_back("language");
    return S_OK;
}
HRESULT RecordManual(IHueTuneCallbacker*) {
    // Loaded before: the set has screen 0's size; saved after: no file yet.
    const bool loaded = g_hue->CorrectCoef().GetWidth() == 128;
    // Looked at while the dialog entry runs, so it tells whether the file was there before the
    // dialog returned.
    const bool saved = QFile::exists(GetModuleFolder() + QStringLiteral("1.ccc"));
    FlowCalls().push_back(QStringLiteral("manual cards=%1 loaded=%2 saved=%3")
                              .arg(g_hue->ScreenInfo().GetRcvCardCount())
                              .arg(loaded)
                              .arg(saved)
                              .toStdString());
    return S_OK;
}
long RecordStorageLanguage(IZk4StorageCallbacker*) {
    FlowCalls().push_back("storage language");
    return 0;
}
long RecordPictures(IZk4StorageCallbacker* callback) {
    CScrnInfo* info = nullptr;
    callback->GetScreenInfo(&info);
    // A missing screen record is logged as -1, which cannot be taken for an empty chain.
    FlowCalls().push_back(
        QStringLiteral("pictures cards=%1").arg(info ? info->GetRcvCardCount() : -1).toStdString());
    return 0;
}

// Puts recorders in place of the library entries and sends the window's menu commands. The
// recorded lines show how far each command got and what the screen record held at that moment.
TEST_F(CardOperationsNet, CalibrationAndStorageRecordingRunTheLibrariesOverThePreparedScreen) {
    HueTuneEntries& hue = HueTuneEntryPoints();
    StorageEntries& storage = StorageEntryPoints();
    const HueTuneEntries savedHue = hue;
    const StorageEntries savedStorage = storage;
    hue.setColLanguagePara = &RecordLanguage;
    hue.doManualCorrection = &RecordManual;
    storage.setLanguagePara = &RecordStorageLanguage;
    storage.doRecordPicVideo = &RecordPictures;
    g_hue = m_main->HueTuneCallbacker();
    CHWParamReceiver cards;
    cards.GetParamGeneral()->SetEnableHueTune(1);
    m_flash->SetKinds({4, 4});
    m_flash->StoreImage(0, Image(cards));
    Layout(ReceiverParams(), 2, 32, 32);
    Restart();
    // Codes waiting for the prompt. An empty list acts as a cancelled prompt, and each code serves
    // one prompt only.
    QStringList codes;
    CCardOperations::SAsk ask;
    ask.code = [&](QString& entered) {
        if (codes.isEmpty()) return false;
        entered = codes.takeFirst();
        return true;
    };
    ask.screen = [](int32_t) { return 0; };
    m_main->CardOps().SetAsk(ask);
    const QString coef = GetModuleFolder() + QStringLiteral("1.ccc");
    using Calls = std::vector<std::string>;
    // Clears the log before sending, so each check sees one command. Send returns after the
    // command has been handled, and the log can be read at once.
    auto command = [&](int32_t id) {
        FlowCalls().clear();
        MessageBus::Send(m_main.get(), output::kMsgCommand, uintptr_t(id), 0);
    };

    // The password prompt cancelled: nothing runs.
    command(33247);
    // The language is set before the code is asked for, so this entry appears even when the prompt
    // is cancelled.
    EXPECT_EQ(FlowCalls(), Calls{"language"});
    // A preparation the user declines: no dialog and no coefficient file.
    m_config.SetUseRcvParam(0);
    answer = QMessageBox::No;
    codes = {QString::fromLatin1(QByteArray::fromHex("353733"))};
    command(33247);
    EXPECT_EQ(FlowCalls(), Calls{"language"});
    // Declining must not leave a coefficient file behind, because the next step relies on its
    // absence when it expects saved=0.
    EXPECT_FALSE(QFile::exists(coef));
    // Prepared: the files loaded, the dialog, the files saved.
    m_config.SetUseRcvParam(1);
    answer = QMessageBox::Yes;
    codes = {QString::fromLatin1(QByteArray::fromHex("353733"))};
    command(33247);
    EXPECT_EQ(FlowCalls(), (Calls{"language", "manual cards=2 loaded=1 saved=0"}));
    // The file was absent while the dialog ran and is there now, so it is saved after the dialog
    // returns.
    EXPECT_TRUE(QFile::exists(coef));

    // Storage recording gets the record its preparation made (cards with
    // storage flash).
    m_flash->SetKinds({0x84, 0x84});
    CHWParamReceiver two;
    Layout(two, 2, 32, 32);
    m_flash->StoreImage(0, Image(two));
    shown.clear();
    command(33252);
    EXPECT_EQ(FlowCalls(), (Calls{"storage language", "pictures cards=2"})) << shown.join(u',').toStdString();

    // This point is reached because the test body uses EXPECT only. An ASSERT above could return
    // early and leave the recorders in the tables for the tests that follow.
    hue = savedHue;
    storage = savedStorage;
    g_hue = nullptr;
}

TEST_F(CardOperationsNet, StopOnTheAdapterLooksForTheCardsOnEveryPort) {
    m_flash->SetKinds({4});
    Restart();
    // Returns the detection requests made after a given mark. The minimum keeps the start within
    // the list should it be shorter than the mark.
    auto askedSince = [&](size_t from) {
        const std::vector<int> asked = m_flash->DetectRequests();
        return std::vector<int>(asked.begin() + std::ptrdiff_t(std::min(from, asked.size())), asked.end());
    };
    size_t before = m_flash->DetectRequests().size();
    MessageBus::Send(m_main.get(), output::kMsgCommand, 32879, 0);
    // The search goes on after Send returns, so its first request is waited for, up to 5 seconds.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !askedSince(before).empty(); }, 5000));
    EXPECT_EQ(askedSince(before), std::vector<int>{0});
    // With a sending card the cards are its business.
    m_config.SetIsUseSendCard(1);
    before = m_flash->DetectRequests().size();
    MessageBus::Send(m_main.get(), output::kMsgCommand, 32879, 0);
    // That nothing is asked can only be shown by waiting a fixed time; 300 ms are given here.
    QTest::qWait(300);
    EXPECT_TRUE(askedSince(before).empty());
}

// The control of the open modal tool with the given number.
template <class W = QWidget>
W* ToolControl(int id) {
    // Looks a control up by its controlId property. The result is null while no modal tool is open
    // and also when no control of type W has the number, which lets the caller poll for the tool.
    QWidget* tool = QApplication::activeModalWidget();
    if (!tool) return nullptr;
    for (W* w : tool->findChildren<W*>())
        if (w->property("controlId").toInt() == id) return w;
    return nullptr;
}

// Runs the real tools behind two menu commands. Each command blocks in a modal window, so a timer
// operates the tool from inside, and the results are checked once the window has closed.
TEST_F(CardOperationsNet, TheCalibrationCommandsRunTheToolsOverTheCardsAndKeepTheirEdits) {
    lt::test::CScriptedPrompter prompter;
    CHWParamReceiver cards;
    cards.GetParamGeneral()->SetEnableHueTune(1);
    cards.GetParamGeneral()->SetEnableChromaCorrect(1);
    m_flash->SetKinds({4, 4});
    for (int i = 0; i < 2; ++i) {
        m_flash->SetArea(i, 32 * i, 0, 32, 32);
        m_flash->SetRecordBytes(i, 2, {10, 0});  // a logic that takes chroma
    }
    m_flash->StoreImage(0, Image(cards));
    Layout(ReceiverParams(), 2, 32, 32);
    Restart();
    QStringList codes;
    CCardOperations::SAsk ask;
    ask.code = [&](QString& entered) {
        if (codes.isEmpty()) return false;
        entered = codes.takeFirst();
        return true;
    };
    ask.screen = [](int32_t) { return 0; };
    m_main->CardOps().SetAsk(ask);
    CHueTuneCallbacker& hue = *m_main->HueTuneCallbacker();

    // The stored sets the commands load: one value off the cards' area.
    {
        CHueTuneCoef coef;
        coef.ChangeWidthHeight(128, 64);
        // The two cards cover x 0 to 63 and y 0 to 31. The value at (100, 50) lies outside, so
        // finding it again in the saved file shows that an edit keeps the rest of the set.
        coef.SetRedParam(100, 50, 0.5f);
        ASSERT_EQ(coef.SaveToFile(QFile::encodeName(Home(QStringLiteral("1.ccc"))).constData()), S_OK);
        CChromaCorrectCoef chroma;
        chroma.ChangeWidthHeight(128, 64);
        chroma.SetParamComponent(0, 100, 50, 0.5f);
        ASSERT_EQ(chroma.SaveToFile(QFile::encodeName(Home(QStringLiteral("1.chcc"))).constData()), S_OK);
    }

    // Filled in by the timer while the command blocks and checked after it returns. The initial
    // values fail the checks if the tool never opens.
    struct SSeen {
        bool opened = false, loaded = false, written = false, red = false;
        int bar = -1;
        int erases = 0;
    };
    // In the open tool: write to all cards, lower the second card's area by 0.04,
    // show red, close.
    // The tool opens once the preparation is through: looked for until then.
    QTimer poll;
    poll.setInterval(50);
    // Has to be called before the command, since that does not return until the tool is closed.
    // seen refers to the caller's record, which must live until then; chroma is copied because the
    // parameter ends with this call.
    auto drive = [&](bool chroma, SSeen& seen) {
        // Removes the handler of the previous run, which would otherwise work on the second tool
        // as well.
        QObject::disconnect(&poll, nullptr, nullptr, nullptr);
        QObject::connect(&poll, &QTimer::timeout, [&, chroma] {
            auto* writeAll = ToolControl<QPushButton>(9026);
            if (!writeAll) return;
            // Stopped before anything is clicked: the steps below process events, and a further
            // tick would start the whole sequence again inside itself.
            poll.stop();
            seen.opened = true;
            seen.loaded = chroma ? hue.ChromaCoef().GetParamComponent(0, 100, 50) == 0.5f
                                 : hue.CorrectCoef().GetRedParam(100, 50) == 0.5f;
            const int erased = m_flash->Erases(0);
            const size_t asked = prompter.Requests().size();
            writeAll->click();
            seen.erases = m_flash->Erases(0) - erased;
            if (!chroma) {
                // Cuts the second card's 32 x 32 part out of the set at x = 32 and compares its
                // 4,096 bytes with that card's flash. The chroma run skips this, and its written
                // field is not checked.
                CHueTuneCoef part;
                part.ChangeWidthHeight(32, 32);
                part.ImportFrom(hue.CorrectCoef(), 32, 0);
                const uint8_t* four = part.Get4BytesCoef();
                seen.written = m_flash->Read(1, 0x0300, 32 * 32 * 4) == Bytes(four, four + 32 * 32 * 4);
            }
            // The last values are queued behind the write's return.
            lt::test::WaitFor([&] { return prompter.Requests().size() >= asked + 1; }, 2000);
            seen.bar = ToolControl<QProgressBar>(9050)->value();
            ToolControl<QComboBox>(2069)->setCurrentIndex(2);
            ToolControl<QPushButton>(9048)->click();
            ToolControl<QPushButton>(9029)->click();
            lt::test::Pump(300);
            // Frames sent before the change of picture are dropped, so the capture below holds the
            // new one.
            m_card.ClearFrames();
            lt::test::Pump(500);
            const QRect g = m_main->ScreenWnd(0)->geometry();
            std::vector<uint32_t> shown;
            std::string why;
            // True only if the calibration show is on, a whole picture could be rebuilt and all
            // its pixels are pure red.
            seen.red = m_main->Playback()->ShowMode() == output::kShowCalibration &&
                       m_card.AssemblePicture(0x55, 0, g.width(), g.height(), shown, why) &&
                       std::all_of(shown.begin(), shown.end(), [](uint32_t p) { return p == 0xFF0000u; });
            // Ends the modal loop, which lets the command return to the test.
            QApplication::activeModalWidget()->close();
        });
        poll.start();
    };
    auto command = [&](int32_t id) {
        // Refilled for each command, as the prompt uses the code up.
        codes = {QString::fromLatin1(QByteArray::fromHex("353733"))};
        MessageBus::Send(m_main.get(), output::kMsgCommand, uintptr_t(id), 0);
    };

    SSeen manual;
    drive(false, manual);
    command(33247);
    EXPECT_TRUE(manual.opened) << shown.join(u',').toStdString();
    EXPECT_TRUE(manual.loaded);
    EXPECT_GT(manual.erases, 0);
    EXPECT_TRUE(manual.written);
    EXPECT_EQ(manual.bar, 100);
    EXPECT_TRUE(manual.red);
    EXPECT_EQ(m_main->Playback()->ShowMode(), output::kShowPlayback) << "closing gave the wall back";
    ASSERT_FALSE(prompter.Messages().isEmpty());
    EXPECT_EQ(prompter.Messages()[0], u"Not found")
        << "the library's own box (no text in this language file)";
    EXPECT_EQ(prompter.Requests()[0].icon, PromptIcon::kNone);
    CHueTuneCoef saved;
    ASSERT_EQ(saved.LoadFromFile(QFile::encodeName(Home(QStringLiteral("1.ccc"))).constData()), S_OK);
    // Pixel (40, 3) belongs to the second card, x 32 to 63, and drops from 1 to 0.96. Pixel (3, 3)
    // on the first card keeps 1, and the stored 0.5 outside both cards survives.
    EXPECT_FLOAT_EQ(saved.GetRedParam(40, 3), 0.96f) << "the second card's area lowered";
    EXPECT_FLOAT_EQ(saved.GetRedParam(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(saved.GetRedParam(100, 50), 0.5f);

    SSeen chroma;
    // The same steps on the chroma set, which is loaded from and saved to its own file.
    drive(true, chroma);
    command(33319);
    EXPECT_TRUE(chroma.opened) << shown.join(u',').toStdString();
    EXPECT_TRUE(chroma.loaded);
    EXPECT_GT(chroma.erases, 0);
    EXPECT_EQ(chroma.bar, 100);
    EXPECT_TRUE(chroma.red);
    CChromaCorrectCoef savedChroma;
    ASSERT_EQ(savedChroma.LoadFromFile(QFile::encodeName(Home(QStringLiteral("1.chcc"))).constData()), S_OK);
    EXPECT_FLOAT_EQ(savedChroma.GetParamComponent(0, 40, 3), 0.96f);
    EXPECT_FLOAT_EQ(savedChroma.GetParamComponent(0, 3, 3), 1.0f);
    EXPECT_FLOAT_EQ(savedChroma.GetParamComponent(0, 100, 50), 0.5f);
}

}  // namespace
}  // namespace lt::shell::test
