/*
 * Owns a thread with an OpenGL 3.3 core context and runs jobs on it in the order they were queued.
 * RunJob waits for its job, Post does not. Other threads cannot delete GL objects themselves, so
 * they queue the names, and the GL thread deletes them between jobs. On destruction the jobs still
 * queued run first, then the context goes.
 */
#include "GlContextThread.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>
#include <QtOpenGL/QOpenGLFunctions_3_3_Core>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

namespace lt::gfx {

namespace {
QSurfaceFormat ContextFormat() {
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setSwapInterval(0);
    return f;
}
}  // namespace

GlContextThread::GlContextThread() = default;

bool GlContextThread::Start() {
    // An offscreen surface needs a QGuiApplication; a plain QCoreApplication is not enough.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    m_offscreen = new QOffscreenSurface;
    m_offscreen->setFormat(ContextFormat());
    m_offscreen->create();
    if (!m_offscreen->isValid()) return false;
    return StartOn(m_offscreen, nullptr);
}

bool GlContextThread::StartOn(QSurface* surface, QOpenGLContext* share) {
    if (m_thread.joinable() || !surface) return false;
    m_surface = surface;
    m_share = share;
    m_thread = std::thread([this] { Loop(); });
    m_threadId = m_thread.get_id();
    bool ok = false;
    // The first job runs after Loop has tried to set up the context, so this waits for the
    // outcome. On failure the thread stays until the destructor joins it.
    Run([&] { ok = m_gl != nullptr; });
    return ok;
}

GlContextThread::~GlContextThread() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Only after the join, as the context may be current on this surface until the thread ends.
    delete m_offscreen;
}

void GlContextThread::RunJob(void (*fn)(void*), void* arg) {
    // Queued from the GL thread itself, the job would wait forever for the thread that is waiting.
    if (std::this_thread::get_id() == m_threadId) {
        fn(arg);
        return;
    }
    // May live on the stack, because this call does not return before Loop has set done.
    Job job{fn, arg};
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(&job);
    m_wake.notify_one();
    m_doneCv.wait(lock, [&] { return job.done; });
}

void GlContextThread::Post(void (*fn)(void*), void* arg) {
    // On the heap, since nobody waits; Loop deletes it. What arg points to must live until the job
    // has run.
    auto* job = new Job{fn, arg};
    job->posted = true;
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(job);
    m_wake.notify_one();
}

void GlContextThread::Release() {
    if (!m_current) return;
    FlushDeletes();
    m_context->doneCurrent();
    m_current = false;
}

void GlContextThread::Loop() {
    m_context = new QOpenGLContext;
    m_context->setFormat(ContextFormat());
    if (m_share) m_context->setShareContext(m_share);
    if (m_context->create() && m_context->makeCurrent(m_surface)) {
        m_current = true;
        auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(m_context);
        if (gl && gl->initializeOpenGLFunctions()) {
            m_gl = gl;
            m_gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
        }
    }

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
        // Stopping waits for an empty queue, so no RunJob caller is left waiting.
        if (m_jobs.empty() && m_stop) break;
        Job* job = m_jobs.front();
        m_jobs.pop_front();
        lock.unlock();
        if (m_gl && m_current) FlushDeletes();
        job->fn(job->arg);
        lock.lock();
        if (job->posted) {
            delete job;
            continue;
        }
        // Set under the lock; once it is released, the waiting caller may return and its job is
        // gone.
        job->done = true;
        m_doneCv.notify_all();
    }
    lock.unlock();

    if (m_gl && m_current) FlushDeletes();
    if (m_context) {
        if (m_current) m_context->doneCurrent();
        delete m_context;
        m_context = nullptr;
    }
    m_gl = nullptr;
}

void GlContextThread::DeferDeleteTexture(GLuint name) {
    if (!name) return;
    std::lock_guard lock(m_deleteMutex);
    m_deadTextures.push_back(name);
}

void GlContextThread::DeferDeleteFramebuffer(GLuint name) {
    if (!name) return;
    std::lock_guard lock(m_deleteMutex);
    m_deadFramebuffers.push_back(name);
}

void GlContextThread::DeferDeleteSync(GLsync sync) {
    if (!sync) return;
    std::lock_guard lock(m_deleteMutex);
    m_deadSyncs.push_back(sync);
}

void GlContextThread::FlushDeletes() {
    // The lists are swapped out under the lock and deleted after it, so threads that queue names
    // never wait for GL.
    std::vector<GLuint> textures, framebuffers;
    std::vector<GLsync> syncs;
    {
        std::lock_guard lock(m_deleteMutex);
        textures.swap(m_deadTextures);
        framebuffers.swap(m_deadFramebuffers);
        syncs.swap(m_deadSyncs);
    }
    for (GLsync sync : syncs) m_gl->glDeleteSync(sync);
    if (!framebuffers.empty()) m_gl->glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
    if (!textures.empty()) m_gl->glDeleteTextures(GLsizei(textures.size()), textures.data());
}

}  // namespace lt::gfx
