// The settings object's effects outside the settings file: the start-up entries,
// the USB playback configuration and the sealing of stored passwords.

#include "Zk4ConfigSystem.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltplatform/profile/profile.h"
#include "ltplatform/protect/protect.h"
#include "ltplatform/registry/registry.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace zk4settings {

// On failure the error is returned and text keeps its old content, so the caller must check the
// result before storing text.
HRESULT SealPassword(const QString& plain, QString& text) {
    if (plain.isEmpty()) {
        text.clear();
        return S_OK;
    }
    QByteArray utf16;
    utf16.reserve(plain.size() * 2);
    // Writes the low byte first whatever the machine's byte order, matching the read in
    // OpenPassword: U+20AC becomes AC 20, and three characters take six bytes.
    for (QChar c : plain) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QByteArray sealed;
    HRESULT hr = lt::protect::Protect(utf16, sealed);
    if (LT_FAILED(hr)) return hr;
    text = QString::fromLatin1(sealed.toBase64());
    return S_OK;
}

QString OpenPassword(const QString& text) {
    if (text.isEmpty()) return text;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the bytes again must give the same text, which rejects Base64 in any form
    // SealPassword does not write, such as missing padding. Such text is returned as the password.
    if (!decoded || text.toLatin1() != decoded.decoded.toBase64()) return text;
    QByteArray plain;
    // An odd byte count cannot be whole UTF-16 units, so it is treated like a failed Unprotect and
    // the text is returned.
    if (lt::protect::Unprotect(*decoded, plain) != S_OK || plain.size() % 2) return text;
    QString out(plain.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(uchar(plain[2 * i]) | uchar(plain[2 * i + 1]) << 8));
    return out;
}

QString OpenPasswordOrBase64(const QString& text) {
    const QString opened = OpenPassword(text);
    // A changed result means the protected form was opened; an unchanged one means OpenPassword
    // fell back, so the older form is tried.
    if (opened != text || text.isEmpty()) return opened;
    QByteArray compact = text.toLatin1();
    compact.replace("\r", "").replace("\n", "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // Bad Base64, or text made only of line breaks, leaves the input as it stands.
    if (!decoded || decoded.decoded.isEmpty()) return text;
    std::u16string plain;
    if (!lt::codepage::ToUtf16(decoded.decoded.constData(), size_t(decoded.decoded.size()),
                               lt::codepage::AnsiCodePage(), plain))
        return text;
    return QString::fromStdU16String(plain);
}

}  // namespace zk4settings

namespace {

// Shared by the readers and writers of the USB options below, so both sides address the same
// profile and section.
const QString kUsbProfile = QStringLiteral("UsbConfig");
const QString kUsbSection = QStringLiteral("Config");

}  // namespace

// Saves the choice first, then mirrors it in the machine-wide Run key. The registry result is not
// checked, so the saved flag and the key can differ.
void CZk4Config::SetIsMonitorStart(BOOL v) {
    m_isMonitorStart = v;
    Save();
    const QString name = QStringLiteral("TideMonitor");
    const QString folder = GetProgramFolder();
    // A key that cannot be written (no rights to the system folder) is skipped.
    if (v)
        lt::registry::SetString(lt::registry::Hive::LocalMachine, lt::registry::kRunKey, name, folder + name);
    else
        lt::registry::DeleteValue(lt::registry::Hive::LocalMachine, lt::registry::kRunKey, name);
}

BOOL CZk4Config::IsAppAutoRun() const {
    const QString module = GetModulePath();
    // Without this an empty module path would equal an empty registry value and report auto-run as
    // on.
    if (module.isEmpty()) return 0;
    QString value;
    if (lt::registry::GetString(lt::registry::Hive::LocalMachine, lt::registry::kRunKey,
                                QStringLiteral("LUMENTIDE"), value) != S_OK)
        return 0;
    // Only an entry pointing at the running program counts; one for a copy in another folder reads
    // as off. Case is ignored, as in Windows paths.
    return value.compare(module, Qt::CaseInsensitive) == 0 ? 1 : 0;
}

// The Run key is the only store for this choice: no member is set and Save is not called.
void CZk4Config::SetAppAutoRun(BOOL v) {
    const QString module = GetModulePath();
    if (v) {
        if (!module.isEmpty())
            lt::registry::SetString(lt::registry::Hive::LocalMachine, lt::registry::kRunKey,
                                    QStringLiteral("LUMENTIDE"), module);
    } else {
        lt::registry::DeleteValue(lt::registry::Hive::LocalMachine, lt::registry::kRunKey,
                                  QStringLiteral("LUMENTIDE"));
    }
}

BOOL CZk4Config::IsCopyFirst() const {
    const QString v =
        lt::profile::GetString(kUsbSection, QStringLiteral("USBPLAY_COPY"), QString(), 260, kUsbProfile);
    // A missing value comes back as the empty default and so counts as no.
    return v.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

void CZk4Config::SetIsCopyFirst(BOOL v) {
    lt::profile::WriteString(kUsbSection, QStringLiteral("USBPLAY_COPY"),
                             v ? QStringLiteral("YES") : QStringLiteral("NO"), kUsbProfile);
}

QString CZk4Config::GetCopyDest() const {
    return lt::profile::GetString(kUsbSection, QStringLiteral("USBPLAY_COPY_DEST"), QString(), 260,
                                  kUsbProfile);
}

void CZk4Config::SetCopyDest(const QString& path) {
    lt::profile::WriteString(kUsbSection, QStringLiteral("USBPLAY_COPY_DEST"), path, kUsbProfile);
}
