// The peer: a Qt Widgets program that shows one empty window and reports
// its first exposure the way the main program does.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {
class FirstExpose : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose && !done) {
            done = true;
            std::fprintf(stderr, "window shown\n");
        }
        return false;
    }
    bool done = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(900, 600);
    w.show();
    FirstExpose filter;
    w.windowHandle()->installEventFilter(&filter);
    return app.exec();
}
