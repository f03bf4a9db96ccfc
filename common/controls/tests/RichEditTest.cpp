/*
 * Checks a rich text editor and its file dialog. Formatted text is written to RTF and read back
 * into a second editor, coloured text is pasted through the clipboard, and wrap modes and file
 * filters are compared with the Qt settings they turn into. Font sizes, colours and widths go in
 * as plain numbers and come out as Qt values, so the expected results also show which units the
 * editor takes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "zk4controls/RichEditCtrlEx.h"

namespace {

class RichEdit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "richedit";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // A cursor's charFormat describes the character before it, so position 2 gives the colour of
    // the character at index 1. Text with no foreground of its own yields an invalid colour.
    static QColor ColourAt(CRichEditCtrlEx& e, int pos) {
        QTextCursor c(e.document());
        c.setPosition(pos);
        const QTextCharFormat f = c.charFormat();
        return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor();
    }
};

TEST_F(RichEdit, LongContentRoundTripsThroughRtf) {
    CRichEditCtrlEx edit;
    // GetRTF fills its argument, so the lambda turns it into a value to test. Even an empty
    // document must produce the RTF header.
    EXPECT_TRUE([&] {
        QString empty;
        edit.GetRTF(empty);
        return empty.startsWith("{\\rtf1");
    }());
    QString source;
    for (int i = 0; i < 800; ++i) source += QString("Line %1 with some words").arg(i) + (i % 2 ? "\n" : " ");
    edit.setPlainText(source);
    edit.selectAll();
    // The name is longer than the format keeps: it comes back cut to its first 31 characters,
    // ending in "Lo".
    edit.ChangeSelectionFontName("DejaVu Sans Mono With A Name Longer Than Thirty One");
    // Sizes are in twentieths of a point, so 360 reads back as 18 points.
    edit.ChangeSelectionFontSize(360);
    QTextCursor c = edit.textCursor();
    // Bold, underline and colours cover positions 5 to 30 only. Position 10 is checked inside that
    // range and position 40 outside it.
    c.setPosition(5);
    c.setPosition(30, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    edit.ChangeSelectionBold(1);
    edit.ChangeSelectionUnderLine(1);
    // Red is the lowest byte and blue the third, so 0x000000FF is pure red and 0x00FF0000 pure
    // blue.
    edit.ChangeSelectionClr(0x000000FF);
    edit.ChangeSelectionBkClr(0x00FF0000);
    edit.SetAlignment(3);

    QString rtf;
    edit.GetRTF(rtf);
    // Makes sure the text is long enough for the round trip to mean something before it is read
    // back.
    ASSERT_GT(rtf.size(), 16384);
    CRichEditCtrlEx back;
    back.SetRTF(rtf);
    EXPECT_EQ(back.toPlainText(), edit.toPlainText());
    QTextCursor b(back.document());
    b.setPosition(10);
    const QTextCharFormat f = b.charFormat();
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(f.background().color(), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 18);
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), "DejaVu Sans Mono With A Name Lo");
    EXPECT_EQ(back.document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    b.setPosition(40);
    EXPECT_NE(b.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(RichEdit, PastedBlackTurnsWhiteAndTheCaretEndsAfterThePaste) {
    // The cases sit on both sides of the limit: a red of 0x14 still counts as black and turns
    // white, while 0x15 keeps its colour, as does the grey.
    const struct {
        const char* html;
        QColor expect;
    } cases[] = {
        {"<span style='color:#000000'>black</span>", QColor(255, 255, 255)},
        {"<span style='color:#140000'>dark red</span>", QColor(255, 255, 255)},
        {"<span style='color:#150000'>red</span>", QColor(0x15, 0, 0)},
        {"<span style='color:#202020'>grey</span>", QColor(32, 32, 32)},
    };
    for (const auto& c : cases) {
        CRichEditCtrlEx edit;
        edit.setPlainText("[ABC]");
        QTextCursor sel = edit.textCursor();
        // Selects "ABC" between the brackets, so the paste must replace just that and leave both
        // brackets.
        sel.setPosition(1);
        sel.setPosition(4, QTextCursor::KeepAnchor);
        edit.setTextCursor(sel);
        auto* mime = new QMimeData;
        mime->setHtml(c.html);
        mime->setText(QTextDocumentFragment::fromHtml(c.html).toPlainText());
        // The clipboard takes ownership of mime, which stays valid for the reads below because
        // nothing replaces it in between.
        QApplication::clipboard()->setMimeData(mime);
        const int length = int(mime->text().size());
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.toPlainText(), "[" + QTextDocumentFragment::fromHtml(c.html).toPlainText() + "]");
        EXPECT_FALSE(edit.textCursor().hasSelection());
        // The paste starts at position 1, so the caret must land at 1 plus its length, which is 6
        // for "black".
        EXPECT_EQ(edit.textCursor().position(), 1 + length);
        EXPECT_EQ(ColourAt(edit, 2), c.expect) << c.html;
    }
    CRichEditCtrlEx plain;
    QApplication::clipboard()->setText("auto");
    QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(plain.toPlainText(), "auto");
    EXPECT_EQ(ColourAt(plain, 1), QColor(255, 255, 255)) << "no colour of its own is black";
}

TEST_F(RichEdit, WrapModes) {
    CRichEditCtrlEx edit;
    // The width is in 1440ths of an inch, so 2880 is two inches, or twice the display's dots per
    // inch.
    edit.WrapChanged(2, 2880);
    ASSERT_NE(edit.WrapTarget(), nullptr);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::FixedPixelWidth);
    EXPECT_EQ(edit.lineWrapColumnOrWidth(), 2 * edit.logicalDpiX());
    EXPECT_EQ(edit.WrapTarget()->logicalDpiX(), edit.logicalDpiX()) << "no printer: the display";
    edit.WrapChanged(3, 0);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::FixedPixelWidth);
    // Mode 0 turns wrapping off and also drops the wrap target that mode 2 had set.
    edit.WrapChanged(0, 0);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(edit.WrapTarget(), nullptr);
    edit.WrapChanged(1, 0);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::WidgetWidth);
}

TEST_F(RichEdit, FileDialogStartsEmptyWithTheCallersFilterAndMode) {
    // Descriptions and patterns alternate between the bars. A description that already shows its
    // pattern is kept as it is; otherwise the pattern is added in brackets, with semicolons turned
    // into spaces.
    EXPECT_EQ(CFileDialogEx::ConvertFilter("tbs Files (*.tbs)|*.tbs|All Files (*.*)|*.*||"),
              QStringList({"tbs Files (*.tbs)", "All Files (*.*)"}));
    EXPECT_EQ(CFileDialogEx::ConvertFilter("Pictures|*.bmp;*.jpg||"),
              QStringList({"Pictures (*.bmp *.jpg)"}));
    // The first argument chooses between opening, 1, and saving, 0. The file name passed in must
    // not turn up as the selection.
    CFileDialogEx open(1, "", "ignored.txt", CFileDialogEx::kAllowMultiSelect | CFileDialogEx::kFileMustExist,
                       "dbs Files (*.dbs)|*.dbs||", nullptr);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(open.nameFilters(), QStringList({"dbs Files (*.dbs)"}));
    EXPECT_TRUE(open.selectedFiles().isEmpty() || open.selectedFiles().value(0).endsWith('/') ||
                !open.selectedFiles().value(0).endsWith("ignored.txt"));
    CFileDialogEx save(0, "tbs", "", 0, "", nullptr);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.defaultSuffix(), "tbs");
}

}  // namespace
