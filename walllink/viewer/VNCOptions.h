// The remote-desktop viewer's option set: what a session offers and asks of
// the server, and the viewer-wide settings. The application holds one set;
// each session copies it when it starts.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

namespace walllink {

class VNCOptions {
public:
    static constexpr int kEncodings = 9;  // encoding numbers 0 to 8; 3 names none

    VNCOptions();
    // Ends the set's open options dialog, whose pages edit the set.
    virtual ~VNCOptions();
    // Copies all but optionsDialog.
    VNCOptions(const VNCOptions& other);
    // Copies all but skipFullScreenPrompt, historyLimit, optionsDialog and
    // sessionRunning.
    VNCOptions& operator=(const VNCOptions& other);

    // Every encoding on but 3, then preset 0 (Tight, level 6, 8-bit),
    // 1 (Tight, JPEG 6, no level) or 2 (Hextile); what a preset leaves alone
    // keeps its earlier value.
    void ApplyQualityPreset(int preset);

    // The registry form, under HKEY_CURRENT_USER "Software\Pxr\VNCviewer":
    // written only, never read back (sessions start from the defaults).
    void WriteHostSettings(const QString& host) const;  // History\<host>
    void WriteGeneralSettings() const;                  // Settings, in their order
    // A scale of 0 or less goes back to 1/1 with a warning; then reduced.
    void ReduceScale();

    int listenPort = 5500;
    QString hostText;
    bool showToolbar = true;
    bool skipFullScreenPrompt = false;
    int historyLimit = 32;
    bool restricted = false;
    bool viewOnly = false;
    bool fullScreen = false;
    bool use8Bit = false;
    int preferredEncoding = 7;
    bool swapMouse = false;
    bool emulate3 = true;
    int emulate3Timeout = 100;
    int emulate3Fuzz = 4;
    bool shared = true;
    bool bellDeiconify = false;
    bool disableClipboard = false;
    int localCursor = 1;
    bool scaling = false;
    bool fitWindow = false;
    int scaleNum = 100;
    int scaleDen = 100;
    bool useCompressLevel = true;
    int compressLevel = 6;
    bool enableJpeg = true;
    int jpegQuality = 6;
    bool cursorShape = true;
    bool noRemoteCursor = false;
    std::array<bool, kEncodings> useEncoding{};
    int logLevel = 0;
    bool logToFile = false;
    QString logFileName = QStringLiteral("vncviewer.log");
    // The options dialog open on this set, and the frame window of the
    // session that owns this copy (set by the session); neither is saved.
    QPointer<QObject> optionsDialog;
    QPointer<QObject> sessionWindow;
    bool sessionRunning = false;
    // The password a session offers first; a setting kept sealed, never saved
    // with the rest.
    QString defaultPassword = QString::fromLatin1(kDefaultPassword);
    // How long a session's handshake may wait for the server, in ms.
    int handshakeTimeout = 15000;

    static constexpr char kDefaultPassword[] = "804279";

private:
    void CopyFrom(const VNCOptions& o);
};

extern const QString kViewerKey;
extern const QString kHistoryKey;
extern const QString kSettingsKey;

// Cuts n to 1024 and makes it the application's history limit; a lower limit
// drops the non-empty History entries past it with their subkeys.
void SetHistoryLimit(int n);
// Puts hostText first in the History list and the other hosts after it in
// their order, up to the limit; the first host past it loses its settings.
// Nothing is done with a limit above 1024.
void SaveHistory(const QString& hostText, int historyLimit);
void DeleteHostSettings(const QString& host);
// Every History entry and its subkey.
void ClearHistory();

// The default password from Settings, opened from its sealed form; the
// built-in one while none is stored or it cannot be opened.
QString ReadDefaultPassword();
// Seals and stores it; false when it cannot be sealed (nothing stored).
bool WriteDefaultPassword(const QString& password);

}  // namespace walllink
