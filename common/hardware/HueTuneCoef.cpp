/*
 * Keeps a calibration map of red, green and blue factors, one triple a cell, stored row by row,
 * and moves it between memory, the cards' byte form and several file formats. Allocation ties the
 * map, the 4-byte card buffer and the two dimensions together; a failed allocation leaves an empty
 * map of size 0 by 0. Cell access goes through bounds checks, so regions may hang over the edge.
 * Region rectangles count from 1 with right and bottom exclusive, while cell coordinates count
 * from 0, hence the repeated minus 1. Whole-file loaders fill a separate map first.
 */
#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "CoefText.h"
#include "lt/endian.h"
#include "zk4common/CoefMaps.h"

namespace {

// value x 255 rounded half away from zero, held to a byte: a factor just
// above 1.0 stays white instead of wrapping to black.
inline uint8_t CardByte(float v) {
    // For example 0.5 gives 127.5 and becomes 128, and 1.2 gives 306 and is held at 255.
    const float p = v * 255.0f;
    // The test is written as a negated comparison because NaN fails every ordered comparison and
    // so lands here with zero and the negatives.
    if (!(p > 0.0f)) return 0;  // also NaN
    if (p >= 254.5f) return 255;
    return uint8_t(p + 0.5f);
}

// The 3-byte form: the value truncated toward zero, low 8 bits, unscaled.
inline uint8_t RawByte(float v) {
    // Converting a float outside the int32 range to an integer is undefined in C++, so such
    // values, infinities and NaN are turned away first.
    if (!std::isfinite(v) || v <= -2147483648.0f || v >= 2147483648.0f) return 0;
    // 300.7 becomes 300 and leaves 44, and -1.5 becomes -1 and leaves 255. A factor of 1.0 is
    // written as 1, unlike in CardByte.
    return uint8_t(int32_t(v));
}

// Copies the bits through an integer, which avoids aliasing trouble and fixes the byte order in
// the file whatever the host uses. p needs room for 4 bytes, with no alignment.
void PutFloat(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    lt::WriteLE32(p, u);
}

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals another with the
// same bits.
bool SameBits(const S3FloatCoef& a, const S3FloatCoef& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Swapping with an empty temporary gives the memory back, which clear() would not do. The
// dimensions are left as they are, so the caller has to set them afterwards.
void CHueTuneCoef::ClearBuffer() {
    std::vector<S3FloatCoef>().swap(m_map);
    std::vector<uint8_t>().swap(m_card);
}

// Expects the dimensions to be set already. Existing values are replaced by default ones, a fact
// LoadFromTxtFile relies on to start from a fresh map.
void CHueTuneCoef::AllocateBuffer() {
    const size_t n = size_t(m_width) * m_height;
    // Both buffers are built as locals and swapped in together, so the map and the card bytes
    // can't end up with different cell counts.
    try {
        std::vector<S3FloatCoef> map(n);
        std::vector<uint8_t> card(n * 4, 0xFF);
        m_map.swap(map);
        m_card.swap(card);
    } catch (const std::bad_alloc&) {
        ClearBuffer();
        // Zeroing the size along with the buffers keeps loops over width and height from indexing
        // an empty map. Callers notice the failure by checking the size.
        m_width = m_height = 0;
    }
}

// Drops the old contents even if the size is unchanged. Dimensions are held in 16 bits, so a value
// outside 1 to 65535 gives an empty map instead of a truncated size.
void CHueTuneCoef::ChangeWidthHeight(int width, int height) {
    ClearBuffer();
    if (width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF) {
        m_width = uint16_t(width);
        m_height = uint16_t(height);
        AllocateBuffer();
    } else {
        m_width = m_height = 0;
    }
}

// Null means the cell is outside the map or the map is empty. The pointer goes stale as soon as
// the map is resized, loaded or turned.
S3FloatCoef* CHueTuneCoef::GetParamBuf(int x, int y) {
    if (!Inside(x, y) || m_map.empty()) return nullptr;
    // In a map 4 wide, cell (1, 2) is at index 1 + 2 * 4 = 9. The widening to size_t comes before
    // the multiplication.
    return &m_map[size_t(x) + size_t(y) * m_width];
}

// A cell outside reads as a default-constructed coefficient, so the export methods can run over
// the edge and still fill their whole output.
S3FloatCoef CHueTuneCoef::GetParam(int x, int y) const {
    if (!Inside(x, y) || m_map.empty()) return S3FloatCoef{};
    return m_map[size_t(x) + size_t(y) * m_width];
}

// Writes outside the map are dropped silently; the single-channel setters below behave the same
// way.
void CHueTuneCoef::SetParam(int x, int y, const S3FloatCoef& value) {
    if (S3FloatCoef* p = GetParamBuf(x, y)) *p = value;
}
void CHueTuneCoef::SetRedParam(int x, int y, float v) {
    if (S3FloatCoef* p = GetParamBuf(x, y)) p->red = v;
}
void CHueTuneCoef::SetGreenParam(int x, int y, float v) {
    if (S3FloatCoef* p = GetParamBuf(x, y)) p->green = v;
}
void CHueTuneCoef::SetBuleParam(int x, int y, float v) {
    if (S3FloatCoef* p = GetParamBuf(x, y)) p->blue = v;
}

namespace {
// Shared by the rectangle setters: clips the area to the map and hands each remaining cell to set.
template <class Map, class F>
void FillRect(Map& map, int x, int y, int w, int h, F&& set) {
    // A start left of or above the map cancels the whole fill; the part that would overlap is not
    // filled. This check also makes the pointer dereferenced below non-null.
    if (x < 0 || y < 0 || x >= map.GetWidth() || y >= map.GetHeight()) return;
    // The sum is taken in 64 bits so a huge w can't overflow. In a map 10 wide, x = 8 with w = 5
    // ends at 10 and fills two columns.
    const int x1 = int(std::min<int64_t>(int64_t(x) + w, map.GetWidth()));
    const int y1 = int(std::min<int64_t>(int64_t(y) + h, map.GetHeight()));
    for (int j = y; j < y1; ++j)
        for (int i = x; i < x1; ++i) set(*map.GetParamBuf(i, j));
}
}  // namespace

void CHueTuneCoef::SetParam(int x, int y, int w, int h, const S3FloatCoef& value) {
    FillRect(*this, x, y, w, h, [&](S3FloatCoef& p) { p = value; });
}
void CHueTuneCoef::SetRedParam(int x, int y, int w, int h, float v) {
    FillRect(*this, x, y, w, h, [&](S3FloatCoef& p) { p.red = v; });
}
void CHueTuneCoef::SetGreenParam(int x, int y, int w, int h, float v) {
    FillRect(*this, x, y, w, h, [&](S3FloatCoef& p) { p.green = v; });
}
void CHueTuneCoef::SetBuleParam(int x, int y, int w, int h, float v) {
    FillRect(*this, x, y, w, h, [&](S3FloatCoef& p) { p.blue = v; });
}

// out must hold w * h coefficients, packed by row with no padding. Cells outside the map come back
// with default values.
void CHueTuneCoef::GetAreaParam(int x, int y, int w, int h, S3FloatCoef* out) const {
    if (!out) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out[size_t(i) + size_t(j) * size_t(w)] = GetParam(x + i, y + j);
}

// Cell (x, y) takes the source's cell (x + dx, y + dy), so a positive dx moves the picture left.
// The size stays that of this map, and cells with no counterpart in the source get default values.
void CHueTuneCoef::ImportFrom(const CHueTuneCoef& source, int dx, int dy) {
    if (m_map.empty()) return;
    // Importing from itself needs a snapshot, since with a negative shift the loop would read
    // cells it has already overwritten.
    const CHueTuneCoef copy = &source == this ? source : CHueTuneCoef();
    const CHueTuneCoef& from = &source == this ? copy : source;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_map[size_t(x) + size_t(y) * m_width] =
                from.GetParam(int(int64_t(x) + dx), int(int64_t(y) + dy));
}

// Replaces one channel, chosen by the colour type (0 red, 1 green, 2 blue), and leaves the other
// two alone.
void CHueTuneCoef::ImportAreaCoefData(const CAreaCoefData& area) {
    const int type = area.GetColorType();
    if (type < 0 || type > 2) return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Values at or above kAreaNoValue mark a cell without data and become the neutral
            // factor 1.0; NaN fails the comparison and ends up there too.
            const float v = area.GetValue(x, y);
            S3FloatCoef& p = m_map[size_t(x) + size_t(y) * m_width];
            (type == 0 ? p.red : type == 1 ? p.green : p.blue) = v < kAreaNoValue ? v : 1.0f;
        }
}

// Rebuilds the card bytes from the map on each call, so edits made since the last call are
// included. The object owns the returned buffer; the next call overwrites it and a resize frees
// it.
const uint8_t* CHueTuneCoef::Get4BytesCoef() {
    if (m_map.empty()) return nullptr;
    const size_t n = m_map.size();
    const S3FloatCoef* in = m_map.data();
    uint8_t* out = m_card.data();
    for (size_t i = 0; i < n; ++i) {
        // Byte order is blue, green, red, then a constant 0xFF, the reverse of the red-first order
        // in the 3-byte form.
        out[4 * i] = CardByte(in[i].blue);
        out[4 * i + 1] = CardByte(in[i].green);
        out[4 * i + 2] = CardByte(in[i].red);
        out[4 * i + 3] = 0xFF;
    }
    return out;
}

// Turns the map: mode 1 by a half turn, mode 2 a quarter turn clockwise, mode 3 a quarter turn
// counterclockwise. Other modes change nothing.
void CHueTuneCoef::ProcessForLineArrange(int mode) {
    if (m_map.empty() || mode < 1 || mode > 3) return;
    const int W = m_width, H = m_height;
    if (mode == 1) {
        // In row order, reversing the cells mirrors both axes at once, which is a half turn, and
        // needs no second buffer.
        std::reverse(m_map.begin(), m_map.end());
        return;
    }
    std::vector<S3FloatCoef> turned;
    try {
        turned.resize(m_map.size());
    } catch (const std::bad_alloc&) {
        // Without memory for the second buffer the map keeps its old orientation and size.
        return;
    }
    // The new map is H wide and W high.
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < H; ++x) {
            // With mode 2 the new top-left cell comes from the old bottom-left one, (0, H - 1);
            // with mode 3 it comes from the old top-right one, (W - 1, 0).
            const int ox = mode == 2 ? y : W - 1 - y;
            const int oy = mode == 2 ? H - 1 - x : x;
            turned[size_t(x) + size_t(y) * H] = m_map[size_t(ox) + size_t(oy) * W];
        }
    // The size is exchanged together with the data, or the row stride would be wrong. The card
    // buffer needs no change because the number of cells is the same.
    m_map.swap(turned);
    m_width = uint16_t(H);
    m_height = uint16_t(W);
}

// Writes w * h * 3 bytes to out, red first. The values go through RawByte unscaled, so this form
// suits maps that hold 0 to 255 and not factors around 1.0.
HRESULT CHueTuneCoef::SaveTo3BytesLumiCoef(uint8_t* out, int x, int y, int w, int h) const {
    if (!out) return lt::E_PARAM;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const S3FloatCoef p = GetParam(x + i, y + j);
            *out++ = RawByte(p.red);
            *out++ = RawByte(p.green);
            *out++ = RawByte(p.blue);
        }
    return S_OK;
}

HRESULT CHueTuneCoef::SaveTo3FloatsLumiCoef(float* out, int x, int y, int w, int h) const {
    if (!out) return lt::E_PARAM;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const S3FloatCoef p = GetParam(x + i, y + j);
            *out++ = p.red;
            *out++ = p.green;
            *out++ = p.blue;
        }
    return S_OK;
}

// The bytes are stored as 0.0 to 255.0 without division, matching SaveTo3BytesLumiCoef. Input for
// cells outside the map is still consumed, which keeps the rest aligned.
HRESULT CHueTuneCoef::LoadForm3BytesLumiCoef(const uint8_t* in, int x, int y, int w, int h) {
    if (!in) return lt::E_PARAM;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i, in += 3)
            SetParam(x + i, y + j, S3FloatCoef{float(in[0]), float(in[1]), float(in[2])});
    return S_OK;
}

// A zero flag leaves that channel of the map untouched, though its float must still be present in
// the input.
HRESULT CHueTuneCoef::LoadForm3FloatsLumiCoef(const float* in, int x, int y, int w, int h, int red, int green,
                                              int blue) {
    if (!in) return lt::E_PARAM;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i, in += 3) {
            S3FloatCoef* p = GetParamBuf(x + i, y + j);
            if (!p) continue;
            if (red) p->red = in[0];
            if (green) p->green = in[1];
            if (blue) p->blue = in[2];
        }
    return S_OK;
}

HRESULT CHueTuneCoef::SaveToFile(const char* path) const {
    if (!path) return lt::E_PARAM;
    // A 16-byte signature, the version at 16, width at 20, height at 22, then 12 bytes a cell from
    // 24 on. A 2 by 2 map makes 24 + 48 = 72 bytes.
    QByteArray content(qsizetype(24 + m_map.size() * 12), 0);
    auto* out = reinterpret_cast<uint8_t*>(content.data());
    std::memcpy(out, zk4coef::kColourBinary, 16);
    lt::WriteLE32(out + 16, uint32_t(m_version));
    lt::WriteLE16(out + 20, m_width);
    lt::WriteLE16(out + 22, m_height);
    uint8_t* p = out + 24;
    for (const S3FloatCoef& c : m_map) {
        PutFloat(p, c.red);
        PutFloat(p + 4, c.green);
        PutFloat(p + 8, c.blue);
        p += 12;
    }
    return zk4coef::WriteWhole(path, content, lt::E_CREATEFILE);
}

// Reads into a separate map and moves it over this one at the very end, so a failure on the way
// leaves the object as it was.
HRESULT CHueTuneCoef::LoadFromFile(const char* path) {
    if (!path) return lt::E_PARAM;
    QByteArray file;
    if (!zk4coef::ReadWhole(path, file)) return lt::E_CREATEFILE;
    const auto* b = reinterpret_cast<const uint8_t*>(file.constData());
    // Has to come before the header fields are read, and it also keeps the subtraction of 24
    // further down from going negative.
    if (file.size() < 24) return lt::E_READFILE;
    const int32_t version = int32_t(lt::ReadLE32(b + 16));
    const int width = lt::ReadLE16(b + 20), height = lt::ReadLE16(b + 22);
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    // An unknown version carries no data but still sizes the map: without a
    // bound a 24-byte file could ask for gigabytes. No wall has more pixels
    // than the engine sends in one picture.
    constexpr uint64_t kMaxCells = uint64_t(1) << 26;
    if (cells * 12 > UINT32_MAX || cells > kMaxCells) return lt::E_INVALIDFILE;
    // Version 2 stores three floats a cell, version 1 four bytes. A version 1 map of 100 by 50
    // needs 20000 bytes after the header; extra bytes at the end are accepted.
    const uint64_t need = version == 2 ? cells * 12 : version == 1 ? cells * 4 : 0;
    if (uint64_t(file.size() - 24) < need) return lt::E_READFILE;
    CHueTuneCoef read;
    read.ChangeWidthHeight(width, height);
    // ChangeWidthHeight reports no error itself; a failed allocation shows as a map with the wrong
    // number of cells.
    if (cells && read.m_map.size() != cells) return lt::E_OUTOFMEMORY;
    const uint8_t* p = b + 24;
    if (version == 2) {
        for (S3FloatCoef& c : read.m_map) {
            c = S3FloatCoef{lt::ReadLEFloat(p), lt::ReadLEFloat(p + 4), lt::ReadLEFloat(p + 8)};
            p += 12;
        }
    } else if (version == 1) {
        for (S3FloatCoef& c : read.m_map) {
            // Version 1 keeps the order of Get4BytesCoef, blue first, so red is the third byte;
            // the fourth is skipped. Dividing by 255 undoes the scaling in CardByte: 128 reads as
            // about 0.502.
            c = S3FloatCoef{float(p[2] / 255.0), float(p[1] / 255.0), float(p[0] / 255.0)};
            p += 4;
        }
    }
    read.m_version = m_version;  // reading keeps the object's version
    *this = std::move(read);
    return S_OK;
}

namespace {
// Serialises a region as little-endian floats, 12 bytes a cell. w and h must be positive, which
// the caller checks with UsableRegion before the sizes are computed.
HRESULT Raw3Floats(const CHueTuneCoef& map, int x, int y, int w, int h, std::vector<uint8_t>& raw) {
    raw.resize(size_t(w) * size_t(h) * 12);
    std::vector<float> f(size_t(w) * size_t(h) * 3);
    map.SaveTo3FloatsLumiCoef(f.data(), x, y, w, h);
    for (size_t i = 0; i < f.size(); ++i) PutFloat(&raw[4 * i], f[i]);
    return S_OK;
}
// The same limits as ChangeWidthHeight, so a region written here has a size a map can take when it
// is read back.
bool UsableRegion(int w, int h) {
    return w > 0 && h > 0 && w <= 0xFFFF && h <= 0xFFFF;
}
}  // namespace

HRESULT CHueTuneCoef::CompressTo3FloatsLumiCoefFile(const char* path) const {
    if (!path || m_map.empty()) return lt::E_PARAM;
    // The whole map as a region counted from 1: a 64 by 32 map gives 1, 1, 65, 33.
    return CompressTo3FloatsLumiCoefFileByRegion(path, RECT{1, 1, m_width + 1, m_height + 1});
}

// The region may reach beyond the map; cells out there are written with default values. An empty
// or inverted rectangle is an error.
HRESULT CHueTuneCoef::CompressTo3FloatsLumiCoefFileByRegion(const char* path, const RECT& rect) const {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!path || m_map.empty() || !UsableRegion(w, h)) return lt::E_PARAM;
    return zk4coef::Guard([&]() -> HRESULT {
        std::vector<uint8_t> raw;
        Raw3Floats(*this, rect.left - 1, rect.top - 1, w, h, raw);
        return zk4coef::WriteCompressed(path, zk4coef::k3Floats, w, h, raw);
    });
}

HRESULT CHueTuneCoef::CompressTo3byesLumiCoefFile(const char* path) const {
    if (!path || m_map.empty()) return lt::E_PARAM;
    return CompressTo3byesLumiCoefFileByRegion(path, RECT{1, 1, m_width + 1, m_height + 1});
}

HRESULT CHueTuneCoef::CompressTo3byesLumiCoefFileByRegion(const char* path, const RECT& rect) const {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!path || m_map.empty() || !UsableRegion(w, h)) return lt::E_PARAM;
    return zk4coef::Guard([&]() -> HRESULT {
        std::vector<uint8_t> raw(size_t(w) * size_t(h) * 3);
        SaveTo3BytesLumiCoef(raw.data(), rect.left - 1, rect.top - 1, w, h);
        return zk4coef::WriteCompressed(path, zk4coef::k3Bytes, w, h, raw);
    });
}

namespace {
// A compressed file as a map of its own size.
HRESULT ReadAsMap(const char* path, const zk4coef::Signature& kind, CHueTuneCoef& out) {
    // The kind is recognised by its address, so callers have to pass the zk4coef constants
    // themselves; a copy of one would be taken for 12-byte records.
    const size_t record = &kind == &zk4coef::k3Bytes ? 3 : &kind == &zk4coef::k9Floats ? 36 : 12;
    int w = 0, h = 0;
    std::vector<uint8_t> raw;
    HRESULT hr = zk4coef::ReadCompressed(path, kind, record, w, h, raw);
    if (LT_FAILED(hr)) return hr;
    out.ChangeWidthHeight(w, h);
    if (raw.empty()) return S_OK;
    // ChangeWidthHeight falls back to 0 by 0 if it can't allocate, and the copy below would then
    // write through a null pointer.
    if (out.GetWidth() != w || out.GetHeight() != h) return lt::E_OUTOFMEMORY;
    S3FloatCoef* map = out.GetParamBuf(0, 0);
    const uint8_t* p = raw.data();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i, p += record) {
        if (record == 3)
            map[i] = S3FloatCoef{float(p[0]), float(p[1]), float(p[2])};
        else if (record == 12)
            map[i] = S3FloatCoef{lt::ReadLEFloat(p), lt::ReadLEFloat(p + 4), lt::ReadLEFloat(p + 8)};
        else
            map[i] = S3FloatCoef{lt::ReadLEFloat(p), lt::ReadLEFloat(p + 16), lt::ReadLEFloat(p + 32)};
    }
    return S_OK;
}
}  // namespace

HRESULT CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFile(const char* path) {
    return zk4coef::ReadReplacing(
        *this, [&](CHueTuneCoef& read) { return ReadAsMap(path, zk4coef::k3Floats, read); });
}

HRESULT CHueTuneCoef::LoadFromCompressed3byesLumiCoefFile(const char* path) {
    return zk4coef::ReadReplacing(
        *this, [&](CHueTuneCoef& read) { return ReadAsMap(path, zk4coef::k3Bytes, read); });
}

HRESULT CHueTuneCoef::LoadFromCompressed9FloatsTo3FloatsLumiCoefFile(const char* path) {
    return zk4coef::ReadReplacing(
        *this, [&](CHueTuneCoef& read) { return ReadAsMap(path, zk4coef::k9Floats, read); });
}

// Lays another map over this one with its first cell at (x0, y0), counted from 0. Parts that hang
// over the edge are skipped, and a channel with a zero flag keeps its values.
void CHueTuneCoef::Place(const CHueTuneCoef& from, int x0, int y0, int red, int green, int blue) {
    for (int j = 0; j < from.m_height; ++j)
        for (int i = 0; i < from.m_width; ++i) {
            S3FloatCoef* p = GetParamBuf(int(int64_t(x0) + i), int(int64_t(y0) + j));
            if (!p) continue;
            const S3FloatCoef& v = from.m_map[size_t(i) + size_t(j) * from.m_width];
            if (red) p->red = v.red;
            if (green) p->green = v.green;
            if (blue) p->blue = v.blue;
        }
}

// The rectangle's top-left corner sets the position; the extent comes from the size in the file.
// This map changes only after the file has been read in full.
HRESULT CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFileByRegion(const char* path, const RECT& rect,
                                                                    int red, int green, int blue, float,
                                                                    float, float) {
    return zk4coef::Guard([&]() -> HRESULT {
        CHueTuneCoef read;
        HRESULT hr = ReadAsMap(path, zk4coef::k3Floats, read);
        if (LT_SUCCEEDED(hr)) Place(read, rect.left - 1, rect.top - 1, red, green, blue);
        return hr;
    });
}

HRESULT CHueTuneCoef::LoadFromCompressed3byesLumiCoefFileByRegion(const char* path, const RECT& rect, int,
                                                                  int, int, float, float, float) {
    return zk4coef::Guard([&]() -> HRESULT {
        CHueTuneCoef read;
        HRESULT hr = ReadAsMap(path, zk4coef::k3Bytes, read);
        // The three channels are replaced together, with the unscaled values 0 to 255 of the byte
        // form.
        if (LT_SUCCEEDED(hr)) Place(read, rect.left - 1, rect.top - 1, 1, 1, 1);
        return hr;
    });
}

namespace {
HRESULT WriteText(const char* path, const CHueTuneCoef& map, int x0, int y0, int w, int h) {
    if (!path) return lt::E_PARAM;
    zk4coef::CCLocale c;
    std::string text = zk4coef::Format("[Zk4COEF20]\r\nwidth=%d\r\nheight=%d\r\n", w, h);
    const S3FloatCoef unchanged{};
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const S3FloatCoef p = map.GetParam(x0 + i, y0 + j);
            // Cells with default values are left out to keep the text short. LoadFromTxtFile
            // starts from default cells, so they come back unchanged.
            if (SameBits(p, unchanged)) continue;
            // Coordinates are relative to the region and count from 0. The factors sit on the
            // diagonal of a 3 by 3 matrix, which the loaders pick up again as v[0], v[4] and v[8].
            // Six decimals remain of each value.
            text += zk4coef::Format(
                "%5d, %5d, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f\r\n", i, j,
                double(p.red), 0.0, 0.0, 0.0, double(p.green), 0.0, 0.0, 0.0, double(p.blue));
        }
    return zk4coef::WriteWhole(path, QByteArray(text.data(), qsizetype(text.size())), lt::E_CREATEFILE);
}
}  // namespace

HRESULT CHueTuneCoef::SaveToTxtFile(const char* path) const {
    return zk4coef::Guard([&] { return WriteText(path, *this, 0, 0, m_width, m_height); });
}

HRESULT CHueTuneCoef::SaveToTxtFileByRegion(const char* path, const RECT& rect) const {
    return zk4coef::Guard([&] {
        // An inverted rectangle counts as empty and yields a file with just the header.
        return WriteText(path, *this, rect.left - 1, rect.top - 1, std::max(0, rect.right - rect.left),
                         std::max(0, rect.bottom - rect.top));
    });
}

HRESULT CHueTuneCoef::LoadFromTxtFile(const char* path) {
    return zk4coef::Guard([&]() -> HRESULT {
        std::vector<std::string> lines, sizes;
        HRESULT hr = zk4coef::ReadTagged(path, lines, sizes);
        if (LT_FAILED(hr)) return hr;
        // The copy carries over this map's size and version; AllocateBuffer then resets its cells.
        // The file doesn't change the size, and SetParam drops lines that point outside.
        CHueTuneCoef read(*this);
        read.AllocateBuffer();
        zk4coef::CCLocale c;
        for (const std::string& line : lines) {
            int x = 0, y = 0;
            float v[9];
            if (zk4coef::ParsePixelLine(line, x, y, v)) read.SetParam(x, y, S3FloatCoef{v[0], v[4], v[8]});
        }
        *this = std::move(read);
        return S_OK;
    });
}

// Changes the listed cells in place; cells the file doesn't mention keep their values, unlike in
// LoadFromQS7FileByRegion.
HRESULT CHueTuneCoef::LoadFromTxtFileByRegion(const char* path, const RECT& rect, int red, int green,
                                              int blue, float, float, float) {
    return zk4coef::Guard([&]() -> HRESULT {
        std::vector<std::string> lines, sizes;
        HRESULT hr = zk4coef::ReadTagged(path, lines, sizes);
        if (LT_FAILED(hr)) return hr;
        zk4coef::CCLocale c;
        for (const std::string& line : lines) {
            int x = 0, y = 0;
            float v[9];
            if (!zk4coef::ParsePixelLine(line, x, y, v)) continue;
            // With rect.left = 5, x = 0 in the file lands in column 4 of the map.
            S3FloatCoef* p = GetParamBuf(int(int64_t(rect.left) - 1 + x), int(int64_t(rect.top) - 1 + y));
            if (!p) continue;
            if (red) p->red = v[0];
            if (green) p->green = v[4];
            if (blue) p->blue = v[8];
        }
        return S_OK;
    });
}

HRESULT CHueTuneCoef::LoadFromQS7FileByRegion(const char* path, const RECT& rect, int red, int green,
                                              int blue, float, float, float) {
    return zk4coef::Guard([&]() -> HRESULT {
        CHueTuneCoef read;
        // Giving the temporary map the rectangle's size clips the file to it. Cells the file
        // leaves out are default there and overwrite this map as well.
        read.ChangeWidthHeight(rect.right - rect.left, rect.bottom - rect.top);
        HRESULT hr = read.LoadFromTxtFile(path);
        if (LT_FAILED(hr)) return hr;
        Place(read, rect.left - 1, rect.top - 1, red, green, blue);
        return S_OK;
    });
}
