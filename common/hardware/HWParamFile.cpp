// The receiving-card parameter image: the parameter files, and the block the
// sending engine writes into the cards' flash and reads back. Every byte is
// fixed by what existing cards and tools accept.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "lt/endian.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/RcvParamPacks.h"

namespace {

constexpr uint32_t kImageVersion = 4;
// Written into each chunk's header, apart from the version of the whole image above. On loading,
// the version in the basic chunk selects which old values are replaced or converted.
constexpr uint8_t kChunkVersion = 6;
constexpr size_t kEnvelopeBytes = 24;  // signature, version, CRC
constexpr size_t kBasicBytes = 256;
constexpr size_t kVoidBytes = 1040;
constexpr size_t kModGammaBytes = 772;
constexpr size_t kCustomScanBytes = 1028;
constexpr int kMaxPixelSequence = CHWParamRcvGeneral::kPixelSequenceCount;
// The largest image (4096 pixels, 2048 cards with offsets) is under 80 KB; a
// file beyond this is not an image and is not read whole.
constexpr qint64 kMaxFileBytes = 256 * 1024;

// These values are stored in the files. They are plain numbers, not bits to combine: 3 is the
// pixel sequence, not basic and layout together.
enum ChunkType : uint8_t {
    kChunkBasic = 1,
    kChunkLayout = 2,
    kChunkPixelSequence = 3,
    kChunkVoidPoint = 4,
    kChunkModifiedGamma = 8,
    kChunkCustomScan = 16,
};

constexpr uint8_t kSignatureGeneral[16] = {0xCB, 0x3A, 0x3F, 0x21, 0x52, 0x07, 0x3D, 0x45,
                                           0xA8, 0xD6, 0x08, 0x43, 0x5F, 0x7A, 0x6C, 0xD5};
constexpr uint8_t kSignatureLayout[16] = {0x97, 0xFB, 0x0A, 0xBA, 0xC7, 0xEE, 0x7C, 0x4C,
                                          0xBF, 0x48, 0xD2, 0x59, 0x0E, 0x3E, 0x80, 0x3E};
constexpr uint8_t kSignatureBoth[16] = {0x8B, 0x2D, 0xA6, 0x43, 0xE9, 0xCB, 0xE2, 0x43,
                                        0x9B, 0xB4, 0xE7, 0xA3, 0xB3, 0xE6, 0xC3, 0x0D};

// The signature depends on the parts asked for, and loading compares it with the one for its own
// flags. An image saved with flags 3 is therefore refused when loaded with flags 1, though it
// holds the general part.
const uint8_t* SignatureFor(uint32_t partFlags) {
    if (partFlags == 1) return kSignatureGeneral;
    if (partFlags == 2) return kSignatureLayout;
    return kSignatureBoth;
}

bool HasGeneral(uint32_t partFlags) {
    return partFlags & 1;
}
bool HasLayout(uint32_t partFlags) {
    return partFlags & 2;
}

// Table for the bit-reversed CRC-32 polynomial: entry i is the result of shifting the byte i
// through eight steps.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// The length counts these four header bytes too, so adding it to a chunk's start gives the start
// of the next chunk.
void WriteChunkHeader(uint8_t* p, uint16_t length, uint8_t type) {
    lt::WriteLE16(p, length);
    p[2] = kChunkVersion;
    p[3] = type;
}

// The basic block as it stands before the parameters are filled in; a reader
// lays a short basic chunk over the same bytes.
void BasicDefaults(uint8_t* b) {
    // Bytes not set below stay 0. The offsets are those of FillBasic and StoreGeneral, and all
    // three have to change together.
    std::memset(b, 0, kBasicBytes);
    WriteChunkHeader(b, kBasicBytes, kChunkBasic);
    b[4] = 16;  // module width
    b[5] = 16;  // module height
    b[6] = 1;
    b[12] = 2;  // screen information byte 0
    lt::WriteLEFloat(b + 32, 2.2f);
    b[36] = 8;
    lt::WriteLE16(b + 37, 8);
    b[39] = 12;
    lt::WriteLE16(b + 40, 1);
    b[44] = b[45] = b[46] = 255;
    b[47] = 0;
    b[48] = 1;
    b[49] = 2;
    b[50] = 3;
    b[51] = 1;
    b[52] = 50;
    b[53] = 20;
    b[54] = b[55] = b[56] = b[57] = 43;
    lt::WriteLEFloat(b + 87, 60.0f);
    // Straight order for the second group of sixteen data lines: entry 0 is 16, entry 15 is 31.
    for (int i = 0; i < 16; ++i) b[126 + i] = uint8_t(16 + i);
    lt::WriteLEFloat(b + 178, 8.0f);
}

// The position in the array is the bit number, and StoreGeneral reads the same numbers back. Bits
// 2 and 8 are written as 0 and not read. With bits 0 and 12 set the word is 0x1001.
uint32_t FlagWord(const CHWParamRcvGeneral& g) {
    const bool bits[16] = {
        g.IsOeHighValid() != 0,        g.IsDataReverse() != 0,         false,
        g.IsEnableHueTune() != 0,      g.IsEnableChromaCorrect() != 0, g.IsEnableTemptureProtect() != 0,
        g.IsSpecialMoudle() != 0,      g.IsVerticalRoutine() != 0,     false,
        g.IsSyncToSource() != 0,       g.IsCaliFromMoudule() != 0,     g.IsByChipCurrent() != 0,
        g.IsUseCustomScanTable() != 0, g.IsUseSeparateGamma() != 0,    g.Is4051LowValid() != 0,
        g.IsBrightFrom1() != 0};
    uint32_t w = 0;
    for (int i = 0; i < 16; ++i)
        if (bits[i]) w |= 1u << i;
    return w;
}

// Fills bytes 4 to 255 and leaves the chunk header to BasicDefaults. Several getters adjust the
// field to the chip type, so the image holds the value in effect: a lamp chip with a serial clock
// of 8 is saved with 32.
void FillBasic(uint8_t* b, CHWParamRcvGeneral& g) {
    const auto module = g.GetModuleInfo().ToBytes();
    std::memcpy(b + 4, module.data(), 8);
    std::memcpy(b + 12, g.GetScreenInfo().bytes, 16);
    lt::WriteLE32(b + 28, FlagWord(g));
    lt::WriteLEFloat(b + 32, g.GetGamma());
    b[36] = g.GetScanMode();
    lt::WriteLE16(b + 37, g.GetSerialClockFrequency());
    b[39] = g.GetGrayLevel();
    lt::WriteLE16(b + 40, g.GetLuminanceLevelInc());
    lt::WriteLE16(b + 42, g.GetLuminanceLevelDec());
    b[44] = g.GetRedCorrection();
    b[45] = g.GetGreenCorrection();
    b[46] = g.GetBlueCorrection();
    b[47] = uint8_t(g.GetVirtualRedSource());
    b[48] = uint8_t(g.GetRedSource());
    b[49] = uint8_t(g.GetGreenSource());
    b[50] = uint8_t(g.GetBlueSource());
    b[51] = uint8_t(g.GetNoSignalAction());
    b[52] = g.GetTemptureThreshold();
    b[53] = g.GetGClock();
    b[54] = uint8_t(g.GetRedCurrent());
    b[55] = uint8_t(g.GetGreenCurrent());
    b[56] = uint8_t(g.GetBlueCurrent());
    b[57] = g.GetVirtualRedCurrent();
    b[58] = g.GetChipType();
    b[59] = g.IsSerialChip();
    lt::WriteLE16(b + 60, g.GetClipReg());
    lt::WriteLE16(b + 62, g.GetClipRegEx());
    b[64] = uint8_t(g.GetLineDir());
    // When the low part reads as 0, which includes every PWM chip, the high four bits are dropped
    // and the stored byte holds at most the low four.
    b[65] = g.GetScanMethod_Low() == 0 ? uint8_t(g.GetScanMethod() & 0x0F) : g.GetScanMethod();
    b[66] = g.GetSplitMethod();
    b[67] = g.GetSyncStyle();
    b[68] = 0;
    lt::WriteLE16(b + 69, g.GetLedFrameRate());
    b[71] = g.Get123Check();
    b[72] = g.IsBCDAsClock();
    b[73] = g.GetGrayCompensation()[0];
    b[74] = g.GetGrayCompensation()[1];
    // High byte first, unlike the other 16-bit values written here. StoreGeneral reads it the same
    // way.
    lt::WriteBE16(b + 75, g.GetLineBlanking());
    lt::WriteLE16(b + 77, g.GetDutyRatioHighStart());
    lt::WriteLE16(b + 79, g.GetDutyRatioHighEnd());
    b[81] = g.IsBrightSlowly();
    b[82] = g.GetOutputExtendEx();
    b[83] = g.IsJ15LED1Same();
    b[84] = g.Is8nsOeEnable();
    b[85] = uint8_t(g.IsUseModifiedGama());
    b[86] = uint8_t(g.GetSPMLinePerOutput());
    const float source = g.GetSourceFreq();
    // A source rate of 0 is saved as 60 Hz, so such a set comes back from its file with 60.
    lt::WriteLEFloat(b + 87, source == 0.0f ? 60.0f : source);
    b[91] = g.GetRealMoudleWidth();
    b[92] = g.GetRealMoudleHeight();
    b[93] = uint8_t(g.HR_GetHighRefreshStyle());
    std::memcpy(b + 94, g.GetDataSwap(), 16);
    std::memcpy(b + 110, g.GetChipCustom().bytes, 16);
    std::memcpy(b + 126, g.GetDataSwapEx32(), 16);
    std::memcpy(b + 142, g.GetDataSwapEx64(), 32);
    lt::WriteLEFloat(b + 174, g.HR_GetBaseRefresh());
    lt::WriteLEFloat(b + 178, g.HR_GetMinOE());
    b[182] = uint8_t(g.HR_GetScanStyle());
    b[183] = uint8_t(g.GetHubType());
    lt::WriteLEFloat(b + 184, g.GetCloseStartTo4051EnablePercent());
    lt::WriteLEFloat(b + 188, g.Get4051DisableToCloseEndPercent());
    lt::WriteLEFloat(b + 192, g.Get4051EnableToLineSwitchPercent());
    std::memset(b + 196, 0, 60);
}

// Number of pixel sequence entries to save. A module of 64 by 32 has 2048, one of 128 by 64 is cut
// from 8192 to 4096. GetFileLength and SaveToBuffer both use it, so the computed length fits what
// is written.
int PixelCount(const CHWParamRcvGeneral& g) {
    const SModuleInfo m = g.GetModuleInfo();
    return std::min(int(m.width) * int(m.height), kMaxPixelSequence);
}

// Region bytes 0-12 as the layout chunk keeps them.
void RegionHead(const SRcvRegionData& r, uint8_t* p) {
    lt::WriteLE16(p, uint16_t(r.cardIndex));
    p[2] = r.flags;
    lt::WriteLE16(p + 3, r.value3);
    lt::WriteLE16(p + 5, uint16_t(r.x));
    lt::WriteLE16(p + 7, uint16_t(r.y));
    lt::WriteLE16(p + 9, uint16_t(r.width));
    lt::WriteLE16(p + 11, uint16_t(r.height));
}

void ApplyRegionHead(SRcvRegionData& r, const uint8_t* p) {
    r.cardIndex = int16_t(lt::ReadLE16(p));
    r.flags = p[2];
    r.value3 = lt::ReadLE16(p + 3);
    r.x = int16_t(lt::ReadLE16(p + 5));
    r.y = int16_t(lt::ReadLE16(p + 7));
    r.width = int16_t(lt::ReadLE16(p + 9));
    r.height = int16_t(lt::ReadLE16(p + 11));
}

int LayoutChunkLength(const CRcvLayout& layout) {
    // A head of 15 bytes, 13 for each card and 16 for each card with output offsets: two cards,
    // one of them with offsets, need 15 + 26 + 16 = 57. The offset count has to agree with the
    // regions that SaveToBuffer finds flagged.
    return 15 + 13 * int(layout.GetTotalCount()) + 16 * layout.GetOutOffsetCount();
}

// The chunks of one image, found and checked before anything is stored.
struct SImageChunks {
    std::optional<std::array<uint8_t, kBasicBytes>> basic;
    std::optional<std::array<uint8_t, kVoidBytes>> voidPoint;
    std::optional<std::array<uint8_t, kModGammaBytes>> modifiedGamma;
    std::optional<std::array<uint8_t, kCustomScanBytes>> customScan;
    const uint8_t* layout = nullptr;
    size_t layoutLength = 0;
    const uint8_t* pixelSequence = nullptr;
    size_t pixelSequenceLength = 0;
};

template <size_t N>
void CopyOver(std::optional<std::array<uint8_t, N>>& slot, const std::array<uint8_t, N>& base,
              const uint8_t* chunk, size_t length) {
    // A chunk shorter than N keeps the tail of the base, a longer one is cut. A basic chunk of 200
    // bytes takes bytes 200 to 255 from the defaults. The header is copied as well, so byte 2
    // becomes the version found in the image.
    slot = base;
    std::memcpy(slot->data(), chunk, std::min(length, N));
}

// Collects the chunks in whatever order they come, and a later chunk of the same type replaces an
// earlier one. The caller must have checked that length is at least 24, or the subtraction below
// would wrap around.
HRESULT WalkChunks(const uint8_t* image, size_t length, SImageChunks& out) {
    size_t pos = 20;
    const size_t end = length - 4;  // the CRC follows the chunks
    while (pos < end) {
        const size_t remaining = end - pos;
        // A header that does not fit, or a length that cannot move the walk on.
        if (remaining < 4) return lt::E_READFILE;
        const uint8_t* chunk = image + pos;
        const size_t chunkLength = lt::ReadLE16(chunk);
        if (chunkLength < 4 || chunkLength > remaining) return lt::E_READFILE;
        switch (chunk[3]) {
            case kChunkBasic: {
                std::array<uint8_t, kBasicBytes> base;
                BasicDefaults(base.data());
                CopyOver(out.basic, base, chunk, chunkLength);
                break;
            }
            case kChunkLayout:
                out.layout = chunk;
                out.layoutLength = chunkLength;
                break;
            case kChunkPixelSequence:
                out.pixelSequence = chunk;
                out.pixelSequenceLength = chunkLength;
                break;
            case kChunkVoidPoint: {
                std::array<uint8_t, kVoidBytes> base{};
                WriteChunkHeader(base.data(), kVoidBytes, kChunkVoidPoint);
                // A short chunk gets run lengths 7 and 1 where it does not bring its own; the
                // offsets match those used in SaveToBuffer.
                lt::WriteLE32(base.data() + 8, 7);
                lt::WriteLE32(base.data() + 12, 1);
                CopyOver(out.voidPoint, base, chunk, chunkLength);
                break;
            }
            case kChunkModifiedGamma: {
                CopyOver(out.modifiedGamma, std::array<uint8_t, kModGammaBytes>{}, chunk, chunkLength);
                // For a short gamma chunk the last 256 bytes of the table are rebuilt by laying
                // its first 128 bytes there twice.
                if (chunkLength < 768) {
                    uint8_t* table = out.modifiedGamma->data() + 4;
                    std::memcpy(table + 512, table, 128);
                    std::memcpy(table + 640, table, 128);
                }
                break;
            }
            case kChunkCustomScan:
                CopyOver(out.customScan, std::array<uint8_t, kCustomScanBytes>{}, chunk, chunkLength);
                break;
            default:
                break;  // unknown chunks are passed over
        }
        pos += chunkLength;
    }
    return S_OK;
}

// Counts must stay inside their chunks: a chunk that claims more is refused.
HRESULT CheckPixelSequence(const SImageChunks& c) {
    // The count at byte 4 may be read after this test and not before. A count of 2 needs a chunk
    // of at least 6 + 3 * 2 = 12 bytes.
    if (c.pixelSequenceLength < 6) return lt::E_READFILE;
    const size_t n = lt::ReadLE16(c.pixelSequence + 4);
    if (n > size_t(kMaxPixelSequence) || c.pixelSequenceLength < 6 + 3 * n) return lt::E_READFILE;
    return S_OK;
}

HRESULT CheckLayout(const SImageChunks& c) {
    if (c.layoutLength < 15) return lt::E_READFILE;
    const uint8_t* l = c.layout;
    const size_t cards = lt::ReadLE16(l + 5);
    // Has to pass before the loop below, which reads a flags byte from each of the 13-byte
    // records.
    if (cards > size_t(CRcvLayout::kMaxRegions) || c.layoutLength < 15 + 13 * cards) return lt::E_READFILE;
    // Output offsets exist from chunk version 3 on. StoreLayout uses the same test, so the bytes
    // counted here are those it reads later.
    if (l[2] >= 3) {
        size_t offsets = 0;
        for (size_t k = 0; k < cards; ++k)
            if (l[15 + 13 * k + 2] & SRcvRegionData::kOutOffset) ++offsets;
        if (c.layoutLength < 15 + 13 * cards + 16 * offsets) return lt::E_READFILE;
    }
    return S_OK;
}

// Expects a checked pixel sequence in c. The basic block is passed as writable because values of
// old versions are corrected in it before they are stored; its version byte is not touched, as
// LoadFromBuffer reads it again afterwards.
void StoreGeneral(CHWParamRcvGeneral& g, std::array<uint8_t, kBasicBytes>& basic, const SImageChunks& c) {
    uint8_t* b = basic.data();
    const uint8_t version = b[2];
    g.SetModuleInfo(SModuleInfo::FromBytes(b + 4));
    SScreenInfo screen;
    std::memcpy(screen.bytes, b + 12, 16);
    g.SetScreenInfo(screen);

    const uint32_t flags = lt::ReadLE32(b + 28);
    auto bit = [flags](int i) { return BOOL((flags >> i) & 1); };
    g.SetOeHighValid(bit(0));
    g.SetDataReverse(bit(1));
    g.SetEnableHueTune(bit(3));
    g.SetEnableChromaCorrect(bit(4));
    g.SetEnableTemptureProtect(bit(5));
    g.SetIsSpecialMoudle(bit(6));
    g.SetIsVerticalRoutine(uint8_t(bit(7)));
    g.SetIsSyncToSource(bit(9));
    g.SetbCaliFromMoudule(bit(10));
    g.SetIsByChipCurrent(uint16_t(bit(11)));
    g.SetIsUseCustomScanTable(bit(12));
    g.SetUseSeparateGamma(bit(13));
    g.SetIs4051LowValid(bit(14));
    g.SetIsBrightFrom1(bit(15));

    g.SetGamma(lt::ReadLEFloat(b + 32));
    g.SetScanMethod(b[65]);
    g.SetSplitMethod(b[66]);
    g.SetSyncStyle(b[67]);
    g.Set123Check(b[71]);
    g.SetScanMode(b[36]);
    g.SetSerialClockFrequency(lt::ReadLE16(b + 37));
    // After the serial clock: setting the clock resets the duty ratio.
    g.SetDutyRatioHighStart(lt::ReadLE16(b + 77));
    g.SetDutyRatioHighEnd(lt::ReadLE16(b + 79));
    g.SetGrayLevel(b[39]);
    g.SetLuminanceLevelInc(lt::ReadLE16(b + 40));
    g.SetLuminanceLevelDec(lt::ReadLE16(b + 42));
    g.SetRedCorrection(b[44]);
    g.SetGreenCorrection(b[45]);
    g.SetBlueCorrection(b[46]);
    g.SetColorSource(b[47], b[48], b[49], b[50]);
    g.SetNoSignalAction(b[51]);
    g.SetTemptureThreshold(b[52]);
    g.SetGClock(b[53]);

    // Old images of chip 16 kept the currents outside its register image:
    // move them in with that chip's encoding before the image decides.
    g.SetChipType(b[58]);
    if (b[58] == 16 && version <= 5) {
        SChipCustom regs;
        std::memcpy(regs.bytes, b + 110, 16);
        g.SetChipCustom(regs);
        g.SetRedCurrent(b[54]);
        g.SetGreenCurrent(b[55]);
        g.SetBlueCurrent(b[56]);
        // Puts the updated registers back into the block. SetChipCustom further down loads bytes
        // 110 to 125 again and would otherwise bring back the old gains.
        std::memcpy(b + 110, g.GetChipCustom().bytes, 16);
    }
    g.SetRedCurrent(b[54]);
    g.SetGreenCurrent(b[55]);
    g.SetBlueCurrent(b[56]);
    g.SetVirtualRedCurrent(b[57]);

    // SaveToBuffer leaves this chunk out when the mode is 0, so a missing chunk has to store a
    // fresh record here; otherwise the set would keep the void points it had before the load.
    SVoidPointInfo voidInfo;
    if (c.voidPoint) {
        const uint8_t* v = c.voidPoint->data() + 4;
        voidInfo.mode = int32_t(lt::ReadLE32(v));
        voidInfo.runLength1 = int32_t(lt::ReadLE32(v + 4));
        voidInfo.runLength2 = int32_t(lt::ReadLE32(v + 8));
        std::memcpy(voidInfo.map, v + 12, sizeof voidInfo.map);
    }
    g.SetVoidPointInfo(voidInfo);

    g.SetIsSerialChip(b[59]);
    g.SetClipReg(lt::ReadLE16(b + 60));
    g.SetClipRegEx(lt::ReadLE16(b + 62));
    g.SetLedFrameRate(lt::ReadLE16(b + 69));
    g.SetLineDir(b[64]);
    g.SetBrightSlowly(b[81]);
    g.SetBCDAsClock(b[72]);
    g.SetOutputExtendEx(b[82]);
    g.SetJ15LED1Same(b[83]);
    g.Set8nsOeEnable(b[84]);
    g.SetUseModifiedGama(b[85]);
    g.SetLineBlanking(lt::ReadBE16(b + 75));
    g.SetRealMoudleWidth(b[91]);
    g.SetRealMoudleHeight(b[92]);
    g.SetHubType(b[183]);
    g.HR_SetHighRefreshStyle(b[93]);
    g.SetSourceFreq(lt::ReadLEFloat(b + 87));

    // The chip's own grey clock lives in its register image, high byte first
    // with bit 15 as its marker.
    if (g.IsUseSelfGCK() && !(b[110] & 0x80)) {
        const uint16_t clock = lt::ReadLE16(b + 37);
        b[110] = uint8_t(0x80 | ((clock >> 8) & 0x7F));
        b[111] = uint8_t(clock);
    }
    SChipCustom regs;
    std::memcpy(regs.bytes, b + 110, 16);
    g.SetChipCustom(regs);
    g.SetSPMLinePerOutput(b[86]);

    // For older versions the values below replace what the block holds, even when the chunk was
    // long enough to contain those bytes. Both tables become the straight order, 0 to 15 and 16 to
    // 31.
    if (version < 3)
        for (int i = 0; i < 16; ++i) b[94 + i] = uint8_t(i);
    if (version < 4)
        for (int i = 0; i < 16; ++i) b[126 + i] = uint8_t(16 + i);
    if (version < 6) {
        lt::WriteLEFloat(b + 174, 60.0f);
        lt::WriteLEFloat(b + 184, 0.25f);
        lt::WriteLEFloat(b + 188, 0.25f);
        lt::WriteLEFloat(b + 192, 0.5f);
    }
    g.HR_SetBaseRefresh(lt::ReadLEFloat(b + 174));
    g.HR_SetScanStyle(b[182]);
    g.HR_SetMinOE(lt::ReadLEFloat(b + 178));

    // NaN needs its own test because clamp compares and would hand it through unchanged.
    auto unit = [](float p) { return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f); };
    float a = unit(lt::ReadLEFloat(b + 184));
    float d = unit(lt::ReadLEFloat(b + 188));
    const float e = unit(lt::ReadLEFloat(b + 192));
    // The two shares lie within the same span and cannot exceed it together. With 0.7 and 0.6 both
    // fall back to 0.25, rather than one being cut to suit the other.
    if (a + d > 1.0f) a = d = 0.25f;
    g.SetCloseStartTo4051EnablePercent(a);
    g.Set4051DisableToCloseEndPercent(d);
    g.Set4051EnableToLineSwitchPercent(e);
    std::memcpy(g.GetDataSwap(), b + 94, 16);
    std::memcpy(g.GetDataSwapEx32(), b + 126, 16);
    std::memcpy(g.GetDataSwapEx64(), b + 142, 32);
    for (int step = 0; step < 4; ++step) {
        // Two steps share a byte, the even one in the low half: 0x31 in byte 73 sets step 0 to 1
        // and step 1 to 3.
        const uint8_t byte = b[73 + step / 2];
        g.SetGrayCompensation(step, step % 2 ? byte >> 4 : byte & 0x0F);
    }

    const uint8_t* ps = c.pixelSequence;
    const int n = lt::ReadLE16(ps + 4);
    // Replaces the first n entries; those after them keep what the set held before.
    for (int i = 0; i < n; ++i) {
        const uint8_t* e3 = ps + 6 + 3 * i;
        g.SetPixelSequence(i, SPixelSequence{e3[0], lt::ReadLE16(e3 + 1)});
    }
    g.CalGamaTable();
    // Copied after CalGamaTable, so that nothing computed there can replace the table from the
    // image.
    if (c.modifiedGamma) std::memcpy(g.GetGamaTableModified(), c.modifiedGamma->data() + 4, 768);
    if (c.customScan) std::memcpy(g.GetCustomScanTable(), c.customScan->data() + 4, sizeof(SScanTable));
    SScanTable* scan = g.GetCustomScanTable();
    // A table without lines gets the plain order for the current scan mode: mode 8 gives 0 to 7.
    // The order stops at 32 entries even if the mode is larger.
    if (scan->lineCount == 0) {
        scan->lineCount = g.GetScanMode();
        for (int i = 0; i < g.GetScanMode() && i < 32; ++i) scan->lineOrder[i] = uint8_t(i);
    }
}

// 0 when the grid or the list took the chunk's shape, else E_READFILE.
HRESULT StoreLayout(CRcvLayout& layout, const uint8_t* l, uint32_t imageVersion) {
    const bool simple = l[4] == 0;
    layout.SetSimpleStyle(simple);
    const int cards = lt::ReadLE16(l + 5);
    // The chunk stores rows at byte 7 and columns at byte 9, while the call takes columns first.
    const int changed = simple ? layout.ChangeColRowCount(lt::ReadLE16(l + 9), lt::ReadLE16(l + 7))
                               : layout.ChangeTotalCount(cards);
    // Each region takes one record of the chunk: a grid larger than its
    // records would be read past them.
    if (!changed || layout.GetTotalCount() > cards) return lt::E_READFILE;
    layout.SetXOffset(int16_t(lt::ReadLE16(l + 11)));
    layout.SetYOffset(int16_t(lt::ReadLE16(l + 13)));
    // The offsets follow all the card records, so their start comes from the stored card count,
    // not from the size of the grid.
    const uint8_t* offsets = l + 15 + 13 * size_t(cards);
    for (int k = 0; k < layout.GetTotalCount(); ++k) {
        SRcvRegionData r;
        // Starts from the region as it is, because a chunk older than version 3 has no output
        // offsets and leaves that field alone.
        layout.GetRcvRegion(k, r);
        ApplyRegionHead(r, l + 15 + 13 * size_t(k));
        // Version 2 images count cards from 1.
        if (imageVersion == 2 && r.cardIndex > 0) --r.cardIndex;
        if (l[2] >= 3) {
            if (r.flags & SRcvRegionData::kOutOffset) {
                std::memcpy(r.outputOffsets, offsets, 16);
                // Moves on for flagged cards alone, since the others have no offsets in the chunk.
                // Cards have to be taken in stored order for each to get its own.
                offsets += 16;
            } else {
                std::memset(r.outputOffsets, 0, 16);
            }
        }
        layout.SetRcvRegionRaw(k, r);
    }
    // Runs after the loop, when every region of the grid has its size and place from the image.
    if (simple) layout.ReCalSimpleTopLeft();
    return S_OK;
}

// High-refresh values of basic chunks older than version 6.
void ConvertHighRefresh(CHWParamReceiver& set) {
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    const int h = g.GetScanMethod_High();
    // Turns an exponent into a count: 0 gives 0, 2 gives 3, 4 gives 15, and larger ones stay at 15
    // to fit four bits.
    const int fields = std::min(15, int(std::lround(std::pow(2.0, h))) - 1);
    g.SetScanMethod_High(uint8_t(fields));
    const float inc = float(g.GetLuminanceLevelInc());
    // With an increment of 2 and a clock of 8 this gives 128, or 16 when the 8 ns mode is on and
    // the clock does not count.
    const float minOE = g.Is8nsOeEnableInner() ? 8.0f * inc : 8.0f * inc * float(g.GetSerialClockFrequency());
    g.HR_SetMinOE(minOE);
    // Increment and clock at their 16-bit maxima give 3.4e10.
    const int whole = int(std::clamp(minOE, 0.0f, 2.0e9f));
    // Integer division rounds down to a multiple of 60: 200 becomes 180, and anything below 60
    // becomes 0.
    g.HR_SetBaseRefresh(float(60 * (set.HR_GetMaxBaseRefreshForMulti(whole) / 60)));
}

}  // namespace

// Stores the record exactly as given, checking the index and nothing else. Returns 0 without a
// change when n is out of range.
int CRcvLayout::SetRcvRegionRaw(int n, const SRcvRegionData& record) {
    if (!InRange(n)) return 0;
    m_regions[size_t(n)] = record;
    return 1;
}

uint32_t Zk4ParamImageCrc(const uint8_t* data, size_t length, uint32_t crc) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    // There is no inversion at the end, so a result can be passed in as crc to continue over a
    // further piece of data.
    for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ table[(crc ^ data[i]) & 0xFF];
    return crc;
}

// Must follow the same conditions as SaveToBuffer, which checks the capacity once against this
// length and then writes without further tests. A 16 by 16 module saved with flags 1 and no
// optional chunks takes 24 + 256 + 6 + 768 = 1054 bytes.
int CHWParamReceiver::GetFileLength(uint32_t partFlags) const {
    int length = int(kEnvelopeBytes);
    if (HasGeneral(partFlags)) {
        length += int(kBasicBytes) + 6 + 3 * PixelCount(m_general);
        if (m_general.GetVoidPointInfo()->mode != 0) length += int(kVoidBytes);
        if (m_general.IsUseModifiedGama()) length += int(kModGammaBytes);
        if (m_general.IsUseCustomScanTable()) length += int(kCustomScanBytes);
    }
    if (HasLayout(partFlags)) length += LayoutChunkLength(m_layout);
    return length;
}

HRESULT CHWParamReceiver::SaveToBuffer(uint8_t* buffer, uint32_t capacity, uint32_t partFlags) {
    // Held from the length calculation to the CRC, so the set cannot change in between. SaveToFile
    // calls in here with the lock already taken, so it has to allow nesting in one thread.
    CZk4LockGuard guard(this);
    const int length = GetFileLength(partFlags);
    if (!buffer || capacity < uint32_t(length)) return lt::E_BUFFERTOOSMALL;
    uint8_t* p = buffer;
    std::memcpy(p, SignatureFor(partFlags), 16);
    lt::WriteLE32(p + 16, kImageVersion);
    p += 20;
    CHWParamRcvGeneral& g = m_general;
    if (HasGeneral(partFlags)) {
        // Writes the chunk header as well as the defaults, so it has to come before FillBasic,
        // which starts at byte 4.
        BasicDefaults(p);
        FillBasic(p, g);
        p += kBasicBytes;
        const SVoidPointInfo* v = g.GetVoidPointInfo();
        if (v->mode != 0) {
            WriteChunkHeader(p, kVoidBytes, kChunkVoidPoint);
            lt::WriteLE32(p + 4, uint32_t(v->mode));
            lt::WriteLE32(p + 8, uint32_t(v->runLength1));
            lt::WriteLE32(p + 12, uint32_t(v->runLength2));
            std::memcpy(p + 16, v->map, sizeof v->map);
            p += kVoidBytes;
        }
        if (g.IsUseModifiedGama()) {
            WriteChunkHeader(p, kModGammaBytes, kChunkModifiedGamma);
            std::memcpy(p + 4, g.GetGamaTableModified(), 768);
            p += kModGammaBytes;
        }
        if (g.IsUseCustomScanTable()) {
            WriteChunkHeader(p, kCustomScanBytes, kChunkCustomScan);
            std::memcpy(p + 4, g.GetCustomScanTable(), sizeof(SScanTable));
            p += kCustomScanBytes;
        }
    }
    if (HasLayout(partFlags)) {
        const CRcvLayout& l = m_layout;
        const int cards = l.GetTotalCount();
        WriteChunkHeader(p, uint16_t(LayoutChunkLength(l)), kChunkLayout);
        p[4] = l.IsSimpleStyle() ? 0 : 1;
        lt::WriteLE16(p + 5, uint16_t(cards));
        lt::WriteLE16(p + 7, l.GetRowCount());
        lt::WriteLE16(p + 9, l.GetColCount());
        lt::WriteLE16(p + 11, uint16_t(l.GetXOffset()));
        lt::WriteLE16(p + 13, uint16_t(l.GetYOffset()));
        p += 15;
        SRcvRegionData r;
        // The position moves on even if a region cannot be read, which keeps each record at its
        // place for the loader.
        for (int k = 0; k < cards; ++k, p += 13)
            if (l.GetRcvRegion(k, r)) RegionHead(r, p);
        // A second pass, because the loader expects all the card records first and the offsets
        // packed together behind them, in card order.
        for (int k = 0; k < cards; ++k)
            if (l.GetRcvRegion(k, r) && (r.flags & SRcvRegionData::kOutOffset)) {
                std::memcpy(p, r.outputOffsets, 16);
                p += 16;
            }
    }
    if (HasGeneral(partFlags)) {
        const int n = PixelCount(g);
        // The largest length is 6 + 3 * 4096 = 12294 and fits the 16-bit field.
        WriteChunkHeader(p, uint16_t(6 + 3 * n), kChunkPixelSequence);
        lt::WriteLE16(p + 4, uint16_t(n));
        p += 6;
        for (int i = 0; i < n; ++i, p += 3) {
            const SPixelSequence* e = g.GetPixelSequence(i);
            p[0] = e->line;
            lt::WriteLE16(p + 1, e->position);
        }
    }
    const size_t body = size_t(p - buffer);
    // Covers everything before it, signature and version included. The loader takes the last four
    // bytes of the image as the CRC, so nothing may be written after this.
    lt::WriteLE32(p, Zk4ParamImageCrc(buffer, body));
    return S_OK;
}

HRESULT CHWParamReceiver::LoadFromBuffer(const uint8_t* image, uint32_t length, uint32_t partFlags) {
    CZk4LockGuard guard(this);
    if (!image || length < kEnvelopeBytes) return lt::E_INVALIDFILE;
    if (std::memcmp(image, SignatureFor(partFlags), 16) != 0) return lt::E_INVALIDFILE;
    // Tested before the chunks are walked, so a damaged image is reported as a checksum error and
    // not as a structure error.
    if (Zk4ParamImageCrc(image, length - 4) != lt::ReadLE32(image + length - 4)) return lt::E_CHECKSUM;

    SImageChunks chunks;
    HRESULT hr = WalkChunks(image, length, chunks);
    if (LT_FAILED(hr)) return hr;
    if (HasGeneral(partFlags)) {
        // These two chunks are required for the general part; void points, modified gamma and the
        // custom scan table may be missing.
        if (!chunks.basic || !chunks.pixelSequence) return lt::E_READFILE;
        if (LT_FAILED(hr = CheckPixelSequence(chunks))) return hr;
    }
    if (HasLayout(partFlags)) {
        if (!chunks.layout) return lt::E_READFILE;
        if (LT_FAILED(hr = CheckLayout(chunks))) return hr;
    }

    // Everything is stored into a copy first, so a load that fails leaves the
    // set as it was.
    CHWParamReceiver loaded(*this);
    if (HasGeneral(partFlags)) StoreGeneral(*loaded.GetParamGeneral(), *chunks.basic, chunks);
    if (HasLayout(partFlags)) {
        // Passes the version of the whole image at byte 16, which decides how cards are counted.
        // The layout chunk's own version is read inside.
        hr = StoreLayout(*loaded.GetRcvLayOut(), chunks.layout, lt::ReadLE32(image + 16));
        if (LT_FAILED(hr)) return hr;
    }
    // Comes after both parts are stored, because the conversion works on the whole set and
    // overwrites values that StoreGeneral put there.
    if (HasGeneral(partFlags) && (*chunks.basic)[2] < 6) ConvertHighRefresh(loaded);
    *this = loaded;
    return S_OK;
}

HRESULT CHWParamReceiver::SaveToFile(const QString& path, uint32_t partFlags) {
    std::vector<uint8_t> image;
    {
        // One lock covers sizing and filling, so the vector still has the right size when it is
        // filled. The block ends before the file is written, so other threads do not wait for the
        // disk.
        CZk4LockGuard guard(this);
        image.resize(size_t(GetFileLength(partFlags)));
        HRESULT hr = SaveToBuffer(image.data(), uint32_t(image.size()), partFlags);
        if (LT_FAILED(hr)) return hr;
    }
    const HRESULT hr = lt::WriteFileAtomically(
        path, QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    // Has to be tested before the general failure below, which would turn it into a write error.
    if (hr == E_ACCESSDENIED) return lt::E_OPENFILE;
    return LT_FAILED(hr) ? lt::E_WRITEFILE : S_OK;
}

HRESULT CHWParamReceiver::LoadFromFile(const QString& path, uint32_t partFlags) {
    // Only a regular file: a pipe would block the open, a device never end.
    if (!QFileInfo(path).isFile()) return lt::E_OPENFILE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lt::E_OPENFILE;
    const qint64 size = file.size();
    // Checked before the buffer is allocated, so the file's size cannot demand more than 256 KB. A
    // file of exactly 24 bytes has no chunks and is refused too.
    if (size <= qint64(kEnvelopeBytes) || size > kMaxFileBytes) return lt::E_INVALIDFILE;
    std::vector<uint8_t> image(static_cast<size_t>(size));
    // A file that became shorter since its size was taken fails here instead of leaving zeros at
    // the end of the image.
    if (file.read(reinterpret_cast<char*>(image.data()), size) != size) return lt::E_READFILE;
    return LoadFromBuffer(image.data(), uint32_t(image.size()), partFlags);
}
