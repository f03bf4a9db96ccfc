/*
 * Reads and writes the file of users, checks passwords and holds the user who is logged in. The
 * file is a header that tells whether a login is required, followed by records of fixed size whose
 * password is either plain text or a salted Argon2id digest. FindUserByPassword looks up a typed
 * name and password and has a matching plain record rewritten in hashed form. MakeLoginUser turns
 * the record found into a user with rights, and SetCurrentUser keeps it for HasRight. Buffers that
 * held passwords are overwritten after use in many places, so new code that copies them should do
 * the same.
 */
#include "UserFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "lt/endian.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/ModuleFolder.h"

namespace lt::shell {
namespace {

constexpr int kNameOffset = 0;
constexpr int kNameUnits = 16;
constexpr int kPasswordOffset = 32;
constexpr int kPlainUnits = 16;
// The salt starts where a plain password would: the two forms share the space, and the tag tells
// them apart.
constexpr int kSaltOffset = 32;
// With a 16-byte salt the digest takes bytes 48 to 79, well before the tag at 120; the assertion
// below guards this.
constexpr int kDigestOffset = kSaltOffset + crypto_pwhash_SALTBYTES;
constexpr int kDigestBytes = 32;
constexpr int kTagOffset = 120;
constexpr uint8_t kTag[8] = {'L', 'T', 'A', 'r', 'g', 'n', '2', 'i'};
static_assert(kDigestOffset + kDigestBytes <= kTagOffset);

// Null while nobody is logged in. GetCurrentUser lends this pointer, which is good only until the
// user is replaced or dropped.
std::unique_ptr<CurrentUser> g_currentUser;
bool g_loginActive = false;

bool SodiumReady() {
    // sodium_init answers 1 when the library was already initialised, so only a negative value is
    // a failure. The static keeps the first answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString ReadUtf16(const uint8_t* p, int maxUnits) {
    QString s;
    for (int i = 0; i < maxUnits; ++i) {
        // Units are little-endian: bytes 41 00 give "A". A field without a zero unit ends at
        // maxUnits.
        const char16_t u = char16_t(p[2 * i] | p[2 * i + 1] << 8);
        if (u == 0) break;
        s += QChar(u);
    }
    return s;
}

void WriteUtf16(uint8_t* p, int roomUnits, const QString& text) {
    // Clearing the whole field removes the rest of a longer old text. The comparison of plain
    // passwords also relies on the zeros after the text.
    std::memset(p, 0, size_t(roomUnits) * 2);
    // One unit is kept for the final zero, so a field of 16 units holds at most 15.
    const int n = std::min<int>(int(text.size()), roomUnits - 1);
    for (int i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        p[2 * i] = uint8_t(u);
        p[2 * i + 1] = uint8_t(u >> 8);
    }
}

// The typed password as the bytes that are hashed (UTF-8), wiped by the
// caller.
QByteArray PasswordBytes(const QString& password) {
    return password.toUtf8();
}

bool Digest(const QByteArray& pw, const uint8_t* salt, uint8_t* out) {
    if (!SodiumReady()) return false;
    // The limits and the algorithm are not stored in the record. Changing one of them would make
    // every digest already in a file fail to match. The call can also fail for lack of memory.
    return crypto_pwhash(out, kDigestBytes, pw.constData(), size_t(pw.size()), salt,
                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void WipeBytes(QByteArray& b) {
    // The wipe comes before clear(), which only lets the memory go. The array should be unshared,
    // since data() would detach a shared one and wipe just the new copy.
    if (!b.isEmpty()) sodium_memzero(b.data(), size_t(b.size()));
    b.clear();
}

}  // namespace

QString user_info::Name() const {
    return ReadUtf16(bytes.data() + kNameOffset, kNameUnits);
}

void user_info::SetName(const QString& name) {
    WriteUtf16(bytes.data() + kNameOffset, kNameUnits, name.left(kMaxNameChars));
}

bool user_info::IsHashed() const {
    // All eight bytes must match. They lie in the part that IsPlain wants to be zero, so a record
    // is never both.
    return std::memcmp(bytes.data() + kTagOffset, kTag, sizeof kTag) == 0;
}

bool user_info::IsPlain() const {
    // A plain password ends before byte 64, so anything but zero from there to byte 127 means
    // another form.
    for (int i = 64; i < 128; ++i)
        if (bytes[size_t(i)] != 0) return false;
    return true;
}

bool user_info::SetPassword(const QString& password) {
    QByteArray pw = PasswordBytes(password);
    uint8_t salt[crypto_pwhash_SALTBYTES];
    uint8_t digest[kDigestBytes];
    if (!SodiumReady()) return false;
    // A new salt at each call gives the same password a different digest in each record.
    randombytes_buf(salt, sizeof salt);
    const bool ok = Digest(pw, salt, digest);
    WipeBytes(pw);
    // The record is untouched up to here, so a failed hash leaves the old password valid.
    if (!ok) return false;
    // This also removes a plain password stored before, whose end the salt and digest might not
    // cover.
    std::memset(bytes.data() + kPasswordOffset, 0, 128 - kPasswordOffset);
    std::memcpy(bytes.data() + kSaltOffset, salt, sizeof salt);
    std::memcpy(bytes.data() + kDigestOffset, digest, sizeof digest);
    std::memcpy(bytes.data() + kTagOffset, kTag, sizeof kTag);
    sodium_memzero(digest, sizeof digest);
    return true;
}

void user_info::SetPlainPassword(const QString& password) {
    // Clearing up to byte 127 also removes the tag, which makes a hashed record plain again.
    std::memset(bytes.data() + kPasswordOffset, 0, 128 - kPasswordOffset);
    WriteUtf16(bytes.data() + kPasswordOffset, kPlainUnits, password.left(kMaxNameChars));
}

QString user_info::PlainPassword() const {
    // Of use for a plain record only; in a hashed one these bytes are the salt and part of the
    // digest.
    return ReadUtf16(bytes.data() + kPasswordOffset, kPlainUnits);
}

bool user_info::PasswordMatches(const QString& typed) const {
    if (IsHashed()) {
        QByteArray pw = PasswordBytes(typed);
        uint8_t digest[kDigestBytes];
        const bool made = Digest(pw, bytes.data() + kSaltOffset, digest);
        WipeBytes(pw);
        // digest has no defined content when hashing failed, so made is tested first.
        const bool same = made && sodium_memcmp(digest, bytes.data() + kDigestOffset, kDigestBytes) == 0;
        sodium_memzero(digest, sizeof digest);
        return same;
    }
    // A record in neither form matches no password.
    if (!IsPlain()) return false;
    // The plain form compares as its stored 32 bytes, so the time does not
    // depend on where the texts differ.
    user_info probe;
    probe.SetPlainPassword(typed);
    // SetPlainPassword cuts the typed text to kMaxNameChars, so without this test a longer text
    // could match by its beginning.
    const bool fits = typed.size() <= kMaxNameChars;
    const bool same =
        sodium_memcmp(probe.bytes.data() + kPasswordOffset, bytes.data() + kPasswordOffset, 32) == 0;
    probe.Wipe();
    return fits && same;
}

void user_info::Wipe() {
    sodium_memzero(bytes.data(), bytes.size());
}

uint32_t RightsOfKind(uint8_t kind) {
    switch (kind) {
        case kAdmin:
            return 0xFFFFFFFFu;
        case kUser:
            // 0x16 is 0x02, 0x04 and 0x10 together, so it includes the one bit of the limited
            // kind.
            return 0x16;
        case kUserLimited:
            return 0x04;
        default:
            return 0;
    }
}

HRESULT ParseUserFile(const QByteArray& bytes, UserFileContent& out) {
    out = {};
    if (bytes.size() < kUserHeaderSize) return lt::E_INVALIDFILE;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    // Only the exact pair of marker words turns the login off; another header, even a damaged one,
    // asks for it.
    out.loginRequired = !(lt::ReadLE32(p) == kNoLoginMarker[0] && lt::ReadLE32(p + 4) == kNoLoginMarker[1]);
    // The division drops an incomplete record at the end: two and a half records give 2.
    const qsizetype count = (bytes.size() - kUserHeaderSize) / kUserRecordSize;
    for (qsizetype i = 0; i < count; ++i) {
        user_info u;
        std::memcpy(u.bytes.data(), p + kUserHeaderSize + i * kUserRecordSize, kUserRecordSize);
        out.users.append(u);
    }
    return S_OK;
}

QByteArray FormatUserFile(const UserFileContent& content) {
    // Without users nobody could log in, so the header then says that no login is required,
    // whatever content asks for.
    const bool required = content.loginRequired && !content.users.isEmpty();
    QByteArray out(kUserHeaderSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    const uint32_t* marker = required ? kLoginRequiredMarker : kNoLoginMarker;
    lt::WriteLE32(p, marker[0]);
    lt::WriteLE32(p + 4, marker[1]);
    for (const user_info& u : content.users)
        out.append(reinterpret_cast<const char*>(u.bytes.data()), kUserRecordSize);
    return out;
}

QString UserFilePath() {
    return FindShippedFile(QStringLiteral("data/lang.dat"));
}

HRESULT ReadUserFile(UserFileContent& out) {
    out = {};
    const QString path = UserFilePath();
    if (!QFileInfo(path).isFile()) return lt::E_OPENFILE;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return lt::E_OPENFILE;
    const QByteArray bytes = f.readAll();
    const HRESULT hr = ParseUserFile(bytes, out);
    // A file too short for its header is reported like one that cannot be opened; callers see a
    // single error.
    return LT_FAILED(hr) ? lt::E_OPENFILE : hr;
}

HRESULT WriteUserFile(const UserFileContent& content) {
    // The writable copy lives in the module folder, also when the shipped
    // one was read from beside the program.
    const QString path = GetModuleFolder() + QStringLiteral("data/lang.dat");
    if (!QFileInfo::exists(path)) {
        const QByteArray name = QFile::encodeName(path);
        QFileInfo(path).absoluteDir().mkpath(QStringLiteral("."));
        // O_EXCL creates the file only if it is still absent, and mode 0600 keeps it to its owner
        // before any record is in it. A failure is passed over here, as the write below gives the
        // result.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) ::close(fd);
    }
    QByteArray bytes = FormatUserFile(content);
    const HRESULT hr = lt::WriteFileAtomically(path, bytes, true);
    // The formatted bytes can contain plain passwords.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return LT_FAILED(hr) ? lt::E_CREATEFILE : S_OK;
}

bool IsLoginRequired() {
    UserFileContent c;
    return LT_SUCCEEDED(ReadUserFile(c)) && c.loginRequired;
}

HRESULT UpgradePlainRecord(int index, const QString& typed) {
    UserFileContent c;
    HRESULT hr = ReadUserFile(c);
    if (LT_FAILED(hr)) return hr;
    // S_FALSE means nothing was changed: no such index, or a record that is not plain.
    if (index < 0 || index >= c.users.size() || !c.users[index].IsPlain()) return S_FALSE;
    QByteArray raw;
    {
        QFile f(UserFilePath());
        if (!f.open(QIODevice::ReadOnly)) return lt::E_OPENFILE;
        // The raw bytes are needed because FormatUserFile would write a new header and lose an
        // incomplete last record.
        raw = f.readAll();
    }
    user_info& u = c.users[index];
    // The typed text is hashed only after it has matched the stored one, so a wrong password never
    // replaces the right one.
    if (!u.PasswordMatches(typed) || !u.SetPassword(typed)) return S_FALSE;
    // Keep the header and any trailing piece exactly as they were.
    std::memcpy(raw.data() + kUserHeaderSize + index * kUserRecordSize, u.bytes.data(), kUserRecordSize);
    const QString path = GetModuleFolder() + QStringLiteral("data/lang.dat");
    hr = lt::WriteFileAtomically(path, raw, true);
    sodium_memzero(raw.data(), size_t(raw.size()));
    for (user_info& each : c.users) each.Wipe();
    return LT_FAILED(hr) ? lt::E_CREATEFILE : S_OK;
}

bool FindUserByPassword(user_info& info) {
    UserFileContent c;
    if (LT_FAILED(ReadUserFile(c))) return false;
    // info brings the typed name and plain password in and takes the stored record out; it stays
    // as it was when no user matches.
    const QString name = info.Name();
    QString typed = info.PlainPassword();
    bool found = false;
    for (int i = 0; i < c.users.size(); ++i) {
        // The name must match exactly, case included. Records of the same name are tried in turn
        // until a password fits.
        if (c.users[i].Name() != name || !c.users[i].PasswordMatches(typed)) continue;
        // The result is not used: a file that cannot be written does not stop the login.
        if (c.users[i].IsPlain()) UpgradePlainRecord(i, typed);
        info = c.users[i];
        found = true;
        break;
    }
    WipeString(typed);
    // The match was copied into info before this, so wiping the list does not touch it.
    for (user_info& each : c.users) each.Wipe();
    return found;
}

std::unique_ptr<CurrentUser> MakeLoginUser(const user_info& info) {
    auto u = std::make_unique<CurrentUser>();
    u->info = info;
    // The rights are worked out once; changing the kind in info later does not change them.
    u->rights = RightsOfKind(info.Kind());
    return u;
}

CurrentUser* GetCurrentUser() {
    return g_currentUser.get();
}
void SetCurrentUser(std::unique_ptr<CurrentUser> user) {
    g_currentUser = std::move(user);
}
void DropCurrentUser() {
    // The wipe must come first, since reset() frees the memory without clearing it.
    if (g_currentUser) g_currentUser->info.Wipe();
    g_currentUser.reset();
}
bool IsLoginActive() {
    return g_loginActive;
}
void SetLoginActive(bool active) {
    g_loginActive = active;
}
bool HasRight(uint32_t bit) {
    // One common bit is enough when several are asked for: rights 0x16 pass for 0x10, rights 0x04
    // do not.
    return !g_currentUser || (g_currentUser->rights & bit) != 0;
}

void WipeString(QString& text) {
    if (!text.isEmpty()) {
        // Only this string's own buffer is wiped; other strings that shared the text keep theirs.
        text.detach();
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    }
    text.clear();
}

}  // namespace lt::shell
