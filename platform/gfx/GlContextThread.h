// The one thread per device that owns its OpenGL context. Every GL call of
// the layer runs here: callers hand it a job and wait for it, so no caller
// thread ever makes the context current and the context never moves between
// threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include <QtGui/qopengl.h>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace lt::gfx {

class GlContextThread {
public:
    GlContextThread();
    ~GlContextThread();
    GlContextThread(const GlContextThread&) = delete;
    GlContextThread& operator=(const GlContextThread&) = delete;

    // Creates the offscreen surface on the calling thread (which must be the
    // GUI thread) and the context on the worker. False when either fails.
    bool Start();

    // Runs fn on the context thread with the context current on the offscreen
    // surface, and returns when it has run.
    template <class F>
    void Run(F&& fn) {
        RunJob([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &fn);
    }

    bool Running() const { return m_thread.joinable(); }

    // Context thread only.
    QOpenGLFunctions_3_3_Core* Gl() const { return m_gl; }
    QOpenGLContext* Context() const { return m_context; }
    QOffscreenSurface* Offscreen() const { return m_offscreen; }
    GLint MaxTextureSize() const { return m_maxTextureSize; }
    // Makes the context current on the offscreen surface again (after a
    // present to a window).
    bool MakeCurrentOffscreen();

    // Any thread: GL names whose owner is gone, deleted before the next job.
    void DeferDeleteTexture(GLuint name);
    void DeferDeleteFramebuffer(GLuint name);

private:
    struct Job {
        void (*fn)(void*);
        void* arg;
        bool done = false;
    };
    void RunJob(void (*fn)(void*), void* arg);
    void Loop();
    void FlushDeletes();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneCv;
    std::deque<Job*> m_jobs;
    bool m_stop = false;
    std::thread::id m_threadId;

    std::mutex m_deleteMutex;
    std::vector<GLuint> m_deadTextures;
    std::vector<GLuint> m_deadFramebuffers;

    QOffscreenSurface* m_offscreen = nullptr;
    QOpenGLContext* m_context = nullptr;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    GLint m_maxTextureSize = 0;
};

}  // namespace lt::gfx
