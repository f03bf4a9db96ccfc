// A thread that owns one OpenGL context, current on one surface for the
// thread's life. The device's own thread draws on an offscreen surface; each
// window it presents to gets one more, sharing its objects and current on
// the window, so no context ever changes surface (Mesa's software path makes
// a fresh shared-memory back buffer whenever a window's drawable is left).
// Callers hand the thread a job and wait for it, so no caller thread ever
// makes a context current and no context moves between threads.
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
    // The context current on window from the start, sharing share's objects.
    bool StartOn(QSurface* window, QOpenGLContext* share);

    // Runs fn on the context thread with the context current on the offscreen
    // surface, and returns when it has run.
    template <class F>
    void Run(F&& fn) {
        RunJob([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &fn);
    }
    // Queues fn behind the jobs already handed over and returns at once; the
    // next Run waits for it.
    void Post(void (*fn)(void*), void* arg);

    bool Running() const { return m_thread.joinable(); }

    // Context thread only.
    QOpenGLFunctions_3_3_Core* Gl() const { return m_gl; }
    QOpenGLContext* Context() const { return m_context; }
    GLint MaxTextureSize() const { return m_maxTextureSize; }
    // Lets go of the surface for good (before the window's surface goes);
    // later jobs run without a current context and must check Current().
    void Release();
    bool Current() const { return m_current; }

    // Any thread: GL names whose owner is gone, deleted before the next job.
    void DeferDeleteTexture(GLuint name);
    void DeferDeleteFramebuffer(GLuint name);
    void DeferDeleteSync(GLsync sync);

private:
    struct Job {
        void (*fn)(void*);
        void* arg;
        bool done = false;
        bool posted = false;  // nobody waits: the loop deletes it
    };
    void RunJob(void (*fn)(void*), void* arg);
    void Loop();
    void FlushDeletes();

    std::thread m_thread;
    // Lock order: m_mutex and m_deleteMutex are never held together (a job
    // run without m_mutex may defer deletes).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneCv;
    std::deque<Job*> m_jobs;
    bool m_stop = false;
    std::thread::id m_threadId;

    std::mutex m_deleteMutex;
    std::vector<GLuint> m_deadTextures;
    std::vector<GLuint> m_deadFramebuffers;
    std::vector<GLsync> m_deadSyncs;

    QOffscreenSurface* m_offscreen = nullptr;
    QSurface* m_surface = nullptr;
    QOpenGLContext* m_share = nullptr;
    bool m_current = false;
    QOpenGLContext* m_context = nullptr;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    GLint m_maxTextureSize = 0;
};

}  // namespace lt::gfx
