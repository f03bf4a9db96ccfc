// The access codes that guard maintenance operations and administration
// pages, held in the settings as Argon2id strings (libsodium's
// crypto_pwhash_str, interactive limits). A code entered is compared through
// the hash alone and wiped after the check; it is never shown, logged or kept.
#pragma once

#include <QString>

#include "lt/hresult.h"
#include "zk4common/Zk4Config.h"

namespace lt::maintenance {

class AccessCodes {
public:
    using Code = CZk4Config::AccessCode;
    // True when entered is the code; entered is wiped either way.
    static bool Verify(const CZk4Config& config, Code code, QString& entered);
    static bool Verify(const CZk4Config& config, Code code, QString&& entered) {
        return Verify(config, code, entered);
    }
    // The same against a hash string taken earlier (for checks off the
    // settings' thread).
    static bool VerifyHash(const QString& hash, QString& entered);
    // Replaces the code (stored and saved as its hash); newCode is wiped.
    // E_INVALIDARG for an empty code, E_FAIL when hashing fails.
    static HRESULT Set(CZk4Config& config, Code code, QString& newCode);
    static HRESULT Set(CZk4Config& config, Code code, QString&& newCode) {
        return Set(config, code, newCode);
    }
};

// Overwrites the text's characters before it is let go.
void WipeText(QString& text);

}  // namespace lt::maintenance
