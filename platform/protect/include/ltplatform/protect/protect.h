// Protection of stored secrets (passwords in settings and source files).
//
// A protected value is sealed with a machine key kept in one file that the
// programs of the system share through their group (mode 0640) and no one
// else reads. The key file is created on first use when it is missing.
//
// Key file: $LUMENTIDE_KEY_FILE, else /var/lib/lumentide/machine.key.
// Group given to a new key file: $LUMENTIDE_GROUP, else "lumentide"; without
// that group no key is created (a warning says why).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "lt/hresult.h"

namespace lt::protect {

// The key file in use.
QString KeyFilePath();

// The id of the system's group ($LUMENTIDE_GROUP, else "lumentide"); -1
// when there is no such group.
int64_t SystemGroupId();

// Seals plain bytes. E_ACCESSDENIED when the key cannot be read or created,
// E_FAIL on any other failure; sealed is set only on success.
HRESULT Protect(const QByteArray& plain, QByteArray& sealed);

// Opens what Protect sealed. S_FALSE when the bytes are not a sealed value
// of this machine (wrong form, wrong key, tampered); plain is set only on S_OK.
HRESULT Unprotect(const QByteArray& sealed, QByteArray& plain);

}  // namespace lt::protect
