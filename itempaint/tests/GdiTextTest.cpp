/*
 * Checks how GDI font, text-format and colour values are turned into their Qt counterparts, and
 * that text is measured and drawn with GDI's character spacing. Font() builds a LOGFONTW,
 * LogFontToQFont() converts it, and the QFont is either inspected or handed on to GdiTextExtent()
 * and GdiTextOut(). Drawn text is judged by the lit columns of a black image, so no reference
 * picture is needed. Tests that touch fonts call App() first, because Qt's font database needs a
 * QGuiApplication.
 */
#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "itempaint/GdiText.h"

namespace {

// QGuiApplication keeps references to argc and argv, hence the statics. The result is null when an
// application already existed, so callers use this for its effect only.
QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "itempaint_gditext";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app;
}

LOGFONTW Font(int32_t height, const char16_t* face = u"DejaVu Sans") {
    LOGFONTW f;
    f.lfHeight = height;
    for (int i = 0; face[i] && i < 31; ++i) f.lfFaceName[i] = face[i];
    return f;
}

// Leftmost and rightmost columns holding a lit pixel; (-1, -1) for none.
std::pair<int, int> LitColumns(const QImage& img) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qRed(img.pixel(x, y)) > 128) {
                // Columns are scanned left to right: the first hit sticks, while last moves on
                // with each lit column.
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

TEST(GdiText, HeightSignFollowsGdi) {
    App();
    // Negative: the em; positive: ascent plus descent.
    for (int32_t h : {8, 16, 24, 40}) {
        const QFont em = LogFontToQFont(Font(-h));
        EXPECT_EQ(em.pixelSize(), h);
        const QFontMetrics cell(LogFontToQFont(Font(h)));
        EXPECT_NEAR(cell.ascent() + cell.descent(), h, 1) << h;
        // Ascent plus descent exceeds the em, so fitting the whole cell into h takes a smaller
        // pixel size.
        EXPECT_LT(LogFontToQFont(Font(h)).pixelSize(), h);
    }
    EXPECT_EQ(LogFontToQFont(Font(0)).pixelSize(), 12);
}

TEST(GdiText, StyleFields) {
    App();
    LOGFONTW f = Font(-16);
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfUnderline = 1;
    f.lfStrikeOut = 1;
    f.lfQuality = 3;
    const QFont q = LogFontToQFont(f);
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic() && q.underline() && q.strikeOut());
    EXPECT_TRUE(q.styleStrategy() & QFont::NoAntialias);
    EXPECT_EQ(q.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(LogFontToQFont(Font(-16)).weight(), QFont::Normal);
    EXPECT_FALSE(LogFontToQFont(Font(-16)).kerning());
}

TEST(GdiText, DrawTextFlags) {
    struct Case {
        uint32_t dt;
        int qt;
    } cases[] = {
        {LT_DT_LEFT | LT_DT_NOPREFIX, Qt::AlignLeft | Qt::AlignTop},
        {LT_DT_CENTER | LT_DT_VCENTER | LT_DT_SINGLELINE | LT_DT_NOPREFIX,
         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
        {LT_DT_RIGHT | LT_DT_BOTTOM | LT_DT_SINGLELINE | LT_DT_NOPREFIX,
         Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine},
        // Vertical alignment needs a single line, as in DrawText.
        {LT_DT_CENTER | LT_DT_VCENTER | LT_DT_WORDBREAK | LT_DT_NOPREFIX,
         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
        {LT_DT_EXPANDTABS | LT_DT_NOCLIP,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextDontClip | Qt::TextShowMnemonic},
    };
    // Whole values are compared, so a stray extra flag fails too. The last case omits
    // LT_DT_NOPREFIX and must therefore gain Qt::TextShowMnemonic.
    for (const Case& c : cases) EXPECT_EQ(DrawTextFlagsToQt(c.dt), c.qt) << std::hex << c.dt;
}

TEST(GdiText, CharacterExtraIsMeasuredAndDrawnAfterEveryCharacter) {
    App();
    const QFont font = LogFontToQFont(Font(-20));
    const QSize plain = GdiTextExtent(font, QStringLiteral("ABC"), 0);
    // Three characters at 7 each add 21: the last one gets its extra too.
    EXPECT_EQ(GdiTextExtent(font, QStringLiteral("ABC"), 7).width(), plain.width() + 21);
    EXPECT_EQ(GdiTextExtent(font, QStringLiteral("ABC"), 7).height(), plain.height());
    EXPECT_EQ(GdiTextExtent(font, QString(), 7).width(), 0);
    EXPECT_EQ(GdiTextExtent(font, QString(), 7).height(), plain.height());
    // A surrogate pair is one character.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // The pair is two UTF-16 units, yet 5 is added and not 10.
    EXPECT_EQ(GdiTextExtent(font, pair, 5).width() - GdiTextExtent(font, pair, 0).width(), 5);

    auto draw = [&](int32_t extra) {
        QImage img(200, 40, QImage::Format_ARGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        GdiTextOut(p, 10, 5, QStringLiteral("II"), font, extra, Qt::white);
        p.end();
        return LitColumns(img);
    };
    const auto a = draw(0), b = draw(12);
    ASSERT_GE(a.first, 10);
    EXPECT_EQ(b.first, a.first);
    EXPECT_EQ(b.second - a.second, 12);  // the second I moved by the extra
    // The extent also counts the 12 after the last I, which lights no pixel.
    EXPECT_LT(b.second, 10 + GdiTextExtent(font, QStringLiteral("II"), 12).width());
}

TEST(GdiText, Colours) {
    EXPECT_EQ(ColorFromColorRef(LtRgb(1, 2, 3)), QColor(1, 2, 3));
    // QColor equality includes alpha, so the 0x80 has to be dropped to match an opaque colour.
    EXPECT_EQ(ColorFromItemArgb(0x80010203u), QColor(1, 2, 3));
}
