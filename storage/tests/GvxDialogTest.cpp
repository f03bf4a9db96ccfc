// The frame-file dialog driven as the operator would, with the prompter
// scripted: refusals without cards, and a recording over the veth pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <vector>

#include "LibraryState.h"
#include "RecordGvx.h"
#include "StorageWaits.h"
#include "TestCallbacker.h"
#include "lt/endian.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/GVXFile.h"
#include "zk4common/Language.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/Zk4Storage.h"

// Fontconfig keeps its configuration for the process's life; the leak
// checker would count it against every widget test that loads a font.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace lt::storage;
using Bytes = std::vector<uint8_t>;

QApplication& App() {
    static int argc = 1;
    static char name[] = "Zk4Storage_dialog_tests";
    static char* argv[] = {name, nullptr};
    // The dialogs need no display of their own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the process: the font caches live as long as the application.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

const char* const kKeys[] = {
    "Zk4Storage_RecordGvx_Sel_Gvx",     "Zk4Storage_RecordGvx_No_Gvx", "ZK4STORAGE_COMMEN_NOCONTENT",
    "Zk4Storage_RecordGvx_Send_Failed", "ZK4STORAGE_PROG_TOOlONG_TIP", "ZK4STORAGE_COMMEN_EraserAll",
    "ZK4STORAGE_COMMEN_NetSendNoOpen",  "ZK4STORAGE_COMMEN_NICNoOpen", "ZK4STORAGE_COMMEN_SendOver",
    "ZK4STORAGE_VideoPic_SendError1",   "ZK4STORAGE_COMMEN_SPEED1",    "ZK4STORAGE_COMMEN_SPEED2",
    "ZK4STORAGE_COMMEN_SPEED3",         "ZK4STORAGE_COMMEN_SPEED4",    "ZK4STORAGE_COMMEN_SPEED5",
    "ZK4STORAGE_COMMEN_SendNotOver",
};

// The screen window of the test: keeps every picture posted to it.
class CPictureWindow final : public QWindow {
public:
    std::vector<QImage> pictures;

protected:
    bool event(QEvent* e) override {
        if (e->type() == CStorageFrameEvent::kType) {
            pictures.push_back(static_cast<CStorageFrameEvent*>(e)->Picture());
            return true;
        }
        return QWindow::event(e);
    }
};

// Each text is its own key, so the messages read as the keys they came from.
void WriteLanguage(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[String]\n");
    for (const char* key : kKeys) file.write(QByteArray(key) + "=" + key + "\n");
}

// Pictures whose blue byte is their number; durations in 100 ns.
void WriteGvx(const QString& path, int width, int height, const std::vector<uint64_t>& durations) {
    CGVXFile file;
    ASSERT_EQ(file.Init(path, width, height, 1), S_OK);
    ASSERT_EQ(file.BeginWrite(), S_OK);
    for (size_t n = 0; n < durations.size(); ++n) {
        Bytes frame(size_t(width) * size_t(height) * 4, 0);
        for (size_t i = 0; i < frame.size(); i += 4) frame[i] = uint8_t(20 * n + 10), frame[i + 2] = 200;
        ASSERT_EQ(file.WritePicture(frame.data(), frame.size(), durations[n]), S_OK);
    }
    ASSERT_EQ(file.FinishWrite(), S_OK);
}

struct SDialogWorld {
    SDialogWorld() {
        WriteLanguage(dir.filePath("lang.ini"));
        Language().SetFile(dir.filePath("lang.ini"));
        callback.screen = &screen;
        callback.screenWindow = &window;
    }
    ~SDialogWorld() { Language().SetFile(QString()); }
    QString Choose(CRecordGvx& dialog, const QString& path) {
        prompter.ScriptFiles({path});
        dialog.OnChoose();
        return path;
    }
    QString Last() const {
        const QStringList messages = prompter.Messages();
        return messages.isEmpty() ? QString() : messages.back();
    }

    QApplication& app = App();
    QTemporaryDir dir;
    CScrnInfo screen;
    CPictureWindow window;
    test::CTestCallbacker callback;
    lt::test::CScriptedPrompter prompter;
};

QPushButton* Button(QWidget* dialog, int id) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->property("controlId").toInt() == id) return b;
    return nullptr;
}
QString EditText(QWidget* dialog, int id) {
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->property("controlId").toInt() == id) return e->text();
    return {};
}

// Without a sending engine on the adapter; the file is looked at first.
TEST(GvxDialog, RefusalsBeforeAnythingIsErased) {
    SDialogWorld w;
    w.screen.SetWidth(16);
    w.screen.SetHeight(4);
    ASSERT_NE(Zk4IsSenderRunning(1), 0);
    const QString good = w.dir.filePath("good.gvx");
    WriteGvx(good, 16, 4, {400000, 400000});
    const QString gone = w.dir.filePath("gone.gvx");
    WriteGvx(gone, 16, 4, {400000});
    const QString empty = w.dir.filePath("empty.gvx");
    WriteGvx(empty, 16, 4, {});

    {
        CRecordGvx dialog(&w.callback, &w.screen);
        dialog.OnSend();
        EXPECT_EQ(w.Last(), "Zk4Storage_RecordGvx_Sel_Gvx");
    }
    struct SCase {
        const char* name;
        QString path;
        std::vector<uint32_t> answers;
        QString message;
        int useNetCard;
    };
    const SCase cases[] = {
        {"deleted after the choice", gone, {}, "Zk4Storage_RecordGvx_No_Gvx", 0},
        {"a folder", w.dir.path(), {}, "Zk4Storage_RecordGvx_No_Gvx", 0},
        {"no pictures", empty, {}, "ZK4STORAGE_COMMEN_NOCONTENT", 0},
        {"no to the network card", good, {kPromptNo}, "ZK4STORAGE_COMMEN_NetSendNoOpen", 0},
        {"yes, and it still does not run", good, {kPromptYes}, "ZK4STORAGE_COMMEN_NICNoOpen", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.callback.useNetCard = 0;
        CRecordGvx dialog(&w.callback, &w.screen);
        w.Choose(dialog, c.path);
        if (c.path == gone) QFile::remove(gone);
        for (uint32_t a : c.answers) w.prompter.ScriptAsk(a);
        dialog.OnSend();
        EXPECT_EQ(w.Last(), c.message);
        EXPECT_EQ(w.callback.useNetCard, c.useNetCard);
    }
    EXPECT_EQ(w.callback.Calls("EnterRecordMode"), 0);
    EXPECT_TRUE(w.window.pictures.empty());
}

class GvxDialogNet : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        App();
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetWaitPercent(5);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        ASSERT_EQ(Zk4IsSenderRunning(1), 0);
        // 32 x 20 pixels fill one 2048-byte page a picture.
        w = std::make_unique<SDialogWorld>();
        w->screen.SetWidth(32);
        w->screen.SetHeight(20);
        auto* card = new CRcvCardInfo;
        card->SetIndex(0);
        card->SetWidth(32);
        card->SetHeight(20);
        card->SetPageSize(2048);
        card->SetSectionSize(131072);
        w->screen.AddRcvCardInfo(card);
        // The smallest storage that holds 13 pictures.
        for (uint32_t total = 2048; total < (8u << 20) && w->screen.CalMaxPicCount() != 13; total += 2048)
            card->SetTotalSize(total);
        ASSERT_EQ(w->screen.CalMaxPicCount(), 13u);
        m_storage.ReportEraseState(m_card, 1);
    }
    void TearDown() override {
        w.reset();
        SetWaitPercent(100);
        CardLinkTest::TearDown();
    }
    std::unique_ptr<SDialogWorld> w;
    lt::test::CFakeCardStorage m_storage{m_card};
};

TEST_F(GvxDialogNet, RefusedBySizeCapacityOrEraseQuestion) {
    const QString narrow = w->dir.filePath("narrow.gvx");
    WriteGvx(narrow, 31, 20, {400000});
    const QString full = w->dir.filePath("full.gvx");
    WriteGvx(full, 32, 20, std::vector<uint64_t>(13, 400000));
    const QString fits = w->dir.filePath("fits.gvx");
    WriteGvx(fits, 32, 20, {400000, 400000});
    struct SCase {
        const char* name;
        QString path;
        QString message;
        PromptIcon icon;
    };
    const SCase cases[] = {
        {"1 pixel narrower", narrow, "Zk4Storage_RecordGvx_Send_Failed", PromptIcon::kNone},
        {"as many as the capacity", full, "ZK4STORAGE_PROG_TOOlONG_TIP", PromptIcon::kInformation},
        {"no to the erase", fits, "ZK4STORAGE_COMMEN_EraserAll", PromptIcon::kQuestion},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordGvx dialog(&w->callback, &w->screen);
        w->Choose(dialog, c.path);
        w->prompter.ScriptAsk(kPromptNo);
        dialog.OnSend();
        EXPECT_EQ(w->Last(), c.message);
        EXPECT_EQ(w->prompter.Requests().back().icon, c.icon);
        EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
    }
    lt::test::Pump(200);
    EXPECT_EQ(w->callback.Calls("EnterRecordMode"), 0);
    EXPECT_TRUE(m_storage.Written(0).empty());
}

TEST_F(GvxDialogNet, RecordsEveryPictureWithItsDuration) {
    std::vector<uint64_t> durations;
    for (int n = 0; n < 12; ++n) durations.push_back(n % 2 ? 1200000 : 400000);
    const QString path = w->dir.filePath("twelve.gvx");
    WriteGvx(path, 32, 20, durations);

    CRecordGvx dialog(&w->callback, &w->screen);
    EXPECT_EQ(w->callback.recordWnd, &dialog);
    w->Choose(dialog, path);
    EXPECT_EQ(EditText(&dialog, 5051), "32");
    EXPECT_EQ(EditText(&dialog, 5052), "20");
    EXPECT_EQ(EditText(&dialog, 5056), "12");
    EXPECT_EQ(EditText(&dialog, 5043), "13");
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    EXPECT_EQ(w->callback.Calls("EnterRecordMode"), 1);
    EXPECT_FALSE(Button(&dialog, 1735)->isEnabled());
    EXPECT_TRUE(Button(&dialog, 5046)->isEnabled());
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() == "ZK4STORAGE_COMMEN_SendOver"; }, 20000))
        << w->Last().toStdString();
    EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
    EXPECT_FALSE(Button(&dialog, 5046)->isEnabled());
    EXPECT_GE(w->callback.Calls("LeaveRecordMode"), 1);
    lt::test::Pump(200);

    ASSERT_EQ(w->window.pictures.size(), 12u);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const QImage& shown = w->window.pictures[size_t(n)];
        ASSERT_EQ(shown.size(), QSize(32, 20));
        EXPECT_NEAR(qBlue(shown.pixel(5, 5)), 20 * n + 10, 6);
        // The header page, then one page a picture; the duration sits at
        // bytes 6-9 of its header.
        const auto written = m_storage.Written(0);
        auto it = written.find(uint32_t((n + 1) * 2048));
        ASSERT_NE(it, written.end());
        EXPECT_EQ(lt::ReadBE32(&it->second[6]), n % 2 ? 120u : 40u);
    }
}

}  // namespace

namespace {

// Nothing will ever end a recording whose first picture cannot be read, so
// the dialog says so and is idle again at once.
TEST_F(GvxDialogNet, AnUnreadableFirstPictureReturnsToIdle) {
    const QString path = w->dir.filePath("cut.gvx");
    WriteGvx(path, 32, 20, {400000, 400000});
    ASSERT_TRUE(QFile::resize(path, qint64(CGVXFile::kHeadSize + CGVXFile::kPackHeadSize + 16)));

    CRecordGvx dialog(&w->callback, &w->screen);
    w->Choose(dialog, path);
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() == "ZK4STORAGE_VideoPic_SendError1"; }, 10000))
        << w->Last().toStdString();
    EXPECT_EQ(w->callback.Calls("EnterRecordMode"), 1);
    EXPECT_EQ(w->callback.Calls("LeaveRecordMode"), 1);
    EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
    EXPECT_FALSE(Button(&dialog, 5046)->isEnabled());
    EXPECT_TRUE(w->window.pictures.empty());
}

}  // namespace

namespace {

QLineEdit* Edit(QWidget* dialog, int id) {
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->property("controlId").toInt() == id) return e;
    return nullptr;
}

// Offsets (-8, -4) move the picture up and left: the card's bottom right is
// left uncovered and recorded black. A text that is no number keeps the
// previous offset.
TEST_F(GvxDialogNet, NegativeOffsetsLeaveTheUncoveredPartBlack) {
    const QString path = w->dir.filePath("two.gvx");
    WriteGvx(path, 32, 20, {400000, 400000});
    CRecordGvx dialog(&w->callback, &w->screen);
    Edit(&dialog, 5060)->setText(QStringLiteral("-8"));
    Edit(&dialog, 5060)->setText(QStringLiteral("-8x"));
    Edit(&dialog, 5045)->setText(QStringLiteral("-4"));
    w->Choose(dialog, path);
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() == "ZK4STORAGE_COMMEN_SendOver"; }, 20000))
        << w->Last().toStdString();
    lt::test::Pump(200);
    const auto written = m_storage.Written(0);
    auto part = [&](uint32_t at) {
        auto it = written.find(at - at % 1024);
        EXPECT_NE(it, written.end()) << at;
        return it == written.end() ? (const uint8_t*)nullptr : &it->second[at % 1024];
    };
    // Picture 0 is page 1; its pixels follow the 128-byte header, 3 bytes each.
    auto pixel = [&](int x, int y) { return part(2048 + 128 + uint32_t((y * 32 + x) * 3)); };
    const uint8_t* covered = pixel(23, 15);
    const uint8_t* right = pixel(24, 0);
    const uint8_t* below = pixel(0, 16);
    ASSERT_TRUE(covered && right && below);
    EXPECT_GT(int(covered[0]) + covered[1] + covered[2], 100);
    EXPECT_EQ(int(right[0]) + right[1] + right[2], 0);
    EXPECT_EQ(int(below[0]) + below[1] + below[2], 0);
}

}  // namespace

namespace {

TEST_F(GvxDialogNet, StateOfTheBoxTheSpeedListAndSend) {
    SpeedIndex() = 2;
    {
        CRecordGvx dialog(&w->callback, &w->screen);
        auto* box = dialog.findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());  // the engine runs on the adapter
        box->click();
        EXPECT_EQ(w->callback.Calls("SetUseNetCard"), 1);
        EXPECT_EQ(w->callback.useNetCard, 0);
        auto* speed = dialog.findChild<QComboBox*>();
        ASSERT_NE(speed, nullptr);
        ASSERT_EQ(speed->count(), 5);
        EXPECT_EQ(speed->itemText(4), "ZK4STORAGE_COMMEN_SPEED5");
        EXPECT_EQ(speed->currentIndex(), 2);
        speed->setCurrentIndex(0);
        EXPECT_EQ(SpeedIndex().load(), 0);
        EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
    }
    w->callback.hasRcvCards = 0;
    CRecordGvx dialog(&w->callback, &w->screen);
    EXPECT_FALSE(Button(&dialog, 1735)->isEnabled());
    SpeedIndex() = 4;
}

// Without the recorded screen's record there is no dialog, and the entry
// still answers 0.
TEST(GvxDialogEntry, NoScreenRecordNoDialog) {
    test::CTestCallbacker callback;
    App();
    EXPECT_EQ(DoRecordGvxFile(&callback), 0);
    EXPECT_EQ(callback.Calls("GetScreenInfo"), 1);
    EXPECT_EQ(callback.Calls("SetRecordWnd"), 0);
}

}  // namespace

namespace {

// Pages the cards never took are no success.
TEST_F(GvxDialogNet, ALinkGoneMidRecordingIsReportedAsAFailure) {
    SetWaitPercent(100);
    SpeedIndex() = 0;
    const QString path = w->dir.filePath("lost.gvx");
    // Storage for enough pages to outlast the link.
    w->screen.GetRcvCardInfo(0)->SetTotalSize(32u << 20);
    std::vector<uint64_t> durations;
    for (int n = 0; n < 300; ++n) durations.push_back(400000 + uint64_t(n % 2));
    WriteGvx(path, 32, 20, durations);
    CRecordGvx dialog(&w->callback, &w->screen);
    w->Choose(dialog, path);
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(m_netns->Ip("link del lteng0"));
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() != "ZK4STORAGE_COMMEN_EraserAll"; }, 15000));
    EXPECT_EQ(w->Last(), "ZK4STORAGE_VideoPic_SendError1");
    EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
    SpeedIndex() = 4;
}

}  // namespace

namespace {

// Stop ends the reader at its next picture: the header pages count the
// pictures taken so far.
TEST_F(GvxDialogNet, StopWritesTheHeaderOfThePicturesTakenSoFar) {
    SetWaitPercent(100);
    SpeedIndex() = 0;
    w->screen.GetRcvCardInfo(0)->SetTotalSize(32u << 20);
    const QString path = w->dir.filePath("long.gvx");
    WriteGvx(path, 32, 20, std::vector<uint64_t>(200, 400000));
    {
        CRecordGvx dialog(&w->callback, &w->screen);
        w->Choose(dialog, path);
        w->prompter.ScriptAsk(kPromptYes);
        dialog.OnSend();
        ASSERT_TRUE(lt::test::WaitFor([&] { return w->window.pictures.size() >= 10; }, 30000));
        const int left = w->callback.Calls("LeaveRecordMode");
        dialog.OnStop();
        EXPECT_EQ(w->callback.Calls("LeaveRecordMode"), left + 1);
        EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
        // Handed to the engine by then; the card has them a moment later.
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_storage.Written(0).count(0) == 1; }, 10000));
        const auto written = m_storage.Written(0);
        auto header = written.find(0);
        lt::test::Pump(100);
        const uint32_t taken = lt::ReadBE32(&header->second[7]);
        EXPECT_GE(taken, 10u);
        EXPECT_LT(taken, 200u);
        EXPECT_EQ(w->window.pictures.size(), size_t(taken));
    }
    EXPECT_EQ(w->callback.recordWnd, nullptr);
    SpeedIndex() = 4;
}

}  // namespace

namespace {

// The file the erase and the capacity were checked for is what the cards
// get: one swapped for a longer one between the choice and the send does
// not run past the announced pictures, nor past the card's storage.
TEST_F(GvxDialogNet, AFileReplacedAfterTheChoiceStopsAtTheAnnouncedPictures) {
    const QString path = w->dir.filePath("swapped.gvx");
    WriteGvx(path, 32, 20, {400000, 400000});
    CRecordGvx dialog(&w->callback, &w->screen);
    w->Choose(dialog, path);
    EXPECT_EQ(EditText(&dialog, 5056), "2");
    WriteGvx(path, 32, 20, std::vector<uint64_t>(20, 400000));
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() == "ZK4STORAGE_COMMEN_SendOver"; }, 20000))
        << w->Last().toStdString();
    lt::test::Pump(200);
    const auto written = m_storage.Written(0);
    auto header = written.find(0);
    ASSERT_NE(header, written.end());
    EXPECT_EQ(lt::ReadBE32(&header->second[7]), 2u);
    ASSERT_FALSE(written.empty());
    EXPECT_LT(written.rbegin()->first, w->screen.GetRcvCardInfo(0)->GetTotalSize());
    EXPECT_EQ(w->window.pictures.size(), 2u);
}

// A file swapped for one of another picture size between the choice and the
// send is no frame of this screen: nothing of it reaches the cards.
TEST_F(GvxDialogNet, AFileReplacedByAnotherSizeIsNotRecorded) {
    const QString path = w->dir.filePath("resized.gvx");
    WriteGvx(path, 32, 20, {400000, 400000});
    CRecordGvx dialog(&w->callback, &w->screen);
    w->Choose(dialog, path);
    WriteGvx(path, 16, 20, {400000, 400000});
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() != "ZK4STORAGE_COMMEN_EraserAll"; }, 20000));
    EXPECT_EQ(w->Last(), "ZK4STORAGE_VideoPic_SendError1");
    lt::test::Pump(200);
    EXPECT_TRUE(m_storage.Written(0).empty());
    EXPECT_TRUE(w->window.pictures.empty());
    EXPECT_TRUE(Button(&dialog, 1735)->isEnabled());
}

// Choosing another file while one is recorded leaves the recording alone:
// the reader's file and buffer stay, and every picture is written.
TEST_F(GvxDialogNet, AChoiceDuringARecordingLeavesItWhole) {
    SetWaitPercent(100);
    SpeedIndex() = 0;
    w->screen.GetRcvCardInfo(0)->SetTotalSize(32u << 20);
    const QString path = w->dir.filePath("long.gvx");
    WriteGvx(path, 32, 20, std::vector<uint64_t>(200, 400000));
    const QString other = w->dir.filePath("other.gvx");
    WriteGvx(other, 32, 20, {400000});
    CRecordGvx dialog(&w->callback, &w->screen);
    w->Choose(dialog, path);
    w->prompter.ScriptAsk(kPromptYes);
    dialog.OnSend();
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->window.pictures.size() >= 10; }, 30000));
    w->Choose(dialog, other);
    ASSERT_TRUE(lt::test::WaitFor([&] { return w->Last() == "ZK4STORAGE_COMMEN_SendOver"; }, 60000))
        << w->Last().toStdString();
    lt::test::Pump(200);
    const auto written = m_storage.Written(0);
    auto header = written.find(0);
    ASSERT_NE(header, written.end());
    EXPECT_EQ(lt::ReadBE32(&header->second[7]), 200u);
    EXPECT_EQ(w->window.pictures.size(), 200u);
    SpeedIndex() = 4;
}

}  // namespace
