// Passwords as the remote-framebuffer protocol's VNC authentication uses
// them: single DES blocks, with each key byte's bits in reverse order as
// that protocol defines.
#pragma once

#include <cstdint>
#include <memory>

namespace walllink {

// The first 8 characters of password, zero-padded, enciphered with the
// protocol's fixed key for stored passwords.
void EncryptStoredPassword(const char* password, uint8_t out[8]);
// The 8 bytes deciphered, and a terminating zero: 9 bytes.
std::unique_ptr<char[]> DecryptStoredPassword(const uint8_t stored[8]);
// The answer to the server's challenge: both halves enciphered in place
// with the password's first 8 characters (zero-padded) as the key.
void EncryptChallenge(uint8_t challenge[16], const char* password);

}  // namespace walllink
