/*
 * Checks RTF reading and writing by building documents, writing them to bytes, reading those back
 * and comparing the two. Runs flattens a document into a list of formatted runs with a marker
 * after each paragraph, so two documents can be compared index by index. Hand-written RTF strings
 * exercise reading on its own, including rejected and unbalanced input. The fixture creates the Qt
 * application before the first test, because the tests work with fonts.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ltplatform/rtf/Rtf.h"

namespace {

// fg and bg stay invalid colours where the fragment sets no brush, which keeps "no colour" apart
// from an explicit black.
struct Run {
    QString text;
    QString face;
    double points;
    bool bold, italic, underline;
    QColor fg, bg;
};

// Each fragment of the document as the runs the subset keeps.
std::vector<Run> Runs(const QTextDocument& doc, std::vector<Qt::Alignment>* aligns = nullptr) {
    std::vector<Run> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The mask drops the vertical flags. One entry is added per block, empty blocks included,
        // so the index is the paragraph number.
        if (aligns) aligns->push_back(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            // value(0) gives an empty face when the format names no family. Weights below
            // QFont::Bold, DemiBold among them, count as not bold.
            out.push_back({it.fragment().text(), families.value(0), f.fontPointSize(),
                           f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline(),
                           f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(),
                           f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor()});
        }
        // Closes every block, so an empty paragraph still leaves an entry and a lost paragraph
        // break shifts the list.
        out.push_back({"<par>", {}, 0, false, false, false, {}, {}});
    }
    return out;
}

class Rtf : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QGuiApplication keeps a reference to argc and needs argv for its whole life, so both
        // must outlive this function.
        static int argc = 1;
        static char name[] = "rtf";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
};

TEST_F(Rtf, SubsetRoundTripsThroughALongStreamedText) {
    QTextDocument doc;
    QTextCursor c(&doc);
    const struct {
        const char* face;
        double points;
        bool b, i, u;
        QColor fg, bg;
        const char* text;
    } runs[] = {
        {"DejaVu Sans", 12, false, false, false, QColor(), QColor(), "plain {braces} and \\ slash"},
        {"DejaVu Serif", 18, true, false, false, QColor(255, 0, 0), QColor(), "bold red"},
        {"DejaVu Sans", 9.5, false, true, true, QColor(0, 128, 255), QColor(32, 32, 32),
         "italic underlined \u4E2D\u6587"},
    };
    for (int para = 0; para < 200; ++para) {
        // A new QTextDocument already has one empty block, which paragraph 0 fills; inserting
        // there would leave an empty paragraph in front.
        if (para) c.insertBlock();
        QTextBlockFormat b;
        b.setAlignment(para % 3 == 0 ? Qt::AlignLeft : para % 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        c.setBlockFormat(b);
        // Neighbouring runs differ in format, so they stay separate fragments: three runs and the
        // marker make four entries a paragraph. The appended number makes a dropped or repeated
        // paragraph show up in the text.
        for (const auto& r : runs) {
            QTextCharFormat f;
            f.setFontFamilies({QString(r.face)});
            f.setFontPointSize(r.points);
            f.setFontWeight(r.b ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.i);
            f.setFontUnderline(r.u);
            if (r.fg.isValid()) f.setForeground(r.fg);
            if (r.bg.isValid()) f.setBackground(r.bg);
            c.insertText(QString::fromUtf8(r.text) + QString::number(para), f);
        }
    }
    const QByteArray rtf = lt::rtf::Write(doc);
    // More than 3 * 4096 = 12288 bytes cannot arrive in three requests, which is what the count of
    // requests further down relies on.
    ASSERT_GT(rtf.size(), 3 * lt::rtf::kReadRequest);

    qsizetype at = 0;
    int requests = 0;
    QTextDocument back;
    ASSERT_EQ(lt::rtf::Read(
                  [&](char* buf, qsizetype cap) {
                      ++requests;
                      // Once everything is handed out, the remainder and so n is 0, which is how a
                      // source reports its end.
                      const qsizetype n = std::min(cap, rtf.size() - at);
                      std::memcpy(buf, rtf.constData() + at, size_t(n));
                      at += n;
                      return n;
                  },
                  back),
              S_OK);
    EXPECT_GT(requests, 3);
    std::vector<Qt::Alignment> a1, a2;
    const auto r1 = Runs(doc, &a1), r2 = Runs(back, &a2);
    // Has to stop the test on a mismatch, since the loop indexes r2 by the size of r1.
    ASSERT_EQ(r1.size(), r2.size());
    for (size_t i = 0; i < r1.size(); ++i) {
        EXPECT_EQ(r2[i].text, r1[i].text) << i;
        if (r1[i].text == "<par>") continue;
        EXPECT_EQ(r2[i].face, r1[i].face) << i;
        EXPECT_DOUBLE_EQ(r2[i].points, r1[i].points) << i;
        EXPECT_EQ(r2[i].bold, r1[i].bold) << i;
        EXPECT_EQ(r2[i].italic, r1[i].italic) << i;
        EXPECT_EQ(r2[i].underline, r1[i].underline) << i;
        EXPECT_EQ(r2[i].fg, r1[i].fg) << i;
        EXPECT_EQ(r2[i].bg, r1[i].bg) << i;
    }
    ASSERT_EQ(a1.size(), a2.size());
    for (size_t i = 0; i < a1.size(); ++i) EXPECT_EQ(a1[i], a2[i]) << "paragraph " << i;
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

TEST_F(Rtf, ForeignDocumentsReadTheirCodePageEscapesAndSkipWhatIsNotKept) {
    const char* text =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1 "
        "Arial;}}"
        "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}"
        "{\\*\\generator Riched20 10.0;}{\\info{\\author someone}}\\viewkind4\\uc1"
        "\\pard\\qc\\f0\\fs28\\cf2 \\'d6\\'d0\\'ce\\'c4\\par"
        "\\pard\\f1\\fs20\\cf1\\b bold\\b0  \\u8364?uro\\line next\\tab x\\par}";
    QTextDocument doc;
    ASSERT_EQ(lt::rtf::Read(QByteArray(text), doc), S_OK);
    // toRawText keeps U+2028 and U+2029 apart, where toPlainText turns both into newlines. The
    // final \par leaves an empty third paragraph.
    EXPECT_EQ(doc.toRawText(), QString::fromUtf8("中文\u2029bold \u20ACuro\u2028next\tx\u2029"));
    std::vector<Qt::Alignment> aligns;
    const auto runs = Runs(doc, &aligns);
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0].face, QString::fromUtf8("宋体"));
    EXPECT_DOUBLE_EQ(runs[0].points, 14);
    EXPECT_EQ(runs[0].fg, QColor(255, 255, 255));
    EXPECT_EQ(aligns[0], Qt::AlignHCenter);
    EXPECT_EQ(aligns[1], Qt::AlignLeft);
    // Index 1 is the first paragraph's marker. The run stops at "bold" because \b0 comes before
    // the space that is text.
    EXPECT_EQ(runs[2].text, "bold");
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].fg, QColor(0, 0, 0));

    QTextDocument kept;
    kept.setPlainText("kept");
    EXPECT_EQ(lt::rtf::Read(QByteArray("plain text"), kept), E_INVALIDARG);
    EXPECT_EQ(kept.toPlainText(), "kept");
    // Unbalanced and deeply nested groups read without harm.
    EXPECT_EQ(lt::rtf::Read(QByteArray("{\\rtf1 a}}}b{{{") + QByteArray(5000, '{') + "c", kept), S_OK);
    EXPECT_EQ(kept.toPlainText(), "abc");
}

// Each paragraph's line spacing travels as \sl and \slmult: written, read
// back to the same block format, and read the same from a foreign file.
TEST_F(Rtf, LineSpacingRoundTripsAsSlAndSlmult) {
    using B = QTextBlockFormat;
    // With \slmult1, \sl counts 240ths of a single line: 150 % is 360 and 35 % is 84. With
    // \slmult0 it is in twips, positive for a minimum height and negative for a fixed one.
    const struct {
        int type;
        double height;
        const char* words;  // what the paragraph's \pard carries
    } rules[] = {
        {B::SingleHeight, 0, "\\pard\\ql "},
        {B::ProportionalHeight, 150, "\\pard\\ql\\sl360\\slmult1 "},
        {B::ProportionalHeight, 200, "\\pard\\ql\\sl480\\slmult1 "},
        {B::MinimumHeight, lt::rtf::LineHeightOfTwips(400), "\\pard\\ql\\sl400\\slmult0 "},
        {B::FixedHeight, lt::rtf::LineHeightOfTwips(960), "\\pard\\ql\\sl-960\\slmult0 "},
        {B::ProportionalHeight, 35, "\\pard\\ql\\sl84\\slmult1 "},
    };
    QTextDocument doc;
    QTextCursor c(&doc);
    for (const auto& r : rules) {
        // The position is still 0 for the first rule, which therefore uses the block the document
        // starts with.
        if (c.position() > 0) c.insertBlock();
        B b;
        b.setLineHeight(r.height, r.type);
        c.setBlockFormat(b);
        c.insertText(QStringLiteral("line"));
    }
    const QByteArray rtf = lt::rtf::Write(doc);
    // The space ending each string matters: "\pard\ql " matches only a paragraph with no \sl after
    // the alignment.
    for (const auto& r : rules) EXPECT_TRUE(rtf.contains(r.words)) << r.words << "\n" << rtf.constData();

    QTextDocument back;
    ASSERT_EQ(lt::rtf::Read(rtf, back), S_OK);
    int i = 0;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next(), ++i) {
        // Keeps a surplus paragraph from indexing past rules; the count after the loop catches
        // missing ones.
        ASSERT_LT(i, int(std::size(rules)));
        EXPECT_EQ(b.blockFormat().lineHeightType(), rules[i].type) << i;
        if (rules[i].type != B::SingleHeight) {
            EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), rules[i].height) << i;
        }
    }
    EXPECT_EQ(i, int(std::size(rules)));
    // The height in between is a double, so the rounding on the way back must recover the exact
    // twips.
    EXPECT_EQ(lt::rtf::TwipsOfLineHeight(lt::rtf::LineHeightOfTwips(481)), 481);

    // A bare \sl is "at least"; \pard starts the next paragraph single.
    QTextDocument foreign;
    ASSERT_EQ(lt::rtf::Read(QByteArray("{\\rtf1\\pard\\sl300 a\\par b\\par\\pard c}"), foreign), S_OK);
    const QTextBlock a = foreign.begin();
    EXPECT_EQ(a.blockFormat().lineHeightType(), B::MinimumHeight);
    EXPECT_EQ(lt::rtf::TwipsOfLineHeight(a.blockFormat().lineHeight()), 300);
    EXPECT_EQ(a.next().blockFormat().lineHeightType(), B::MinimumHeight) << "kept until \\pard";
    EXPECT_EQ(a.next().next().blockFormat().lineHeightType(), B::SingleHeight);
}

}  // namespace
