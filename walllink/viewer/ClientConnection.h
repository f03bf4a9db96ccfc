// One remote-desktop session: RFB through the viewer's transport, named by
// the player's GUID. The handshake runs on the thread that opens it, which
// also owns the session's window; the server's messages are read and drawn
// into the local copy of its screen on an update thread of the session's own.
#pragma once

#include <zlib.h>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CapabilityTable.h"
#include "ViewerApp.h"

namespace walllink {

class Exception;
class FileTransferPanel;
class SessionFrame;

// The 16-byte pixel format of the protocol.
struct PixelFormat {
    uint8_t bitsPerPixel = 0, depth = 0, bigEndian = 0, trueColour = 0;
    uint16_t redMax = 0, greenMax = 0, blueMax = 0;
    uint8_t redShift = 0, greenShift = 0, blueShift = 0;

    static PixelFormat Parse(const uint8_t b[16]);
    void Write(uint8_t b[16]) const;
    bool operator==(const PixelFormat&) const = default;
};

class ClientConnection : public CViewerSession {
public:
    // Message types of the session's own (the first user message plus 3).
    static constexpr int kUpdateDone = 1027;

    explicit ClientConnection(std::shared_ptr<VNCviewerApp> app);
    ~ClientConnection() override;

    // The handshake, then the update thread.
    void Run() override;

    // At most 8 characters; false, storing nothing, when empty.
    bool SetPassword(const QString& text);

    void ReadFully(uint64_t n, void* buffer);
    void WriteFully(uint64_t n, const void* bytes);
    // Grow to n + 256 bytes, discarding the contents; 0x80000000 or more is
    // refused with "not enough memory".
    void EnsureReadBuffer(uint64_t n);
    void EnsureInflateBuffer(uint64_t n);

    void RequestIncrementalUpdate();
    void RequestFullUpdate();
    // The window's input, each as one message through WriteFully.
    void SendPointerEvent(int mask, int x, int y);
    void SendKeyEvent(bool down, uint32_t keysym);
    // Sent in the ANSI code page without carriage returns, under the clipboard lock.
    void SendClientCutText(const QString& text);
    // Minimised: no update is asked after each one processed.
    void SetDormant(bool dormant) { m_dormant = dormant; }
    bool Dormant() const { return m_dormant; }
    // The options changed: the pixel format goes with the next update request.
    void MarkFormatChange() { m_pendingFormatChange = true; }
    // On the window thread after each processed update.
    void RequestNextUpdate();
    void MarkClosing();
    // Shows a failure of the window thread's unless the session is closing
    // or another thread has told it already.
    void ShowFailure(const Exception& e);

    // The frame window's close: stops the session on the player, saves the
    // options, joins the update thread and deletes the session afterwards.
    void FrameClosed();

    // Set by the session window: the text of each server cut.
    std::function<void(const QString&)> cutTextHook;

    // State for the window and the tests.
    bool Running() const { return m_running; }
    bool Closing() const { return m_closing; }
    int MinorVersion() const { return m_minor; }
    int AuthScheme() const { return m_authScheme; }
    bool TightExtensions() const { return m_tight; }
    bool FileTransfersEnabled() const { return m_fileTransfers; }
    const PixelFormat& ClientFormat() const { return m_format; }
    const PixelFormat& ServerFormat() const { return m_serverFormat; }
    const QString& DesktopName() const { return m_desktopName; }
    QSize FramebufferSize() const;
    // A copy of the local screen, taken under its lock.
    QImage Snapshot() const;
    // Framebuffer updates fully processed, and rectangles by encoding.
    uint64_t UpdatesDone() const { return m_updatesDone; }
    uint64_t Rectangles(int encoding) const;
    uint64_t JpegRectangles() const { return m_jpegRects; }
    SessionFrame* Frame() const;
    FileTransferPanel& FileTransfer() { return *m_fileTransfer; }
    bool PasswordStored() const { return m_passwordSet; }
    // Paints a view area (window coordinates, scrolled by scroll) of the
    // local copy at num/den, under the bitmap lock.
    void PaintCopy(class QPainter& p, const QRect& area, QPoint scroll, int num, int den);
    // Takes the area changed since the last call.
    QRect TakeDirty();

    // Decoders' colour conversion of a client-format pixel.
    uint32_t PixelToColour(uint32_t p) const {
        return 0xFF000000u | uint32_t(m_redLut[Shifted(p, m_format.redShift) & m_format.redMax]) << 16 |
               uint32_t(m_greenLut[Shifted(p, m_format.greenShift) & m_format.greenMax]) << 8 |
               m_blueLut[Shifted(p, m_format.blueShift) & m_format.blueMax];
    }
    // A component the server's format shifts past the 32 bits is none.
    static uint32_t Shifted(uint32_t p, int shift) { return shift < 32 ? p >> shift : 0; }
    static uint32_t Unshifted(uint32_t v, int shift) { return shift < 32 ? v << shift : 0; }

private:
    friend class FileTransferPanel;

    void Start();
    void ExchangeVersion();
    void ChooseSecurity();
    int ReadOldSecurityType();
    int ReadSecurityTypeList();
    void RegisterCapabilities();
    void ReadTunnelList();
    void ChooseTightAuth();
    void ReadCapabilities(CapabilityTable& table, uint32_t count);
    void RunAuthScheme(int scheme);
    void AnswerVncChallenge();
    void ReadSecurityResult(int scheme);
    QString ReadReasonString(size_t limit = 0);
    void ReadDesktopInit();
    void ReadInteractionLists();
    void ChoosePixelFormat();
    void SetClientFormat(const PixelFormat& f);
    void SendFormatAndEncodings();
    void SendUpdateRequest(bool incremental);
    void CreateWindows();
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();

    // The update thread and the server's messages.
    void UpdateLoop();
    void ReadSetColourMap();
    void ReadBell();
    void ReadServerCutText();
    void PostUpdateDone();
    void PostClose();
    // A box from the update thread, shown on the window thread without waiting.
    void PostBox(const QString& caption, const QString& text);

    // Decoders (ClientDecoders.cpp, TightDecoder.cpp).
    void CreateLocalBitmap();
    void ReadFramebufferUpdate();
    void InvalidateFramebufferRect(const QRect& r);
    void DecodeRaw(int x, int y, int w, int h);
    void DecodeCopyRect(int x, int y, int w, int h);
    void DecodeRRE(int x, int y, int w, int h);
    void DecodeCoRRE(int x, int y, int w, int h);
    void DecodeRectangles(int x, int y, int w, int h, int field);
    void DecodeHextile(int x, int y, int w, int h);
    void DecodeZlib(int x, int y, int w, int h);
    void DecodeZlibHex(int x, int y, int w, int h);
    void DecodeTight(int x, int y, int w, int h);
    void DecodeTightJpeg(int x, int y, int w, int h);
    int TightFilterSetup(uint8_t filter, int w);
    void TightConvertRows(const uint8_t* src, int rows, int w, uint32_t* out);
    uint32_t TightPixel(const uint8_t* b) const;
    uint32_t ReadCompactLength();
    template <class Source>
    bool HextileTile(Source& src, uint8_t sub, int tx, int ty, int tw, int th, uint32_t& bg, uint32_t& fg);
    bool InflateInto(z_stream& z, bool& ready, const uint8_t* in, uint32_t inLen, uint8_t* out, uint32_t room,
                     uint32_t& produced);
    bool PixelWidthSupported() const;
    uint32_t PixelAt(const uint8_t* b) const;
    // Drawing into the local copy, clipped to it; callers hold the bitmap lock.
    void FillLocked(int x, int y, int w, int h, uint32_t colour);
    void SetPixelsLocked(int x, int y, int w, int h, const uint8_t* data);
    void SetColoursLocked(int x, int y, int w, int h, const uint32_t* colours);

    // The locally drawn cursor.
    void ReadCursorShape(int hotX, int hotY, int w, int h, int32_t encoding);
    void CursorMove(int x, int y);
    void CursorFree();
    void CursorHideForRect(const QRect& r);
    void CursorShowAfterRect();
    QRect CursorArea() const;
    void CursorSaveUnder();
    void CursorRestoreUnder();
    void CursorDraw();

    IVNCNetClient* Net() const;

    // Set when the update loop is ready, cleared on any transport error.
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_handshakeExpired{false};
    // A lost connection is told once, by whichever thread meets it first.
    std::atomic<bool> m_failureShown{false};
    bool m_dormant = false;
    bool m_pendingFormatChange = false;
    bool m_fileTransfers = false;
    bool m_tight = false;
    int m_minor = 3;
    int m_authScheme = 0;
    uint8_t m_storedPassword[8] = {};
    bool m_passwordSet = false;
    int m_port = -1;

    // Changed by the update thread, read by the window thread too.
    std::atomic<uint16_t> m_fbWidth{0}, m_fbHeight{0};
    PixelFormat m_serverFormat, m_format;
    int m_bytesPerPixel = 0;
    bool m_true24 = false;  // depth 24, maxima 255: Tight's pixels are 3 bytes
    std::vector<uint8_t> m_redLut, m_greenLut, m_blueLut;
    QString m_desktopName;

    CapabilityTable m_tunnelCaps, m_authCaps, m_serverMsgCaps, m_clientMsgCaps, m_encodingCaps;

    std::unique_ptr<uint8_t[]> m_readBuf, m_inflateBuf;
    uint64_t m_readBufSize = 0, m_inflateBufSize = 0;

    // zlib streams, each made on first use.
    z_stream m_zlib{}, m_zlibHexRaw{}, m_zlibHexEncoded{};
    bool m_zlibReady = false, m_zlibHexRawReady = false, m_zlibHexEncodedReady = false;
    std::array<z_stream, 4> m_tightStreams{};
    std::array<bool, 4> m_tightActive{};
    uint8_t m_tightIn[512];
    // The Tight filter of the rectangle being decoded.
    enum class TightFilter { kCopy, kPalette, kGradient } m_tightFilter = TightFilter::kCopy;
    std::array<uint32_t, 256> m_palette{};
    int m_paletteSize = 0;
    std::vector<uint16_t> m_gradientRow;  // three components a pixel
    void* m_jpeg = nullptr;               // the TurboJPEG decompressor

    // The local copy and the area changed since the view last painted.
    QImage m_bitmap;
    QRect m_dirty;
    std::mutex m_dirtyLock;
    std::atomic<uint64_t> m_updatesDone{0};
    std::array<std::atomic<uint64_t>, 9> m_rects{};
    std::atomic<uint64_t> m_jpegRects{0};

    // The cursor drawn into the local copy.
    struct SoftCursor {
        bool set = false, hidden = true;
        int width = 0, height = 0, hotX = 0, hotY = 0, x = 0, y = 0;
        std::vector<uint32_t> colours;
        std::vector<uint8_t> mask;
        QImage under;
        QRect underArea;
        QRect locked;
        bool lockActive = false;
    } m_cursor;

    std::unique_ptr<FileTransferPanel> m_fileTransfer;
    QPointer<SessionFrame> m_frame;
    std::thread m_updateThread;

    // Taken in this order when nested: soft cursor, then bitmap.
    mutable std::mutex m_readBufLock, m_bitmapLock, m_clipboardLock, m_readLock, m_writeLock, m_cursorLock;
};

// Makes the real sessions; installed for CreateConnection when the library loads.
SessionMaker ClientConnectionMaker();

}  // namespace walllink
