/*
 * Drives the receiver settings dialog through its command numbers and checks what reaches the
 * parameter set, the configuration, the host and the message bus. Answers to file dialogs and
 * questions are queued in the prompter before the command that asks for them, since the question
 * comes up inside that call. The host records its calls with their arguments, and the tests read
 * those records back by position. Modal windows and popup menus block their caller, so a zero
 * timer started beforehand acts from within their event loop. Hooks and the main window
 * registration outlive a test, so a test that sets them clears them at its end.
 */
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <chrono>

#include "DialogFixture.h"
#include "ParamFiles.h"
#include "ReadOnlyMount.h"
#include "SubDialogs.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;
using lt::test::SetImage;

namespace {

class RcvSettingDlgTest : public lt::test::RcvDialogTest {};

// A new gamma makes the set's image differ from the one before, and the modified mark is set by
// hand because the change does not pass through the dialog here.
void Touch(CHWParamReceiver& set, float gamma) {
    set.GetParamGeneral()->SetGamma(gamma);
    set.SetModified(1);
}

// Goes through save, change, load and a failed load on one dialog, so each part starts from the
// state the part before it left.
TEST_F(RcvSettingDlgTest, SaveThenLoadGivesTheSameSet) {
    auto dialog = Open();
    CHWParamReceiver& set = m_host.RcvParam();
    Touch(set, 2.2f);
    const QString path = m_dir.filePath("screen.rcvp");
    m_prompter.ScriptFiles({path});
    dialog->OnCommand(1011);
    ASSERT_TRUE(QFile::exists(path));
    const FileRequest asked = m_prompter.Requests().back().file;
    EXPECT_EQ(asked.mode, FileRequest::kSave);
    EXPECT_EQ(asked.name, "new.rcvp");
    EXPECT_EQ(asked.folder, ParameterFolder(m_host.Config().GetLanguage()));
    EXPECT_EQ(asked.filter, "(*.rcvp)|*.rcvp|All Files (*.*)|*.*||");
    EXPECT_EQ(set.IsModified(), 0);
    EXPECT_EQ(C<QLineEdit>(dialog.get(), 1018)->text(), path);
    EXPECT_EQ(m_host.Config().GetScreenConfigFile(0), path);
    // Taken after the save, this image is the reference for the load: gamma 2.2 has to come back
    // after the change to 3.1.
    const QByteArray saved = SetImage(set);

    Touch(set, 3.1f);
    m_prompter.ScriptFiles({path});
    dialog->OnCommand(1021);
    EXPECT_EQ(SetImage(set), saved);
    EXPECT_EQ(set.IsModified(), 0);

    // A truncated file: the message, and the set as it was.
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = m_dir.filePath("cut.rcvp");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Eight bytes are missing at the end, so the start of the file is still good and a loader that
    // applied data while reading would leave traces in the set.
    out.write(bytes.left(bytes.size() - 8));
    out.close();
    // Gamma 1.8 is in neither file, so the comparison below would also notice if the set fell back
    // to the last saved state.
    Touch(set, 1.8f);
    const QByteArray before = SetImage(set);
    m_prompter.ScriptFiles({cut});
    dialog->OnCommand(1021);
    EXPECT_EQ(m_prompter.Messages().back(), T("SCREENSETUP_COMMEN_OPENPARA_ERROR"));
    EXPECT_EQ(SetImage(set), before);
    // A failed load must not replace the remembered path, which still names the last file that
    // worked.
    EXPECT_EQ(m_host.Config().GetScreenConfigFile(0), path);
}

// Three ways for a save to go wrong, with one that succeeds in between. That good save supplies
// the path which the last failure must leave in place.
TEST_F(RcvSettingDlgTest, SavesThatAreRefusedOrFail) {
    auto dialog = Open();
    CHWParamReceiver& set = m_host.RcvParam();
    CHWParamRcvGeneral& g = *set.GetParamGeneral();

    // High refresh without a base rate: nothing is asked or written.
    g.SetChipType(0);
    g.SetScanMethod(1);
    // The base rate is tiny but not zero, so this shows that the check treats a value as small as
    // 0.0005 as no rate, and not just an exact 0.
    g.HR_SetBaseRefresh(0.0005f);
    set.SetModified(1);
    dialog->OnCommand(1011);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_INVALID_REFRESH_RATE_NOT_SUPPORT_SAVE"));
    EXPECT_EQ(Asked("ChooseFile"), 0);
    // Back to normal scan, or the same refusal would stop the saves below before a file is asked
    // for.
    g.SetScanMethod(0);

    lt::test::ReadOnlyMount locked({"old.rcvp"});
    if (!locked.Ready()) GTEST_SKIP() << "needs root for a read-only mount";
    // A read-only file: said, then the save dialog again.
    const QString good = m_dir.filePath("good.rcvp");
    // Two answers are queued: the first names the read-only file, the second serves the dialog
    // that comes up again after the message. That makes the two file requests counted below.
    m_prompter.ScriptFiles({locked.Path("old.rcvp")});
    m_prompter.ScriptFiles({good});
    dialog->OnCommand(1011);
    EXPECT_TRUE(m_prompter.Messages().contains(T("IDS_READONLY_FILE")));
    EXPECT_EQ(Asked("ChooseFile"), 2);
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_EQ(set.IsModified(), 0);

    // A folder that cannot be written: a failure, and the set still unsaved.
    set.SetModified(1);
    m_prompter.ScriptFiles({locked.Path("new.rcvp")});
    dialog->OnCommand(1011);
    EXPECT_EQ(m_prompter.Messages().back(), T(kSaveFailKey));
    EXPECT_EQ(set.IsModified(), 1);
    // Both the configuration and the path field keep the file of the last save that worked.
    EXPECT_EQ(m_host.Config().GetScreenConfigFile(0), good);
    EXPECT_EQ(C<QLineEdit>(dialog.get(), 1018)->text(), good);
}

// ShowRcvSetting does not return until the dialog closes, so the checks run from a timer inside
// its event loop and end with reject(). The flag proves that they ran at all, since a timer that
// never fired would otherwise pass unnoticed.
TEST_F(RcvSettingDlgTest, TheEntryOpensTheLayoutOnlyForm) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CRcvSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        for (int id : {1021, 1011, 1018, 1023}) EXPECT_TRUE(C(dialog, id)->isHidden()) << id;
        EXPECT_TRUE(dialog->windowTitle().contains("(screen 1)")) << dialog->windowTitle().toStdString();
        EXPECT_EQ(dialog->ParametersPage(), nullptr);
        dialog->reject();
    });
    EXPECT_EQ(m_entry->ShowRcvSetting(), S_OK);
    EXPECT_TRUE(seen);
    // The host gets the screen index counted from 0, while the title counts from 1.
    const auto screens = m_host.CallsOf("SetCurrentScreen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0][0].toInt(), 0);
}

// The three controls are hidden for screen index 0 and shown for index 1.
TEST_F(RcvSettingDlgTest, SkipFieldAndPortsByScreenAndCard) {
    auto first = Open(CRcvSettingDlg::kFull, 0);
    for (int id : {8065, 8074, 8075}) EXPECT_TRUE(C(first.get(), id)->isHidden()) << id;
    auto second = Open(CRcvSettingDlg::kFull, 1);
    for (int id : {8065, 8074, 8075}) EXPECT_FALSE(C(second.get(), id)->isHidden()) << id;
    EXPECT_TRUE(second->windowTitle().contains("(screen 2)"));

    const int firstIds[3] = {32798, 32815, 32816};
    // Capabilities 1 and 2 give four ports, 0 and 3 give two. The order of the loop makes the
    // count go from two to four, so a menu kept from an earlier call would show.
    for (int capability : {3, 0, 1, 2}) {
        second->SetPortCapability(uint8_t(capability));
        const int ports = capability == 1 || capability == 2 ? 4 : 2;
        for (int menu = 0; menu < 3; ++menu) {
            QMenu* popup = second->BuildPortMenu(CRcvSettingDlg::PortMenu(menu));
            ASSERT_EQ(popup->actions().size(), ports) << capability << "/" << menu;
            EXPECT_EQ(popup->actions()[0]->data().toInt(), firstIds[menu]);
            // BuildPortMenu hands the menu to its caller, who deletes it.
            delete popup;
        }
    }
}

// Closing a modified set asks first, and the test takes the answers Cancel, No and Yes in turn.
// The dialog is shown beforehand because visibility is how the test tells whether it closed.
TEST_F(RcvSettingDlgTest, ClosingAModifiedSet) {
    CHWParamReceiver& set = m_host.RcvParam();
    auto dialog = Open();
    dialog->show();

    set.SetModified(1);
    auto* notice = C<QLabel>(dialog.get(), 8024);
    // The notice follows the modified mark with a delay, so the test waits for it instead of
    // looking once.
    EXPECT_TRUE(lt::test::WaitFor([&] { return notice->isVisible(); }));
    EXPECT_TRUE(IsRedText(notice));

    m_prompter.ScriptAsk(kPromptCancel);
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_SCREENSetup_CRcvSetDlg_IsModified"));

    m_prompter.ScriptAsk(kPromptNo);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    // No closes without saving and leaves the mark set, which is why the same dialog asks again
    // when it is shown and closed below.
    EXPECT_EQ(set.IsModified(), 1);

    dialog->show();
    const QString path = m_dir.filePath("closing.rcvp");
    m_prompter.ScriptAsk(kPromptYes);
    // Yes leads on to the save dialog, so a file answer has to be queued as well.
    m_prompter.ScriptFiles({path});
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(set.IsModified(), 0);
    EXPECT_TRUE(lt::test::WaitFor([&] { return notice->isHidden(); }));
}

// Times the message with a steady clock, which changes of the system time do not disturb. The
// listener counts a message only when both of its parameters are 0.
TEST_F(RcvSettingDlgTest, TheMainWindowHearsEveryTwoSeconds) {
    QObject mainWindow;
    std::vector<std::chrono::steady_clock::time_point> heard;
    lt::MessageBus::Listen(&mainWindow, [&](uint32_t message, uintptr_t w, intptr_t l) -> intptr_t {
        if (message == kMsgRcvSettingOpen && w == 0 && l == 0)
            heard.push_back(std::chrono::steady_clock::now());
        return 0;
    });
    lt::MessageBus::SetMainWindow(&mainWindow);
    // Taken before the dialog is built, so the first interval also contains the time to open it.
    // Only a lower limit is checked for that one.
    const auto opened = std::chrono::steady_clock::now();
    {
        auto dialog = Open();
        ASSERT_TRUE(lt::test::WaitFor([&] { return heard.size() >= 2; }, 6000));
    }
    // Counted after the inner block has destroyed the dialog. The 2300 ms below are longer than
    // one period, so a timer still running would add an entry.
    const size_t count = heard.size();
    // Qt's coarse timers may fire up to 5% early; a loaded machine late.
    EXPECT_GE(heard[0] - opened, std::chrono::milliseconds(1800));
    EXPECT_GE(heard[1] - heard[0], std::chrono::milliseconds(1800));
    EXPECT_LT(heard[1] - heard[0], std::chrono::milliseconds(3500));
    lt::test::Pump(2300);
    EXPECT_EQ(heard.size(), count) << "nothing once the dialog is gone";
    // The window is a local object and must be unregistered before it goes out of scope.
    lt::MessageBus::SetMainWindow(nullptr);
}

// Chooses the item of the port menu that pops up next, by the keyboard.
void ChoosePopupItem(int index) {
    // Has to be called before the command that opens the menu, as the menu blocks until an item is
    // chosen. The first Down key selects item 0, so index 1 takes two key presses.
    QTimer::singleShot(0, [index] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        for (int i = 0; i <= index; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(popup, &down);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(popup, &enter);
    });
}

// Follows the arguments of SendRcvParam: 0 is the number typed in field 8065, 1 the port, 2 the
// basic-parameter file, 3 the scan method and 4 whether only marked cards are meant. The recorded
// calls add up over the whole test, so later indices count from its start.
TEST_F(RcvSettingDlgTest, SendingThroughTheHost) {
    CHWParamReceiver& set = m_host.RcvParam();
    m_host.Config().SetIsUseSendCard(0);
    SRcvRegionData card;
    ASSERT_TRUE(set.GetRcvLayOut()->GetRcvRegion(0, card));
    card.flags |= SRcvRegionData::kMarked;
    // GetRcvRegion fills a copy, so the changed flags count only once they are written back.
    set.GetRcvLayOut()->SetRcvRegion(0, card);

    auto dialog = Open(CRcvSettingDlg::kFull, 1);
    C<QLineEdit>(dialog.get(), 8065)->setText("3");
    m_prompter.ScriptAsk(kPromptNo);
    dialog->OnCommand(1024);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_MARK_REC"));
    auto sent = m_host.CallsOf("SendRcvParam");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0].toInt(), 3);
    EXPECT_EQ(sent[0][1].toInt(), 0);
    EXPECT_FALSE(sent[0][2].isValid()) << "no basic-parameter file";
    EXPECT_EQ(sent[0][3].toInt(), -1);
    EXPECT_EQ(sent[0][4].toInt(), 0);
    // Without a sending card a send that worked leaves the cards on their own.
    EXPECT_TRUE(C<QRadioButton>(dialog.get(), 1026)->isChecked());
    EXPECT_EQ(m_host.Config().IsUseRcvParam(), 1);

    m_prompter.ScriptAsk(kPromptYes);
    // This command carries its port in its number and sends to port 2. The answer Yes turns the
    // last argument to 1, where No gave 0.
    dialog->OnCommand(32813);
    sent = m_host.CallsOf("SendRcvParam");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][1].toInt(), 2);
    EXPECT_EQ(sent[1][4].toInt(), 1);

    // Without marked cards nothing is asked.
    card.flags &= ~SRcvRegionData::kMarked;
    set.GetRcvLayOut()->SetRcvRegion(0, card);
    const int asks = Asked("Ask");
    dialog->OnCommand(1024);
    EXPECT_EQ(Asked("Ask"), asks);
    EXPECT_EQ(m_host.CallsOf("SendRcvParam").size(), 3u);

    auto* bar = C<QProgressBar>(dialog.get(), 1015);
    // Values below 0x10000 are the percentage, so 0x37 moves the bar to 55. 0x10000 reports the
    // end and fills the bar, and 0x20000 reports a failure.
    lt::MessageBus::Send(dialog.get(), kMsgEvent3, 0x37, 0);
    EXPECT_EQ(bar->value(), 55);
    lt::MessageBus::Send(dialog.get(), kMsgEvent3, 0x10000, 0);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDD109_SEND_COMPLETE"));
    lt::MessageBus::Send(dialog.get(), kMsgEvent3, 0x20000, 0);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_SCREENSetup_CRcvSetDlg_SendFail"));
    EXPECT_TRUE(C(dialog.get(), 1024)->isEnabled());
    EXPECT_TRUE(C(dialog.get(), 1025)->isEnabled());
    lt::MessageBus::Send(dialog.get(), kMsgAllSent, 0x10000, 0);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDD109_SEND_COMPLETE"));

    // A failed send leaves the source as it was.
    m_host.Config().SetUseRcvParam(0);
    C<QRadioButton>(dialog.get(), 1019)->setChecked(true);
    m_host.SetAnswer("SendRcvParam", -1);
    dialog->OnCommand(1024);
    EXPECT_EQ(m_host.Config().IsUseRcvParam(), 0);

    // With a sending card the port comes from the menu.
    m_host.SetAnswer("SendRcvParam", 0);
    m_host.Config().SetIsUseSendCard(1);
    // Queued before the command, which opens the port menu and waits for a choice.
    ChoosePopupItem(1);
    dialog->OnCommand(1024);
    sent = m_host.CallsOf("SendRcvParam");
    // The failed send was recorded too, so this is the fifth call and has index 4.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[4][1].toInt(), 1);
    EXPECT_EQ(m_host.Config().IsUseRcvParam(), 0) << "a sending card keeps the source";
}

// The hook is a plain function pointer and cannot capture anything, so the result for the next
// export is passed through this variable.
int ExportAnswer = 0;
int Export(QWidget*) {
    return ExportAnswer;
}

TEST_F(RcvSettingDlgTest, DeveloperExportOnCtrlAltDoubleClick) {
    auto dialog = Open();
    // The hook is shared by the whole process and is reset at the end, so that later tests do not
    // run into it.
    DeveloperExportHook() = &Export;
    // Result codes and the message each must bring. -7 stands for codes without a message of their
    // own, which share the last text.
    struct Case {
        int answer;
        const char* key;
    } cases[] = {{0, "ScreenSetup_RecvSetting_Succeed"},
                 {-2, "ScreenSetup_RecvSetting_OpenFailed"},
                 {-3, "ScreenSetup_RecvSetting_CreateFailed"},
                 {-7, "ScreenSetup_RecvSetting_OtherErr"}};
    const QPointF at(5, 5);
    for (const Case& c : cases) {
        ExportAnswer = c.answer;
        QMouseEvent click(QEvent::MouseButtonDblClick, at, dialog->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(dialog.get(), &click);
        EXPECT_EQ(m_prompter.Messages().back(), T(c.key)) << c.answer;
    }
    // Ctrl without Alt must do nothing, which only an unchanged number of messages can show.
    const size_t said = m_prompter.Messages().size();
    QMouseEvent plain(QEvent::MouseButtonDblClick, at, dialog->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(dialog.get(), &plain);
    EXPECT_EQ(size_t(m_prompter.Messages().size()), said);
    DeveloperExportHook() = nullptr;
}

// A chosen file is loaded as a trial before it is taken, so the junk file leaves the standard text
// in place. The good one then appears in the field and travels with the send until command 8129
// drops it.
TEST_F(RcvSettingDlgTest, BasicParameterFileOfTheLayoutOnlyForm) {
    auto dialog = Open(CRcvSettingDlg::kLayoutOnly);
    auto* shown = C<QLineEdit>(dialog.get(), 1020);
    EXPECT_EQ(shown->text(), T("IDS_SCREENSetup_UseFirstRcvBasicParam"));

    const QString basic = m_dir.filePath("first.rcvbp");
    CHWParamReceiver source;
    ASSERT_EQ(source.SaveToFile(basic, 1), S_OK);
    const QString junk = m_dir.filePath("junk.rcvbp");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not parameters");
    // Closing writes out the buffered text before the dialog opens the same file.
    f.close();

    m_prompter.ScriptFiles({junk});
    dialog->OnCommand(8128);
    EXPECT_EQ(shown->text(), T("IDS_SCREENSetup_UseFirstRcvBasicParam"))
        << "a file that does not load is not taken";
    m_prompter.ScriptFiles({basic});
    dialog->OnCommand(8128);
    EXPECT_EQ(shown->text(), basic);

    m_host.Config().SetIsUseSendCard(0);
    dialog->OnCommand(1024);
    auto sent = m_host.CallsOf("SendRcvParam");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2].toString(), basic);
    EXPECT_EQ(sent[0][3].toInt(), 0) << "the scan-method chooser's first value";

    dialog->OnCommand(8129);
    EXPECT_EQ(shown->text(), T("IDS_SCREENSetup_UseFirstRcvBasicParam"));
    dialog->OnCommand(1024);
    sent = m_host.CallsOf("SendRcvParam");
    ASSERT_EQ(sent.size(), 2u);
    // An invalid QVariant means that no file is passed, which differs from passing an empty name.
    EXPECT_FALSE(sent[1][2].isValid());
}

}  // namespace
