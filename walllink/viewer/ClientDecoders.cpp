// The framebuffer update and the encodings but Tight: everything is read in
// full, then drawn into the local copy clipped to it, so a rectangle past the
// edge keeps the stream in step and writes nothing outside the copy.
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "ClientConnection.h"
#include "SessionFrame.h"
#include "ViewerLog.h"
#include "VncExceptions.h"
#include "walllink/WallLinkText.h"

namespace walllink {

namespace {

constexpr uint64_t kMaxCursorPixels = uint64_t(4096) * 4096;

uint16_t U16(const uint8_t* b) {
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t U32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Hextile tiles from the stream or from inflated bytes.
struct StreamSource {
    ClientConnection& c;
    bool Get(uint8_t* out, size_t n) {
        c.ReadFully(n, out);
        return true;
    }
};

struct MemorySource {
    const uint8_t* at;
    size_t left;
    bool Get(uint8_t* out, size_t n) {
        if (n > left) return false;
        std::memcpy(out, at, n);
        at += n;
        left -= n;
        return true;
    }
};

}  // namespace

bool ClientConnection::PixelWidthSupported() const {
    return m_bytesPerPixel == 1 || m_bytesPerPixel == 2 || m_bytesPerPixel == 4;
}

uint32_t ClientConnection::PixelAt(const uint8_t* b) const {
    // The client format is always little-endian.
    switch (m_bytesPerPixel) {
        case 1:
            return b[0];
        case 2:
            return uint32_t(b[0]) | uint32_t(b[1]) << 8;
        default:
            return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
}

void ClientConnection::FillLocked(int x, int y, int w, int h, uint32_t colour) {
    const QRect r = QRect(x, y, w, h) & m_bitmap.rect();
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::fill_n(reinterpret_cast<uint32_t*>(m_bitmap.scanLine(row)) + r.left(), r.width(), colour);
}

void ClientConnection::SetPixelsLocked(int x, int y, int w, int h, const uint8_t* data) {
    const QRect r = QRect(x, y, w, h) & m_bitmap.rect();
    const size_t stride = size_t(w) * size_t(m_bytesPerPixel);
    for (int row = r.top(); row <= r.bottom(); ++row) {
        const uint8_t* src = data + size_t(row - y) * stride + size_t(r.left() - x) * size_t(m_bytesPerPixel);
        uint32_t* dst = reinterpret_cast<uint32_t*>(m_bitmap.scanLine(row)) + r.left();
        for (int i = 0; i < r.width(); ++i, src += m_bytesPerPixel) dst[i] = PixelToColour(PixelAt(src));
    }
}

void ClientConnection::SetColoursLocked(int x, int y, int w, int h, const uint32_t* colours) {
    const QRect r = QRect(x, y, w, h) & m_bitmap.rect();
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::memcpy(reinterpret_cast<uint32_t*>(m_bitmap.scanLine(row)) + r.left(),
                    colours + size_t(row - y) * size_t(w) + size_t(r.left() - x), size_t(r.width()) * 4);
}

void ClientConnection::InvalidateFramebufferRect(const QRect& r) {
    std::lock_guard<std::mutex> hold(m_dirtyLock);
    m_dirty |= r;
}

void ClientConnection::CreateLocalBitmap() {
    {
        std::lock_guard<std::mutex> hold(m_bitmapLock);
        const bool older = !m_bitmap.isNull();
        m_bitmap = QImage(m_fbWidth, m_fbHeight, QImage::Format_RGB32);
        if (m_bitmap.isNull())
            throw WarningException(LanguageText("WallLink_Error_creating_local_image_of_screen"));
        m_bitmap.fill(QColor(0xCC, 0xCC, 0xCC));
        if (!older) {
            QPainter p(&m_bitmap);
            p.setPen(QColor(0x00, 0x00, 0x40));
            p.drawText(m_bitmap.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                       LanguageText("WallLink_Please_wait_-_initial_screen_loading"));
        }
    }
    InvalidateFramebufferRect(QRect(0, 0, m_fbWidth, m_fbHeight));
}

void ClientConnection::ReadFramebufferUpdate() {
    uint8_t head[4];
    ReadFully(4, head);
    const uint16_t count = U16(head + 2);
    if (count == 0) return;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t b[12];
        ReadFully(12, b);
        const int x = U16(b), y = U16(b + 2), w = U16(b + 4), h = U16(b + 6);
        const int32_t encoding = int32_t(U32(b + 8));
        switch (encoding) {
            case -240:
            case -239:
                ReadCursorShape(x, y, w, h, encoding);
                continue;
            case -232:
                CursorMove(std::min(x, m_fbWidth - 1), std::min(y, m_fbHeight - 1));
                continue;
            case -224:
                VncLog().Print(10, "Assure Recieve last pack!\n");
                ++m_updatesDone;
                PostUpdateDone();
                return;
            case -223:
                m_fbWidth = uint16_t(w);
                m_fbHeight = uint16_t(h);
                CreateLocalBitmap();
                // The window is the window thread's: it reads the new size
                // through the copy's lock.
                QMetaObject::invokeMethod(
                    m_frame.data(),
                    [this] {
                        m_frame->FitFrameWindow(false);
                        if (options.fullScreen) m_frame->ApplyFullScreen(true);
                    },
                    Qt::QueuedConnection);
                ++m_updatesDone;
                PostUpdateDone();
                return;
            default:
                break;
        }
        // Decoders by encoding number; 3 has none.
        using Decoder = void (ClientConnection::*)(int, int, int, int);
        static constexpr Decoder kDecoders[] = {
            &ClientConnection::DecodeRaw,    &ClientConnection::DecodeCopyRect,
            &ClientConnection::DecodeRRE,    nullptr,
            &ClientConnection::DecodeCoRRE,  &ClientConnection::DecodeHextile,
            &ClientConnection::DecodeZlib,   &ClientConnection::DecodeTight,
            &ClientConnection::DecodeZlibHex};
        if (encoding < 0 || encoding >= int(std::size(kDecoders)) || !kDecoders[encoding]) {
            VncLog().Print(0, "Unknown encoding %d - not supported!\n", encoding);
            continue;
        }
        const QRect r(x, y, w, h);
        CursorHideForRect(r);
        (this->*kDecoders[encoding])(x, y, w, h);
        InvalidateFramebufferRect(r);
        CursorShowAfterRect();
        ++m_rects[size_t(encoding)];
    }
    ++m_updatesDone;
    PostUpdateDone();
}

void ClientConnection::DecodeRaw(int x, int y, int w, int h) {
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(m_bytesPerPixel);
    EnsureReadBuffer(bytes);
    ReadFully(bytes, m_readBuf.get());
    if (!PixelWidthSupported()) {
        VncLog().Print(0, "Invalid number of bits per pixel: %d\n", m_format.bitsPerPixel);
        return;
    }
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    SetPixelsLocked(x, y, w, h, m_readBuf.get());
}

void ClientConnection::DecodeCopyRect(int x, int y, int w, int h) {
    uint8_t b[4];
    ReadFully(4, b);
    const int sx = U16(b), sy = U16(b + 2);
    CursorHideForRect(QRect(sx, sy, w, h));
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    const QPoint shift(x - sx, y - sy);
    // Only source pixels inside the copy move, and only to places inside it.
    const QRect dst = (QRect(sx, sy, w, h) & m_bitmap.rect()).translated(shift) & m_bitmap.rect();
    if (dst.isEmpty()) {
        VncLog().Print(0, "Error in blit in ClientConnection::CopyRect\n");
        return;
    }
    const QImage src = m_bitmap.copy(dst.translated(-shift));
    for (int row = 0; row < dst.height(); ++row)
        std::memcpy(reinterpret_cast<uint32_t*>(m_bitmap.scanLine(dst.top() + row)) + dst.left(),
                    src.constScanLine(row), size_t(dst.width()) * 4);
}

void ClientConnection::DecodeRRE(int x, int y, int w, int h) {
    DecodeRectangles(x, y, w, h, 2);
}

void ClientConnection::DecodeCoRRE(int x, int y, int w, int h) {
    DecodeRectangles(x, y, w, h, 1);
}

// RRE's subrectangles carry 16-bit places and sizes, CoRRE's single bytes.
void ClientConnection::DecodeRectangles(int x, int y, int w, int h, int field) {
    const int bpp = m_bytesPerPixel;
    // Room for the widest pixel a format can announce (255 bits): a width
    // that is not drawn is still read whole.
    uint8_t head[4 + 32];
    ReadFully(4 + uint64_t(bpp), head);
    const uint32_t count = U32(head);
    const uint64_t each = uint64_t(bpp) + 4 * uint64_t(field);
    const uint64_t bytes = uint64_t(count) * each;
    EnsureReadBuffer(bytes);
    ReadFully(bytes, m_readBuf.get());
    if (!PixelWidthSupported()) return;
    const auto get = [field](const uint8_t* g, int i) {
        return field == 2 ? int(U16(g + 2 * i)) : int(g[i]);
    };
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    FillLocked(x, y, w, h, PixelToColour(PixelAt(head + 4)));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* s = m_readBuf.get() + uint64_t(i) * each;
        const uint8_t* g = s + bpp;
        FillLocked(x + get(g, 0), y + get(g, 1), get(g, 2), get(g, 3), PixelToColour(PixelAt(s)));
    }
}

// One tile that is not raw: its bytes are all taken first, then drawn.
template <class Source>
bool ClientConnection::HextileTile(Source& src, uint8_t sub, int tx, int ty, int tw, int th, uint32_t& bg,
                                   uint32_t& fg) {
    const int bpp = m_bytesPerPixel;
    uint8_t px[4];
    if (sub & 2) {
        if (!src.Get(px, size_t(bpp))) return false;
        bg = PixelToColour(PixelAt(px));
    }
    if (sub & 4) {
        if (!src.Get(px, size_t(bpp))) return false;
        fg = PixelToColour(PixelAt(px));
    }
    uint8_t count = 0;
    if ((sub & 8) && !src.Get(&count, 1)) return false;
    const size_t each = (sub & 16) ? size_t(bpp) + 2 : 2;
    uint8_t rects[255 * 6];
    if (count && !src.Get(rects, count * each)) return false;
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    FillLocked(tx, ty, tw, th, bg);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = rects + i * each;
        uint32_t colour = fg;
        if (sub & 16) {
            colour = PixelToColour(PixelAt(s));
            s += bpp;
        }
        FillLocked(tx + (s[0] >> 4), ty + (s[0] & 15), (s[1] >> 4) + 1, (s[1] & 15) + 1, colour);
    }
    return true;
}

void ClientConnection::DecodeHextile(int x, int y, int w, int h) {
    if (!PixelWidthSupported()) return;
    const int bpp = m_bytesPerPixel;
    EnsureReadBuffer(uint64_t(16 * 16) * uint64_t(bpp) * 2);
    uint32_t bg = 0, fg = 0;
    StreamSource stream{*this};
    for (int ty = y; ty < y + h; ty += 16) {
        const int th = std::min(16, y + h - ty);
        for (int tx = x; tx < x + w; tx += 16) {
            const int tw = std::min(16, x + w - tx);
            const uint8_t sub = ReadU8();
            if (sub & 1) {
                ReadFully(uint64_t(tw * th * bpp), m_readBuf.get());
                std::lock_guard<std::mutex> hold(m_bitmapLock);
                SetPixelsLocked(tx, ty, tw, th, m_readBuf.get());
            } else {
                HextileTile(stream, sub, tx, ty, tw, th, bg, fg);
            }
        }
    }
}

bool ClientConnection::InflateInto(z_stream& z, bool& ready, const uint8_t* in, uint32_t inLen, uint8_t* out,
                                   uint32_t room, uint32_t& produced) {
    produced = 0;
    if (!ready) {
        z = z_stream{};
        const int err = inflateInit(&z);
        if (err != Z_OK) {
            VncLog().Print(0, "zlib inflateInit error: %d\n", err);
            return false;
        }
        ready = true;
    }
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = inLen;
    z.next_out = out;
    z.avail_out = room;
    const int err = inflate(&z, Z_SYNC_FLUSH);
    if (err < 0) {
        VncLog().Print(0, "zlib inflate error: %d\n", err);
        return false;
    }
    produced = room - z.avail_out;
    return true;
}

void ClientConnection::DecodeZlib(int x, int y, int w, int h) {
    const uint32_t length = ReadU32();
    EnsureReadBuffer(length);
    ReadFully(length, m_readBuf.get());
    const uint64_t rowBytes = uint64_t(w) * uint64_t(m_bytesPerPixel);
    const uint64_t bytes = rowBytes * uint64_t(h);
    EnsureInflateBuffer(bytes);
    uint32_t produced = 0;
    if (!InflateInto(m_zlib, m_zlibReady, m_readBuf.get(), length, m_inflateBuf.get(), uint32_t(bytes),
                     produced))
        return;
    if (!PixelWidthSupported()) {
        VncLog().Print(0, "Invalid number of bits per pixel: %d\n", m_format.bitsPerPixel);
        return;
    }
    const int rows = rowBytes ? int(produced / rowBytes) : 0;
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    SetPixelsLocked(x, y, w, std::min(rows, h), m_inflateBuf.get());
}

void ClientConnection::DecodeZlibHex(int x, int y, int w, int h) {
    if (!PixelWidthSupported()) return;
    const int bpp = m_bytesPerPixel;
    // Room past the tile's pixels: 2, 4 or 8 bytes for raw tiles, 22, 24 or
    // 28 for encoded ones.
    const uint32_t rawExtra = uint32_t(bpp * 2), encodedExtra = uint32_t(20 + bpp * 2);
    const uint64_t preset = uint64_t(256 * bpp) + encodedExtra;
    EnsureReadBuffer(preset);
    EnsureInflateBuffer(preset);
    uint32_t bg = 0, fg = 0;
    StreamSource stream{*this};
    for (int ty = y; ty < y + h; ty += 16) {
        const int th = std::min(16, y + h - ty);
        for (int tx = x; tx < x + w; tx += 16) {
            const int tw = std::min(16, x + w - tx);
            const uint32_t pixels = uint32_t(tw * th * bpp);
            const uint8_t sub = ReadU8();
            if (sub & 1) {
                ReadFully(pixels, m_readBuf.get());
                std::lock_guard<std::mutex> hold(m_bitmapLock);
                SetPixelsLocked(tx, ty, tw, th, m_readBuf.get());
            } else if (sub & (32 | 64)) {
                const bool raw = sub & 32;
                const uint16_t length = ReadU16();
                EnsureReadBuffer(length);
                ReadFully(length, m_readBuf.get());
                const uint32_t room = pixels + (raw ? rawExtra : encodedExtra);
                EnsureInflateBuffer(room);
                uint32_t produced = 0;
                if (!InflateInto(raw ? m_zlibHexRaw : m_zlibHexEncoded,
                                 raw ? m_zlibHexRawReady : m_zlibHexEncodedReady, m_readBuf.get(), length,
                                 m_inflateBuf.get(), room, produced))
                    continue;
                if (raw) {
                    if (produced < pixels) continue;
                    std::lock_guard<std::mutex> hold(m_bitmapLock);
                    SetPixelsLocked(tx, ty, tw, th, m_inflateBuf.get());
                } else {
                    MemorySource mem{m_inflateBuf.get(), produced};
                    if (!HextileTile(mem, sub, tx, ty, tw, th, bg, fg))
                        VncLog().Print(0, "ZlibHex: short encoded tile\n");
                }
            } else {
                HextileTile(stream, sub, tx, ty, tw, th, bg, fg);
            }
        }
    }
}

// The cursor the server sends as a shape, drawn into the local copy.

QRect ClientConnection::CursorArea() const {
    return QRect(m_cursor.x - m_cursor.hotX, m_cursor.y - m_cursor.hotY, m_cursor.width, m_cursor.height) &
           QRect(0, 0, m_fbWidth, m_fbHeight);
}

void ClientConnection::CursorSaveUnder() {
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    m_cursor.underArea = CursorArea() & m_bitmap.rect();
    m_cursor.under = m_bitmap.copy(m_cursor.underArea);
    if (!m_cursor.underArea.isEmpty() && m_cursor.under.isNull())
        VncLog().Print(0, "Error saving screen under cursor\n");
}

void ClientConnection::CursorRestoreUnder() {
    {
        std::lock_guard<std::mutex> hold(m_bitmapLock);
        const QRect a = m_cursor.underArea & m_bitmap.rect();
        if (a != m_cursor.underArea || m_cursor.under.size() != a.size()) {
            if (!a.isEmpty()) VncLog().Print(0, "Error restoring screen under cursor\n");
            return;
        }
        for (int row = 0; row < a.height(); ++row)
            std::memcpy(reinterpret_cast<uint32_t*>(m_bitmap.scanLine(a.top() + row)) + a.left(),
                        m_cursor.under.constScanLine(row), size_t(a.width()) * 4);
    }
    InvalidateFramebufferRect(m_cursor.underArea);
}

void ClientConnection::CursorDraw() {
    const QRect area = CursorArea();
    {
        std::lock_guard<std::mutex> hold(m_bitmapLock);
        const int left = m_cursor.x - m_cursor.hotX, top = m_cursor.y - m_cursor.hotY;
        const QRect a = area & m_bitmap.rect();
        for (int row = a.top(); row <= a.bottom(); ++row) {
            uint32_t* line = reinterpret_cast<uint32_t*>(m_bitmap.scanLine(row));
            const size_t base = size_t(row - top) * size_t(m_cursor.width);
            for (int col = a.left(); col <= a.right(); ++col)
                if (m_cursor.mask[base + size_t(col - left)])
                    line[col] = m_cursor.colours[base + size_t(col - left)];
        }
    }
    InvalidateFramebufferRect(area);
}

void ClientConnection::ReadCursorShape(int hotX, int hotY, int w, int h, int32_t encoding) {
    VncLog().Print(6, "Receiving cursor shape update, cursor %dx%d\n", w, h);
    const uint64_t maskRow = (uint64_t(w) + 7) / 8, maskBytes = maskRow * uint64_t(h);
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    const bool xStyle = encoding == -240;
    const uint64_t shapeBytes = xStyle ? 6 + 2 * maskBytes : pixels * uint64_t(m_bytesPerPixel) + maskBytes;
    CursorFree();
    if (w == 0 || h == 0) return;
    EnsureReadBuffer(shapeBytes);
    ReadFully(shapeBytes, m_readBuf.get());
    if (options.noRemoteCursor || pixels > kMaxCursorPixels || (!xStyle && !PixelWidthSupported())) return;

    const uint8_t* data = m_readBuf.get();
    std::vector<uint32_t> colours(pixels);
    std::vector<uint8_t> mask(pixels);
    const uint8_t* maskBits;
    if (xStyle) {
        const uint32_t fore = 0xFF000000u | uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
        const uint32_t back = 0xFF000000u | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 8 | data[5];
        const uint8_t* bits = data + 6;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const bool on = bits[uint64_t(row) * maskRow + uint64_t(col / 8)] & (0x80 >> (col % 8));
                colours[uint64_t(row) * uint64_t(w) + uint64_t(col)] = on ? fore : back;
            }
        maskBits = bits + maskBytes;
    } else {
        for (uint64_t i = 0; i < pixels; ++i)
            colours[i] = PixelToColour(PixelAt(data + i * uint64_t(m_bytesPerPixel)));
        maskBits = data + pixels * uint64_t(m_bytesPerPixel);
    }
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            mask[uint64_t(row) * uint64_t(w) + uint64_t(col)] =
                (maskBits[uint64_t(row) * maskRow + uint64_t(col / 8)] & (0x80 >> (col % 8))) ? 1 : 0;

    std::lock_guard<std::mutex> hold(m_cursorLock);
    m_cursor.width = w;
    m_cursor.height = h;
    m_cursor.hotX = std::min(hotX, w - 1);
    m_cursor.hotY = std::min(hotY, h - 1);
    m_cursor.colours = std::move(colours);
    m_cursor.mask = std::move(mask);
    CursorSaveUnder();
    CursorDraw();
    m_cursor.set = true;
    m_cursor.hidden = false;
    m_cursor.lockActive = false;
}

void ClientConnection::CursorHideForRect(const QRect& r) {
    std::lock_guard<std::mutex> hold(m_cursorLock);
    m_cursor.locked = m_cursor.lockActive ? (m_cursor.locked | r) : r;
    m_cursor.lockActive = true;
    if (m_cursor.set && !m_cursor.hidden && CursorArea().intersects(m_cursor.locked)) {
        CursorRestoreUnder();
        m_cursor.hidden = true;
    }
}

void ClientConnection::CursorShowAfterRect() {
    std::lock_guard<std::mutex> hold(m_cursorLock);
    if (m_cursor.set && m_cursor.hidden) {
        CursorSaveUnder();
        CursorDraw();
        m_cursor.hidden = false;
    }
    m_cursor.lockActive = false;
}

void ClientConnection::CursorMove(int x, int y) {
    std::lock_guard<std::mutex> hold(m_cursorLock);
    if (m_cursor.set && !m_cursor.hidden) {
        CursorRestoreUnder();
        m_cursor.hidden = true;
    }
    m_cursor.x = std::max(x, 0);
    m_cursor.y = std::max(y, 0);
    if (m_cursor.set && (!m_cursor.lockActive || !CursorArea().intersects(m_cursor.locked))) {
        CursorSaveUnder();
        CursorDraw();
        m_cursor.hidden = false;
    }
}

void ClientConnection::CursorFree() {
    std::lock_guard<std::mutex> hold(m_cursorLock);
    if (!m_cursor.set) return;
    if (!m_cursor.hidden) CursorRestoreUnder();
    m_cursor.colours.clear();
    m_cursor.mask.clear();
    m_cursor.under = QImage();
    m_cursor.set = false;
    m_cursor.hidden = true;
}

}  // namespace walllink
