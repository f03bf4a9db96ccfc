// The program dialog recording a red and a blue page into the fake card over
// the veth pair, the program rendered by a real engine under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "LibraryState.h"
#include "RecordProgram.h"
#include "RecordingDialogTest.h"
#include "StorageWaits.h"
#include "TestCallbacker.h"
#include "lt/endian.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Language.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4controls/TimeEdit.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/Zk4Storage.h"

// fontconfig keeps its configuration and libdbus the bus connection the xcb
// platform opens for the life of the process; that memory is the libraries'.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

using namespace lt::storage;
using namespace lt::storage::test;
using lt::ComPtr;

constexpr char kAppName[] = "Zk4Storage_program_tests";
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

const char* const kKeys[] = {
    "ZK4STORAGE_COMMEN_NOCONTENT",     "ZK4STORAGE_PROG_TOOlONG_TIP",   "ZK4STORAGE_COMMEN_EraserAll",
    "ZK4STORAGE_COMMEN_NetSendNoOpen", "ZK4STORAGE_COMMEN_NICNoOpen",   "ZK4STORAGE_COMMEN_SendOver",
    "ZK4STORAGE_VideoPic_SendError1",  "ZK4STORAGE_COMMEN_SendNotOver", "ZK4STORAGE_COMMEN_SPEED1",
};

// Pages of 5 s in their background colours.
ComPtr<IProgram> ColourProgram(std::initializer_list<uint32_t> colours) {
    ComPtr<IProgram> program;
    EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
    program->SetWidth(W);
    program->SetHeight(H);
    for (uint32_t colour : colours) {
        ComPtr<IPage> page;
        EXPECT_EQ(Prj_CreatePage(page.Put()), S_OK);
        page->SetAppointDuration(5000);
        page->SetLoopType(0);
        page->SetVisible(1);
        page->SetBgColor(colour);
        program->AddPage(page.Get());
    }
    return program;
}

class ProgramDialogNet : public RecordingDialogNet {
protected:
    ProgramDialogNet() : RecordingDialogNet(kAppName, {std::begin(kKeys), std::end(kKeys)}, 251) {}
    void SetUp() override {
        RecordingDialogNet::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_program = ColourProgram({kRed, kBlue});
        m_callback.program = m_program.Get();
    }
    bool Idle(QWidget* dialog) {
        return Control<QPushButton>(dialog, 1735)->isEnabled() &&
               !Control<QPushButton>(dialog, 1739)->isEnabled();
    }

    ComPtr<IProgram> m_program;
};

TEST_F(ProgramDialogNet, RecordsEveryFrameOfBothPages) {
    CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
    EXPECT_EQ(m_callback.recordWnd, &dialog);
    // The longest program the cards hold: capacity x frame interval.
    EXPECT_EQ(Control<CTimeEdit>(&dialog, 1741)->GetTotalInMS(), 251 * 40);
    EXPECT_EQ(Control<CTimeEdit>(&dialog, 1737)->GetTotalInMS(), 10000);
    m_prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    EXPECT_EQ(m_callback.Calls("EnterRecordMode"), 1);
    EXPECT_FALSE(Control<QPushButton>(&dialog, 1735)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(&dialog, 1739)->isEnabled());
    ASSERT_TRUE(WaitForMessage("ZK4STORAGE_COMMEN_SendOver")) << Last().toStdString();
    EXPECT_TRUE(Idle(&dialog));
    EXPECT_EQ(Control<QProgressBar>(&dialog, 1092)->value(), 100);
    EXPECT_GE(m_callback.Calls("LeaveRecordMode"), 1);

    // 10 s at 40 ms: 250 pictures behind the header page, which the card took
    // before 1444.
    const auto written = m_storage.Written(0);
    auto header = written.find(0);
    ASSERT_NE(header, written.end());
    EXPECT_EQ(lt::ReadBE32(&header->second[7]), 250u);
    EXPECT_EQ(written.count(251u * 2048), 0u);
    for (uint32_t n = 0; n < 250; ++n) {
        SCOPED_TRACE(n);
        // The card's pixels follow the picture header, blue, green, red; the
        // card keeps its writes by the kilobyte.
        const uint32_t at = (n + 1) * 2048 + 128 + 3 * (10 * W + 10);
        auto part = written.find(at - at % 1024);
        ASSERT_NE(part, written.end());
        const uint8_t* px = &part->second[at % 1024];
        if (n < 125)
            EXPECT_TRUE(px[2] > 200 && px[0] < 50) << int(px[0]) << " " << int(px[2]);
        else
            EXPECT_TRUE(px[0] > 200 && px[2] < 50) << int(px[0]) << " " << int(px[2]);
    }
}

TEST_F(ProgramDialogNet, RefusedWhenTheCardsHoldNoMoreThanTheProgram) {
    SetCapacity(250);
    CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
    dialog.OnSend();
    EXPECT_EQ(Last(), "ZK4STORAGE_PROG_TOOlONG_TIP");
    EXPECT_EQ(m_prompter.Requests().back().icon, PromptIcon::kInformation);
    EXPECT_EQ(m_callback.Calls("EnterRecordMode"), 0);
    EXPECT_TRUE(m_storage.Erases().empty());

    ComPtr<IProgram> empty;
    ASSERT_EQ(Prj_CreateProgram(empty.Put()), S_OK);
    CRecordProgramDlg nothing(&m_callback, &m_screen, empty.Get());
    nothing.OnSend();
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_NOCONTENT");
}

TEST_F(ProgramDialogNet, ClosingDuringARecordingIsRefusedAndStopEndsIt) {
    // Slow pages keep the recording going while the dialog is asked to close.
    SetWaitPercent(100);
    SpeedIndex() = 0;
    CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
    dialog.show();
    m_prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    dialog.reject();
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_SendNotOver");
    EXPECT_TRUE(dialog.isVisible());
    dialog.OnStop();
    EXPECT_TRUE(Idle(&dialog));
    EXPECT_GE(m_callback.Calls("LeaveRecordMode"), 1);
    // A stopped recording writes no header page and reports nothing.
    lt::test::Pump(300);
    EXPECT_EQ(m_storage.Written(0).count(0), 0u);
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_SendNotOver");
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    SpeedIndex() = 4;
}

// The cards report a failed erase: the dialog says so and is idle with
// neither engine nor writer.
TEST_F(ProgramDialogNet, AFailedEraseReturnsToIdle) {
    m_storage.ReportEraseState(m_card, 1, 0, true);
    CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
    m_prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(WaitForMessage("ZK4STORAGE_VideoPic_SendError1", 20000)) << Last().toStdString();
    EXPECT_TRUE(Idle(&dialog));
    EXPECT_EQ(m_callback.Calls("EnterRecordMode"), 1);
    EXPECT_EQ(m_callback.Calls("LeaveRecordMode"), 1);
    // Nothing holds the dialog open any more, and nothing more comes.
    dialog.show();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    lt::test::Pump(300);
    EXPECT_EQ(Last(), "ZK4STORAGE_VideoPic_SendError1");
    // Neither a header nor any picture goes to a card whose erase failed.
    EXPECT_TRUE(m_storage.Written(0).empty()) << m_storage.Written(0).size();
}

// Pages the cards never took are no success.
TEST_F(ProgramDialogNet, ALinkGoneMidRecordingIsReportedAsAFailure) {
    SetWaitPercent(100);
    SpeedIndex() = 0;
    CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
    m_prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(m_netns->Ip("link del lteng0"));
    ASSERT_TRUE(lt::test::WaitFor([&] { return Last() != "ZK4STORAGE_COMMEN_EraserAll"; }, 30000));
    EXPECT_EQ(Last(), "ZK4STORAGE_VideoPic_SendError1");
    EXPECT_TRUE(Idle(&dialog));
    SpeedIndex() = 4;
}

TEST_F(ProgramDialogNet, TheBoxFollowsTheLinkAndSendTheCards) {
    {
        CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
        auto* box = Control<QCheckBox>(&dialog, 5029);
        // On the adapter already: checked and nothing to switch.
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(box->isHidden());
        EXPECT_TRUE(Control<QPushButton>(&dialog, 1735)->isEnabled());
    }
    m_callback.hasRcvCards = 0;
    Zk4SenderStop();
    CRecordProgramDlg dialog(&m_callback, &m_screen, m_program.Get());
    auto* box = Control<QCheckBox>(&dialog, 5029);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isHidden());
    EXPECT_FALSE(Control<QPushButton>(&dialog, 1735)->isEnabled());
    box->click();
    EXPECT_EQ(m_callback.useNetCard, 1);
    // The engine does not come back by itself: Yes, then the refusal.
    m_prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_NICNoOpen");
    EXPECT_EQ(m_callback.Calls("EnterRecordMode"), 0);
}

}  // namespace

// Without a program or a screen record there is no dialog; the entry still
// answers 0. An empty title in the language file keeps the caption.
TEST(ProgramDialogEntry, NoProgramNoDialog) {
    if (!XApplication(kAppName)) GTEST_SKIP() << "no X display (DISPLAY unset)";
    test::CTestCallbacker callback;
    CScrnInfo screen;
    callback.screen = &screen;
    EXPECT_EQ(DoRecordProgram(&callback), 0);
    EXPECT_EQ(callback.Calls("GetProgram"), 1);
    EXPECT_EQ(callback.Calls("SetRecordWnd"), 0);

    QTemporaryDir dir;
    QFile lang(dir.filePath("lang.ini"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[String]\nScreenSetup_IDD340_Title=\nScreenSetup_IDD340_1735=Go\n");
    lang.close();
    Language().SetFile(lang.fileName());
    ComPtr<IProgram> program = ColourProgram({kRed});
    CRecordProgramDlg dialog(&callback, &screen, program.Get());
    EXPECT_FALSE(dialog.windowTitle().isEmpty());
    EXPECT_EQ(Control<QPushButton>(&dialog, 1735)->text(), "Go");
    Language().SetFile(QString());
}
