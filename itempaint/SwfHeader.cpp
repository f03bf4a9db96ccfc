/*
 * Reads the frame rectangle, rate, frame count and background colour of a Flash file and derives
 * its playing time. ReadSwfHeader loads the file and hands the bytes to ParseSwfHeader, which
 * checks the signature and inflates a compressed body; ParseBody then walks the bits and tags. The
 * size limit, shared by all callers through an atomic, bounds both the file and the inflated
 * buffer.
 */
#include "SwfHeader.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "DrawLock.h"
#include "itempaint/ItemPaint.h"

namespace {

constexpr uint32_t kDefaultLimit = 256u << 20;
std::atomic<uint32_t> g_limit{kDefaultLimit};

// Most significant bit first, never past the end.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, size_t bit)
        : m_data(data), m_bits(uint64_t(size) * 8), m_at(bit) {}
    bool Unsigned(int n, uint32_t* out) {
        // Compared with the bits left, so a read that would pass the end fails without moving the
        // position.
        if (uint64_t(n) > m_bits - std::min<uint64_t>(m_at, m_bits)) return false;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++m_at) v = v << 1 | ((m_data[m_at >> 3] >> (7 - (m_at & 7))) & 1u);
        *out = v;
        return true;
    }
    bool Signed(int n, int32_t* out) {
        uint32_t v = 0;
        if (!Unsigned(n, &v)) return false;
        // Copies the sign bit upwards: five bits 11111 become -1, 01111 stay 15. A width of 0
        // gives 0.
        if (n > 0 && n < 32 && (v >> (n - 1)) & 1u) v |= ~0u << n;
        *out = int32_t(v);
        return true;
    }
    // Rounds up to a whole byte: bit 129 gives byte 17, bit 128 gives byte 16.
    size_t NextByte() const { return size_t((m_at + 7) / 8); }

private:
    const uint8_t* m_data;
    uint64_t m_bits;
    uint64_t m_at;
};

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

HRESULT ParseBody(const uint8_t* data, size_t size, SSwfHeader* h) {
    // Bit 64 is byte 8, just behind the signature, version and length.
    BitReader bits(data, size, 64);
    uint32_t n = 0;
    if (!bits.Unsigned(5, &n)) return E_FAIL;
    int32_t* fields[] = {&h->xmin, &h->xmax, &h->ymin, &h->ymax};
    for (int32_t* f : fields)
        if (!bits.Signed(int(n), f)) return E_FAIL;
    size_t at = bits.NextByte();
    // The size is tested first, as size - 4 would wrap around for a smaller one.
    if (size < 4 || at > size - 4) return E_FAIL;
    h->frameRate = U16(data + at);
    h->frameCount = U16(data + at + 2);
    at += 4;
    while (at < size) {
        if (size - at < 2) return E_FAIL;
        const uint16_t code = U16(data + at);
        at += 2;
        // The low six bits hold the length and the upper ten the tag code: 0x0243 is tag 9 with 3
        // bytes. A length of 0x3F means that a 32-bit length follows.
        uint64_t length = code & 0x3Fu;
        if (length == 0x3F) {
            if (size - at < 4) return E_FAIL;
            length = U32(data + at);
            at += 4;
        }
        // Keeps the position within the data, so the subtractions from size in this loop cannot
        // wrap.
        if (length > size - at) return E_FAIL;
        if ((code >> 6) == 9) {
            if (length < 3) return E_FAIL;
            h->red = data[at];
            h->green = data[at + 1];
            h->blue = data[at + 2];
            return S_OK;
        }
        at += size_t(length);
    }
    return E_FAIL;
}

}  // namespace

void SetSwfSizeLimit(uint32_t bytes) {
    g_limit.store(bytes ? bytes : kDefaultLimit);
}

uint32_t GetSwfSizeLimit() {
    return g_limit.load();
}

HRESULT ParseSwfHeader(const uint8_t* data, size_t size, SSwfHeader* header) {
    if (!header || (!data && size)) return lt::E_PARAM;
    if (size < 8) return E_UNEXPECTED;
    SSwfHeader& h = *header;
    // The header is filled before the signature is checked, so a rejected file still leaves these
    // fields set.
    std::memcpy(h.signature, data, 3);
    h.version = data[3];
    h.fileLength = U32(data + 4);
    if (data[1] != 'W' || data[2] != 'S' || (data[0] != 'F' && data[0] != 'C')) return E_UNEXPECTED;
    if (data[0] == 'F') return ParseBody(data, size, header);
    // The stated length sizes the buffer: bounded before anything is made.
    if (h.fileLength < 8 || h.fileLength > g_limit.load()) return E_UNEXPECTED;
    std::vector<uint8_t> inflated;
    try {
        inflated.resize(h.fileLength);
    } catch (const std::bad_alloc&) {
        return E_UNEXPECTED;
    }
    uLongf capacity = uLongf(h.fileLength - 8);
    // zlib takes the room in capacity and returns the bytes written. A body larger than the stated
    // length fails, and a shorter one is parsed only up to what was written.
    if (uncompress(inflated.data() + 8, &capacity, data + 8, uLong(size - 8)) != Z_OK) return E_UNEXPECTED;
    // Puts the first eight bytes back in front, so ParseBody finds the same offsets as in an
    // uncompressed file.
    std::memcpy(inflated.data(), data, 8);
    return ParseBody(inflated.data(), size_t(capacity) + 8, header);
}

HRESULT ReadSwfHeader(const QString& path, SSwfHeader* header) {
    if (!header) return lt::E_PARAM;
    if (!MediaPlayersEnabled()) return E_FAIL;
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return E_UNEXPECTED;
    if (uint64_t(file.size()) > g_limit.load()) return E_UNEXPECTED;
    const QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError) return E_UNEXPECTED;
    return ParseSwfHeader(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size()), header);
}

HRESULT GetFlashTime(const QString& path, int32_t* ms) {
    SSwfHeader h;
    const HRESULT hr = ReadSwfHeader(path, &h);
    if (hr != S_OK) return hr;
    // Guards the division below; the smallest other rate is 1/256 frame per second.
    if (h.frameRate == 0) return E_FAIL;
    // A rate below 1 frame per second can make a time beyond 32 bits.
    const double t = std::round(double(h.frameCount) * 1000.0 / h.FramesPerSecond());
    // 30 frames at 0x0C00, which is 12 per second, give 2500 ms. A null ms just tests whether the
    // time can be found.
    if (ms) *ms = t >= double(INT32_MAX) ? INT32_MAX : int32_t(t);
    return S_OK;
}
