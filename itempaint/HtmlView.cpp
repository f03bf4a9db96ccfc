#include "HtmlView.h"

#include <atomic>
#include <cstring>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include "ltplatform/registry/registry.h"
#include "zk4common/MessageBus.h"

// QtGui's entry for input as the window system delivers it (what QtTest
// clicks with).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

constexpr char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kOfflineValue[] = "GlobalUserOffline";

std::atomic<int32_t> g_probeTimeout{10000};

// The offline value as the registry holds it; false when it is missing or
// not a 32-bit value.
bool ReadOffline(uint32_t* value) {
    lt::registry::ValueType type = lt::registry::ValueType::kNone;
    QByteArray data;
    if (lt::registry::GetValue(lt::registry::Hive::CurrentUser, QString::fromLatin1(kSettingsKey),
                               QString::fromLatin1(kOfflineValue), type, data) != S_OK)
        return false;
    if (type != lt::registry::ValueType::kDWord || data.size() != 4) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// Only a value that exists is ever switched.
void SwitchOffline(bool on) {
    uint32_t v = 0;
    if (!ReadOffline(&v)) return;
    if (on == (v != 0)) return;
    const uint32_t w = on ? 1 : 0;
    QByteArray data(4, '\0');
    std::memcpy(data.data(), &w, 4);  // little-endian on every target
    lt::registry::SetValue(lt::registry::Hive::CurrentUser, QString::fromLatin1(kSettingsKey),
                           QString::fromLatin1(kOfflineValue), lt::registry::ValueType::kDWord, data);
}

bool Offline() {
    uint32_t v = 0;
    return ReadOffline(&v) && v != 0;
}

QString CachePath(const QUrl& address) {
    const QByteArray key =
        QCryptographicHash::hash(address.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    return WebPageCacheFolder() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".mht");
}

const char kBodyScript[] =
    "if (document.body) { document.body.setAttribute('scroll', 'no');"
    " document.body.style.overflow = 'hidden'; document.body.style.overflowX = 'hidden'; }";

// Saved copies are written beside their place and moved there once whole,
// so a copy that is read is never half written.
constexpr char kPartSuffix[] = ".part";

void AcceptSaves(QWebEngineProfile* profile) {
    static QPointer<QWebEngineProfile> hooked;
    if (hooked == profile) return;
    hooked = profile;
    QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest* d) {
            if (!d->isSavePageDownload() || !d->downloadFileName().endsWith(QLatin1String(kPartSuffix)))
                return;
            QObject::connect(d, &QWebEngineDownloadRequest::stateChanged, d,
                             [d](QWebEngineDownloadRequest::DownloadState s) {
                                 if (s != QWebEngineDownloadRequest::DownloadCompleted) return;
                                 const QString part =
                                     d->downloadDirectory() + QLatin1Char('/') + d->downloadFileName();
                                 const QString final = part.chopped(int(sizeof(kPartSuffix) - 1));
                                 QFile::remove(final);
                                 QFile::rename(part, final);
                             });
            if (d->state() == QWebEngineDownloadRequest::DownloadRequested) d->accept();
        });
}

}  // namespace

void SetWebProbeTimeout(int32_t ms) {
    g_probeTimeout.store(ms > 0 ? ms : 1);
}

QString WebPageCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/lumentide/webpages");
}

const char* CHtmlViewEx::ErrorSwallowScript() {
    return "function fnOnError(){return true;}window.onerror=fnOnError;";
}

CHtmlViewEx::CHtmlViewEx(QWidget* parent) : QWebEngineView(parent) {
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    QWebEngineScript swallow;
    swallow.setName(QStringLiteral("lt-error-swallow"));
    swallow.setSourceCode(QString::fromLatin1(ErrorSwallowScript()));
    swallow.setInjectionPoint(QWebEngineScript::DocumentCreation);
    swallow.setWorldId(QWebEngineScript::MainWorld);
    swallow.setRunsOnSubFrames(true);
    page()->scripts().insert(swallow);
    AcceptSaves(page()->profile());

    connect(page(), &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (QUrl(url).isValid() && !url.isEmpty()) m_lastLink = url;
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loaded = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) { OnLoadFinished(ok); });

    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgHtmlViewClick) Click();
        return 0;
    });
}

CHtmlViewEx::~CHtmlViewEx() {
    lt::MessageBus::Forget(this);
}

std::vector<CHtmlViewEx*> CHtmlViewEx::Popups() const {
    std::vector<CHtmlViewEx*> alive;
    for (const auto& p : m_popups)
        if (p) alive.push_back(p.data());
    return alive;
}

QWebEngineView* CHtmlViewEx::createWindow(QWebEnginePage::WebWindowType) {
    const bool allowed = m_clicked || !m_blockNewWindows;
    m_clicked = false;
    if (!allowed) return nullptr;
    auto* popup = new CHtmlViewEx;
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->resize(640, 480);
    popup->show();
    m_popups.emplace_back(popup);
    return popup;
}

bool CHtmlViewEx::event(QEvent* e) {
    // The page draws and takes input in a child widget made with it.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) {
        auto* child = static_cast<QChildEvent*>(e)->child();
        if (child && child->isWidgetType()) child->installEventFilter(this);
    }
    return QWebEngineView::event(e);
}

bool CHtmlViewEx::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton) m_clicked = true;
    }
    return QWebEngineView::eventFilter(watched, e);
}

void CHtmlViewEx::Click() {
    // Through the window, as the window system delivers input: the page
    // takes only such events as a user's click.
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle) return;
    const QPointF at = QPointF(mapTo(top, QPoint(5, 5)));
    const QPointF global = QPointF(top->mapToGlobal(at.toPoint()));
    qt_handleMouseEvent(handle, at, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, 0);
    qt_handleMouseEvent(handle, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, 0);
    qt_handleMouseEvent(handle, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, 0);
}

void CHtmlViewEx::OnLoadFinished(bool ok) {
    page()->runJavaScript(QString::fromLatin1(ErrorSwallowScript()));
    page()->runJavaScript(QString::fromLatin1(kBodyScript));
    m_loaded = true;
    if (!ok || m_fromCache || m_address.isEmpty() || url().isLocalFile()) return;
    // Keep the page for the day its address cannot be reached.
    if (!QDir().mkpath(WebPageCacheFolder())) return;
    page()->save(CachePath(m_address) + QLatin1String(kPartSuffix),
                 QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

void CHtmlViewEx::Go(const QUrl& url) {
    m_address = url;
    const QString copy = CachePath(url);
    m_fromCache = Offline() && QFile::exists(copy);
    m_loaded = false;
    load(m_fromCache ? QUrl::fromLocalFile(copy) : url);
}

void NavigateHtmlView(CHtmlViewEx* view, const QString& url) {
    if (!view) return;
    view->m_lastLink.clear();
    SwitchOffline(false);
    QUrl completed = QUrl::fromUserInput(url);
    if (!completed.isValid()) completed = QUrl(url);
    const uint64_t navigation = ++view->m_navigation;
    QPointer<CHtmlViewEx> guard(view);
    auto go = [guard, navigation, completed](bool reached) {
        // A later navigation of the same view supersedes this one.
        if (!guard || guard->m_navigation != navigation) return;
        if (!reached) SwitchOffline(true);
        guard->page()->runJavaScript(QString::fromLatin1(CHtmlViewEx::ErrorSwallowScript()));
        guard->Go(completed);
    };
    const QString scheme = completed.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        go(true);  // nothing to open over the network
        return;
    }
    if (!view->m_network) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        view->m_network = new QNetworkAccessManager(view);
    }
    QNetworkRequest request(completed);
    request.setTransferTimeout(g_probeTimeout.load());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = view->m_network->get(request);
    // The answer's head is enough: the address could be opened.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        reply->setProperty("lt_reached", true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, view, [reply, go] {
        const bool reached = reply->property("lt_reached").toBool() ||
                             reply->error() == QNetworkReply::NoError ||
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        reply->deleteLater();
        go(reached);
    });
}

// ---------------------------------------------------------------------------

CWebpageWnd::CWebpageWnd()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(0.0);
    m_view = new CHtmlViewEx(this);
    m_view->setObjectName(QStringLiteral("100"));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_view->setGeometry(0, 0, width() + std::max(bar, 0), height() + std::max(bar, 0));
    m_view->show();
}

CWebpageWnd::~CWebpageWnd() = default;  // the view is a child

void CWebpageWnd::SetPageRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_page = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const int bar = std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
    move(0, 0);
    resize(std::max(right - left, 1), std::max(bottom - top, 1));
    m_view->setGeometry(-left, -top, std::max(right + bar, 1), std::max(bottom + bar, 1));
}

void CWebpageWnd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int bar = std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
    m_view->setGeometry(-m_page.left(), -m_page.top(), width() + m_page.left() + bar,
                        height() + m_page.top() + bar);
}

QImage CWebpageWnd::Grab() {
    QImage picture = grab().toImage();
    picture = picture.convertToFormat(QImage::Format_RGB32);
    std::lock_guard lock(m_pictureLock);
    m_picture = picture;
    ++m_grabs;
    return picture;
}

QImage CWebpageWnd::LastPicture() const {
    std::lock_guard lock(m_pictureLock);
    return m_picture;
}

// ---------------------------------------------------------------------------

CWebpageWnd* CHtmlViewManager::GetWebpageWnd(const QString& url, const QRect& pageRect) {
    const int32_t l = pageRect.x(), t = pageRect.y();
    const int32_t r = l + pageRect.width(), b = t + pageRect.height();
    for (auto& record : m_records) {
        if (record.inUse || !record.window || record.url.compare(url, Qt::CaseInsensitive) != 0) continue;
        if (!record.navigated) {
            NavigateHtmlView(record.window->View(), url);
            record.navigated = 1;
        }
        record.window->SetPageRect(l, t, r, b);
        record.inUse = 1;
        return record.window;
    }
    auto* window = new CWebpageWnd;
    window->SetPageRect(l, t, r, b);
    window->show();
    if (!window->View()) {
        delete window;
        return nullptr;
    }
    NavigateHtmlView(window->View(), url);
    m_records.push_back({url, QPointer<CWebpageWnd>(window), 1, 1});
    return window;
}

CHtmlViewManager::~CHtmlViewManager() {
    for (auto& record : m_records)
        if (record.window) delete record.window.data();
    m_records.clear();
}

namespace {
CHtmlViewManager* g_manager = nullptr;
}

CHtmlViewManager* GetHtmlViewManager() {
    if (g_manager) return g_manager;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) return nullptr;
    g_manager = new (std::nothrow) CHtmlViewManager;
    // Its windows go while the application still exists.
    if (g_manager)
        qAddPostRoutine([] {
            delete g_manager;
            g_manager = nullptr;
        });
    return g_manager;
}
