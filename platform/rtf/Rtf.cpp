/*
 * Turns RTF bytes into a QTextDocument and a document back into RTF. Parser goes through the input
 * once: braces push and pop a State, control words change the top State, and text bytes gather in
 * m_pending until Flush decodes them and Insert adds them with the format then in force. Pending
 * text therefore has to be flushed before character formatting changes. Writing builds the body
 * first, collecting fonts and colours on the way, and then puts the tables in front of it. Both
 * directions share one pair of twips conversions for line heights.
 */
#include "ltplatform/rtf/Rtf.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <string>
#include <vector>

#include "ltplatform/iconv/CodePage.h"

namespace lt::rtf {
namespace {

// Deeper nesting than this is read as if flat: no real document goes near it,
// and the state stack stays bounded on hostile input.
constexpr int kMaxDepth = 256;

// Qt reads a fixed or minimum line height in pixels of its default
// resolution, the screen's, and scales it to the painting device.
double LineHeightDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, or with a resolution that rounds to 0, 96 is used, so callers can divide
    // by the result.
    const double dpi = screen ? std::round(screen->logicalDotsPerInchY()) : 0;
    return dpi > 0 ? dpi : 96.0;
}

// Where the current group's characters go: into the document, a font name, the colour list, or
// nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

// Settings of one group. An opening brace copies the top state and the closing brace drops the
// copy, which restores what the group changed.
struct State {
    Dest dest = Dest::Text;
    // -1 matches no font table entry, so the text gets no family of its own.
    int font = -1;
    // 24 half points are 12 pt.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false;
    int fg = 0, bg = 0;
    Qt::Alignment align = Qt::AlignLeft;
    // \sl and \slmult of the paragraph: 0 single; with slmult 1 in 240ths
    // of a line; else at least (positive) or exactly (negative) in twips.
    int sl = 0;
    bool slmult = false;
    int uc = 1;
};

// The block format's line height for a paragraph's \sl and \slmult.
void SetLineSpacing(QTextBlockFormat& b, int sl, bool slmult) {
    // \sl360\slmult1 gives 360 * 100 / 240 = 150 percent. Without \slmult1, \sl-240 is a fixed
    // height of 240 twips, 16 pixels at 96 dpi. The sign plays no part in the proportional case.
    if (sl == 0)
        b.setLineHeight(0, QTextBlockFormat::SingleHeight);
    else if (slmult)
        b.setLineHeight(std::abs(double(sl)) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (sl > 0)
        b.setLineHeight(LineHeightOfTwips(sl), QTextBlockFormat::MinimumHeight);
    else
        b.setLineHeight(LineHeightOfTwips(-double(sl)), QTextBlockFormat::FixedHeight);
}

bool SameLineSpacing(const QTextBlockFormat& a, const QTextBlockFormat& b) {
    // Single spacing does not depend on the height number, so that is not compared.
    return a.lineHeightType() == b.lineHeightType() &&
           (a.lineHeightType() == QTextBlockFormat::SingleHeight || a.lineHeight() == b.lineHeight());
}

// Holds references to the input and the document, so both must outlive it. Each branch of Run's
// loop moves m_pos forward by at least one byte, which is what makes it end on malformed input.
class Parser {
public:
    Parser(const QByteArray& data, QTextDocument& doc) : m_in(data), m_doc(doc), m_cursor(&doc) {}

    HRESULT Run() {
        // Checked before clear(), so input that is not RTF leaves the document as it was.
        if (!m_in.startsWith("{\\rtf")) return E_INVALIDARG;
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        m_colors.push_back(QColor());  // index 0 until the table says otherwise
        // This base state stays at the bottom of the stack, so St() has an element even when
        // closing braces outnumber opening ones.
        m_stack.push_back(State{});
        m_codePage = lt::codepage::AnsiCodePage();
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                Flush();
                if (m_depth < kMaxDepth) m_stack.push_back(m_stack.back());
                ++m_depth;
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                // Both calls need the state and destination of the group that is closing, so they
                // come before the pop. EndFontEntry also catches a font entry without a ';'.
                Flush();
                EndFontEntry();
                // The paragraph's alignment as it stands where its group ends.
                if (St().dest == Dest::Text) ApplyBlock();
                if (m_depth > 0) {
                    // Groups beyond kMaxDepth pushed nothing, so they must pop nothing: with 257
                    // open, the first closing brace only lowers the depth and the next one pops.
                    if (m_depth <= kMaxDepth && m_stack.size() > 1) m_stack.pop_back();
                    --m_depth;
                }
                m_groupStart = false;
                continue;
            }
            if (c == '\\') {
                ControlWord();
                m_groupStart = false;
                continue;
            }
            ++m_pos;
            m_groupStart = false;
            // Raw line breaks only lay out the RTF source; \par and \line make the breaks in the
            // text.
            if (c == '\r' || c == '\n') continue;
            Char(uchar(c));
        }
        // Text before a missing final brace still reaches the document.
        Flush();
        return S_OK;
    }

private:
    State& St() { return m_stack.back(); }

    void ControlWord() {
        ++m_pos;  // backslash
        if (m_pos >= m_in.size()) return;
        const char c = m_in[m_pos];
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            switch (c) {
                case '\\':
                case '{':
                case '}':
                    Char(uchar(c));
                    break;
                case '\'': {
                    // \'e4 gives 14 * 16 + 4 = 228, a byte in the current code page that joins the
                    // pending run.
                    int v = 0, n = 0;
                    while (n < 2 && m_pos < m_in.size() && std::isxdigit(uchar(m_in[m_pos]))) {
                        const char h = m_in[m_pos++];
                        v = v * 16 + (std::isdigit(uchar(h)) ? h - '0' : (std::tolower(uchar(h)) - 'a' + 10));
                        ++n;
                    }
                    if (m_skipChars > 0)
                        --m_skipChars;
                    else
                        Char(uchar(v));
                    break;
                }
                case '*':
                    // Marks a group that a reader may ignore. Skip ends when the closing brace
                    // brings back the outer state.
                    St().dest = Dest::Skip;
                    break;
                case '~':
                    Text(u"\u00A0");
                    break;
                case '_':
                    Text(u"\u2011");
                    break;
                default:
                    break;
            }
            return;
        }
        // Letters past 32 are consumed but not kept, so an overlong word matches nothing and does
        // not spill into the text.
        std::string word;
        while (m_pos < m_in.size() && std::isalpha(uchar(m_in[m_pos])) && word.size() < 32)
            word += m_in[m_pos++];
        while (m_pos < m_in.size() && std::isalpha(uchar(m_in[m_pos]))) ++m_pos;
        bool has = false, neg = false;
        long long num = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            neg = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && std::isdigit(uchar(m_in[m_pos]))) {
            // Ten digits fit a long long with room to spare; further ones are read and ignored.
            // The clamp below brings the number into int range and leaves out the lowest int, so
            // negating it cannot overflow.
            if (digits++ < 10) num = num * 10 + (m_in[m_pos] - '0');
            ++m_pos;
            has = true;
        }
        if (neg) num = -num;
        // A single space ends the word and belongs to it; a second one is text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
        Word(word, has, int(std::clamp<long long>(num, -2147483647LL, 2147483647LL)));
    }

    // The order of the tests matters. Destination words come first, then the colour components.
    // \ansicpg and \f stand before the check for Dest::Text because the font table needs them too;
    // what follows that check affects document text only. n is 0 when has is false.
    void Word(const std::string& w, bool has, int n) {
        State& s = St();
        const bool first = m_groupStart;
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            s.dest = Dest::ColorTable;
            // Dropping the placeholder lets the table's first entry become index 0.
            m_colors.clear();
            m_color = {0, 0, 0};
            m_colorSet = false;
        } else if (first &&
                   (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" ||
                    w == "footer" || w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr" ||
                    w == "listtable" || w == "listoverridetable" || w == "rsidtbl" || w == "xmlnstbl" ||
                    w == "themedata" || w == "colorschememapping" || w == "latentstyles" ||
                    w == "datastore" || w == "generator" || w == "fldinst")) {
            // These words open a destination only as the first thing in their group. \fldinst
            // holds a field's instruction; the field's result is a separate group and is still
            // read.
            s.dest = Dest::Skip;
        } else if (s.dest == Dest::ColorTable) {
            const int v = std::clamp(n, 0, 255);
            if (w == "red")
                m_color[0] = v, m_colorSet = true;
            else if (w == "green")
                m_color[1] = v, m_colorSet = true;
            else if (w == "blue")
                m_color[2] = v, m_colorSet = true;
        } else if (w == "ansicpg" && has) {
            Flush();
            // An unsupported page leaves the current one in use. The flush above decodes earlier
            // bytes with the page they were read under.
            if (lt::codepage::IsSupported(uint32_t(n))) m_codePage = uint32_t(n);
        } else if (w == "f" && has) {
            Flush();
            s.font = n;
            // In the font table \f starts an entry, and Char then collects its name.
            if (s.dest == Dest::FontTable) m_fontEntry = n, m_fontName.clear();
        } else if (s.dest != Dest::Text) {
            return;
        } else if (w == "par") {
            // Paragraph settings count as they stand at \par, so they are applied to the finished
            // paragraph before the new block, which inherits its format, is made.
            Flush();
            ApplyBlock();
            m_cursor.insertBlock();
        } else if (w == "line") {
            // U+2028 is Qt's line break inside a block, so the paragraph goes on.
            Text(u"\u2028");
        } else if (w == "tab") {
            Text(u"\t");
        } else if (w == "u" && has) {
            Flush();
            const char16_t ch = char16_t(n < 0 ? n + 65536 : n);
            Text(std::u16string(1, ch));
            m_skipChars = s.uc;
        } else if (w == "uc" && has) {
            s.uc = std::clamp(n, 0, 8);
        } else if (w == "fs" && has) {
            Flush();
            s.halfPoints = std::clamp(n, 1, 3276);
        } else if (w == "b") {
            Flush();
            s.bold = !has || n != 0;
        } else if (w == "i") {
            Flush();
            s.italic = !has || n != 0;
        } else if (w == "ul") {
            Flush();
            s.underline = !has || n != 0;
        } else if (w == "ulnone") {
            Flush();
            s.underline = false;
        } else if (w == "cf" && has) {
            Flush();
            s.fg = n;
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            Flush();
            s.bg = has ? n : 0;
        } else if (w == "plain") {
            Flush();
            const State keep = s;
            s = State{};
            s.dest = keep.dest;
            s.align = keep.align;
            s.sl = keep.sl;
            s.slmult = keep.slmult;
            s.uc = keep.uc;
        } else if (w == "pard") {
            s.align = Qt::AlignLeft;
            s.sl = 0;
            s.slmult = false;
        } else if (w == "sl") {
            // \sl without a number, or \sl0, is the single spacing.
            s.sl = has ? std::clamp(n, -32767, 32767) : 0;
        } else if (w == "slmult") {
            s.slmult = has && n == 1;
        } else if (w == "ql") {
            s.align = Qt::AlignLeft;
        } else if (w == "qr") {
            s.align = Qt::AlignRight;
        } else if (w == "qc") {
            s.align = Qt::AlignHCenter;
        } else if (w == "qj") {
            s.align = Qt::AlignJustify;
        }
    }

    void Char(uchar c) {
        State& s = St();
        if (s.dest == Dest::Skip) return;
        if (s.dest == Dest::ColorTable) {
            if (c == ';') {
                // Each ';' closes an entry. One without components becomes an invalid colour that
                // Insert passes over: "\colortbl ;\red255;" gives an invalid entry 0 and red as
                // entry 1.
                m_colors.push_back(m_colorSet ? QColor(m_color[0], m_color[1], m_color[2]) : QColor());
                m_color = {0, 0, 0};
                m_colorSet = false;
            }
            return;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        if (s.dest == Dest::FontTable) {
            if (c == ';')
                EndFontEntry();
            else if (m_fontEntry >= 0 && m_fontName.size() < 256)
                m_fontName += char(c);
            return;
        }
        m_pending += char(c);
    }

    void EndFontEntry() {
        // Called at ';' and again at the closing brace. The first call sets the entry number to
        // -1, so the second adds nothing.
        if (m_fontEntry < 0) return;
        std::u16string name;
        lt::codepage::ToUtf16(m_fontName.data(), m_fontName.size(), m_codePage, name);
        QString face = QString::fromStdU16String(name).trimmed();
        // The cap bounds memory; text in a font beyond it gets no family.
        if (m_fonts.size() < 4096) m_fonts.push_back({m_fontEntry, face});
        m_fontEntry = -1;
        m_fontName.clear();
    }

    // The 8-bit text collected so far, decoded as one run so that double-byte
    // characters split over \'hh escapes come out whole.
    void Flush() {
        // Insert formats with the state on top of the stack at this moment. Changing font, size,
        // style or code page without a flush first would also alter text collected earlier.
        if (m_pending.empty()) return;
        std::u16string text;
        lt::codepage::ToUtf16(m_pending.data(), m_pending.size(), m_codePage, text);
        m_pending.clear();
        Insert(text);
    }

    void Text(const std::u16string& text) {
        if (St().dest != Dest::Text) return;
        // The collected bytes come before this text in the input, so they go in first.
        Flush();
        Insert(text);
    }

    void Insert(const std::u16string& text) {
        const State& s = St();
        QTextCharFormat f;
        // With duplicate numbers the first entry wins.
        for (const auto& [index, face] : m_fonts)
            if (index == s.font) {
                f.setFontFamilies({face});
                break;
            }
        f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        // Index 0, a negative index, one past the table and an invalid entry all leave the colour
        // unset. The sign is tested first because the cast to size_t would turn a negative number
        // into a huge one.
        if (s.fg > 0 && size_t(s.fg) < m_colors.size() && m_colors[size_t(s.fg)].isValid())
            f.setForeground(m_colors[size_t(s.fg)]);
        if (s.bg > 0 && size_t(s.bg) < m_colors.size() && m_colors[size_t(s.bg)].isValid())
            f.setBackground(m_colors[size_t(s.bg)]);
        m_cursor.insertText(QString::fromStdU16String(text), f);
        ApplyBlock();
    }

    void ApplyBlock() {
        const QTextBlockFormat now = m_cursor.blockFormat();
        QTextBlockFormat b = now;
        b.setAlignment(St().align);
        SetLineSpacing(b, St().sl, St().slmult);
        // Set only on a real difference, since this runs after each insert; a left-aligned,
        // single-spaced paragraph gets no explicit properties.
        if (b.alignment() != now.alignment() || !SameLineSpacing(b, now)) m_cursor.setBlockFormat(b);
    }

    const QByteArray& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    int m_depth = 0;
    // True only between an opening brace and the next token; Word uses it to recognise
    // destinations.
    bool m_groupStart = false;
    std::vector<State> m_stack;
    std::vector<QColor> m_colors;
    std::array<int, 3> m_color{};
    bool m_colorSet = false;
    std::vector<std::pair<int, QString>> m_fonts;
    // Number of the font entry being read, or -1 outside one.
    int m_fontEntry = -1;
    std::string m_fontName;
    std::string m_pending;
    int m_skipChars = 0;
    uint32_t m_codePage = 65001;
};

std::string Escape(const QString& text) {
    std::string out;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == 0x2028) {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c >= 0x80) {
            out += "\\u" + std::to_string(int16_t(c)) + "?";
        }
    }
    return out;
}

// \sl and \slmult of a block's line height; nothing for the single spacing.
std::string LineSpacingWords(const QTextBlockFormat& b) {
    switch (b.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight: {
            // 150 percent gives 360. The cap matches the range that the reader accepts.
            const long sl = std::lround(b.lineHeight() * 240.0 / 100.0);
            return sl > 0 ? "\\sl" + std::to_string(std::min(sl, 32767L)) + "\\slmult1" : std::string();
        }
        case QTextBlockFormat::MinimumHeight:
        case QTextBlockFormat::FixedHeight: {
            const int twips = std::min(TwipsOfLineHeight(b.lineHeight()), 32767);
            // A height of 0 would read back as single spacing, so no word is written.
            if (twips <= 0) return {};
            const bool exact = b.lineHeightType() == QTextBlockFormat::FixedHeight;
            return "\\sl" + std::string(exact ? "-" : "") + std::to_string(twips) + "\\slmult0";
        }
        default:
            return {};
    }
}

}  // namespace

double LineHeightOfTwips(double twips) {
    // A twip is 1/1440 inch: 240 twips at 96 dpi are 16 pixels.
    return twips * LineHeightDpi() / 1440.0;
}

int TwipsOfLineHeight(double height) {
    // The inverse of LineHeightOfTwips, rounded to whole twips: 20 pixels at 96 dpi are 300.
    return int(std::lround(height * 1440.0 / LineHeightDpi()));
}

HRESULT Read(const Source& source, QTextDocument& document) {
    QByteArray data;
    // Without a source, data stays empty and the other Read rejects it with E_INVALIDARG.
    if (source) {
        QByteArray chunk(kReadRequest, Qt::Uninitialized);
        for (;;) {
            const qsizetype n = source(chunk.data(), kReadRequest);
            // A negative count ends the loop just as 0 does, and what has arrived by then is still
            // parsed.
            if (n <= 0) break;
            // Appends no more than the buffer holds, whatever count the source returns.
            data.append(chunk.constData(), std::min(n, kReadRequest));
        }
    }
    return Read(data, document);
}

HRESULT Read(const QByteArray& bytes, QTextDocument& document) {
    if (!bytes.startsWith("{\\rtf")) return E_INVALIDARG;
    return Parser(bytes, document).Run();
}

void Write(const QTextDocument& document, const Sink& sink) {
    std::vector<QString> fonts;
    std::vector<QColor> colors;
    auto fontIndex = [&](const QString& face) {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == face) return int(i);
        fonts.push_back(face);
        return int(fonts.size() - 1);
    };
    // Returns i + 1 because entry 0 of the written table is the empty default. rgb() leaves out
    // alpha, so colours that differ only in it share an entry.
    auto colorIndex = [&](const QColor& c) {
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i].rgb() == c.rgb()) return int(i + 1);
        colors.push_back(c);
        return int(colors.size());
    };
    const QString defaultFace = document.defaultFont().family();
    // Takes index 0, which \deff0 in the header refers to.
    fontIndex(defaultFace);

    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // \pard resets the paragraph settings, so a paragraph states its own and inherits nothing
        // from the one before.
        body += "\\pard";
        body += a & Qt::AlignRight     ? "\\qr"
                : a & Qt::AlignHCenter ? "\\qc"
                : a & Qt::AlignJustify ? "\\qj"
                                       : "\\ql";
        body += LineSpacingWords(block.blockFormat());
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            const QString face = families.isEmpty() ? defaultFace : families.first();
            // A fragment without a point size takes the document's. Sizes go out in half points:
            // 11.5 pt is \fs23.
            const double points =
                f.fontPointSize() > 0 ? f.fontPointSize() : document.defaultFont().pointSizeF();
            // \plain ends the previous fragment's bold, colours and so on, so only what is set has
            // to be written below.
            body += "\\plain\\f" + std::to_string(fontIndex(face)) + "\\fs" +
                    std::to_string(std::max(1L, std::lround(points * 2)));
            if (f.fontWeight() >= QFont::Bold) body += "\\b";
            if (f.fontItalic()) body += "\\i";
            if (f.fontUnderline()) body += "\\ul";
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                body += "\\cf" + std::to_string(colorIndex(f.foreground().color()));
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                body += "\\highlight" + std::to_string(colorIndex(f.background().color()));
            // The space ends the last control word, so a space that starts the text survives as a
            // second one.
            body += ' ' + Escape(frag.text());
        }
        // \par separates paragraphs; one after the last would read back as an extra empty
        // paragraph.
        if (block.next().isValid()) body += "\\par\n";
    }

    // The body is ASCII, so the code page matters just for the font names, which are encoded with
    // it below.
    const uint32_t cp = lt::codepage::AnsiCodePage();
    std::string head = "{\\rtf1\\ansi\\ansicpg" + std::to_string(cp) + "\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        std::string name;
        lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(fonts[i].utf16()), size_t(fonts[i].size()),
                                cp, name);
        // The characters left out here would end the entry or be read as markup.
        std::string safe;
        for (char c : name)
            if (c != ';' && c != '{' && c != '}' && c != '\\') safe += c;
        head += "{\\f" + std::to_string(i) + "\\fnil " + safe + ";}";
    }
    // The ';' right after \colortbl is the empty entry 0 that colorIndex allows for.
    head += "}{\\colortbl ;";
    for (const QColor& c : colors)
        head += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
                std::to_string(c.blue()) + ";";
    head += "}\n\\viewkind4\\uc1";
    const std::string all = head + body + "}\n";
    // The sink gets the text in order, in pieces of at most kReadRequest bytes.
    for (size_t at = 0; at < all.size(); at += size_t(kReadRequest))
        sink(all.data() + at, qsizetype(std::min(all.size() - at, size_t(kReadRequest))));
}

QByteArray Write(const QTextDocument& document) {
    QByteArray out;
    Write(document, [&](const char* p, qsizetype n) { out.append(p, n); });
    return out;
}

}  // namespace lt::rtf
