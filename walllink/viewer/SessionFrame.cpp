#include "SessionFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "ClientConnection.h"

namespace walllink {

namespace {

class CopyView : public QWidget {
public:
    CopyView(ClientConnection* session, QWidget* parent) : QWidget(parent), m_session(session) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        m_session->PaintCopy(p, event->rect());
    }

private:
    ClientConnection* m_session;
};

}  // namespace

SessionFrame::SessionFrame(ClientConnection* session)
    : m_session(session), m_view(new CopyView(session, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void SessionFrame::FitToFramebuffer(bool centre) {
    const QSize fb = m_session->FramebufferSize();
    m_view->setMinimumSize(1, 1);
    QSize size = fb;
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    if (centre)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    if (!isVisible()) show();
}

void SessionFrame::Repaint(const QRect& area) {
    if (!area.isEmpty()) m_view->update(area);
}

void SessionFrame::Beep() {
    QApplication::beep();
}

void SessionFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closed) return;
    m_closed = true;
    m_session->FrameClosed();
}

}  // namespace walllink
