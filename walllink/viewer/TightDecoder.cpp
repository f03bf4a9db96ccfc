// The Tight encoding: fills, JPEG, and zlib data through the copy, palette
// and gradient filters on four streams the server chooses and resets.
#include <turbojpeg.h>
#include <algorithm>
#include <cstring>

#include "ClientConnection.h"
#include "ViewerLog.h"

namespace walllink {

namespace {

constexpr uint8_t kFilterCopy = 0, kFilterPalette = 1, kFilterGradient = 2;
constexpr uint64_t kTightBuffers = 409600;
// Shorter data comes raw, with neither length nor zlib: 11 bytes are raw, 12 are compressed.
constexpr uint64_t kMinToCompress = 12;

}  // namespace

// With m_true24 a pixel is three bytes, red, green and blue, whatever shifts the session's format
// has.
uint32_t ClientConnection::TightPixel(const uint8_t* b) const {
    return m_true24 ? 0xFF000000u | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]
                    : PixelToColour(PixelAt(b));
}

// Seven bits a byte, lowest first, the top bit telling that another follows; the third byte counts
// with all eight. 0xE8 0x07 gives 104 + 7 * 128 = 1000, and the most is 22 bits, 4194303.
uint32_t ClientConnection::ReadCompactLength() {
    uint8_t b = ReadU8();
    uint32_t length = b & 0x7F;
    if (b & 0x80) {
        b = ReadU8();
        length |= uint32_t(b & 0x7F) << 7;
        if (b & 0x80) length |= uint32_t(ReadU8()) << 14;
    }
    return length;
}

// Reads what the filter needs from the connection and keeps it for TightConvertRows. Returns the
// bits of a filtered pixel, 0 for a refused palette or -1 for an unknown filter; the caller must
// give up on both.
int ClientConnection::TightFilterSetup(uint8_t filter, int w) {
    // Whole bytes, as the rows are converted: a format of 12 bits a pixel
    // still sends 2 bytes of each.
    const int copyBits = m_true24 ? 24 : m_bytesPerPixel * 8;
    switch (filter) {
        case kFilterCopy:
            m_tightFilter = TightFilter::kCopy;
            return copyBits;
        case kFilterGradient:
            m_tightFilter = TightFilter::kGradient;
            // The row above the first counts as zero, with three samples a pixel.
            m_gradientRow.assign(size_t(w) * 3, 0);
            return copyBits;
        case kFilterPalette: {
            m_tightFilter = TightFilter::kPalette;
            const int n = ReadU8();
            // The byte is the size less one, so 0 would mean a single colour and is refused; 255
            // means 256 colours.
            if (n == 0) return 0;
            m_paletteSize = n + 1;
            const size_t each = m_true24 ? 3 : size_t(m_bytesPerPixel);
            uint8_t colours[256 * 4];
            ReadFully(size_t(m_paletteSize) * each, colours);
            for (int i = 0; i < m_paletteSize; ++i)
                m_palette[size_t(i)] = TightPixel(colours + size_t(i) * each);
            // Two colours need one bit a pixel; larger palettes take a whole byte.
            return m_paletteSize == 2 ? 1 : 8;
        }
        default:
            VncLog().Print(0, "Tight encoding: unknown filter code received.\n");
            return -1;
    }
}

// Relies on the state TightFilterSetup left. Gradient rows must be passed from top to bottom,
// because m_gradientRow carries the last row over into the next call.
void ClientConnection::TightConvertRows(const uint8_t* src, int rows, int w, uint32_t* out) {
    const size_t width = size_t(w);
    switch (m_tightFilter) {
        case TightFilter::kCopy: {
            const size_t each = m_true24 ? 3 : size_t(m_bytesPerPixel);
            for (size_t i = 0; i < size_t(rows) * width; ++i) out[i] = TightPixel(src + i * each);
            return;
        }
        case TightFilter::kPalette:
            if (m_paletteSize == 2) {
                // Each row starts on a new byte, its leftmost pixel in the highest bit: a width of
                // 10 takes 2 bytes, and pixel 9 is bit 6 of the second.
                const size_t rowBytes = (width + 7) / 8;
                for (int r = 0; r < rows; ++r, src += rowBytes, out += width)
                    for (size_t x = 0; x < width; ++x) out[x] = m_palette[(src[x / 8] >> (7 - x % 8)) & 1];
            } else {
                // An index past the palette draws its first colour.
                for (size_t i = 0; i < size_t(rows) * width; ++i)
                    out[i] = m_palette[src[i] < m_paletteSize ? src[i] : 0];
            }
            return;
        case TightFilter::kGradient:
            break;
    }
    const int max[3] = {m_true24 ? 255 : m_format.redMax, m_true24 ? 255 : m_format.greenMax,
                        m_true24 ? 255 : m_format.blueMax};
    const int shift[3] = {m_format.redShift, m_format.greenShift, m_format.blueShift};
    const size_t each = m_true24 ? 3 : size_t(m_bytesPerPixel);
    // The current row is kept apart because aboveLeft still needs the old values of the row above.
    std::vector<uint16_t> row(width * 3);
    for (int r = 0; r < rows; ++r, src += width * each, out += width) {
        for (size_t x = 0; x < width; ++x) {
            uint32_t received[3];
            if (m_true24) {
                for (int c = 0; c < 3; ++c) received[c] = src[x * 3 + size_t(c)];
            } else {
                const uint32_t p = PixelAt(src + x * each);
                for (int c = 0; c < 3; ++c) received[c] = Shifted(p, shift[c]) & uint32_t(max[c]);
            }
            uint32_t value[3];
            for (int c = 0; c < 3; ++c) {
                const int left = x ? row[(x - 1) * 3 + size_t(c)] : 0;
                const int above = m_gradientRow[x * 3 + size_t(c)];
                const int aboveLeft = x ? m_gradientRow[(x - 1) * 3 + size_t(c)] : 0;
                // Left 200, above 100 and above-left 50 predict 250; with left 250 the sum of 300
                // is cut to 255.
                const int predicted = std::clamp(left + above - aboveLeft, 0, max[c]);
                // The sum wraps round instead of being cut: predicted 250 and received 10 give 260
                // & 255 = 4.
                value[c] = (uint32_t(predicted) + received[c]) & uint32_t(max[c]);
                row[x * 3 + size_t(c)] = uint16_t(value[c]);
            }
            out[x] = m_true24 ? 0xFF000000u | value[0] << 16 | value[1] << 8 | value[2]
                              : PixelToColour(Unshifted(value[0], shift[0]) | Unshifted(value[1], shift[1]) |
                                              Unshifted(value[2], shift[2]));
        }
        // The finished row becomes the row above; the old one is overwritten in the next round.
        m_gradientRow.swap(row);
    }
}

// The control byte's low four bits reset streams, its high four choose a fill (8), JPEG (9) or
// filtered data (0 to 7). m_bitmapLock is taken only to draw, not while reading from the server or
// inflating.
void ClientConnection::DecodeTight(int x, int y, int w, int h) {
    if (!PixelWidthSupported()) {
        VncLog().Print(0, "Invalid number of bits per pixel: %d\n", m_format.bitsPerPixel);
        return;
    }
    const uint8_t control = ReadU8();
    for (size_t i = 0; i < 4; ++i) {
        // Resets come first and apply to fills and JPEG too. A stream ended here is set up again
        // at its next use.
        if (!((control >> i) & 1) || !m_tightActive[i]) continue;
        m_tightActive[i] = false;
        const int err = inflateEnd(&m_tightStreams[i]);
        if (err != Z_OK) {
            if (m_tightStreams[i].msg)
                VncLog().Print(0, "zlib inflateEnd() error: %s\n", m_tightStreams[i].msg);
            else
                VncLog().Print(0, "zlib inflateEnd() error: %d\n", err);
            return;
        }
    }
    const int type = control >> 4;
    if (type == 8) {
        uint8_t px[4];
        ReadFully(m_true24 ? 3 : uint64_t(m_bytesPerPixel), px);
        std::lock_guard<std::mutex> hold(m_bitmapLock);
        FillLocked(x, y, w, h, TightPixel(px));
        return;
    }
    if (type == 9) {
        DecodeTightJpeg(x, y, w, h);
        return;
    }
    if (type > 9) {
        VncLog().Print(0, "Tight encoding: bad subencoding value received.\n");
        return;
    }

    // Bit 6 tells that a filter byte follows; without it the data is plain pixels.
    const uint8_t filter = (control & 0x40) ? ReadU8() : kFilterCopy;
    const int bits = TightFilterSetup(filter, w);
    if (bits <= 0) {
        if (bits == 0) VncLog().Print(0, "Tight encoding: error receiving palette.\n");
        return;
    }
    // Rows are rounded up to whole bytes: 10 pixels of 1 bit take 2.
    const uint64_t rowSize = (uint64_t(bits) * uint64_t(w) + 7) / 8;
    if (rowSize * uint64_t(h) < kMinToCompress) {
        uint8_t raw[kMinToCompress];
        ReadFully(rowSize * uint64_t(h), raw);
        // At most 11 bytes of 1-bit pixels make 88 colours, so 96 places are enough.
        uint32_t colours[kMinToCompress * 8];
        TightConvertRows(raw, h, w, colours);
        std::lock_guard<std::mutex> hold(m_bitmapLock);
        SetColoursLocked(x, y, w, h, colours);
        return;
    }

    uint32_t remaining = ReadCompactLength();
    if (remaining == 0) {
        VncLog().Print(0, "Tight encoding: bad data received from server.\n");
        return;
    }
    // Bits 4 and 5 name the stream. Its zlib history runs on from one rectangle to the next, so it
    // is set up once and kept until a reset.
    const size_t n = (control >> 4) & 3;
    z_stream& z = m_tightStreams[n];
    if (!m_tightActive[n]) {
        z = z_stream{};
        const int err = inflateInit(&z);
        if (err != Z_OK) {
            if (z.msg)
                VncLog().Print(0, "zlib inflateInit() error: %s.\n", z.msg);
            else
                VncLog().Print(0, "zlib inflateInit() error: %d.\n", err);
            return;
        }
        m_tightActive[n] = true;
    }

    // The decompressed rows and their colours share one budget by the
    // filtered pixel's share of 32 bits; a row always fits.
    const uint64_t dataSize =
        std::max<uint64_t>((uint64_t(bits) * kTightBuffers / uint64_t(bits + 32)) & ~uint64_t(3), rowSize);
    // At 8 bits a pixel the data gets 8/40 of 409600, which is 81920 bytes. rowSize cannot be 0
    // here, as such data took the raw path above.
    const uint64_t rowsFit = dataSize / rowSize;
    EnsureReadBuffer(dataSize);
    EnsureInflateBuffer(rowsFit * uint64_t(w) * 4);
    uint8_t* data = m_readBuf.get();
    auto* colours = reinterpret_cast<uint32_t*>(m_inflateBuf.get());
    uint64_t pending = 0;
    int rowsDone = 0;
    while (remaining > 0) {
        const uint32_t portion = std::min<uint32_t>(remaining, sizeof m_tightIn);
        ReadFully(portion, m_tightIn);
        remaining -= portion;
        z.next_in = m_tightIn;
        z.avail_in = portion;
        do {
            // Output goes behind the bytes of a row left unfinished by the last round.
            z.next_out = data + pending;
            z.avail_out = uInt(dataSize - pending);
            const int err = inflate(&z, Z_SYNC_FLUSH);
            // No progress was possible, as when the last round used up the input just as the
            // output filled; the next portion goes on from here.
            if (err == Z_BUF_ERROR) break;
            if (err != Z_OK && err != Z_STREAM_END) {
                if (z.msg)
                    VncLog().Print(0, "zlib inflate() error: %s.\n", z.msg);
                else
                    VncLog().Print(0, "zlib inflate() error: %d.\n", err);
                // The rest of the rectangle's data still leaves the stream.
                while (remaining > 0) {
                    const uint32_t skip = std::min<uint32_t>(remaining, sizeof m_tightIn);
                    ReadFully(skip, m_tightIn);
                    remaining -= skip;
                }
                return;
            }
            const uint64_t total = dataSize - z.avail_out;
            const uint64_t rows = total / rowSize;
            // Rows past the rectangle's height are still inflated but not drawn.
            const int drawn = int(std::min<uint64_t>(rows, uint64_t(h - rowsDone)));
            if (drawn > 0) {
                TightConvertRows(data, drawn, w, colours);
                std::lock_guard<std::mutex> hold(m_bitmapLock);
                SetColoursLocked(x, y + rowsDone, w, drawn, colours);
                rowsDone += drawn;
            }
            // With rows of 100 bytes and 250 inflated, two rows are drawn and 50 bytes move to the
            // front.
            pending = total - rows * rowSize;
            std::memmove(data, data + rows * rowSize, size_t(pending));
        } while (z.avail_out == 0);
    }
    // rowsDone cannot pass h, so this means too few rows; those already drawn stay.
    if (rowsDone != h) VncLog().Print(0, "Tight encoding: wrong number of scan lines.\n");
}

// The picture is read whole before it is checked, so a rejected one still leaves the connection at
// the data that follows.
void ClientConnection::DecodeTightJpeg(int x, int y, int w, int h) {
    const uint32_t length = ReadCompactLength();
    if (length == 0) {
        VncLog().Print(0, "Incorrect data received from the server.\n");
        return;
    }
    EnsureReadBuffer(length);
    ReadFully(length, m_readBuf.get());
    if (!m_jpeg) m_jpeg = tjInitDecompress();
    int jw = 0, jh = 0, subsampling = 0, space = 0;
    // The output buffer is sized from w and h, so the picture must have exactly that size. Grey
    // and CMYK pictures are refused.
    if (!m_jpeg ||
        tjDecompressHeader3(m_jpeg, m_readBuf.get(), length, &jw, &jh, &subsampling, &space) != 0 ||
        jw != w || jh != h || space == TJCS_GRAY || space == TJCS_CMYK || space == TJCS_YCCK) {
        VncLog().Print(0, "Tight Encoding: Wrong JPEG data received.\n");
        return;
    }
    // Rows of 3 x width bytes: any width the protocol can send decodes.
    const uint64_t rowBytes = uint64_t(w) * 3;
    EnsureInflateBuffer(rowBytes * uint64_t(h));
    uint8_t* rgb = m_inflateBuf.get();
    // A non-zero result may be a mere warning; only a fatal error drops the picture.
    if (tjDecompress2(m_jpeg, m_readBuf.get(), length, rgb, w, int(rowBytes), h, TJPF_RGB, 0) != 0 &&
        tjGetErrorCode(m_jpeg) == TJERR_FATAL) {
        VncLog().Print(0, "Tight Encoding: Wrong JPEG data received.\n");
        return;
    }
    std::vector<uint32_t> row{};
    row.resize(size_t(w));
    // Held over all rows, so whoever else takes the lock does not find the picture half drawn.
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = rgb + uint64_t(r) * rowBytes;
        for (int i = 0; i < w; ++i, s += 3)
            row[size_t(i)] = 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
        SetColoursLocked(x, y + r, w, 1, row.data());
    }
    ++m_jpegRects;
}

}  // namespace walllink
