// An Xvfb of its own whose root window a painter thread flips between two
// full-screen pictures, so every update a remote-desktop server sends covers
// the whole screen; the peer screen of the remote-desktop benchmarks.
#pragma once

#include <QProcess>
#include <QString>
#include <atomic>
#include <thread>

namespace lt::bench {

// Ends a process: terminated, killed when it lingers.
void EndProcess(QProcess& process);

class CFlippingScreen {
public:
    CFlippingScreen(int width, int height) : m_width(width), m_height(height) {}
    // The painter stopped, then the server ended.
    ~CFlippingScreen();
    CFlippingScreen(const CFlippingScreen&) = delete;
    CFlippingScreen& operator=(const CFlippingScreen&) = delete;

    // The server; false when it did not start or name its display.
    bool Start();
    void StartPainting();
    void StopPainting();
    // The display, ":n".
    const QString& Name() const { return m_display; }

private:
    uint32_t Colour(int x, int y, int phase) const;
    void Paint();

    const int m_width, m_height;
    QProcess m_xvfb;
    QString m_display;
    std::thread m_painter;
    std::atomic<bool> m_stop{false};
};

}  // namespace lt::bench
