// The session's frame window: the desktop's name as its title and a view
// that paints the local copy of the remote screen unscaled. Closing it ends
// the session.
#pragma once

#include <QWidget>

namespace walllink {

class ClientConnection;

class SessionFrame : public QWidget {
    Q_OBJECT
public:
    explicit SessionFrame(ClientConnection* session);

    // Sizes the frame to the framebuffer, within the screen, centred or in place.
    void FitToFramebuffer(bool centre);
    // Paints the changed area (framebuffer coordinates).
    void Repaint(const QRect& area);
    static void Beep();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ClientConnection* m_session;
    QWidget* m_view;
    bool m_closed = false;
};

}  // namespace walllink
