#include "VNCOptions.h"

#include <QMetaObject>
#include <QThread>
#include <numeric>

#include "ViewerApp.h"
#include "ViewerBox.h"
#include "ltplatform/protect/protect.h"
#include "ltplatform/registry/registry.h"

namespace walllink {

const QString kViewerKey = QStringLiteral("Software\\Pxr\\VNCviewer");
const QString kHistoryKey = kViewerKey + QStringLiteral("\\History");
const QString kSettingsKey = kViewerKey + QStringLiteral("\\Settings");

namespace {

using lt::registry::Hive;
using lt::registry::ValueType;

const QString kPasswordValue = QStringLiteral("DefaultPassword");

void SetDWord(const QString& key, const QString& name, int32_t v) {
    QByteArray data(4, 0);
    for (int i = 0; i < 4; ++i) data[i] = char(uint32_t(v) >> (8 * i));
    lt::registry::SetValue(Hive::CurrentUser, key, name, ValueType::kDWord, data);
}

void AllEncodingsButThree(std::array<bool, VNCOptions::kEncodings>& use) {
    use.fill(true);
    use[3] = false;
}
}  // namespace

VNCOptions::VNCOptions() {
    AllEncodingsButThree(useEncoding);
}

VNCOptions::~VNCOptions() {
    QObject* dialog = optionsDialog.data();
    if (!dialog) return;
    // Its pages must not write into the set after it; a set going on another
    // thread waits until the dialog has ended.
    QMetaObject::invokeMethod(
        dialog, "reject",
        dialog->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

VNCOptions::VNCOptions(const VNCOptions& other) {
    CopyFrom(other);
    skipFullScreenPrompt = other.skipFullScreenPrompt;
    historyLimit = other.historyLimit;
    sessionRunning = other.sessionRunning;
}

VNCOptions& VNCOptions::operator=(const VNCOptions& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

void VNCOptions::CopyFrom(const VNCOptions& o) {
    const bool skip = skipFullScreenPrompt;
    const int limit = historyLimit;
    const bool running = sessionRunning;
    listenPort = o.listenPort;
    hostText = o.hostText;
    showToolbar = o.showToolbar;
    restricted = o.restricted;
    viewOnly = o.viewOnly;
    fullScreen = o.fullScreen;
    use8Bit = o.use8Bit;
    preferredEncoding = o.preferredEncoding;
    swapMouse = o.swapMouse;
    emulate3 = o.emulate3;
    emulate3Timeout = o.emulate3Timeout;
    emulate3Fuzz = o.emulate3Fuzz;
    shared = o.shared;
    bellDeiconify = o.bellDeiconify;
    disableClipboard = o.disableClipboard;
    localCursor = o.localCursor;
    scaling = o.scaling;
    fitWindow = o.fitWindow;
    scaleNum = o.scaleNum;
    scaleDen = o.scaleDen;
    useCompressLevel = o.useCompressLevel;
    compressLevel = o.compressLevel;
    enableJpeg = o.enableJpeg;
    jpegQuality = o.jpegQuality;
    cursorShape = o.cursorShape;
    noRemoteCursor = o.noRemoteCursor;
    useEncoding = o.useEncoding;
    logLevel = o.logLevel;
    logToFile = o.logToFile;
    logFileName = o.logFileName;
    defaultPassword = o.defaultPassword;
    sessionWindow = o.sessionWindow;
    handshakeTimeout = o.handshakeTimeout;
    skipFullScreenPrompt = skip;
    historyLimit = limit;
    sessionRunning = running;
}

void VNCOptions::WriteHostSettings(const QString& host) const {
    const QString key = kHistoryKey + QLatin1Char('\\') + host;
    for (int i = 0; i < kEncodings; ++i)
        SetDWord(key, QStringLiteral("use_encoding_%1").arg(i), useEncoding[size_t(i)]);
    const std::pair<const char*, int32_t> values[] = {
        {"preferred_encoding", preferredEncoding},
        {"restricted", restricted},
        {"viewonly", viewOnly},
        {"fullscreen", fullScreen},
        {"scaling", scaling},
        {"8bit", use8Bit},
        {"shared", shared},
        {"swapmouse", swapMouse},
        {"belldeiconify", bellDeiconify},
        {"emulate3", emulate3},
        {"emulate3timeout", emulate3Timeout},
        {"emulate3fuzz", emulate3Fuzz},
        {"disableclipboard", disableClipboard},
        {"fitwindow", fitWindow},
        {"scale_den", scaleDen},
        {"scale_num", scaleNum},
        {"cursorshape", cursorShape},
        {"noremotecursor", noRemoteCursor},
        {"compresslevel", useCompressLevel ? compressLevel : -1},
        {"quality", enableJpeg ? jpegQuality : -1},
    };
    for (const auto& [name, v] : values) SetDWord(key, QLatin1String(name), v);
}

void VNCOptions::WriteGeneralSettings() const {
    SetDWord(kSettingsKey, QStringLiteral("LocalCursor"), localCursor);
    SetDWord(kSettingsKey, QStringLiteral("HistoryLimit"), historyLimit);
    SetDWord(kSettingsKey, QStringLiteral("LogLevel"), logLevel);
    lt::registry::SetString(Hive::CurrentUser, kSettingsKey, QStringLiteral("LogFileName"), logFileName);
    SetDWord(kSettingsKey, QStringLiteral("ListenPort"), listenPort);
    SetDWord(kSettingsKey, QStringLiteral("LogToFile"), logToFile);
    SetDWord(kSettingsKey, QStringLiteral("SkipFullScreenPrompt"), skipFullScreenPrompt);
    SetDWord(kSettingsKey, QStringLiteral("NoToolbar"), showToolbar);
}

void VNCOptions::ReduceScale() {
    if (scaleNum < 1 || scaleDen < 1) {
        ViewerBox(QStringLiteral("Argument error"),
                  QStringLiteral("Invalid scale factor - resetting to normal scale"), PromptIcon::kWarning);
        scaleNum = 1;
        scaleDen = 1;
        scaling = false;
    }
    const int d = std::gcd(scaleNum, scaleDen);
    scaleNum /= d;
    scaleDen /= d;
}

void VNCOptions::ApplyQualityPreset(int preset) {
    AllEncodingsButThree(useEncoding);
    switch (preset) {
        case 0:
            preferredEncoding = 7;
            useCompressLevel = true;
            compressLevel = 6;
            use8Bit = true;
            break;
        case 1:
            preferredEncoding = 7;
            useCompressLevel = false;
            enableJpeg = true;
            jpegQuality = 6;
            use8Bit = false;
            break;
        case 2:
            preferredEncoding = 5;
            use8Bit = false;
            break;
        default:
            break;
    }
}

void SetHistoryLimit(int n) {
    n = std::min(n, 1024);
    const auto app = ViewerApp();
    if (!app) return;
    const int old = app->options.historyLimit;
    app->options.historyLimit = n;
    if (n >= old) return;
    int kept = 0;
    for (int i = 0; i < old; ++i) {
        const QString name = QString::number(i);
        QString host;
        if (lt::registry::GetString(Hive::CurrentUser, kHistoryKey, name, host) != S_OK) continue;
        host.truncate(255);  // what 510 bytes hold
        if (host.isEmpty()) continue;
        if (++kept > n) {
            lt::registry::DeleteValue(Hive::CurrentUser, kHistoryKey, name);
            DeleteHostSettings(host);
        }
    }
}

void SaveHistory(const QString& hostText, int historyLimit) {
    if (historyLimit > 1024) return;
    QStringList old;
    for (int i = 0; i < historyLimit; ++i) {
        const QString name = QString::number(i);
        QString host;
        if (lt::registry::GetString(Hive::CurrentUser, kHistoryKey, name, host) != S_OK) continue;
        host.truncate(255);  // what 510 bytes hold
        old << host;
        lt::registry::DeleteValue(Hive::CurrentUser, kHistoryKey, name);
    }
    lt::registry::SetString(Hive::CurrentUser, kHistoryKey, QStringLiteral("0"), hostText);
    int next = 1;
    for (const QString& host : old) {
        if (host.isEmpty() || host == hostText) continue;
        if (next >= historyLimit) {
            DeleteHostSettings(host);
            break;
        }
        lt::registry::SetString(Hive::CurrentUser, kHistoryKey, QString::number(next++), host);
    }
}

void DeleteHostSettings(const QString& host) {
    // An empty host would name the History key itself.
    if (host.isEmpty()) return;
    lt::registry::DeleteKey(Hive::CurrentUser, kHistoryKey + QLatin1Char('\\') + host);
}

void ClearHistory() {
    QStringList names;
    if (lt::registry::ListValues(Hive::CurrentUser, kHistoryKey, names) != S_OK) return;
    for (const QString& name : names) {
        QString host;
        if (lt::registry::GetString(Hive::CurrentUser, kHistoryKey, name, host) == S_OK)
            DeleteHostSettings(host.left(80));
        lt::registry::DeleteValue(Hive::CurrentUser, kHistoryKey, name);
    }
}

QString ReadDefaultPassword() {
    ValueType type;
    QByteArray sealed, plain;
    if (lt::registry::GetValue(Hive::CurrentUser, kSettingsKey, kPasswordValue, type, sealed) == S_OK &&
        type == ValueType::kBinary && lt::protect::Unprotect(sealed, plain) == S_OK)
        return QString::fromUtf8(plain);
    return QString::fromLatin1(VNCOptions::kDefaultPassword);
}

bool WriteDefaultPassword(const QString& password) {
    QByteArray sealed;
    if (lt::protect::Protect(password.toUtf8(), sealed) != S_OK) return false;
    return lt::registry::SetValue(Hive::CurrentUser, kSettingsKey, kPasswordValue, ValueType::kBinary,
                                  sealed) == S_OK;
}

}  // namespace walllink
