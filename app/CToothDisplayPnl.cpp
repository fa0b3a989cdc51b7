#include "app/CToothDisplayPnl.h"

#include "platform/fs.h"
#include "scene/BackgroundRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"

int CToothDisplayPnl::OnCreate() {
    // The panel builds its own pipeline, as the working panel does.
    CreatePipeline(files::ProgramFolder());
    Background->SetBackground(0.2862, 0.6156, 0.8667);
    Background->SetBackground(0.15294118, 0.25098041, 0.27058825);
    return 0;
}

// No painter is opened on the window: it is an OpenGL surface.
void CToothDisplayPnl::OnPaint() { Render(); }

void CToothDisplayPnl::OnSize(UINT, int cx, int cy) {
    if (!RenderWindow) return;
    RenderWindow->SetSize(cx, cy);
    Scene->ResetCamera();
}
