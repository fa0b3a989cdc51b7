// The OpenGL surface of a window made with Window::UseOpenGLSurface: a Qt
// OpenGL widget whose context and framebuffer a render window draws into.
//
// Qt creates the context when the widget is first shown; until then the
// surface is not ready and drawing is put off to the first paint. A frame
// drawn outside WM_PAINT is shown without another WM_PAINT, as drawing straight
// on a window would be.
#pragma once

#include "platform/wintypes.h"

#include <functional>
#include <vector>

namespace platform {

struct GLSurfaceCallbacks {
    std::function<void()> contextCreated;         // current while called
    std::function<void()> contextAboutToBeDestroyed;  // current while called
};

bool IsOpenGLWindow(HWND hwnd);
// Replaces the callbacks of the window's surface (one client per surface).
void SetGLSurfaceCallbacks(HWND hwnd, GLSurfaceCallbacks callbacks);
// True once the surface has a context.
bool GLSurfaceReady(HWND hwnd);
// Makes the context current (the framebuffer binding is left alone; draw
// into GLFramebuffer explicitly).
bool GLMakeCurrent(HWND hwnd);
bool GLIsCurrent(HWND hwnd);
// The framebuffer object that is shown (0 when not ready).
unsigned GLFramebuffer(HWND hwnd);
// True while the surface is being painted (WM_PAINT from Qt's paint).
bool GLInPaint(HWND hwnd);
// A frame was drawn outside paint: show it.
void GLFrameDrawn(HWND hwnd);
// True once the surface has shown a frame on the screen.
bool GLFrameShown(HWND hwnd);
// Runs the events, taking no input, until the surface has shown its first
// frame on the screen or timeoutMs ran out; true when it was shown.
bool GLWaitForFirstFrame(HWND hwnd, int timeoutMs);
// Size of the surface in device pixels.
SIZE GLSurfaceSize(HWND hwnd);
// The frame the surface shows, drawn again first: rows top-down, three bytes
// (red, green, blue) per pixel. Empty when the surface is not ready.
std::vector<unsigned char> GLGrabFrame(HWND hwnd, int* width, int* height);

// Called with the window after every frame a surface put on the screen (one
// observer for the whole program: tests and benchmarks time frames by it).
using GLFrameShownHook = std::function<void(HWND)>;
void SetGLFrameShownHook(GLFrameShownHook hook);

}  // namespace platform
