/*
 * Decodes the answer of a receiving card into position, size, model, temperature and flash data,
 * and collects the cards by screen. CRcvCardsInfo owns the screens and each screen owns its cards,
 * so pointers handed out are borrowed. The screen-wide questions are answered by going through the
 * cards.
 */
#include "zk4common/RcvCardsInfo.h"

#include <algorithm>
#include <cmath>

#include "lt/endian.h"
#include "zk4common/ProductName.h"

namespace {

constexpr uint32_t kPageSize = 2048;
constexpr uint32_t kSectionSize = 0x20000;
constexpr uint32_t kFlashSize = 0x10000000;

// Either the top bit of the type byte or filled-in model bytes indicate flash.
bool HasFlash(const uint8_t* a) {
    return (a[1] & 0x80) || CRcvCardInfo::HasModelBytes(a);
}

bool IsKv2(int32_t model) {
    return model == 16 || model == 0x90;
}
// Both codes accepted by IsKv2 are in this list too, so a card with one of them gets both flags.
bool IsJx6Family(int32_t model) {
    switch (model) {
        case 4:
        case 5:
        case 6:
        case 8:
        case 16:
        case 0x84:
        case 0x88:
        case 0x90:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Bytes 10 to 14 count as blank if they are all 0x00 or all 0xFF; a mixture of the two counts as
// filled in. The answer must hold at least 15 bytes.
bool CRcvCardInfo::HasModelBytes(const uint8_t* answer) {
    const bool zeros = std::all_of(answer + 10, answer + 15, [](uint8_t b) { return b == 0x00; });
    const bool ones = std::all_of(answer + 10, answer + 15, [](uint8_t b) { return b == 0xFF; });
    return !zeros && !ones;
}

uint8_t CRcvCardInfo::CardTypeOf(const uint8_t* answer) {
    return answer[1] == 4 && HasModelBytes(answer) ? uint8_t(0x84) : answer[1];
}

HRESULT CRcvCardInfo::InitRcvBuf08(const uint8_t* a, int length, const CProductNameManager* names) {
    if (!a || length < kAnswerBytes) return E_FAIL;
    m_x = lt::ReadBE16(a + 17);
    m_y = lt::ReadBE16(a + 19);
    // The answer gives the right and bottom edges, not the size: left 128 and right 256 make a
    // width of 128. The result can be negative here; InitRcvBuf08Ex raises it to 0.
    m_width = int32_t(lt::ReadBE16(a + 21)) - m_x;
    m_height = int32_t(lt::ReadBE16(a + 23)) - m_y;
    m_cardType = a[1];
    m_hasNandFlash = HasFlash(a);
    const int32_t model = GetModelCode();
    m_kv2 = IsKv2(model);
    m_jx6 = IsJx6Family(model);
    if (names)
        m_product =
            names->GetProductFullName(uint8_t(model), a[2], a[3], lt::ReadBE16(a + 27), a[29], 0, 0, 0);
    m_fpgaVersion = uint16_t(a[2] << 8 | a[3]);
    m_temperatureValid = a[4] != 0xFF;
    // Byte 5 counts sixteenths of a degree: 40 and 8 read as 40.5. The value is set even if byte 4
    // is 0xFF, so check the valid flag first.
    m_temperature = float(a[4]) + float(a[5]) / 16.0f;
    m_pageSize = kPageSize;
    m_sectionSize = kSectionSize;
    // A total of 0 makes CalMaxPicCount return 0 for the whole screen.
    m_totalSize = m_hasNandFlash ? kFlashSize : 0;
    std::copy(a + 30, a + 38, m_chips);
    return S_OK;
}

HRESULT CRcvCardInfo::InitRcvBuf08Ex(const uint8_t* a, int length, const CProductNameManager* names) {
    HRESULT hr = InitRcvBuf08(a, length, names);
    if (LT_FAILED(hr)) return hr;
    m_width = std::max(m_width, 0);
    m_height = std::max(m_height, 0);
    // The inverse of the engine's row bases: eight screens of 4096 rows,
    // then screens of 320 rows from row 32768 on.
    const int32_t y = m_y;
    const int32_t p = y / 4096 < 8 ? y / 4096 : 8 + (y - 32768) / 320;
    m_screenIndex = p;
    // Row 5000 is screen 1, row 904; row 33100 is screen 9, row 12. For screen 8 both formulas
    // subtract 32768, so the two ranges join without a gap.
    m_y = p < 9 ? y - 4096 * p : y - (320 * p + 30208);
    return S_OK;
}

void CRcvCardInfo::RotateWHByConnectionStyle(int style, int a, int b) {
    // The old values are kept because the assignments below overwrite fields that later ones still
    // need.
    const int32_t x = m_x, y = m_y, w = m_width, h = m_height;
    if (style == 1) {
        // Mirrors the card within an area a wide and b high: with a = 512, a card at 128 that is
        // 128 wide moves to 256.
        m_x = a - w - x;
        m_y = b - h - y;
    } else if (style == 2) {
        m_x = y;
        m_y = b - w - x;
        std::swap(m_width, m_height);
    } else if (style == 3) {
        m_x = a - y - w;
        m_y = x;
        std::swap(m_width, m_height);
    }
}

CScrnInfo::CScrnInfo()
    : m_param(std::make_unique<CHWParamReceiver>()), m_region(std::make_unique<CAllotypeSenderRegion>()) {}

CScrnInfo::~CScrnInfo() = default;

// Delegates to the default constructor first, since the assignment writes through m_param and
// m_region.
CScrnInfo::CScrnInfo(const CScrnInfo& other) : CScrnInfo() {
    *this = other;
}

CScrnInfo& CScrnInfo::operator=(const CScrnInfo& other) {
    if (this == &other) return *this;
    m_totalCount = other.m_totalCount;
    m_index = other.m_index;
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_maxInLineDir = other.m_maxInLineDir;
    m_lineDirection = other.m_lineDirection;
    m_hollow = other.m_hollow;
    m_port = other.m_port;
    *m_param = *other.m_param;
    *m_region = *other.m_region;
    // The cards are cloned, so the two screens share none. Card pointers taken from this screen
    // before the assignment become invalid.
    m_cards.clear();
    for (const auto& card : other.m_cards) m_cards.push_back(std::make_unique<CRcvCardInfo>(*card));
    return *this;
}

// Takes ownership of the card, which must come from new and must not be deleted by the caller.
void CScrnInfo::AddRcvCardInfo(CRcvCardInfo* card) {
    if (card) m_cards.emplace_back(card);
}

CRcvCardInfo* CScrnInfo::GetRcvCardInfo(int n) const {
    return n >= 0 && size_t(n) < m_cards.size() ? m_cards[size_t(n)].get() : nullptr;
}

void CScrnInfo::SetRcvCardInfo(const CRcvCardInfo& card) {
    const int n = card.GetIndex();
    // An index equal to the count appends and a larger one is ignored, so new cards have to arrive
    // in order without gaps.
    if (n < 0 || size_t(n) > m_cards.size()) return;
    if (size_t(n) == m_cards.size())
        m_cards.push_back(std::make_unique<CRcvCardInfo>(card));
    else
        *m_cards[size_t(n)] = card;
}

// True for a screen without cards, as are the other two all-card checks below.
bool CScrnInfo::IsAllKv2Rcv() const {
    return std::all_of(m_cards.begin(), m_cards.end(), [](const auto& c) { return c->IsKv2Rcv(); });
}

bool CScrnInfo::IsHasKv2Rcv() const {
    return std::any_of(m_cards.begin(), m_cards.end(), [](const auto& c) { return c->IsKv2Rcv(); });
}

bool CScrnInfo::IsAllJx6Rcv() const {
    return std::all_of(m_cards.begin(), m_cards.end(), [](const auto& c) { return c->IsJx6Rcv(); });
}

bool CScrnInfo::IsAllSupportChromaCalibration() const {
    return std::all_of(m_cards.begin(), m_cards.end(),
                       [](const auto& c) { return (c->GetWORDFpgaVersion() >> 8) >= 10; });
}

// The number of pictures that fit on the card with the least room; one card without flash makes it
// 0.
uint32_t CScrnInfo::CalMaxPicCount() const {
    if (m_cards.empty()) return 0;
    uint32_t smallest = UINT32_MAX;
    for (const auto& c : m_cards) {
        const uint32_t page = c->GetPageSize();
        if (c->GetTotalSize() == 0 || page == 0) return 0;
        const uint64_t bytes =
            uint64_t(std::max(c->GetWidth(), 0)) * uint64_t(std::max(c->GetHeight(), 0)) * 3 + 128;
        // Rounds up to whole pages: a 128 by 128 card needs 49280 bytes, 25 pages of 2048. With
        // 256 MiB of flash, 95 percent less one page leaves 124517.4 pages, which gives 4980
        // pictures.
        const uint64_t pages = (bytes + page - 1) / page;
        const double usable = double(c->GetTotalSize()) * 0.95 / double(page) - 1.0;
        const double count = std::trunc(usable / double(pages));
        if (count < 1) return 0;
        smallest = std::min<uint32_t>(smallest, count >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(count));
    }
    return smallest;
}

void CRcvCardsInfo::AddScrnInfo(CScrnInfo* screen) {
    if (screen) m_screens.emplace_back(screen);
}

CScrnInfo* CRcvCardsInfo::GetScrnInfo(int n) const {
    return n >= 0 && size_t(n) < m_screens.size() ? m_screens[size_t(n)].get() : nullptr;
}

// A card whose screen index matches no screen is dropped, so the screens must be added first.
void CRcvCardsInfo::SetRcvCardInfo(const CRcvCardInfo& card) {
    if (CScrnInfo* screen = GetScrnInfo(card.GetScreenIndex())) screen->SetRcvCardInfo(card);
}

void CRcvCardsInfo::RemoveAllCardInfo() {
    for (auto& s : m_screens) s->ClearAllCardInfo();
}
