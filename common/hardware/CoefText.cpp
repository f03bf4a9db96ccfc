/*
 * Does the file work behind the coefficient maps: reading and writing whole files, splitting and
 * formatting text, and packing cells into a signed header plus zlib stream. Binary writers build
 * the full content in memory before WriteWhole replaces the target, and readers load the full file
 * before they check it. Format and ParsePixelLine depend on the thread's locale, so callers keep a
 * CCLocale alive around them.
 */
#include "CoefText.h"

#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "lt/endian.h"
#include "ltplatform/atomicfile/atomicfile.h"

namespace zk4coef {

const Signature kColourBinary = {0x57, 0xDC, 0xC0, 0xFA, 0x4E, 0xC2, 0x6A, 0x47,
                                 0x8A, 0xD5, 0xFE, 0xC5, 0xD2, 0x78, 0x31, 0x9F};
const Signature kChromaBinary = {0x20, 0xBA, 0xCA, 0x2D, 0xED, 0x0B, 0xB9, 0x44,
                                 0xA4, 0xC1, 0xC9, 0xD0, 0x19, 0x16, 0x81, 0x2C};
const Signature k3Floats = {0xF0, 0x5F, 0xD4, 0xA2, 0xCF, 0x9E, 0x93, 0x4F,
                            0x8F, 0x8A, 0xCD, 0xD1, 0x1E, 0x52, 0xCA, 0x32};
const Signature k3Bytes = {0xCC, 0x88, 0x57, 0x02, 0xE6, 0x46, 0xC1, 0x49,
                           0x94, 0xE1, 0x82, 0x32, 0xD6, 0x15, 0xFA, 0xA2};
const Signature k9Floats = {0xA7, 0x00, 0xF3, 0xCE, 0x46, 0xC7, 0x1E, 0x48,
                            0xB3, 0xD2, 0x5E, 0xDD, 0x63, 0x31, 0x46, 0x61};

QString PathOf(const char* path) {
    // The bytes of path are taken in the system's local 8-bit encoding.
    return QString::fromLocal8Bit(path);
}

bool ReadWhole(const char* path, QByteArray& out) {
    QFile file(PathOf(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    out = file.readAll();
    // An error in the middle of reading also returns false, and out may then hold part of the
    // file.
    return file.error() == QFileDevice::NoError;
}

HRESULT WriteWhole(const char* path, const QByteArray& content, HRESULT failure) {
    // Whatever the atomic write reports, the caller gets the single code it passed as failure.
    return LT_SUCCEEDED(lt::WriteFileAtomically(PathOf(path), content)) ? S_OK : failure;
}

std::vector<std::string> Lines(const QByteArray& text) {
    std::vector<std::string> lines;
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        // One CR before the line end is cut, and the stop > p test keeps stop[-1] within the line.
        // Empty lines are kept, and a final line break adds no extra line: "a", CR LF, LF, "b"
        // gives "a", "" and "b".
        const char* cut = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        lines.emplace_back(p, cut);
        p = nl ? nl + 1 : end;
    }
    return lines;
}

std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it stored, so the count is capped at 511.
    // Longer text is cut without notice.
    return n < 0 ? std::string() : std::string(buffer, size_t(std::min<int>(n, sizeof buffer - 1)));
}

HRESULT WriteCompressed(const char* path, const Signature& signature, int width, int height,
                        const std::vector<uint8_t>& raw) {
    if (!path) return lt::E_PARAM;
    const uLong n = uLong(raw.size());
    // At least compressBound(n), so compress cannot run out of room. On return room holds the real
    // stream length, which the final resize uses.
    uLongf room = std::max<uLongf>(uLongf(double(n) * 1.3 + 128), compressBound(n));
    QByteArray content;
    try {
        content.resize(qsizetype(24 + room));
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    }
    auto* out = reinterpret_cast<uint8_t*>(content.data());
    // Compressed before the file is made: a failure leaves no file.
    if (compress(out + 24, &room, raw.data(), n) != Z_OK) return E_FAIL;
    std::memcpy(out, signature, 16);
    lt::WriteLE32(out + 16, 1);
    lt::WriteLE16(out + 20, uint16_t(width));
    lt::WriteLE16(out + 22, uint16_t(height));
    // Shrinks last: out points into the buffer, so the header is written before the resize may
    // move it.
    content.resize(qsizetype(24 + room));
    return WriteWhole(path, content, lt::E_CREATEFILE);
}

HRESULT ReadCompressed(const char* path, const Signature& signature, size_t record, int& width, int& height,
                       std::vector<uint8_t>& raw) {
    if (!path) return lt::E_PARAM;
    QByteArray file;
    if (!ReadWhole(path, file)) return lt::E_CREATEFILE;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
    // The length test comes first, as it covers the header reads here and keeps the 64-bit
    // subtraction below from wrapping.
    if (file.size() < 24 || std::memcmp(bytes, signature, 16) != 0) return lt::E_INVALIDFILE;
    if (lt::ReadLE32(bytes + 16) > 1) return lt::E_INVALIDFILE;
    width = lt::ReadLE16(bytes + 20);
    height = lt::ReadLE16(bytes + 22);
    const uint64_t size = uint64_t(width) * uint64_t(height) * record;
    // The limit makes the size fit zlib's 32-bit avail_out.
    if (size > UINT32_MAX) return lt::E_INVALIDFILE;
    // zlib inflates at most about 1032 bytes from one: a stream too short for
    // the size announced is refused before its buffer is allocated.
    if (size > (uint64_t(file.size()) - 24) * 1032 + 1024) return lt::E_READFILE;
    try {
        raw.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return E_FAIL;
    z.next_in = const_cast<Bytef*>(bytes + 24);
    z.avail_in = uInt(file.size() - 24);
    uint8_t spare = 0;
    // zlib rejects a null output pointer, which an empty vector may give. avail_out is then 0, so
    // spare is never written.
    z.next_out = raw.empty() ? &spare : raw.data();
    z.avail_out = uInt(raw.size());
    // Input and output are both complete, so one call with Z_FINISH must reach the end of the
    // stream. A stream holding more than raw can take stops with avail_out at 0 and ends in
    // E_FAIL.
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (rc == Z_STREAM_END) return produced == raw.size() ? S_OK : lt::E_READFILE;
    // Input ended before the stream did: the data are short.
    if (rc == Z_BUF_ERROR && z.avail_out > 0) return lt::E_READFILE;
    return E_FAIL;
}

HRESULT ReadTagged(const char* path, std::vector<std::string>& data, std::vector<std::string>& sizeLines) {
    if (!path) return lt::E_PARAM;
    QByteArray text;
    if (!ReadWhole(path, text)) return lt::E_OPENFILE;
    std::vector<std::string> lines = Lines(text);
    if (lines.empty()) return lt::E_READFILE;
    const std::string& tag = lines[0];
    size_t first = 1;
    sizeLines.clear();
    if (tag == "[Zk4COEF20]") {
        // Tag and size lines are counted by position and not checked here. A file that ends early
        // gives fewer entries in sizeLines, so callers test its length.
        for (size_t i = 1; i < 3 && i < lines.size(); ++i) sizeLines.push_back(lines[i]);
        first = 3;
    } else if (tag != "[Zk4COEF10]" && tag != "[Qs70]") {
        return lt::E_READFILE;
    }
    // The min keeps the start within the vector when a tagged file has fewer than three lines;
    // data is then empty and the result still S_OK.
    data.assign(lines.begin() + long(std::min(first, lines.size())), lines.end());
    return S_OK;
}

bool ParsePixelLine(const std::string& line, int& a, int& b, float* v) {
    // All eleven numbers must convert. Spaces before a number are skipped, so padded output reads
    // back, and text after the last one is ignored. On false the outputs may be partly filled and
    // must not be used.
    return std::sscanf(line.c_str(), "%d,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f", &a, &b, &v[0], &v[1], &v[2], &v[3],
                       &v[4], &v[5], &v[6], &v[7], &v[8]) == 11;
}

}  // namespace zk4coef
