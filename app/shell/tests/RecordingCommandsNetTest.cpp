// The recording commands of the real main window, on an X server of its own
// with a two-page project playing and the sending engine on a veth pair: the
// program recording prepares the screen from the cards, records the program
// into the fake card's storage through the recorder library's dialog and
// gives the screen back to playback; the picture-and-video and frame-file
// commands open their dialogs.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "FakeScreenSetup.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ShellNetEnv.h"
#include "lt/endian.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "render/IRenderEngine.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

// One card of 32 x 20 pixels: a picture fills one 2048-byte storage page.
constexpr int W = 32, H = 20;

// The dialog a command opened, told apart by a control only it has.
enum class Opened { kNone, kProgram, kPicVideo, kGvx };

QWidget* Child(QWidget* dialog, int id) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property("controlId").toInt() == id) return w;
    return nullptr;
}

Opened Kind(QWidget* dialog) {
    if (Child(dialog, 1741)) return Opened::kProgram;
    if (Child(dialog, 5042)) return Opened::kGvx;
    if (Child(dialog, 5008)) return Opened::kPicVideo;
    return Opened::kNone;
}

class RecordingCommands : public ShellNetTest {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The dialogs open on the X server.
        SetUpShell("ZK4STORAGE_COMMEN_SendOver=ZK4STORAGE_COMMEN_SendOver\n", false);
        if (HasFatalFailure()) return;

        m_flash = std::make_unique<lt::test::CFakeCardFlash>(m_card);
        m_flash->SetKinds({0x84});
        m_flash->SetArea(0, 0, 0, W, H);
        CHWParamReceiver params;
        ASSERT_TRUE(MakeLayout(params, 1, W, H, 0));
        std::vector<uint8_t> image(65536);
        ASSERT_EQ(params.SaveToBuffer(image.data(), uint32_t(image.size()), 255), S_OK);
        image.resize(size_t(params.GetFileLength(255)));
        m_flash->StoreImage(0, image);

        InitConfig(W, H);
        m_config.SetUseRcvParam(1);
        m_config.SetPlayMode(1);
        Zk4SetCallBackFun(&output::OnSenderEvent);
        ScreenSetupEntryPoint() = nullptr;
        MainDialogOptions options;
        options.maxTexture = QSize(4096, 4096);
        m_main = std::make_unique<CMainDialog>(m_config, options);
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return m_main->ScreenWndCount() == 1 && m_main->ScreenWnd(0)->isVisible(); }, 5000));
        ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK);

        // Two pages of a second each, red then blue.
        ComPtr<IProject> project;
        ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
        ComPtr<IProgram> program;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetWidth(W);
        program->SetHeight(H);
        for (uint32_t colour : {0xFFFF0000u, 0xFF0000FFu}) {
            ComPtr<IPage> page;
            ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
            page->SetAppointDuration(1000);
            page->SetLoopType(0);
            page->SetVisible(1);
            page->SetBgColor(colour);
            program->AddPage(page.Get());
        }
        project->AddProgram(program.Get());
        const QString path = m_home.filePath(QStringLiteral("two.tdn"));
        ASSERT_EQ(SaveProject(project.Get(), path, 0), S_OK);
        ASSERT_EQ(m_main->OpenProject(path, false, false), S_OK);
        m_main->Playback()->PlayProject();
        ASSERT_TRUE(Playing());
    }
    void TearDown() override {
        m_main.reset();
        Zk4SetCallBackFun(nullptr);
        m_flash.reset();
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        TearDownShell();
        CardLinkTest::TearDown();
    }
    bool Playing() {
        IRenderEngine* engine = m_main->Playback()->RenderManager().Engine();
        int32_t state = 0;
        return engine && engine->GetState(&state) == S_OK && state == kEnginePlaying &&
               m_main->Playback()->ShowMode() == output::kShowPlayback;
    }
    // Runs the command; `drive` is called with the modal dialog it opened
    // until it answers true, then the dialog is closed.
    Opened Run(int32_t id, const std::function<bool(QWidget*)>& drive) {
        Opened opened = Opened::kNone;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            if (opened == Opened::kNone) opened = Kind(dialog);
            if (!drive || drive(dialog)) {
                poll.stop();
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            }
        });
        poll.start();
        lt::MessageBus::Send(m_main.get(), output::kMsgCommand, uintptr_t(id), 0);
        return opened;
    }

    std::unique_ptr<lt::test::CFakeCardFlash> m_flash;
    std::unique_ptr<CMainDialog> m_main;
    lt::test::CScriptedPrompter m_prompter;
};

TEST_F(RecordingCommands, TheProgramIsRecordedIntoTheCardsAndPlaybackComesBack) {
    lt::test::CFakeCardStorage storage(m_card);
    bool sent = false, storageShow = false;
    const Opened opened = Run(33246, [&](QWidget* dialog) {
        if (!sent) {
            // The preparation has read the cards; from here on their
            // detection records carry the erase state the recorder polls.
            storage.ReportEraseState(m_card, 1);
            static_cast<QComboBox*>(Child(dialog, 5031))->setCurrentIndex(4);
            m_prompter.ScriptAsk(kPromptYes);
            static_cast<QPushButton*>(Child(dialog, 1735))->click();
            sent = true;
            return false;
        }
        storageShow |= m_main->Playback()->ShowMode() == output::kShowStorage;
        return m_prompter.Messages().contains(QStringLiteral("ZK4STORAGE_COMMEN_SendOver"));
    });
    ASSERT_EQ(opened, Opened::kProgram) << shown.join(u',').toStdString();
    ASSERT_TRUE(m_prompter.Messages().contains(QStringLiteral("ZK4STORAGE_COMMEN_SendOver")))
        << m_prompter.Messages().join(u',').toStdString();
    // The header page counts the program's frames: 2 s at 40 ms.
    const auto written = storage.Written(0);
    const auto header = written.find(0);
    ASSERT_NE(header, written.end());
    EXPECT_EQ(lt::ReadBE32(&header->second[7]), 50u);
    EXPECT_TRUE(written.count(50u * 2048)) << "the last picture";
    EXPECT_EQ(written.count(51u * 2048), 0u);
    // The recorder had the screen while it recorded; playback has it again.
    EXPECT_TRUE(storageShow);
    ASSERT_TRUE(lt::test::WaitFor([&] { return Playing(); }, 5000));
}

TEST_F(RecordingCommands, ThePictureAndFrameFileCommandsOpenTheirDialogs) {
    EXPECT_EQ(Run(33252, {}), Opened::kPicVideo) << shown.join(u',').toStdString();
    EXPECT_TRUE(lt::test::WaitFor([&] { return Playing(); }, 5000));
    EXPECT_EQ(Run(33271, {}), Opened::kGvx) << shown.join(u',').toStdString();
    EXPECT_TRUE(lt::test::WaitFor([&] { return Playing(); }, 5000));
}

}  // namespace
}  // namespace lt::shell::test
