// OpenGL implementation of the device layer. See ltplatform/gfx/Gfx.h for the
// conventions; the notes here say how they are kept.
//
// Storage: every render target is an 8-bit RGBA texture attached to a
// framebuffer object, stored top-down (GL row 0 is the picture's top row).
// Positions map to normalised device coordinates without a flip, textures are
// uploaded with their first row at t = 0, and glReadPixels hands rows back
// top-down, so only Present (into a window's bottom-up framebuffer) flips.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QPlatformSurfaceEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtOpenGL/QOpenGLFunctions_3_3_Core>

#include "GlContextThread.h"
#include "ltplatform/gfx/GfxSystem.h"

namespace lt::gfx {

namespace {

// Both accepted formats take four bytes a pixel. The pitch, staging and upload arithmetic below
// counts on that, so a format of another size cannot simply be added here.
bool IsPixelFormat(Format f) {
    return f == Format::A8R8G8B8 || f == Format::X8R8G8B8;
}

// uTarget is the target's size in pixels. With a width of 800, x = 0 becomes 0.5 * 2 / 800 - 1 =
// -0.99875, the centre of the leftmost pixel, and x = 799 becomes 0.99875. aPos.w holds the
// reciprocal of w; multiplying the position by w cancels GL's perspective divide, so the point
// stays where it was given while colour and texture coordinates are interpolated with perspective.
// A w of zero or less counts as 1. Depth goes from 0..1 to -1..1.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform vec2 uTarget;
out vec4 vColor;
out vec2 vUv;
void main() {
    // Pretransformed: pixel centres on whole numbers, as Direct3D 9 has them.
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = (aPos.xy + 0.5) * 2.0 / uTarget - 1.0;
    gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
    vColor = aColor;
    vUv = aUv;
}
)";

// Colour and alpha are combined separately: rgb comes from uColorOp, a from uAlphaOp, each holding
// an operation and two arguments. The numbers are those SetTextureStageState stores unchanged, and
// an operation not listed multiplies the arguments. Without a texture t is opaque white, so a
// multiply yields the vertex colour. The scaled operations saturate: 0.8 * 0.8 * 2 = 1.28 gives 1.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform ivec3 uColorOp;
uniform ivec3 uAlphaOp;
vec4 Arg(int a, vec4 t) { return a == 2 ? t : vColor; }
vec4 Op(ivec3 op, vec4 t) {
    vec4 a1 = Arg(op.y, t);
    vec4 a2 = Arg(op.z, t);
    if (op.x == 1) return vColor;
    if (op.x == 2) return a1;
    if (op.x == 3) return a2;
    if (op.x == 5) return min(a1 * a2 * 2.0, 1.0);
    if (op.x == 6) return min(a1 * a2 * 4.0, 1.0);
    if (op.x == 7) return min(a1 + a2, 1.0);
    return a1 * a2;
}
void main() {
    vec4 t = uHasTex != 0 ? texture(uTex, vUv) : vec4(1.0);
    fragColor = vec4(Op(uColorOp, t).rgb, Op(uAlphaOp, t).a);
}
)";

// SetRenderState stores blend factors without checking them, so unknown numbers do arrive here;
// they fall through to GL_ONE rather than raise a GL error in the middle of a draw.
GLenum GlBlend(uint32_t b) {
    switch (b) {
        case BlendZero:
            return GL_ZERO;
        case BlendOne:
            return GL_ONE;
        case BlendSrcColor:
            return GL_SRC_COLOR;
        case BlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendSrcAlpha:
            return GL_SRC_ALPHA;
        case BlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDestAlpha:
            return GL_DST_ALPHA;
        case BlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendDestColor:
            return GL_DST_COLOR;
        case BlendInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// Takes the raw value SetSamplerState stored. Whatever is neither mirror nor clamp repeats.
GLint GlAddress(uint32_t a) {
    switch (a) {
        case AddressMirror:
            return GL_MIRRORED_REPEAT;
        case AddressClamp:
            return GL_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

// The primitive types correspond one to one, so vertices are handed to GL in their given order
// without an index buffer.
GLenum GlPrimitive(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::PointList:
            return GL_POINTS;
        case PrimitiveType::LineList:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::TriangleList:
            return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan:
            return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Hands out an object through an interface out pointer with a reference.
template <class I, class C>
HRESULT HandOut(const ComPtr<C>& object, I** out) {
    // The out pointer is written before the object is tested, so a caller that gets E_INVALIDCALL
    // for an empty object also finds null there. The reference added on success belongs to the
    // caller.
    if (!out) return E_INVALIDCALL;
    *out = object.Get();
    if (!object) return E_INVALIDCALL;
    object->AddRef();
    return S_OK;
}

}  // namespace

// Declared ahead because WindowPresenter holds pointers to it; the members that look inside a
// target are defined after GlTarget.
struct GlTarget;

// One window's context, on a thread of its own and current on the window
// until the window's surface goes. It shares the device context's objects:
// a present copies the back buffer's texture into the window and swaps there,
// while the device goes on; only the next drawing into that texture waits
// for the copy (GlTarget::WaitForReads).
class WindowPresenter {
public:
    // The platform handle is remembered at construction, so that PresenterOf can later tell
    // whether the window still has the same surface.
    explicit WindowPresenter(QWindow* window) : m_window(window), m_handle(window->handle()) {}
    ~WindowPresenter() {
        // Framebuffer objects are not shared between contexts, so the name has to be deleted on
        // this presenter's own thread. The destructor body runs before the members go, which means
        // m_ctx can still take the job.
        if (m_ctx.Running()) m_ctx.Run([&] { DropFramebuffer(); });
    }
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    bool Start(QOpenGLContext* share) { return m_ctx.StartOn(m_window, share); }
    QWindow* Window() const { return m_window; }
    // The platform window it was made for: a window made again has another.
    const void* Handle() const { return m_handle; }

    // The window's surface is about to go: no context may stay current on it.
    void Release() {
        // Run goes behind jobs already posted, so a copy still queued finishes before the surface
        // is let go. The framebuffer is dropped first because deleting it needs the context to be
        // current.
        m_ctx.Run([&] {
            DropFramebuffer();
            m_ctx.Release();
        });
    }

    // Device thread, with target's read counted (GlTarget::BeginRead): queues
    // the copy of s of target into d of the window (wh rows high; the texture
    // is top-down, the window bottom-up) after the drawing before fence, and
    // the swap; the read ends once the copy is done. The window takes one
    // present at a time. The failure of an earlier copy, if any, is returned.
    HRESULT Present(GlTarget* target, const RECT& s, const RECT& d, int wh, GLsync fence);

private:
    // Everything one copy needs, allocated by Present and freed by Copy. The target is a bare
    // pointer: the read counted in Present keeps it alive, since ~GlTarget waits for the count to
    // reach zero.
    struct SJob {
        WindowPresenter* self;
        GlTarget* target;
        RECT s, d;
        int wh;
        GLsync fence;
    };
    static void Copy(void* job);
    // Runs on the presenter's thread. After the surface is gone the name is merely forgotten,
    // because no GL call can be made without a current context.
    void DropFramebuffer() {
        if (m_fbo && m_ctx.Current()) m_ctx.Gl()->glDeleteFramebuffers(1, &m_fbo);
        m_fbo = 0;
    }

    QWindow* m_window;
    const void* m_handle;
    // Created by the first copy that is shown, and used solely as the source side of the blit.
    GLuint m_fbo = 0;
    // Set by the presenter's thread and taken by the device thread in Present, hence atomic.
    std::atomic<bool> m_failed{false};
    // Guards m_queued. The device thread waits on m_queueCv and the presenter's thread signals it.
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    bool m_queued = false;  // a present not yet copied
    GlContextThread m_ctx;  // last: its thread stops before the rest goes
};

// Lets a window's presenter go before the window's surface does.
class SurfaceWatch final : public QObject {
public:
    // The watch is a child of the window, so it is deleted with it at the latest. It must be
    // constructed on the window's thread, because Qt requires parent and child, and an event
    // filter and its object, to share one.
    SurfaceWatch(QWindow* window, std::weak_ptr<WindowPresenter> presenter,
                 std::function<void(WindowPresenter*)> forget)
        : QObject(window), m_presenter(std::move(presenter)), m_forget(std::move(forget)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // Other events pass through untouched; the surface event is also passed on after the work
        // is done, because the filter returns false in both cases.
        if (e->type() != QEvent::PlatformSurface ||
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() !=
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            return false;
        // The presenter may already have been replaced or destroyed with its device. While p is
        // held it survives being taken out of the device's list, so its thread is not stopped
        // under presentersMutex.
        if (auto p = m_presenter.lock()) {
            // Release blocks until the presenter's thread has let go of the surface. It has to
            // finish before this filter returns, since the platform surface is destroyed after
            // that.
            p->Release();
            m_forget(p.get());
        }
        // Deleting the object directly would destroy it inside its own event filter. A window that
        // gets a new surface gets a new watch along with its new presenter.
        deleteLater();
        return false;
    }

private:
    // Weak, so that a long-lived window does not keep a presenter, and with it a thread and a
    // context, alive after the device is gone.
    std::weak_ptr<WindowPresenter> m_presenter;
    std::function<void(WindowPresenter*)> m_forget;
};

// What the device's objects share: the context thread and the GL objects of
// the drawing pipeline. Resources hold it, so it outlives the device object
// until the last texture or surface is released.
struct DeviceCore : std::enable_shared_from_this<DeviceCore> {
    // Declared first and so destroyed last: the members below, and the destructor body, may still
    // hand it work.
    GlContextThread ctx;
    std::mutex mutex;  // serialises device operations; none of them calls another under it
    // Made by BuildPipeline and deleted in the destructor. Zero means not made, and the destructor
    // skips those.
    GLuint program = 0, vao = 0, vbo = 0;
    // A location of -1 is one GL ignores in glUniform calls, so a uniform the linker dropped does
    // no harm.
    GLint uTarget = -1, uHasTex = -1, uColorOp = -1, uAlphaOp = -1, uTex = -1;
    // Changes what GetDeviceCaps reports and nothing else here; CreateTexture does not consult it.
    bool forcePow2 = false;
    // Declared after ctx: their threads stop first.
    std::mutex presentersMutex;
    std::vector<std::shared_ptr<WindowPresenter>> presenters;

    // The window's presenter, made at its first present; null when the
    // window has no surface or no context could be made current on it.
    std::shared_ptr<WindowPresenter> PresenterOf(QWindow* window) {
        // Locals are destroyed in reverse order, so because stale is declared before the guard,
        // the mutex is already free when the old presenter's thread is stopped. The early returns
        // below keep that order too.
        std::shared_ptr<WindowPresenter> stale;  // stopped outside the lock
        std::lock_guard lock(presentersMutex);
        for (auto it = presenters.begin(); it != presenters.end(); ++it) {
            if ((*it)->Window() != window) continue;
            // The same window with another handle had its platform window made again, and the old
            // context is tied to the surface that went. Such an entry is removed and replaced
            // below.
            if ((*it)->Handle() == window->handle()) return *it;
            stale = std::move(*it);
            presenters.erase(it);
            // Erasing invalidates the iterator, so the loop must end here. A window has at most
            // one entry, as a new one is added after the old one was taken out.
            break;
        }
        if (!window->handle()) return nullptr;
        auto p = std::make_shared<WindowPresenter>(window);
        // The device's context is passed as the one to share with, which is what makes the back
        // buffer's texture name valid in the window's context. A presenter that fails to start is
        // not stored, so the next present tries again.
        if (!p->Start(ctx.Context())) return nullptr;
        presenters.push_back(p);
        // The watch gets weak references to both presenter and core. Strong ones would tie the
        // life of the device's threads to that of the window.
        std::weak_ptr<WindowPresenter> weakPresenter = p;
        std::weak_ptr<DeviceCore> weakCore = weak_from_this();
        auto forget = [weakCore](WindowPresenter* gone) {
            if (auto core = weakCore.lock()) core->Forget(gone);
        };
        // Present may be called from a thread other than the window's. The watch must be created
        // on the window's thread, so in that case its creation is queued there.
        if (QThread::currentThread() == window->thread())
            new SurfaceWatch(window, weakPresenter, forget);
        else
            QMetaObject::invokeMethod(
                window, [window, weakPresenter, forget] { new SurfaceWatch(window, weakPresenter, forget); },
                Qt::QueuedConnection);
        return p;
    }
    // Called from the window's watch when the surface goes. The pointer is compared and not
    // followed, and finding no match is normal: PresenterOf may have replaced the presenter
    // already.
    void Forget(WindowPresenter* gone) {
        std::shared_ptr<WindowPresenter> last;  // stopped outside the lock
        std::lock_guard lock(presentersMutex);
        auto it =
            std::find_if(presenters.begin(), presenters.end(), [&](auto& p) { return p.get() == gone; });
        if (it == presenters.end()) return;
        // Moved out before the erase so that the list's reference is dropped after the guard is
        // released.
        last = std::move(*it);
        presenters.erase(it);
    }

    ~DeviceCore() {
        // Without a running thread there is no context, hence nothing to delete and nobody to run
        // the job.
        if (!ctx.Running()) return;
        // The GL objects belong to the context current on that thread. Run waits, so the names are
        // deleted before the members they are stored in go away.
        ctx.Run([&] {
            if (auto* gl = ctx.Gl()) {
                if (vbo) gl->glDeleteBuffers(1, &vbo);
                if (vao) gl->glDeleteVertexArrays(1, &vao);
                if (program) gl->glDeleteProgram(program);
            }
        });
    }

    // Called once by CreateDevice, after the context thread has started. It makes the program and
    // the vertex layout and sets the GL state that stays fixed afterwards. An early return from
    // the job leaves ok false, and names made up to then are left to the destructor.
    bool BuildPipeline() {
        bool ok = false;
        ctx.Run([&] {
            auto* gl = ctx.Gl();
            if (!gl) return;
            // Gives the shader's name, or 0 when it does not compile, a value GL does not use for
            // a real shader.
            auto compile = [&](GLenum kind, const char* src) {
                GLuint s = gl->glCreateShader(kind);
                gl->glShaderSource(s, 1, &src, nullptr);
                gl->glCompileShader(s);
                GLint status = 0;
                gl->glGetShaderiv(s, GL_COMPILE_STATUS, &status);
                if (!status) {
                    gl->glDeleteShader(s);
                    return GLuint(0);
                }
                return s;
            };
            GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
            GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
            if (!vs || !fs) return;
            program = gl->glCreateProgram();
            gl->glAttachShader(program, vs);
            gl->glAttachShader(program, fs);
            gl->glLinkProgram(program);
            // A shader attached to a program is just marked for deletion and goes when the program
            // does, so both can be given up right after linking.
            gl->glDeleteShader(vs);
            gl->glDeleteShader(fs);
            GLint linked = 0;
            gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (!linked) return;
            // Locations are fixed once the program is linked, so they are looked up here a single
            // time and not for each draw.
            uTarget = gl->glGetUniformLocation(program, "uTarget");
            uHasTex = gl->glGetUniformLocation(program, "uHasTex");
            uColorOp = gl->glGetUniformLocation(program, "uColorOp");
            uAlphaOp = gl->glGetUniformLocation(program, "uAlphaOp");
            uTex = gl->glGetUniformLocation(program, "uTex");

            gl->glGenVertexArrays(1, &vao);
            gl->glGenBuffers(1, &vbo);
            // The vertex array object records the attribute pointers together with the buffer
            // bound when they are set. This is why vbo is bound first, and why Draw needs just to
            // bind vao and refill vbo.
            gl->glBindVertexArray(vao);
            gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
            const GLsizei stride = VertexFormat::kStride;
            gl->glEnableVertexAttribArray(0);
            // One vertex is four floats of position in bytes 0 to 15, the colour in bytes 16 to 19
            // and two floats of texture coordinates in bytes 20 to 27. These offsets must agree
            // with VertexFormat.
            gl->glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            // The diffuse word 0xAARRGGBB lies in memory as B, G, R, A.
            gl->glEnableVertexAttribArray(1);
            // GL_BGRA in place of a component count makes GL swap red and blue on reading. GL
            // accepts it with normalised bytes, which also turns 255 into 1.0.
            gl->glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                      reinterpret_cast<void*>(16));
            gl->glEnableVertexAttribArray(2);
            gl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
            // Depth is not tested, but GL would still clip vertices whose depth lies outside the
            // range. Clamping keeps a primitive with, say, z = 5 on screen.
            gl->glEnable(GL_DEPTH_CLAMP);
            gl->glDisable(GL_DEPTH_TEST);
            // Rows are whole four-byte pixels, so an alignment of 4 adds no padding, and picture
            // memory can be passed to and from GL as one tight block.
            gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            ok = gl->glGetError() == GL_NO_ERROR;
        });
        return ok;
    }
};

// A texture attached to a framebuffer object: back buffers and render-target
// textures.
struct GlTarget {
    // Keeps the context thread alive until this target's GL names have been handed back to it.
    std::shared_ptr<DeviceCore> core;
    GLuint texture = 0, fbo = 0;
    uint32_t width = 0, height = 0;
    Format format = Format::X8R8G8B8;

    ~GlTarget() {
        // A presenter's thread may still be copying from the texture through a bare pointer to
        // this object, so the count must reach zero before anything is given up.
        WaitForReads();
        // The last reference can be dropped on a thread without a context, so the names are queued
        // and not deleted here. If Create failed early a name may be 0, which GL ignores on
        // deletion.
        core->ctx.DeferDeleteFramebuffer(fbo);
        core->ctx.DeferDeleteTexture(texture);
    }
    // Copies into windows still reading the texture on their threads:
    // drawing into it, or deleting it, waits for them.
    void BeginRead() {
        // A count and not a flag, because the same back buffer can be presented to several windows
        // whose copies overlap.
        std::lock_guard lock(m_readMutex);
        ++m_reads;
    }
    // The last touch of the target by the reader.
    void EndRead() {
        std::lock_guard lock(m_readMutex);
        --m_reads;
        // Notified with the mutex held on purpose. If it were released first, a waiting ~GlTarget
        // could see zero and destroy the condition variable before this call reached it.
        m_readsDone.notify_all();
    }
    // Must be called before drawing into the texture. Waiting on the device's context thread does
    // not deadlock, because the copy runs on the window's thread and needs no job done here.
    void WaitForReads() {
        std::unique_lock lock(m_readMutex);
        m_readsDone.wait(lock, [&] { return m_reads == 0; });
    }
    // Context thread.
    bool Create() {
        // Width, height, format and core must have been set by the caller. On failure the names
        // stay in the members, and the destructor hands them back.
        auto* gl = core->ctx.Gl();
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // Unsized, so the driver may keep the BGRA order of the data: Mesa's
        // software rasteriser then copies the target into a window (BGRA too)
        // on its linear path, about a sixth of the cost of a sampled draw.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps. With one level and that filter the
        // texture would count as incomplete and sample as black.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The fourth byte of this format carries no alpha, so sampling is made to return 1
        // whatever is stored there.
        if (format == Format::X8R8G8B8) gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        gl->glGenFramebuffers(1, &fbo);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        bool ok = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            // Both settings limit glClear and may be left over from an earlier job, so they are
            // reset to be sure the new texture is cleared whole.
            gl->glDisable(GL_SCISSOR_TEST);
            gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The unused byte starts at full value for X8R8G8B8; Draw masks alpha writes for that
            // format, so it stays so. A format with alpha starts fully transparent.
            gl->glClearColor(0, 0, 0, format == Format::X8R8G8B8 ? 1.0f : 0.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        return ok && gl->glGetError() == GL_NO_ERROR;
    }

private:
    std::mutex m_readMutex;
    std::condition_variable m_readsDone;
    int m_reads = 0;
};

HRESULT WindowPresenter::Present(GlTarget* target, const RECT& s, const RECT& d, int wh, GLsync fence) {
    {
        // Waits until the window's previous copy has been made. This keeps a fast caller from
        // piling up presents, at the price of holding the device thread for that long.
        std::unique_lock lock(m_queueMutex);
        m_queueCv.wait(lock, [&] { return !m_queued; });
        m_queued = true;
    }
    // Counted before the job is posted. Otherwise the device could start drawing into the texture
    // after this returns and before the copy has registered itself.
    target->BeginRead();
    m_ctx.Post(&WindowPresenter::Copy, new SJob{this, target, s, d, wh, fence});
    // The exchange clears the mark, so a failure is reported once. The copy just posted may not
    // have run yet, which is why its own failure usually surfaces at a later present.
    return m_failed.exchange(false) ? E_FAIL : S_OK;
}

void WindowPresenter::Copy(void* p) {
    // Takes over the job allocated in Present, so it is freed on each way out of this function.
    const std::unique_ptr<SJob> job(static_cast<SJob*>(p));
    WindowPresenter& self = *job->self;
    GlContextThread& ctx = self.m_ctx;
    // The window may have been hidden or have lost its surface since the present was queued. The
    // copy is then skipped, but the bookkeeping below must still run or the device thread would
    // wait forever.
    const bool show = ctx.Current() && self.m_window->isExposed();
    if (show) {
        auto* gl = ctx.Gl();
        // The timeout is in nanoseconds, so this is five seconds; the cast makes the product
        // 64-bit, since five thousand million does not fit an int. The device thread flushed after
        // making the fence, so no flush flag is needed. The result is not examined, and after a
        // timeout the copy goes ahead.
        gl->glClientWaitSync(job->fence, 0, GLuint64(5) * 1000 * 1000 * 1000);
        // Made here because a framebuffer object is usable in the context that created it and not
        // in those sharing with it.
        if (!self.m_fbo) gl->glGenFramebuffers(1, &self.m_fbo);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, self.m_fbo);
        // Attached again each time: the new contents are seen after a bind.
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   job->target->texture, 0);
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ctx.Context()->defaultFramebufferObject());
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const RECT& s = job->s;
        const RECT& d = job->d;
        // The destination's y is counted from the bottom, so its edges are given in reverse, which
        // turns the picture over. With wh = 600 and d from row 100 to row 300, the source's top
        // row goes to y = 500 and its bottom to y = 300. Differing sizes are scaled with nearest
        // sampling.
        gl->glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, job->wh - d.top, d.right,
                              job->wh - d.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Detached so that this framebuffer does not hold on to the texture's storage after the
        // device has deleted the texture.
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        if (gl->glGetError() != GL_NO_ERROR) self.m_failed = true;
        // The read may be declared over once the GPU has really finished with the texture;
        // otherwise the device could draw into it while the blit is still pending.
        gl->glFinish();
    }
    // Sync objects belong to the share group: either context deletes it.
    if (ctx.Current())
        ctx.Gl()->glDeleteSync(job->fence);
    else
        job->target->core->ctx.DeferDeleteSync(job->fence);
    // From here on the target may be destroyed by another thread. This is why the fence, which may
    // be handed back through the target's core, is dealt with above.
    job->target->EndRead();
    {
        // Lets the next Present through. Its job still has to wait for this function to return, as
        // one thread runs them in turn.
        std::lock_guard lock(self.m_queueMutex);
        self.m_queued = false;
        self.m_queueCv.notify_all();
    }
    // Swapping may wait for the display. Doing it after the read and the queue have been released
    // means the device thread does not wait with it.
    if (show) ctx.Context()->swapBuffers(self.m_window);
}

class CTexture;

// A surface is one of: a system-memory picture (read-back destination), a
// render target (back buffer or a render-target texture's level), or the
// level of an ordinary texture (locking it locks the texture).
class CSurface final : public CUnknownImpl<CSurface, IGfxSurface> {
public:
    // The pixels start as zeros. The allocation may throw std::bad_alloc, which
    // CreateOffscreenPlainSurface turns into an error code.
    static ComPtr<CSurface> SysMem(uint32_t w, uint32_t h, Format f, Pool pool) {
        auto s = ComPtr<CSurface>::Adopt(new CSurface);
        s->m_desc = {f, ResourceType::Surface, 0, pool, w, h};
        s->m_pixels.assign(size_t(w) * h * 4, 0);
        return s;
    }
    // The owner is empty for a back buffer and set for a render-target texture's level. The
    // description is filled from t before t is moved into the surface; the other way round would
    // read through an empty pointer.
    static ComPtr<CSurface> Target(std::shared_ptr<GlTarget> t, uint32_t usage, ComPtr<CTexture> owner) {
        auto s = ComPtr<CSurface>::Adopt(new CSurface);
        s->m_desc = {t->format, ResourceType::Surface, usage | Usage::RenderTarget, Pool::Default, t->width,
                     t->height};
        s->m_target = std::move(t);
        s->m_texture = std::move(owner);
        return s;
    }
    // Owns no pixels itself. Holding the texture keeps it alive for as long as the surface is,
    // even after the caller has released the texture.
    static ComPtr<CSurface> TextureLevel(ComPtr<CTexture> owner, const SurfaceDesc& d) {
        auto s = ComPtr<CSurface>::Adopt(new CSurface);
        s->m_desc = d;
        s->m_desc.type = ResourceType::Surface;
        s->m_texture = std::move(owner);
        return s;
    }

    HRESULT GetDesc(SurfaceDesc* desc) override {
        if (!desc) return E_INVALIDCALL;
        *desc = m_desc;
        return S_OK;
    }
    HRESULT LockRect(LockedRect* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect() override;

    GlTarget* Target() const { return m_target.get(); }
    // The kind follows from the two pointers: neither set is system memory, m_target alone is a
    // back buffer, m_texture alone is an ordinary texture's level, and both together are the level
    // of a render-target texture.
    bool IsSysMem() const { return !m_target && !m_texture; }
    uint8_t* Pixels() { return m_pixels.data(); }
    bool IsLocked() const { return m_locked.load(); }
    const SurfaceDesc& Desc() const { return m_desc; }

private:
    CSurface() = default;
    SurfaceDesc m_desc;
    std::vector<uint8_t> m_pixels;
    // Used by system-memory surfaces. A texture's level relies on the texture's own mark, so locks
    // through the surface and through the texture exclude one another.
    std::atomic<bool> m_locked{false};
    std::shared_ptr<GlTarget> m_target;
    ComPtr<CTexture> m_texture;
};

// Locks a rectangle of a top-down 32-bit picture.
static HRESULT LockPicture(uint8_t* base, uint32_t w, uint32_t h, const RECT* rect, LockedRect* locked) {
    if (!locked) return E_INVALIDCALL;
    int32_t x = 0, y = 0;
    if (rect) {
        // A rectangle has to lie wholly inside the picture and cover at least one pixel; nothing
        // is clipped here. Passing no rectangle locks the whole picture.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(w) || rect->bottom > int32_t(h) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return E_INVALIDCALL;
        x = rect->left;
        y = rect->top;
    }
    // The pitch is that of the full picture even for a partial lock. For a picture 100 wide and a
    // rectangle starting at (10, 2), the pitch is 400 and bits points 2 * 400 + 10 * 4 = 840 bytes
    // in.
    locked->pitch = int32_t(w * 4);
    locked->bits = base + size_t(y) * w * 4 + size_t(x) * 4;
    return S_OK;
}

class CTexture final : public CUnknownImpl<CTexture, IGfxTexture> {
public:
    CTexture(std::shared_ptr<DeviceCore> core, const SurfaceDesc& desc)
        : m_core(std::move(core)), m_desc(desc) {
        // A render-target texture lives entirely in GL and cannot be locked, so it gets no memory
        // copy. Others start as zeros, and the allocation may throw, which CreateTexture catches.
        if (!(desc.usage & Usage::RenderTarget)) m_staging.assign(size_t(desc.width) * desc.height * 4, 0);
    }
    // The name is 0 if the texture was never drawn with or is a render target; in the latter case
    // GlTarget owns the real name.
    ~CTexture() override { m_core->ctx.DeferDeleteTexture(m_name); }

    // Context thread.
    bool CreateTarget() {
        // m_target is set after success, so a failed attempt leaves none behind. The half-made
        // target's destructor then queues whatever names it had.
        auto t = std::make_shared<GlTarget>();
        t->core = m_core;
        t->width = m_desc.width;
        t->height = m_desc.height;
        t->format = m_desc.format;
        if (!t->Create()) return false;
        m_target = std::move(t);
        return true;
    }

    // CreateTexture ignores the number of levels asked for, so one is the true answer for each
    // texture.
    uint32_t GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) override {
        if (level != 0 || !desc) return E_INVALIDCALL;
        *desc = m_desc;
        desc->type = ResourceType::Surface;
        return S_OK;
    }
    HRESULT LockRect(uint32_t level, LockedRect* locked, const RECT* rect, uint32_t) override {
        if (level != 0 || m_target) return E_INVALIDCALL;
        std::lock_guard lock(m_mutex);
        // One lock at a time, even for rectangles that do not overlap. The mutex is held just for
        // this call; while the caller writes to the pixels it is m_locked that keeps Bind from
        // reading them.
        if (m_locked) return E_INVALIDCALL;
        HRESULT hr = LockPicture(m_staging.data(), m_desc.width, m_desc.height, rect, locked);
        if (LT_SUCCEEDED(hr)) m_locked = true;
        return hr;
    }
    HRESULT UnlockRect(uint32_t level) override {
        if (level != 0) return E_INVALIDCALL;
        std::lock_guard lock(m_mutex);
        if (!m_locked) return E_INVALIDCALL;
        m_locked = false;
        // The whole picture is marked, whatever rectangle was locked, and a lock taken merely to
        // read counts as well. The next Bind uploads all of it once, however many locks came
        // before.
        m_dirty = true;
        return S_OK;
    }
    HRESULT GetSurfaceLevel(uint32_t level, IGfxSurface** surface) override {
        if (level != 0 || !surface) return E_INVALIDCALL;
        // A new surface object is made per call, so two calls return different pointers to the
        // same pixels. Detach passes its reference on to the caller.
        ComPtr<CSurface> s = m_target ? CSurface::Target(m_target, m_desc.usage, ComPtr<CTexture>(this))
                                      : CSurface::TextureLevel(ComPtr<CTexture>(this), m_desc);
        *surface = s.Detach();
        return S_OK;
    }

    // Context thread: the GL texture to sample, with pending pixels uploaded.
    // A texture locked right now keeps its previous content for this draw.
    GLuint Bind() {
        auto* gl = m_core->ctx.Gl();
        if (m_target) return m_target->texture;
        // Trying instead of waiting keeps the draw from stalling on a thread that is inside
        // LockRect or UnlockRect. If the mutex is not obtained, the pending pixels wait for a
        // later draw.
        std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!m_name) {
            gl->glGenTextures(1, &m_name);
            gl->glBindTexture(GL_TEXTURE_2D, m_name);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            if (m_desc.format == Format::X8R8G8B8)
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            // The GL storage is created at first use either way. If the staging pixels cannot be
            // read now, null is passed, which allocates the storage without giving it defined
            // contents.
            const bool fresh = lock.owns_lock() && !m_locked;
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(m_desc.width), GLsizei(m_desc.height), 0,
                             GL_BGRA, GL_UNSIGNED_BYTE, fresh ? m_staging.data() : nullptr);
            if (fresh)
                m_dirty = false;
            else
                m_dirty = true;
            return m_name;
        }
        // The order matters: m_locked and m_dirty may be looked at just when the mutex was
        // obtained, and the short circuit ensures it.
        if (lock.owns_lock() && !m_locked && m_dirty) {
            gl->glBindTexture(GL_TEXTURE_2D, m_name);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(m_desc.width), GLsizei(m_desc.height),
                                GL_BGRA, GL_UNSIGNED_BYTE, m_staging.data());
            m_dirty = false;
        }
        return m_name;
    }
    GlTarget* Target() const { return m_target.get(); }

private:
    std::shared_ptr<DeviceCore> m_core;
    SurfaceDesc m_desc;
    std::mutex m_mutex;  // staging buffer, lock and dirty marks
    std::vector<uint8_t> m_staging;
    bool m_locked = false;
    bool m_dirty = true;
    GLuint m_name = 0;
    std::shared_ptr<GlTarget> m_target;
};

HRESULT CSurface::LockRect(LockedRect* locked, const RECT* rect, uint32_t flags) {
    // The first branch takes an ordinary texture's level, and the next line refuses render
    // targets, whose pixels are read through GetRenderTargetData instead. What remains is system
    // memory.
    if (m_texture && !m_target) return m_texture->LockRect(0, locked, rect, flags);
    if (!IsSysMem()) return E_INVALIDCALL;
    bool expected = false;
    // Test and set in one step, so of two threads locking at once exactly one succeeds. A bad
    // rectangle gives the mark back below.
    if (!m_locked.compare_exchange_strong(expected, true)) return E_INVALIDCALL;
    HRESULT hr = LockPicture(m_pixels.data(), m_desc.width, m_desc.height, rect, locked);
    if (LT_FAILED(hr)) m_locked = false;
    return hr;
}

HRESULT CSurface::UnlockRect() {
    // Has to go the same way as LockRect. For a texture this marks the pixels for upload; for
    // system memory there is nothing to do beyond clearing the mark.
    if (m_texture && !m_target) return m_texture->UnlockRect(0);
    if (!IsSysMem()) return E_INVALIDCALL;
    bool expected = true;
    return m_locked.compare_exchange_strong(expected, false) ? S_OK : E_INVALIDCALL;
}

// The vertices stay in ordinary memory and no GL buffer belongs to this object. Draw copies the
// range it needs into the device's shared buffer, so creating and locking need neither the context
// thread nor the device mutex.
class CVertexBuffer final : public CUnknownImpl<CVertexBuffer, IGfxVertexBuffer> {
public:
    explicit CVertexBuffer(const VertexBufferDesc& d) : m_desc(d), m_data(d.size) {}
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override {
        if (!data) return E_INVALIDCALL;
        // Zero for both means the whole buffer, following Direct3D.
        if (offset == 0 && size == 0) size = m_desc.size;
        // Added in 64 bits because the sum could wrap: offset 0xFFFFFFF0 plus size 0x20 is 0x10 in
        // 32 bits and would pass the test.
        if (uint64_t(offset) + size > m_desc.size) return E_INVALIDCALL;
        bool expected = false;
        if (!m_locked.compare_exchange_strong(expected, true)) return E_INVALIDCALL;
        *data = m_data.data() + offset;
        return S_OK;
    }
    HRESULT Unlock() override {
        bool expected = true;
        return m_locked.compare_exchange_strong(expected, false) ? S_OK : E_INVALIDCALL;
    }
    HRESULT GetDesc(VertexBufferDesc* desc) override {
        if (!desc) return E_INVALIDCALL;
        *desc = m_desc;
        return S_OK;
    }
    const uint8_t* Data() const { return m_data.data(); }
    uint32_t Size() const { return m_desc.size; }

private:
    VertexBufferDesc m_desc;
    std::vector<uint8_t> m_data;
    std::atomic<bool> m_locked{false};
};

class CSwapChain final : public CUnknownImpl<CSwapChain, IGfxSwapChain> {
public:
    CSwapChain(std::shared_ptr<DeviceCore> core, const PresentParams& p, ComPtr<CSurface> backBuffer)
        : m_core(std::move(core)), m_params(p), m_backBuffer(std::move(backBuffer)) {}

    HRESULT Present(const RECT* src, const RECT* dst, QWindow* overrideWindow, uint32_t) override {
        QWindow* window = overrideWindow ? overrideWindow : m_params.deviceWindow;
        // A chain without a window can still be drawn to and read back, so presenting it counts as
        // success.
        if (!window) return S_OK;
        // Qt can make an OpenGL context current just on a surface created for OpenGL, so other
        // windows are refused before a thread is started for them.
        if (window->surfaceType() != QSurface::OpenGLSurface) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        // A hidden window has nothing to show; the present is dropped and reported as success, and
        // no presenter is made for it yet.
        if (!window->isExposed()) return S_OK;
        std::shared_ptr<WindowPresenter> presenter = m_core->PresenterOf(window);
        if (!presenter) return E_FAIL;
        GlTarget* t = m_backBuffer->Target();
        const qreal dpr = window->devicePixelRatio();
        // Qt gives logical sizes while the framebuffer is in device pixels: a width of 800 at a
        // ratio of 1.5 becomes 1200. A dst rectangle from the caller is taken as device pixels
        // already.
        const int ww = int(window->width() * dpr), wh = int(window->height() * dpr);
        const RECT s = src ? *src : RECT{0, 0, int32_t(t->width), int32_t(t->height)};
        const RECT d = dst ? *dst : RECT{0, 0, ww, wh};
        HRESULT hr = E_FAIL;
        m_core->ctx.Run([&] {
            auto* gl = m_core->ctx.Gl();
            // The fence marks the end of the drawing issued so far in the device's context. The
            // flush has to follow it, since the window's context could otherwise wait on a fence
            // not yet sent to the GPU.
            GLsync fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            gl->glFlush();
            // Posted from the device's thread. If no fence could be made, hr keeps the E_FAIL it
            // started with and no read is counted.
            if (fence) hr = presenter->Present(t, s, d, wh, fence);
        });
        return hr;
    }
    HRESULT GetBackBuffer(uint32_t index, IGfxSurface** surface) override {
        // One back buffer exists whatever count was asked for, so just index 0 is valid.
        if (index != 0 || !surface) return E_INVALIDCALL;
        return HandOut(m_backBuffer, surface);
    }
    HRESULT GetPresentParameters(PresentParams* params) override {
        if (!params) return E_INVALIDCALL;
        *params = m_params;
        return S_OK;
    }
    CSurface* BackBuffer() const { return m_backBuffer.Get(); }

private:
    std::shared_ptr<DeviceCore> m_core;
    PresentParams m_params;
    ComPtr<CSurface> m_backBuffer;
};

namespace {
// Window size in device pixels, or the screen's when there is no window.
void DefaultSize(QWindow* window, uint32_t& w, uint32_t& h) {
    QSize size;
    qreal dpr = 1.0;
    if (window) {
        size = window->size();
        dpr = window->devicePixelRatio();
    }
    // Also true when there is no window, as a default QSize is empty. The ratio is replaced
    // together with the size, because it must be that of the screen measured.
    if (size.isEmpty()) {
        QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            size = screen->geometry().size();
            dpr = screen->devicePixelRatio();
        }
    }
    // A dimension the caller has set is kept, and the two are filled independently. A 1280 by 720
    // window at 1.5 gives 1920 by 1080. Without a screen the size is -1 and comes out as 1, so a
    // target can still be made.
    if (!w) w = uint32_t(std::max(1, int(size.width() * dpr)));
    if (!h) h = uint32_t(std::max(1, int(size.height() * dpr)));
}
}  // namespace

class CDevice final : public CUnknownImpl<CDevice, IGfxDevice> {
public:
    explicit CDevice(std::shared_ptr<DeviceCore> core) : m_core(std::move(core)) {}
    ~CDevice() override = default;

    // Must succeed before the device is handed out. It gives m_swapChain and m_renderTarget their
    // first values, and SetRenderTarget refuses null, so the other methods use both without
    // testing them.
    HRESULT CreateImplicitSwapChain(PresentParams* params) {
        ComPtr<IGfxSwapChain> chain;
        HRESULT hr = CreateAdditionalSwapChain(params, chain.Put());
        if (LT_FAILED(hr)) return hr;
        // The cast down holds because CreateAdditionalSwapChain makes nothing but CSwapChain
        // objects.
        m_swapChain = ComPtr<CSwapChain>(static_cast<CSwapChain*>(chain.Get()));
        m_renderTarget = ComPtr<CSurface>(m_swapChain->BackBuffer());
        return S_OK;
    }

    HRESULT TestCooperativeLevel() override { return S_OK; }
    HRESULT GetDeviceCaps(DeviceCaps* caps) override {
        if (!caps) return E_INVALIDCALL;
        caps->maxTextureWidth = caps->maxTextureHeight = uint32_t(m_core->ctx.MaxTextureSize());
        caps->textureCaps = m_core->forcePow2 ? TextureCaps::Pow2 : 0;
        return S_OK;
    }

    HRESULT CreateAdditionalSwapChain(PresentParams* params, IGfxSwapChain** swapChain) override {
        if (!params || !swapChain) return E_INVALIDCALL;
        // Values left open are filled in within the caller's own structure, so after the call it
        // tells what was really made.
        if (params->backBufferFormat == Format::Unknown) params->backBufferFormat = Format::X8R8G8B8;
        if (!IsPixelFormat(params->backBufferFormat) || params->backBufferCount > 3) return E_INVALIDCALL;
        // Up to three back buffers may be asked for and the number is kept in the parameters, but
        // one target serves them all.
        if (params->backBufferCount == 0) params->backBufferCount = 1;
        DefaultSize(params->deviceWindow, params->backBufferWidth, params->backBufferHeight);
        // Tested after the defaults are in place, because a size taken from the window or screen
        // has to fit as well.
        const uint32_t maxSize = uint32_t(m_core->ctx.MaxTextureSize());
        if (params->backBufferWidth > maxSize || params->backBufferHeight > maxSize) return E_INVALIDCALL;
        auto target = std::make_shared<GlTarget>();
        target->core = m_core;
        target->width = params->backBufferWidth;
        target->height = params->backBufferHeight;
        target->format = params->backBufferFormat;
        bool ok = false;
        std::lock_guard lock(m_core->mutex);
        // The target is created on the context thread while the caller waits, so capturing locals
        // by reference is fine.
        m_core->ctx.Run([&] { ok = target->Create(); });
        if (!ok) return E_OUTOFMEMORY;
        auto chain =
            ComPtr<CSwapChain>::Adopt(new CSwapChain(m_core, *params, CSurface::Target(target, 0, {})));
        *swapChain = chain.Detach();
        return S_OK;
    }
    HRESULT GetSwapChain(uint32_t index, IGfxSwapChain** swapChain) override {
        if (index != 0 || !swapChain) return E_INVALIDCALL;
        return HandOut(m_swapChain, swapChain);
    }
    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, IGfxSurface** surface) override {
        if (swapChain != 0) return E_INVALIDCALL;
        return m_swapChain->GetBackBuffer(index, surface);
    }
    HRESULT Present(const RECT* src, const RECT* dst, QWindow* overrideWindow, uint32_t flags) override {
        return m_swapChain->Present(src, dst, overrideWindow, flags);
    }

    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t, uint32_t usage, Format format, Pool pool,
                          IGfxTexture** texture) override {
        if (!texture) return E_INVALIDCALL;
        *texture = nullptr;
        const uint32_t maxSize = uint32_t(m_core->ctx.MaxTextureSize());
        if (!IsPixelFormat(format) || width == 0 || height == 0 || width > maxSize || height > maxSize)
            return E_INVALIDCALL;
        // Such a texture exists solely as a GL object without a memory copy, which only the
        // default pool describes.
        if ((usage & Usage::RenderTarget) && pool != Pool::Default) return E_INVALIDCALL;
        SurfaceDesc desc{format, ResourceType::Texture, usage, pool, width, height};
        ComPtr<CTexture> t;
        try {
            t = ComPtr<CTexture>::Adopt(new CTexture(m_core, desc));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (usage & Usage::RenderTarget) {
            bool ok = false;
            // A render target gets its GL objects here, so failure can be reported at once. An
            // ordinary texture gets its own in Bind, at the first draw that uses it.
            std::lock_guard lock(m_core->mutex);
            m_core->ctx.Run([&] { ok = t->CreateTarget(); });
            if (!ok) return E_OUTOFMEMORY;
        }
        *texture = t.Detach();
        return S_OK;
    }
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                               IGfxVertexBuffer** buffer) override {
        if (!buffer) return E_INVALIDCALL;
        *buffer = nullptr;
        // The upper limit is 64 * 1024 * 1024 = 67108864 bytes, and a buffer of exactly that size
        // is accepted.
        if (length == 0 || length > (64u << 20)) return E_INVALIDCALL;
        *buffer = new CVertexBuffer({length, usage, fvf, pool});
        return S_OK;
    }
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                        IGfxSurface** surface) override {
        if (!surface) return E_INVALIDCALL;
        *surface = nullptr;
        // The limit is a fixed number and not the context's maximum, because this picture stays in
        // memory and is not given to GL as a texture. At the limit it takes 16384 * 16384 * 4
        // bytes, or 1 GiB, hence the catch below.
        if (!IsPixelFormat(format) || width == 0 || height == 0 || width > 16384 || height > 16384)
            return E_INVALIDCALL;
        try {
            *surface = CSurface::SysMem(width, height, format, pool).Detach();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT SetRenderTarget(uint32_t index, IGfxSurface* surface) override {
        auto* s = static_cast<CSurface*>(surface);
        // Target() is empty for system memory and for ordinary texture levels, so those are
        // refused along with null.
        if (index != 0 || !s || !s->Target()) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        // Dropping the previous target may destroy it here, which waits for windows still copying
        // from it. Their threads do not take this mutex, so they can finish.
        m_renderTarget = ComPtr<CSurface>(s);
        return S_OK;
    }
    HRESULT GetRenderTarget(uint32_t index, IGfxSurface** surface) override {
        if (index != 0 || !surface) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        return HandOut(m_renderTarget, surface);
    }
    HRESULT UpdateSurface(IGfxSurface* source, const RECT* srcRect, IGfxSurface* destination,
                          const POINT* dstPoint) override {
        auto* src = static_cast<CSurface*>(source);
        auto* dst = static_cast<CSurface*>(destination);
        // Copies one way: from a system-memory surface into the level of an ordinary texture.
        if (!src || !dst || !src->IsSysMem() || dst->IsSysMem() || dst->Target()) return E_INVALIDCALL;
        const SurfaceDesc& sd = src->Desc();
        const SurfaceDesc& dd = dst->Desc();
        if (sd.format != dd.format) return E_INVALIDCALL;
        RECT from{0, 0, int32_t(sd.width), int32_t(sd.height)};
        if (srcRect) from = *srcRect;
        // Worked out in 64 bits so that extreme rectangles from the caller cannot overflow before
        // they are tested.
        const int64_t w = int64_t(from.right) - from.left, h = int64_t(from.bottom) - from.top;
        const int64_t dx = dstPoint ? dstPoint->x : 0, dy = dstPoint ? dstPoint->y : 0;
        // Nothing is clipped: both rectangles must fit whole. A piece 64 wide placed at x = 100 in
        // a texture 128 wide needs 164 columns and is refused.
        if (from.left < 0 || from.top < 0 || w <= 0 || h <= 0 || from.right > int32_t(sd.width) ||
            from.bottom > int32_t(sd.height) || dx < 0 || dy < 0 || dx + w > dd.width || dy + h > dd.height)
            return E_INVALIDCALL;
        if (src->IsLocked()) return E_INVALIDCALL;
        const RECT to{int32_t(dx), int32_t(dy), int32_t(dx + w), int32_t(dy + h)};
        LockedRect out;
        // Going through the lock gives the address of the destination's first pixel, refuses a
        // texture that is locked already, and makes UnlockRect mark it for upload.
        HRESULT hr = dst->LockRect(&out, &to, 0);
        if (LT_FAILED(hr)) return hr;
        const uint8_t* in = src->Pixels() + (size_t(from.top) * sd.width + size_t(from.left)) * 4;
        // Copied row by row because the pitches differ: a source 256 wide advances 1024 bytes per
        // row, a destination 64 wide 256 bytes.
        for (int64_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(out.bits) + y * out.pitch, in + y * sd.width * 4,
                        size_t(w) * 4);
        return dst->UnlockRect();
    }
    HRESULT GetRenderTargetData(IGfxSurface* renderTarget, IGfxSurface* destination) override {
        auto* src = static_cast<CSurface*>(renderTarget);
        auto* dst = static_cast<CSurface*>(destination);
        if (!src || !dst || !src->Target() || !dst->IsSysMem() || dst->IsLocked()) return E_INVALIDCALL;
        GlTarget* t = src->Target();
        // The picture is read whole and unscaled, so the destination must have room for exactly
        // that many rows and columns.
        if (dst->Desc().width != t->width || dst->Desc().height != t->height) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        bool ok = false;
        m_core->ctx.Run([&] {
            auto* gl = m_core->ctx.Gl();
            gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
            // Waits until the drawing issued before it is done, then fills the pixels in tight
            // rows. Windows still copying from the texture need not be waited for, since both
            // sides just read.
            gl->glReadPixels(0, 0, GLsizei(t->width), GLsizei(t->height), GL_BGRA, GL_UNSIGNED_BYTE,
                             dst->Pixels());
            ok = gl->glGetError() == GL_NO_ERROR;
        });
        return ok ? S_OK : E_FAIL;
    }

    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, Color color, float, uint32_t) override {
        // There is no depth or stencil buffer, so a clear of those alone succeeds without doing
        // anything.
        if (!(flags & ClearFlags::Target)) return S_OK;
        std::lock_guard lock(m_core->mutex);
        GlTarget* t = m_renderTarget->Target();
        m_core->ctx.Run([&] {
            auto* gl = m_core->ctx.Gl();
            t->WaitForReads();
            gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->fbo);
            gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The colour is packed as 0xAARRGGBB: 0x80FF4000 gives red 1, green about 0.25, blue 0
            // and alpha about 0.5. Alpha is forced to 1 where the format has none.
            const float a = t->format == Format::X8R8G8B8 ? 1.0f : float(color >> 24) / 255.0f;
            gl->glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                             float(color & 0xFF) / 255.0f, a);
            if (!rects || count == 0) {
                gl->glDisable(GL_SCISSOR_TEST);
                gl->glClear(GL_COLOR_BUFFER_BIT);
                return;
            }
            gl->glEnable(GL_SCISSOR_TEST);
            for (uint32_t i = 0; i < count; ++i) {
                // Clipped to the target, since GL rejects a negative scissor width or height. A
                // rectangle from -10 to 50 clears columns 0 to 49, and one lying wholly outside is
                // skipped.
                const int32_t l = std::max(rects[i].left, 0), tp = std::max(rects[i].top, 0);
                const int32_t r = std::min(rects[i].right, int32_t(t->width));
                const int32_t b = std::min(rects[i].bottom, int32_t(t->height));
                if (r <= l || b <= tp) continue;
                // Top-down storage: the scissor's y is the rectangle's top row.
                gl->glScissor(l, tp, r - l, b - tp);
                gl->glClear(GL_COLOR_BUFFER_BIT);
            }
            gl->glDisable(GL_SCISSOR_TEST);
        });
        return S_OK;
    }
    HRESULT BeginScene() override {
        std::lock_guard lock(m_core->mutex);
        // The mark just enforces pairing: a second BeginScene or a stray EndScene is refused.
        // Clear and the draw calls do not look at it.
        if (m_inScene) return E_INVALIDCALL;
        m_inScene = true;
        return S_OK;
    }
    HRESULT EndScene() override {
        std::lock_guard lock(m_core->mutex);
        if (!m_inScene) return E_INVALIDCALL;
        m_inScene = false;
        return S_OK;
    }

    HRESULT SetRenderState(RenderState state, uint32_t value) override {
        std::lock_guard lock(m_core->mutex);
        // The value is just stored. Draw applies the states to GL each time, so no job is run
        // here, and setting a state repeatedly costs little.
        uint32_t* slot = RenderStateSlot(state);
        if (!slot) return E_INVALIDCALL;
        *slot = state == RenderState::AlphaBlendEnable ? uint32_t(value != 0) : value;
        return S_OK;
    }
    HRESULT GetRenderState(RenderState state, uint32_t* value) override {
        if (!value) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        const uint32_t* slot = RenderStateSlot(state);
        if (!slot) return E_INVALIDCALL;
        *value = *slot;
        return S_OK;
    }
    HRESULT SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) override {
        if (sampler != 0) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        // The values are not checked. In Draw a filter other than linear becomes nearest, and
        // GlAddress turns unknown addressing into repeat.
        switch (state) {
            case SamplerState::AddressU:
                m_addressU = value;
                break;
            case SamplerState::AddressV:
                m_addressV = value;
                break;
            case SamplerState::MagFilter:
                m_magFilter = value;
                break;
            case SamplerState::MinFilter:
                m_minFilter = value;
                break;
            case SamplerState::MipFilter:
                break;  // one level, nothing to choose between
            default:
                return E_INVALIDCALL;
        }
        return S_OK;
    }
    HRESULT SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override {
        if (stage != 0) return E_INVALIDCALL;
        // ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2 are 1..6.
        const uint32_t k = uint32_t(state) - 1;
        if (k >= 6) return E_INVALIDCALL;
        // The first three states go to the colour triple and the rest to the alpha triple. State 5
        // gives k = 4, which is m_alphaOp[1], the first alpha argument.
        std::lock_guard lock(m_core->mutex);
        (k < 3 ? m_colorOp : m_alphaOp)[k % 3] = int(value);
        return S_OK;
    }
    HRESULT SetTexture(uint32_t stage, IGfxTexture* texture) override {
        if (stage != 0) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        m_texture = ComPtr<CTexture>(static_cast<CTexture*>(texture));
        return S_OK;
    }
    HRESULT SetStreamSource(uint32_t stream, IGfxVertexBuffer* buffer, uint32_t offset,
                            uint32_t stride) override {
        if (stream != 0) return E_INVALIDCALL;
        // The vertex layout was fixed in BuildPipeline, so no other stride can be drawn. The
        // stride is not looked at when the stream is being cleared with null.
        if (buffer && stride != VertexFormat::kStride) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        m_stream = ComPtr<CVertexBuffer>(static_cast<CVertexBuffer*>(buffer));
        // Not compared with the buffer's size here; DrawPrimitive tests the full range once the
        // vertex count is known.
        m_streamOffset = offset;
        return S_OK;
    }
    HRESULT SetFVF(uint32_t fvf) override {
        if (fvf != VertexFormat::XyzRhwDiffuseTex1) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        m_fvf = fvf;
        return S_OK;
    }

    HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override {
        std::lock_guard lock(m_core->mutex);
        if (!m_stream || m_fvf != VertexFormat::XyzRhwDiffuseTex1) return E_INVALIDCALL;
        const uint32_t n = VertexCountOf(type, primitiveCount);
        // Drawing zero primitives succeeds and does nothing. A vertex count of zero for a non-zero
        // primitive count means the request could not be turned into vertices.
        if (n == 0) return primitiveCount == 0 ? S_OK : E_INVALIDCALL;
        // In 64 bits, because start and count come from the caller and their products could wrap.
        // Three vertices from start 4 cover the bytes from 4 to 7 strides past the stream offset.
        const uint64_t begin = uint64_t(m_streamOffset) + uint64_t(startVertex) * VertexFormat::kStride;
        const uint64_t end = begin + uint64_t(n) * VertexFormat::kStride;
        if (end > m_stream->Size()) return E_INVALIDCALL;
        return Draw(type, m_stream->Data() + begin, n);
    }
    HRESULT DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override {
        if (!vertices || stride != VertexFormat::kStride) return E_INVALIDCALL;
        std::lock_guard lock(m_core->mutex);
        // The bound stream is dropped, as Direct3D 9 does, so DrawPrimitive fails until
        // SetStreamSource is called again. This happens even when there turns out to be nothing to
        // draw.
        m_stream = nullptr;
        const uint32_t n = VertexCountOf(type, primitiveCount);
        if (n == 0) return primitiveCount == 0 ? S_OK : E_INVALIDCALL;
        return Draw(type, static_cast<const uint8_t*>(vertices), n);
    }

private:
    // Shared by the setter and the getter, so both know the same states; null means a state that
    // is not kept. The pointer leads into the device, so the mutex must be held while it is used.
    uint32_t* RenderStateSlot(RenderState state) {
        switch (state) {
            case RenderState::AlphaBlendEnable:
                return &m_blend;
            case RenderState::SrcBlend:
                return &m_srcBlend;
            case RenderState::DestBlend:
                return &m_destBlend;
            case RenderState::CullMode:
                return &m_cull;
        }
        return nullptr;
    }

    // Called with the device mutex held. It sets the GL state it depends on afresh each time,
    // because Clear, target creation and texture uploads change bindings and masks in the same
    // context. Run returns after the job is done, so the bare pointers and the caller's vertices
    // need to last no longer than this call.
    HRESULT Draw(PrimitiveType type, const uint8_t* vertices, uint32_t count) {
        GlTarget* t = m_renderTarget->Target();
        CTexture* tex = m_texture.Get();
        bool ok = false;
        m_core->ctx.Run([&] {
            auto* gl = m_core->ctx.Gl();
            // A present may still be copying the last picture out of this texture; drawing now
            // could show up in that window.
            t->WaitForReads();
            gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->fbo);
            gl->glViewport(0, 0, GLsizei(t->width), GLsizei(t->height));
            gl->glDisable(GL_SCISSOR_TEST);
            // An X8R8G8B8 target's fourth byte stays as the clear left it.
            gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, t->format == Format::X8R8G8B8 ? GL_FALSE : GL_TRUE);
            if (m_blend) {
                gl->glEnable(GL_BLEND);
                // The same pair of factors applies to colour and alpha.
                gl->glBlendFunc(GlBlend(m_srcBlend), GlBlend(m_destBlend));
            } else {
                gl->glDisable(GL_BLEND);
            }
            if (m_cull == CullNone) {
                gl->glDisable(GL_CULL_FACE);
            } else {
                // Stored top-down, a triangle clockwise on screen is
                // counter-clockwise to GL.
                gl->glEnable(GL_CULL_FACE);
                gl->glFrontFace(GL_CCW);
                gl->glCullFace(m_cull == CullCounterClockwise ? GL_FRONT : GL_BACK);
            }
            // Uniforms are set on the program in use, so this has to come before the glUniform
            // calls.
            gl->glUseProgram(m_core->program);
            gl->glUniform2f(m_core->uTarget, float(t->width), float(t->height));
            gl->glUniform3i(m_core->uColorOp, m_colorOp[0], m_colorOp[1], m_colorOp[2]);
            gl->glUniform3i(m_core->uAlphaOp, m_alphaOp[0], m_alphaOp[1], m_alphaOp[2]);
            gl->glUniform1i(m_core->uTex, 0);
            gl->glActiveTexture(GL_TEXTURE0);
            if (tex && tex->Target() == t) tex = nullptr;  // sampling the target being drawn is undefined
            if (tex) {
                // Bind may upload pixels and change the texture binding on the way, so the name is
                // bound again below before the sampler settings are applied.
                GLuint name = tex->Bind();
                gl->glBindTexture(GL_TEXTURE_2D, name);
                const GLint mag = m_magFilter == FilterLinear ? GL_LINEAR : GL_NEAREST;
                const GLint min = m_minFilter == FilterLinear ? GL_LINEAR : GL_NEAREST;
                // Filter and addressing are part of the GL texture object, while here they belong
                // to the device. They are therefore written to whichever texture is drawn with.
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlAddress(m_addressU));
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlAddress(m_addressV));
                gl->glUniform1i(m_core->uHasTex, 1);
            } else {
                gl->glBindTexture(GL_TEXTURE_2D, 0);
                gl->glUniform1i(m_core->uHasTex, 0);
            }
            gl->glBindVertexArray(m_core->vao);
            gl->glBindBuffer(GL_ARRAY_BUFFER, m_core->vbo);
            // Replaces the buffer's whole store, so the driver can give out new memory and need
            // not wait for an earlier draw still reading the old vertices.
            gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * VertexFormat::kStride, vertices,
                             GL_STREAM_DRAW);
            gl->glDrawArrays(GlPrimitive(type), 0, GLsizei(count));
            ok = gl->glGetError() == GL_NO_ERROR;
        });
        return ok ? S_OK : E_FAIL;
    }

    // Declared first and thus released last, after the objects below.
    std::shared_ptr<DeviceCore> m_core;
    ComPtr<CSwapChain> m_swapChain;
    ComPtr<CSurface> m_renderTarget;
    ComPtr<CTexture> m_texture;
    ComPtr<CVertexBuffer> m_stream;
    uint32_t m_streamOffset = 0;
    uint32_t m_fvf = 0;
    bool m_inScene = false;
    // The states a fresh Direct3D 9 device starts with.
    uint32_t m_blend = 0;
    uint32_t m_srcBlend = BlendOne, m_destBlend = BlendZero, m_cull = CullCounterClockwise;
    uint32_t m_addressU = AddressWrap, m_addressV = AddressWrap;
    uint32_t m_magFilter = FilterPoint, m_minFilter = FilterPoint;
    int m_colorOp[3] = {OpModulate, ArgTexture, ArgCurrent};
    int m_alphaOp[3] = {OpSelectArg1, ArgTexture, ArgCurrent};
};

class CSystem final : public CUnknownImpl<CSystem, IGfxSystem> {
public:
    uint32_t GetAdapterCount() override { return uint32_t(QGuiApplication::screens().size()); }
    // Picks the screen that shows the largest part of the window: with 600 columns on screen 0 and
    // 200 on screen 1 the answer is 0. A tie goes to the lower index, and a window that is null or
    // on no screen gives -1.
    int32_t AdapterOfWindow(QWindow* window) override {
        if (!window) return -1;
        const QRect frame = window->geometry();
        const auto screens = QGuiApplication::screens();
        int best = -1;
        qint64 bestArea = 0;
        for (int i = 0; i < screens.size(); ++i) {
            const QRect r = screens[i]->geometry().intersected(frame);
            const qint64 area = r.isEmpty() ? 0 : qint64(r.width()) * r.height();
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
        return best;
    }
    HRESULT GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override {
        const auto screens = QGuiApplication::screens();
        // The index is that of Qt's screen list at the time of the call, so it can mean another
        // screen after one is plugged in or removed.
        if (!mode || adapter >= uint32_t(screens.size())) return E_INVALIDCALL;
        QScreen* s = screens[int(adapter)];
        const qreal dpr = s->devicePixelRatio();
        mode->width = uint32_t(s->geometry().width() * dpr);
        mode->height = uint32_t(s->geometry().height() * dpr);
        // Rounded to the nearest whole number: 59.94 is reported as 60.
        mode->refreshRate = uint32_t(s->refreshRate() + 0.5);
        mode->format = Format::X8R8G8B8;
        return S_OK;
    }
    HRESULT CheckDeviceType(uint32_t adapter, Format displayFormat, Format backBufferFormat,
                            int32_t) override {
        if (adapter >= GetAdapterCount()) return E_INVALIDCALL;
        // The display format has to be the one GetAdapterDisplayMode reports. A bad adapter is an
        // invalid call, while a format that cannot be had is answered with E_NOTAVAILABLE.
        if (displayFormat != Format::X8R8G8B8 || !IsPixelFormat(backBufferFormat)) return E_NOTAVAILABLE;
        return S_OK;
    }
    HRESULT CheckDeviceFormat(uint32_t adapter, Format adapterFormat, uint32_t, ResourceType type,
                              Format format) override {
        if (adapter >= GetAdapterCount()) return E_INVALIDCALL;
        if (adapterFormat != Format::X8R8G8B8 || !IsPixelFormat(format)) return E_NOTAVAILABLE;
        // Both pixel formats serve for surfaces as well as textures, so the usage argument does
        // not affect the answer.
        if (type != ResourceType::Surface && type != ResourceType::Texture) return E_NOTAVAILABLE;
        return S_OK;
    }
    HRESULT CheckDeviceFormatConversion(uint32_t adapter, Format source, Format target) override {
        if (adapter >= GetAdapterCount()) return E_INVALIDCALL;
        return IsPixelFormat(source) && IsPixelFormat(target) ? S_OK : E_NOTAVAILABLE;
    }
    HRESULT CreateDevice(uint32_t adapter, QWindow* focusWindow, uint32_t, PresentParams* params,
                         IGfxDevice** device) override {
        if (!params || !device) return E_INVALIDCALL;
        *device = nullptr;
        if (adapter >= GetAdapterCount()) return E_INVALIDCALL;
        // Written into the caller's parameters, so the implicit swap chain takes its default size
        // from this window and presents to it.
        if (!params->deviceWindow) params->deviceWindow = focusWindow;
        // Has to be owned by a shared_ptr from the start, because PresenterOf calls
        // weak_from_this.
        auto core = std::make_shared<DeviceCore>();
        // Reports a power-of-two limit when the variable is exactly "1"; other values, or none,
        // leave it off.
        const char* pow2 = std::getenv("LT_GFX_FORCE_POW2");
        core->forcePow2 = pow2 && std::strcmp(pow2, "1") == 0;
        // The order is fixed: the pipeline is built on the thread that Start sets up. Start also
        // makes CreateDevice bound to the GUI thread. On failure the core is destroyed on return
        // and the device pointer stays null.
        if (!core->ctx.Start() || !core->BuildPipeline()) return E_NOTAVAILABLE;
        auto dev = ComPtr<CDevice>::Adopt(new CDevice(core));
        HRESULT hr = dev->CreateImplicitSwapChain(params);
        if (LT_FAILED(hr)) return hr;
        *device = dev.Detach();
        return S_OK;
    }
};

HRESULT CreateGfxSystem(IGfxSystem** system) {
    if (!system) return E_POINTER;
    *system = nullptr;
    // Screens and windows need a QGuiApplication; a plain QCoreApplication, or none at all, is
    // refused here before a system object exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return E_FAIL;
    *system = new CSystem;
    return S_OK;
}

}  // namespace lt::gfx
