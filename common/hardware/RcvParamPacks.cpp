// The packs the receiving and sending cards take their parameters in, built
// from a parameter set. Numbers in the packs are high byte first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "lt/endian.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvParamPacks.h"

namespace {

int Clamp(int s, int low, int high) {
    return std::clamp(s, low, high);
}

// The chip's register image with the scan mode folded into the fields each
// chip keeps it in.
void AdjustRegisters(uint8_t* r, uint8_t chip, int s) {
    auto setBits = [&](std::initializer_list<int> bytes, int shift, int width, int value) {
        // Only the field's own bits are replaced. For shift 2 and width 4 the mask is 0x3C, so s =
        // 8 stores 7 << 2 = 0x1C and leaves the other four bits alone.
        const int mask = ((1 << width) - 1) << shift;
        for (int i : bytes) r[i] = uint8_t((r[i] & ~mask) | ((value << shift) & mask));
    };
    switch (chip) {
        case 17:
            setBits({2, 4, 6}, 0, 3, Clamp(s, 1, 8) - 1);
            break;
        case 18:
            setBits({2, 4, 6}, 0, 5, Clamp(s, 1, 8) - 1);
            break;
        case 20: {
            // This chip takes a code rather than a count: 1, 2 and 4 become 0, 1 and 2, and other
            // counts above 1 become 3.
            const int code = s <= 1 ? 0 : s == 2 ? 1 : s == 4 ? 2 : 3;
            setBits({2}, 2, 2, code);
            r[2] &= 0x0F;
            r[4] = r[6] = r[2];
            break;
        }
        case 21:
        case 23:
            // Zero has to be caught first, since 0 - 1 would set the whole field.
            setBits({2}, 0, 3, s == 0 ? 0 : std::min(s, 8) - 1);
            break;
        case 24:
            setBits({2, 4, 6}, 2, 4, Clamp(s, 1, 8) - 1);
            break;
        case 25:
            setBits({2, 4, 6}, 2, 4, Clamp(s, 1, 16) - 1);
            r[3] |= 0x80;
            r[5] |= 0x80;
            r[7] |= 0x80;
            break;
        case 27:
            setBits({2, 4, 6}, 0, 5, Clamp(s, 1, 16) - 1);
            break;
        case 28:
            setBits({2, 4, 6}, 0, 5, Clamp(s, 1, 32) - 1);
            break;
        case 30:
            for (int i : {2, 4, 6}) {
                uint16_t v = uint16_t(r[i] | r[i + 1] << 8);
                v = uint16_t((v & ~(0x0F << 7)) | ((Clamp(s, 1, 16) - 1) << 7));
                lt::WriteBE16(r + i, v);
            }
            break;
        default:
            break;
    }
}

// The high nibble picks a group and the low nibble is kept: 1 to 2 give 0x10, 3 to 6 give 0x20, 7
// to 14 give 0x30 and 15 gives 0x40. So 0x35 becomes 0x25 and 0xF3 becomes 0x43. The tests must
// run from the highest group down.
uint8_t ScanMethodCode(uint8_t method) {
    const int high = method >> 4;
    const int low = method & 0x0F;
    if (high == 15) return uint8_t(low + 0x40);
    if (high >= 7) return uint8_t(low + 0x30);
    if (high >= 3) return uint8_t(low + 0x20);
    if (high >= 1) return uint8_t(low + 0x10);
    return uint8_t(low);
}

void PackHead(uint8_t* head, uint8_t kind, uint8_t index) {
    head[0] = kind;
    head[1] = head[2] = 0;
    head[3] = index;
}

}  // namespace

// Fills only the bytes it names and leaves the rest as the caller set them, so the pack should be
// initialised first. GetSaveToSCBuffer relies on this for byte 26.
HRESULT CHWParamReceiver::GetBasicParam(SBasicParamPack* pack) {
    if (!pack) return lt::E_PARAM;
    uint8_t* d = pack->data;
    CHWParamRcvGeneral& g = m_general;
    const SModuleInfo module = g.GetModuleInfo();
    const int lineDir = g.GetLineDir();

    // Worked in double from the stored single-precision value, so 2.8 (held
    // just below) is sent as 2.7.
    const double gamma = double(g.GetGamma());
    const int whole = int(gamma);
    const int tenth = int(10.0 * gamma - 10.0 * whole);
    // Whole part and first decimal share a byte, one nibble each: 2.5 is sent as 0x25.
    d[0] = uint8_t((whole & 0x0F) << 4 | (tenth & 0x0F));
    d[1] = g.GetRedCorrection();
    d[2] = g.GetGreenCorrection();
    d[3] = g.GetBlueCorrection();
    int width = module.width, height = module.height;
    // Cut lines reduce the width or the height, depending on the low bit of byte6, but leave at
    // least 1. A width of 64 with 4 cut is sent as 60.
    if (module.cutCount > 0) {
        if (module.byte6 & 1)
            width = std::max(1, width - module.cutCount);
        else
            height = std::max(1, height - module.cutCount);
    }
    // The two sides swap places with the line direction, so d[4] holds the height for directions 0
    // and 1 and the width for the others.
    if (lineDir == 0 || lineDir == 1) {
        d[4] = uint8_t(height);
        d[5] = uint8_t(width);
    } else {
        d[4] = uint8_t(width);
        d[5] = uint8_t(height);
    }
    const uint8_t modules = GetModuleCountInLineDir();
    d[6] = modules;
    d[7] = g.GetScanMode();
    d[8] = g.GetGrayLevel();
    lt::WriteBE16(d + 9, g.GetSerialClockFrequency());
    lt::WriteBE16(d + 11, g.GetOneScanLen());
    lt::WriteBE16(d + 13, uint16_t(modules * g.GetOneScanLen()));
    static constexpr uint8_t kScreenCode[4] = {2, 3, 0, 1};
    const uint8_t screen = g.GetScreenInfo().bytes[0];
    // Screen values of 4 and up lie outside the table and are sent as 0.
    d[15] = screen < 4 ? kScreenCode[screen] : 0;
    d[16] = g.GetColorSwap();
    // Chroma correction wins when both it and hue tuning are enabled, as the byte can announce
    // only one of them.
    d[17] = g.IsEnableChromaCorrect() ? 0x99 : g.IsEnableHueTune() ? 0x77 : 0;
    d[18] = g.IsDataReverse() ? 1 : 0;
    d[19] = g.IsOeHighValid() ? 1 : 0;
    const bool highRefresh = g.IsHighRefreshValid();
    const int oeWidth =
        highRefresh ? std::max(1, int(std::lround(g.HR_GetMinOE() / 8.0f))) : g.GetLuminanceLevelInc();
    lt::WriteBE16(d + 20, uint16_t(oeWidth));
    // Cut to 16 bits at once, so that the four parts worked out from it further down add up to the
    // very number sent here.
    const int closing = uint16_t(g.GetLuminanceLevelDec() + GetAddCloseTime());
    lt::WriteBE16(d + 22, uint16_t(closing));
    d[24] = module.byte2 != 1 ? 1 : 0;
    d[25] = uint8_t(g.GetNoSignalAction());
    d[27] = g.GetChipType();
    d[28] = g.IsSerialChip();
    d[29] = uint8_t(lineDir);
    d[30] = uint8_t(g.Is4051LowValid());
    lt::WriteBE16(d + 31, g.GetVoidPointCount());
    d[34] = ScanMethodCode(g.GetScanMethod());
    d[35] = g.GetSplitMethod();
    d[36] = g.GetSyncStyle();
    d[38] = g.Get123Check();
    // Only a clear flag is lifted: 2 (64 outputs) must reach the card as 2.
    d[39] = g.IsBCDAsClock();
    if (d[39] == 0 && (g.GetOutputExtendEx() & 0x0F)) d[39] = 1;
    d[40] = g.GetGrayCompensation()[0];
    d[41] = g.GetGrayCompensation()[1];
    lt::WriteBE16(d + 42, g.GetLineBlanking());
    lt::WriteBE16(d + 44, g.GetDutyRatioHighStart());
    lt::WriteBE16(d + 46, g.GetDutyRatioHighEnd());
    d[48] = uint8_t(g.GetRedCurrent());
    d[49] = uint8_t(g.GetGreenCurrent());
    d[50] = uint8_t(g.GetBlueCurrent());
    d[51] = g.GetVirtualRedCurrent();
    d[52] = g.IsBrightSlowly();
    d[53] = g.GetOutputExtendEx();
    d[55] = g.Is8nsOeEnable();
    d[56] = uint8_t(g.IsSyncToSource());
    if (g.IsSyncToSource()) {
        int total = 0, count = 0, delta = 0, rest = 0;
        float duty = 0;
        // If the calculation fails, bytes 57 to 65 stay as the caller left them, apart from the
        // refresh count below.
        if (LT_SUCCEEDED(CalDeltaEx(g.GetSourceFreq(), total, count, delta, rest, duty))) {
            lt::WriteBE24(d + 57, uint32_t(total));
            lt::WriteBE16(d + 60, uint16_t(count));
            lt::WriteBE16(d + 62, uint16_t(delta));
            lt::WriteBE16(d + 64, uint16_t(rest));
        }
        // Must follow the block above, because it replaces the count just written at byte 60.
        if (highRefresh) lt::WriteBE16(d + 60, g.HR_GetFrameRefreshCount());
    }
    d[66] = g.GetRealMoudleWidth();
    d[67] = g.GetRealMoudleHeight();
    d[68] = uint8_t(g.IsCaliFromMoudule());
    d[69] = uint8_t(g.IsByChipCurrent());
    d[70] = uint8_t(g.GetModuleInputCount());
    d[71] = uint8_t(g.GetHubType());
    // Splits the closing time into four consecutive parts: a from the front, b from the end, and
    // the remainder r divided into c and r - c. With 100 and shares of 0.25, 0.25 and 0.5, each
    // part is 25. Taking the last part by subtraction lets it absorb what truncation drops.
    const int a = int(float(closing) * g.GetCloseStartTo4051EnablePercent());
    const int b = int(float(closing) * g.Get4051DisableToCloseEndPercent());
    const int r = closing - a - b;
    const int c = int(float(r) * g.Get4051EnableToLineSwitchPercent());
    lt::WriteBE16(d + 72, uint16_t(a));
    lt::WriteBE16(d + 74, uint16_t(c));
    lt::WriteBE16(d + 76, uint16_t(r - c));
    lt::WriteBE16(d + 78, uint16_t(b));
    std::memcpy(d + 80, g.GetDataSwapEx32(), 16);
    std::memcpy(d + 96, g.GetDataSwap(), 16);
    // Works on a copy, so the scan mode is folded into the sent registers and not into the stored
    // ones.
    SChipCustom regs = g.GetChipCustom();
    AdjustRegisters(regs.bytes, g.GetChipType(), g.GetScanMode());
    std::memcpy(d + 112, regs.bytes, 16);
    // These two are written low byte first, unlike the other 16-bit numbers in this pack.
    lt::WriteLE16(d + 128, g.GetClipReg());
    lt::WriteLE16(d + 130, g.GetClipRegEx());
    d[144] = g.GetSpMoudleSetting();
    std::memcpy(d + 176, g.GetDataSwapEx64(), 32);
    return S_OK;
}

// A custom table is passed on as stored; otherwise the default one is calculated anew on each
// call, so it follows the current settings.
HRESULT CHWParamReceiver::GetScanTable(SScanTablePack* pack) {
    if (!pack) return lt::E_PARAM;
    if (m_general.IsUseCustomScanTable()) {
        std::memcpy(pack->data, m_general.GetCustomScanTable(), sizeof pack->data);
    } else {
        SScanTable table{};
        CalScanTalbeDefault(table);
        std::memcpy(pack->data, &table, sizeof pack->data);
    }
    return S_OK;
}

HRESULT CHWParamReceiver::GetGamaTable(SGamaTablePack* pack) const {
    if (!pack) return lt::E_PARAM;
    const CHWParamRcvGeneral& g = m_general;
    // The adjustment below is made on the copy in the pack, so the stored table keeps its values.
    // It looks only at the second byte of each of the first 32 two-byte entries.
    std::memcpy(pack->data, g.IsUseModifiedGama() ? g.GetGamaTableModified() : g.GetGamaTable(), 768);
    switch (g.GetChipType()) {
        case 17:
        case 18:
        case 19:
        case 20:
        case 24:
        case 25:
        case 27:
        case 28:
        case 30:
            // These chips take no grey value of 1 in their lowest steps.
            for (int i = 0; i < 32; ++i)
                if (pack->data[2 * i + 1] == 1) pack->data[2 * i + 1] = 2;
            break;
        default:
            break;
    }
    return S_OK;
}

// Mode 2 sends the stored map, mode 1 builds one from two run lengths, and other modes fail.
// Callers therefore have to check for mode 0 first, as GetSaveToSCBuffer does.
HRESULT CHWParamReceiver::GetVoidTablePack(SVoidPointPack* pack) const {
    if (!pack) return lt::E_PARAM;
    const SVoidPointInfo* v = m_general.GetVoidPointInfo();
    if (v->mode == 2) {
        std::memcpy(pack->data, v->map, sizeof pack->data);
        return S_OK;
    }
    if (v->mode != 1) return E_FAIL;
    // Runs of A zeros and B ones, alternating from a run of zeros; a run of
    // length 0 never ends.
    const int runs[2] = {v->runLength1, v->runLength2};
    int value = 0, left = runs[0];
    std::memset(pack->data, 0, sizeof pack->data);
    for (int pos = 0; pos < 8192; ++pos) {
        // Lengths 3 and 2 give the values 0, 0, 0, 1, 1, 0, 0, 0 and so on. With lengths 3 and 0,
        // the value turns to 1 after three zeros and stays there.
        while (left == 0 && runs[value] != 0) {
            value ^= 1;
            left = runs[value];
        }
        const int i = pos % 8;
        if (value && i != 0) pack->data[pos / 8] |= uint8_t(1 << (8 - i));
        // An endless run keeps left at 0; counting below that would lose the mark the loop above
        // tests for.
        if (left > 0) --left;
    }
    return S_OK;
}

// On entry count is the room in packs, on return the number filled. Only head[3] is written in the
// head, so the caller supplies the kind.
HRESULT CHWParamReceiver::GetPixelSequencePacks(SPixelSequencePack* packs, int* count) const {
    if (!packs || !count) return lt::E_PARAM;
    const SModuleInfo m = m_general.GetModuleInfo();
    const int n = int(m.width) * int(m.height);
    // Rounded up, so that a last pack that is only partly used is still counted.
    const int needed = (n + SPixelSequencePack::kEntries - 1) / SPixelSequencePack::kEntries;
    const int written = std::clamp(std::min(needed, *count), 0, SPixelSequencePack::kMaxPacks);
    for (int i = 0; i < written; ++i) {
        packs[i].head[3] = uint8_t(i);
        for (int j = 0; j < SPixelSequencePack::kEntries; ++j) {
            // Places without a sequence entry are written as zeros, which also pads the end of the
            // last pack.
            const SPixelSequence* e = m_general.GetPixelSequence(SPixelSequencePack::kEntries * i + j);
            uint8_t* out = packs[i].data + 3 * j;
            out[0] = e ? e->line : 0;
            lt::WriteBE16(out + 1, e ? e->position : 0);
        }
    }
    *count = written;
    return S_OK;
}

// Sends each card's rectangle in card index order, 10 bytes a card: left, top, right, bottom and
// fill. Here too count is the room on entry and the number of packs filled on return. Cards that
// don't fit are left out without an error.
HRESULT CHWParamReceiver::GetCardAreaPacks(SCardAreaPack* packs, int* count, int verticalOffset) const {
    if (!packs || !count) return lt::E_PARAM;
    const int cards = m_layout.GetValidCount();
    const int needed = (cards + SCardAreaPack::kAreas - 1) / SCardAreaPack::kAreas;
    const int written = std::clamp(std::min(needed, *count), 0, needed);
    const int lineDir = m_general.GetLineDir();
    const int longest = lineDir == 0 || lineDir == 1   ? m_layout.GetValidRcvMaxWidth()
                        : lineDir == 2 || lineDir == 3 ? m_layout.GetValidRcvMaxHeight()
                                                       : 0;
    // The region of each card index, as FindByCardIndex finds it (the first
    // valid one), in one pass: the per-picture build must not be quadratic.
    std::array<int16_t, CRcvLayout::kMaxRegions> regionOf;
    regionOf.fill(-1);
    // Going from the last region to the first lets the earliest one with a given index overwrite
    // later ones. Holes are skipped, as they may carry the index of a valid card.
    for (int k = m_layout.GetTotalCount() - 1; k >= 0; --k) {
        const SRcvRegionData* r = m_layout.GetRcvRegion(k);
        if (r && !(r->flags & SRcvRegionData::kNoUse) && r->cardIndex >= 0 && r->cardIndex < cards)
            regionOf[size_t(r->cardIndex)] = int16_t(k);
    }
    for (int i = 0; i < written; ++i) {
        packs[i].head[3] = uint8_t(i);
        for (int j = 0; j < SCardAreaPack::kAreas; ++j) {
            const int card = SCardAreaPack::kAreas * i + j;
            if (card >= cards) break;
            const int k = regionOf[size_t(card)];
            SRcvShowRect rect;
            // An index that no region holds leaves its 10 bytes as the caller set them, so clear
            // the packs beforehand.
            if (k < 0 || !m_layout.GetRcvShowRect(k, rect)) continue;
            int x = rect.x, y = rect.y + verticalOffset;
            const int right = x + rect.width;
            int bottom = y + rect.height;
            // The fill is what a card lacks to the longest one along the line direction: a width
            // of 96 against 128 leaves 32.
            int fill = (lineDir == 0 || lineDir == 1) ? longest - rect.width : longest - rect.height;
            // Directions 2 and 3 stretch the rectangle instead of sending a fill. With 32 missing,
            // direction 2 moves the bottom down by 32, and direction 3 moves the top up by 32 but
            // not above 0.
            if (lineDir == 2) {
                bottom += fill;
                fill = 0;
            } else if (lineDir == 3) {
                y = y < fill ? 0 : y - fill;
                fill = 0;
            }
            uint8_t* out = packs[i].data + 10 * j;
            lt::WriteBE16(out, uint16_t(x));
            lt::WriteBE16(out + 2, uint16_t(y));
            lt::WriteBE16(out + 4, uint16_t(right));
            lt::WriteBE16(out + 6, uint16_t(bottom));
            lt::WriteBE16(out + 8, uint16_t(fill));
        }
    }
    *count = written;
    return S_OK;
}

// Collects the output offsets either of all valid cards or only of those flagged kOutOffset, in
// list order. Each record names its card by card index, so the order doesn't matter for matching
// them. On entry count is the room in records, on return the number written.
HRESULT CHWParamReceiver::GetOutputOffsetPack(SOutputOffset* records, uint16_t* count, int allCards) const {
    if (!records || !count) return lt::E_PARAM;
    const int limit = allCards ? m_layout.GetValidCount() : m_layout.GetOutOffsetCount();
    const int room = std::min<int>(*count, limit);
    int written = 0;
    for (int k = 0; k < m_layout.GetTotalCount() && written < room; ++k) {
        const SRcvRegionData* r = m_layout.GetRcvRegion(k);
        if (!r || (r->flags & SRcvRegionData::kNoUse)) continue;
        if (!allCards && !(r->flags & SRcvRegionData::kOutOffset)) continue;
        // Bytes 0 to 2 of the record aren't touched here and keep what the caller put there.
        uint8_t* out = records[written++].bytes;
        lt::WriteBE16(out + 3, uint16_t(r->cardIndex));
        std::memcpy(out + 5, r->outputOffsets, 16);
    }
    *count = uint16_t(written);
    return S_OK;
}

// Builds the whole image from the packs above, each at a fixed offset, copying their data but not
// their heads. The buffer must hold kSendingCardImageBytes. A failure returns midway with the
// parts before it already written.
HRESULT CHWParamReceiver::GetSaveToSCBuffer(uint8_t* buffer, uint16_t) {
    if (!buffer) return lt::E_PARAM;
    // Sections that are skipped or only partly filled thus read as zeros instead of leftovers.
    std::memset(buffer, 0, kSendingCardImageBytes);

    SBasicParamPack basic{};
    PackHead(basic.head, 5, 0);
    // Has to be set here, since GetBasicParam doesn't write byte 26.
    basic.data[26] = 128;
    GetBasicParam(&basic);
    std::memcpy(buffer, basic.data, sizeof basic.data);

    if (m_general.GetVoidPointInfo()->mode != 0) {
        SVoidPointPack voids{};
        HRESULT hr = GetVoidTablePack(&voids);
        if (LT_FAILED(hr)) return hr;
        std::memcpy(buffer + 0x100, voids.data, sizeof voids.data);
    }

    SGamaTablePack gamma{};
    PackHead(gamma.head, 4, 0);
    GetGamaTable(&gamma);
    std::memcpy(buffer + 0x1000, gamma.data, sizeof gamma.data);

    SPixelSequencePack sequence[SPixelSequencePack::kMaxPacks] = {};
    for (int i = 0; i < SPixelSequencePack::kMaxPacks; ++i) PackHead(sequence[i].head, 3, uint8_t(i));
    int packs = SPixelSequencePack::kMaxPacks;
    GetPixelSequencePacks(sequence, &packs);
    for (int i = 0; i < packs; ++i) std::memcpy(buffer + 0x3000 + 768 * i, sequence[i].data, 768);

    SCardAreaPack areas[3] = {};
    for (int i = 0; i < 3; ++i) PackHead(areas[i].head, 2, uint8_t(i));
    // The image has room for three area packs, at 0x7000, 0x7500 and 0x7A00. Cards beyond those
    // are not stored.
    int areaPacks = 3;
    HRESULT hr = GetCardAreaPacks(areas, &areaPacks, 0);
    if (LT_FAILED(hr)) return hr;
    for (int i = 0; i < areaPacks; ++i) std::memcpy(buffer + 0x7000 + 1280 * i, areas[i].data, 1280);
    return S_OK;
}
