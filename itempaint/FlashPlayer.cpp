#include "FlashPlayer.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>
#include <QtWidgets/QApplication>

#include "DrawLock.h"
#include "HtmlView.h"
#include "zk4common/ModuleFolder.h"

namespace {

constexpr char kHost[] = "player";
constexpr char kRuffleDir[] = "/ruffle/";
constexpr char kMoviePath[] = "/movie.swf";

// Schemes count only when known before the web engine starts.
const bool g_schemeRegistered = [] {
    QWebEngineUrlScheme scheme(kFlashScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

std::mutex g_folderLock;
QString g_ruffleFolder;

QByteArray MimeOf(const QString& name) {
    if (name.endsWith(u".js")) return "text/javascript";
    if (name.endsWith(u".wasm")) return "application/wasm";
    if (name.endsWith(u".map")) return "application/json";
    if (name.endsWith(u".swf")) return "application/x-shockwave-flash";
    return "application/octet-stream";
}

const char* ScaleName(int32_t mode) {
    switch (mode) {
        case 1:
            return "noBorder";
        case 2:
            return "exactFit";
        default:
            return "showAll";
    }
}

std::atomic<FlashPlayerFactory> g_factory{nullptr};

bool OnAppThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

// ---------------------------------------------------------------------------

CFlashSchemeHandler::CFlashSchemeHandler(const QString& ruffleFolder, const QString& moviePath,
                                         int32_t scaleMode, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      m_ruffle(ruffleFolder),
      m_movie(moviePath),
      m_scaleMode(scaleMode) {}

QString CFlashSchemeHandler::FileFor(const QUrl& url, bool* found) const {
    *found = false;
    if (url.scheme() != QLatin1String(kFlashScheme) || url.host() != QLatin1String(kHost)) return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == u"/" || path == u"/index.html") {
        *found = true;
        return QString();
    }
    if (path == QLatin1String(kMoviePath)) {
        *found = !m_movie.isEmpty() && QFileInfo(m_movie).isFile();
        return *found ? m_movie : QString();
    }
    if (!path.startsWith(QLatin1String(kRuffleDir))) return QString();
    // One plain name inside the folder: no separators, no dot names.
    const QString name = path.mid(int(sizeof(kRuffleDir) - 1));
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return QString();
    const QFileInfo file(QDir(m_ruffle).filePath(name));
    if (!file.isFile() || file.isSymLink()) return QString();
    *found = true;
    return file.absoluteFilePath();
}

QByteArray CFlashSchemeHandler::HostPage() const {
    // Ruffle's settings: drawn over a transparent page, waiting for play,
    // without its splash, menu or overlays, and with no way for the movie
    // to reach the page, the network or new windows.
    const QByteArray config =
        QByteArray(
            "{publicPath: 'lt-flash://player/ruffle/', polyfills: false, autoplay: 'off', wmode: "
            "'transparent',"
            " splashScreen: false, contextMenu: 'off', allowScriptAccess: false,"
            " unmuteOverlay: 'hidden', letterbox: 'off', forceScale: true, scale: '") +
        ScaleName(m_scaleMode) +
        "', allowNetworking: 'none', openUrlMode: 'deny', upgradeToHttps: false, warnOnUnsupportedContent: "
        "false,"
        " showSwfDownload: false, allowFullscreen: false, menu: false, backgroundColor: null,"
        " preferredRenderer: 'canvas', logLevel: 'error'}";
    return QByteArray(
               "<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
               "html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:transparent}"
               "#stage,ruffle-player{display:block;width:100%;height:100%;background:transparent}"
               "</style><script>\n"
               // This web engine gives fetch no custom schemes; Ruffle fetches
               // its code and the movie, so those go through a request.
               "(function() {\n"
               "  var origFetch = window.fetch;\n"
               "  window.fetch = function(input, init) {\n"
               "    var url = new URL(input instanceof Request ? input.url : String(input), location.href);\n"
               "    if (url.protocol !== 'lt-flash:') return origFetch.call(window, input, init);\n"
               "    return new Promise(function(resolve, reject) {\n"
               "      var x = new XMLHttpRequest();\n"
               "      x.open('GET', url.href);\n"
               "      x.responseType = 'arraybuffer';\n"
               "      x.onload = function() {\n"
               "        var type = x.getResponseHeader('Content-Type') || '';\n"
               "        if (url.pathname.endsWith('.wasm')) type = 'application/wasm';\n"
               "        resolve(new Response(x.response, {status: x.status === 0 ? 200 : x.status,\n"
               "                                          headers: {'Content-Type': type}}));\n"
               "      };\n"
               "      x.onerror = function() { reject(new TypeError('Failed to fetch ' + url.href)); };\n"
               "      x.send();\n"
               "    });\n"
               "  };\n"
               "})();\n"
               "window.RufflePlayer = window.RufflePlayer || {};"
               "window.RufflePlayer.config = ") +
           config +
           ";</script><script src='ruffle/ruffle.js'></script><script>\n"
           "var lt = {player: null, want: false, loaded: false, frames: 0, error: ''};\n"
           "function ltStart() {\n"
           "  try {\n"
           "    var p = window.RufflePlayer.newest().createPlayer();\n"
           "    document.getElementById('stage').appendChild(p);\n"
           "    lt.player = p;\n"
           "    p.addEventListener('loadedmetadata', function() {\n"
           "      lt.loaded = true; lt.frames = p.metadata ? p.metadata.numFrames : 0;\n"
           "      if (lt.want) p.play(); else p.pause();\n"
           "    });\n"
           "    var r = p.load({url: 'movie.swf'});\n"
           "    if (r && r.catch) r.catch(function(e) { lt.error = String(e); });\n"
           "  } catch (e) { lt.error = String(e); }\n"
           "}\n"
           "function ltPlay() { lt.want = true; if (lt.loaded) lt.player.play(); return true; }\n"
           "function ltStop() { lt.want = false; if (lt.loaded) lt.player.pause(); return true; }\n"
           "function ltGoto(n) {\n"
           "  if (lt.loaded && typeof lt.player.GotoFrame === 'function') { lt.player.GotoFrame(n); return "
           "true; }\n"
           "  return false;\n"
           "}\n"
           "function ltState() {\n"
           "  return [lt.loaded ? 1 : 0, lt.frames, lt.loaded && lt.player.isPlaying ? 1 : 0, lt.error];\n"
           "}\n"
           "</script></head><body><div id='stage'></div></body></html>";
}

void CFlashSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    bool found = false;
    const QString file = FileFor(job->requestUrl(), &found);
    if (!found) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (file.isEmpty()) {
        auto* page = new QBuffer(job);
        page->setData(HostPage());
        page->open(QIODevice::ReadOnly);
        job->reply("text/html", page);
        return;
    }
    auto* f = new QFile(file, job);
    if (!f->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(MimeOf(file), f);
}

// ---------------------------------------------------------------------------

void CFlashAXContainer::SetRuffleFolder(const QString& folder) {
    std::lock_guard lock(g_folderLock);
    g_ruffleFolder = folder;
}

QString CFlashAXContainer::RuffleFolder() {
    {
        std::lock_guard lock(g_folderLock);
        if (!g_ruffleFolder.isEmpty()) return g_ruffleFolder;
    }
    return GetProgramFolder() + QStringLiteral("ruffle");
}

bool CFlashAXContainer::RuffleInstalled(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QDir dir(folder);
    if (!QFileInfo(dir.filePath(QStringLiteral("ruffle.js"))).isFile()) return false;
    return !dir.entryList({QStringLiteral("core.ruffle.*.js")}, QDir::Files).isEmpty() &&
           !dir.entryList({QStringLiteral("*.wasm")}, QDir::Files).isEmpty();
}

CFlashAXContainer::CFlashAXContainer() {
    (void)g_schemeRegistered;
}

CFlashAXContainer::~CFlashAXContainer() {
    Detach();
    if (m_window && m_pageReady) Run(QStringLiteral("ltStop()"));
    // Pages go before the profile they belong to.
    delete m_window.data();
    delete m_profile;
}

void CFlashAXContainer::Detach() {
    std::lock_guard lock(m_drawerLock);
    m_drawer = nullptr;
}

QString CFlashAXContainer::LoadError() const {
    return m_error;
}

HRESULT CFlashAXContainer::Start(IFlashDrawer* drawer) {
    if (!drawer || m_window) return E_FAIL;
    if (!MediaPlayersEnabled() || !OnAppThread()) return E_FAIL;
    const QString folder = RuffleFolder();
    // Nothing is fetched at run time: without the installed files there is
    // no player.
    if (!RuffleInstalled(folder)) return E_FAIL;
    {
        std::lock_guard lock(m_drawerLock);
        m_drawer = drawer;
    }
    const QRect r = drawer->GetDrawRect();
    const QSize size(std::max(r.width(), 1), std::max(r.height(), 1));

    m_profile = new QWebEngineProfile;  // off the record: nothing stored
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_handler = new CFlashSchemeHandler(folder, drawer->GetMoviePath(), drawer->GetScaleMode(), m_profile);
    m_profile->installUrlSchemeHandler(kFlashScheme, m_handler);

    // Off the screen: the picture is read from the view, never shown.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                            Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setGeometry(-size.width() - 4000, -size.height() - 4000, size.width(), size.height());
    auto* view = new CHtmlViewEx(window);
    auto* page = new QWebEnginePage(m_profile, view);
    page->setBackgroundColor(Qt::transparent);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view->setPage(page);
    view->setGeometry(0, 0, size.width(), size.height());
    m_window = window;
    m_page = page;
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { OnLoaded(ok); });
    page->load(QUrl(QStringLiteral("lt-flash://player/index.html")));
    window->show();
    auto* poll = new QTimer(this);
    poll->setInterval(50);
    connect(poll, &QTimer::timeout, this, [this] { Poll(); });
    poll->start();
    return S_OK;
}

void CFlashAXContainer::OnLoaded(bool ok) {
    if (!ok) {
        m_error = QStringLiteral("the host page did not load");
        return;
    }
    m_pageReady = true;
    Run(QStringLiteral("ltStart()"));
    if (m_wantPlay) Run(QStringLiteral("ltPlay()"));
}

void CFlashAXContainer::Poll() {
    if (!m_window) return;
    if (!m_delegate) {
        // The view draws through a Quick widget it makes with its first page.
        if (auto* quick = m_window->findChild<QQuickWidget*>()) {
            m_delegate = quick;
            connect(
                quick->quickWindow(), &QQuickWindow::afterRendering, this, [this] { OnRendered(); },
                Qt::DirectConnection);
        }
    }
    if (!m_pageReady || !m_page) return;
    QPointer<CFlashAXContainer> guard(this);
    m_page->runJavaScript(QStringLiteral("ltState()"), [guard](const QVariant& v) {
        if (!guard) return;
        const QVariantList state = v.toList();
        if (state.size() < 4) return;
        if (state[0].toInt()) guard->m_totalFrames.store(state[1].toInt());
        guard->m_playing.store(state[2].toInt() != 0);
        guard->m_error = state[3].toString();
    });
}

void CFlashAXContainer::OnRendered() {
    // A grab renders the view once more; that is no new picture.
    if (m_grabbing || m_drawQueued) return;
    m_drawQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_drawQueued = false;
            m_frames.fetch_add(1);
            std::lock_guard lock(m_drawerLock);
            if (m_drawer) m_drawer->Draw(nullptr, this);
        },
        Qt::QueuedConnection);
}

void CFlashAXContainer::Run(const QString& script) {
    if (!m_window) return;
    if (QThread::currentThread() != thread()) {
        QPointer<CFlashAXContainer> guard(this);
        QMetaObject::invokeMethod(
            this,
            [guard, script] {
                if (guard) guard->Run(script);
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_page && m_pageReady) m_page->runJavaScript(script);
}

HRESULT CFlashAXContainer::Play() {
    if (!m_window) return E_FAIL;
    m_wantPlay = true;
    Run(QStringLiteral("ltPlay()"));
    return S_OK;
}

HRESULT CFlashAXContainer::Stop() {
    if (!m_window) return E_FAIL;
    m_wantPlay = false;
    Run(QStringLiteral("ltStop()"));
    return S_OK;
}

HRESULT CFlashAXContainer::GotoFrame(int32_t frame) {
    if (!m_window) return E_FAIL;
    Run(QStringLiteral("ltGoto(%1)").arg(frame));
    return S_OK;
}

QImage CFlashAXContainer::Picture() {
    if (!m_delegate) return QImage();
    m_grabbing = true;
    QImage picture = m_delegate->grabFramebuffer();
    m_grabbing = false;
    // Painters take the read-back format as it is: no converted copy.
    return picture;
}

HRESULT CFlashAXContainer::DrawInto(QPainter* painter, const QRect& clip) {
    if (!painter) return lt::E_PARAM;
    if (!m_window) return E_FAIL;
    const QImage picture = Picture();
    if (picture.isNull()) return E_FAIL;
    painter->save();
    painter->setClipRect(clip);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPoint(0, 0), picture);
    painter->restore();
    return S_OK;
}

// ---------------------------------------------------------------------------

CFlashPlayer::CFlashPlayer() : m_container(std::make_unique<CFlashAXContainer>()) {}

CFlashPlayer::~CFlashPlayer() {
    if (!m_container) return;
    m_container->Detach();
    CFlashAXContainer* c = m_container.release();
    if (QThread::currentThread() == c->thread())
        delete c;
    else
        c->deleteLater();
}

HRESULT CFlashPlayer::Load(IFlashDrawer* drawer) {
    return m_container ? m_container->Start(drawer) : E_FAIL;
}

HRESULT CFlashPlayer::Play() {
    return m_container && m_container->HasControl() ? m_container->Play() : E_FAIL;
}

HRESULT CFlashPlayer::Stop() {
    return m_container && m_container->HasControl() ? m_container->Stop() : E_FAIL;
}

int32_t CFlashPlayer::GetTotalFrames() {
    return m_container && m_container->HasControl() ? m_container->TotalFrames() : 0;
}

void CFlashPlayer::GotoFrame(int32_t frame) {
    if (m_container && m_container->HasControl()) (void)m_container->GotoFrame(frame);
}

FlashPlayerFactory SetFlashPlayerFactory(FlashPlayerFactory factory) {
    return g_factory.exchange(factory);
}

CFlashPlayer* MakeFlashPlayer() {
    const FlashPlayerFactory factory = g_factory.load();
    return factory ? factory() : new CFlashPlayer;
}
