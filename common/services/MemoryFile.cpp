#include "zk4common/MemoryFile.h"

#include <cstring>
#include <limits>
#include <new>

#include "lt/endian.h"

CMemoryFile::CMemoryFile(uint32_t growthUnit) : m_growthUnit(growthUnit < 4 ? 4 : growthUnit) {}

CMemoryFile::~CMemoryFile() {
    Close();
}

void CMemoryFile::Close() {
    delete[] m_buffer;
    m_buffer = nullptr;
    m_capacity = m_length = m_position = 0;
    m_error = kNoError;
}

// A capacity that would pass 32 bits is out of memory, never a wrapped size.
bool CMemoryFile::Grow(uint64_t needed) {
    if (needed <= m_capacity) return true;
    const uint64_t capacity = uint64_t(m_growthUnit) * (needed / m_growthUnit + 1);
    if (capacity > std::numeric_limits<uint32_t>::max()) {
        m_error = kOutOfMemory;
        return false;
    }
    auto* grown = new (std::nothrow) uint8_t[size_t(capacity)];
    if (!grown) {
        m_error = kOutOfMemory;
        return false;
    }
    if (m_length) std::memcpy(grown, m_buffer, m_length);
    delete[] m_buffer;
    m_buffer = grown;
    m_capacity = uint32_t(capacity);
    return true;
}

bool CMemoryFile::Has(uint64_t count) {
    if (uint64_t(m_position) + count <= m_length) return true;
    m_error = kEndOfFile;
    return false;
}

uint32_t CMemoryFile::Write(const void* source, uint32_t count) {
    if (count == 0) return 0;
    if (!Grow(uint64_t(m_position) + count)) return 0;
    std::memcpy(m_buffer + m_position, source, count);
    m_position += count;
    if (m_position > m_length) m_length = m_position;
    return count;
}

uint32_t CMemoryFile::Read(void* destination, uint32_t count) {
    if (!Has(count)) return 0;
    if (count) std::memcpy(destination, m_buffer + m_position, count);
    m_position += count;
    return count;
}

uint32_t CMemoryFile::Seek(int64_t offset, int origin) {
    int64_t target;
    switch (origin) {
        case 0:
            target = offset;
            break;
        case 1:
            target = int64_t(m_position) + offset;
            break;
        case 2:
            target = offset > 0 ? -1 : int64_t(m_length) + offset;
            break;
        default:
            return m_position;
    }
    if (target < 0 || target > int64_t(m_length)) {
        m_error = kBadSeek;
        return m_position;
    }
    m_position = uint32_t(target);
    return m_position;
}

void CMemoryFile::Attach(uint8_t* buffer, uint32_t capacity) {
    Attach(buffer, capacity, capacity);
}

void CMemoryFile::Attach(uint8_t* buffer, uint32_t capacity, uint32_t length) {
    Close();
    m_buffer = buffer;
    m_capacity = buffer ? capacity : 0;
    m_length = buffer ? (length < capacity ? length : capacity) : 0;
}

uint8_t* CMemoryFile::Detach() {
    uint8_t* out = m_buffer;
    m_buffer = nullptr;
    Close();
    return out;
}

int CMemoryFile::WritToFile(QIODevice& file) {
    if (!m_buffer) return 0;
    return file.write(reinterpret_cast<const char*>(m_buffer), m_length) == qint64(m_length) ? 1 : 0;
}

int CMemoryFile::WritToFile(QIODevice& file, uint32_t offset, uint32_t count) {
    if (!m_buffer || uint64_t(offset) + count > m_length) return 0;
    return file.write(reinterpret_cast<const char*>(m_buffer + offset), count) == qint64(count) ? 1 : 0;
}

int CMemoryFile::ReadFromFile(QIODevice& file) {
    const qint64 size = file.size();
    if (size <= 0) return 0;
    const uint32_t at = m_position;
    if (!Grow(uint64_t(at) + uint64_t(size))) return 0;
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(m_buffer + at), size) != size) return 0;
    m_position = uint32_t(at + size);
    if (m_position > m_length) m_length = m_position;
    return 1;
}

CMemoryFile& CMemoryFile::Put(const void* p, uint32_t n) {
    Write(p, n);
    return *this;
}

CMemoryFile& CMemoryFile::Get(void* p, uint32_t n) {
    Read(p, n);
    return *this;
}

CMemoryFile& CMemoryFile::PutLE(uint64_t v, int bytes) {
    uint8_t b[8];
    for (int i = 0; i < bytes; ++i) b[i] = uint8_t(v >> (8 * i));
    return Put(b, uint32_t(bytes));
}

bool CMemoryFile::GetLE(uint64_t& v, int bytes) {
    uint8_t b[8];
    if (Read(b, uint32_t(bytes)) != uint32_t(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(b[i]) << (8 * i);
    return true;
}

CMemoryFile& CMemoryFile::operator<<(bool v) {
    const uint8_t b = v ? 1 : 0;
    return Put(&b, 1);
}

CMemoryFile& CMemoryFile::operator<<(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return PutLE(bits, 4);
}

CMemoryFile& CMemoryFile::operator<<(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return PutLE(bits, 8);
}

CMemoryFile& CMemoryFile::operator<<(const FILETIME& v) {
    return PutLE(uint64_t(v.dwHighDateTime) << 32 | v.dwLowDateTime, 8);
}

CMemoryFile& CMemoryFile::operator<<(const GUID& v) {
    uint8_t b[16];
    lt::WriteLE32(b, v.Data1);
    lt::WriteLE16(b + 4, v.Data2);
    lt::WriteLE16(b + 6, v.Data3);
    std::memcpy(b + 8, v.Data4, 8);
    return Put(b, 16);
}

CMemoryFile& CMemoryFile::operator<<(const RECT& v) {
    uint8_t b[16];
    lt::WriteLE32(b, uint32_t(v.left));
    lt::WriteLE32(b + 4, uint32_t(v.top));
    lt::WriteLE32(b + 8, uint32_t(v.right));
    lt::WriteLE32(b + 12, uint32_t(v.bottom));
    return Put(b, 16);
}

CMemoryFile& CMemoryFile::operator<<(const QString& v) {
    const uint64_t units = uint64_t(v.size());
    if (units > uint64_t(std::numeric_limits<int32_t>::max()) / 2) {
        m_error = kOutOfMemory;
        return *this;
    }
    if (!Grow(uint64_t(m_position) + 4 + units * 2)) return *this;
    PutLE(uint32_t(units), 4);
    for (QChar c : v) PutLE(c.unicode(), 2);
    return *this;
}

CMemoryFile& CMemoryFile::operator>>(bool& v) {
    uint64_t x;
    if (GetLE(x, 1)) v = x != 0;
    return *this;
}

#define LT_MEMFILE_READ(type, bytes)                \
    CMemoryFile& CMemoryFile::operator>>(type& v) { \
        uint64_t x;                                 \
        if (GetLE(x, bytes)) v = type(x);           \
        return *this;                               \
    }
LT_MEMFILE_READ(int16_t, 2)
LT_MEMFILE_READ(uint16_t, 2)
LT_MEMFILE_READ(int32_t, 4)
LT_MEMFILE_READ(uint32_t, 4)
LT_MEMFILE_READ(int64_t, 8)
LT_MEMFILE_READ(uint64_t, 8)
#undef LT_MEMFILE_READ

CMemoryFile& CMemoryFile::operator>>(float& v) {
    uint64_t x;
    if (GetLE(x, 4)) {
        const uint32_t bits = uint32_t(x);
        std::memcpy(&v, &bits, 4);
    }
    return *this;
}

CMemoryFile& CMemoryFile::operator>>(double& v) {
    uint64_t x;
    if (GetLE(x, 8)) std::memcpy(&v, &x, 8);
    return *this;
}

CMemoryFile& CMemoryFile::operator>>(FILETIME& v) {
    uint64_t x;
    if (GetLE(x, 8)) {
        v.dwLowDateTime = uint32_t(x);
        v.dwHighDateTime = uint32_t(x >> 32);
    }
    return *this;
}

CMemoryFile& CMemoryFile::operator>>(GUID& v) {
    if (!Has(16)) return *this;
    const uint8_t* b = m_buffer + m_position;
    v.Data1 = lt::ReadLE32(b);
    v.Data2 = lt::ReadLE16(b + 4);
    v.Data3 = lt::ReadLE16(b + 6);
    std::memcpy(v.Data4, b + 8, 8);
    m_position += 16;
    return *this;
}

CMemoryFile& CMemoryFile::operator>>(RECT& v) {
    if (!Has(16)) return *this;
    const uint8_t* b = m_buffer + m_position;
    v.left = int32_t(lt::ReadLE32(b));
    v.top = int32_t(lt::ReadLE32(b + 4));
    v.right = int32_t(lt::ReadLE32(b + 8));
    v.bottom = int32_t(lt::ReadLE32(b + 12));
    m_position += 16;
    return *this;
}

CMemoryFile& CMemoryFile::operator>>(QString& v) {
    if (!Has(4)) return *this;
    const int32_t count = int32_t(lt::ReadLE32(m_buffer + m_position));
    if (count < 0) {
        m_error = kEndOfFile;
        return *this;
    }
    if (!Has(4 + uint64_t(count) * 2)) return *this;
    const uint8_t* b = m_buffer + m_position + 4;
    QString text(count, Qt::Uninitialized);
    for (int32_t i = 0; i < count; ++i) text[i] = QChar(lt::ReadLE16(b + 2 * i));
    v = text;
    m_position += 4 + uint32_t(count) * 2;
    return *this;
}
