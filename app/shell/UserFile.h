// The user file "data/lang.dat": whether a login is required and the users,
// each with a name, a password and a kind. Fixed little-endian layout: an
// 8-byte header, then 140-byte records to the end of the file (a shorter last
// piece is ignored).
//
// The password part (bytes 32..127 of a record) holds either the hashed form
// (Argon2id salt and digest with a fixed tag in its last 8 bytes) or, as older
// files hold it, the plain form: the password as NUL-terminated UTF-16LE in
// bytes 32..63 and zeros in 64..127. Records are written hashed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "lt/hresult.h"

namespace lt::shell {

constexpr uint32_t kNoLoginMarker[2] = {0x5D3A0C71, 0x27E9B4A6};
constexpr uint32_t kLoginRequiredMarker[2] = {0x6C2F1E84, 0x3B5DA097};
constexpr int kUserRecordSize = 140;
constexpr int kUserHeaderSize = 8;
constexpr int kMaxNameChars = 14;

enum UserKind : uint8_t { kAdmin = 0, kUser = 1, kUserLimited = 2 };

constexpr uint32_t kRightEdit = 0x02;
constexpr uint32_t kRightManageUsers = 0x08;
constexpr uint32_t kRightRemoteLogin = 0x10;

struct user_info {
    std::array<uint8_t, kUserRecordSize> bytes{};

    // The name up to its NUL (at most 16 code units are looked at).
    QString Name() const;
    // Stores at most 14 characters, zero-filled.
    void SetName(const QString& name);
    uint8_t Kind() const { return bytes[128]; }
    void SetKind(uint8_t kind) { bytes[128] = kind; }
    bool IsHashed() const;
    bool IsPlain() const;
    // Hashes the password into the password part (fresh salt). False when the
    // hash cannot be made (out of memory); the record is left as it was.
    bool SetPassword(const QString& password);
    // The caller's plain form, as FindUserByPassword takes it.
    void SetPlainPassword(const QString& password);
    QString PlainPassword() const;
    // Constant-time check of a typed password against either form.
    bool PasswordMatches(const QString& typed) const;
    void Wipe();
};

struct UserFileContent {
    bool loginRequired = false;
    QList<user_info> users;
};

// Rights of a kind; a kind outside 0..2 has none.
uint32_t RightsOfKind(uint8_t kind);

// Parses the bytes of a user file. E_INVALIDFILE (lt) for fewer than 8 bytes.
HRESULT ParseUserFile(const QByteArray& bytes, UserFileContent& out);
QByteArray FormatUserFile(const UserFileContent& content);

QString UserFilePath();
// E_OPENFILE when the file cannot be read.
HRESULT ReadUserFile(UserFileContent& out);
// Atomic; a new file gets mode 0600. E_CREATEFILE on failure.
HRESULT WriteUserFile(const UserFileContent& content);
bool IsLoginRequired();

// After a login with the plain-form record at index: rewrites that record
// hashed in the file (the rest of the file unchanged).
HRESULT UpgradePlainRecord(int index, const QString& typed);

// The caller's record carries name and plain password; on a match it gets
// the file's record and the answer is true. A matching plain record is
// rewritten hashed.
bool FindUserByPassword(user_info& info);

struct CurrentUser {
    user_info info;
    uint32_t rights = 0;
};
std::unique_ptr<CurrentUser> MakeLoginUser(const user_info& info);

// The process-wide login state, owned by the application.
CurrentUser* GetCurrentUser();
void SetCurrentUser(std::unique_ptr<CurrentUser> user);
void DropCurrentUser();
bool IsLoginActive();
void SetLoginActive(bool active);
// True when no user is logged in or the user holds the right.
bool HasRight(uint32_t bit);

// Overwrites a QString's characters before it is dropped.
void WipeString(QString& text);

}  // namespace lt::shell
