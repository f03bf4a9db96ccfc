/*
 * Finds the language key of an error code by binary search in a fixed table.
 */
#include "zk4common/ErrorDesp.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

struct KeyEntry {
    // The search needs ascending codes, so a new entry goes in at its place and the array's size
    // grows with it. Too small a size does not compile; too large a one leaves entries with code 0
    // and a null key at the end, out of order.
    uint32_t code;
    const char* key;
};

// Sorted by code. The spellings are the language files' keys.
constexpr std::array<KeyEntry, 38> kKeys{{
    {0xE0830001, "IDS_ERROR_UNKNOWN"},
    {0xE0830002, "IDS_ERROR_ParamError"},
    {0xE0830003, "IDS_ERROR_NullPoint"},
    {0xE0830004, "IDS_ERROR_NoImplement"},
    {0xE0830005, "IDS_ERROR_Unsupport"},
    {0xE0830006, "IDS_ERROR_OutOfMemeroy"},
    {0xE0830007, "IDS_ERROR_CreateFileError"},
    {0xE0830008, "IDS_ERROR_OpenFileError"},
    {0xE0830009, "IDS_ERROR_InvalidFile"},
    {0xE083000A, "IDS_ERROR_ReadFileError"},
    {0xE083000B, "IDS_ERROR_WriteFileError"},
    {0xE083000D, "IDS_ERROR_CreateWndFailed"},
    {0xE083000E, "IDS_ERROR_NotInit"},
    {0xE083000F, "IDS_ERROR_FileNotExist"},
    {0xE0830010, "IDS_ERROR_CreateDCError"},
    {0xE0830011, "IDS_ERROR_CreateRichEditFailed"},
    {0xE083001D, "IDS_ERROR_InvalidIndex"},
    {0xE0830200, "IDS_ERROR_InvalidNumber"},
    {0xE0830201, "IDS_ERROR_InvalidScreen"},
    {0xE0830202, "IDS_ERROR_ScreenAlreadyExist"},
    {0xE0830203, "IDS_ERROR_NoScreenBufPool"},
    {0xE0830204, "IDS_ERROR_OpenNICFailed"},
    {0xE0830205, "IDS_ERROR_NoScreen"},
    {0xE0830206, "IDS_ERROR_Adapter_Not_Exist"},
    {0xE0830207, "IDS_ERROR_Buffer_Overflow"},
    {0xE0830209, "IDS_ERROR_NICNotInitialized"},
    {0xE083020A, "IDS_ERROR_SendThreadNotStart"},
    {0xE083020B, "IDS_ERROR_NoNicDataReceived"},
    {0xE083020C, "IDS_ERROR_NicDataNotFromRcv"},
    {0xE083020D, "IDS_ERROR_NicReadTimeOut"},
    {0xE083020E, "IDS_ERROR_VerifyFailed"},
    {0xE0830300, "IDS_ERROR_NoRenderTexture"},
    {0xE0830301, "IDS_ERROR_tooShortDuration"},
    {0xE0830302, "IDS_ERROR_createACapDevFailed"},
    {0xE0830303, "IDS_ERROR_createVCapDevFailed"},
    {0xE0830401, "IDS_ERROR_NoPPTInstalled"},
    {0xE0830402, "IDS_ERROR_NoExceInstalled"},
    {0xE0830403, "IDS_ERROR_NoWordInstalled"},
}};

}  // namespace

HRESULT GetErrorDesp(HRESULT code, QString& key) {
    // HRESULT is signed and these codes have the top bit set, so they are compared as unsigned
    // numbers, in the order of the table.
    const uint32_t value = static_cast<uint32_t>(code);
    auto it = std::lower_bound(kKeys.begin(), kKeys.end(), value,
                               [](const KeyEntry& e, uint32_t v) { return e.code < v; });
    // lower_bound gives the first entry not below the value, which need not be equal: 0xE083000C
    // lands on 0xE083000D. The second test catches this, and key then keeps what it held.
    if (it != kKeys.end() && it->code == value) key = QString::fromLatin1(it->key);
    return E_FAIL;
}
