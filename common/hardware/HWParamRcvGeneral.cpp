/*
 * Holds the general settings of a card that drives LED modules and derives the gamma table, pixel
 * order, output lookup, timing limits and chip layout from them. A reset writes the plain fields
 * first, then the scan mode, then the pixel order and gamma, because the later steps read the
 * earlier values. Layout queries split a card into module blocks, assign pixels to chips through
 * the void-point map, and join both into chains per output. Locking and the modified flag are
 * passed on to the owner.
 */
#include "zk4common/HWParamRcvGeneral.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <new>

#include "HWRounding.h"
#include "zk4common/HWParamReceiver.h"

using zk4hw::RoundHalfAway;

CHWParamRcvGeneral::CHWParamRcvGeneral(CHWParamReceiver* owner) : m_owner(owner) {
    Reset();
}

CHWParamRcvGeneral::~CHWParamRcvGeneral() = default;

int CHWParamRcvGeneral::Lock() {
    return m_owner.Lock();
}
void CHWParamRcvGeneral::Unlock() {
    m_owner.Unlock();
}
int CHWParamRcvGeneral::IsModified() const {
    return m_owner.IsModified();
}
void CHWParamRcvGeneral::SetModified(int modified) {
    m_owner.SetModified(modified);
}

void CHWParamRcvGeneral::ResetFields() {
    // The OE step unit follows the 8 ns option as it stands when the reset starts.
    const uint16_t inc = m_8nsOeEnable ? 8 : 1;
    m_screenInfo = SScreenInfo{};
    m_moduleInfo = SModuleInfo{};
    m_realModuleWidth = 16;
    m_realModuleHeight = 16;
    m_caliFromModule = 0;
    m_serialClock = 8;
    m_dutyHighStart = 0;
    m_dutyHighEnd = 0;
    m_grayLevel = 12;
    // With the option on, a first reset stores 8 and clears the option further down, so a second
    // reset in a row stores 1.
    m_luminanceInc = inc;
    m_luminanceDec = 0;
    m_4051LowValid = 0;
    m_closeStartTo4051EnablePercent = 0.25f;
    m_4051DisableToCloseEndPercent = 0.25f;
    m_4051EnableToLineSwitchPercent = 0.5f;
    m_lineBlanking = 0;
    m_gamma = 2.8f;
    m_brightFrom1 = 0;
    m_scanMethod = 0;
    m_splitMethod = 0;
    m_syncStyle = 0;
    m_123Check = 0;
    m_bcdAsClock = 0;
    m_brightSlowly = 0;
    m_outputExtend = 0;
    m_j15Led1Same = 1;
    m_8nsOeEnable = 0;
    m_oeHighValid = 0;
    m_dataReverse = 0;
    m_redSource = 2;
    m_greenSource = 1;
    m_blueSource = 0;
    m_virtualRedSource = 3;
    m_noSignalAction = 1;
    m_specialModule = 0;
    m_spmLinesPerOutput = 0;
    m_gClock = 20;
    m_enableHueTune = 0;
    m_enableChromaCorrect = 0;
    m_enableTemptureProtect = 0;
    m_byChipCurrent = 0;
    m_temptureThreshold = 50;
    m_verticalRoutine = 0;
    m_chipType = 0;
    m_serialChip = 0;
    m_clipReg = 0;
    m_clipRegEx = 0;
    std::fill(std::begin(m_outputOffset), std::end(m_outputOffset), uint8_t(0));
    m_doVSync = 0;
    m_ledFrameRate = 0;
    m_lineDir = 0;
    m_hubType = 0;
    m_chipCustom = SChipCustom{};
    m_useSeparateGamma = 0;
    m_useCustomScanTable = 0;
    m_customScanTable = SScanTable{};
    m_syncToSource = 0;
    m_sourceFreq = 60.0f;
    m_hrBaseRefresh = 180.0f;
    m_hrMinOE = 8.0f;
    m_hrScanStyle = 0;
    m_hrStyle = 0;
}

// Leaves scan mode 16, not 8: ResetIS sets the mode again, and the line order written for 8 is
// overwritten by the longer one.
void CHWParamRcvGeneral::Reset() {
    ResetFields();
    SetScanMode(8);
    ResetIS();
}

// Keeps the module size, chip type, gray level and gamma value. The final call rebuilds the pixel
// order and gamma table from them, so the scan mode has to be set before it.
void CHWParamRcvGeneral::ResetIS() {
    m_redCorrection = m_greenCorrection = m_blueCorrection = 255;
    m_currentR = m_currentG = m_currentB = 43;
    m_virtualRedCurrent = 43;
    m_oeHighValid = 0;
    m_dataReverse = 0;
    m_doVSync = 0;
    m_ledFrameRate = 0;
    m_splitMethod = 0;
    m_specialModule = 0;
    m_spmLinesPerOutput = 0;
    m_verticalRoutine = 0;
    SetScanMode(16);
    m_voidPointInfo = SVoidPointInfo{};
    m_moduleInfo.voidPointCount = 0;
    m_moduleInfo.cutCount = 0;
    m_lineBlanking = 0;
    m_moduleInfo.byte2 = 1;
    m_serialChip = 0;
    std::fill(std::begin(m_grayCompensation), std::end(m_grayCompensation), uint8_t(0));
    // The three swap tables start as one identity map over outputs 0 to 63, so each output is
    // found once, at its own number.
    for (int i = 0; i < 16; ++i) m_dataSwap[i] = uint8_t(i);
    for (int i = 0; i < 16; ++i) m_dataSwapEx32[i] = uint8_t(16 + i);
    for (int i = 0; i < 32; ++i) m_dataSwapEx64[i] = uint8_t(32 + i);
    m_useModifiedGamma = 0;
    std::fill(std::begin(m_gammaTableModified), std::end(m_gammaTableModified), uint8_t(0));
    ResetSeqAndGama();
}

void CHWParamRcvGeneral::ResetSeqAndGama() {
    const int pixels = m_moduleInfo.width * m_moduleInfo.height;
    int perLine = m_scanMode ? pixels / m_scanMode : 0;
    if (perLine == 0) perLine = 1;
    // Entries past the module keep what they hold.
    const int n = std::min(pixels, kPixelSequenceCount);
    for (int i = 0; i < n; ++i) m_pixelSequence[i] = {uint8_t(i / perLine), uint16_t(i % perLine)};
    CalGamaTable();
}

// Fills 256 two-byte entries, high byte first, scaled to the gray depth of the chip type. A
// changed gray level or gamma shows only after this runs again.
void CHWParamRcvGeneral::CalGamaTable() {
    int bits;
    const uint8_t code = m_chipType;
    // Code 34 must be tested before the range that contains it, or it would get 8 bits instead of
    // 5.
    if (code == 34)
        bits = 5;
    else if (code >= 32 && code <= 38)
        bits = 8;
    else if (code == 39)
        bits = (m_grayLevel == 8 || m_grayLevel == 12 || m_grayLevel == 14 || m_grayLevel == 16) ? m_grayLevel
                                                                                                 : 8;
    else
        bits = m_grayLevel;
    // A stored depth above 16 cannot be shown in 16-bit entries.
    bits = std::clamp(bits, 0, 16);
    const float top = float((1u << bits) - 1);
    const double gamma = m_gamma;
    for (int i = 0; i < 256; ++i) {
        double v;
        if (!m_brightFrom1) {
            v = top * std::pow(i / 255.0, gamma);
        } else if (i == 0) {
            v = 0;
        } else {
            // Shifts the curve so that input 0 would give 1 and input 255 still gives the top.
            // With 12 bits and gamma 2.8, input 1 yields about 1.2 and is stored as 1, where the
            // plain curve rounds to 0.
            const double base = std::pow(1.0 / top, 1.0 / gamma);
            v = top * std::pow(base + i * (1.0 - base) / 255.0, gamma);
        }
        // Infinite and NaN results, such as those from a depth of 0 bits, become 0 instead of
        // reaching the integer conversion.
        int32_t r = std::isfinite(v) ? RoundHalfAway(std::clamp(v, -65535.0, 65535.0)) : 0;
        const uint16_t e = uint16_t(std::clamp(r, 0, 65535));
        m_gammaTable[2 * i] = uint8_t(e >> 8);
        m_gammaTable[2 * i + 1] = uint8_t(e);
    }
    // Entries 0 to 63 are repeated twice behind the 512 bytes of the main table, so the buffer
    // must hold 768 bytes.
    std::copy(m_gammaTable, m_gammaTable + 128, m_gammaTable + 512);
    std::copy(m_gammaTable, m_gammaTable + 128, m_gammaTable + 640);
}

void CHWParamRcvGeneral::SetIsBrightFrom1(BOOL on) {
    m_brightFrom1 = on;
    CalGamaTable();
}

// A new clock resets the duty edges to the second half of the period: 20 gives 10 and 20. An equal
// value returns early and keeps the edges as they are.
void CHWParamRcvGeneral::SetSerialClockFrequency(uint16_t f) {
    if (f == m_serialClock) return;
    m_serialClock = f;
    m_dutyHighStart = uint16_t(f / 2);
    m_dutyHighEnd = f;
}

// lineCount takes the full value, while the order has room for 32 lines. The pixel order follows
// the old mode until ResetSeqAndGama runs.
void CHWParamRcvGeneral::SetScanMode(uint8_t n) {
    m_scanMode = n;
    m_customScanTable.lineCount = n;
    for (int i = 0; i < n && i < 32; ++i) m_customScanTable.lineOrder[i] = uint8_t(i);
}

const SPixelSequence* CHWParamRcvGeneral::GetPixelSequence(int i) const {
    return i >= 0 && i < kPixelSequenceCount ? &m_pixelSequence[i] : nullptr;
}

void CHWParamRcvGeneral::SetPixelSequence(int i, const SPixelSequence& entry) {
    if (i >= 0 && i < kPixelSequenceCount) m_pixelSequence[i] = entry;
}

// Two steps share a byte, the even one in the low half: step 5 is the high half of byte 2.
uint8_t CHWParamRcvGeneral::GetGrayCompensation(int step) const {
    if (step < 0 || step > 15) return 0;
    const uint8_t b = m_grayCompensation[step / 2];
    return step % 2 ? uint8_t(b >> 4) : uint8_t(b & 0x0F);
}

void CHWParamRcvGeneral::SetGrayCompensation(int step, int value) {
    if (step < 0 || step > 15) return;
    const uint8_t v = uint8_t(std::clamp(value, 0, 15));
    uint8_t& b = m_grayCompensation[step / 2];
    b = step % 2 ? uint8_t((b & 0x0F) | v << 4) : uint8_t((b & 0xF0) | v);
}

// Not a plain getter: each call recomputes bit 0x20 of the stored style from the chip type and
// scan method and leaves the other bits alone.
int32_t CHWParamRcvGeneral::HR_GetHighRefreshStyle() {
    m_hrStyle &= ~0x20;
    if (!IsPWMChip() && (m_scanMethod & 0x0F) == 1) m_hrStyle |= 0x20;
    return m_hrStyle;
}

// ---------------------------------------------------------------------------
// Derived queries

uint16_t CHWParamRcvGeneral::GetOneScanLen() const {
    if (m_scanMode == 0) return 0;
    return uint16_t(m_moduleInfo.width * m_moduleInfo.height / m_scanMode);
}

uint16_t CHWParamRcvGeneral::GetOneScanLenExtra() const {
    return uint16_t(GetOneScanLen() + m_moduleInfo.voidPointCount);
}

int CHWParamRcvGeneral::GetPixelRoutingStepCount() const {
    if (m_scanMode == 0) return 0;
    return int(uint16_t(m_moduleInfo.width * m_moduleInfo.height / m_scanMode)) + m_scanMode - 1;
}

// Counts how many blocks fit into the real module across the line direction: a real width of 64
// over blocks of 16 gives 4. The result is at least 1.
int CHWParamRcvGeneral::GetModuleInputCount() const {
    int n = 1;
    if (m_lineDir == 2 || m_lineDir == 3)
        n = m_moduleInfo.width ? m_realModuleWidth / m_moduleInfo.width : 1;
    else if (m_lineDir == 0 || m_lineDir == 1)
        n = m_moduleInfo.height ? m_realModuleHeight / m_moduleInfo.height : 1;
    return std::max(n, 1);
}

int CHWParamRcvGeneral::GetOutputCount() const {
    if (m_bcdAsClock == 2) return 64;
    if ((m_outputExtend & 0x0F) != 0 || m_bcdAsClock == 1) return 32;
    return 16;
}

// Packs four 2-bit source numbers, red lowest. The defaults 2, 1, 0 and 3 give 2 + 4 + 0 + 192 =
// 0xC6.
uint8_t CHWParamRcvGeneral::GetColorSwap() const {
    auto src = [](int32_t s) { return s >= 1 && s <= 3 ? uint8_t(s) : uint8_t(0); };
    return uint8_t(src(m_redSource) | src(m_greenSource) << 2 | src(m_blueSource) << 4 |
                   src(m_virtualRedSource) << 6);
}

uint8_t CHWParamRcvGeneral::GetSpMoudleSetting() const {
    if (!m_specialModule) return 0;
    return m_spmLinesPerOutput == 1 ? 0x81 : 0x80;
}

bool CHWParamRcvGeneral::IsHighRefreshValid() const {
    return m_chipType < 16 && (m_scanMethod & 0x0F) != 0;
}

int CHWParamRcvGeneral::GetMinOE() const {
    // The self comparison is false only for NaN, which becomes 0; the clamp keeps the conversion
    // to int in range.
    if (IsHighRefreshValid()) return m_hrMinOE == m_hrMinOE ? int(std::clamp(m_hrMinOE, -2.0e9f, 2.0e9f)) : 0;
    if (m_8nsOeEnable) return m_luminanceInc * 8;
    // Both factors are 16-bit: the product can pass the range of int.
    return int(std::min<int64_t>(int64_t(GetSerialClockFrequency()) * m_luminanceInc * 8, INT32_MAX));
}

uint8_t CHWParamRcvGeneral::HR_GetFrameRefreshCount() const {
    if (!IsHighRefreshValid() || m_sourceFreq == 0.0f) return 0;
    const double v = double(m_hrBaseRefresh) / m_sourceFreq;
    return uint8_t(RoundHalfAway(std::clamp(v, -1e6, 1e6)));
}

// Divides the nanoseconds of one refresh by the time one chip needs. Scan mode 16 with clock 8
// needs (4096 + 16) * 64 * 1.09, about 286853, so 58 chips fit at 60 Hz.
int CHWParamRcvGeneral::GetScanPWMMaxChipCount(float refresh) const {
    if (!IsSacnPWMChip() || !(refresh > 0)) return -1;
    const uint16_t clock = GetSerialClockFrequency();
    if (clock == 0) return -1;
    const double d = (double(m_scanMode) * 256 + 16) * clock * 8 * 1.09;
    return int(1e9 / refresh / d);
}

// Converts chips of 16 points into pixels along the line. With 115 chips and 2 points of a scan
// per pixel column or row, the result is 115 * 16 / 2 = 920.
int CHWParamRcvGeneral::GetScanPWMMaxLen(float refresh) const {
    if (!IsSacnPWMChip()) return -1;
    const int n = GetScanPWMMaxChipCount(refresh);
    const int side = (m_lineDir == 0 || m_lineDir == 1) ? m_moduleInfo.width : m_moduleInfo.height;
    if (side == 0) return -1;
    const int perModule = GetOneScanLen() / side;
    if (perModule == 0) return -1;
    return n * 16 / perModule;
}

// The caller passes the same counters for each table, so an output named in two different tables
// is caught too. Entries of 64 and above are skipped.
bool CHWParamRcvGeneral::CountOutputUse(const uint8_t* table, int n, int* seen) const {
    for (int i = 0; i < n; ++i) {
        const uint8_t a = table[i];
        if (a >= 64) continue;
        if (seen[a]++) return false;
    }
    return true;
}

bool CHWParamRcvGeneral::IsSwapOneOneCorresponding() const {
    // The owner judges only the outputs its layout uses; the check below looks for repeats and
    // serves an object without an owner.
    if (m_owner.Get()) return m_owner.Get()->IsValidSwapOneOneCorresponding() != 0;
    int seen[64] = {};
    if (!CountOutputUse(m_dataSwap, 16, seen)) return false;
    if (((m_outputExtend & 0x0F) || m_bcdAsClock == 1) && !CountOutputUse(m_dataSwapEx32, 16, seen))
        return false;
    if (m_bcdAsClock == 2 && !CountOutputUse(m_dataSwapEx64, 32, seen)) return false;
    return true;
}

// Inverts the swap tables: a hit at index 3 of m_dataSwapEx32 gives 19. 255 stands for both an
// invalid mapping and an output that is not found.
uint8_t CHWParamRcvGeneral::FindOutputAddress(int logical) const {
    if (!IsSwapOneOneCorresponding()) return 255;
    for (int i = 0; i < 16; ++i)
        if (m_dataSwap[i] == logical) return uint8_t(i);
    if ((m_outputExtend & 0x0F) || m_bcdAsClock == 1)
        for (int i = 0; i < 16; ++i)
            if (m_dataSwapEx32[i] == logical) return uint8_t(i + 16);
    if (m_bcdAsClock == 2)
        for (int i = 0; i < 32; ++i)
            if (m_dataSwapEx64[i] == logical) return uint8_t(i + 32);
    return 255;
}

// ---------------------------------------------------------------------------
// Void points

bool CHWParamRcvGeneral::IsVoidPoint(int j) const {
    // Two bits per point, lowest first: point 6 sits in bits 4 and 5 of byte 1. The callers keep j
    // between 0 and 4095.
    const uint8_t code = uint8_t(m_voidPointInfo.map[j / 4] >> (2 * (j % 4)) & 0x03);
    return code == 2;
}

int CHWParamRcvGeneral::NonVoidIndex(int n) const {
    int seen = 0;
    for (int j = 0; j < 4096; ++j) {
        if (IsVoidPoint(j)) continue;
        if (seen++ == n) return j;
    }
    return -1;
}

// Inverse of NonVoidIndex: with only point 2 void, point 3 gives 2. A void point gets the index of
// the usable point before it, or -1 if there is none.
int CHWParamRcvGeneral::NonVoidCountUpTo(int n) const {
    if (n > 4095) return -1;
    int count = 0;
    for (int j = 0; j <= n; ++j)
        if (!IsVoidPoint(j)) ++count;
    return count - 1;
}

// The map describes one scan length and repeats for the next ones. With 32 real and 16 void
// points, n = 70 is point 6 of stretch 2: NonVoidIndex(6) + 2 * 48, or 102 if points 0 to 6 are
// not void.
int CHWParamRcvGeneral::RealPointToVoidPoint(int n) const {
    if (m_voidPointInfo.mode != 2) return n;
    if (n < 0) return -1;
    const int L = GetOneScanLen();
    if (L == 0) return -1;
    const int V = m_moduleInfo.voidPointCount;
    if (n < L) return NonVoidIndex(n);
    const int inner = NonVoidIndex(n % L);
    return inner < 0 ? -1 : inner + (n / L) * (L + V);
}

// Walks back in stretches of real plus void points. In the same case, 102 is point 6 of stretch 2
// and returns to 6 + 2 * 32 = 70.
int CHWParamRcvGeneral::VoidPointToRealPoint(int n) const {
    if (m_voidPointInfo.mode != 2) return n;
    if (n < 0) return -1;
    const int L = GetOneScanLen();
    const int P = L + m_moduleInfo.voidPointCount;
    if (P == 0) return -1;
    if (n < P) return NonVoidCountUpTo(n);
    const int inner = NonVoidCountUpTo(n % P);
    return inner < 0 ? -1 : inner + (n / P) * L;
}

// ---------------------------------------------------------------------------
// Chip points and module blocks

HRESULT CHWParamRcvGeneral::GetChipPointInfos(std::vector<SChipPointsInfo>& chips) const {
    // A pixel's position, after void points are put in, picks a chip of 16 points, so equal
    // positions on different scan lines share a chip. On failure the list comes back empty.
    chips.clear();
    const int w = m_moduleInfo.width;
    const int h = m_moduleInfo.height;
    if (w == 0 || h == 0 || m_scanMode == 0) return E_FAIL;
    const int K = (GetOneScanLen() + m_moduleInfo.voidPointCount) / 16;
    // Each chip's record is 32 KB: a void-point count from a bad file must not
    // make this allocate gigabytes.
    if (K > kMaxChipsPerModule) return E_INVALIDARG;
    try {
        chips.resize(size_t(K));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const int pixels = std::min(w * h, kPixelSequenceCount);
    for (int i = 0; i < pixels; ++i) {
        const int point = RealPointToVoidPoint(m_pixelSequence[i].position);
        const int chip = point < 0 ? -1 : point / 16;
        if (chip < 0 || chip >= K) {
            chips.clear();
            return E_INVALIDARG;
        }
        // Chips are stored in reverse: with K = 2, position 4 belongs to chip 0 and goes into
        // record 1.
        SChipPointsInfo& c = chips[size_t(K - 1 - chip)];
        if (c.count >= SChipPointsInfo::kMaxPoints) {
            chips.clear();
            return E_INVALIDARG;
        }
        c.points[c.count][0] = i % w;
        c.points[c.count][1] = i / w;
        ++c.count;
    }
    return S_OK;
}

// Numbers the modules of a rectangle row by row and gives each an output and a place in that
// output's chain. The caller sizes the list beforehand; on a mismatch nothing is written.
void CHWParamRcvGeneral::InitFlashMoudleIndex(std::vector<SMoudleBlockInfo>& blocks, const RECT& rect,
                                              int inputs, int lineDir, int physical) const {
    const int mw = m_moduleInfo.width;
    const int mh = m_moduleInfo.height;
    if (mw == 0 || mh == 0) return;
    const int R = rect.Height() / mh;
    const int C = rect.Width() / mw;
    if (R <= 0 || C <= 0 || blocks.size() != size_t(R) * size_t(C)) return;
    const int half = C / 2;
    const int quarter = C / 4;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < C; ++j) {
            SMoudleBlockInfo& b = blocks[size_t(i * C + j)];
            b.x = rect.left + j * mw;
            b.y = rect.top + i * mh;
            b.width = mw;
            b.height = mh;
            int output = 0;
            int position = 0;
            switch (lineDir) {
                case 0:
                    switch (m_splitMethod) {
                        case 0:
                            output = i;
                            position = C - 1 - j;
                            break;
                        case 1:
                        case 3:
                            // Two outputs, eight apart, feed each row. With 8 columns, position 0
                            // of the left half is column 3; on the right it is column 7 for method
                            // 1 and column 4 for method 3.
                            if (j < half) {
                                output = i + 8;
                                position = half - j - 1;
                            } else if (m_splitMethod == 1) {
                                output = i;
                                position = C - 1 - j;
                            } else {
                                output = i;
                                position = j - half;
                            }
                            break;
                        case 5: {
                            // Four outputs feed each row, the leftmost quarter on the highest.
                            // With 8 columns, column 5 is in quarter 2 and gets output i + 4,
                            // position 0. The test avoids dividing by a quarter of 0.
                            const int q = quarter ? std::min(j / quarter, 3) : 3;
                            output = i + 12 - 4 * q;
                            position = (q + 1) * quarter - j - 1;
                            break;
                        }
                        default:
                            break;
                    }
                    break;
                case 1:
                    output = i;
                    position = j;
                    break;
                case 2:
                    output = j;
                    position = i;
                    break;
                case 3:
                    output = j;
                    position = R - 1 - i;
                    break;
                default:
                    break;
            }
            // Translates the logical output to the actual one. If the swap mapping is not
            // one-to-one, each block gets 255 here.
            b.output = FindOutputAddress(output);
            b.position = position;
        }
    }
    if (!physical || inputs <= 1) return;
    // The first block of each group of inputs keeps its size; the others get size 0 but stay in
    // the list. With 4 inputs, columns 0, 4 and 8 keep theirs.
    if ((lineDir == 2 || lineDir == 3) && C % inputs == 0) {
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < C; ++j)
                if (j % inputs) blocks[size_t(i * C + j)].width = blocks[size_t(i * C + j)].height = 0;
    } else if ((lineDir == 0 || lineDir == 1) && R % inputs == 0) {
        for (int i = 0; i < R; ++i)
            if (i % inputs)
                for (int j = 0; j < C; ++j)
                    blocks[size_t(i * C + j)].width = blocks[size_t(i * C + j)].height = 0;
    }
}

static HRESULT BuildBlocks(const CHWParamRcvGeneral& g, std::vector<SMoudleBlockInfo>& blocks, int width,
                           int height, int physical) {
    blocks.clear();
    const SModuleInfo m = g.GetModuleInfo();
    if (width <= 0 || height <= 0 || m.width == 0 || m.height == 0) return E_FAIL;
    // Must use the same divisions as InitFlashMoudleIndex, which does nothing if the list size
    // differs. A strip narrower than a module gets no block.
    const size_t count = size_t(height / m.height) * size_t(width / m.width);
    if (count > size_t(CHWParamRcvGeneral::kMaxModuleBlocks)) return E_INVALIDARG;
    blocks.assign(count, SMoudleBlockInfo{});
    RECT r{0, 0, width, height};
    g.InitFlashMoudleIndex(blocks, r, g.GetModuleInputCount(), g.GetLineDir(), physical);
    return S_OK;
}

HRESULT CHWParamRcvGeneral::GetLogicalMoudleBlockInfo(std::vector<SMoudleBlockInfo>& blocks, int width,
                                                      int height) const {
    try {
        return BuildBlocks(*this, blocks, width, height, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CHWParamRcvGeneral::GetPysicalMoudleBlockInfo(std::vector<SMoudleBlockInfo>& blocks, int width,
                                                      int height) const {
    try {
        return BuildBlocks(*this, blocks, width, height, 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CHWParamRcvGeneral::GetCardChipPointInfos(int width, int height, SRcvChipPointsInfo& info) const {
    try {
        return CardChipPoints(width, height, info);
    } catch (const std::bad_alloc&) {
        for (auto& o : info.outputs) o.clear();
        return E_OUTOFMEMORY;
    }
}

HRESULT CHWParamRcvGeneral::CardChipPoints(int width, int height, SRcvChipPointsInfo& info) const {
    for (auto& o : info.outputs) o.clear();
    std::vector<SMoudleBlockInfo> blocks;
    HRESULT hr = GetLogicalMoudleBlockInfo(blocks, width, height);
    if (LT_FAILED(hr)) return hr;
    std::vector<SChipPointsInfo> chips;
    hr = GetChipPointInfos(chips);
    if (LT_FAILED(hr)) return hr;
    // Chains by output, in position order; blocks of outputs 16 and above are
    // not driven from the sixteen chains.
    std::multimap<int, const SMoudleBlockInfo*> chains[16];
    size_t chained = 0;
    for (const SMoudleBlockInfo& b : blocks)
        if (b.output >= 0 && b.output < 16) {
            // A multimap keeps two blocks that share a position, where a map would drop one. The
            // pointers stay valid because blocks is not changed afterwards.
            chains[b.output].emplace(b.position, &b);
            ++chained;
        }
    // Checked before the reservations below because the records multiply: 64 blocks of 8 chips
    // already need 512.
    if (chained * chips.size() > size_t(kMaxCardChipRecords)) return E_INVALIDARG;
    for (int o = 0; o < 16; ++o) {
        info.outputs[o].reserve(chains[o].size() * chips.size());
        for (const auto& [pos, b] : chains[o]) {
            (void)pos;
            for (const SChipPointsInfo& chip : chips) {
                info.outputs[o].emplace_back();
                SChipPointsInfo& shifted = info.outputs[o].back();
                shifted.count = chip.count;
                for (int k = 0; k < chip.count; ++k) {
                    shifted.points[k][0] = chip.points[k][0] + b->x;
                    shifted.points[k][1] = chip.points[k][1] + b->y;
                }
            }
        }
    }
    return S_OK;
}
