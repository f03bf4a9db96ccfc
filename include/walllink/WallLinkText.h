// WallLink's texts, looked up by key in the language file the host names
// (SetWallLinkLanPath). Inside WallLink only: the clients centre and the
// viewer take every text they show from here.
#pragma once

#include <QString>

namespace walllink {

// The text of key ("Not found" when missing), left in one of 16 slots used
// in turn: the pointer stays valid until 16 further lookups. A slot holds
// 254 units; longer texts are cut. Safe from several threads.
const char16_t* GetLanguageText(const QString& key);
// The same text as a string of its own.
QString LanguageText(const QString& key);
// The language file in use (empty until set).
QString LanguageFile();

}  // namespace walllink
