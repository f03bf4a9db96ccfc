/*
 * Keeps one test pattern block per kind inside CTestConfig, picked by a number from 2 to 9, and
 * builds CRemoteConfig entries that start with a random id. GetTestConfig hands out a pointer into
 * the object, while SetTestConfig copies a block in and reads the kind from the block's own nType.
 * Both switches must use the same numbering, so a new kind needs a case in each.
 */
#include "zk4common/Zk4ConfigEntries.h"

#include <cstring>

#include "lt/quuid.h"

// Pins the byte size of each block, for example 15 * 4 = 60 for the grid, so an added field or
// padding stops the build.
static_assert(sizeof(STestConfigGray) == 6 * 4 && sizeof(STestConfigGrid) == 15 * 4 &&
              sizeof(STestConfigBand) == 8 * 4 && sizeof(STestConfigDotGrid) == 2 * 4 &&
              sizeof(STestConfigGetPos) == 4 * 4 && sizeof(STestConfigGetColor) == 1 * 4 &&
              sizeof(SCommonTestConfig) == 2 * 4 && sizeof(STestConfigAgingLine) == 5 * 4);

CRemoteConfig::CRemoteConfig() : m_id(lt::NewRandomGuid()) {}

CRemoteConfig::CRemoteConfig(const CRemoteConfig* other) : CRemoteConfig() {
    // Runs after the delegated constructor, so a null source leaves a default entry with its new
    // id.
    if (other) *this = *other;
}

STestConfigBase* CTestConfig::GetTestConfig(int32_t type) {
    switch (type) {
        case 2:
            return &m_gray;
        case 3:
            return &m_grid;
        case 4:
            return &m_band;
        case 5:
            return &m_dotGrid;
        case 6:
            return &m_getPos;
        case 7:
            return &m_getColor;
        case 8:
            return &m_common;
        case 9:
            return &m_agingLine;
        default:
            return nullptr;
    }
}

// The casts are unchecked: nType must match the block's real type, or the copy reads past its end.
// Null and unlisted kinds change nothing.
void CTestConfig::SetTestConfig(const STestConfigBase* block) {
    if (!block) return;
    switch (block->nType) {
        case 2:
            m_gray = *static_cast<const STestConfigGray*>(block);
            break;
        case 3:
            m_grid = *static_cast<const STestConfigGrid*>(block);
            break;
        case 4:
            m_band = *static_cast<const STestConfigBand*>(block);
            break;
        case 5:
            m_dotGrid = *static_cast<const STestConfigDotGrid*>(block);
            break;
        case 6:
            m_getPos = *static_cast<const STestConfigGetPos*>(block);
            break;
        case 7:
            m_getColor = *static_cast<const STestConfigGetColor*>(block);
            break;
        case 8:
            m_common = *static_cast<const SCommonTestConfig*>(block);
            break;
        case 9:
            m_agingLine = *static_cast<const STestConfigAgingLine*>(block);
            break;
        default:
            break;
    }
}
