/*
 * Creates the scene and background renderers and the assembly through VTK's object factory, and
 * gives the background renderer two images of which exactly one shows at a time once they are set
 * up.
 */
#include "scene/BackgroundRenderer.h"
#include "scene/BitmapImageActor.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyAssembly.h"

#include <vtkAssembly.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>

vtkStandardNewMacro(SceneRenderer);
vtkStandardNewMacro(BackgroundRenderer);
vtkStandardNewMacro(vtkMyAssembly);

vtkProp* SceneRenderer::PickInAssembly(int x, int y, vtkAssembly* assembly) {
    return assembly ? PickProp(x, y, assembly) : nullptr;
}

BackgroundRenderer::~BackgroundRenderer() {
    for (BitmapImageActor* image : {BackgroundImage.Get(), StartImage.Get()})
        if (image) RemoveActor(image);
}

BitmapImageActor* BackgroundRenderer::GetBackgroundImage() const { return BackgroundImage; }
BitmapImageActor* BackgroundRenderer::GetStartImage() const { return StartImage; }

void BackgroundRenderer::SetupBackgrounds() {
    if (BackgroundImage || StartImage) return;
    BackgroundImage = vtkSmartPointer<BitmapImageActor>::New();
    BackgroundImage->SetImage(GetImageResource("Background"));
    BackgroundImage->SetOpacity(1.0);
    AddActor(BackgroundImage);

    StartImage = vtkSmartPointer<BitmapImageActor>::New();
    StartImage->SetImage(GetImageResource("BackgroundForOpen"));
    StartImage->SetOpacity(1.0);
    AddActor(StartImage);

    // The camera fit below counts visible props only, so the background image is hidden first and
    // the start image alone is framed.
    ShowBackground(0);
    InteractiveOff();
    ResetCamera();
    // Zoomed after the fit, since another ResetCamera would undo it.
    GetActiveCamera()->Zoom(3.05);
}

void BackgroundRenderer::ShowBackground(int flag) {
    // Flags other than 0 and 1 leave the picture as it is, as does a call before SetupBackgrounds.
    if (!BackgroundImage || !StartImage || (flag != 0 && flag != 1)) return;
    BackgroundImage->SetVisibility(flag == 1);
    StartImage->SetVisibility(flag == 0);
}
