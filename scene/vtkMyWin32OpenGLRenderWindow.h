// The render window of every 3-D panel: VTK's generic OpenGL render window
// drawing into the OpenGL surface of the panel's own window.
//
// SetWindowId takes the panel's window handle. Until Qt has made the
// surface's context (the panel is first shown), rendering is put off to the
// surface's first paint. A render outside the panel's paint draws at once and
// is shown without another WM_PAINT.
#pragma once

#include "platform/wintypes.h"

#include <vtkGenericOpenGLRenderWindow.h>

class vtkMyWin32OpenGLRenderWindow : public vtkGenericOpenGLRenderWindow {
public:
    static vtkMyWin32OpenGLRenderWindow* New();
    vtkTypeMacro(vtkMyWin32OpenGLRenderWindow, vtkGenericOpenGLRenderWindow);

    // The window this render window draws on (an OpenGL window of the
    // platform layer; another window gets no drawing).
    void SetWindowId(void* hwnd) override;
    void* GetGenericWindowId() override;
    HWND GetWindowHandle() const { return Window; }

    void Start() override;
    void Render() override;
    void Frame() override;
    void MakeCurrent() override;
    bool IsCurrent() override;
    int SupportsOpenGL() override;
    vtkTypeBool IsDirect() override;

    // Writes to the front buffer find VTK's display framebuffer made.
    using vtkGenericOpenGLRenderWindow::SetPixelData;
    using vtkGenericOpenGLRenderWindow::SetRGBACharPixelData;
    using vtkGenericOpenGLRenderWindow::SetRGBAPixelData;
    int SetPixelData(int x1, int y1, int x2, int y2, unsigned char* data, int front, int right) override;
    int SetRGBAPixelData(int x1, int y1, int x2, int y2, float* data, int front, int blend, int right) override;
    int SetRGBACharPixelData(int x1, int y1, int x2, int y2, unsigned char* data, int front, int blend,
                             int right) override;

    // True while the object is alive: the window procedure checks the
    // address it finds in a window's user data against this.
    static bool IsLive(const void* address);

protected:
    vtkMyWin32OpenGLRenderWindow();
    ~vtkMyWin32OpenGLRenderWindow() override;

    // Reads of the front buffer see the frame last shown.
    int ReadPixels(const vtkRecti& rect, int front, int glFormat, int glType, void* data, int right) override;

private:
    void ContextCreated();
    void ContextGoing();
    // VTK's copy of the render framebuffer into its display framebuffer,
    // made only when something reads it.
    void CopyToDisplayFramebuffer();
    // While every frame is shown from the render framebuffer, VTK's display
    // and resolve framebuffers stay empty: each would cost a full-window
    // colour and depth allocation at the first render and at every resize.
    // They get their buffers when something first needs them.
    void LeaveSpareFramebuffersEmpty();
    void FillSpareFramebuffers();
    // The display framebuffer made and holding the frame last shown, for a
    // read or write of the front buffer.
    void ReadyDisplayFramebuffer();

    HWND Window = nullptr;
    bool ContextInitialized = false;
    bool InRender = false;
    // This render's frame goes straight from the render framebuffer to the
    // surface (VTK's display framebuffer is left behind until read).
    bool ShowsRenderFramebuffer = false;
    bool DisplayFramebufferBehind = false;
    bool FrameLeftBehind = false;  // by this render

    vtkMyWin32OpenGLRenderWindow(const vtkMyWin32OpenGLRenderWindow&) = delete;
    void operator=(const vtkMyWin32OpenGLRenderWindow&) = delete;
};
