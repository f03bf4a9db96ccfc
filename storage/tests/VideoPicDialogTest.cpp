// The picture and video dialog over real pictures and ffmpeg videos, previewed
// and recorded by a real region engine under Xvfb into the fake card over the
// veth pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "LibraryState.h"
#include "RecordVideoPic.h"
#include "RecordingDialogTest.h"
#include "StorageWaits.h"
#include "TestCallbacker.h"
#include "lt/endian.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ItemKinds.h"
#include "zk4common/Language.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

// fontconfig keeps its configuration and libdbus the bus connection the xcb
// platform opens for the life of the process; that memory is the libraries'.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

using namespace lt::storage;
using namespace lt::storage::test;
using lt::ComPtr;

// The tests compare the text of a shown message with these same names.
const char* const kKeys[] = {
    "ZK4STORAGE_COMMEN_NOCONTENT",        "ZK4STORAGE_COMMEN_PicTooMuch",
    "ZK4STORAGE_COMMEN_EraserAll",        "ZK4STORAGE_COMMEN_NetSendNoOpen",
    "ZK4STORAGE_COMMEN_NICNoOpen",        "ZK4STORAGE_COMMEN_SendOver",
    "ZK4STORAGE_VideoPic_SendError1",     "ZK4STORAGE_COMMEN_SendNotOver",
    "ZK4STORAGE_VideoPic_Resource",       "ZK4STORAGE_VideoPic_Error_VideoFormat",
    "ZK4STORAGE_VideoPic_ExportResource", "ZK4STORAGE_VideoPic_LoadError",
    "ZK4STORAGE_VideoPic_SaveError",
};

class PicVideoDialogNet : public RecordingDialogNet {
protected:
    PicVideoDialogNet()
        : RecordingDialogNet("Zk4Storage_picvideo_tests", {std::begin(kKeys), std::end(kKeys)}, 10) {}
    void SetUp() override {
        RecordingDialogNet::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here before the fixture goes on.
        if (IsSkipped() || HasFatalFailure()) return;
        // With two screens, one preview frame makes two ShowScreenFrame calls.
        m_screen.SetTotalScrnCount(2);
    }
    // QImage picks the file format from the name's suffix, so "blue.jpg" is stored with JPEG loss.
    // A failed save is reported, but the path is still returned.
    QString Picture(const char* name, QColor colour) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QImage image(W, H, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Three pictures of 5 s, added as the operator would.
    void AddThree(CRecordVideoPic& dialog) {
        // The file dialog's answer is queued first because OnAddPictures asks for it while it
        // runs.
        m_prompter.ScriptFiles(
            {Picture("red.png", Qt::red), Picture("green.png", Qt::green), Picture("blue.jpg", Qt::blue)});
        dialog.OnAddPictures();
        for (int i = 0; i < 3; ++i) dialog.List().At(i)->SetDuration(5000);
    }
    QTreeWidgetItem* Root(CRecordVideoPic& dialog) { return dialog.Tree()->topLevelItem(0); }
    // True when the four controls that a recording disables are all enabled again.
    bool Editing(CRecordVideoPic& dialog) {
        return dialog.Tree()->isEnabled() && dialog.ToolBar()->isEnabled() &&
               Control<QCheckBox>(&dialog, 5029)->isEnabled() &&
               Control<QPushButton>(&dialog, 5005)->isEnabled();
    }
};

// Follows one recording from adding through preview and send to the bytes on the card. The middle
// entry is selected before the send, so a recording that followed the selection would give one
// picture instead of three.
TEST_F(PicVideoDialogNet, RecordsTheWholeListWhateverIsSelected) {
    {
        CRecordVideoPic dialog(&m_callback, &m_screen);
        EXPECT_EQ(m_callback.Calls("EnterRecordMode"), 1);
        EXPECT_EQ(m_callback.recordWnd, &dialog);
        AddThree(dialog);
        ASSERT_EQ(Root(dialog)->childCount(), 3);
        EXPECT_EQ(dialog.Tree()->currentItem(), Root(dialog)->child(2));
        EXPECT_EQ(Root(dialog)->child(2)->text(0), "blue.jpg");
        dialog.Tree()->setCurrentItem(Root(dialog)->child(1));
        // An entry previews alone: its frames reach both screens, the list
        // stays whole.
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_callback.Calls("ShowScreenFrame") >= 4; }, 20000));
        // Calls come in pairs, one for each screen, so the 4 waited for are two frames.
        EXPECT_EQ(m_callback.Calls("ShowScreenFrame") % 2, 0);
        EXPECT_EQ(dialog.List().Count(), 3);

        // OnSend asks before it records, so the Yes has to be waiting.
        m_prompter.ScriptAsk(kPromptYes);
        dialog.OnSend();
        // Sending moves the selection to the root, which stands for the whole list, and locks the
        // controls until the recording ends.
        EXPECT_EQ(dialog.Tree()->currentItem(), Root(dialog));
        EXPECT_FALSE(dialog.Tree()->isEnabled() || dialog.ToolBar()->isEnabled());
        EXPECT_FALSE(Control<QCheckBox>(&dialog, 5029)->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(&dialog, 5005)->isEnabled());
        ASSERT_TRUE(WaitForMessage("ZK4STORAGE_COMMEN_SendOver")) << Last().toStdString();
        EXPECT_TRUE(Editing(dialog));
        // Afterwards the preview plays the region of the whole list, not the entry chosen before
        // the send.
        EXPECT_EQ(dialog.Player().Node(), static_cast<IPrjNode*>(dialog.List().Region()));
        EXPECT_TRUE(dialog.Player().Playing());
        m_prompter.ScriptAsk(kPromptNo);
        dialog.reject();
    }
    EXPECT_EQ(m_callback.Calls("LeaveRecordMode"), 1);
    EXPECT_EQ(m_callback.recordWnd, nullptr);

    // The result maps a storage address on card 0 to the bytes written there; address 0 holds the
    // header page.
    const auto written = m_storage.Written(0);
    auto header = written.find(0);
    ASSERT_NE(header, written.end());
    // The picture count is a big-endian number at byte 7 of the header. Three entries of 5 s are
    // stored as three pictures with a duration each, not as a run of repeated frames.
    EXPECT_EQ(lt::ReadBE32(&header->second[7]), 3u);
    const int colours[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};  // blue, green, red bytes
    for (uint32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // Page 0 is the header and a picture here takes one page, so the pictures start at 2048,
        // 4096 and 6144.
        auto picture = written.find((n + 1) * 2048);
        ASSERT_NE(picture, written.end());
        EXPECT_EQ(lt::ReadBE32(&picture->second[6]), 5000u);
        // Past the 128 header bytes come five rows of W three-byte pixels and five pixels more,
        // which is pixel (5, 5).
        const uint8_t* px = &picture->second[128 + 3 * (5 * W + 5)];
        // The tolerance of 40 leaves room for the JPEG picture, whose colours are not exact.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], colours[n][c], 40) << c;
    }
}

// Both refusals must come before the card is touched, so no erase may be seen and the controls
// stay enabled. With the capacity set to 3, three pictures are already too many.
TEST_F(PicVideoDialogNet, SendRefusesAnEmptyListAndOneTheCardsCannotHold) {
    CRecordVideoPic dialog(&m_callback, &m_screen);
    dialog.OnSend();
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_NOCONTENT");
    SetCapacity(3);
    CRecordVideoPic full(&m_callback, &m_screen);
    AddThree(full);
    full.OnSend();
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_PicTooMuch");
    EXPECT_EQ(m_prompter.Requests().back().icon, PromptIcon::kInformation);
    EXPECT_TRUE(m_storage.Erases().empty());
    EXPECT_TRUE(Editing(full));
    m_prompter.ScriptAsk(kPromptNo);
    full.reject();
}

TEST_F(PicVideoDialogNet, TreeEditsFollowTheListAndListFiles) {
    CRecordVideoPic dialog(&m_callback, &m_screen);
    AddThree(dialog);
    // The ids are kept because positions change; they tell whether a move or a load put the same
    // entries in the expected places.
    const GUID first = dialog.List().At(0)->GetId(), second = dialog.List().At(1)->GetId();
    dialog.Tree()->setCurrentItem(Root(dialog)->child(0));
    dialog.OnMove(+1);
    EXPECT_EQ(dialog.List().At(0)->GetId(), second);
    EXPECT_EQ(dialog.List().At(1)->GetId(), first);
    EXPECT_EQ(Root(dialog)->child(1)->text(0), "red.png");

    const QString saved = m_dir.filePath("three.list");
    m_prompter.ScriptFiles({saved});
    EXPECT_TRUE(dialog.OnSave());
    const QString corrupt = m_dir.filePath("corrupt.list");
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An unfinished tag cannot be parsed, so the load must fail and leave the three entries as
    // they were.
    f.write("<Region");
    f.close();
    m_prompter.ScriptFiles({corrupt});
    dialog.OnLoad();
    EXPECT_EQ(Last(), "ZK4STORAGE_VideoPic_LoadError");
    EXPECT_EQ(Root(dialog)->childCount(), 3);

    // Deleting the last row moves the selection to the root rather than to a neighbour.
    dialog.Tree()->setCurrentItem(Root(dialog)->child(2));
    dialog.OnDelete();
    EXPECT_EQ(dialog.Tree()->currentItem(), Root(dialog));
    EXPECT_EQ(dialog.List().Count(), 2);
    // Loading replaces the list: the two entries left become the three saved ones, not five. The
    // order after the move, the ids and the durations all come back from the file.
    m_prompter.ScriptFiles({saved});
    dialog.OnLoad();
    ASSERT_EQ(Root(dialog)->childCount(), 3);
    EXPECT_EQ(dialog.List().At(1)->GetId(), first);
    EXPECT_EQ(dialog.List().At(2)->GetDuration(), 5000);

    // Closing with changes: a save that fails keeps the dialog open.
    dialog.show();
    // reject asks whether to save and then for a file name, so both answers are queued. The folder
    // does not exist, which makes the save fail.
    m_prompter.ScriptAsk(kPromptYes);
    m_prompter.ScriptFiles({m_dir.filePath("missing/folder/x.list")});
    dialog.reject();
    EXPECT_EQ(Last(), "ZK4STORAGE_VideoPic_SaveError");
    EXPECT_TRUE(dialog.isVisible());
    // The first attempt used up its answers, so the second needs its own pair.
    m_prompter.ScriptAsk(kPromptYes);
    m_prompter.ScriptFiles({m_dir.filePath("closing.list")});
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("closing.list")));
}

TEST_F(PicVideoDialogNet, AFailedEraseGoesBackToPreviewAndClosingWaitsForTheRecording) {
    // The last argument makes the fake card report the erase as failed; it is set before the send
    // so that the recording meets it.
    m_storage.ReportEraseState(m_card, 1, 0, true);
    CRecordVideoPic dialog(&m_callback, &m_screen);
    AddThree(dialog);
    m_prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    dialog.show();
    // OnSend returns with the recording still under way, so this close is refused with a message
    // and the dialog stays open.
    dialog.reject();
    EXPECT_EQ(Last(), "ZK4STORAGE_COMMEN_SendNotOver");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(WaitForMessage("ZK4STORAGE_VideoPic_SendError1", 20000)) << Last().toStdString();
    EXPECT_TRUE(Editing(dialog));
    EXPECT_TRUE(dialog.Player().Playing());
    EXPECT_EQ(m_storage.Written(0).count(0), 0u);
    // Time for a late write to arrive; without it an empty map could merely mean that nothing had
    // come yet.
    lt::test::Pump(300);
    // Nor any picture: the erase failed.
    EXPECT_TRUE(m_storage.Written(0).empty()) << m_storage.Written(0).size();
}

}  // namespace
