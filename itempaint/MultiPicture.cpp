// The page-picture cache file, field by field and little-endian.
#include "itempaint/MultiPicture.h"

#include <QtCore/QDir>
#include <algorithm>
#include <cstring>

#include "lt/endian.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/ModuleFolder.h"

namespace {

// Keeps generated pages in one file: a fixed-size header, then equally large pages of 4 bytes a
// pixel with no gaps, so a page's place follows from its index alone. SMultiPicHeader turns the
// header into bytes and back, and CMultiPicture moves header and pages through either a reading or
// a writing file, since opening one closes the other. A writer calls OpenForWrite, WriteHeader,
// WritePage for each page, WriteHeader again once the count is known, then Commit. A reader calls
// OpenForRead and ReadHeader before anything else, because page checks and offsets rest on the
// header held in m_header.
constexpr size_t kSigOff = 0, kVersionOff = 16, kWidthOff = 20, kHeightOff = 24, kCountOff = 28,
                 kPrintOff = 32, kReservedOff = 100, kParamsOff = 644;

}  // namespace

SMultiPicHeader SMultiPicHeader::Fresh() {
    SMultiPicHeader h;
    std::copy(std::begin(kSignature), std::end(kSignature), h.signature);
    h.version = 1;
    return h;
}

// Clears the whole field first, so a shorter text leaves no remains of an earlier one. A longer
// text is cut at kFingerprintUnits, and one that fills the field has no closing zero.
void SMultiPicHeader::SetFingerprint(const QString& text) {
    std::fill(std::begin(fingerprint), std::end(fingerprint), char16_t(0));
    const qsizetype n = std::min<qsizetype>(text.size(), kFingerprintUnits);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, fingerprint);
}

QString SMultiPicHeader::Fingerprint() const {
    // The bound comes before the zero test because a full field holds no terminator.
    qsizetype n = 0;
    while (n < kFingerprintUnits && fingerprint[n]) ++n;
    return QString::fromUtf16(fingerprint, n);
}

void SMultiPicHeader::ToBytes(uint8_t out[kFileHeaderSize]) const {
    std::memset(out, 0, kFileHeaderSize);
    for (int i = 0; i < 4; ++i) lt::WriteLE32(out + kSigOff + 4 * i, signature[i]);
    lt::WriteLE32(out + kVersionOff, uint32_t(version));
    lt::WriteLE32(out + kWidthOff, uint32_t(width));
    lt::WriteLE32(out + kHeightOff, uint32_t(height));
    lt::WriteLE32(out + kCountOff, uint32_t(count));
    for (int i = 0; i < kFingerprintUnits; ++i) lt::WriteLE16(out + kPrintOff + 2 * i, fingerprint[i]);
    std::memcpy(out + kReservedOff, reserved, sizeof reserved);
    for (int i = 0; i < 32; ++i) lt::WriteLE32(out + kParamsOff + 4 * i, uint32_t(params[i]));
}

// Never fails: bytes beyond size count as zero, so a cut-off header gives zeros in the fields it
// does not reach.
SMultiPicHeader SMultiPicHeader::FromBytes(const uint8_t* bytes, size_t size) {
    uint8_t b[kFileHeaderSize] = {};
    std::memcpy(b, bytes, std::min<size_t>(size, kFileHeaderSize));
    SMultiPicHeader h;
    for (int i = 0; i < 4; ++i) h.signature[i] = lt::ReadLE32(b + kSigOff + 4 * i);
    h.version = int32_t(lt::ReadLE32(b + kVersionOff));
    h.width = int32_t(lt::ReadLE32(b + kWidthOff));
    h.height = int32_t(lt::ReadLE32(b + kHeightOff));
    h.count = int32_t(lt::ReadLE32(b + kCountOff));
    for (int i = 0; i < kFingerprintUnits; ++i) h.fingerprint[i] = lt::ReadLE16(b + kPrintOff + 2 * i);
    std::memcpy(h.reserved, b + kReservedOff, sizeof h.reserved);
    for (int i = 0; i < 32; ++i) h.params[i] = int32_t(lt::ReadLE32(b + kParamsOff + 4 * i));
    return h;
}

CMultiPicture::CMultiPicture() = default;

CMultiPicture::~CMultiPicture() {
    Close();
}

HRESULT CMultiPicture::OpenForRead(const QString& path) {
    Close();
    m_read.setFileName(path);
    return m_read.open(QIODevice::ReadOnly) ? S_OK : lt::E_OPENFILE;
}

HRESULT CMultiPicture::OpenForWrite(const QString& path) {
    Close();
    m_write = std::make_unique<lt::CAtomicFile>();
    m_writePos = 0;
    m_writeFailed = false;
    if (LT_FAILED(m_write->Open(path))) {
        m_write.reset();
        return lt::E_CREATEFILE;
    }
    return S_OK;
}

// A single failed write bars the commit, so a partly written file is not put in place. The writer
// is gone afterwards whatever the result, and a second call gives E_CREATEFILE.
HRESULT CMultiPicture::Commit() {
    if (!m_write) return lt::E_CREATEFILE;
    const bool ok = !m_writeFailed && LT_SUCCEEDED(m_write->Commit());
    m_write.reset();
    return ok ? S_OK : lt::E_CREATEFILE;
}

void CMultiPicture::Close() {
    if (m_read.isOpen()) m_read.close();
    m_write.reset();
}

HRESULT CMultiPicture::WriteHeader(const SMultiPicHeader& header) {
    // WritePage takes the page size from this copy, so width and height must already be right in
    // the first header; only the count can wait.
    m_header = header;
    if (!m_write) return lt::E_CREATEFILE;
    uint8_t bytes[SMultiPicHeader::kFileHeaderSize];
    header.ToBytes(bytes);
    // The header goes first; a later one (the count filled in) writes over it.
    const bool written = m_writePos < SMultiPicHeader::kFileHeaderSize
                             ? m_write->Write(reinterpret_cast<const char*>(bytes), sizeof bytes)
                             : m_write->WriteAt(0, reinterpret_cast<const char*>(bytes), sizeof bytes);
    if (!written) {
        m_writeFailed = true;
        return lt::E_CREATEFILE;
    }
    // Rewriting the header must not move the position back: after two pages of 100 x 50 it stays
    // at the header size plus 40000.
    m_writePos = std::max<int64_t>(m_writePos, SMultiPicHeader::kFileHeaderSize);
    return S_OK;
}

// Gives S_OK even for a closed or empty file, with an all-zero header; IsComplete then turns it
// down, as the length does not match even a file of no pages.
HRESULT CMultiPicture::ReadHeader() {
    uint8_t bytes[SMultiPicHeader::kFileHeaderSize] = {};
    qint64 got = 0;
    if (m_read.isOpen() && m_read.seek(0))
        got = std::max<qint64>(0, m_read.read(reinterpret_cast<char*>(bytes), sizeof bytes));
    m_header = SMultiPicHeader::FromBytes(bytes, size_t(got));
    return S_OK;
}

HRESULT CMultiPicture::WritePage(const uint8_t* pixels) {
    if (!m_write) return lt::E_CREATEFILE;
    if (m_writePos < SMultiPicHeader::kFileHeaderSize) return lt::E_WRITEFILE;
    // Rows are expected without padding. A width or height below 1 makes the size 0, and the call
    // then succeeds without touching pixels.
    const int64_t size = int64_t(std::max(m_header.width, 0)) * std::max(m_header.height, 0) * 4;
    if (size > 0 && (!pixels || !m_write->Write(reinterpret_cast<const char*>(pixels), size_t(size)))) {
        m_writeFailed = true;
        return lt::E_CREATEFILE;
    }
    m_writePos += size;
    return S_OK;
}

// Guards every page read. The sides are limited before they are multiplied, and the product is
// taken in 64 bits, so the sizes and offsets worked out later rest on checked values.
HRESULT CMultiPicture::CheckPage(int32_t index) const {
    const int32_t w = m_header.width, h = m_header.height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return lt::E_UNKNOWN;
    if (int64_t(w) * h * 4 > kMaxPageBytes || index < 0 || index >= m_header.count) return lt::E_UNKNOWN;
    return S_OK;
}

HRESULT CMultiPicture::ReadPage(int32_t index, std::unique_ptr<uint8_t[]>& out) {
    const HRESULT hr = CheckPage(index);
    if (LT_FAILED(hr)) return hr;
    const int64_t row = int64_t(m_header.width) * 4;
    // The memory comes uninitialised; ReadPageInto fills every byte of it, either from the file or
    // with zeros.
    out.reset(new uint8_t[size_t(row * m_header.height)]);
    return ReadPageInto(index, out.get(), row);
}

HRESULT CMultiPicture::ReadPageInto(int32_t index, uint8_t* dest, int64_t pitch) {
    HRESULT hr = CheckPage(index);
    if (LT_FAILED(hr)) return hr;
    const int64_t row = int64_t(m_header.width) * 4, h = m_header.height;
    // pitch is the distance in bytes between row starts in dest. It may exceed the row length, and
    // the bytes between rows are then left untouched.
    if (!dest || pitch < row) return lt::E_PARAM;
    int64_t done = 0;  // bytes of the page read
    const int64_t size = row * h;
    if (m_read.isOpen() && m_read.seek(SMultiPicHeader::kFileHeaderSize + int64_t(index) * size)) {
        // Without padding the page is one block and is read in as few calls as the file allows;
        // otherwise each row goes to its own place.
        if (pitch == row) {
            while (done < size) {
                const qint64 got = m_read.read(reinterpret_cast<char*>(dest) + done, size - done);
                if (got <= 0) break;
                done += got;
            }
        } else {
            for (int64_t y = 0; y < h; ++y) {
                const qint64 got = m_read.read(reinterpret_cast<char*>(dest + y * pitch), row);
                if (got <= 0) break;
                done += got;
                // A short row ends the reading, so done counts an unbroken run from the page
                // start, which the clearing below relies on.
                if (got < row) break;
            }
        }
    }
    // What the file does not hold reads as zeros.
    for (int64_t y = done / row; y < h; ++y) {
        // Only the first row cleared can be partly filled. With rows of 400 bytes and done at
        // 1000, clearing starts at byte 200 of row 2 and takes the later rows whole.
        const int64_t from = y == done / row ? done % row : 0;
        std::memset(dest + y * pitch + from, 0, size_t(row - from));
    }
    return S_OK;
}

int64_t CMultiPicture::ExpectedLength(const SMultiPicHeader& h) {
    // -1 when the header names more than 64 bits can hold.
    int64_t n = 0;
    // Negative fields count as 0, and each step is checked because the header may come from a
    // damaged file. Three pages of 100 x 50 give 60000 bytes plus the header.
    if (__builtin_mul_overflow(int64_t(std::max(h.count, 0)), int64_t(std::max(h.width, 0)), &n) ||
        __builtin_mul_overflow(n, int64_t(std::max(h.height, 0)), &n) ||
        __builtin_mul_overflow(n, int64_t(4), &n) ||
        __builtin_add_overflow(n, SMultiPicHeader::kFileHeaderSize, &n))
        return -1;
    return n;
}

int64_t CMultiPicture::Length() const {
    return m_read.isOpen() ? m_read.size() : -1;
}

bool CMultiPicture::IsComplete() const {
    if (m_header.count < 0) return false;
    // A file of no pages may leave its size at 0; it is complete when it holds the header alone.
    if (m_header.count > 0 && (m_header.width < 1 || m_header.height < 1)) return false;
    const int64_t expected = ExpectedLength(m_header);
    // Both lengths use -1 for unknown, so the sign is tested first; otherwise an overflowing
    // header would match a file that is not open.
    return expected >= 0 && Length() == expected;
}

QString MultiPicCacheFolder(const QString& workFolder, const GUID& itemId) {
    QString base = workFolder;
    if (base.isEmpty()) base = GetModuleFolder() + QStringLiteral("Temp");
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath drops a closing slash, so one is put back below and a file name can be appended
    // directly.
    QString path =
        QDir::cleanPath(base + QLatin1Char('/') + QString::fromStdString(lt::GuidToString(itemId)));
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}
