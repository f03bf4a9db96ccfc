// Office documents added through the tree, with a real LibreOffice: the sheet
// is flat ODF written here and converted to .xlsx by LibreOffice; the
// module check runs against the real installation and against folders laid
// out like one.
#include <QFile>
#include <QProcess>

#include "TreeFixture.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/officebridge/OfficeProgram.h"
#include "ltsupport/ScriptedPrompter.h"

namespace lt::editor {
namespace {

// Checks the three Office add commands and the test for installed modules that decides whether a
// warning appears. The sheet below is a flat document whose %1 is replaced by generated rows, then
// converted once per test that needs it. TreeOffice lets a test point the office lookup at a real,
// fake or absent program, and TearDown undoes that, because the setting outlives the fixture
// object. Adding an item and warning about a missing program are separate results: the item is
// kept either way.
const char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Data">%1</table:table></office:spreadsheet></office:body>
</office:document>)";

// 12 rows of 5 numbers from A1.
QByteArray SheetOf12x5() {
    // Each cell holds r * 10 + c, so the values run from 0 in A1 to 114 in the fifth column of row
    // 12 and no two are equal. arg replaces both %1 markers of a cell, the stored value and the
    // shown text.
    QString rows;
    for (int r = 0; r < 12; ++r) {
        rows += QStringLiteral("<table:table-row>");
        for (int c = 0; c < 5; ++c)
            rows += QStringLiteral(
                        "<table:table-cell office:value-type=\"float\" office:value=\"%1\"><text:p>%1"
                        "</text:p></table:table-cell>")
                        .arg(r * 10 + c);
        rows += QStringLiteral("</table:table-row>");
    }
    return QString::fromLatin1(kSheet).arg(rows).toUtf8();
}

class TreeOffice : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        m_program = AddProgram("LED1", 1);
        m_region = AddRegion(m_program.Get(), "Docs", 0);
        Rebuild();
        Select(m_region.Get());
    }
    void TearDown() override {
        // Goes back to the normal lookup, so a fake or absent program set by one test does not
        // reach the next.
        lt::office::SetOfficeProgram(QString());
        TreeFixture::TearDown();
    }
    // A folder laid out like an installation: program/soffice and the
    // configuration layers of the modules named.
    QString FakeInstallation(const QString& name, const QStringList& modules) {
        // The name becomes a folder of its own. It has to be new for each call within a test,
        // because QFile::copy does not overwrite an existing program file.
        QDir root(m_dir.filePath(name));
        EXPECT_TRUE(root.mkpath("program") && root.mkpath("share/registry"));
        const QString program = root.filePath("program/soffice");
        EXPECT_TRUE(QFile::copy("/bin/true", program));
        for (const QString& m : modules) {
            QFile layer(root.filePath("share/registry/" + m + ".xcd"));
            // Opening for writing is enough to create the layer; the file stays empty, so its
            // presence is what counts.
            EXPECT_TRUE(layer.open(QIODevice::WriteOnly));
        }
        return program;
    }
    QString ConvertedSheet() {
        const QString source = m_dir.filePath("rows.fods");
        QFile f(source);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SheetOf12x5());
        // The document has to be complete on disk before the other process opens it.
        f.close();
        QProcess p;
        // A profile inside the test folder keeps this run apart from a LibreOffice already open on
        // the user's own profile, which would hold its lock.
        p.start("soffice", {"-env:UserInstallation=file://" + m_dir.filePath("profile"), "--headless",
                            "--convert-to", "xlsx", "--outdir", m_dir.path(), source});
        // A first start has to set up the new profile, so the wait is three minutes instead of the
        // usual 30 seconds.
        EXPECT_TRUE(p.waitForFinished(180000));
        return m_dir.filePath("rows.xlsx");
    }

    lt::test::CScriptedPrompter m_prompter;
    ComPtr<IProgram> m_program;
    ComPtr<IRegion> m_region;
};

TEST_F(TreeOffice, AnExcelItemTakesTheUsedRange) {
    const QString sheet = ConvertedSheet();
    ASSERT_TRUE(QFile::exists(sheet));
    m_prompter.ScriptFiles({sheet});
    ASSERT_TRUE(m_tree.OnCommand(33230));
    ASSERT_EQ(m_region->GetItemCount(), 1);
    ComPtr<IItem> item;
    m_region->GetItem(item.Put(), 0);
    ComPtr<IExcel> excel;
    ASSERT_EQ(item->QueryInterface(IID_IExcel, excel.PutVoid()), S_OK);
    // The generated sheet fills A1 to E12 without gaps, which makes the used range 12 rows by 5
    // columns.
    EXPECT_EQ(excel->GetTotalRow(), 12);
    EXPECT_EQ(excel->GetTotalCol(), 5);
    EXPECT_EQ(excel->GetInvertClr(), 1);
    EXPECT_EQ(item->GetBackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(m_prompter.Requests()[0].file.filter,
              u"Excel File(*.xls;*.xlsx)|*.xls;*.xlsx|All File(*.*)|*.*||");
    EXPECT_TRUE(boxes.empty());  // LibreOffice with Calc is installed
}

TEST_F(TreeOffice, AMissingOfficeProgramIsToldAndTheItemsStay) {
    const QString sheet = ConvertedSheet();
    lt::office::SetOfficeProgram(m_dir.filePath("no-such-office"));
    // All three commands get the same .xlsx file: the command, not the extension, decides the kind
    // of the item.
    const struct {
        int32_t command;
        const char* word;
        int32_t kind;
    } cases[] = {
        {33230, "Excel", ITEM_EXCEL}, {33228, "Word", ITEM_WORD}, {33231, "PowerPoint", ITEM_POWERPOINT}};
    int count = 0;
    for (const auto& c : cases) {
        boxes.clear();
        m_prompter.ScriptFiles({sheet});
        ASSERT_TRUE(m_tree.OnCommand(c.command));
        // The count grows by one per case, so each item has been kept even though its program is
        // missing.
        ASSERT_EQ(m_region->GetItemCount(), ++count);
        ComPtr<IItem> item;
        m_region->GetItem(item.Put(), count - 1);
        EXPECT_EQ(item->GetKind(), c.kind);
        ASSERT_EQ(boxes.size(), 1u) << c.word;
        EXPECT_EQ(boxes[0].text, lt::ui::LoadLangString("IDS_Office1") + c.word + "\n" +
                                     lt::ui::LoadLangString("IDS_Office2"));
    }
    // A cancelled dialog says nothing.
    boxes.clear();
    // No files are scripted for this call, which the prompter treats as a cancelled dialog.
    ASSERT_TRUE(m_tree.OnCommand(33228));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TreeOffice, ModulesAreFoundWithoutStartingLibreOffice) {
    // The order matches the three flags in each case below: Excel, Word, PowerPoint.
    const QStringList progIds = {"Excel.Application", "Word.Application", "PowerPoint.Application"};
    const struct {
        const char* name;
        QStringList modules;
        std::array<bool, 3> installed;
    } cases[] = {
        {"none", {}, {false, false, false}},
        {"calc", {"calc"}, {true, false, false}},
        {"writer", {"writer"}, {false, true, false}},
        {"impress", {"impress", "draw"}, {false, false, true}},
        {"all", {"calc", "writer", "impress"}, {true, true, true}},
    };
    for (const auto& c : cases) {
        // Each case has its own folder through its name. In the impress case the additional draw
        // layer must not turn on another flag.
        lt::office::SetOfficeProgram(FakeInstallation(c.name, c.modules));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lt::office::IsOfficeServerInstalled(progIds[i]), c.installed[size_t(i)])
                << c.name << " " << i;
        // An id outside the three known ones is refused in each layout, even with all modules
        // present.
        EXPECT_FALSE(lt::office::IsOfficeServerInstalled("Outlook.Application"));
    }
    // The machine's own installation, reached through the link on PATH.
    lt::office::SetOfficeProgram(QString());
    for (const QString& id : progIds)
        EXPECT_TRUE(lt::office::IsOfficeServerInstalled(id)) << id.toStdString();
    // A path that leads nowhere counts as not installed.
    lt::office::SetOfficeProgram(m_dir.filePath("absent/soffice"));
    EXPECT_FALSE(lt::office::IsOfficeServerInstalled("Excel.Application"));
}

}  // namespace
}  // namespace lt::editor
