// User texts: the language chosen at start-up, the lookup of one text by key
// and the translation of a dialog from keys made of its numbers.
//
// SelectLanguage is the one place that chooses the process's language file:
// it sets the path Zk4Common holds (zk4common/LanguageFile.h), which every
// library reads, ItemPaint's renderers included. It runs once before any
// other thread exists, so lookups are safe on any thread. The file is read at
// every lookup: an edited file is seen at once.
#pragma once

#include <QString>
#include <cstdint>

#include "zk4controls/Translation.h"

class QWidget;

namespace lt::ui {

struct LanguageEntry {
    int32_t index;
    const char* name;
    const char* file;
};

// The eleven languages, by index (1..11).
const LanguageEntry* FindLanguage(const QString& name);

// The Windows locale identifier of a locale name such as "es_MX" (as
// QLocale::name() gives it); 0x0409 for one the table lacks.
uint32_t LcidFromLocaleName(const QString& localeName);
// The language a locale identifier stands for under "Auto".
QString LanguageOfLcid(uint32_t lcid);

// Sets the language index and the process's language file: the preferred name, else the
// settings' language (passed by the caller), "Auto" through the locale, an
// unknown name as English; a missing file falls back to Multi_eng.ini with
// index 3, keeping the name. Answers the language name.
QString SelectLanguage(const QString& preferred, const QString& settingsLanguage, const QString& localeName);

int32_t LanguageIndex();
// Only the index: a language chosen from the menu takes effect at the restart.
void SetLanguageIndex(int32_t index);
// The process's language file (GetLanguageFilePath).
QString LanguageFilePath();

// Value of key in section "String" of the language file; "Not found" when
// the key or file is missing; at most 1000 characters; "\n" pairs become line
// breaks.
QString LoadLangString(const QString& key);

// The process-wide translator handed to libraries that take one.
class CTranslate final : public ITranslation {
public:
    QString GetString(const QString& key) override { return LoadLangString(key); }
    // Title from "IDD<n>_Title", each direct child with a control number
    // (its "controlId" property) from "IDD<n>_<id>"; empty values change
    // nothing; no line-break conversion.
    void TranslateWindow(QWidget* window, int dialogId) override;
};
CTranslate& Translator();

// Sets the control number that TranslateWindow looks a child up by.
void SetControlId(QWidget* child, int id);
int ControlId(const QWidget* child);

}  // namespace lt::ui
