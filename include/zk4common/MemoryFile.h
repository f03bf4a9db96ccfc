// A growable byte buffer with a position, raw reads and writes, stream
// operators for the binary forms the system stores (little-endian, no
// padding) and copying to and from a file.
//
// Nothing throws: a read past the data, a seek outside it or a buffer that
// cannot grow sets a sticky error (GetError) and leaves the position and the
// value being read as they were. Close or Attach clear it.
#pragma once

#include <QIODevice>
#include <QString>
#include <cstdint>

#include "lt/compat.h"
#include "lt/guid.h"
#include "zk4common_export.h"

class ZK4COMMON_EXPORT CMemoryFile {
public:
    enum EError : int32_t { kNoError = 0, kEndOfFile = 1, kBadSeek = 2, kOutOfMemory = 3 };

    explicit CMemoryFile(uint32_t growthUnit = 16);
    ~CMemoryFile();
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    void Close();
    // Returns count, or 0 when the buffer could not grow (kOutOfMemory).
    uint32_t Write(const void* source, uint32_t count);
    // Returns count, or 0 with kEndOfFile when fewer bytes are left.
    uint32_t Read(void* destination, uint32_t count);
    // origin 0 from the start, 1 from the position, 2 from the end; any
    // other origin leaves the position. A target outside the data sets
    // kBadSeek. Returns the position.
    uint32_t Seek(int64_t offset, int origin);
    void SeekToBegin() { m_position = 0; }
    void SeekToEnd() { m_position = m_length; }

    // Takes a buffer allocated with new uint8_t[]; position 0.
    void Attach(uint8_t* buffer, uint32_t capacity);
    void Attach(uint8_t* buffer, uint32_t capacity, uint32_t length);
    // Hands the buffer (new uint8_t[]) to the caller and leaves the file empty.
    uint8_t* Detach();

    uint8_t* GetBufAddress() const { return m_buffer; }
    uint32_t GetFielSize() const { return m_length; }
    uint32_t GetCurPosition() const { return m_position; }
    uint32_t GetCapacity() const { return m_capacity; }
    EError GetError() const { return m_error; }

    // The whole data at the file's position: 0 without a buffer or when the
    // file refuses the bytes, else 1.
    int WritToFile(QIODevice& file);
    // The range [offset, offset + count): 0 without a buffer or when it
    // passes the length.
    int WritToFile(QIODevice& file, uint32_t offset, uint32_t count);
    // The whole file from its start into the buffer at the position: 0 for an
    // empty file, a short read or a buffer that cannot grow, else 1.
    int ReadFromFile(QIODevice& file);

    CMemoryFile& operator<<(char v) { return Put(&v, 1); }
    CMemoryFile& operator<<(unsigned char v) { return Put(&v, 1); }
    CMemoryFile& operator<<(bool v);
    CMemoryFile& operator<<(int16_t v) { return PutLE(uint64_t(uint16_t(v)), 2); }
    CMemoryFile& operator<<(uint16_t v) { return PutLE(v, 2); }
    CMemoryFile& operator<<(int32_t v) { return PutLE(uint32_t(v), 4); }
    CMemoryFile& operator<<(uint32_t v) { return PutLE(v, 4); }
    CMemoryFile& operator<<(float v);
    CMemoryFile& operator<<(double v);
    CMemoryFile& operator<<(int64_t v) { return PutLE(uint64_t(v), 8); }
    CMemoryFile& operator<<(uint64_t v) { return PutLE(v, 8); }
    CMemoryFile& operator<<(const FILETIME& v);
    CMemoryFile& operator<<(const GUID& v);
    CMemoryFile& operator<<(const RECT& v);
    // A signed 32-bit count of UTF-16 code units, then the units.
    CMemoryFile& operator<<(const QString& v);

    CMemoryFile& operator>>(char& v) { return Get(&v, 1); }
    CMemoryFile& operator>>(unsigned char& v) { return Get(&v, 1); }
    CMemoryFile& operator>>(bool& v);
    CMemoryFile& operator>>(int16_t& v);
    CMemoryFile& operator>>(uint16_t& v);
    CMemoryFile& operator>>(int32_t& v);
    CMemoryFile& operator>>(uint32_t& v);
    CMemoryFile& operator>>(float& v);
    CMemoryFile& operator>>(double& v);
    CMemoryFile& operator>>(int64_t& v);
    CMemoryFile& operator>>(uint64_t& v);
    CMemoryFile& operator>>(FILETIME& v);
    CMemoryFile& operator>>(GUID& v);
    CMemoryFile& operator>>(RECT& v);
    // A negative count, or one whose units are not all there, is the end of
    // the file; a count of 0 gives the empty string.
    CMemoryFile& operator>>(QString& v);

private:
    bool Grow(uint64_t needed);
    bool Has(uint64_t count);
    CMemoryFile& Put(const void* p, uint32_t n);
    CMemoryFile& Get(void* p, uint32_t n);
    CMemoryFile& PutLE(uint64_t v, int bytes);
    bool GetLE(uint64_t& v, int bytes);

    uint32_t m_growthUnit;
    uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint32_t m_position = 0;
    EError m_error = kNoError;
};
