// Per-chip brightness of a screen condensed from its chroma coefficient map,
// and the current-tuning tables that even the chips out, one per card:
// for each chip position (last first) 64 bytes of eight bit planes, each
// four 16-bit little-endian words (word 0 untouched, then red, green, blue)
// with one bit per data output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"
#include "zk4common_export.h"

class CHWParamRcvGeneral;
class CScrnInfo;
class CChromaCorrectCoef;

struct SChipBrightness {
    float r = 0, g = 0, b = 0;
};

class ZK4COMMON_EXPORT CRcvChipBrightness {
public:
    static constexpr int kOutputs = 16;
    static constexpr int kBytesPerChip = 64;

    int32_t GetCardIndex() const { return m_card; }
    void SetCardIndex(int32_t v) { m_card = v; }
    std::vector<SChipBrightness>& Output(int j) { return m_outputs[j]; }
    const std::vector<SChipBrightness>& Output(int j) const { return m_outputs[j]; }
    // The longest chain over the sixteen outputs.
    int GetMaxChipCount() const;

    // ORs the table into buffer. length in: the buffer's bytes; out: the
    // table's (longest chain x 64). 0xE0830002 and nothing written when the
    // buffer is null or shorter (length still tells what is needed).
    HRESULT GetCurrentTuneTable(uint8_t redGain, uint8_t greenGain, uint8_t blueGain, float redAverage,
                                float greenAverage, float blueAverage, uint8_t* buffer, int& length) const;

private:
    int32_t m_card = 0;
    std::vector<SChipBrightness> m_outputs[kOutputs];
};

class ZK4COMMON_EXPORT CScrnChipBrightness {
public:
    void SetGlobalCurrent(uint8_t red, uint8_t green, uint8_t blue);
    // One table per card of the screen: E_FAIL for a null argument, 1 for a
    // screen without cards, else 0. A card whose chips cannot be found is
    // passed over.
    HRESULT Init(const CHWParamRcvGeneral* general, CScrnInfo* screen, const CChromaCorrectCoef* map);
    // The averages over every chip of every table; 0 each when there is none.
    HRESULT CalAverage();
    // Table n with the global gains and the averages; 1 (nothing done) for
    // an index outside the list.
    HRESULT GetCurrentTuneBuffer(int n, uint8_t* buffer, int& length) const;

    int GetRcvCount() const { return int(m_cards.size()); }
    const CRcvChipBrightness* GetRcv(int n) const;
    float GetRedAverage() const { return m_average[0]; }
    float GetGreenAverage() const { return m_average[1]; }
    float GetBlueAverage() const { return m_average[2]; }

private:
    std::vector<std::unique_ptr<CRcvChipBrightness>> m_cards;
    uint8_t m_gain[3] = {};
    float m_average[3] = {};
};
