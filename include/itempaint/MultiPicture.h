// The page-picture cache "Temp.mulpic": a 1024-byte header, then raw 32-bit
// top-down pages of width x height, page 0 first. Every page writer and
// reader goes through CMultiPicture.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

#include "itempaint_export.h"
#include "lt/guid.h"
#include "lt/hresult.h"

namespace lt {
class CAtomicFile;
}

struct ITEMPAINT_EXPORT SMultiPicHeader {
    static constexpr uint32_t kSignature[4] = {0x55FB0BAF, 0x49BFBE59, 0x71BA6FBB, 0x22E7DA24};
    static constexpr size_t kRecordSize = 772;
    static constexpr int64_t kFileHeaderSize = 1024;
    static constexpr int32_t kFingerprintUnits = 34;

    uint32_t signature[4] = {};
    int32_t version = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t count = 0;
    char16_t fingerprint[kFingerprintUnits] = {};
    uint8_t reserved[544] = {};
    int32_t params[32] = {};

    // Signature and version 1, zeros elsewhere.
    static SMultiPicHeader Fresh();
    void SetFingerprint(const QString& text);
    QString Fingerprint() const;
    // The 1024 bytes as stored (little-endian, 252 trailing zeros).
    void ToBytes(uint8_t out[kFileHeaderSize]) const;
    static SMultiPicHeader FromBytes(const uint8_t* bytes, size_t size);
};

class ITEMPAINT_EXPORT CMultiPicture {
public:
    // Largest page ReadPage allocates: 16384 pixels a side, 256 MiB a page.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxPageBytes = int64_t(256) << 20;

    CMultiPicture();
    ~CMultiPicture();
    CMultiPicture(const CMultiPicture&) = delete;
    CMultiPicture& operator=(const CMultiPicture&) = delete;

    // 0xE0830008 when the file cannot be opened.
    HRESULT OpenForRead(const QString& path);
    // Pages go to a temporary file beside path that Commit puts in place, so
    // no half-written file ever stands under the name. 0xE0830007 when it
    // cannot be created.
    HRESULT OpenForWrite(const QString& path);
    // Renames the written file over path: 0xE0830007 when any write failed or
    // the rename did not happen (the earlier file then stands).
    HRESULT Commit();
    void Close();

    HRESULT WriteHeader(const SMultiPicHeader& header);
    // Up to 1024 bytes; a short file leaves the rest zero.
    HRESULT ReadHeader();
    // 0xE083000B before the header; 0xE0830007 when the write fails.
    HRESULT WritePage(const uint8_t* pixels);
    // A zeroed buffer of width x height x 4 bytes with page index read into
    // it (a short file leaves zeros). 0xE0830001 for a width or height below
    // 1 or above kMaxSide, a page above kMaxPageBytes, or an index outside
    // [0, count) - all before allocating.
    HRESULT ReadPage(int32_t index, std::unique_ptr<uint8_t[]>& out);
    // The same straight into rows of pitch bytes (a locked surface).
    HRESULT ReadPageInto(int32_t index, uint8_t* dest, int64_t pitch);

    const SMultiPicHeader& Header() const { return m_header; }
    // Bytes a file of this header holds, in 64 bits.
    static int64_t ExpectedLength(const SMultiPicHeader& header);
    // The file as read is whole: count >= 0, sides of at least 1 (or no
    // pages) and the length 1024 + count x width x height x 4.
    bool IsComplete() const;
    int64_t Length() const;

private:
    HRESULT CheckPage(int32_t index) const;

    SMultiPicHeader m_header;
    QFile m_read;
    std::unique_ptr<lt::CAtomicFile> m_write;
    int64_t m_writePos = 0;
    bool m_writeFailed = false;
};

// The cache folder of an item, ending in '/': the work folder joined with the
// item's GUID text, or, with no work folder, "Temp" below $LUMENTIDE_HOME (or
// the program folder) joined with it.
ITEMPAINT_EXPORT QString MultiPicCacheFolder(const QString& workFolder, const GUID& itemId);
inline constexpr char kMultiPicFileName[] = "Temp.mulpic";
