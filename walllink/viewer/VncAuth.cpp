#include "VncAuth.h"

#include <nettle/des.h>

#include <cstring>

namespace walllink {

namespace {

// The key the protocol's stored-password files are enciphered with.
constexpr uint8_t kStoredKey[8] = {23, 82, 107, 6, 35, 78, 88, 7};

uint8_t Reversed(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = uint8_t(r | ((b >> i) & 1) << (7 - i));
    return r;
}

void SetKey(des_ctx& ctx, const uint8_t key[8]) {
    uint8_t k[DES_KEY_SIZE];
    for (int i = 0; i < DES_KEY_SIZE; ++i) k[i] = Reversed(key[i]);
    // A weak key (a password of such bytes) still enciphers: the peer uses it too.
    (void)des_set_key(&ctx, k);
}

void PasswordKey(const char* password, uint8_t key[8]) {
    std::memset(key, 0, 8);
    for (int i = 0; i < 8 && password && password[i]; ++i) key[i] = uint8_t(password[i]);
}

}  // namespace

void EncryptStoredPassword(const char* password, uint8_t out[8]) {
    uint8_t plain[8];
    PasswordKey(password, plain);
    des_ctx ctx;
    SetKey(ctx, kStoredKey);
    des_encrypt(&ctx, 8, out, plain);
}

std::unique_ptr<char[]> DecryptStoredPassword(const uint8_t stored[8]) {
    auto plain = std::make_unique<char[]>(9);
    des_ctx ctx;
    SetKey(ctx, kStoredKey);
    des_decrypt(&ctx, 8, reinterpret_cast<uint8_t*>(plain.get()), stored);
    plain[8] = 0;
    return plain;
}

void EncryptChallenge(uint8_t challenge[16], const char* password) {
    uint8_t key[8];
    PasswordKey(password, key);
    des_ctx ctx;
    SetKey(ctx, key);
    des_encrypt(&ctx, 16, challenge, challenge);
}

}  // namespace walllink
