// What the monitoring window's parts need around them in a test: an
// offscreen application with the suites' fonts, and a window of one flat
// colour offering its picture as the back buffer.
#pragma once

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "controls/Backdrop.h"
#include "ltsupport/TestFonts.h"

namespace lt::screensetup::test {

inline void MakeOffscreenApplication(const char* suite) {
    static int argc = 1;
    static QByteArray name;
    static char* argv[] = {nullptr, nullptr};
    name = suite;
    argv[0] = name.data();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lt::test::UseTestFonts();
    if (!QApplication::instance()) new QApplication(argc, argv);
}

class FlatBackdrop : public QWidget, public IBackdrop {
public:
    FlatBackdrop(QSize size, QColor colour) {
        resize(size);
        m_back = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_back.fill(colour);
    }
    const QImage* BackBuffer() const override { return &m_back; }
    const QWidget* BackdropWidget() const override { return this; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_back); }

private:
    QImage m_back;
};

}  // namespace lt::screensetup::test
