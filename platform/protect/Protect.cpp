/*
 * Seals byte strings with libsodium's secretbox under a key held in a file, and opens them again.
 * Protect and Unprotect both get the key through LoadKey, which reads the file on each call; only
 * Protect lets it go on to CreateKey. A sealed value is the magic, a random nonce, then the
 * authentication tag and the encrypted bytes. The key is never cached: it sits in a stack buffer
 * that is wiped right after use. SodiumReady has to succeed before any other libsodium call.
 */
#include "ltplatform/protect/protect.h"

#include <fcntl.h>
#include <grp.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace lt::protect {
namespace {

constexpr char kMagic[4] = {'L', 'T', 'P', '1'};
// 4 bytes of magic and 24 of nonce make 28. With the 16-byte tag, a 6-byte secret seals to 50
// bytes.
constexpr size_t kHeader = sizeof kMagic + crypto_secretbox_NONCEBYTES;

bool SodiumReady() {
    // sodium_init() returns 1 when the library is already set up, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray GroupName() {
    QByteArray name = qgetenv("LUMENTIDE_GROUP");
    return name.isEmpty() ? QByteArrayLiteral("lumentide") : name;
}

gid_t SystemGroup() {
    const QByteArray name = GroupName();
    group buf{};
    group* found = nullptr;
    char scratch[4096];
    if (getgrnam_r(name.constData(), &buf, scratch, sizeof scratch, &found) == 0 && found)
        return found->gr_gid;
    // Stands for "no such group". chown reads the same value as "leave the group alone", so a
    // caller must test for it before passing it on.
    return gid_t(-1);
}

bool ReadKey(const QByteArray& path, unsigned char* key) {
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // LoadKey reads the errno this open leaves behind to tell a missing key from one it may not
    // open.
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == crypto_secretbox_KEYBYTES;
    size_t got = 0;
    while (ok && got < crypto_secretbox_KEYBYTES) {
        ssize_t n = ::read(fd, key + got, crypto_secretbox_KEYBYTES - got);
        if (n < 0 && errno == EINTR) continue;
        // A short read goes round again; end of file before the 32nd byte is a failure, so a
        // partial key is never reported as good.
        if (n <= 0)
            ok = false;
        else
            got += size_t(n);
    }
    ::close(fd);
    return ok;
}

// Writes a fresh key beside the final name and links it into place, so two
// programs starting together agree on one key: the second link fails and
// that program reads the first one's key.
// Without the group no key is made: one made in the creator's group could
// never be read by the group's programs once the group exists.
bool CreateKey(const QByteArray& path) {
    const QFileInfo info(QString::fromLocal8Bit(path));
    const gid_t gid = SystemGroup();
    if (gid == gid_t(-1)) {
        static std::once_flag told;
        std::call_once(told, [&] {
            qWarning(
                "machine key %s not created: there is no group \"%s\" to share it (scripts/run.sh "
                "creates the group)",
                path.constData(), GroupName().constData());
        });
        errno = ENOENT;
        return false;
    }
    const QString dir = info.absolutePath();
    if (!QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir)) return false;
        const QByteArray d = QFile::encodeName(dir);
        ::chmod(d.constData(), 0750);
        (void)::chown(d.constData(), uid_t(-1), gid);
    }
    // The temporary file must lie in the key's own folder, because a hard link cannot cross file
    // systems. mkstemp writes the real name into tmpl, which link and unlink use later.
    QByteArray tmpl = QFile::encodeName(dir) + "/.machine.key.XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    bool ok = ::write(fd, key, sizeof key) == ssize_t(sizeof key);
    sodium_memzero(key, sizeof key);
    // A key the group cannot be given is not kept.
    ok = ok && ::fchown(fd, uid_t(-1), gid) == 0;
    // The mode comes after the group: mkstemp opens the file as 0600, so the creator's own group
    // never gets read access in between.
    ok = ok && ::fchmod(fd, 0640) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // EEXIST means that another program was first, and LoadKey then reads that key. The unlink
    // below drops just the temporary name, not the linked key.
    if (ok && ::link(tmpl.constData(), path.constData()) != 0 && errno != EEXIST) ok = false;
    ::unlink(tmpl.constData());
    return ok;
}

bool LoadKey(unsigned char* key, bool create) {
    static std::mutex creating;
    const QByteArray path = QFile::encodeName(KeyFilePath());
    if (ReadKey(path, key)) return true;
    // Only a missing file may lead to a new key. One that exists but cannot be opened, say with
    // EACCES, is left alone, as values may be sealed with it.
    if (!create || errno != ENOENT) return false;
    std::lock_guard lock(creating);
    // A thread that waited for the lock may find the key already made. The mutex covers threads of
    // this process; between processes the link decides.
    if (ReadKey(path, key)) return true;
    return CreateKey(path) && ReadKey(path, key);
}

}  // namespace

int64_t SystemGroupId() {
    const gid_t gid = SystemGroup();
    return gid == gid_t(-1) ? -1 : int64_t(gid);
}

QString KeyFilePath() {
    const QString env = qEnvironmentVariable("LUMENTIDE_KEY_FILE");
    return env.isEmpty() ? QStringLiteral("/var/lib/lumentide/machine.key") : env;
}

HRESULT Protect(const QByteArray& plain, QByteArray& sealed) {
    if (!SodiumReady()) return E_FAIL;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, true)) return E_ACCESSDENIED;
    QByteArray out(qsizetype(kHeader + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(p, kMagic, sizeof kMagic);
    // A nonce must not repeat under one key. It is stored in the clear because opening needs it
    // again.
    randombytes_buf(p + sizeof kMagic, crypto_secretbox_NONCEBYTES);
    int rc = crypto_secretbox_easy(p + kHeader, reinterpret_cast<const unsigned char*>(plain.constData()),
                                   size_t(plain.size()), p + sizeof kMagic, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) return E_FAIL;
    sealed = out;
    return S_OK;
}

HRESULT Unprotect(const QByteArray& sealed, QByteArray& plain) {
    // The shortest sealed value has 44 bytes and opens to an empty one. Anything shorter would
    // make the length computed below wrap around.
    if (size_t(sealed.size()) < kHeader + crypto_secretbox_MACBYTES ||
        std::memcmp(sealed.constData(), kMagic, sizeof kMagic) != 0)
        return S_FALSE;
    if (!SodiumReady()) return E_FAIL;
    unsigned char key[crypto_secretbox_KEYBYTES];
    // Opening never creates a key: a value sealed elsewhere stays unreadable.
    if (!LoadKey(key, false)) return S_FALSE;
    const auto* p = reinterpret_cast<const unsigned char*>(sealed.constData());
    const size_t boxLen = size_t(sealed.size()) - kHeader;
    QByteArray out(qsizetype(boxLen - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The tag is checked before anything is decrypted, and plain is assigned only after that
    // succeeds.
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()), p + kHeader, boxLen,
                                        p + sizeof kMagic, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) return S_FALSE;
    plain = out;
    return S_OK;
}

}  // namespace lt::protect
