#include "ltapp/output/WindowGl.h"

#include <QOpenGLContext>
#include <QWindow>

namespace lt::output {

bool MakeWindowGlCurrent(std::unique_ptr<QOpenGLContext>& gl, QWindow& window) {
    if (!gl) {
        gl = std::make_unique<QOpenGLContext>();
        gl->setFormat(window.requestedFormat());
        if (!gl->create()) {
            gl.reset();
            return false;
        }
    }
    return gl->makeCurrent(&window);
}

}  // namespace lt::output
