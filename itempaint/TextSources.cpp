// Text item sources, fingerprints and the dot-matrix font drawer.
#include "itempaint/TextSources.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <algorithm>

#include "itempaint/GdiText.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltplatform/rtf/Rtf.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/StdioFileEx.h"

using lt::ComPtr;

namespace {

// An empty result means the item has no file source; callers treat it as a file that can't be
// opened.
QString SourcePath(IFileItem* item, const QString& basePath) {
    ComPtr<IFileSource> source;
    if (LT_FAILED(item->GetFileSource(source.Put())) || !source) return QString();
    return source->GetFullPath(basePath);
}

// Appends to lines without clearing it. An existing but empty file succeeds and adds nothing.
bool ReadLines(const QString& path, QStringList& lines) {
    if (path.isEmpty()) return false;
    QString native = path;
    native.replace(u'\\', u'/');
    CStdioFileEx file;
    if (!file.Open(native, CStdioFileEx::modeRead | CStdioFileEx::shareDenyNone | CStdioFileEx::typeText))
        return false;
    QString line;
    while (file.ReadString(line)) lines.push_back(line);
    return true;
}

// One glyph of a font file; a glyph past the end reads as blank.
bool ReadGlyph(QFile& file, int64_t offset, char* glyph, int bytes) {
    // Zeroed first because DrawDotText ignores the result and draws the buffer as it is: an offset
    // outside the file must give a blank glyph, not the previous character's bits.
    std::fill(glyph, glyph + bytes, 0);
    if (offset < 0 || offset + bytes > file.size()) return false;
    return file.seek(offset) && file.read(glyph, bytes) == bytes;
}

}  // namespace

// For a file source the line breaks are dropped without a replacement: lines "AB" and "CD" give
// "ABCD". On failure text is left empty, since it is cleared before reading.
HRESULT GetSingleLineText(ISingleLineText* item, QString& text, const QString& basePath) {
    if (!item) return lt::E_PARAM;
    text.clear();
    if (!item->GetIsFromFile()) {
        text = item->GetText();
        return S_OK;
    }
    QStringList lines;
    if (!ReadLines(SourcePath(item, basePath), lines)) return lt::E_FILENOTEXIST;
    text = lines.join(QString());
    return S_OK;
}

// Type 1 returns the file's bytes unchanged, so the item's font and colour do not apply. Type 2
// takes the item's own text and type 0 a text file, and both are formatted here. Any other type
// ends as the RTF of an empty document.
HRESULT GetMultiLineRtf(IMultiLineText* item, const QString& basePath, QByteArray& rtf) {
    if (!item) return lt::E_PARAM;
    rtf.clear();
    const int32_t type = item->GetSourceType();
    if (type == 1) {
        QString path = SourcePath(item, basePath);
        path.replace(u'\\', u'/');
        QFile file(path);
        if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return lt::E_OPENFILE;
        rtf = file.readAll();
        return S_OK;
    }
    QString content;
    if (type == 2) {
        content = item->GetText();
    } else if (type == 0) {
        QStringList lines;
        if (!ReadLines(SourcePath(item, basePath), lines)) return lt::E_OPENFILE;
        content = lines.join(u'\n');
    }
    QTextDocument doc;
    doc.setPlainText(content);
    LOGFONTW lf;
    item->GetLogFont(&lf);
    // The point conversion needs a font sized in pixels, as Qt reports a pixel size of -1 for one
    // sized in points. A 32-pixel font becomes 32 * 72 / 96 = 24 points.
    QFont font = LogFontToQFont(lf);
    // Rich text keeps point sizes; pages are laid out at 96 dots an inch.
    font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    // The default font belongs to the document and not to its characters, so font and colour are
    // also merged into the character format of the whole text.
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(ColorFromItemArgb(item->GetTextColor()));
    cursor.mergeCharFormat(format);
    rtf = lt::rtf::Write(doc);
    return S_OK;
}

// Converts to code page 936 and keeps at most maxBytes bytes. Two double-byte characters with a
// limit of 3 give 2 bytes: the first fits, the second would end at 4. A zero or negative limit
// gives an empty array.
QByteArray ToGb2312(const QString& text, int32_t maxBytes) {
    std::string bytes;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()), 936, bytes);
    // Cut at a character boundary: a lead byte takes its trail byte along.
    size_t end = 0;
    while (end < bytes.size()) {
        const size_t step = (uint8_t(bytes[end]) >= 0x80 && end + 1 < bytes.size()) ? 2 : 1;
        if (end + step > size_t(std::max(maxBytes, 0))) break;
        end += step;
    }
    return QByteArray(bytes.data(), qsizetype(end));
}

QString MatrixFontFolder() {
    QString folder = FindShippedFile(QStringLiteral("res\\Matrix Font"));
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// Draws code page 936 bytes, as ToGb2312 returns them, up to the end or the first zero byte, and
// returns the distance advanced. Sizes other than 12, 16 and 24 draw nothing and return 0.
int32_t DrawDotText(QImage& image, int32_t x, int32_t y, uint32_t colour, int32_t spacing,
                    const QByteArray& text, int32_t size, const QString& fontFolder) {
    if (size != 12 && size != 16 && size != 24) return 0;
    const QString folder = fontFolder.endsWith(u'/') ? fontFolder : fontFolder + u'/';
    QFile hzk(folder + QStringLiteral("HZK%1").arg(size));
    QFile asc(folder + QStringLiteral("ASC%1").arg(size));
    const uint32_t pixel = 0xFF000000u | (colour & 0xFFFFFFu);
    // Pixels outside the image are skipped but the pen still advances, so the returned width does
    // not depend on clipping. Pixels are written as 32-bit values, so the image must have that
    // depth.
    auto plot = [&](int32_t px, int32_t py) {
        if (px >= 0 && py >= 0 && px < image.width() && py < image.height())
            reinterpret_cast<uint32_t*>(image.scanLine(py))[px] = pixel;
    };
    const int32_t start = x;
    // Room for the largest glyph: 24 x 24 dots at 8 per byte are 72 bytes.
    char glyph[72];
    for (qsizetype i = 0; i < text.size() && text[i] != 0;) {
        const uint8_t c1 = uint8_t(text[i]);
        if (c1 >= 0x80) {
            if (i + 1 >= text.size() || text[i + 1] == 0) break;  // a lone lead byte ends the text
            const uint8_t c2 = uint8_t(text[i + 1]);
            i += 2;
            // Each font file is opened when first needed. If that fails, the character is skipped
            // without advancing x; i has already moved on, so the loop still ends.
            if (!hzk.isOpen() && !hzk.open(QIODevice::ReadOnly)) continue;
            const int bytes = size == 24 ? 72 : size * 2;
            const int firstArea = size == 24 ? 0xB0 : 0xA1;
            // Each area holds 94 glyphs. For bytes B0 A1 at size 16 the index is 15 * 94 = 1410,
            // at byte 45120; at size 24, whose file starts at area B0, the index is 0.
            const int64_t index = int64_t(c1 - firstArea) * 94 + (c2 - 0xA1);
            // Bytes outside the file's areas draw blank.
            if (c1 >= firstArea && c2 >= 0xA1)
                ReadGlyph(hzk, index * bytes, glyph, bytes);
            else
                std::fill(glyph, glyph + bytes, 0);
            for (int r = 0; r < size; ++r)
                for (int col = 0; col < size; ++col) {
                    // Size 24 is stored by columns, three bytes each from top to bottom; the
                    // others by rows of two bytes. Row 10, column 5 is bit (15 + 1) * 8 + 2 = 130
                    // at size 24, but 20 * 8 + 5 = 165 at size 16.
                    const int bit =
                        size == 24 ? (col * 3 + r / 8) * 8 + r % 8 : (r * 2 + col / 8) * 8 + col % 8;
                    if (uint8_t(glyph[bit / 8]) & (0x80 >> (bit % 8))) plot(x + col, y + r);
                }
            x += size + spacing;
        } else {
            i += 1;
            if (!asc.isOpen() && !asc.open(QIODevice::ReadOnly)) continue;
            const int width = size == 24 ? 16 : 8;
            const int rowBytes = width / 8;
            const int bytes = size * rowBytes;
            // The size 12 file starts at the space character, the others at code 0. For "A" (65)
            // the offset is 33 * 12 = 396 at size 12, 65 * 16 = 1040 at size 16 and 65 * 48 = 3120
            // at size 24.
            const int64_t offset = size == 12 ? int64_t(c1 - 32) * 12 : int64_t(c1) * bytes;
            if (size != 12 || c1 >= 32)
                ReadGlyph(asc, offset, glyph, bytes);
            else
                std::fill(glyph, glyph + bytes, 0);
            const int down = size == 12 ? 1 : size == 16 ? 2 : 0;
            for (int r = 0; r < size; ++r)
                for (int col = 0; col < width; ++col)
                    if (uint8_t(glyph[r * rowBytes + col / 8]) & (0x80 >> (col % 8)))
                        plot(x + col, y + down + r);
            // The advance can be less than the bitmap width: size 24 reads 16 columns but moves
            // 12, and size 12 reads 8 but moves 6.
            x += (size == 12 ? 6 : size == 16 ? 8 : 12) + spacing;
        }
    }
    // Spacing is counted after the last character too: one single-byte and one double-byte
    // character at size 16 with spacing 2 give 10 + 18 = 28.
    return x - start;
}

// Hashes the UTF-16 units low byte first whatever the host's byte order, with no terminator, so
// "A" is hashed as 41 00. Changing this layout would change all fingerprints.
QString Md5OfText(const QString& text) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        units[2 * i] = char(text[i].unicode() & 0xFF);
        units[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    hash.addData(units);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// Gives the same upper-case hex form as Md5OfText, but over the file's raw bytes. On failure md5
// is empty.
bool Md5OfFile(const QString& path, QString& md5) {
    md5.clear();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) return false;
    md5 = QString::fromLatin1(hash.result().toHex().toUpper());
    return true;
}
