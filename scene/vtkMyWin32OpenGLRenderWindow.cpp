#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include "platform/window.h"
#include "platform/window_gl.h"

#include <vtkCommand.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLFramebufferObject.h>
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
    DisplayFramebufferBehind = false;
    this->SetMapped(0);
}

void vtkMyWin32OpenGLRenderWindow::Start() {
    // Inside a render this is VTK's start of a frame; called on its own (the
    // interactor's Initialize) it only makes sure the context is set up.
    if (InRender) {
        if (ShowsRenderFramebuffer) LeaveSpareFramebuffersEmpty();
        else FillSpareFramebuffers();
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
    // A render that is not shown (a pick's) draws over the render
    // framebuffer: the frame on screen is kept readable first.
    if (!this->GetSwapBuffers()) CopyToDisplayFramebuffer();
    // Without multisampling the frame needs no resolve: it goes to the
    // surface in one copy instead of two (see Frame).
    ShowsRenderFramebuffer = this->GetSwapBuffers() && this->GetMultiSamples() <= 1;
    FrameLeftBehind = false;
    InRender = true;
    this->Superclass::Render();
    InRender = false;
    const bool direct = FrameLeftBehind;
    ShowsRenderFramebuffer = FrameLeftBehind = false;
    // The surface keeps the frame it shows: a render not to be shown leaves
    // it alone.
    if (!this->GetSwapBuffers()) return;

    // Show the frame in the surface's own framebuffer.
    vtkOpenGLState* state = this->GetState();
    state->PushDrawFramebufferBinding();
    const unsigned shown = platform::GLFramebuffer(Window);
    state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown);
    // A window's own framebuffer is drawn through its back buffer.
    if (shown == 0) state->vtkglDrawBuffer(GL_BACK);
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
        if (direct) {
            state->PushReadFramebufferBinding();
            this->RenderFramebuffer->Bind(GL_READ_FRAMEBUFFER);
            this->RenderFramebuffer->ActivateReadBuffer(0);
            state->vtkglBlitFramebuffer(0, 0, size[0], size[1], 0, 0, surface.cx, surface.cy, GL_COLOR_BUFFER_BIT,
                                        same ? GL_NEAREST : GL_LINEAR);
            state->PopReadFramebufferBinding();
        } else {
            this->BlitDisplayFramebuffer(0, 0, 0, size[0], size[1], 0, 0, surface.cx, surface.cy,
                                         GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        }
    }
    state->PopDrawFramebufferBinding();
    if (!inPaint) platform::GLFrameDrawn(Window);
}

void vtkMyWin32OpenGLRenderWindow::Frame() {
    // The end of a shown render: VTK would copy the render framebuffer
    // (colour and depth) into its display framebuffer, and Render copy that
    // into the surface. The copy into the display framebuffer waits until
    // something reads it.
    if (InRender && ShowsRenderFramebuffer) {
        DisplayFramebufferBehind = FrameLeftBehind = true;
        this->InvokeEvent(vtkCommand::WindowFrameEvent, nullptr);
        return;
    }
    DisplayFramebufferBehind = false;
    this->Superclass::Frame();
}

void vtkMyWin32OpenGLRenderWindow::LeaveSpareFramebuffersEmpty() {
    // VTK only resizes a framebuffer object it finds made: made without
    // buffers, these stay without until filled.
    if (this->DisplayFramebuffer->GetFBOIndex() && this->ResolveFramebuffer->GetFBOIndex()) return;
    vtkOpenGLState* state = this->GetState();
    state->PushFramebufferBindings();
    this->DisplayFramebuffer->Bind();
    this->ResolveFramebuffer->Bind();
    state->PopFramebufferBindings();
}

void vtkMyWin32OpenGLRenderWindow::FillSpareFramebuffers() {
    const int* size = this->RenderFramebuffer->GetLastSize();
    if (!this->RenderFramebuffer->GetFBOIndex() || size[0] <= 0 || size[1] <= 0) return;
    // The buffers VTK gives them when it makes them itself.
    vtkOpenGLState* state = this->GetState();
    const bool stencil = this->StencilCapable != 0;
    if (this->DisplayFramebuffer->GetFBOIndex() && this->DisplayFramebuffer->GetNumberOfColorAttachments() == 0) {
        state->PushFramebufferBindings();
        this->DisplayFramebuffer->PopulateFramebuffer(size[0], size[1], true, 2, VTK_UNSIGNED_CHAR, true, 32, 0,
                                                      stencil);
        state->PopFramebufferBindings();
    }
    if (this->ResolveFramebuffer->GetFBOIndex() && this->ResolveFramebuffer->GetNumberOfColorAttachments() == 0) {
        state->PushFramebufferBindings();
        this->ResolveFramebuffer->PopulateFramebuffer(size[0], size[1], true, 1, VTK_UNSIGNED_CHAR, true, 32, 0,
                                                      stencil);
        state->PopFramebufferBindings();
    }
}

void vtkMyWin32OpenGLRenderWindow::ReadyDisplayFramebuffer() {
    if (!platform::GLMakeCurrent(Window)) return;
    FillSpareFramebuffers();
    CopyToDisplayFramebuffer();
}

void vtkMyWin32OpenGLRenderWindow::CopyToDisplayFramebuffer() {
    if (!DisplayFramebufferBehind || !this->RenderFramebuffer || !this->DisplayFramebuffer) return;
    DisplayFramebufferBehind = false;
    FillSpareFramebuffers();
    vtkOpenGLState* state = this->GetState();
    state->PushFramebufferBindings();
    this->DisplayFramebuffer->Bind(GL_DRAW_FRAMEBUFFER);
    this->DisplayFramebuffer->ActivateDrawBuffer(0);
    this->RenderFramebuffer->Bind(GL_READ_FRAMEBUFFER);
    this->RenderFramebuffer->ActivateReadBuffer(0);
    {
        vtkOpenGLState::ScopedglEnableDisable scissor(state, GL_SCISSOR_TEST);
        state->vtkglDisable(GL_SCISSOR_TEST);
        const int* size = this->DisplayFramebuffer->GetLastSize();
        state->vtkglBlitFramebuffer(0, 0, size[0], size[1], 0, 0, size[0], size[1],
                                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    state->PopFramebufferBindings();
}

int vtkMyWin32OpenGLRenderWindow::ReadPixels(const vtkRecti& rect, int front, int glFormat, int glType, void* data,
                                             int right) {
    if (front) ReadyDisplayFramebuffer();
    return this->Superclass::ReadPixels(rect, front, glFormat, glType, data, right);
}

int vtkMyWin32OpenGLRenderWindow::SetPixelData(int x1, int y1, int x2, int y2, unsigned char* data, int front,
                                               int right) {
    if (front) ReadyDisplayFramebuffer();
    return this->Superclass::SetPixelData(x1, y1, x2, y2, data, front, right);
}

int vtkMyWin32OpenGLRenderWindow::SetRGBAPixelData(int x1, int y1, int x2, int y2, float* data, int front, int blend,
                                                   int right) {
    if (front) ReadyDisplayFramebuffer();
    return this->Superclass::SetRGBAPixelData(x1, y1, x2, y2, data, front, blend, right);
}

int vtkMyWin32OpenGLRenderWindow::SetRGBACharPixelData(int x1, int y1, int x2, int y2, unsigned char* data, int front,
                                                       int blend, int right) {
    if (front) ReadyDisplayFramebuffer();
    return this->Superclass::SetRGBACharPixelData(x1, y1, x2, y2, data, front, blend, right);
}
