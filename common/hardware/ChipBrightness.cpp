/*
 * Works out how strongly each driver chip on a screen has to shine from a correction map and packs
 * the matching current gains into bit planes per receiving card. Init builds one table per card,
 * CalAverage then takes the mean over all chips, and GetCurrentTuneBuffer combines those averages
 * with the gains from SetGlobalCurrent. Averages are not refreshed by Init, so CalAverage has to
 * follow it.
 */
#include "zk4common/ChipBrightness.h"

#include <cmath>
#include <cstring>

#include "zk4common/CoefMaps.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/RcvCardsInfo.h"

namespace {

// A coefficient below 0.001 (or not a number) counts as 0.001.
float Floor(float c) {
    // Keeps the reciprocals taken in Init at about 1000 or less.
    return c >= 0.001f ? c : 0.001f;
}

// Scales gain by average / brightness and rounds: 100 * 1.5 / 1.2 gives 125. The negated test also
// sends NaN and infinity to 255.
uint8_t Value(uint8_t gain, float average, float brightness) {
    const double v = std::round(double(gain) * double(average) / double(brightness));
    if (!(v < 255.0)) return 255;
    return v > 0 ? uint8_t(v) : 0;
}

}  // namespace

// The output with the most chips sets the table's length for all outputs.
int CRcvChipBrightness::GetMaxChipCount() const {
    size_t most = 0;
    for (const auto& o : m_outputs) most = std::max(most, o.size());
    return int(most);
}

// length brings in the room and takes back the size needed, even on failure, so a call with a null
// buffer asks for the size. Bits are ORed in, so the buffer must arrive zeroed.
HRESULT CRcvChipBrightness::GetCurrentTuneTable(uint8_t redGain, uint8_t greenGain, uint8_t blueGain,
                                                float redAverage, float greenAverage, float blueAverage,
                                                uint8_t* buffer, int& length) const {
    const int chips = GetMaxChipCount();
    const int room = length;
    length = chips * kBytesPerChip;
    if (!buffer || room < length) return lt::E_PARAM;
    for (int t = 0; t < chips; ++t) {
        // Chips are stored last to first: of three chips, chip 0 fills the third block.
        uint8_t* block = buffer + size_t(chips - 1 - t) * kBytesPerChip;
        for (int j = 0; j < kOutputs; ++j) {
            // An output with fewer chips adds no bits to this block.
            if (m_outputs[j].size() <= size_t(t)) continue;
            const SChipBrightness& c = m_outputs[j][size_t(t)];
            const uint8_t values[3] = {Value(redGain, redAverage, c.r), Value(greenGain, greenAverage, c.g),
                                       Value(blueGain, blueAverage, c.b)};
            // Outputs 0 to 7 use bits 7 down to 0 and outputs from 8 on start again at bit 15, so
            // the first output of each byte sits in its top bit.
            const int bit = j < 8 ? 7 - j : 15 - (j - 8);
            // Plane 0 carries the highest bit of the values. In each 8-byte group red goes to
            // bytes 2 and 3, green to 4 and 5, blue to 6 and 7; bytes 0 and 1 are left alone.
            for (int plane = 0; plane < 8; ++plane) {
                uint8_t* group = block + plane * 8;
                for (int colour = 0; colour < 3; ++colour)
                    if (values[colour] >> (7 - plane) & 1)
                        group[2 * (colour + 1) + bit / 8] |= uint8_t(1 << (bit % 8));
            }
        }
    }
    return S_OK;
}

void CScrnChipBrightness::SetGlobalCurrent(uint8_t red, uint8_t green, uint8_t blue) {
    m_gain[0] = red;
    m_gain[1] = green;
    m_gain[2] = blue;
}

// Appends a table for each card whose chip points can be read and skips the others, so a position
// in m_cards can differ from the card number kept by SetCardIndex.
HRESULT CScrnChipBrightness::Init(const CHWParamRcvGeneral* general, CScrnInfo* screen,
                                  const CChromaCorrectCoef* map) {
    if (!general || !screen || !map) return E_FAIL;
    if (screen->GetRcvCardCount() == 0) return S_FALSE;
    auto points = std::make_unique<SRcvChipPointsInfo>();
    for (int i = 0; i < screen->GetRcvCardCount(); ++i) {
        const CRcvCardInfo* card = screen->GetRcvCardInfo(i);
        if (LT_FAILED(general->GetCardChipPointInfos(card->GetWidth(), card->GetHeight(), *points))) continue;
        auto table = std::make_unique<CRcvChipBrightness>();
        table->SetCardIndex(i);
        for (int j = 0; j < CRcvChipBrightness::kOutputs; ++j) {
            for (const SChipPointsInfo& chip : points->outputs[j]) {
                // Avoids a division by zero; later chips of this output then move up one place.
                if (chip.count <= 0) continue;
                double sum[3] = {};
                for (int k = 0; k < chip.count; ++k) {
                    // Chip points are relative to the card, while the map covers the screen.
                    const int x = card->GetX() + chip.points[k][0], y = card->GetY() + chip.points[k][1];
                    // Averages reciprocals, not coefficients: 0.5 and 1 give (2 + 1) / 2 = 1.5.
                    sum[0] += 1.0 / Floor(map->GetParamComponent(0, x, y));
                    sum[1] += 1.0 / Floor(map->GetParamComponent(4, x, y));
                    sum[2] += 1.0 / Floor(map->GetParamComponent(8, x, y));
                }
                table->Output(j).push_back(SChipBrightness{
                    float(sum[0] / chip.count), float(sum[1] / chip.count), float(sum[2] / chip.count)});
            }
        }
        m_cards.push_back(std::move(table));
    }
    return S_OK;
}

// Every chip weighs the same, whatever its number of points. Without chips the averages are 0.
HRESULT CScrnChipBrightness::CalAverage() {
    double sum[3] = {};
    size_t chips = 0;
    for (const auto& card : m_cards)
        for (int j = 0; j < CRcvChipBrightness::kOutputs; ++j)
            for (const SChipBrightness& c : card->Output(j)) {
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
                ++chips;
            }
    for (int k = 0; k < 3; ++k) m_average[k] = chips ? float(sum[k] / double(chips)) : 0.0f;
    return S_OK;
}

const CRcvChipBrightness* CScrnChipBrightness::GetRcv(int n) const {
    return n >= 0 && size_t(n) < m_cards.size() ? m_cards[size_t(n)].get() : nullptr;
}

// n is a position among the built tables. An unknown n returns S_FALSE and leaves length
// unchanged.
HRESULT CScrnChipBrightness::GetCurrentTuneBuffer(int n, uint8_t* buffer, int& length) const {
    const CRcvChipBrightness* card = GetRcv(n);
    if (!card) return S_FALSE;
    return card->GetCurrentTuneTable(m_gain[0], m_gain[1], m_gain[2], m_average[0], m_average[1],
                                     m_average[2], buffer, length);
}
