#include "ModuleRecords.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "LibraryState.h"
#include "lt/endian.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

constexpr uint8_t kSignatureBytes[4] = {0x11, 0x33, 0x55, 0x77};
// The block's image lies at module page address 0x0700 and fills four pages.
constexpr int kPageHigh = 7;
constexpr int kPageLow = 0;
constexpr int kPages = 4;
constexpr int kEraseTicks = 50;
constexpr int kEraseTickMs = 200;
constexpr int kPagePauseMs = 100;
constexpr float kWriteUnits = 104.0f;

// Group and position of module (r, c); false where the split method gives
// none, so the module keeps what it had.
bool GroupAndPosition(int lineDir, int split, int r, int c, int rows, int columns, int& g, int& p) {
    const int half = columns / 2, q = columns / 4;
    switch (lineDir) {
        case 0:
            switch (split) {
                case 0:
                    g = r, p = columns - 1 - c;
                    return true;
                case 1:
                    if (c < half)
                        g = r + 8, p = half - 1 - c;
                    else
                        g = r, p = columns - 1 - c;
                    return true;
                case 3:
                    if (c < half)
                        g = r + 8, p = half - 1 - c;
                    else
                        g = r, p = c - half;
                    return true;
                case 5:
                    if (c < q)
                        g = r + 12, p = q - 1 - c;
                    else if (c < 2 * q)
                        g = r + 8, p = 2 * q - 1 - c;
                    else if (c < 3 * q)
                        g = r + 4, p = 3 * q - 1 - c;
                    else
                        g = r, p = 4 * q - 1 - c;
                    return true;
                default:
                    return false;
            }
        case 1:
            switch (split) {
                case 0:
                    g = r, p = c;
                    return true;
                case 1:
                    if (c < half)
                        g = r, p = c;
                    else
                        g = r + 8, p = c - half;
                    return true;
                case 3:
                    if (c < half)
                        g = r, p = half - 1 - c;
                    else
                        g = r + 8, p = c - half;
                    return true;
                case 5:
                    if (c < q)
                        g = r, p = c;
                    else if (c < 2 * q)
                        g = r + 4, p = c - q;
                    else if (c < 3 * q)
                        g = r + 8, p = c - 2 * q;
                    else
                        g = r + 12, p = c - 3 * q;
                    return true;
                default:
                    return false;
            }
        case 2:
            g = c, p = r;
            return true;
        case 3:
            g = c, p = rows - 1 - r;
            return true;
        default:
            return false;
    }
}

// The first of k modules (given by index) gets their union; the others vanish.
void Merge(std::vector<MoudleInfo>& modules, const std::vector<size_t>& members) {
    MoudleInfo& first = modules[members[0]];
    int left = first.x, top = first.y, right = first.x + first.width, bottom = first.y + first.height;
    for (size_t k = 1; k < members.size(); ++k) {
        MoudleInfo& m = modules[members[k]];
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
        m.width = 0;
        m.height = 0;
    }
    first.x = left;
    first.y = top;
    first.width = right - left;
    first.height = bottom - top;
}

void MergeCard(RcvMoudleIndexInfo& card, int lineDir, int rows, int columns) {
    const int k = card.mergeFactor;
    if (k <= 1) return;
    std::vector<size_t> members(static_cast<size_t>(k), 0);
    if ((lineDir == 0 || lineDir == 1) && rows % k == 0) {
        for (int r0 = 0; r0 < rows; r0 += k)
            for (int c = 0; c < columns; ++c) {
                for (int i = 0; i < k; ++i) members[size_t(i)] = size_t((r0 + i) * columns + c);
                Merge(card.modules, members);
            }
    } else if ((lineDir == 2 || lineDir == 3) && columns % k == 0) {
        for (int r = 0; r < rows; ++r)
            for (int c0 = 0; c0 < columns; c0 += k) {
                for (int i = 0; i < k; ++i) members[size_t(i)] = size_t(r * columns + c0 + i);
                Merge(card.modules, members);
            }
    }
}

std::mutex g_exclusiveLock;
int g_exclusiveDepth = 0;

}  // namespace

uint16_t ModuleInfoBlock::U16(int at) const {
    return lt::ReadLE16(bytes.data() + at);
}
void ModuleInfoBlock::SetU16(int at, uint16_t v) {
    lt::WriteLE16(bytes.data() + at, v);
}
int32_t ModuleInfoBlock::I32(int at) const {
    return int32_t(lt::ReadLE32(bytes.data() + at));
}
void ModuleInfoBlock::SetI32(int at, int32_t v) {
    lt::WriteLE32(bytes.data() + at, uint32_t(v));
}
float ModuleInfoBlock::F32(int at) const {
    return lt::ReadLEFloat(bytes.data() + at);
}
void ModuleInfoBlock::SetF32(int at, float v) {
    lt::WriteLEFloat(bytes.data() + at, v);
}
bool ModuleInfoBlock::HasSignature() const {
    return std::memcmp(bytes.data(), kSignatureBytes, sizeof kSignatureBytes) == 0;
}

QString ModuleInfoBlock::Text(int at, int units) const {
    // A field filled to its end has no terminator: never read past it.
    std::u16string text;
    for (int i = 0; i < units; ++i) {
        const char16_t u = char16_t(U16(at + 2 * i));
        if (u == 0) break;
        text.push_back(u);
    }
    return QString::fromStdU16String(text);
}

void ModuleInfoBlock::SetText(int at, int units, const QString& text) {
    const std::u16string s = text.toStdU16String();
    for (int i = 0; i < units - 1; ++i) SetU16(at + 2 * i, i < int(s.size()) ? uint16_t(s[size_t(i)]) : 0);
}

ModuleInfoBlock NewModuleInfoBlock() {
    ModuleInfoBlock b;
    std::memcpy(b.bytes.data(), kSignatureBytes, sizeof kSignatureBytes);
    b.SetI32(ModuleInfoBlock::kVersion, 1);
    b.SetI32(ModuleInfoBlock::kBlockSize, ModuleInfoBlock::kSize);
    b.SetI32(ModuleInfoBlock::kIdentity, -1);
    return b;
}

std::array<uint8_t, 1024> BuildFlashPages(const ModuleInfoBlock& block) {
    std::array<uint8_t, 1024> image{};
    std::copy(block.bytes.begin(), block.bytes.end(), image.begin());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), 1020);
    lt::WriteLE32(image.data() + 1020, uint32_t(crc));
    return image;
}

void CopyBlockKeepingIdentity(const ModuleInfoBlock& source, ModuleInfoBlock& target) {
    uint8_t identity[ModuleInfoBlock::kIdentityEnd - ModuleInfoBlock::kIdentity];
    std::memcpy(identity, target.bytes.data() + ModuleInfoBlock::kIdentity, sizeof identity);
    target.bytes = source.bytes;
    std::memcpy(target.bytes.data() + ModuleInfoBlock::kIdentity, identity, sizeof identity);
}

bool PresenceBit(const PresenceMap& map, int group, int position) {
    const int i = group * 64 + position;
    if (i < 0 || i >= kPresenceBits) return false;
    return (map[size_t(i / 8)] >> (i % 8)) & 1;
}

void NumberModules(CardList& cards, int lineDir, int splitMethod) {
    for (auto& cardPtr : cards) {
        RcvMoudleIndexInfo& card = *cardPtr;
        const int rows = card.Rows(), columns = card.Columns();
        if (card.width == 0 || card.height == 0 || rows == 0 || columns == 0) return;
        if (card.modules.size() != size_t(rows) * size_t(columns)) {
            for (MoudleInfo& m : card.modules) m.group = m.position = 0xFF;
            return;
        }
        if (lineDir < 0 || lineDir > 3) continue;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                MoudleInfo& m = card.modules[size_t(r * columns + c)];
                int g = 0, p = 0;
                if (GroupAndPosition(lineDir, splitMethod, r, c, rows, columns, g, p)) {
                    m.group = uint8_t(g);
                    m.position = uint8_t(p);
                }
                m.x = card.x + c * card.moduleWidth;
                m.y = card.y + r * card.moduleHeight;
                m.width = card.moduleWidth;
                m.height = card.moduleHeight;
                if (!PresenceBit(card.presence, m.group, m.position)) m.group = m.position = 0xFF;
            }
        MergeCard(card, lineDir, rows, columns);
    }
}

void ScaledPause(int milliseconds) {
    const int ms = ScaledWait(milliseconds);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

CModuleExclusive::CModuleExclusive() {
    std::lock_guard<std::mutex> hold(g_exclusiveLock);
    if (g_exclusiveDepth++ == 0) Zk4SetBlockFlags(-1);
}

CModuleExclusive::~CModuleExclusive() {
    std::lock_guard<std::mutex> hold(g_exclusiveLock);
    if (--g_exclusiveDepth == 0) Zk4SetBlockFlags(0);
}

HRESULT ReadModuleBlock(int port, int card, uint8_t group, uint8_t position, ModuleInfoBlock& out) {
    CModuleExclusive exclusive;
    uint8_t head[256] = {};
    // A module without a block may not answer at all: the head's contents decide.
    Zk4MReadFlashToBuffer(port, card, group, position, kPageHigh, kPageLow, sizeof head, head, 0);
    if (std::memcmp(head, kSignatureBytes, sizeof kSignatureBytes) != 0 || lt::ReadLE32(head + 8) == 0)
        return lt::E_BADSIGNATURE;
    ScaledPause(kPagePauseMs);
    ModuleInfoBlock read;
    const HRESULT hr = Zk4MReadFlashToBuffer(port, card, group, position, kPageHigh, kPageLow,
                                             ModuleInfoBlock::kSize, read.bytes.data(), 0);
    if (LT_FAILED(hr)) return hr;
    out = read.SizeField() == ModuleInfoBlock::kSize ? read : NewModuleInfoBlock();
    return S_OK;
}

HRESULT WriteModuleBlock(int port, int card, uint8_t group, uint8_t position, const ModuleInfoBlock& block,
                         IProgressWatcher* progress) {
    CModuleExclusive exclusive;
    const std::array<uint8_t, 1024> image = BuildFlashPages(block);
    int done = 0;
    auto report = [&](int units) {
        done += units;
        if (progress) progress->Progress(float(done) / kWriteUnits, 1);
    };
    if (progress) progress->Progress(0.0f, 1);
    HRESULT hr = Zk4MClearFlashSector4KB(port, card, group, position, kPageHigh, kPageLow);
    if (LT_FAILED(hr)) return hr;
    for (int tick = 0; tick < kEraseTicks; ++tick) {
        ScaledPause(kEraseTickMs);
        // Filler frames keep the link busy while the module erases.
        Zk4SendDelayPacket(64, 0);
        report(2);
    }
    for (int page = 0; page < kPages; ++page) {
        uint8_t buffer[256] = {};
        std::memcpy(buffer, image.data() + 256 * page, sizeof buffer);
        hr = Zk4MWrite256BytesToFlash(port, card, group, position, kPageHigh, kPageLow + page, buffer);
        if (LT_FAILED(hr)) return hr;
        ScaledPause(kPagePauseMs);
        report(1);
    }
    return S_OK;
}

}  // namespace lt::screensetup
