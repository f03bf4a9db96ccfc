// The UI thread's own OpenGL context for a window the render engine also
// presents into: made on first use with the window's format.
#pragma once

#include <memory>

class QOpenGLContext;
class QWindow;

namespace lt::output {

// Makes gl (once) and makes it current on window; false when either fails
// (a failed context is dropped and tried again next time).
bool MakeWindowGlCurrent(std::unique_ptr<QOpenGLContext>& gl, QWindow& window);

}  // namespace lt::output
