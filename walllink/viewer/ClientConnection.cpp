#include "ClientConnection.h"

#include <turbojpeg.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileTransferPanel.h"
#include "SessionFrame.h"
#include "TextConvert.h"
#include "ViewerBox.h"
#include "ViewerLog.h"
#include "VncAuth.h"
#include "VncExceptions.h"
#include "walllink/WallLinkText.h"

namespace walllink {

namespace {

constexpr uint64_t kBufferLimit = 0x80000000ull;
constexpr uint32_t kMaxDesktopName = 4096;
constexpr size_t kMaxAuthReason = 255;

enum Security : int { kSecInvalid = 0, kSecNone = 1, kSecVncAuth = 2, kSecTight = 16 };

void PutU16(uint8_t* b, uint16_t v) {
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}

void PutU32(uint8_t* b, uint32_t v) {
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

uint16_t GetU16(const uint8_t* b) {
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t GetU32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Server text in the ANSI code page; bytes that do not convert are kept as Latin-1.
QString FromAnsi(const char* text, size_t length) {
    std::vector<char16_t> wide(length + 1);
    if (ToWide(int(length + 1), text, wide.data()) >= 0) return QString::fromUtf16(wide.data());
    return QString::fromLatin1(text, qsizetype(length));
}

// The exception as its own kind, to be shown later on the window thread.
std::function<void()> ShowLater(const Exception& e) {
    if (dynamic_cast<const AuthException*>(&e)) return [t = e.Text()] { AuthException(t).Show(); };
    if (dynamic_cast<const ErrorException*>(&e)) return [t = e.Text()] { ErrorException(t).Show(); };
    if (dynamic_cast<const WarningException*>(&e)) return [t = e.Text()] { WarningException(t).Show(); };
    return {};
}

// Ends the handshake's blocked read when the server stays silent too long.
class HandshakeWatch {
public:
    HandshakeWatch(int ms, std::function<void()> expire) {
        if (ms <= 0) return;
        // Polled: a timed wait on a condition is not followed by
        // ThreadSanitizer here, and 5 ms more at the end cost nothing.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        m_thread = std::thread([this, until, expire = std::move(expire)] {
            for (;;) {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    if (m_finished) return;
                    if (std::chrono::steady_clock::now() >= until) {
                        expire();
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~HandshakeWatch() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_finished = true;
        }
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::mutex m_lock;
    bool m_finished = false;
    std::thread m_thread;
};

}  // namespace

PixelFormat PixelFormat::Parse(const uint8_t b[16]) {
    PixelFormat f;
    f.bitsPerPixel = b[0];
    f.depth = b[1];
    f.bigEndian = b[2];
    f.trueColour = b[3];
    f.redMax = GetU16(b + 4);
    f.greenMax = GetU16(b + 6);
    f.blueMax = GetU16(b + 8);
    f.redShift = b[10];
    f.greenShift = b[11];
    f.blueShift = b[12];
    return f;
}

void PixelFormat::Write(uint8_t b[16]) const {
    std::memset(b, 0, 16);
    b[0] = bitsPerPixel;
    b[1] = depth;
    b[2] = bigEndian;
    b[3] = trueColour;
    PutU16(b + 4, redMax);
    PutU16(b + 6, greenMax);
    PutU16(b + 8, blueMax);
    b[10] = redShift;
    b[11] = greenShift;
    b[12] = blueShift;
}

ClientConnection::ClientConnection(std::shared_ptr<VNCviewerApp> app) : CViewerSession(std::move(app)) {
    m_fileTransfer = std::make_unique<FileTransferPanel>(*this);
    EnsureReadBuffer(4096);
}

ClientConnection::~ClientConnection() {
    if (m_updateThread.joinable()) {
        MarkClosing();
        if (IVNCNetClient* net = Net()) net->StopSession(&player);
        m_updateThread.join();
    }
    delete m_frame.data();
    if (m_zlibReady) inflateEnd(&m_zlib);
    if (m_zlibHexRawReady) inflateEnd(&m_zlibHexRaw);
    if (m_zlibHexEncodedReady) inflateEnd(&m_zlibHexEncoded);
    for (size_t i = 0; i < m_tightStreams.size(); ++i)
        if (m_tightActive[i]) inflateEnd(&m_tightStreams[i]);
    if (m_jpeg) tjDestroy(m_jpeg);
}

IVNCNetClient* ClientConnection::Net() const {
    return const_cast<ClientConnection*>(this)->App().Transport();
}

void ClientConnection::Run() {
    Start();
}

bool ClientConnection::SetPassword(const QString& text) {
    const std::u16string eight = text.left(8).toStdU16String();
    char ansi[8 * 4 + 1] = {};
    if (eight.empty() || ToAnsi(int(sizeof ansi), eight.c_str(), ansi) <= 0) return false;
    EncryptStoredPassword(ansi, m_storedPassword);
    std::memset(ansi, 0, sizeof ansi);
    m_passwordSet = true;
    return true;
}

void ClientConnection::Start() {
    IVNCNetClient* net = Net();
    if (net) net->StartSession(&player);
    {
        // Reads of the handshake wait on the caller's thread: a silent server
        // must not hold it for ever.
        HandshakeWatch watch(options.handshakeTimeout, [this, net] {
            m_handshakeExpired = true;
            VncLog().Print(0, "No answer from the RFB server within %d ms\n", options.handshakeTimeout);
            if (net) net->StopSession(&player);
        });
        ExchangeVersion();
        ChooseSecurity();
        CreateWindows();
        const uint8_t shared = options.shared ? 1 : 0;
        WriteFully(1, &shared);
        ReadDesktopInit();
        if (m_tight) ReadInteractionLists();
    }
    CreateLocalBitmap();
    ChoosePixelFormat();
    SendFormatAndEncodings();
    m_updateThread = std::thread([this] { UpdateLoop(); });
}

uint8_t ClientConnection::ReadU8() {
    uint8_t b;
    ReadFully(1, &b);
    return b;
}

uint16_t ClientConnection::ReadU16() {
    uint8_t b[2];
    ReadFully(2, b);
    return GetU16(b);
}

uint32_t ClientConnection::ReadU32() {
    uint8_t b[4];
    ReadFully(4, b);
    return GetU32(b);
}

void ClientConnection::ExchangeVersion() {
    char text[13] = {};
    ReadFully(12, text);
    int major = 0, minor = 0;
    char end = 0;
    if (std::sscanf(text, "RFB %03d.%03d%c", &major, &minor, &end) != 3 || end != '\n')
        throw WarningException(LanguageText("WallLink_Invalid_protocol"));
    VncLog().Print(0, "RFB server supports protocol version 3.%d\n", minor);
    m_minor = major == 3 ? (minor >= 8 ? 8 : minor == 7 ? 7 : 3) : 3;
    char answer[13];
    std::snprintf(answer, sizeof answer, "RFB %03d.%03d\n", 3, m_minor);
    WriteFully(12, answer);
    VncLog().Print(0, "Connected to RFB server, using protocol version 3.%d\n", m_minor);
    m_tight = false;
}

void ClientConnection::ChooseSecurity() {
    const int type = m_minor >= 7 ? ReadSecurityTypeList() : ReadOldSecurityType();
    switch (type) {
        case kSecNone:
        case kSecVncAuth:
            RunAuthScheme(type);
            return;
        case kSecTight:
            m_tight = true;
            RegisterCapabilities();
            ReadTunnelList();
            ChooseTightAuth();
            return;
        default:
            VncLog().Print(0, "Internal error: Invalid security type\n");
            throw ErrorException(LanguageText("WallLink_Internal_error:_Invalid_security_type"));
    }
}

int ClientConnection::ReadOldSecurityType() {
    const uint32_t type = ReadU32();
    if (type == kSecInvalid) throw WarningException(ReadReasonString());
    if (type == kSecNone || type == kSecVncAuth) return int(type);
    VncLog().Print(0, "Unknown security type from RFB server: %d\n", int(type));
    throw ErrorException(LanguageText("WallLink_Internal_error:_Invalid_security_type"));
}

int ClientConnection::ReadSecurityTypeList() {
    const uint8_t count = ReadU8();
    if (count == 0) throw WarningException(ReadReasonString());
    uint8_t types[255];
    ReadFully(count, types);
    uint8_t chosen = 0;
    if (std::find(types, types + count, kSecTight) != types + count) {
        chosen = kSecTight;
        VncLog().Print(8, "Enabling TightVNC protocol extensions\n");
    } else {
        for (int i = 0; i < count && !chosen; ++i)
            if (types[i] == kSecNone || types[i] == kSecVncAuth) chosen = types[i];
        if (!chosen) {
            VncLog().Print(0, "Server did not offer supported security type\n");
            throw ErrorException(LanguageText("WallLink_Server_did_not_offer_supported_security_type"));
        }
        VncLog().Print(0, "Choosing security type %s(%d)\n", chosen == kSecNone ? "None" : "VncAuth", chosen);
    }
    WriteFully(1, &chosen);
    return chosen;
}

void ClientConnection::RegisterCapabilities() {
    m_authCaps.Add(1, "STDV", "NOAUTH__", "No authentication");
    m_authCaps.Add(2, "STDV", "VNCAUTH_", "Standard VNC password authentication");
    m_serverMsgCaps.Add(130, "TGHT", "FTS_LSDT", "File list data");
    m_serverMsgCaps.Add(131, "TGHT", "FTS_DNDT", "File download data");
    m_serverMsgCaps.Add(132, "TGHT", "FTS_UPCN", "File upload cancel request");
    m_serverMsgCaps.Add(133, "TGHT", "FTS_DNFL", "File download failure notification");
    m_clientMsgCaps.Add(130, "TGHT", "FTC_LSRQ", "File list request");
    m_clientMsgCaps.Add(131, "TGHT", "FTC_DNRQ", "File download request");
    m_clientMsgCaps.Add(132, "TGHT", "FTC_UPRQ", "File upload request");
    m_clientMsgCaps.Add(133, "TGHT", "FTC_UPDT", "File upload data");
    m_clientMsgCaps.Add(134, "TGHT", "FTC_DNCN", "File download cancel request");
    m_clientMsgCaps.Add(135, "TGHT", "FTC_UPFL", "File upload failure notification");
    m_encodingCaps.Add(1, "STDV", "COPYRECT", "Standard CopyRect encoding");
    m_encodingCaps.Add(2, "STDV", "RRE_____", "Standard RRE encoding");
    m_encodingCaps.Add(4, "STDV", "CORRE___", "Standard CoRRE encoding");
    m_encodingCaps.Add(5, "STDV", "HEXTILE_", "Standard Hextile encoding");
    m_encodingCaps.Add(6, "TRDV", "ZLIB____", "Zlib encoding");
    m_encodingCaps.Add(8, "TRDV", "ZLIBHEX_", "ZlibHex encoding");
    m_encodingCaps.Add(7, "TGHT", "TIGHT___", "Tight encoding");
    m_encodingCaps.Add(-256, "TGHT", "COMPRLVL", "Compression level");
    m_encodingCaps.Add(-32, "TGHT", "JPEGQLVL", "JPEG quality level");
    m_encodingCaps.Add(-240, "TGHT", "X11CURSR", "X-style cursor shape update");
    m_encodingCaps.Add(-239, "TGHT", "RCHCURSR", "Rich-color cursor shape update");
    m_encodingCaps.Add(-232, "TGHT", "POINTPOS", "Pointer position update");
    m_encodingCaps.Add(-224, "TGHT", "LASTRECT", "LastRect protocol extension");
    m_encodingCaps.Add(-223, "TGHT", "NEWFBSIZ", "Framebuffer size change");
}

void ClientConnection::ReadCapabilities(CapabilityTable& table, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t rec[16];
        ReadFully(16, rec);
        table.Enable(int32_t(GetU32(rec)), reinterpret_cast<const char*>(rec + 4),
                     reinterpret_cast<const char*>(rec + 8));
    }
}

void ClientConnection::ReadTunnelList() {
    const uint32_t count = ReadU32();
    if (count == 0) return;
    ReadCapabilities(m_tunnelCaps, count);
    uint8_t none[4] = {};
    WriteFully(4, none);
}

void ClientConnection::ChooseTightAuth() {
    const uint32_t count = ReadU32();
    if (count == 0) {
        VncLog().Print(0, "No authentication needed\n");
        RunAuthScheme(kSecNone);
        return;
    }
    ReadCapabilities(m_authCaps, count);
    if (m_authCaps.Count() == 0) {
        VncLog().Print(0, "No suitable authentication schemes offered by the server\n");
        throw ErrorException(LanguageText("WallLink_No_suitable_authentication_schemes"));
    }
    const int32_t code = m_authCaps.At(0);
    uint8_t b[4];
    PutU32(b, uint32_t(code));
    WriteFully(4, b);
    RunAuthScheme(code);
}

void ClientConnection::RunAuthScheme(int scheme) {
    if (scheme != kSecNone && scheme != kSecVncAuth) {
        VncLog().Print(0, "Unknown authentication scheme: %d\n", scheme);
        throw ErrorException(LanguageText("WallLink_No_suitable_authentication_schemes"));
    }
    const char* description = m_authCaps.GetDescription(scheme);
    VncLog().Print(0, "Authentication scheme: %s\n", description ? description : "");
    EnsureReadBuffer(256);
    if (scheme == kSecVncAuth) AnswerVncChallenge();
    m_authScheme = scheme;
    ReadSecurityResult(scheme);
}

void ClientConnection::AnswerVncChallenge() {
    uint8_t challenge[16];
    ReadFully(16, challenge);
    char password[8 * 4 + 1] = {};
    if (m_passwordSet) {
        std::unique_ptr<char[]> clear = DecryptStoredPassword(m_storedPassword);
        std::memcpy(password, clear.get(), 9);
        std::memset(clear.get(), 0, 9);
    } else {
        const std::u16string eight = options.defaultPassword.left(8).toStdU16String();
        if (!eight.empty() && ToAnsi(int(sizeof password), eight.c_str(), password) > 0) {
            EncryptStoredPassword(password, m_storedPassword);
            m_passwordSet = true;
        }
    }
    if (!password[0]) {
        VncLog().Print(0, "%s\n", "Empty password");
        throw AuthException(QStringLiteral("Empty password"));
    }
    EncryptChallenge(challenge, password);
    std::memset(password, 0, sizeof password);
    WriteFully(16, challenge);
}

void ClientConnection::ReadSecurityResult(int scheme) {
    if (scheme == kSecNone && m_minor < 8) return;
    const uint32_t result = ReadU32();
    QString failure;
    switch (result) {
        case 0:
            VncLog().Print(0, "Authentication successful\n");
            return;
        case 1:
            failure =
                m_minor < 8 ? QStringLiteral("Authentication failure") : ReadReasonString(kMaxAuthReason);
            break;
        case 2:
            failure = QStringLiteral("Authentication failure, too many tries");
            break;
        default:
            failure = QStringLiteral("Unknown authentication result (%1)").arg(int(result));
            break;
    }
    VncLog().Print(0, "%s\n", qUtf8Printable(failure));
    throw AuthException(failure);
}

QString ClientConnection::ReadReasonString(size_t limit) {
    const uint32_t length = ReadU32();
    EnsureReadBuffer(uint64_t(length) + 1);
    ReadFully(length, m_readBuf.get());
    m_readBuf[length] = 0;
    VncLog().Print(10, "Read a %d-byte string\n", int(length));
    const char* text = reinterpret_cast<const char*>(m_readBuf.get());
    VncLog().Print(0, "RFB connection failed, reason: %s\n", text);
    QString reason = FromAnsi(text, std::strlen(text));
    if (limit) reason.truncate(qsizetype(limit));
    return reason;
}

void ClientConnection::ReadDesktopInit() {
    uint8_t b[24];
    ReadFully(24, b);
    m_fbWidth = GetU16(b);
    m_fbHeight = GetU16(b + 2);
    m_serverFormat = PixelFormat::Parse(b + 4);
    const uint32_t length = GetU32(b + 20);
    // The name has an allocation of its own: a length the server made up
    // must not size it.
    if (length > kMaxDesktopName) {
        VncLog().Print(0, "Desktop name of %u bytes refused\n", length);
        throw WarningException(LanguageText("WallLink_Invalid_protocol"));
    }
    std::vector<char> name(length + 1, 0);
    ReadFully(length, name.data());
    m_desktopName = FromAnsi(name.data(), std::strlen(name.data()));
    VncLog().Print(1, "Desktop name \"%s\"\n", qUtf8Printable(m_desktopName));
    VncLog().Print(1, "Geometry %d x %d depth %d\n", int(m_fbWidth), int(m_fbHeight), m_serverFormat.depth);
    if (m_frame) {
        m_frame->setWindowTitle(m_desktopName);
        m_frame->FitFrameWindow(true);
    }
}

void ClientConnection::ReadInteractionLists() {
    uint8_t b[8];
    ReadFully(8, b);
    ReadCapabilities(m_serverMsgCaps, GetU16(b));
    ReadCapabilities(m_clientMsgCaps, GetU16(b + 2));
    ReadCapabilities(m_encodingCaps, GetU16(b + 4));
    m_fileTransfers = m_clientMsgCaps.IsEnabled(130) && m_serverMsgCaps.IsEnabled(130);
}

void ClientConnection::ChoosePixelFormat() {
    PixelFormat f;
    if (options.use8Bit) {
        VncLog().Print(0, "Requesting 8-bit truecolour\n");
        f = PixelFormat{8, 8, 0, 1, 7, 7, 3, 0, 3, 6};
    } else if (m_serverFormat.trueColour) {
        f = m_serverFormat;
    } else {
        VncLog().Print(0, "Requesting 16-bit truecolour\n");
        f = PixelFormat{16, 16, 0, 1, 63, 31, 31, 0, 6, 11};
    }
    f.bigEndian = 0;
    SetClientFormat(f);
}

void ClientConnection::SetClientFormat(const PixelFormat& f) {
    m_format = f;
    m_bytesPerPixel = (f.bitsPerPixel + 7) / 8;
    m_true24 = f.depth == 24 && f.redMax == 255 && f.greenMax == 255 && f.blueMax == 255;
    // A maximum of 0 leaves its component dark instead of dividing by it.
    const auto lut = [](uint16_t max) {
        std::vector<uint8_t> t(size_t(max) + 1, 0);
        for (uint32_t v = 0; max && v <= max; ++v) t[v] = uint8_t(v * 255 / max);
        return t;
    };
    m_redLut = lut(f.redMax);
    m_greenLut = lut(f.greenMax);
    m_blueLut = lut(f.blueMax);
}

void ClientConnection::SendFormatAndEncodings() {
    uint8_t spf[20] = {0};
    m_format.Write(spf + 4);
    WriteFully(sizeof spf, spf);
    SetClientFormat(m_format);

    std::vector<int32_t> codes;
    for (int n = 8; n >= 0; --n) {
        if (n != options.preferredEncoding) continue;
        if (options.useEncoding[size_t(n)])
            codes.push_back(n);
        else
            --options.preferredEncoding;
    }
    for (int n = 8; n >= 0; --n)
        if (n != 3 && options.useEncoding[size_t(n)] && n != options.preferredEncoding) codes.push_back(n);
    const bool compressed =
        std::any_of(codes.begin(), codes.end(), [](int32_t c) { return c == 6 || c == 7 || c == 8; });
    if (compressed && options.useCompressLevel && options.compressLevel >= 0 && options.compressLevel <= 9)
        codes.push_back(-256 + options.compressLevel);
    if (options.cursorShape) {
        codes.push_back(-240);
        codes.push_back(-239);
        if (!options.noRemoteCursor) codes.push_back(-232);
    }
    if (options.enableJpeg && options.jpegQuality >= 0 && options.jpegQuality <= 9)
        codes.push_back(-32 + options.jpegQuality);
    codes.push_back(-224);
    codes.push_back(-223);

    std::vector<uint8_t> msg(4 + codes.size() * 4);
    msg[0] = 2;
    PutU16(&msg[2], uint16_t(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) PutU32(&msg[4 + i * 4], uint32_t(codes[i]));
    WriteFully(msg.size(), msg.data());
}

void ClientConnection::SendUpdateRequest(bool incremental) {
    uint8_t b[10] = {3, uint8_t(incremental ? 1 : 0)};
    PutU16(b + 6, m_fbWidth);
    PutU16(b + 8, m_fbHeight);
    VncLog().Print(incremental ? 10 : 0, "Request %s update\n", incremental ? "incremental" : "full");
    WriteFully(sizeof b, b);
}

void ClientConnection::RequestIncrementalUpdate() {
    SendUpdateRequest(true);
}

void ClientConnection::RequestFullUpdate() {
    SendUpdateRequest(false);
}

void ClientConnection::RequestNextUpdate() {
    if (m_closing) return;
    if (m_pendingFormatChange) {
        VncLog().Print(3, "Requesting new pixel format\n");
        const PixelFormat old = m_format;
        ChoosePixelFormat();
        CursorFree();
        SendFormatAndEncodings();
        m_pendingFormatChange = false;
        const PixelFormat& f = m_format;
        const bool full = f.bitsPerPixel != old.bitsPerPixel || f.depth != old.depth ||
                          f.trueColour != old.trueColour ||
                          (f.bitsPerPixel != 8 && f.bigEndian != old.bigEndian) ||
                          (f.trueColour && (f.redMax != old.redMax || f.greenMax != old.greenMax ||
                                            f.blueMax != old.blueMax || f.redShift != old.redShift ||
                                            f.greenShift != old.greenShift || f.blueShift != old.blueShift));
        full ? RequestFullUpdate() : RequestIncrementalUpdate();
        return;
    }
    if (!m_dormant) RequestIncrementalUpdate();
}

void ClientConnection::ShowFailure(const Exception& e) {
    if (!m_closing && !m_failureShown.exchange(true)) e.Show();
}

void ClientConnection::MarkClosing() {
    m_closing = true;
    m_running = false;
}

void ClientConnection::ReadFully(uint64_t n, void* buffer) {
    if (m_closing) throw QuietException(LanguageText("WallLink_Connection_closed"));
    std::lock_guard<std::mutex> hold(m_readLock);
    VncLog().Print(10, "  reading %d bytes\n", int(n));
    IVNCNetClient* net = Net();
    auto* at = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        if (m_handshakeExpired || !net) throw WarningException(LanguageText("WallLink_Connection_closed"));
        const int32_t ask = int32_t(std::min<uint64_t>(n, 0x40000000));
        const HRESULT got = net->Read(&player, at, ask);
        if (got < 0) {
            VncLog().Print(1, "Socket error while reading %d\n", int(got));
            m_running = false;
            throw WarningException(LanguageText("WallLink_Socket_error_while_reading"));
        }
        if (got == 0) throw WarningException(LanguageText("WallLink_Connection_closed"));
        at += got;
        n -= uint64_t(got);
    }
}

void ClientConnection::WriteFully(uint64_t n, const void* bytes) {
    std::lock_guard<std::mutex> hold(m_writeLock);
    VncLog().Print(10, "  writing %d bytes\n", int(n));
    IVNCNetClient* net = Net();
    const HRESULT hr = net && n < kBufferLimit
                           ? net->Write(&player, static_cast<const uint8_t*>(bytes), int32_t(n))
                           : E_FAIL;
    if (hr < 0) {
        const int error = errno;
        VncLog().Print(0, "Socket error %d: %s\n", error, std::strerror(error));
        m_running = false;
        throw WarningException(LanguageText("WallLink_Socket_error_while_reading"));
    }
}

void ClientConnection::EnsureReadBuffer(uint64_t n) {
    if (n < m_readBufSize) return;
    if (n >= kBufferLimit) {
        VncLog().Print(0, "Requested buffer size is too big (%llu bytes)\n",
                       static_cast<unsigned long long>(n));
        throw WarningException(LanguageText("WallLink_Not_enough_memory"));
    }
    std::lock_guard<std::mutex> hold(m_readBufLock);
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[n + 256]);
    if (!grown) throw ErrorException(LanguageText("WallLink_Not_enough_memory"));
    m_readBuf = std::move(grown);
    m_readBufSize = n + 256;
    VncLog().Print(4, "Buffer size expanded to %u\n", unsigned(m_readBufSize));
}

void ClientConnection::EnsureInflateBuffer(uint64_t n) {
    if (n < m_inflateBufSize) return;
    if (n >= kBufferLimit) {
        VncLog().Print(0, "Requested zlib buffer size is too big (%llu bytes)\n",
                       static_cast<unsigned long long>(n));
        throw WarningException(LanguageText("WallLink_Not_enough_memory"));
    }
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[n + 256]);
    if (!grown) throw ErrorException(LanguageText("WallLink_Not_enough_memory"));
    m_inflateBuf = std::move(grown);
    m_inflateBufSize = n + 256;
    VncLog().Print(4, "Zlib buffer size expanded to %u\n", unsigned(m_inflateBufSize));
}

void ClientConnection::CreateWindows() {
    m_frame = new SessionFrame(this);
    options.sessionWindow = m_frame.data();
    SaveHistory(options.hostText, App().options.historyLimit);
    options.WriteHostSettings(options.hostText);
    // Called on the update thread under the clipboard lock: the clipboard
    // itself is the window thread's.
    SessionView* view = m_frame->View();
    cutTextHook = [view](const QString& text) {
        QMetaObject::invokeMethod(
            view, [view, text] { view->PutServerText(text); }, Qt::QueuedConnection);
    };
    view->ExpectInitialClipboard();
}

void ClientConnection::PaintCopy(QPainter& p, const QRect& area, QPoint scroll, int num, int den) {
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    // Black only where the copy does not reach: a fill under the view's clip
    // would be spread over Qt's painting threads for nothing.
    const QRect copy = m_bitmap.isNull() ? QRect()
                                         : QRect(-scroll, QSize(int(int64_t(m_bitmap.width()) * num / den),
                                                                int(int64_t(m_bitmap.height()) * num / den)));
    for (const QRect& r : QRegion(area).subtracted(copy)) p.fillRect(r, Qt::black);
    if (m_bitmap.isNull()) return;
    if (num == den)
        p.drawImage(area.topLeft(), m_bitmap, area.translated(scroll));
    else
        PaintScaled(p, m_bitmap, area.translated(scroll), scroll, num, den);
}

void ClientConnection::SendPointerEvent(int mask, int x, int y) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    CursorMove(std::min(x, int(m_fbWidth) - 1), std::min(y, int(m_fbHeight) - 1));
    uint8_t b[6] = {5, uint8_t(mask)};
    PutU16(b + 2, uint16_t(x));
    PutU16(b + 4, uint16_t(y));
    WriteFully(sizeof b, b);
}

void ClientConnection::SendKeyEvent(bool down, uint32_t keysym) {
    uint8_t b[8] = {4, uint8_t(down ? 1 : 0)};
    PutU32(b + 4, keysym);
    VncLog().Print(6, "SendKeyEvent: key = x%04x status = %s\n", keysym, down ? "down" : "up");
    WriteFully(sizeof b, b);
}

void ClientConnection::SendClientCutText(const QString& text) {
    std::lock_guard<std::mutex> hold(m_clipboardLock);
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    const std::u16string wide = plain.toStdU16String();
    // Four bytes a UTF-16 unit hold any code page's form.
    std::vector<char> ansi(wide.size() * 4 + 1);
    int length = ToAnsi(int(ansi.size()), wide.c_str(), ansi.data());
    if (length < 0) {
        const QByteArray latin = plain.toLatin1();
        ansi.assign(latin.begin(), latin.end());
        length = int(latin.size());
    }
    std::vector<uint8_t> msg(8 + size_t(length));
    msg[0] = 6;
    PutU32(&msg[4], uint32_t(length));
    std::memcpy(msg.data() + 8, ansi.data(), size_t(length));
    WriteFully(msg.size(), msg.data());
    VncLog().Print(6, "Sent %d bytes of clipboard\n", length);
}

SessionFrame* ClientConnection::Frame() const {
    return m_frame.data();
}

QSize ClientConnection::FramebufferSize() const {
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    return m_bitmap.isNull() ? QSize(m_fbWidth, m_fbHeight) : m_bitmap.size();
}

QImage ClientConnection::Snapshot() const {
    std::lock_guard<std::mutex> hold(m_bitmapLock);
    return m_bitmap.copy();
}

uint64_t ClientConnection::Rectangles(int encoding) const {
    return encoding >= 0 && encoding < int(m_rects.size()) ? m_rects[size_t(encoding)].load() : 0;
}

QRect ClientConnection::TakeDirty() {
    std::lock_guard<std::mutex> hold(m_dirtyLock);
    const QRect r = m_dirty;
    m_dirty = QRect();
    return r;
}

void ClientConnection::UpdateLoop() {
    try {
        VncLog().Print(9, "Update-processing thread started\n");
        RequestFullUpdate();
        m_running = true;
        QMetaObject::invokeMethod(
            m_frame.data(),
            [this] {
                m_frame->Started();
                m_frame->Repaint(TakeDirty());
            },
            Qt::QueuedConnection);
        while (!m_closing) {
            uint8_t type = 0;
            {
                std::lock_guard<std::mutex> hold(m_readLock);
                IVNCNetClient* net = Net();
                const HRESULT got = net ? net->Peek(&player, &type, 1) : 0;
                if (got == 0) {
                    m_fileTransfer->CloseDownload();
                    VncLog().Print(0, "Connection closed\n");
                    throw WarningException(LanguageText("WallLink_Connection_closed"));
                }
                if (got < 0) {
                    m_fileTransfer->CloseDownload();
                    VncLog().Print(3, "Socket error reading message: %d\n", int(got));
                    throw WarningException(LanguageText("WallLink_Error_while_waiting_for_server_message"));
                }
            }
            switch (type) {
                case 0:
                    ReadFramebufferUpdate();
                    break;
                case 1:
                    ReadSetColourMap();
                    break;
                case 2:
                    ReadBell();
                    break;
                case 3:
                    ReadServerCutText();
                    break;
                case 130:
                    m_fileTransfer->ReadFileListData();
                    break;
                case 131:
                    m_fileTransfer->ReadDownloadData();
                    break;
                case 132:
                    m_fileTransfer->ReadUploadCancel();
                    break;
                case 133:
                    m_fileTransfer->ReadDownloadFailure();
                    break;
                default:
                    VncLog().Print(0, "Unknown message type x%02x\n", type);
                    throw WarningException(LanguageText("WallLink_Unhandled_message_type"));
            }
        }
        VncLog().Print(9, "Update-processing thread finishing\n");
    } catch (const QuietException&) {
        m_running = false;
        PostClose();
    } catch (const Exception& e) {
        m_running = false;
        // Shown without waiting: the window thread may be joining this one.
        if (!m_closing && !m_failureShown.exchange(true))
            if (auto show = ShowLater(e))
                QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
        PostClose();
    } catch (const std::exception& e) {
        m_running = false;
        VncLog().Print(0, "Update thread failed: %s\n", e.what());
        PostClose();
    }
}

void ClientConnection::ReadSetColourMap() {
    VncLog().Print(2, "Read server colour map entries (ignored)\n");
    uint8_t b[6];
    ReadFully(6, b);
    const uint64_t bytes = uint64_t(GetU16(b + 4)) * 6;
    EnsureReadBuffer(bytes);
    ReadFully(bytes, m_readBuf.get());
}

void ClientConnection::ReadBell() {
    ReadU8();
    QMetaObject::invokeMethod(
        m_frame.data(),
        [this] {
            SessionFrame::Beep();
            if (options.bellDeiconify && m_frame && m_frame->isMinimized()) {
                VncLog().Print(4, "%s dormant mode\n", "Leaving");
                m_dormant = false;
                try {
                    RequestIncrementalUpdate();
                } catch (const Exception&) {
                    // The update thread sees the lost connection and closes.
                }
                m_frame->showNormal();
            }
        },
        Qt::QueuedConnection);
    VncLog().Print(6, "Bell!\n");
}

void ClientConnection::ReadServerCutText() {
    VncLog().Print(6, "Read remote clipboard change\n");
    uint8_t b[8];
    ReadFully(8, b);
    const uint32_t length = GetU32(b + 4);
    EnsureReadBuffer(uint64_t(length) + 1);
    ReadFully(length, m_readBuf.get());
    m_readBuf[length] = 0;
    const char* text = reinterpret_cast<const char*>(m_readBuf.get());
    const QString wide = FromAnsi(text, std::strlen(text));
    std::lock_guard<std::mutex> hold(m_clipboardLock);
    if (cutTextHook)
        cutTextHook(wide);
    else
        VncLog().Print(1, "Remote clipboard: %s\n", qUtf8Printable(wide));
}

void ClientConnection::PostUpdateDone() {
    QMetaObject::invokeMethod(
        m_frame.data(),
        [this] {
            if (m_frame) m_frame->Repaint(TakeDirty());
            try {
                RequestNextUpdate();
            } catch (const Exception& e) {
                // An input path's failure: the session ends once, from here.
                if (!m_closing && !m_failureShown.exchange(true)) e.Show();
                if (m_frame) m_frame->close();
            }
        },
        Qt::QueuedConnection);
}

void ClientConnection::PostClose() {
    QMetaObject::invokeMethod(
        m_frame.data(), [this] { m_frame->close(); }, Qt::QueuedConnection);
}

void ClientConnection::PostBox(const QString& caption, const QString& text) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [caption, text] { ViewerBox(caption, text, PromptIcon::kWarning); },
        Qt::QueuedConnection);
}

void ClientConnection::FrameClosed() {
    MarkClosing();
    if (IVNCNetClient* net = Net()) net->StopSession(&player);
    options.WriteHostSettings(options.hostText);
    if (m_updateThread.joinable()) m_updateThread.join();
    m_fileTransfer->CloseDownload();
    // The frame that called is still on the stack: delete afterwards.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { delete this; });
}

SessionMaker ClientConnectionMaker() {
    return
        [](std::shared_ptr<VNCviewerApp> app) { return std::make_unique<ClientConnection>(std::move(app)); };
}

namespace {
[[maybe_unused]] const bool g_installed = (SetSessionMaker(ClientConnectionMaker()), true);
}

}  // namespace walllink
