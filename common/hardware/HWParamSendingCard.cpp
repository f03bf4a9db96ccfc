/*
 * Keeps the settings of a sending card and moves them between three forms: the members, a fixed
 * binary block and the card's detection answer. Saving and loading share one set of offsets, so a
 * change to one must be matched in the other. The detection answer has its own layout and byte
 * orders and fills the same members without any signature or version test.
 */
#include "zk4common/HWParamSendingCard.h"

#include <cstring>

#include "lt/endian.h"

// Block layout, little-endian throughout.
namespace {
// The fields are packed without gaps and end at byte 75, so several wide values sit at odd offsets
// and are accessed through the byte helpers. Moving one offset shifts the meaning of blocks
// already saved.
constexpr int kOffVersion = 16;
constexpr int kOffRects = 20;
constexpr int kOffRotate = 52;
constexpr int kOffAutoBright = 53;
constexpr int kOffFrameRate = 57;
constexpr int kOffRealFlags = 58;
constexpr int kOffTakeOut = 59;
constexpr int kOffTakeOutByte = 63;
constexpr int kOffSavedBright = 64;
constexpr int kOffColorTemp = 65;
constexpr int kOffColorTemp16 = 69;
constexpr int kOffResolution = 71;
}  // namespace

const uint8_t CHWParamSendingCard::kSignature[16] = {0xED, 0xF9, 0xEB, 0x38, 0x0E, 0x21, 0x2D, 0x45,
                                                     0xA0, 0x81, 0x6C, 0x09, 0x2D, 0xD1, 0x46, 0x44};

CHWParamSendingCard::CHWParamSendingCard() {
    m_outputRects[0] = {{0, 512, 0, 1280}};
    m_outputRects[1] = {{512, 512, 0, 1280}};
}

// An index outside 0 to 3 is ignored here, and the getter answers it with a value-initialised
// area, so neither reaches past the array.
void CHWParamSendingCard::SetOutputRect(int index, SSCAreaInfo rect) {
    if (index >= 0 && index < 4) m_outputRects[index] = rect;
}

SSCAreaInfo CHWParamSendingCard::GetOutputRect(int index) const {
    return index >= 0 && index < 4 ? m_outputRects[index] : SSCAreaInfo{};
}

void CHWParamSendingCard::GetResolution(uint16_t* first, uint16_t* second) const {
    if (first) *first = m_resolution[0];
    if (second) *second = m_resolution[1];
}

HRESULT CHWParamSendingCard::SaveToBuffer(uint8_t* buffer, int length) const {
    if (!buffer || length < kSaveBufLen) return lt::E_PARAM;
    // Clearing the block first gives bytes that no field covers a defined value, so equal settings
    // produce equal blocks.
    std::memset(buffer, 0, kSaveBufLen);
    std::memcpy(buffer, kSignature, 16);
    lt::WriteLE32(buffer + kOffVersion, kVersion);
    for (int r = 0; r < 4; ++r)
        for (int v = 0; v < 4; ++v)
            lt::WriteLE16(buffer + kOffRects + 8 * r + 2 * v, m_outputRects[r].values[v]);
    buffer[kOffRotate] = m_rotate;
    lt::WriteLE32(buffer + kOffAutoBright, m_autoBright);
    buffer[kOffFrameRate] = m_frameRate;
    buffer[kOffRealFlags] = m_realParamFlags;
    lt::WriteLE32(buffer + kOffTakeOut, m_takeOut.value);
    buffer[kOffTakeOutByte] = m_takeOut.extra;
    buffer[kOffSavedBright] = m_savedBright;
    lt::WriteLE32(buffer + kOffColorTemp, m_colorTemp.value);
    lt::WriteLE16(buffer + kOffColorTemp16, m_colorTemp.extra);
    lt::WriteLE16(buffer + kOffResolution, m_resolution[0]);
    lt::WriteLE16(buffer + kOffResolution + 2, m_resolution[1]);
    return S_OK;
}

HRESULT CHWParamSendingCard::LoadFromBuffer(const uint8_t* buffer, int length) {
    // Twenty bytes cover signature and version. The full length is tested after both, so a short
    // block of another kind or version reports that cause rather than a parameter error. All tests
    // come before the first assignment, so a refused block leaves the object as it was.
    if (!buffer || length < 20) return lt::E_PARAM;
    if (std::memcmp(buffer, kSignature, 16) != 0) return lt::E_BADSIGNATURE;
    if (lt::ReadLE32(buffer + kOffVersion) != kVersion) return lt::E_BADVERSION;
    if (length < kSaveBufLen) return lt::E_PARAM;
    for (int r = 0; r < 4; ++r)
        for (int v = 0; v < 4; ++v)
            m_outputRects[r].values[v] = lt::ReadLE16(buffer + kOffRects + 8 * r + 2 * v);
    m_rotate = buffer[kOffRotate];
    m_autoBright = lt::ReadLE32(buffer + kOffAutoBright);
    m_frameRate = buffer[kOffFrameRate];
    m_realParamFlags = buffer[kOffRealFlags];
    m_takeOut.value = lt::ReadLE32(buffer + kOffTakeOut);
    m_takeOut.extra = buffer[kOffTakeOutByte];
    m_savedBright = buffer[kOffSavedBright];
    m_colorTemp.value = lt::ReadLE32(buffer + kOffColorTemp);
    m_colorTemp.extra = lt::ReadLE16(buffer + kOffColorTemp16);
    m_resolution[0] = lt::ReadLE16(buffer + kOffResolution);
    m_resolution[1] = lt::ReadLE16(buffer + kOffResolution + 2);
    return S_OK;
}

// Takes over what the card reported. A null answer leaves the current settings in place.
void CHWParamSendingCard::InitBySCDetectBack(const SSCDetectBack* answer) {
    if (!answer) return;
    const uint8_t* b = answer->bytes;
    for (int r = 0; r < 4; ++r)
        for (int v = 0; v < 4; ++v)
            m_outputRects[r].values[v] = lt::ReadLE16(b + SSCDetectBack::kOutputRects + 8 * r + 2 * v);
    m_savedBright = b[SSCDetectBack::kSavedBright];
    m_colorTemp.value = lt::ReadLE32(b + SSCDetectBack::kColorTemp);
    m_colorTemp.extra = lt::ReadLE16(b + SSCDetectBack::kColorTemp + 4);
    // The answer holds one byte for this setting, while the saved block stores 32 bits.
    m_autoBright = b[SSCDetectBack::kAutoBright];
    m_frameRate = b[SSCDetectBack::kFrameRate];
    for (int i = 0; i < 2; ++i) {
        // The resolution is big-endian, unlike the other wide fields of the answer: bytes 0x05,
        // 0x00 mean 1280. A value of 0xFFFF is stored as 0.
        uint16_t v = lt::ReadBE16(b + SSCDetectBack::kResolution + 2 * i);
        m_resolution[i] = v == 0xFFFF ? 0 : v;
    }
    m_realParamFlags = b[SSCDetectBack::kRealParamFlags];
    m_takeOut.value = lt::ReadLE32(b + SSCDetectBack::kTakeOut);
    m_takeOut.extra = b[SSCDetectBack::kTakeOut + 4];
    m_rotate = b[SSCDetectBack::kRotate];
}
