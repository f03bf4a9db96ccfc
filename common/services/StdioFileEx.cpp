#include "zk4common/StdioFileEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ltplatform/iconv/CodePage.h"

namespace {
// A stored path as the file system takes it: a backslash becomes "/".
QString NativePath(const QString& stored) {
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Opens only a regular file (or a link to one): without O_NONBLOCK a pipe
// would block the open for good; a device or folder is refused as EINVAL.
int OpenRegular(const QByteArray& native, int oflags) {
    const int fd = ::open(native.constData(), oflags | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

constexpr int kAnsiLineBytes = 4095;
constexpr int kUtf8Piece = 131073;  // characters per piece, terminator included

size_t Utf16Length(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

}  // namespace

CStdioFileEx::CStdioFileEx() = default;

CStdioFileEx::CStdioFileEx(const QString& path, uint32_t flags) : m_codePage(0) {
    Open(path, flags);
}

CStdioFileEx::~CStdioFileEx() {
    Close();
}

int CStdioFileEx::Open(const QString& path, uint32_t flags, int* errorOut) {
    try {
        Close();
        m_error = 0;
        PreOpenFile(path, flags);
        int access = O_RDONLY;
        const char* mode = "rb";
        if ((flags & 3) == modeWrite) {
            access = O_WRONLY;
            mode = "wb";
        } else if ((flags & 3) == modeReadWrite) {
            access = O_RDWR;
            mode = "r+b";
        }
        int oflags = access | O_CLOEXEC;
        if (flags & modeCreate) oflags |= O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC);
        const QByteArray native = QFile::encodeName(NativePath(path));
        int fd = OpenRegular(native, oflags);
        if (fd < 0) {
            m_error = errno;
            if (errorOut) *errorOut = m_error;
            return 0;
        }
        // "w" of fdopen does not truncate: the open flags above decided that.
        m_file = ::fdopen(fd, mode);
        if (!m_file) {
            m_error = errno;
            ::close(fd);
            if (errorOut) *errorOut = m_error;
            return 0;
        }
        m_textMode = !(flags & typeBinary);
        m_path = path;
        return 1;
    } catch (...) {
        m_error = ENOMEM;
        if (errorOut) *errorOut = m_error;
        return 0;
    }
}

void CStdioFileEx::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

uint32_t CStdioFileEx::PreOpenFile(const QString& path, uint32_t& flags) {
    if (flags & modeUnicode)
        m_encoding = kUtf16;
    else if (flags & modeUTF8)
        m_encoding = kUtf8;
    if ((flags & typeText) && !(flags & modeCreate) && !(flags & modeWrite)) {
        GetFileType(path);
        // UTF-16 is read unchanged: no line-end translation of its bytes.
        if (m_encoding == kUtf16) flags = (flags & ~uint32_t(typeText)) | typeBinary;
    }
    flags &= ~uint32_t(modeUnicode | modeUTF8);
    return flags;
}

int CStdioFileEx::GetFileType(const QString& path) {
    const QByteArray native = QFile::encodeName(NativePath(path));
    const int fd = OpenRegular(native, O_RDONLY | O_CLOEXEC);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!f) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    unsigned char b[3] = {};
    if (std::fread(b, 1, 2, f) == 2 && b[0] == 0xFF && b[1] == 0xFE) {
        m_encoding = kUtf16;
    } else {
        std::rewind(f);
        if (std::fread(b, 1, 3, f) == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) m_encoding = kUtf8;
    }
    std::fclose(f);
    return 1;
}

int64_t CStdioFileEx::GetPosition() const {
    return m_file ? int64_t(::ftello(m_file)) : -1;
}

bool CStdioFileEx::Seek(int64_t offset, int whence) {
    if (!m_file) return false;
    if (::fseeko(m_file, off_t(offset), whence) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

bool CStdioFileEx::Flush() {
    return m_file && std::fflush(m_file) == 0;
}

int CStdioFileEx::GetByte() {
    int c = std::getc(m_file);
    if (c == '\r' && m_textMode) {
        int next = std::getc(m_file);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, m_file);
    }
    return c;
}

bool CStdioFileEx::PutBytes(const char* data, size_t size) {
    if (!m_file) return false;
    if (!m_textMode) {
        if (std::fwrite(data, 1, size, m_file) != size) {
            m_error = errno ? errno : EIO;
            return false;
        }
        return true;
    }
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            size_t n = i - start;
            if (n && std::fwrite(data + start, 1, n, m_file) != n) {
                m_error = errno ? errno : EIO;
                return false;
            }
            if (i < size && std::fwrite("\r\n", 1, 2, m_file) != 2) {
                m_error = errno ? errno : EIO;
                return false;
            }
            start = i + 1;
        }
    }
    return true;
}

bool CStdioFileEx::ReadString(QString& line) {
    if (!m_file) return false;
    try {
        if (m_encoding == kUtf8) {
            if (GetPosition() == 0) {
                unsigned char b[3] = {};
                if (std::fread(b, 1, 3, m_file) != 3 || b[0] != 0xEF || b[1] != 0xBB || b[2] != 0xBF)
                    Seek(0, SEEK_SET);
            }
            return ReadUTF8String(line);
        }
        bool read = false;
        if (m_encoding == kUtf16) {
            if (GetPosition() == 0) {
                unsigned char b[2] = {};
                if (std::fread(b, 1, 2, m_file) != 2 || b[0] != 0xFF || b[1] != 0xFE) Seek(0, SEEK_SET);
            }
            read = ReadUtf16Line(line);
        } else {
            read = ReadAnsiLine(line);
        }
        if (!read) return false;
        if (line.endsWith(QLatin1String("\r\n")))
            line.chop(2);
        else if (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        return true;
    } catch (...) {
        m_error = ENOMEM;
        return false;
    }
}

bool CStdioFileEx::ReadUtf16Line(QString& line) {
    // Code units up to and including L'\n', read as they stand.
    QString out;
    bool any = false;
    for (;;) {
        unsigned char b[2];
        size_t n = std::fread(b, 1, 2, m_file);
        if (n < 2) {
            if (std::ferror(m_file)) m_error = errno ? errno : EIO;
            break;
        }
        any = true;
        char16_t unit = char16_t(b[0] | b[1] << 8);
        out.append(QChar(unit));
        if (unit == u'\n') break;
    }
    if (!any) return false;
    line = out;
    return true;
}

bool CStdioFileEx::ReadAnsiLine(QString& line) {
    std::string bytes;
    bytes.reserve(128);
    while (int(bytes.size()) < kAnsiLineBytes) {
        int c = GetByte();
        if (c == EOF) break;
        bytes.push_back(char(c));
        if (c == '\n') break;
    }
    if (bytes.empty()) {
        if (std::ferror(m_file)) m_error = errno ? errno : EIO;
        return false;
    }
    // The conversion takes the bytes as a zero-terminated text.
    bytes.resize(std::strlen(bytes.c_str()));
    std::u16string wide;
    lt::codepage::ToUtf16(bytes.data(), bytes.size(), m_codePage, wide);
    if (!wide.empty()) line = QString::fromUtf16(wide.data(), qsizetype(wide.size()));
    return true;
}

bool CStdioFileEx::ReadUTF8String(QString& line) {
    line.clear();
    // One piece buffer per thread, left uninitialised (each piece read ends
    // in its terminator): allocating and filling 256 KB for every line made
    // reading short lines slow.
    thread_local const auto piece = std::make_unique_for_overwrite<char16_t[]>(kUtf8Piece);
    bool any = false;
    m_error = 0;
    for (;;) {
        if (!ReadUTF8String(piece.get(), kUtf8Piece)) {
            if (m_error) return false;
            break;
        }
        any = true;
        size_t n = Utf16Length(piece.get());
        line.append(QString::fromUtf16(piece.get(), qsizetype(n)));
        if (n == 0 || n < size_t(kUtf8Piece - 1) || piece[n - 1] == u'\n') break;
    }
    if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
    return any;
}

char16_t* CStdioFileEx::ReadUTF8String(char16_t* buffer, int size) {
    if (!buffer || size < 2 || !m_file) {
        m_error = EINVAL;
        return nullptr;
    }
    std::string bytes;
    while (int(bytes.size()) < size - 1) {
        int c = GetByte();
        if (c == EOF) break;
        bytes.push_back(char(c));
        if (c == '\n') break;
    }
    if (bytes.empty()) {
        if (std::ferror(m_file)) {
            m_error = errno ? errno : EIO;
            std::clearerr(m_file);
        }
        return nullptr;
    }
    bytes.resize(std::strlen(bytes.c_str()));
    std::u16string wide;
    lt::codepage::ToUtf16(bytes.data(), bytes.size(), lt::codepage::kUtf8, wide);
    size_t n = std::min(wide.size(), size_t(size - 1));
    std::copy(wide.begin(), wide.begin() + qsizetype(n), buffer);
    buffer[n] = u'\0';
    return buffer;
}

bool CStdioFileEx::WriteString(const QString& text) {
    if (!m_file) return false;
    try {
        if (m_encoding == kUtf8) {
            if (GetPosition() == 0) WriteUTF8BOM();
            return WriteUTF8String(reinterpret_cast<const char16_t*>(text.utf16()));
        }
        if (m_encoding == kUtf16) {
            if (GetPosition() == 0 && std::fwrite("\xFF\xFE", 1, 2, m_file) != 2) {
                m_error = errno ? errno : EIO;
                return false;
            }
            std::string bytes;
            bytes.reserve(size_t(text.size()) * 2);
            auto put = [&](char16_t u) {
                bytes.push_back(char(u & 0xFF));
                bytes.push_back(char(u >> 8));
            };
            for (QChar c : text) {
                // Translated per code unit so a text-mode stream cannot split one.
                if (m_textMode && c.unicode() == u'\n') put(u'\r');
                put(c.unicode());
            }
            if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
                m_error = errno ? errno : EIO;
                return false;
            }
            return true;
        }
        const char16_t* wide = reinterpret_cast<const char16_t*>(text.utf16());
        std::string bytes;
        lt::codepage::FromUtf16(wide, Utf16Length(wide), m_codePage, bytes);
        if (bytes.empty()) return true;
        return PutBytes(bytes.data(), bytes.size());
    } catch (...) {
        m_error = ENOMEM;
        return false;
    }
}

bool CStdioFileEx::WriteUTF8String(const char16_t* text) {
    if (!text) {
        m_error = EINVAL;
        return false;
    }
    std::string bytes;
    lt::codepage::FromUtf16(text, Utf16Length(text), lt::codepage::kUtf8, bytes);
    if (!PutBytes(bytes.data(), bytes.size())) {
        if (!m_error) m_error = ENOSPC;
        return false;
    }
    return true;
}

void CStdioFileEx::WriteUTF8BOM() {
    if (m_encoding == kUtf8 && m_file) std::fwrite("\xEF\xBB\xBF", 1, 3, m_file);
}

int CStdioFileEx::GetUnicodeStringFromMultiByteString(const char* in, char16_t* out, int outChars,
                                                      uint32_t codePage) {
    if (!in || !out || outChars <= 0) return 0;
    try {
        std::fill(out, out + outChars, u'\0');
        std::u16string wide;
        if (!lt::codepage::ToUtf16(in, std::strlen(in), codePage, wide)) return 0;
        if (wide.size() + 1 > size_t(outChars)) return 0;
        std::copy(wide.begin(), wide.end(), out);
        return int(wide.size());
    } catch (...) {
        return 0;
    }
}

int CStdioFileEx::GetMultiByteStringFromUnicodeString(const char16_t* in, char* out, int outBytes,
                                                      uint32_t codePage) {
    if (!in || !out || outBytes < 1) return 0;
    try {
        std::memset(out, 0, size_t(outBytes));
        std::string bytes;
        if (!lt::codepage::FromUtf16(in, Utf16Length(in), codePage, bytes)) return 0;
        if (bytes.size() + 1 > size_t(outBytes)) return 0;
        std::memcpy(out, bytes.data(), bytes.size());
        return int(bytes.size());
    } catch (...) {
        return 0;
    }
}

int CStdioFileEx::GetRequiredMultiByteLengthForUnicodeString(const char16_t* in, uint32_t codePage) {
    if (!in) return 0;
    try {
        std::string bytes;
        if (!lt::codepage::FromUtf16(in, Utf16Length(in), codePage, bytes)) return 0;
        return int(bytes.size() + 1);
    } catch (...) {
        return 0;
    }
}
