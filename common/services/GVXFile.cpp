/*
 * Writes and reads a film of JPEG frames: a head, then packs of one fixed size, each with a head
 * of its own and a run of frame records. Init gives the path; writing then goes BeginWrite,
 * WritePicture for each picture, FinishWrite, and reading goes OpenForRead, then the ReadPicture
 * and ReadNextPicture methods. These find a pack by its head and walk the records inside it. Both
 * directions share m_pack, m_packHead and m_runningTime, which is the length written so far in one
 * and the play position in the other.
 */
#include "zk4common/GVXFile.h"

#include <turbojpeg.h>

#include <cstring>
#include <new>

#include "lt/endian.h"
#include "ltplatform/atomicfile/atomicfile.h"

const uint8_t CGVXFile::kSignature[16] = {0x1B, 0xA2, 0xBD, 0x75, 0x09, 0x57, 0x7B, 0x43,
                                          0xAE, 0x9B, 0xD3, 0x6E, 0xF1, 0x53, 0x09, 0x20};

namespace {

constexpr uint32_t kFrameMarker = 0xAABBCCDD;
constexpr int kQuality = 100;
constexpr int kSubsampling = TJSAMP_420;
constexpr uint64_t kBitmapHeaders = 54;  // the bitmap file and info headers each raw frame once carried

// 10 x (54 + width x height x 4), or 0 when it does not fit 32 bits.
uint64_t PackSizeOf(int64_t width, int64_t height) {
    // The limit on each side keeps the product well inside 64 bits. A frame of 100 x 100 gives 10
    // * (54 + 40000) = 400540.
    if (width <= 0 || height <= 0 || width > 0xFFFFFF || height > 0xFFFFFF) return 0;
    const uint64_t pack = 10 * (kBitmapHeaders + uint64_t(width) * uint64_t(height) * 4);
    return pack <= 0xFFFFFFFFu ? pack : 0;
}

// Rows of 3 bytes a pixel, rounded up to a multiple of 4: width 5 gives 15, then 16.
size_t Stride24(int32_t width) {
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

// Fields go to fixed offsets in little-endian order, so the file depends neither on struct padding
// nor on the machine. Bytes that no field covers are zero. GetHead must mirror each offset.
void PutHead(uint8_t* p, const SGVXHead& h) {
    std::memset(p, 0, CGVXFile::kHeadSize);
    std::memcpy(p, h.signature, 16);
    lt::WriteLE32(p + 16, h.reserved0);
    lt::WriteLE32(p + 20, uint32_t(h.width));
    lt::WriteLE32(p + 24, uint32_t(h.height));
    lt::WriteLE32(p + 28, h.reserved1);
    lt::WriteLE64(p + 32, h.totalDuration);
    lt::WriteLE32(p + 40, h.frameCount);
    lt::WriteLE32(p + 44, h.packSize);
}

SGVXHead GetHead(const uint8_t* p) {
    SGVXHead h;
    std::memcpy(h.signature, p, 16);
    h.reserved0 = lt::ReadLE32(p + 16);
    h.width = int32_t(lt::ReadLE32(p + 20));
    h.height = int32_t(lt::ReadLE32(p + 24));
    h.reserved1 = lt::ReadLE32(p + 28);
    h.totalDuration = lt::ReadLE64(p + 32);
    h.frameCount = lt::ReadLE32(p + 40);
    h.packSize = lt::ReadLE32(p + 44);
    return h;
}

void PutPackHead(uint8_t* p, const SGVXPackHead& h) {
    std::memset(p, 0, CGVXFile::kPackHeadSize);
    lt::WriteLE64(p + 8, h.startTime);
    lt::WriteLE64(p + 16, h.duration);
    lt::WriteLE32(p + 24, h.firstIndex);
    lt::WriteLE32(p + 28, h.count);
    lt::WriteLE32(p + 32, h.continuation);
}

SGVXPackHead GetPackHead(const uint8_t* p) {
    SGVXPackHead h;
    h.startTime = lt::ReadLE64(p + 8);
    h.duration = lt::ReadLE64(p + 16);
    h.firstIndex = lt::ReadLE32(p + 24);
    h.count = lt::ReadLE32(p + 28);
    h.continuation = lt::ReadLE32(p + 32);
    return h;
}

void PutFrameHead(uint8_t* p, const SGVXFrameHead& f) {
    std::memset(p, 0, CGVXFile::kFrameHeadSize);
    lt::WriteLE32(p, kFrameMarker);
    lt::WriteLE32(p + 8, f.index);
    lt::WriteLE32(p + 12, f.length);
    lt::WriteLE64(p + 16, f.startTime);
    lt::WriteLE64(p + 24, f.duration);
}

// Subtracting after the first test avoids the overflow that start + duration could have. The end
// is exclusive: start 80 and duration 40 hold 80 to 119, and a duration of 0 holds nothing.
bool Holds(uint64_t start, uint64_t duration, uint64_t t) {
    return t >= start && t - start < duration;
}
bool Holds(uint32_t first, uint32_t count, uint32_t index) {
    return index >= first && index - first < count;
}

}  // namespace

CGVXFile::CGVXFile() = default;

CGVXFile::~CGVXFile() {
    if (m_encoder) tjDestroy(m_encoder);
    if (m_decoder) tjDestroy(m_decoder);
}

// Drops an unfinished write and closes the file. The sizes are zeroed before the checks, so after
// a failed Init BeginWrite refuses to start. A 1 x 1 frame is turned down: its pack would have 580
// bytes, less than tjBufSize asks for.
HRESULT CGVXFile::Init(const QString& path, int32_t width, int32_t height, int32_t outputForm) {
    FreeWriteState();
    m_file.close();
    m_path = path;
    m_outputForm = outputForm;
    m_pack.clear();
    m_pack.shrink_to_fit();
    m_width = m_height = 0;
    m_frameBytes = m_packSize = 0;
    const uint64_t pack = PackSizeOf(width, height);
    // A pack must take a whole JPEG of the frame besides its two headers, so
    // a frame's bytes never run on past the next pack.
    if (!pack || tjBufSize(width, height, kSubsampling) + kPackHeadSize + kFrameHeadSize > pack)
        return E_INVALIDARG;
    try {
        m_pack.assign(size_t(pack), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_width = width;
    m_height = height;
    m_frameBytes = uint64_t(width) * uint64_t(height) * 4;
    m_packSize = pack;
    return S_OK;
}

// ---- writing -----------------------------------------------------------------------

void CGVXFile::FreeWriteState() {
    m_save.reset();
    m_writing = false;
    m_prev.clear();
    m_prev.shrink_to_fit();
    m_jpeg.clear();
    m_jpeg.shrink_to_fit();
}

// Needs a fresh Init, because FinishWrite, OpenForRead and FinishRead all empty m_pack. m_prev
// holds the pixels of the frame not yet encoded. The zeros keep the place of the head, whose
// totals are known only in FinishWrite.
HRESULT CGVXFile::BeginWrite() {
    if (m_writing || !m_packSize || m_pack.size() != m_packSize) return E_FAIL;
    if (!m_encoder && !(m_encoder = tjInitCompress())) return E_FAIL;
    try {
        m_prev.assign(size_t(m_frameBytes), 0);
        // The largest size a JPEG of this frame can take, so EncodePending may forbid the library
        // to reallocate a buffer that belongs to a vector.
        m_jpeg.resize(tjBufSize(m_width, m_height, kSubsampling));
    } catch (const std::bad_alloc&) {
        FreeWriteState();
        return E_OUTOFMEMORY;
    }
    m_save = std::make_unique<lt::CAtomicFile>();
    const uint8_t zeros[kHeadSize] = {};
    if (LT_FAILED(m_save->Open(m_path)) || !m_save->Write(reinterpret_cast<const char*>(zeros), kHeadSize)) {
        FreeWriteState();
        return E_FAIL;
    }
    m_writing = true;
    m_writeFailed = false;
    m_firstFrame = true;
    m_frameCount = 0;
    m_runningTime = 0;
    m_packHead = SGVXPackHead{};
    m_writeOffset = kPackHeadSize;
    m_pending = SGVXFrameHead{};
    return S_OK;
}

// The pack head goes in last, as its count and duration grow with each record. A failure is
// remembered: WritePicture then refuses more pictures and FinishWrite doesn't commit.
HRESULT CGVXFile::WritePack(size_t bytes) {
    PutPackHead(m_pack.data(), m_packHead);
    if (!m_save->Write(reinterpret_cast<const char*>(m_pack.data()), bytes)) {
        m_writeFailed = true;
        return E_FAIL;
    }
    return S_OK;
}

// Compresses the pixels in m_prev and appends them as the record m_pending. The frame is counted
// into the current pack first and taken out again if not even its record head fits. What lies
// behind the last record of a pack is left over in the buffer; readers stop at count and don't
// reach it.
HRESULT CGVXFile::EncodePending() {
    unsigned char* jpeg = m_jpeg.data();
    unsigned long length = m_jpeg.size();
    if (tjCompress2(m_encoder, m_prev.data(), m_width, m_width * 4, m_height, TJPF_BGRX, &jpeg, &length,
                    kSubsampling, kQuality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) != 0) {
        m_writeFailed = true;
        return E_FAIL;
    }
    m_pending.length = uint32_t(length);
    m_packHead.count += 1;
    m_packHead.duration += m_pending.duration;

    if (m_writeOffset + kFrameHeadSize >= m_packSize) {
        // The record does not fit: it opens the next pack.
        m_packHead.count -= 1;
        m_packHead.duration -= m_pending.duration;
        if (LT_FAILED(WritePack(size_t(m_packSize)))) return E_FAIL;
        m_packHead = SGVXPackHead{m_pending.startTime, m_pending.duration, m_pending.index, 1, 0};
        m_writeOffset = kPackHeadSize;
    }
    PutFrameHead(m_pack.data() + m_writeOffset, m_pending);
    m_writeOffset += kFrameHeadSize;

    // The JPEG is split at the pack's end. With 100 bytes left and a length of 250, 100 go here
    // and the next pack opens with a continuation of 150. An exact fit also closes the pack, with
    // a rest of 0.
    if (m_writeOffset + length >= m_packSize) {
        const size_t fits = size_t(m_packSize) - m_writeOffset;
        std::memcpy(m_pack.data() + m_writeOffset, jpeg, fits);
        if (LT_FAILED(WritePack(size_t(m_packSize)))) return E_FAIL;
        const size_t rest = length - fits;
        // The new pack is headed with the next frame's start and index: WritePicture calls this
        // before it counts the new picture in, so m_runningTime and m_frameCount still stand right
        // behind the pending one.
        m_packHead = SGVXPackHead{m_runningTime, 0, m_frameCount, 0, uint32_t(rest)};
        std::memcpy(m_pack.data() + kPackHeadSize, jpeg + fits, rest);
        m_writeOffset = kPackHeadSize + rest;
    } else {
        std::memcpy(m_pack.data() + m_writeOffset, jpeg, length);
        m_writeOffset += length;
    }
    return S_OK;
}

// Works one picture behind: a picture equal to the last one only lengthens it, so a frame can be
// encoded only when a different one arrives. Pictures A, A, B of 40 each give frame 0 from 0 for
// 80 and frame 1 from 80 for 40. The comparison takes in the fourth byte of each pixel, which the
// JPEG doesn't carry.
HRESULT CGVXFile::WritePicture(const uint8_t* pixels, size_t byteCount, uint64_t duration) {
    if (!m_writing || m_writeFailed || !pixels || byteCount < m_frameBytes) return E_FAIL;
    if (m_firstFrame) {
        std::memcpy(m_prev.data(), pixels, size_t(m_frameBytes));
        m_pending = SGVXFrameHead{m_frameCount, 0, 0, duration};
        m_firstFrame = false;
        m_frameCount += 1;
        m_runningTime = duration;
        return S_OK;
    }
    if (std::memcmp(m_prev.data(), pixels, size_t(m_frameBytes)) == 0) {
        m_pending.duration += duration;
        m_runningTime += duration;
        return S_OK;
    }
    if (LT_FAILED(EncodePending())) return E_FAIL;
    std::memcpy(m_prev.data(), pixels, size_t(m_frameBytes));
    m_pending = SGVXFrameHead{m_frameCount, 0, m_runningTime, duration};
    m_frameCount += 1;
    m_runningTime += duration;
    return S_OK;
}

HRESULT CGVXFile::FinishWrite() {
    if (!m_writing) return E_FAIL;
    bool ok = !m_writeFailed;
    // The last picture is still pending at this point and would be lost without this call. After
    // it the last pack is written at its used length, so it may be shorter than the others.
    if (ok && !m_firstFrame) ok = LT_SUCCEEDED(EncodePending());
    if (ok) ok = LT_SUCCEEDED(WritePack(m_writeOffset));
    if (ok) {
        std::memcpy(m_head.signature, kSignature, 16);
        m_head.reserved0 = m_head.reserved1 = 0;
        m_head.width = m_width;
        m_head.height = m_height;
        m_head.totalDuration = m_runningTime;
        m_head.frameCount = m_frameCount;
        m_head.packSize = uint32_t(m_packSize);
        uint8_t bytes[kHeadSize];
        PutHead(bytes, m_head);
        // The head goes over the zeros from BeginWrite before the commit, so the file is committed
        // only with its final totals.
        ok = m_save->WriteAt(0, reinterpret_cast<const char*>(bytes), kHeadSize) &&
             LT_SUCCEEDED(m_save->Commit());
    }
    FreeWriteState();
    m_pack.clear();
    m_pack.shrink_to_fit();
    return ok ? S_OK : E_FAIL;
}

// ---- reading -----------------------------------------------------------------------

HRESULT CGVXFile::TakeHeaderSize() {
    // The pack size is worked out anew from width and height and must equal the stored one, as it
    // is the step by which SeekWhere moves through the file.
    const uint64_t pack = PackSizeOf(m_head.width, m_head.height);
    if (!pack || pack != m_head.packSize) return E_FAIL;
    m_width = m_head.width;
    m_height = m_head.height;
    m_frameBytes = uint64_t(m_width) * uint64_t(m_height) * 4;
    m_packSize = pack;
    return S_OK;
}

// Refuses during a write, whose pack buffer it would empty. Only the sizes are checked here; the
// signature is compared by the ReadPicture and ReadNextPicture methods.
HRESULT CGVXFile::OpenForRead() {
    if (m_writing) return E_FAIL;
    m_file.close();
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) return E_FAIL;
    m_fileLength = m_file.size();
    uint8_t bytes[kHeadSize];
    if (m_file.read(reinterpret_cast<char*>(bytes), kHeadSize) != qint64(kHeadSize)) {
        m_file.close();
        return E_FAIL;
    }
    m_head = GetHead(bytes);
    if (LT_FAILED(TakeHeaderSize())) {
        m_file.close();
        return E_FAIL;
    }
    m_pack.clear();
    m_pack.shrink_to_fit();
    m_packOffset = -1;
    m_packUsed = 0;
    // ReadNextPicture2 adds 1 before it reads, so the first call gives frame 0.
    m_currentIndex = -1;
    m_runningTime = 0;
    return S_OK;
}

// Brings the head and the file length up to date, for a file that changed since the last read. If
// the frame size differs, the pack in the buffer no longer counts as current.
HRESULT CGVXFile::RereadHeader() {
    if (!m_file.isOpen() || !(m_file.openMode() & QIODevice::ReadOnly)) return E_FAIL;
    uint8_t bytes[kHeadSize];
    if (!m_file.seek(0) || m_file.read(reinterpret_cast<char*>(bytes), kHeadSize) != qint64(kHeadSize))
        return E_FAIL;
    const SGVXHead head = GetHead(bytes);
    const bool resized = head.width != m_head.width || head.height != m_head.height;
    m_head = head;
    m_fileLength = m_file.size();
    if (std::memcmp(head.signature, kSignature, 16) != 0 || LT_FAILED(TakeHeaderSize())) return E_FAIL;
    if (resized) m_packOffset = -1;
    return S_OK;
}

// Reads the pack at offset: its header, and with wholePack the rest of it
// (fewer bytes at the end of the file). The buffer is never larger than the file.
HRESULT CGVXFile::ReadPack(int64_t offset, bool wholePack) {
    // Set again only once a whole pack is in and its continuation fits. After a failure or a read
    // of the head alone no pack is current, though m_packHead is already the new one.
    m_packOffset = -1;
    if (offset < int64_t(kHeadSize) || offset + int64_t(kPackHeadSize) > m_fileLength) return E_FAIL;
    const uint64_t available = uint64_t(m_fileLength - offset);
    const size_t bytes = size_t(wholePack ? std::min<uint64_t>(m_packSize, available) : kPackHeadSize);
    try {
        if (m_pack.size() < bytes) m_pack.resize(bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!m_file.seek(offset) ||
        m_file.read(reinterpret_cast<char*>(m_pack.data()), qint64(bytes)) != qint64(bytes))
        return E_FAIL;
    m_packHead = GetPackHead(m_pack.data());
    if (wholePack) {
        if (kPackHeadSize + uint64_t(m_packHead.continuation) > bytes) return E_FAIL;
        m_packOffset = offset;
        m_packUsed = bytes;
    }
    return S_OK;
}

HRESULT CGVXFile::Seek2(uint32_t index, int64_t fromOffset) {
    return SeekWhere(false, index, fromOffset);
}

HRESULT CGVXFile::Seek(uint64_t time, int64_t fromOffset) {
    return SeekWhere(true, time, fromOffset);
}

// Reads pack headers from the given one on until one holds the frame, then
// the whole of that pack.
HRESULT CGVXFile::SeekWhere(bool byTime, uint64_t key, int64_t fromOffset) {
    if (m_fileLength <= int64_t(kHeadSize + kPackHeadSize)) return E_FAIL;
    // fromOffset must be the start of a pack, since the steps are whole packs. A pack with count
    // 0, which carries just the rest of a JPEG, holds no key and is passed over.
    for (int64_t at = fromOffset; at + int64_t(kPackHeadSize) <= m_fileLength; at += int64_t(m_packSize)) {
        if (LT_FAILED(ReadPack(at, false))) return E_FAIL;
        const bool holds =
            byTime ? Holds(m_packHead.startTime, m_packHead.duration, key)
                   : key <= 0xFFFFFFFFu && Holds(m_packHead.firstIndex, m_packHead.count, uint32_t(key));
        if (holds) return ReadPack(at, true);
    }
    return E_FAIL;
}

HRESULT CGVXFile::ReadPictureByIndex(uint32_t index, uint8_t* out, size_t outSize, SGVXFrameHead* frame) {
    return ReadPictureWhere(false, index, out, outSize, frame);
}

HRESULT CGVXFile::ReadPictureByTime(uint64_t time, uint8_t* out, size_t outSize, SGVXFrameHead* frame) {
    return ReadPictureWhere(true, time, out, outSize, frame);
}

// Walks the records of the current pack; a JPEG that runs past the pack's
// end is completed from the next pack's continuation bytes, and that pack
// becomes the current one.
HRESULT CGVXFile::ReadPictureWhere(bool byTime, uint64_t key, uint8_t* out, size_t outSize,
                                   SGVXFrameHead* frame) {
    // Needs the current pack that a Seek has set. The records begin behind the bytes that finish
    // the previous pack's last JPEG.
    if (m_packOffset < 0) return E_FAIL;
    uint64_t at = kPackHeadSize + uint64_t(m_packHead.continuation);
    for (uint32_t k = 0; k < m_packHead.count; ++k) {
        if (at + kFrameHeadSize > m_packUsed) return E_FAIL;
        const uint8_t* record = m_pack.data() + at;
        if (lt::ReadLE32(record) != kFrameMarker) return E_FAIL;
        SGVXFrameHead f;
        f.index = lt::ReadLE32(record + 8);
        f.length = lt::ReadLE32(record + 12);
        f.startTime = lt::ReadLE64(record + 16);
        f.duration = lt::ReadLE64(record + 24);
        const bool match = byTime ? Holds(f.startTime, f.duration, key) : f.index == key;
        const uint64_t data = at + kFrameHeadSize;
        if (!match) {
            at = data + f.length;
            continue;
        }
        if (frame) *frame = f;
        // Can't go below zero: the record head was checked to end within m_packUsed.
        const uint64_t present = m_packUsed - data;
        if (f.length <= present) return Convert2BmpBuf(m_pack.data() + data, f.length, out, outSize);
        // Only the pack's last record may continue, and only out of a whole pack.
        if (k + 1 != m_packHead.count || m_packUsed != m_packSize) return E_FAIL;
        // The rest lies in the next pack: a length beyond it is a broken
        // record, not an allocation to try (lengths up to 4 GB).
        if (f.length - present > m_packSize - kPackHeadSize) return E_FAIL;
        std::vector<uint8_t> jpeg;
        try {
            jpeg.reserve(f.length);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The first part has to be copied before ReadPack, which overwrites m_pack with the next
        // pack.
        jpeg.assign(m_pack.begin() + int64_t(data), m_pack.begin() + int64_t(m_packUsed));
        const uint64_t rest = f.length - present;
        if (LT_FAILED(ReadPack(m_packOffset + int64_t(m_packSize), true)) || m_packHead.continuation != rest)
            return E_FAIL;
        jpeg.insert(jpeg.end(), m_pack.begin() + kPackHeadSize,
                    m_pack.begin() + int64_t(kPackHeadSize + rest));
        return Convert2BmpBuf(jpeg.data(), jpeg.size(), out, outSize);
    }
    return E_FAIL;
}

// Output form 0 gives BGR rows padded to 4 bytes, any other form 4 bytes a pixel. Rows come out
// bottom-up, as EncodePending took them in. The JPEG's own size must match the film's, because the
// output buffer was measured by that.
HRESULT CGVXFile::Convert2BmpBuf(const uint8_t* jpeg, size_t length, uint8_t* out, size_t outSize) {
    if (!out) return E_FAIL;
    const size_t stride = Stride24(m_width);
    const uint64_t bytes24 = uint64_t(stride) * uint64_t(m_height);
    if (outSize < bytes24 || (m_outputForm != 0 && outSize < m_frameBytes)) return E_FAIL;
    if (!m_decoder && !(m_decoder = tjInitDecompress())) return E_FAIL;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(m_decoder, jpeg, (unsigned long)length, &width, &height, &subsampling,
                            &colorspace) != 0 ||
        width != m_width || height != m_height)
        return E_FAIL;
    const int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (m_outputForm == 0)
        return tjDecompress2(m_decoder, jpeg, (unsigned long)length, out, width, int(stride), height,
                             TJPF_BGR, flags) == 0
                   ? S_OK
                   : E_FAIL;
    try {
        m_decoded.resize(size_t(bytes24));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (tjDecompress2(m_decoder, jpeg, (unsigned long)length, m_decoded.data(), width, int(stride), height,
                      TJPF_BGR, flags) != 0)
        return E_FAIL;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* src = m_decoded.data() + size_t(y) * stride;
        uint8_t* dst = out + size_t(y) * size_t(m_width) * 4;
        // The fourth byte of each pixel is not written and keeps what the caller had there.
        for (int32_t x = 0; x < m_width; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return S_OK;
}

// Searches from the first pack, so any order of indexes works. On success ReadNextPicture2 goes on
// with index + 1; the time position does not move.
HRESULT CGVXFile::ReadPicture(int32_t index, uint64_t* duration, uint8_t* out, size_t outSize) {
    if (LT_FAILED(RereadHeader()) || index < 0 || uint32_t(index) >= m_head.frameCount) return E_FAIL;
    if (LT_FAILED(Seek2(uint32_t(index), kHeadSize))) return E_FAIL;
    SGVXFrameHead frame;
    const HRESULT hr = ReadPictureByIndex(uint32_t(index), out, outSize, &frame);
    if (LT_FAILED(hr)) return hr;
    m_currentIndex = index;
    if (duration) *duration = frame.duration;
    return S_OK;
}

HRESULT CGVXFile::ReadNextPicture2(uint64_t* duration, uint8_t* out, size_t outSize) {
    if (!m_file.isOpen() || std::memcmp(m_head.signature, kSignature, 16) != 0) return E_FAIL;
    // The index moves on before the read, so a frame that fails is passed over by the next call.
    // At the end it is held at frameCount, and further calls keep failing.
    m_currentIndex += 1;
    if (m_currentIndex >= int64_t(m_head.frameCount)) {
        m_currentIndex = m_head.frameCount;
        return E_FAIL;
    }
    const uint32_t index = uint32_t(m_currentIndex);
    if (m_packOffset < 0 || !Holds(m_packHead.firstIndex, m_packHead.count, index)) {
        // The index only grows here, so the search can start behind the current pack.
        const int64_t from = m_packOffset < 0 ? int64_t(kHeadSize) : m_packOffset + int64_t(m_packSize);
        if (LT_FAILED(Seek2(index, from))) return E_FAIL;
    }
    SGVXFrameHead frame;
    const HRESULT hr = ReadPictureByIndex(index, out, outSize, &frame);
    if (LT_SUCCEEDED(hr) && duration) *duration = frame.duration;
    return hr;
}

// time counts from the play position: at 80, a time of 30 asks for the frame that covers 110. The
// position advances only when the picture was read.
HRESULT CGVXFile::ReadPicture(uint64_t time, uint8_t* out, size_t outSize) {
    if (LT_FAILED(RereadHeader()) || time > m_head.totalDuration) return E_FAIL;
    const uint64_t target = time + m_runningTime;
    if (LT_FAILED(Seek(target, kHeadSize))) return E_FAIL;
    const HRESULT hr = ReadPictureByTime(target, out, outSize, nullptr);
    if (LT_SUCCEEDED(hr)) m_runningTime += time;
    return hr;
}

// Like ReadPicture by time, but it tries the pack in memory first and doesn't read the head again.
// A failed call leaves the position, so the same step can be tried once more.
HRESULT CGVXFile::ReadNextPicture(uint64_t step, uint8_t* out, size_t outSize) {
    if (!m_file.isOpen() || std::memcmp(m_head.signature, kSignature, 16) != 0) return E_FAIL;
    const uint64_t target = m_runningTime + step;
    const bool current = m_packOffset >= 0 && Holds(m_packHead.startTime, m_packHead.duration, target);
    if (!current) {
        // Completing a split JPEG makes the following pack current, so a small step may still fall
        // in the frame before it. The target then lies ahead of this pack's start, and the search
        // begins again at the first pack.
        const bool after = m_packOffset >= 0 && target >= m_packHead.startTime;
        if (LT_FAILED(Seek(target, after ? m_packOffset + int64_t(m_packSize) : int64_t(kHeadSize))))
            return E_FAIL;
    }
    const HRESULT hr = ReadPictureByTime(target, out, outSize, nullptr);
    if (LT_SUCCEEDED(hr)) m_runningTime += step;
    return hr;
}

// Frees the buffers but keeps path, head and positions; OpenForRead sets the positions back.
HRESULT CGVXFile::FinishRead() {
    m_file.close();
    m_packOffset = -1;
    m_pack.clear();
    m_pack.shrink_to_fit();
    m_decoded.clear();
    m_decoded.shrink_to_fit();
    return S_OK;
}

// ---- the file as such --------------------------------------------------------------

HRESULT CGVXFile::Create() {
    m_file.close();
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) ? S_OK : E_FAIL;
}

// Qt creates a missing file in this mode. The head is not read here.
HRESULT CGVXFile::OpenForReadAndWrite() {
    m_file.close();
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadWrite)) return E_FAIL;
    m_fileLength = m_file.size();
    return S_OK;
}

void CGVXFile::Close() {
    m_file.close();
}

HRESULT CGVXFile::WriteHead(const SGVXHead& head) {
    if (!m_file.isOpen() || !(m_file.openMode() & QIODevice::WriteOnly)) return E_FAIL;
    uint8_t bytes[kHeadSize];
    PutHead(bytes, head);
    if (!m_file.seek(0) ||
        m_file.write(reinterpret_cast<const char*>(bytes), kHeadSize) != qint64(kHeadSize) || !m_file.flush())
        return E_FAIL;
    // Writing the head into a shorter file makes it longer; an existing longer length stays.
    m_fileLength = std::max<int64_t>(m_fileLength, kHeadSize);
    return S_OK;
}

// m_head is replaced even when the signature doesn't match. The frame and pack sizes are left
// alone; TakeHeaderSize sets those.
HRESULT CGVXFile::ReadHeader() {
    if (!m_file.isOpen() || !(m_file.openMode() & QIODevice::ReadOnly)) return E_FAIL;
    uint8_t bytes[kHeadSize];
    if (!m_file.seek(0) || m_file.read(reinterpret_cast<char*>(bytes), kHeadSize) != qint64(kHeadSize))
        return E_FAIL;
    m_head = GetHead(bytes);
    return std::memcmp(m_head.signature, kSignature, 16) == 0 ? S_OK : E_FAIL;
}
