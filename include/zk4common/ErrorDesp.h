#pragma once

#include <QString>

#include "lt/hresult.h"
#include "zk4common_export.h"

// Sets key to the language key ("IDS_ERROR_...") of a code that has one and
// leaves it untouched otherwise. Always returns E_FAIL: a caller that wants to
// know whether the code was known presets the text and looks at it afterwards.
ZK4COMMON_EXPORT HRESULT GetErrorDesp(HRESULT code, QString& key);
