// The hidden browser side of web page items: CHtmlViewEx, a web view without
// scroll bars, script error reports or unasked pop-up windows, which switches
// the offline mode when its page cannot be reached and then shows the page's
// saved copy; CWebpageWnd, the hidden window holding one view; and the
// process-wide CHtmlViewManager that makes those windows.
#pragma once

#include <mutex>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtWebEngineWidgets/QWebEngineView>

class QNetworkAccessManager;

// Message numbers of the view on the message bus.
constexpr uint32_t kMsgHtmlViewQuery = 1025;  // answered 0, nothing else
constexpr uint32_t kMsgHtmlViewClick = 2024;  // a click 5 pixels in from the top-left corner

class CHtmlViewEx : public QWebEngineView {
public:
    explicit CHtmlViewEx(QWidget* parent = nullptr);
    ~CHtmlViewEx() override;

    // The last hovered link; emptied at each navigation.
    QString LastLink() const { return m_lastLink; }
    bool BlockNewWindows() const { return m_blockNewWindows; }
    void SetBlockNewWindows(bool block) { m_blockNewWindows = block; }
    // The pop-up windows this view opened that still exist.
    std::vector<CHtmlViewEx*> Popups() const;
    // The last load completed (false while one is under way).
    bool Loaded() const { return m_loaded; }
    // Whether the page shown is the saved copy of its address.
    bool FromCache() const { return m_fromCache; }

    static const char* ErrorSwallowScript();

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend void NavigateHtmlView(CHtmlViewEx* view, const QString& url);
    void OnLoadFinished(bool ok);
    void Go(const QUrl& url);
    void Click();

    QString m_lastLink;
    bool m_clicked = false;
    bool m_blockNewWindows = true;
    bool m_loaded = false;
    uint64_t m_navigation = 0;
    QUrl m_address;  // what the last navigation asked for
    bool m_fromCache = false;
    std::vector<QPointer<CHtmlViewEx>> m_popups;
    QNetworkAccessManager* m_network = nullptr;
};

// Shows an address in a view: the offline mode off, a probe of the completed
// address, the offline mode on when it cannot be opened, then the
// navigation. Returns at once; the probe and the navigation follow on the
// view's thread.
void NavigateHtmlView(CHtmlViewEx* view, const QString& url);
// How long the probe of an address may take (ms, default 10000).
void SetWebProbeTimeout(int32_t ms);
// The folder holding the saved copy of each completed page.
QString WebPageCacheFolder();

class CWebpageWnd : public QWidget {
public:
    CWebpageWnd();
    ~CWebpageWnd() override;

    CHtmlViewEx* View() const { return m_view; }
    // The window at (0, 0) in the page rectangle's size; the view placed so
    // that the window shows that rectangle of the page, its scroll bars
    // outside.
    void SetPageRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    QRect PageRect() const { return m_page; }
    // The window's picture, whatever covers it; on the window's thread.
    QImage Grab();
    // The picture of the last Grab, from any thread.
    QImage LastPicture() const;
    int32_t GrabCount() const { return m_grabs; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    CHtmlViewEx* m_view = nullptr;
    QRect m_page;
    mutable std::mutex m_pictureLock;
    QImage m_picture;
    int32_t m_grabs = 0;
};

class CHtmlViewManager {
public:
    struct CWebpageWndInfo {
        QString url;
        // Weak: a renderer deletes the window it was given.
        QPointer<CWebpageWnd> window;
        int32_t inUse = 0;
        int32_t navigated = 0;
    };

    // A window showing url at the page rectangle; null when none can be made.
    CWebpageWnd* GetWebpageWnd(const QString& url, const QRect& pageRect);
    const std::vector<CWebpageWndInfo>& Records() const { return m_records; }
    ~CHtmlViewManager();

private:
    std::vector<CWebpageWndInfo> m_records;
};

// The manager, made on the first call; null without a widget application.
CHtmlViewManager* GetHtmlViewManager();
