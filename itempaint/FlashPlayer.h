// Flash movies play in Ruffle inside a hidden, off-screen web view with a
// transparent page: CFlashAXContainer owns that view, its own web profile and
// the scheme handler that gives the page Ruffle's files (from the program
// folder's ruffle/) and the one movie, nothing else. CFlashPlayer owns one
// container and forwards play, stop and frame calls to Ruffle's JavaScript
// API. Ruffle has no go-to-frame call: GotoFrame asks for one and ignores
// that it fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>
#include <QtWidgets/QWidget>

#include "lt/hresult.h"

class CFlashAXContainer;
class QPainter;
class QWebEngineProfile;
class QWebEnginePage;

// What the Flash renderer gives its container.
class IFlashDrawer {
public:
    // The movie file's full path.
    virtual QString GetMoviePath() = 0;
    // (0, 0, bitmap width, bitmap height): the view's size.
    virtual QRect GetDrawRect() = 0;
    // "SacleMode": 0 show all, 1 no border, 2 exact fit (others: show all).
    virtual int32_t GetScaleMode() = 0;
    // The view has a new picture; dirty null: all of it.
    virtual HRESULT Draw(const QRect* dirty, CFlashAXContainer* control) = 0;

protected:
    ~IFlashDrawer() = default;
};

// The scheme the host page and its files are served under.
constexpr char kFlashScheme[] = "lt-flash";

// Answers lt-flash://player/ with the host page, /ruffle/<file> with a file
// of the Ruffle folder (a plain file name only) and /movie.swf with the one
// movie; every other request is "not found".
class CFlashSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    CFlashSchemeHandler(const QString& ruffleFolder, const QString& moviePath, int32_t scaleMode,
                        QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;
    // The file a request is answered from; empty for the host page and for
    // a request that is refused (found false).
    QString FileFor(const QUrl& url, bool* found) const;
    QByteArray HostPage() const;

private:
    QString m_ruffle;
    QString m_movie;
    int32_t m_scaleMode;
};

class CFlashAXContainer : public QObject {
public:
    CFlashAXContainer();
    // Destroys the view and its page.
    ~CFlashAXContainer() override;

    // Makes the view and loads the host page for the drawer's movie. E_FAIL
    // before the media-player mark, without Ruffle's files, without a
    // widget application or off its thread.
    HRESULT Start(IFlashDrawer* drawer);
    // The drawer is called no more; waits for a draw under way. From any
    // thread, never under a lock that the drawer's Draw takes.
    void Detach();
    bool HasControl() const { return m_window != nullptr; }
    HRESULT Play();
    // Holds the current frame.
    HRESULT Stop();
    // The movie's frame count as Ruffle reports it; 0 until it has loaded.
    int32_t TotalFrames() const { return m_totalFrames.load(); }
    HRESULT GotoFrame(int32_t frame);
    // Whether Ruffle plays, as last reported by the page.
    bool RufflePlaying() const { return m_playing.load(); }
    // Ruffle's failure to load, as the page reported it; empty while none.
    QString LoadError() const;

    // The view's current picture (premultiplied alpha, transparent where the
    // movie draws nothing, in the format it is read back in), drawn into the
    // painter at (0, 0) within clip. On the view's thread.
    HRESULT DrawInto(QPainter* painter, const QRect& clip);
    QImage Picture();
    // Pictures the view has delivered since Start.
    int32_t FrameCount() const { return m_frames.load(); }
    QWidget* Window() const { return m_window; }
    QWebEngineProfile* Profile() const { return m_profile; }
    CFlashSchemeHandler* Handler() const { return m_handler; }

    // The folder Ruffle's files are taken from (default: ruffle/ in the
    // program folder); empty restores the default.
    static void SetRuffleFolder(const QString& folder);
    static QString RuffleFolder();
    // Whether the folder holds Ruffle's files.
    static bool RuffleInstalled(const QString& folder);

private:
    void Run(const QString& script);
    void OnLoaded(bool ok);
    void Poll();
    void OnRendered();

    std::mutex m_drawerLock;
    IFlashDrawer* m_drawer = nullptr;
    QPointer<QWidget> m_window;
    QPointer<QQuickWidget> m_delegate;
    QPointer<QWebEnginePage> m_page;
    QWebEngineProfile* m_profile = nullptr;
    CFlashSchemeHandler* m_handler = nullptr;
    bool m_pageReady = false;
    bool m_wantPlay = false;
    bool m_grabbing = false;
    bool m_drawQueued = false;
    std::atomic<int32_t> m_totalFrames{0};
    std::atomic<bool> m_playing{false};
    std::atomic<int32_t> m_frames{0};
    QString m_error;
};

// The owner of one container: Load starts it; the calls are passed on.
class CFlashPlayer {
public:
    CFlashPlayer();
    virtual ~CFlashPlayer();
    CFlashPlayer(const CFlashPlayer&) = delete;
    CFlashPlayer& operator=(const CFlashPlayer&) = delete;

    virtual HRESULT Load(IFlashDrawer* drawer);
    // E_FAIL without a control, else the control's status.
    virtual HRESULT Play();
    virtual HRESULT Stop();
    // 0 without a control.
    virtual int32_t GetTotalFrames();
    // Nothing without a control; a failure is ignored.
    virtual void GotoFrame(int32_t frame);
    CFlashAXContainer* Container() const { return m_container.get(); }

private:
    std::unique_ptr<CFlashAXContainer> m_container;
};

// Makes a player (owned by the caller, deleted with delete) or null; by
// default the player over Ruffle. Tests put a recording one there.
using FlashPlayerFactory = CFlashPlayer* (*)();
// Null restores the default; returns the previous factory.
FlashPlayerFactory SetFlashPlayerFactory(FlashPlayerFactory factory);
CFlashPlayer* MakeFlashPlayer();
