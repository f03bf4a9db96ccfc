/*
 * Reads and changes single values in INI files kept as text lines. GetString and WriteString take
 * the same path: ResolvePath gives the file, ReadLines turns its bytes into a Lines value,
 * FindSection gives the range of the section's body and KeyOf splits the lines in it. WriteString
 * then changes or adds lines and has Encode turn the whole list back into bytes for one atomic
 * write. No content is kept between calls, so a read sees what the file holds at that moment.
 */
#include "ltplatform/profile/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include "ltplatform/atomicfile/atomicfile.h"

namespace lt::profile {
namespace {

// Set by ReadLines from the first bytes and used again by Encode, so a rewrite keeps the
// byte-order mark, or the lack of one.
enum class Encoding { Utf8, Utf8Bom, Utf16Le };

// The lines carry no line ends and no byte-order mark. For a missing file the defaults stand, so
// WriteString then starts a plain UTF-8 file.
struct Lines {
    QStringList lines;
    Encoding encoding = Encoding::Utf8;
    bool lossless = true;  // false: bytes that are no UTF-8 were replaced while reading
};

QString DecodeUtf8(const QByteArray& raw, bool& lossless) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    QString text = decoder(raw);
    lossless = !decoder.hasError();
    return text;
}

// false when the file exists but cannot be read; a missing file is empty.
bool ReadLines(const QString& path, Lines& out) {
    const QFileInfo info(path);
    // exists() follows links and calls a dangling one missing. Without the isSymLink() test it
    // would pass for an empty file, and WriteString would go on to write there.
    if (!info.exists() && !info.isSymLink()) return true;
    // A folder, device, pipe or dangling link cannot be read as a file: a
    // pipe would block the open, a device never end.
    if (!info.isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = file.readAll();
    QString text;
    if (raw.startsWith("\xFF\xFE")) {
        out.encoding = Encoding::Utf16Le;
        const qsizetype units = (raw.size() - 2) / 2;
        text.resize(units);
        // Units are put together low byte first, whatever the host's own order: FF FE 41 00 has
        // one unit, 0x0041.
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(uchar(raw[2 + 2 * i]) | uchar(raw[3 + 2 * i]) << 8));
    } else if (raw.startsWith("\xEF\xBB\xBF")) {
        out.encoding = Encoding::Utf8Bom;
        text = DecodeUtf8(raw.mid(3), out.lossless);
    } else {
        text = DecodeUtf8(raw, out.lossless);
    }
    out.lines = text.split(u'\n');
    for (QString& l : out.lines)
        if (l.endsWith(u'\r')) l.chop(1);
    // A final line feed leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and "".
    // Kept, it would add a blank line on each rewrite.
    if (!out.lines.isEmpty() && out.lines.back().isEmpty()) out.lines.pop_back();
    return true;
}

// Ends each line with CR LF, the last one too, whatever line end it was read with.
QByteArray Encode(const Lines& in) {
    QString text;
    for (const QString& l : in.lines) text += l + QStringLiteral("\r\n");
    switch (in.encoding) {
        case Encoding::Utf16Le: {
            QByteArray out("\xFF\xFE", 2);
            out.reserve(2 + text.size() * 2);
            for (QChar c : text) {
                out.append(char(c.unicode() & 0xFF));
                out.append(char(c.unicode() >> 8));
            }
            return out;
        }
        case Encoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case Encoding::Utf8:
            break;
    }
    return text.toUtf8();
}

// Name of a "[section]" line, or a null string for any other line.
QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return {};
    const qsizetype close = t.indexOf(u']');
    // A missing bracket is tolerated: "[Config" and "[ Config ] x" both give "Config".
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// Splits at the first '=', so "a=b=c" has the key "a" and the value "b=c". Quotes stay on the
// value; GetString drops them.
bool KeyOf(const QString& line, QString& key, QString& value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    return true;
}

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the section's body and one past its end, or -1.
qsizetype FindSection(const QStringList& lines, const QString& section, qsizetype& end) {
    // Only the first section of that name is found; a later one is not merged in. For "; x",
    // "[A]", "k=1", "[B]" and section "a" the result is 2 with end 3.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionName(lines[i]);
        if (name.isNull() || !Same(name, section)) continue;
        end = i + 1;
        while (end < lines.size() && SectionName(lines[end]).isNull()) ++end;
        return i + 1;
    }
    return -1;
}

}  // namespace

QString ResolvePath(const QString& file) {
    if (file.contains(u'/')) return file;
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.config");
    return home + QStringLiteral("/lumentide/") + file;
}

QString GetString(const QString& section, const QString& key, const QString& defaultText, int bufferChars,
                  const QString& file) {
    if (bufferChars <= 0) return {};
    QString result = defaultText;
    while (!result.isEmpty() && result.back().isSpace()) result.chop(1);
    Lines content;
    if (ReadLines(ResolvePath(file), content)) {
        qsizetype end = 0;
        const qsizetype begin = FindSection(content.lines, section, end);
        for (qsizetype i = begin; begin >= 0 && i < end; ++i) {
            QString k, v;
            if (!KeyOf(content.lines[i], k, v) || !Same(k, key)) continue;
            // The length test keeps a value that is a single quote mark from matching itself at
            // both ends. KeyOf has already trimmed outside the quotes, so blanks inside them
            // survive.
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            result = v;
            break;
        }
    }
    // The limit also cuts the default text. With bufferChars 4, "Hi there" comes back as "Hi ".
    return result.left(bufferChars - 1);
}

HRESULT WriteString(const QString& section, const QString& key, const QString& value, const QString& file) {
    const auto breaks = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || breaks(section) || breaks(key) ||
        breaks(value))
        return E_INVALIDARG;
    const QString path = ResolvePath(file);
    Lines content;
    // A file in another code page would be rewritten with its other lines damaged.
    if (!ReadLines(path, content) || !content.lossless) return E_FAIL;
    const QString line = key + u'=' + value;
    qsizetype end = 0;
    const qsizetype begin = FindSection(content.lines, section, end);
    if (begin < 0) {
        content.lines << u'[' + section + u']' << line;
    } else {
        bool replaced = false;
        for (qsizetype i = begin; i < end && !replaced; ++i) {
            QString k, v;
            if (KeyOf(content.lines[i], k, v) && Same(k, key)) {
                // Keeps the key as the file spells it, not as the caller does. Only the first
                // match changes, the one GetString reads.
                content.lines[i] = k + u'=' + value;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last entry, before the blank lines that part it from the next.
            qsizetype at = end;
            while (at > begin && content.lines[at - 1].trimmed().isEmpty()) --at;
            // In a section without entries the loop stops at begin, so the line lands right under
            // the header.
            content.lines.insert(at, line);
        }
    }
    return WriteFileAtomically(path, Encode(content), true);
}

}  // namespace lt::profile
