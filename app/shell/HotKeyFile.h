// The playback hot keys: the 60-byte record, the file "data/hotkey.dat" that
// holds the fifteen of them, the key names and modifier prefixes, and the one
// table from Qt keys to the virtual-key codes the records store. The hot-key
// dialog and the main window's dispatch both read them here.
#pragma once

#include <QString>
#include <Qt>
#include <array>
#include <cstdint>

#include "lt/hresult.h"

namespace lt::shell {

inline constexpr int kHotKeyCount = 15;
// Modifier bits of a record's code, above the virtual-key code.
inline constexpr uint32_t kHotKeyCtrl = 1, kHotKeyShift = 2, kHotKeyAlt = 4;

// Records 0-8 play pages 1-9 of the first program; then these.
enum EHotKey : int {
    kHotKeyHelp = 9,
    kHotKeyPause = 10,
    kHotKeyPlay = 11,
    kHotKeyStop = 12,
    kHotKeyPrevPage = 13,
    kHotKeyNextPage = 14,
};

// Laid out as in the file (little-endian).
struct SHotKey {
    int32_t index = 0;
    uint32_t code = 0;       // modifiers << 16 | virtual-key code
    char16_t text[26] = {};  // null-terminated, at most 25 characters
};
static_assert(sizeof(SHotKey) == 60);

using HotKeyTable = std::array<SHotKey, kHotKeyCount>;

// The hot-key dialog's defaults: Ctrl+1..9, F1, Space, P, S, Page Up, Page Down.
HotKeyTable DefaultHotKeys();
QString HotKeyText(const SHotKey& key);
// Keeps the first 25 characters.
void SetHotKeyText(SHotKey& key, const QString& text);

// Program folder + "data/hotkey.dat".
QString HotKeyFilePath();
// False (table untouched) when the file cannot be read or is not a hot-key
// file of this version.
bool ReadHotKeyFile(const QString& path, HotKeyTable* table);
// The main window's reading: -1 (table untouched) when the file cannot be
// read or its header is not this version's; else the number of whole records
// a short file holds (15 for a full one), read over the first entries, the
// rest left as they were.
int ReadHotKeyRecords(const QString& path, HotKeyTable* table);
// The 920 bytes: signature, version, the records.
QByteArray HotKeyFileBytes(const HotKeyTable& table);
// Replaces the file in one step: a failed write leaves the old one whole.
HRESULT WriteHotKeyFile(const QString& path, const HotKeyTable& table);

// "" for a key without a name.
QString HotKeyName(uint32_t virtualKey);
// "Ctrl+", "Shift+Alt+" ... for a modifier sum 0-7.
QString HotKeyPrefix(uint32_t modifiers);
uint32_t HotKeyModifiers(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key; keypad keys (Qt::KeypadModifier) of
// digits and operators are 96-111. 0 for a key with no code.
uint32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace lt::shell
