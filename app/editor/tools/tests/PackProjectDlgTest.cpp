// The packing dialog on a project of real files: the packing on its worker,
// the reports reaching the dialog, the refusals before it starts.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "ltapp/editor/tools/PackProjectDlg.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ShowModel.h"
#include "tests/PageTestKit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// An unreadable file gives an empty array, so it cannot match the digest of a readable one.
QByteArray Md5(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                       : QByteArray();
}

// Sources and packed output lie in separate temporary folders, so whatever appears in m_out was
// written by the packing. Both folders are removed with the fixture.
class PackDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    // Writes size copies of one character. The content is no real picture, since the tests compare
    // only bytes. The file is closed on return, so its content is written out before the path is
    // used.
    QString Media(const char* name, int size, char fill) {
        const QString path = m_media.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, fill));
        return path;
    }
    // A project of one program, page and region holding pictures of these files.
    ComPtr<IProject> Project(const QStringList& files) {
        ComPtr<IProject> project;
        ComPtr<IProgram> program;
        ComPtr<IPage> page;
        ComPtr<IRegion> region;
        Prj_CreateProject(project.Put());
        Prj_CreateProgram(program.Put());
        Prj_CreatePage(page.Put());
        Prj_CreateRegion(region.Put());
        // The paths are not checked here, so a project can also name files that do not exist, as
        // the test of missing files needs.
        for (const QString& file : files) {
            ComPtr<IItem> item;
            Prj_CreateItem(item.Put(), ITEM_PICTURE);
            ComPtr<IFileSource> source;
            item.As<IFileItem>()->GetFileSource(source.Put());
            source->SetFilePath(file);
            item.As<IFileItem>()->SetFileSource(source.Get());
            region->AddItem(item.Get());
        }
        page->AddRegion(region.Get(), 1);
        program->AddPage(page.Get());
        project->AddProgram(program.Get());
        return project;
    }
    // Selects the chosen-folder button first, then fills in the path; an empty folder is passed on
    // as it is.
    static void Choose(CPackProjectDlg& dialog, const QString& folder) {
        Control<QRadioButton>(&dialog, CPackProjectDlg::kChosen)->click();
        Control<QLineEdit>(&dialog, CPackProjectDlg::kFolder)->setText(folder);
    }

    QTemporaryDir m_media;
    QTemporaryDir m_out;
    test::CMessageKeys m_boxes;
};

// An empty project path stands for a project never saved: packing in place is then disabled, and
// the packed project is named new.tdn.
TEST_F(PackDialog, PacksIntoTheChosenFolderWithTheFilesAsTheyWere) {
    const QString a = Media("a.jpg", 4000, 'a'), b = Media("b.jpg", 9000, 'b');
    ComPtr<IProject> project = Project({a, b});
    CPackProjectDlg dialog(project.Get(), QString());
    EXPECT_FALSE(Control<QRadioButton>(&dialog, CPackProjectDlg::kInPlace)->isEnabled()) << "never saved";
    Choose(dialog, m_out.path());
    Control<QPushButton>(&dialog, CPackProjectDlg::kStart)->click();
    // The worker's end reaches the dialog as a queued call, so the message is waited for before
    // the folder is read.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_boxes.keys.isEmpty(); }, 10000));
    EXPECT_EQ(m_boxes.keys, QStringList{"VezodedOr4_PackProjectDlg_PackOk"});
    EXPECT_TRUE(QFile::exists(m_out.filePath("new.tdn")));
    QStringList copied;
    QDir files(m_out.path());
    // Looks one level down without assuming the name of the subfolder. The project file lies at
    // the top and is not counted, so exactly the two media files must turn up.
    for (const QString& sub : files.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& f : QDir(files.filePath(sub)).entryList(QDir::Files))
            copied << files.filePath(sub + "/" + f);
    ASSERT_EQ(copied.size(), 2);
    // Compared as a set, so neither the order nor the names of the copies matter. The two sources
    // differ in size and content, so one file copied twice would fail.
    QList<QByteArray> sums{Md5(copied[0]), Md5(copied[1])};
    EXPECT_TRUE(sums.contains(Md5(a)) && sums.contains(Md5(b)));
    EXPECT_EQ(Control<QProgressBar>(&dialog, CPackProjectDlg::kStageBar)->value(), 100);
    EXPECT_EQ(Control<QProgressBar>(&dialog, CPackProjectDlg::kWholeBar)->value(), 100);
    EXPECT_TRUE(Control<QPushButton>(&dialog, CPackProjectDlg::kStart)->isEnabled());
}

TEST_F(PackDialog, MissingFilesAndAnEmptyDestinationAreRefusedBeforePacking) {
    ComPtr<IProject> missing = Project({m_media.filePath("gone1.jpg"), m_media.filePath("gone2.jpg")});
    QString shown;
    // Takes the place of the fixture's sink for this test, because the message text is needed as
    // well as the key.
    lt::ui::SetMessageSink([&](const lt::ui::ShellMessage& m) {
        m_boxes.keys << m.key;
        shown = m.text;
        return QMessageBox::Ok;
    });
    {
        // A project path is enough to enable packing in place, even though show.tdn is not on
        // disk.
        CPackProjectDlg dialog(missing.Get(), m_media.filePath("show.tdn"));
        EXPECT_TRUE(Control<QRadioButton>(&dialog, CPackProjectDlg::kInPlace)->isEnabled());
        Choose(dialog, m_out.path());
        Control<QPushButton>(&dialog, CPackProjectDlg::kStart)->click();
        EXPECT_FALSE(dialog.IsPacking());
    }
    ASSERT_EQ(m_boxes.keys, QStringList{"IDS_FILES_LOST_PACK_CANNOT_CONTINUE"});
    // One heading line and one line for each missing file: 1 + 2 = 3.
    const QStringList lines = shown.split('\n');
    ASSERT_EQ(lines.size(), 3) << qPrintable(shown);
    EXPECT_TRUE(lines[1].endsWith("gone1.jpg") && lines[2].endsWith("gone2.jpg"));
    EXPECT_TRUE(QDir(m_out.path()).isEmpty()) << "nothing is written";

    ComPtr<IProject> project = Project({Media("a.jpg", 10, 'a')});
    CPackProjectDlg dialog(project.Get(), QString());
    // All files exist this time, so the empty folder is the only reason left to refuse.
    Choose(dialog, QString());
    Control<QPushButton>(&dialog, CPackProjectDlg::kStart)->click();
    EXPECT_EQ(m_boxes.keys.last(), "VezodedOr4_PackProjectDlg_SelRightPath");
}

TEST_F(PackDialog, ReportsCancelAndClosingWhilePacking) {
    // 40 << 20 is 41943040 bytes, so that the cancel and the destruction below can fall within the
    // copying.
    ComPtr<IProject> project = Project({Media("big.bin", 40 << 20, 'x')});
    CPackProjectDlg dialog(project.Get(), QString());
    dialog.OnProgress(0.456f, 2);
    // The fraction is rounded, not cut off: 0.456 gives 46, where truncation would give 45.
    EXPECT_EQ(Control<QProgressBar>(&dialog, CPackProjectDlg::kStageBar)->value(), 46);
    EXPECT_EQ(Control<QLabel>(&dialog, CPackProjectDlg::kStagePercent)->text(), "46%");
    dialog.OnProgress(0.9f, 3);
    EXPECT_EQ(Control<QProgressBar>(&dialog, CPackProjectDlg::kStageBar)->value(), 46)
        << "stage 3 changes nothing";

    Choose(dialog, m_out.path());
    Control<QPushButton>(&dialog, CPackProjectDlg::kStart)->click();
    // click() does nothing on a disabled button, and the test does not wait for the dialog to
    // enable this one itself.
    Control<QPushButton>(&dialog, CPackProjectDlg::kCancel)->setEnabled(true);
    Control<QPushButton>(&dialog, CPackProjectDlg::kCancel)->click();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_boxes.keys.isEmpty(); }, 10000));
    EXPECT_EQ(m_boxes.keys, QStringList{"VezodedOr4_PackProjectDlg_PackCancle"});
    EXPECT_TRUE(Control<QPushButton>(&dialog, CPackProjectDlg::kStart)->isEnabled());
    // A cancelled packing must not leave a project file that looks complete.
    EXPECT_FALSE(QFile::exists(m_out.filePath("new.tdn")));

    // Destroying the dialog mid-pack stops the worker first.
    auto other = std::make_unique<CPackProjectDlg>(project.Get(), QString());
    Choose(*other, m_out.filePath("second"));
    Control<QPushButton>(other.get(), CPackProjectDlg::kStart)->click();
    EXPECT_TRUE(other->IsPacking());
    // A std::thread destroyed while still joinable ends the process, so the destructor has to join
    // the worker before its members go.
    other.reset();
    // Lets the event loop run once more, so a report still reaching for the destroyed dialog would
    // show up here.
    lt::test::Pump(50);
}

}  // namespace
}  // namespace lt::editor
