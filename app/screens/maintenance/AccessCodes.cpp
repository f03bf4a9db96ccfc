/*
 * Checks access codes against libsodium password hashes and makes new hashes for the config. Both
 * paths copy the typed text to UTF-8 bytes, empty the caller's string at once and wipe the bytes
 * after hashing, so a caller cannot read the code again afterwards. A wrong code, an empty hash
 * and a failed library start all verify as false.
 */
#include "ltapp/maintenance/AccessCodes.h"

#include <sodium.h>

#include <QByteArray>

namespace lt::maintenance {
namespace {

bool SodiumReady() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result
    // means failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void WipeBytes(QByteArray& bytes) {
    if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

}  // namespace

void WipeText(QString& text) {
    if (text.isEmpty()) return;
    // data() detaches a shared copy first: the characters wiped are this text's own.
    sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

bool AccessCodes::Verify(const CZk4Config& config, Code code, QString& entered) {
    return VerifyHash(config.GetAccessCodeHash(code), entered);
}

bool AccessCodes::VerifyHash(const QString& hashText, QString& entered) {
    const QByteArray hash = hashText.toLatin1();
    QByteArray bytes = entered.toUtf8();
    WipeText(entered);
    bool equal = false;
    if (SodiumReady() && !hash.isEmpty())
        equal = crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                         static_cast<unsigned long long>(bytes.size())) == 0;
    WipeBytes(bytes);
    return equal;
}

HRESULT AccessCodes::Set(CZk4Config& config, Code code, QString& newCode) {
    QByteArray bytes = newCode.toUtf8();
    WipeText(newCode);
    if (bytes.isEmpty()) return E_INVALIDARG;
    // The string made carries its own salt and cost settings, so verifying needs nothing else
    // stored.
    char hash[crypto_pwhash_STRBYTES] = {};
    const bool made =
        SodiumReady() &&
        crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
    WipeBytes(bytes);
    if (!made) return E_FAIL;
    return config.SetAccessCodeHash(code, QString::fromLatin1(hash));
}

}  // namespace lt::maintenance
