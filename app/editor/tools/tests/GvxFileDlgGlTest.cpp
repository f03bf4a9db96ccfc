// The frame-file conversion over a real render engine on an X server: the
// program drawn once into the file, read back with the frame-file reader;
// cancelling, refused destinations and the progress.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ltapp/editor/tools/GvxFileDlg.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/LanguageFile.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
constexpr int W = 32, H = 16;

// Stands in for the save dialog: it keeps the request for the test to check and returns the path
// set in answer. An empty answer gives an empty list, as when nothing was chosen.
class SavePrompter : public IHostPrompter {
public:
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList ChooseFile(const FileRequest& request) override {
        asked = request;
        return answer.isEmpty() ? QStringList{} : QStringList{answer};
    }
    FileRequest asked;
    QString answer;
};

// A file that cannot be opened gives an empty array, which differs from the digest of any readable
// file, even an empty one.
QByteArray Md5(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                       : QByteArray();
}

class Conversion : public ::testing::Test {
protected:
    // Without a display no application is created, and SetUp then skips each test. The arguments
    // are static because QApplication keeps references to them for as long as it lives. An
    // application that already exists is used as it is.
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "GvxFileDlgGlTest";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    void SetUp() override {
        if (!QCoreApplication::instance()) GTEST_SKIP() << "no X display (DISPLAY unset)";
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        SetHostPrompter(&m_prompter);
        // Records the key of each message and answers Ok at once, so no box waits for a user and
        // the tests can tell how a conversion ended.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            m_boxes << m.key;
            return QMessageBox::Ok;
        });
        m_window = std::make_unique<QWindow>();
        // The surface type has to be set before create(), which makes the native window from it.
        m_window->setSurfaceType(QSurface::OpenGLSurface);
        m_window->resize(W, H);
        m_window->create();
    }
    // The sink captures this fixture and the prompter is its member, so both are taken back before
    // the fixture goes. This also runs after a skipped SetUp, where the window pointer is still
    // null.
    void TearDown() override {
        lt::ui::SetMessageSink({});
        SetHostPrompter(nullptr);
        m_window.reset();
    }
    // One 5 s page a colour, each with one still picture of it.
    ComPtr<IProgram> Program(std::initializer_list<uint32_t> colours) {
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetWidth(W);
        program->SetHeight(H);
        for (uint32_t colour : colours) {
            ComPtr<IPage> page;
            Prj_CreatePage(page.Put());
            // The page lasts as long as its one picture, 5000 ms, so a program's length is 5 s
            // times its number of colours.
            page->SetAppointDuration(5000);
            page->SetLoopType(0);
            page->SetVisible(1);
            program->AddPage(page.Get());
            ComPtr<IRegion> region;
            Prj_CreateRegion(region.Put());
            region->SetRect(0, 0, W, H);
            region->SetRegionType(1);
            // A picture file of the colour, as the user would add it.
            QImage picture(W, H, QImage::Format_RGB32);
            picture.fill(QColor::fromRgb(colour));
            // The name is the colour in eight hex digits, such as ffff0000.png. A colour used
            // twice writes the same file again with the same content.
            const QString file =
                m_dir.filePath(QStringLiteral("%1.png").arg(colour, 8, 16, QLatin1Char('0')));
            EXPECT_TRUE(picture.save(file));
            ComPtr<IItem> item;
            Prj_CreateItem(item.Put(), ITEM_PICTURE);
            item->SetDuration(5000);
            // Removes the item's effects so that the picture stands still and its page yields one
            // unchanging image.
            item->ClearEffects();
            ComPtr<IFileSource> source;
            item.As<IFileItem>()->GetFileSource(source.Put());
            source->SetFilePath(file);
            item.As<IFileItem>()->SetFileSource(source.Get());
            item.As<IPic>()->SetWidth(W);
            item.As<IPic>()->SetHeight(H);
            region->AddItem(item.Get());
            page->AddRegion(region.Get(), 1);
        }
        return program;
    }

    SavePrompter m_prompter;
    QStringList m_boxes;
    QTemporaryDir m_dir;
    std::unique_ptr<QWindow> m_window;
};

// The count of frames drawn and the count stored differ: 10000 ms at 40 ms makes 250 drawn frames,
// but equal neighbours are merged, so two pages leave two stored frames.
TEST_F(Conversion, TwoStillPicturesBecomeTwoFramesOfTheirColours) {
    ComPtr<IProgram> program = Program({0xFFFF0000, 0xFF0000FF});
    CGvxFileDlg dialog(nullptr, 40.0f);
    dialog.SetProgram(0, m_window.get(), program.Get(), W, H);
    EXPECT_EQ(dialog.FrameCount(), 250) << "10 s at 40 ms";
    const QString path = m_dir.filePath(QStringLiteral("show.gvx"));
    m_prompter.answer = path;
    dialog.Start();
    EXPECT_EQ(m_prompter.asked.mode, FileRequest::kSave);
    EXPECT_EQ(m_prompter.asked.name, "new");
    EXPECT_EQ(m_prompter.asked.defaultExtension, "gvx");
    EXPECT_EQ(m_prompter.asked.filter, "gvx Files (*.gvx)|*.gvx|All Files (*.*)|*.*||");
    ASSERT_TRUE(dialog.IsConverting());
    // The end reaches the dialog as a queued call, so the closing message is waited for, up to 60
    // seconds, before the file is read.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_boxes.isEmpty(); }, 60000));
    EXPECT_EQ(m_boxes, QStringList{"VezodedOr4_GvxFileDlg_ConvertEnd"});
    EXPECT_EQ(dialog.findChild<QProgressBar*>()->value(), 100);

    CGVXFile reader;
    ASSERT_EQ(reader.Init(path, W, H, 1), S_OK);
    ASSERT_EQ(reader.OpenForRead(), S_OK);
    EXPECT_EQ(reader.GetHeader().frameCount, 2u) << "an unchanged frame lengthens the one before";
    // The file counts in units of 100 ns: 10 s is 100000000, and each 5 s page below is 50000000.
    EXPECT_EQ(reader.GetHeader().totalDuration, 100000000u);
    // Four bytes a pixel: 32 x 16 x 4 = 2048 bytes.
    std::vector<uint8_t> frame(size_t(W) * H * 4);
    // The colours are expected in page order, red before blue, so this also checks the order of
    // the frames.
    for (uint32_t expected : {0xFFFF0000u, 0xFF0000FFu}) {
        uint64_t duration = 0;
        ASSERT_EQ(reader.ReadNextPicture2(&duration, frame.data(), frame.size()), S_OK);
        EXPECT_EQ(duration, 50000000u);
        // Blue, green, red in a frame's bytes; JPEG keeps them close.
        const int b = frame[0], g = frame[1], r = frame[2];
        // Takes one channel out of the colour: 0xFFFF0000 shifted by 16 and masked gives 255 for
        // red. The tolerance of 12 leaves room for the JPEG loss.
        EXPECT_NEAR(r, int(expected >> 16 & 0xFF), 12);
        EXPECT_NEAR(g, int(expected >> 8 & 0xFF), 12);
        EXPECT_NEAR(b, int(expected & 0xFF), 12);
    }
}

// The destination must stay untouched until a conversion completes: neither a cancel nor a failed
// start may change the old file or leave another behind.
TEST_F(Conversion, CancelKeepsTheOldFileAndARefusedDestinationStartsNothing) {
    ComPtr<IProgram> program = Program({0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00});
    const QString path = m_dir.filePath(QStringLiteral("old.gvx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("what was there");
    }
    const QByteArray before = Md5(path);
    {
        CGvxFileDlg dialog(nullptr, 40.0f);
        dialog.SetProgram(0, m_window.get(), program.Get(), W, H);
        m_prompter.answer = path;
        dialog.Start();
        dialog.Cancel();
        EXPECT_FALSE(dialog.IsConverting());
        // A cancelled conversion reports the same key as a completed one; only the failed start
        // below reports a different key.
        EXPECT_EQ(m_boxes, QStringList{"VezodedOr4_GvxFileDlg_ConvertEnd"});
        // Gives reports queued before the cancel time to arrive; none of them may move the bar
        // from 0.
        lt::test::Pump(200);
        EXPECT_EQ(dialog.findChild<QProgressBar*>()->value(), 0);

        // A folder where the file should go cannot be written.
        m_boxes.clear();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("taken.gvx"))));
        m_prompter.answer = m_dir.filePath(QStringLiteral("taken.gvx"));
        dialog.Start();
        EXPECT_FALSE(dialog.IsConverting());
        EXPECT_EQ(m_boxes, QStringList{"VezodedOr4_GvxFileDlg_ConvertFailed"});
    }
    EXPECT_EQ(Md5(path), before) << "the chosen path keeps what it held";
    // The pattern ends in a star so that it also finds names with something added after .gvx.
    // QDir::Files leaves out the folder taken.gvx made above. The dialog is already destroyed
    // here, so its own cleanup is covered too.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.gvx*")}, QDir::Files), QStringList{"old.gvx"})
        << "no temporary remains";
}

// Feeds the receiver by hand, without Start, an engine or a destination, so only the counting and
// the queued progress are tested.
TEST_F(Conversion, ProgressFollowsTheFramesReceived) {
    ComPtr<IProgram> program = Program({0xFF00FF00, 0xFF0000FF});
    CGvxFileDlg dialog(nullptr, 40.0f);
    dialog.SetProgram(0, m_window.get(), program.Get(), W, H);
    std::vector<uint8_t> frame(size_t(W) * H * 4, 0x80);
    // 125 of the 250 expected frames, at times 0 to 4960 ms, make 50 percent.
    for (int i = 0; i < 125; ++i)
        dialog.Receiver()->OnFrame(0, frame.data(), int32_t(frame.size()), i * 40, 40);
    // OnFrame does not set the bar directly; the queued calls have to run first.
    lt::test::Pump(50);
    EXPECT_EQ(dialog.findChild<QProgressBar*>()->value(), 50);
}

}  // namespace
}  // namespace lt::editor
