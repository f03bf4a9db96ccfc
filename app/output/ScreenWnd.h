// CScreenWnd: the borderless output window over one LED screen's area. The
// render engine presents into it (OpenGL surface); with the own-picture flag
// it shows its back buffer itself, fed by the provider threads.
#pragma once

#include <QRect>
#include <QWindow>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "lt/unknown.h"
#include "showmodel/PrjNode.h"

class QOpenGLContext;
class CZk4Config;

namespace lt::output {

// What a screen window asks of the program around it.
struct ScreenWndHost {
    CZk4Config* config = nullptr;       // the settings; null: every switch off
    QObject* owner = nullptr;           // receives the window's messages on the bus
    std::function<bool()> mayEdit;      // the logged-in user's edit right; empty: may edit
    std::function<int32_t()> playMode;  // empty: play mode 1
    QString tableClothPicture;          // the picture tiled under the table cloth's text
};

class CScreenWnd : public QWindow {
public:
    // Sets the project and index first; Create() makes the window.
    CScreenWnd(IProject* project, int32_t screenIndex);
    ~CScreenWnd() override;
    void SetHost(ScreenWndHost host) { m_host = std::move(host); }

    // Frameless, exactly over rect, titled after its program, on top when
    // asked; shown when visible. 0 on success, 0xE0830400 otherwise.
    HRESULT Create(const QRect& rect, bool visible, bool topMost);

    int32_t GetScreenIndex() const { return m_screenIndex; }
    IPrjNode* GetShowNode() const { return m_showNode; }
    void SetShowNode(IPrjNode* node) { m_showNode = node; }

    // Dropping the back buffer lets the next paint rebuild it from the
    // program's current size.
    void SetOwnPicture(bool own);
    bool IsOwnPicture() const { return m_ownPicture.load(); }
    // The next paint rebuilds the buffer from the program's size and the
    // table-cloth setting.
    void DropBackBuffer();

    // Any thread: copies at most width x height x 4 bytes into the back
    // buffer under the lock and asks the UI thread to repaint; null bits
    // black out the picture.
    void SetFrameBits(const uint8_t* bits, int32_t byteCount);

    // Copy of the back buffer (empty without one) and its size.
    std::vector<uint8_t> CopyBackBuffer(int32_t* width, int32_t* height) const;

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;

private:
    bool EnsureBackBufferLocked();
    void Paint();

    ScreenWndHost m_host;
    ComPtr<IProject> m_project;
    int32_t m_screenIndex = -1;
    IPrjNode* m_showNode = nullptr;
    std::atomic<bool> m_ownPicture{false};

    mutable std::mutex m_bufLock;
    std::vector<uint8_t> m_back;  // B, G, R, A, top-down
    int32_t m_backW = 0, m_backH = 0;

    std::unique_ptr<QOpenGLContext> m_gl;
};

}  // namespace lt::output
