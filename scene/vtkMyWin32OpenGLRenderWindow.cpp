#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include "platform/window.h"
#include "platform/window_gl.h"

#include <vtkObjectFactory.h>
#include <vtkOpenGLState.h>
#include <vtk_glew.h>

#include <mutex>
#include <unordered_set>

vtkStandardNewMacro(vtkMyWin32OpenGLRenderWindow);

namespace {
std::mutex g_liveMutex;
std::unordered_set<const void*>& LiveWindows() {
    static std::unordered_set<const void*> live;
    return live;
}
}  // namespace

bool vtkMyWin32OpenGLRenderWindow::IsLive(const void* address) {
    std::lock_guard lock(g_liveMutex);
    return address && LiveWindows().count(address) != 0;
}

vtkMyWin32OpenGLRenderWindow::vtkMyWin32OpenGLRenderWindow() {
    // The surface's framebuffer is filled by our own blit after each render.
    this->SetFrameBlitModeToNoBlit();
    this->SetOwnContext(0);
    std::lock_guard lock(g_liveMutex);
    LiveWindows().insert(this);
}

vtkMyWin32OpenGLRenderWindow::~vtkMyWin32OpenGLRenderWindow() {
    {
        std::lock_guard lock(g_liveMutex);
        LiveWindows().erase(this);
    }
    if (IsWindow(Window) && platform::IsOpenGLWindow(Window)) {
        if (ContextInitialized && platform::GLMakeCurrent(Window)) this->ReleaseGraphicsResources(this);
        platform::SetGLSurfaceCallbacks(Window, {});
    }
}

void vtkMyWin32OpenGLRenderWindow::SetWindowId(void* hwnd) {
    HWND h = static_cast<HWND>(hwnd);
    if (h == Window) return;
    if (IsWindow(Window) && platform::IsOpenGLWindow(Window)) platform::SetGLSurfaceCallbacks(Window, {});
    Window = h;
    ContextInitialized = false;
    if (IsWindow(h) && platform::IsOpenGLWindow(h)) {
        // The surface can outlive this window when its window handle was
        // destroyed first (the callbacks could not be taken back then).
        platform::SetGLSurfaceCallbacks(h, {[this, h] {
                                                if (IsLive(this) && Window == h) ContextCreated();
                                            },
                                            [this, h] {
                                                if (IsLive(this) && Window == h) ContextGoing();
                                            }});
        if (platform::GLSurfaceReady(h) && platform::GLMakeCurrent(h)) ContextCreated();
    }
    this->Modified();
}

void* vtkMyWin32OpenGLRenderWindow::GetGenericWindowId() { return Window; }

void vtkMyWin32OpenGLRenderWindow::ContextCreated() {
    this->SetMapped(1);
    this->SetIsDirect(1);
    this->SetSupportsOpenGL(1);
    this->OpenGLInit();
    ContextInitialized = true;
}

void vtkMyWin32OpenGLRenderWindow::ContextGoing() {
    if (ContextInitialized) this->ReleaseGraphicsResources(this);
    ContextInitialized = false;
    this->SetMapped(0);
}

void vtkMyWin32OpenGLRenderWindow::Start() {
    // Inside a render this is VTK's start of a frame; called on its own (the
    // interactor's Initialize) it only makes sure the context is set up.
    if (InRender) {
        this->Superclass::Start();
        return;
    }
    if (!ContextInitialized && platform::GLSurfaceReady(Window) && platform::GLMakeCurrent(Window)) ContextCreated();
}

void vtkMyWin32OpenGLRenderWindow::MakeCurrent() { platform::GLMakeCurrent(Window); }

bool vtkMyWin32OpenGLRenderWindow::IsCurrent() { return platform::GLIsCurrent(Window); }

int vtkMyWin32OpenGLRenderWindow::SupportsOpenGL() { return platform::IsOpenGLWindow(Window) ? 1 : 0; }

vtkTypeBool vtkMyWin32OpenGLRenderWindow::IsDirect() { return 1; }

void vtkMyWin32OpenGLRenderWindow::Render() {
    if (!IsWindow(Window) || !platform::IsOpenGLWindow(Window)) return;
    if (!platform::GLSurfaceReady(Window)) {
        // No context before the panel is first shown: draw at its first paint.
        InvalidateRect(Window, nullptr, FALSE);
        return;
    }
    const bool inPaint = platform::GLInPaint(Window);
    if (!platform::GLMakeCurrent(Window)) return;
    if (!ContextInitialized) ContextCreated();
    const SIZE surface = platform::GLSurfaceSize(Window);
    if (surface.cx <= 0 || surface.cy <= 0) return;
    InRender = true;
    this->Superclass::Render();
    InRender = false;

    // Show the frame: VTK's display framebuffer into the surface's own.
    vtkOpenGLState* state = this->GetState();
    state->PushDrawFramebufferBinding();
    state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, platform::GLFramebuffer(Window));
    {
        vtkOpenGLState::ScopedglEnableDisable scissor(state, GL_SCISSOR_TEST);
        state->vtkglDisable(GL_SCISSOR_TEST);  // a scissor would clip the blit
        // The scene covers the surface; sizes differ only on a high-density
        // screen (the window's size is in logical pixels) or for the one
        // frame drawn before a resize reaches the render window.
        const int* size = this->GetSize();
        const bool same = size[0] == surface.cx && size[1] == surface.cy;
        // The surface keeps no alpha (an opaque panel), so the scene's alpha
        // goes with the blit.
        this->BlitDisplayFramebuffer(0, 0, 0, size[0], size[1], 0, 0, surface.cx, surface.cy, GL_COLOR_BUFFER_BIT,
                                     same ? GL_NEAREST : GL_LINEAR);
    }
    state->PopDrawFramebufferBinding();
    if (!inPaint) platform::GLFrameDrawn(Window);
}
