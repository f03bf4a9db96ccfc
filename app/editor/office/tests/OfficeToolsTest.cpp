// The Word and Excel tools on real projects through a real headless
// LibreOffice; the user's own LibreOffice is a recording stand-in, and what
// it was handed is read back through LibreOffice's UNO.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "ltapp/editor/office/OfficeTools.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/officebridge/OfficeProgram.h"
#include "ltsupport/OfficeTestKit.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/LanguageFile.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

// Keeps the messages in the order they come, so a test can compare the whole list and notice a
// second one. ChooseOne answers false and leaves its output untouched.
class CPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList messages;
};

// Builds one project per test: a 1920 x 1080 program, a page, a 640 x 480 region and a picture
// item in it. What the tools tell the user lands in two places: the Excel tool's failures in
// m_prompter, the Word tool's in m_boxes.
class OfficeTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "OfficeToolsTest";
        static char* argv[] = {name, nullptr};
        // The application object is shared by the suite and never deleted. QApplication keeps
        // references to argc and argv for as long as it lives, so all three variables are static.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        qputenv("LUMENTIDE_HOME", m_home.path().toUtf8());
        const QString lang = QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini");
        SetLanguageFilePath(lang);
        SetItemPaintLanguagePath(lang);
        SetItemPaintHostPrompter(&m_prompter);
        // Answers Ok at once and records the key, not the translated text. The lambda holds this,
        // so TearDown has to remove it before the fixture goes.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            m_boxes << m.key;
            return QMessageBox::Ok;
        });
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        m_program = AddProgram(1920, 1080);
        ASSERT_EQ(Prj_CreatePage(m_page.Put()), S_OK);
        m_program->AddPage(m_page.Get());
        ASSERT_EQ(Prj_CreateRegion(m_region.Put()), S_OK);
        m_region->SetRect(10, 20, 640, 480);
        m_page->AddRegion(m_region.Get(), 1);
        ASSERT_EQ(Prj_CreateItem(m_item.Put(), ITEM_PICTURE), S_OK);
        m_region->AddItem(m_item.Get());
    }
    void TearDown() override {
        lt::ui::SetMessageSink({});
        SetItemPaintHostPrompter(nullptr);
        SetItemPaintLanguagePath(QString());
        SetLanguageFilePath(QString());
        lt::office::SetOfficeProgram(QString());
        ::SetOfficeProgram(QString());
        qunsetenv("LUMENTIDE_HOME");
    }
    ComPtr<IProgram> AddProgram(int32_t width, int32_t height) {
        ComPtr<IProgram> program;
        // EXPECT, not ASSERT: the fatal macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        SProgramInfo* info = program->GetInfo();
        info->Width = width;
        info->Height = height;
        m_project->AddProgram(program.Get());
        return program;
    }
    void UseOffice(const QString& program) {
        // There are two settings of the same name, one in lt::office and one in the global
        // namespace. Both are set, and both are reset in TearDown, so that neither tool runs a
        // different program from the other.
        lt::office::SetOfficeProgram(program);
        ::SetOfficeProgram(program);
    }

    QTemporaryDir m_home;
    CPrompter m_prompter;
    QStringList m_boxes;
    ComPtr<IProject> m_project;
    ComPtr<IProgram> m_program;
    ComPtr<IPage> m_page;
    ComPtr<IRegion> m_region;
    ComPtr<IItem> m_item;
};

TEST_F(OfficeTools, TheSelectedAreaIsTheRegionElseTheProgramElseTheFirstProgram) {
    const ComPtr<IProgram> second = AddProgram(800, 600);
    // The item has no size of its own and takes its region's. The page lies in no region, so its
    // program counts. The second program gives 800 x 600, which shows that the first program is
    // only the last resort, used here for the null node.
    const struct {
        IPrjNode* node;
        QSize size;
    } cases[] = {{m_region.Get(), {640, 480}},
                 {m_item.Get(), {640, 480}},
                 {m_page.Get(), {1920, 1080}},
                 {second.Get(), {800, 600}},
                 {nullptr, {1920, 1080}}};
    for (const auto& c : cases) EXPECT_EQ(SelectedAreaSize(m_project.Get(), c.node), c.size);
    // Without a program there is no last resort either, and the size is empty.
    ComPtr<IProject> empty;
    ASSERT_EQ(Prj_CreateProject(empty.Put()), S_OK);
    EXPECT_TRUE(SelectedAreaSize(empty.Get(), nullptr).isEmpty());
}

TEST_F(OfficeTools, AFailedStartIsToldOnce) {
    // Two ways to fail: the first path cannot be launched at all, while the second program
    // launches and exits at once with a failure status.
    for (const char* program : {"/nonexistent/soffice", "/bin/false"}) {
        UseOffice(QString::fromLatin1(program));
        // Both programs run in one fixture, so the first pass's messages must go or the second
        // comparison would see two.
        m_prompter.messages.clear();
        m_boxes.clear();
        RunExcelTool(m_project.Get(), m_item.Get());
        EXPECT_EQ(m_prompter.messages,
                  QStringList{GetLangString(QStringLiteral("IDS_EXCELOPERATION_APPCREATEFAIL"))})
            << program;
        // CEditSizeSet overrides accept(), so the callback calls it as the OK button would;
        // returning Accepted alone would bypass the override.
        RunWordTool(nullptr, m_project.Get(), m_item.Get(), [](CEditSizeSet& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(m_boxes, QStringList{QStringLiteral("IDS_WORDOPERATION_APPCREATEFAIL")}) << program;
    }
}

TEST_F(OfficeTools, WordToolOffersTheRegionsSizeAndHandsThatPageOver) {
    if (!lt::officetest::UnoInstalled())
        GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
    const lt::officetest::RecordingOffice office(m_home.path());
    UseOffice(office.Program());
    bool cancelled = false;
    // The cancelled run comes first, and the hand-over is looked at only after both runs.
    RunWordTool(nullptr, m_project.Get(), m_item.Get(), [&](CEditSizeSet&) {
        cancelled = true;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(cancelled);
    RunWordTool(nullptr, m_project.Get(), m_item.Get(), [](CEditSizeSet& d) {
        EXPECT_EQ(d.WidthEdit()->text(), QStringLiteral("640"));
        EXPECT_EQ(d.HeightEdit()->text(), QStringLiteral("480"));
        d.accept();
        return int(QDialog::Accepted);
    });
    const QStringList args = office.WaitForCall();
    ASSERT_EQ(args.size(), 2) << "one hand-over, none after Cancel";
    // LibreOffice's -n opens the file that follows as a template for a new document, so the user
    // gets an untitled one.
    EXPECT_EQ(args[0], QStringLiteral("-n"));
    const QJsonObject page = lt::officetest::ReadTemplate(office.Copy(), {}, m_home.path());
    // 480 x 360 pt in hundredths of a millimetre.
    EXPECT_NEAR(page.value("width").toDouble(), 480 / 72.0 * 2540, 1);
    // At 96 dots per inch 480 pixels are 480 / 96 x 72 = 360 pt, or 12700 hundredths of a
    // millimetre. The expected sizes hold only at that screen resolution; the tolerance of 1 takes
    // up rounding to whole units.
    EXPECT_NEAR(page.value("height").toDouble(), 360 / 72.0 * 2540, 1);
    // The default of -1 makes a missing margin fail; toInt's own default of 0 would let it pass.
    for (const char* side : {"left", "right", "top", "bottom"})
        EXPECT_EQ(page.value(side).toInt(-1), 0) << side;
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(OfficeTools, ExcelToolFramesTheColumnsThatFitTheRegion) {
    if (!lt::officetest::UnoInstalled())
        GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
    const lt::officetest::RecordingOffice office(m_home.path());
    UseOffice(office.Program());
    // 640 pixels are 80 characters: seven default columns of about 10.
    RunExcelTool(m_project.Get(), m_region.Get());
    const QStringList args = office.WaitForCall();
    ASSERT_EQ(args.size(), 2);
    // G is the seventh column and H the eighth, so A1 and G10 lie inside the framed block and H1
    // is the first cell beyond its right edge. Centred text serves as the mark of a cell the tool
    // has formatted.
    const QJsonObject cells = lt::officetest::ReadTemplate(office.Copy(), {"A1", "G10", "H1"}, m_home.path());
    EXPECT_EQ(cells.value("A1").toObject().value("hori").toString(), QStringLiteral("CENTER"));
    EXPECT_EQ(cells.value("G10").toObject().value("hori").toString(), QStringLiteral("CENTER"));
    EXPECT_NE(cells.value("H1").toObject().value("hori").toString(), QStringLiteral("CENTER"));
    EXPECT_TRUE(m_prompter.messages.isEmpty());
}

}  // namespace
}  // namespace lt::editor
