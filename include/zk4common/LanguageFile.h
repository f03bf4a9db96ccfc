// The language file the process takes its texts from. One path for the whole
// process, held by this shared library so that every library reads the same
// one: the main program's language choice (lt_ui's SelectLanguage) sets it,
// and ItemPaint's SetItemPaintLanguagePath sets this same path. The libraries
// that keep texts of their own (CLanguage, zk4common/Language.h) hold copies
// the host hands them, taken from this one; each looks its texts up in the
// file itself.
#pragma once

#include <QString>

#include "zk4common_export.h"

// Safe on any thread; empty until set.
ZK4COMMON_EXPORT void SetLanguageFilePath(const QString& path);
ZK4COMMON_EXPORT QString GetLanguageFilePath();
