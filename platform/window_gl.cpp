// The OpenGL surface of a window: a Qt OpenGL widget that sends WM_PAINT from
// its paint and lets a render window draw into its framebuffer at any time.
#include "platform/window_gl.h"

#include "platform/window_bridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

#include <cstring>

namespace {

class GLWidget : public platform::bridge::Bridged<QOpenGLWidget> {
public:
    explicit GLWidget(QWidget* parent) : Bridged<QOpenGLWidget>(parent) {
        // What was drawn outside paint stays in the framebuffer until shown.
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
        QSurfaceFormat fmt = QSurfaceFormat::defaultFormat();
        fmt.setRenderableType(QSurfaceFormat::OpenGL);
        fmt.setVersion(3, 2);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
        fmt.setDepthBufferSize(24);
        fmt.setStencilBufferSize(8);
        fmt.setAlphaBufferSize(8);
        setFormat(fmt);
        QObject::connect(this, &QOpenGLWidget::frameSwapped, this, [this] { frameShown = true; });
    }

    // The base class destroys the context after this class is gone: the
    // render window lets go of its resources here, while the callbacks and
    // flags still exist, and the context's signal no longer reaches us.
    ~GLWidget() override {
        QOpenGLContext* current = context();
        if (!current) return;
        QObject::disconnect(current, &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
        if (ready) ReleaseContext();
    }

    platform::GLSurfaceCallbacks callbacks;
    bool ready = false;
    bool inPaint = false;
    bool frameFresh = false;  // drawn outside paint and not yet shown
    bool frameShown = false;  // a frame reached the screen
    bool grabbing = false;    // the frame is drawn to be read back

protected:
    void initializeGL() override {
        ready = true;
        QObject::connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseContext(); });
        if (callbacks.contextCreated) callbacks.contextCreated();
    }
    void ReleaseContext() {
        makeCurrent();
        if (callbacks.contextAboutToBeDestroyed) callbacks.contextAboutToBeDestroyed();
        ready = false;
        doneCurrent();
    }
    void paintGL() override {
        if (frameFresh) {
            frameFresh = false;
            return;
        }
        // The paint Qt makes while showing the window, before the window is
        // on the screen, is never seen: the paint for its exposure follows
        // and draws the frame that is shown.
        if (!frameShown && !grabbing && !OnScreen()) return;
        inPaint = true;
        if (HWND h = hwnd()) SendMessage(h, WM_PAINT, 0, 0);
        inPaint = false;
    }
    bool OnScreen() const {
        const QWindow* top = window()->windowHandle();
        return top && top->isExposed();
    }
    void resizeEvent(QResizeEvent* e) override {
        // The window hears of its new size before the surface repaints.
        frameFresh = false;
        platform::bridge::Resized(hwnd(), this);
        Bridged<QOpenGLWidget>::resizeEvent(e);
    }
};

GLWidget* GLOf(HWND hwnd) { return dynamic_cast<GLWidget*>(platform::WidgetOf(hwnd)); }

}  // namespace

namespace platform {

namespace bridge {
QWidget* MakeGLWidget(QWidget* parent, bool topLevel) {
    auto* w = new GLWidget(parent);
    if (topLevel) w->setWindowFlags(Qt::Window);
    return w;
}
}  // namespace bridge

bool IsOpenGLWindow(HWND hwnd) { return GLOf(hwnd) != nullptr; }

void SetGLSurfaceCallbacks(HWND hwnd, GLSurfaceCallbacks callbacks) {
    if (GLWidget* w = GLOf(hwnd)) w->callbacks = std::move(callbacks);
}

bool GLSurfaceReady(HWND hwnd) {
    GLWidget* w = GLOf(hwnd);
    return w && w->ready && w->context() && w->context()->isValid();
}

bool GLMakeCurrent(HWND hwnd) {
    if (!GLSurfaceReady(hwnd)) return false;
    // Only the context: the renderer keeps track of its own framebuffer
    // bindings, which rebinding the widget's framebuffer here would upset.
    QOpenGLContext* context = GLOf(hwnd)->context();
    if (QOpenGLContext::currentContext() == context) return true;
    return context->makeCurrent(context->surface());
}

bool GLIsCurrent(HWND hwnd) {
    GLWidget* w = GLOf(hwnd);
    return w && w->context() && QOpenGLContext::currentContext() == w->context();
}

unsigned GLFramebuffer(HWND hwnd) {
    GLWidget* w = GLOf(hwnd);
    return w && w->ready ? w->defaultFramebufferObject() : 0;
}

bool GLInPaint(HWND hwnd) {
    GLWidget* w = GLOf(hwnd);
    return w && w->inPaint;
}

void GLFrameDrawn(HWND hwnd) {
    GLWidget* w = GLOf(hwnd);
    if (!w || w->inPaint) return;
    w->frameFresh = true;
    w->update();
}

bool GLFrameShown(HWND hwnd) {
    GLWidget* w = GLOf(hwnd);
    return w && w->frameShown;
}

bool GLWaitForFirstFrame(HWND hwnd, int timeoutMs) {
    GLWidget* w = GLOf(hwnd);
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
    GLWidget* w = GLOf(hwnd);
    if (!w) return SIZE{};
    const qreal r = w->devicePixelRatioF();
    return SIZE{static_cast<LONG>(w->width() * r), static_cast<LONG>(w->height() * r)};
}

std::vector<unsigned char> GLGrabFrame(HWND hwnd, int* width, int* height) {
    *width = *height = 0;
    GLWidget* w = GLOf(hwnd);
    if (!w || !GLSurfaceReady(hwnd)) return {};
    w->grabbing = true;
    const QImage image = w->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    w->grabbing = false;
    if (image.isNull()) return {};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width()) * image.height() * 3);
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(rgb.data() + static_cast<std::size_t>(row) * image.width() * 3, image.constScanLine(row),
                    static_cast<std::size_t>(image.width()) * 3);
    *width = image.width();
    *height = image.height();
    return rgb;
}

}  // namespace platform
