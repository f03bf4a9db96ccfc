// The rich-text editor against a real LibreOffice: a Word document made by
// LibreOffice loads as its plain text, and a saved file converts to HTML
// with the formats the editor gave it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "PageTestKit.h"
#include "ltapp/editor/pages/RichEditDlg.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/RichEditCtrlEx.h"

namespace lt::editor {
namespace {

// The flat form of OpenDocument is a single XML file, so it can be written out as text without
// building a zip package. Its two paragraphs are the two lines expected in the editor.
const char kText[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text><text:p>First paragraph</text:p><text:p>Second one</text:p></office:text></office:body>
</office:document>)";

// The suite needs soffice on the search path. One scratch folder per test holds the sources, the
// converted files and LibreOffice's profile, while file prompts are answered by script and message
// keys are recorded.
class RichEditOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // source converted by LibreOffice into the scratch folder; the new file.
    QString Convert(const QString& source, const QString& to) {
        QProcess p;
        // A profile of its own keeps this run apart from a LibreOffice the user has open, which
        // would otherwise take over the request. The new profile is set up on first start, so the
        // wait is long: three minutes.
        p.start("soffice", {"-env:UserInstallation=file://" + m_dir.filePath("profile"), "--headless",
                            "--convert-to", to, "--outdir", m_dir.path(), source});
        EXPECT_TRUE(p.waitForFinished(180000));
        const QString base = QFileInfo(source).completeBaseName();
        // The path is worked out, not looked up: letter.fodt converted to docx gives letter.docx.
        // Only the part of the target before a colon is the extension. Callers check that the file
        // is there.
        return m_dir.filePath(base + "." + to.section(u':', 0, 0));
    }

    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    lt::test::CScriptedPrompter m_prompter;
    test::CMessageKeys m_messages;
};

TEST_F(RichEditOffice, AWordDocumentReplacesTheTextWithItsPlainText) {
    const QString flat = m_dir.filePath("letter.fodt");
    {
        // The inner block closes the file, so its text is on disk before soffice reads it.
        QFile f(flat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kText);
    }
    const QString docx = Convert(flat, "docx");
    ASSERT_TRUE(QFile::exists(docx));
    const QByteArray bytes = Bytes(docx);
    CRichEditDlg dlg;
    dlg.SetPageRect(QRect(0, 0, 300, 100));
    dlg.show();
    QTest::keyClicks(dlg.Edit(), QStringLiteral("replaced"));
    // The answer must be queued before the click, because the click runs the whole load before it
    // returns.
    m_prompter.ScriptFiles({docx});
    QTest::mouseClick(test::Control<QPushButton>(&dlg, CRichEditDlg::kLoadWord), Qt::LeftButton);
    EXPECT_EQ(dlg.Edit()->toPlainText(), u"First paragraph\nSecond one");
    EXPECT_EQ(m_prompter.Requests()[0].file.filter, u"WORD(*.doc;*.docx)|*.doc;*.docx|All Files(*.*)|*.*||");
    EXPECT_TRUE(m_messages.keys.isEmpty());
    EXPECT_EQ(Bytes(docx), bytes) << "the document is only read";
}

TEST_F(RichEditOffice, LibreOfficeReadsTheSavedFormats) {
    CRichEditDlg dlg;
    dlg.SetPageRect(QRect(0, 0, 400, 100));
    dlg.show();
    CRichEditCtrlEx* edit = dlg.Edit();
    QTest::keyClicks(edit, QStringLiteral("Bold centred"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("Large red right"));
    // The first line has 12 characters, positions 0 to 12. The paragraph break takes one position,
    // so the second line runs from 13 to 28.
    auto select = [&](int from, int to) {
        QTextCursor c = edit->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    };
    // A format is set in two steps: a field of the pane is written, then this message says which
    // one changed. It applies to the current selection, so select() comes first.
    auto change = [&](uint32_t what) { MessageBus::Send(&dlg, lt::kMsgFontChanged, what, 0); };
    select(0, 12);
    dlg.Pane()->m_bBold = 1;
    change(CCustomFont::kBold);
    dlg.Pane()->m_nHorAlign = 0;
    change(CCustomFont::kHorAlign);
    select(13, 28);
    // Sizes are in tenths of a point, so 360 is the 36pt looked for below.
    dlg.Pane()->m_nFontSize = 360;
    change(CCustomFont::kSize);
    dlg.Pane()->m_clrText = LtRgb(0xFF, 0, 0);
    change(CCustomFont::kTextColor);
    dlg.Pane()->m_nHorAlign = 1;
    change(CCustomFont::kHorAlign);
    m_prompter.ScriptFiles({m_dir.filePath("formats")});
    ASSERT_TRUE(dlg.Save());

    // The prompt was given a name without an extension, so the dialog is asked for the path it
    // really saved.
    const QString html = Convert(dlg.FilePath(), "html");
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << html.toStdString();
    // Lower case and collapsed white space keep the searches independent of tag case and of where
    // LibreOffice breaks its lines.
    const QString page = QString::fromUtf8(f.readAll()).toLower().simplified();
    EXPECT_TRUE(page.contains("<b>bold centred")) << page.toStdString();
    EXPECT_TRUE(page.contains("#ff0000"));
    EXPECT_TRUE(page.contains("36pt"));
    EXPECT_TRUE(page.contains("align=\"center\"") || page.contains("text-align: center"));
    EXPECT_TRUE(page.contains("align=\"right\"") || page.contains("text-align: right"));
}

}  // namespace
}  // namespace lt::editor
