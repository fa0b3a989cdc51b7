// The OpenGL surface of a window: a native window of its own inside the
// window's widget, drawn by the render window and shown by its own swap. Qt
// composes nothing over it, so a frame reaches the screen as a bare OpenGL
// window's does: one copy into the back buffer and the swap.
#include "platform/window_gl.h"

#include "platform/window_bridge.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPaintEngine>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <memory>

namespace {

platform::GLFrameShownHook g_frameShownHook;

class GLHost;

// The native window the frames are shown in. Its input goes to the host
// widget, which turns it into the window's messages.
class GLSurfaceWindow : public QWindow {
public:
    explicit GLSurfaceWindow(GLHost* host);
    // The host is going: the window's own end (its surface's events) comes
    // later, from the host's base, and must reach nothing.
    void ForgetHost() { host_ = nullptr; }

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;

private:
    GLHost* host_;
};

class GLHost : public platform::bridge::Bridged<QWidget> {
public:
    explicit GLHost(QWidget* parent) : Bridged<QWidget>(parent), surface_(new GLSurfaceWindow(this)) {
        // Nothing of this widget is painted: the native window covers it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        container_ = QWidget::createWindowContainer(surface_, this);
        container_->installEventFilter(this);
        container_->setAttribute(Qt::WA_TransparentForMouseEvents);
        container_->setFocusPolicy(Qt::NoFocus);
    }

    ~GLHost() override {
        if (context_) ReleaseContext();
        // QWidget's destructor ends the container and so this window after
        // this object is no longer a GLHost.
        surface_->ForgetHost();
    }

    platform::GLSurfaceCallbacks callbacks;
    bool inPaint = false;
    bool frameShown = false;

    bool Ready() const { return context_ && context_->isValid(); }
    QOpenGLContext* Context() const { return context_.get(); }

    bool MakeCurrent() {
        if (!Ready()) return false;
        // Asked every time: another OpenGL window (a bare VTK one) may have
        // made its own context current without Qt knowing.
        return context_->makeCurrent(surface_);
    }

    // The frame in the back buffer goes to the screen.
    void Show() {
        if (!Ready() || !surface_->isExposed()) return;
        context_->swapBuffers(surface_);
        frameShown = true;
        if (g_frameShownHook) g_frameShownHook(hwnd());
    }

    // The window draws its frame (WM_PAINT) and it is shown.
    void PaintAndShow() {
        if (!surface_->isExposed()) return;
        if (!Ready() && !CreateContext()) return;
        Paint();
        Show();
    }
    void Paint() {
        if (!MakeCurrent()) return;
        inPaint = true;
        if (HWND h = hwnd()) SendMessage(h, WM_PAINT, 0, 0);
        inPaint = false;
    }

    // What Qt does for a press on a widget of its own: the top-level is
    // made active and the widget takes focus when its policy lets a click
    // give it.
    void TakeClickFocus() {
        if (!(focusPolicy() & Qt::ClickFocus) || !isEnabled()) return;
        if (!window()->isActiveWindow()) window()->activateWindow();
        if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    }

    void SurfaceGoing() {
        if (context_) ReleaseContext();
    }

protected:
    void showEvent(QShowEvent* e) override {
        // The context is made as soon as the native window exists, as Qt
        // makes an OpenGL widget's: the window can draw from its first show
        // on, and its first frame is shown when the window is exposed.
        if (!Ready() && surface_->handle()) CreateContext();
        Bridged<QWidget>::showEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        // An invalidated window: its frame is drawn again on the surface.
        if (Ready() || surface_->isExposed()) PaintAndShow();
    }
    void resizeEvent(QResizeEvent* e) override {
        container_->setGeometry(rect());
        platform::bridge::Resized(hwnd(), this);
        Bridged<QWidget>::resizeEvent(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The native window covers the widget; painted somewhere else than
        // on the screen (a grab of the widgets around it), its place shows
        // the frame drawn again, as Qt shows its own OpenGL widgets.
        if (watched == container_ && e->type() == QEvent::Paint) {
            QPainter painter(container_);
            QBackingStore* store = window()->backingStore();
            if (!painter.paintEngine() || (store && painter.paintEngine()->paintDevice() == store->paintDevice()))
                return true;
            int width = 0, height = 0;
            const std::vector<unsigned char> rgb = platform::GLGrabFrame(hwnd(), &width, &height);
            if (!rgb.empty())
                painter.drawImage(container_->rect(),
                                  QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888));
            return true;
        }
        return Bridged<QWidget>::eventFilter(watched, e);
    }
    bool event(QEvent* e) override {
        // The pointer's shape over the window is the native window's.
        if (e->type() == QEvent::CursorChange) surface_->setCursor(cursor());
        return Bridged<QWidget>::event(e);
    }

private:
    bool CreateContext() {
        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(surface_->requestedFormat());
        if (QOpenGLContext* share = QOpenGLContext::globalShareContext()) context_->setShareContext(share);
        if (!context_->create() || !context_->makeCurrent(surface_)) {
            context_.reset();
            return false;
        }
        if (callbacks.contextCreated) callbacks.contextCreated();
        return true;
    }
    void ReleaseContext() {
        if (context_->makeCurrent(surface_) && callbacks.contextAboutToBeDestroyed)
            callbacks.contextAboutToBeDestroyed();
        context_->doneCurrent();
        context_.reset();
    }

    GLSurfaceWindow* surface_;
    QWidget* container_ = nullptr;
    std::unique_ptr<QOpenGLContext> context_;
};

GLSurfaceWindow::GLSurfaceWindow(GLHost* host) : host_(host) {
    setSurfaceType(QWindow::OpenGLSurface);
    setFlag(Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat fmt = QSurfaceFormat::defaultFormat();
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setVersion(3, 2);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    // The render window draws into framebuffers of its own and copies the
    // colour here: the window needs neither depth nor alpha.
    fmt.setDepthBufferSize(0);
    fmt.setStencilBufferSize(0);
    fmt.setAlphaBufferSize(0);
    fmt.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(fmt);
}

bool GLSurfaceWindow::event(QEvent* e) {
    if (!host_) return QWindow::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click in a native child window moves no keyboard focus: Qt gives
        // a widget focus only for presses it delivers itself. The keys then
        // went to the top-level and never reached the window under the click.
        host_->TakeClickFocus();
        QCoreApplication::sendEvent(host_, e);
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        // The native window fills the host: its points are the host's.
        QCoreApplication::sendEvent(host_, e);
        return true;
    case QEvent::FocusIn: host_->setFocus(Qt::MouseFocusReason); break;
    case QEvent::PlatformSurface:
        if (static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            host_->SurfaceGoing();
        break;
    default: break;
    }
    return QWindow::event(e);
}

void GLSurfaceWindow::exposeEvent(QExposeEvent*) {
    if (host_ && isExposed()) host_->PaintAndShow();
}

GLHost* GLOf(HWND hwnd) { return dynamic_cast<GLHost*>(platform::WidgetOf(hwnd)); }

}  // namespace

namespace platform {

namespace bridge {
QWidget* MakeGLWidget(QWidget* parent, bool topLevel) {
    auto* w = new GLHost(parent);
    if (topLevel) w->setWindowFlags(Qt::Window);
    return w;
}
}  // namespace bridge

bool IsOpenGLWindow(HWND hwnd) { return GLOf(hwnd) != nullptr; }

void SetGLSurfaceCallbacks(HWND hwnd, GLSurfaceCallbacks callbacks) {
    if (GLHost* w = GLOf(hwnd)) w->callbacks = std::move(callbacks);
}

bool GLSurfaceReady(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    return w && w->Ready();
}

bool GLMakeCurrent(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    return w && w->MakeCurrent();
}

bool GLIsCurrent(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    return w && w->Context() && QOpenGLContext::currentContext() == w->Context();
}

unsigned GLFramebuffer(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    return w && w->Ready() ? w->Context()->defaultFramebufferObject() : 0;
}

bool GLInPaint(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    return w && w->inPaint;
}

void GLFrameDrawn(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    if (!w || w->inPaint) return;
    w->Show();
}

bool GLFrameShown(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    return w && w->frameShown;
}

bool GLWaitForFirstFrame(HWND hwnd, int timeoutMs) {
    GLHost* w = GLOf(hwnd);
    if (!w || !w->isVisible()) return false;
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait at the deadline should no event come.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!w->frameShown && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::WaitForMoreEvents);
    return w->frameShown;
}

SIZE GLSurfaceSize(HWND hwnd) {
    GLHost* w = GLOf(hwnd);
    if (!w) return SIZE{};
    const qreal r = w->devicePixelRatioF();
    return SIZE{static_cast<LONG>(w->width() * r), static_cast<LONG>(w->height() * r)};
}

std::vector<unsigned char> GLGrabFrame(HWND hwnd, int* width, int* height) {
    *width = *height = 0;
    GLHost* w = GLOf(hwnd);
    if (!w || !w->Ready()) return {};
    w->Paint();
    if (!w->MakeCurrent()) return {};
    const SIZE size = GLSurfaceSize(hwnd);
    if (size.cx <= 0 || size.cy <= 0) return {};
    QOpenGLFunctions* gl = w->Context()->functions();
    GLint readBinding = 0, packAlignment = 4;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, w->Context()->defaultFramebufferObject());
    auto* extra = w->Context()->extraFunctions();
    GLint readBuffer = GL_BACK;
    gl->glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    extra->glReadBuffer(GL_BACK);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t row = static_cast<std::size_t>(size.cx) * 3;
    std::vector<unsigned char> bottomUp(row * size.cy);
    gl->glReadPixels(0, 0, size.cx, size.cy, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    extra->glReadBuffer(static_cast<GLenum>(readBuffer));
    gl->glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    std::vector<unsigned char> rgb(bottomUp.size());
    for (LONG y = 0; y < size.cy; ++y)
        std::memcpy(rgb.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(size.cy - 1 - y) * row, row);
    *width = size.cx;
    *height = size.cy;
    return rgb;
}

void SetGLFrameShownHook(GLFrameShownHook hook) { g_frameShownHook = std::move(hook); }

}  // namespace platform
