/*
 * Keeps a width by height grid of SChroma cells, nine floats each, and moves it between memory,
 * float arrays, binary files, zlib-compressed files and text. The cells lie row by row in m_map,
 * so x + y * m_width finds one, and reads outside the grid give the default SChroma. Loaders that
 * replace the whole grid fill a second map and move it in at the end, so a failed load leaves the
 * old cells. The region loaders write straight into the current grid instead. RECT arguments count
 * from 1 with right and bottom exclusive, while x and y count from 0.
 */
#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <new>

#include "CoefText.h"
#include "lt/endian.h"
#include "zk4common/CoefMaps.h"

namespace {

// Copies the bits of the float through a uint32_t, so the file gets little-endian bytes whatever
// the byte order of the host.
void PutFloat(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    lt::WriteLE32(p, u);
}

// Compares bits, not values: a cell holding -0.0 where the default has 0.0 counts as different, as
// does one that differs only beyond the printed decimals.
bool IsIdentity(const SChroma& m) {
    const SChroma identity{};
    return std::memcmp(&m, &identity, sizeof m) == 0;
}

// Each triple whose sum passes 1.00001 is divided by that sum.
void Normalise(float* v) {
    // The small margin leaves triples alone whose sum passes 1 only by rounding. Sums below 1 are
    // not scaled up. For example 0.9, 0.3, 0.0 sums to 1.2 and becomes 0.75, 0.25, 0.0. The sum is
    // taken before the first division, as p changes in the loop.
    const float threshold = 1.00001f;  // 0x3F800054
    for (int t = 0; t < 3; ++t) {
        float* p = v + 3 * t;
        const float sum = p[0] + p[1] + p[2];
        if (sum > threshold)
            for (int i = 0; i < 3; ++i) p[i] /= sum;
    }
}

void Unpack(const uint8_t* p, SChroma& m) {
    for (int k = 0; k < 9; ++k) m.c[k] = lt::ReadLEFloat(p + 4 * k);
}

}  // namespace

// Swapping with an empty vector gives the memory back, which clear() need not do. Width and height
// stay as they are, so the caller has to set them.
void CChromaCorrectCoef::ClearBuffer() {
    std::vector<SChroma>().swap(m_map);
}

void CChromaCorrectCoef::AllocateBuffer() {
    try {
        // Built aside and then swapped in. The new cells are value-initialised, so a fresh map
        // holds default cells. When memory runs out the size drops to 0 x 0, which callers test to
        // notice the failure.
        std::vector<SChroma> map(size_t(m_width) * m_height);
        m_map.swap(map);
    } catch (const std::bad_alloc&) {
        ClearBuffer();
        m_width = m_height = 0;
    }
}

void CChromaCorrectCoef::Reset() {
    std::fill(m_map.begin(), m_map.end(), SChroma{});
}

// Drops the old cells even when the size stays the same. The upper limit is what the 16-bit size
// fields can hold; a size out of range leaves an empty 0 x 0 map.
void CChromaCorrectCoef::ChangeWidthHeight(int width, int height) {
    ClearBuffer();
    if (width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF) {
        m_width = uint16_t(width);
        m_height = uint16_t(height);
        AllocateBuffer();
    } else {
        m_width = m_height = 0;
    }
}

SChroma* CChromaCorrectCoef::GetParamBuf(int x, int y) {
    // The pointer goes into m_map, so it is valid only until the map is resized, reloaded or
    // assigned.
    if (!Inside(x, y) || m_map.empty()) return nullptr;
    return &m_map[size_t(x) + size_t(y) * m_width];
}

SChroma CChromaCorrectCoef::GetParam(int x, int y) const {
    if (!Inside(x, y) || m_map.empty()) return SChroma{};
    return m_map[size_t(x) + size_t(y) * m_width];
}

float CChromaCorrectCoef::GetParamComponent(int k, int x, int y) const {
    return k >= 0 && k < 9 ? GetParam(x, y).c[k] : 0.0f;
}

void CChromaCorrectCoef::SetParam(int x, int y, const SChroma& value) {
    if (SChroma* p = GetParamBuf(x, y)) *p = value;
}

void CChromaCorrectCoef::SetParam(int x, int y, int w, int h, const SChroma& value) {
    // The start cell must lie inside the map, or nothing is written; only the far edges are
    // clipped. With m_width 100, x = 90 and w = 20 the loop stops at 100. The sums are 64-bit so
    // that a huge w or h cannot overflow, and a negative one gives an empty loop.
    if (!Inside(x, y)) return;
    const int x1 = int(std::min<int64_t>(int64_t(x) + w, m_width));
    const int y1 = int(std::min<int64_t>(int64_t(y) + h, m_height));
    for (int j = y; j < y1; ++j)
        for (int i = x; i < x1; ++i) *GetParamBuf(i, j) = value;
}

void CChromaCorrectCoef::SetParamComponent(int k, int x, int y, float value) {
    SChroma* p = GetParamBuf(x, y);
    if (p && k >= 0 && k < 9) p->c[k] = value;
}

void CChromaCorrectCoef::SetParamComponent(int k, int x, int y, int w, int h, float value) {
    if (!Inside(x, y) || k < 0 || k >= 9) return;
    const int x1 = int(std::min<int64_t>(int64_t(x) + w, m_width));
    const int y1 = int(std::min<int64_t>(int64_t(y) + h, m_height));
    for (int j = y; j < y1; ++j)
        for (int i = x; i < x1; ++i) GetParamBuf(i, j)->c[k] = value;
}

// Stores one entry while keeping the sum over its column, the entries with the same k % 3, at 1 or
// below. Returns 1 when the value was cut, and 0 when it was stored as given or when the cell or k
// is out of range. With k = 4, c[1] = 0.25, c[7] = 0.5 and value 0.5, others is 0.75, so 0.25 is
// stored and 1 returned.
int CChromaCorrectCoef::SetParamComponentEx(int k, int x, int y, float value) {
    SChroma* p = GetParamBuf(x, y);
    if (!p || k < 0 || k >= 9) return 0;
    const int col = k % 3;
    float others = 0.0f;
    for (int r = 0; r < 3; ++r)
        if (col + 3 * r != k) others += p->c[col + 3 * r];
    if (others > 1.0f) {
        p->c[k] = 0.0f;
        return 1;
    }
    if (others + value > 1.0f) {
        p->c[k] = 1.0f - others;
        return 1;
    }
    p->c[k] = value;
    return 0;
}

void CChromaCorrectCoef::ImportFrom(const CChromaCorrectCoef& source, int dx, int dy) {
    if (m_map.empty()) return;
    // Importing a map into itself needs a snapshot, since the loop would otherwise read cells it
    // has already overwritten. A different source is read directly and only an empty map is built
    // here.
    const CChromaCorrectCoef copy = &source == this ? source : CChromaCorrectCoef();
    const CChromaCorrectCoef& from = &source == this ? copy : source;
    // Cell (x, y) takes source cell (x + dx, y + dy), and the default where that lies outside the
    // source. This map keeps its own size.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_map[size_t(x) + size_t(y) * m_width] =
                from.GetParam(int(int64_t(x) + dx), int(int64_t(y) + dy));
}

void CChromaCorrectCoef::GetAreaParam(int x, int y, int w, int h, SChroma* out) const {
    if (!out) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out[size_t(i) + size_t(j) * size_t(w)] = GetParam(x + i, y + j);
}

// Writes the cells from (x0, y0) up to but not including (x1, y1), row by row. The caller provides
// room for (x1 - x0) * (y1 - y0) * 9 floats.
HRESULT CChromaCorrectCoef::SaveTo9FloatsLumiCoef(float* out, int x0, int y0, int x1, int y1) const {
    if (!out) return lt::E_PARAM;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const SChroma m = GetParam(x, y);
            std::memcpy(out, m.c, sizeof m.c);
            out += 9;
        }
    return S_OK;
}

HRESULT CChromaCorrectCoef::LoadForm9FloatsLumiCoef(const float* in, int x, int y, int w, int h) {
    if (!in) return lt::E_PARAM;
    // The input advances by nine floats even for cells outside the map, which keeps the later
    // cells aligned with their data.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i, in += 9)
            if (SChroma* p = GetParamBuf(x + i, y + j)) std::memcpy(p->c, in, sizeof p->c);
    return S_OK;
}

HRESULT CChromaCorrectCoef::SaveToFile(const char* path) const {
    if (!path) return lt::E_PARAM;
    return zk4coef::Guard([&] {
        // A 24-byte header (signature 16, version 4, width 2, height 2) and then 36 bytes a cell:
        // a 2 x 3 map takes 24 + 216 = 240 bytes.
        QByteArray content(qsizetype(24 + m_map.size() * 36), 0);
        auto* out = reinterpret_cast<uint8_t*>(content.data());
        std::memcpy(out, zk4coef::kChromaBinary, 16);
        lt::WriteLE32(out + 16, uint32_t(m_version));
        lt::WriteLE16(out + 20, m_width);
        lt::WriteLE16(out + 22, m_height);
        uint8_t* p = out + 24;
        for (const SChroma& m : m_map)
            for (int k = 0; k < 9; ++k, p += 4) PutFloat(p, m.c[k]);
        return zk4coef::WriteWhole(path, content, lt::E_CREATEFILE);
    });
}

HRESULT CChromaCorrectCoef::LoadFromFile(const char* path) {
    if (!path) return lt::E_PARAM;
    return zk4coef::Guard([&]() -> HRESULT {
        QByteArray file;
        if (!zk4coef::ReadWhole(path, file)) return lt::E_CREATEFILE;
        const auto* b = reinterpret_cast<const uint8_t*>(file.constData());
        if (file.size() < 24 || std::memcmp(b, zk4coef::kChromaBinary, 16) != 0) return lt::E_INVALIDFILE;
        const int width = lt::ReadLE16(b + 20), height = lt::ReadLE16(b + 22);
        // Computed in 64 bits, because two 16-bit sizes times 36 can pass 32 bits. Bytes beyond
        // the announced cells are ignored.
        const uint64_t bytes = uint64_t(width) * uint64_t(height) * 36;
        if (bytes > UINT32_MAX) return lt::E_INVALIDFILE;
        if (uint64_t(file.size() - 24) < bytes) return lt::E_READFILE;
        CChromaCorrectCoef read;
        read.ChangeWidthHeight(width, height);
        // ChangeWidthHeight reports no error, so a failed allocation shows only as a map of the
        // wrong size.
        if (bytes && read.m_map.size() * 36 != bytes) return lt::E_OUTOFMEMORY;
        const uint8_t* p = b + 24;
        for (SChroma& m : read.m_map) {
            Unpack(p, m);
            p += 36;
        }
        // The version in the file is not taken over; this map's own is carried across the move.
        read.m_version = m_version;
        *this = std::move(read);
        return S_OK;
    });
}

HRESULT CChromaCorrectCoef::CompressTo9FloatsLumiCoefFile(const char* path) const {
    if (!path || m_map.empty()) return lt::E_PARAM;
    // The whole map as a 1-based rectangle: for width 4, left is 1 and right is 5, so w is 4 and
    // x0 is 0.
    return CompressTo9FloatsLumiCoefFileByRegion(path, RECT{1, 1, m_width + 1, m_height + 1});
}

HRESULT CChromaCorrectCoef::CompressTo9FloatsLumiCoefFileByRegion(const char* path, const RECT& rect) const {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The header stores width and height in 16 bits, hence the upper limit. The rectangle may
    // reach past the map; such cells are written as the default.
    if (!path || m_map.empty() || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return lt::E_PARAM;
    return zk4coef::Guard([&] {
        const int x0 = rect.left - 1, y0 = rect.top - 1;
        std::vector<uint8_t> raw(size_t(w) * size_t(h) * 36);
        uint8_t* p = raw.data();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const SChroma m = GetParam(x0 + i, y0 + j);
                for (int k = 0; k < 9; ++k, p += 4) PutFloat(p, m.c[k]);
            }
        return zk4coef::WriteCompressed(path, zk4coef::k9Floats, w, h, raw);
    });
}

namespace {
HRESULT ReadChroma(const char* path, const zk4coef::Signature& kind, CChromaCorrectCoef& out) {
    // Compares addresses, not bytes, so callers must pass the k9Floats object itself. It selects
    // 36-byte records; the other kind has 12.
    const bool nine = &kind == &zk4coef::k9Floats;
    int w = 0, h = 0;
    std::vector<uint8_t> raw;
    HRESULT hr = zk4coef::ReadCompressed(path, kind, nine ? 36 : 12, w, h, raw);
    if (LT_FAILED(hr)) return hr;
    out.ChangeWidthHeight(w, h);
    // An empty raw means that width or height was zero, and ChangeWidthHeight has already made the
    // map 0 x 0.
    if (raw.empty()) return S_OK;
    if (out.GetWidth() != w || out.GetHeight() != h) return lt::E_OUTOFMEMORY;
    SChroma* map = out.GetParamBuf(0, 0);
    const uint8_t* p = raw.data();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        if (nine) {
            Unpack(p, map[i]);
            p += 36;
        } else {
            // The three floats go to the diagonal entries 0, 4 and 8; the other six keep their
            // defaults.
            map[i] = SChroma{};
            map[i].c[0] = lt::ReadLEFloat(p);
            map[i].c[4] = lt::ReadLEFloat(p + 4);
            map[i].c[8] = lt::ReadLEFloat(p + 8);
            p += 12;
        }
    }
    return S_OK;
}
}  // namespace

HRESULT CChromaCorrectCoef::LoadFromCompressed9FloatsLumiCoefFile(const char* path) {
    return zk4coef::ReadReplacing(
        *this, [&](CChromaCorrectCoef& read) { return ReadChroma(path, zk4coef::k9Floats, read); });
}

HRESULT CChromaCorrectCoef::LoadFromCompressed3FloatsTo9FloatsLumiCoefFile(const char* path) {
    return zk4coef::ReadReplacing(
        *this, [&](CChromaCorrectCoef& read) { return ReadChroma(path, zk4coef::k3Floats, read); });
}

HRESULT CChromaCorrectCoef::LoadFromCompressed9FloatsLumiCoefFileByRegion(const char* path, const RECT& rect,
                                                                          const int*, const float*) {
    return zk4coef::Guard([&]() -> HRESULT {
        CChromaCorrectCoef read;
        HRESULT hr = ReadChroma(path, zk4coef::k9Floats, read);
        if (LT_FAILED(hr)) return hr;
        // The file is read completely before the first cell changes, so a read error leaves this
        // map untouched. File cell (0, 0) lands on (left - 1, top - 1), and SetParam drops cells
        // outside the map.
        for (int j = 0; j < read.m_height; ++j)
            for (int i = 0; i < read.m_width; ++i)
                SetParam(int(int64_t(rect.left) - 1 + i), int(int64_t(rect.top) - 1 + j),
                         read.GetParam(i, j));
        return S_OK;
    });
}

namespace {
HRESULT WriteChromaText(const char* path, const CChromaCorrectCoef& map, int x0, int y0, int w, int h) {
    if (!path) return lt::E_PARAM;
    zk4coef::CCLocale c;
    std::string text = zk4coef::Format("[Zk4COEF20]\r\nwidth=%d\r\nheight=%d\r\n", w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const SChroma m = map.GetParam(x0 + i, y0 + j);
            // Default cells are left out to keep the file short; LoadFromTxtFile resets its map
            // first, which restores them. The positions written are 0-based and relative to the
            // region.
            if (IsIdentity(m)) continue;
            const float* v = m.c;
            text +=
                zk4coef::Format("%5d, %5d, %1.5f, %1.5f, %1.5f, %1.5f, %1.5f, %1.5f, %1.5f, %1.5f, %1.5f\r\n",
                                i, j, double(v[0]), double(v[1]), double(v[2]), double(v[3]), double(v[4]),
                                double(v[5]), double(v[6]), double(v[7]), double(v[8]));
        }
    return zk4coef::WriteWhole(path, QByteArray(text.data(), qsizetype(text.size())), lt::E_CREATEFILE);
}
}  // namespace

HRESULT CChromaCorrectCoef::SaveToTxtFile(const char* path) const {
    return zk4coef::Guard([&] { return WriteChromaText(path, *this, 0, 0, m_width, m_height); });
}

HRESULT CChromaCorrectCoef::SaveToTxtFileByRegion(const char* path, const RECT& rect) const {
    return zk4coef::Guard([&] {
        return WriteChromaText(path, *this, rect.left - 1, rect.top - 1, std::max(0, rect.right - rect.left),
                               std::max(0, rect.bottom - rect.top));
    });
}

HRESULT CChromaCorrectCoef::LoadFromTxtFile(const char* path) {
    return zk4coef::Guard([&]() -> HRESULT {
        std::vector<std::string> lines, sizes;
        HRESULT hr = zk4coef::ReadTagged(path, lines, sizes);
        if (LT_FAILED(hr)) return hr;
        // The copy brings the size and version along, since the text does not resize the map;
        // Reset then gives cells without a line the default. Lines outside the map are dropped,
        // and of two lines for one cell the later wins.
        CChromaCorrectCoef read(*this);
        read.Reset();
        zk4coef::CCLocale c;
        for (const std::string& line : lines) {
            int x = 0, y = 0;
            SChroma m;
            if (!zk4coef::ParsePixelLine(line, x, y, m.c)) continue;
            Normalise(m.c);
            read.SetParam(x, y, m);
        }
        *this = std::move(read);
        return S_OK;
    });
}

HRESULT CChromaCorrectCoef::LoadFromTxtFileByRegion(const char* path, const RECT& rect, const int* flags,
                                                    const float* gains) {
    return zk4coef::Guard([&]() -> HRESULT {
        std::vector<std::string> lines, sizes;
        HRESULT hr = zk4coef::ReadTagged(path, lines, sizes);
        if (LT_FAILED(hr)) return hr;
        zk4coef::CCLocale c;
        // Only a file whose two size lines both parse as positive numbers clears the rectangle
        // first. Under the other tags sizes is empty, and cells without a line keep their present
        // values.
        if (sizes.size() == 2) {
            int w = 0, h = 0;
            if (std::sscanf(sizes[0].c_str(), "width=%d", &w) == 1 &&
                std::sscanf(sizes[1].c_str(), "height=%d", &h) == 1 && w > 0 && h > 0)
                SetParam(rect.left - 1, rect.top - 1, rect.right - rect.left, rect.bottom - rect.top,
                         SChroma{});
        }
        for (const std::string& line : lines) {
            int x = 0, y = 0;
            float v[9];
            if (!zk4coef::ParsePixelLine(line, x, y, v)) continue;
            Normalise(v);
            SChroma* p = GetParamBuf(int(int64_t(rect.left) - 1 + x), int(int64_t(rect.top) - 1 + y));
            if (!p) continue;
            // Without flags all nine entries are written; otherwise those with a nonzero flag. The
            // gain applies after Normalise, so a triple may sum to more than 1 again. With v[4] =
            // 0.5 and gains[4] = 0.5, c[4] becomes 0.25.
            for (int k = 0; k < 9; ++k)
                if (!flags || flags[k]) p->c[k] = v[k] * (gains ? gains[k] : 1.0f);
        }
        return S_OK;
    });
}

HRESULT CChromaCorrectCoef::LoadFromTxt(const char* path) {
    if (!path) return lt::E_PARAM;
    return zk4coef::Guard([&]() -> HRESULT {
        QByteArray text;
        if (!zk4coef::ReadWhole(path, text)) return lt::E_OPENFILE;
        CChromaCorrectCoef read(*this);
        read.Reset();
        zk4coef::CCLocale c;
        for (const std::string& line : zk4coef::Lines(text)) {
            int row = 0, col = 0;
            SChroma m;
            if (!zk4coef::ParsePixelLine(line, row, col, m.c)) continue;
            Normalise(m.c);
            // This format needs no tag and puts the row first, both counted from 1: a line
            // starting 1,3 sets x = 2, y = 0.
            read.SetParam(int(int64_t(col) - 1), int(int64_t(row) - 1), m);
        }
        *this = std::move(read);
        return S_OK;
    });
}
