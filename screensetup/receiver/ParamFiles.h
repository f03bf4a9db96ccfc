// Where the receiving-card parameter files live and how a set is loaded from
// one without being left half changed.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

#include "lt/hresult.h"

class CHWParamReceiver;

namespace lt::screensetup {

// Part flags of the parameter files.
constexpr uint32_t kPartGeneral = 1;
constexpr uint32_t kPartBoth = 255;

// The module folder's "config_files", its "English" subfolder unless the
// language is Chinese; "Auto" follows the system locale, where only the
// Chinese of China counts.
QString ParameterFolder(const QString& language, const QLocale& system = QLocale::system());

// An existing file that may not be written.
bool IsReadOnlyFile(const QString& path);

// Loads the parts from the file; on failure the set holds what it held
// before. Both run under the set's lock.
HRESULT LoadSetFromFile(CHWParamReceiver& set, const QString& path, uint32_t parts);
HRESULT LoadSetFromImage(CHWParamReceiver& set, const uint8_t* image, uint32_t length, uint32_t parts);

// The transfer added time kept in the profile "TRAN_ADD_TIME.ini" (0 when
// unset or not a number).
int ReadTransferAddedTime();
HRESULT WriteTransferAddedTime(int value);

}  // namespace lt::screensetup
