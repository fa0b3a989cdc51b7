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
    for (BitmapImageActor* image : {BackgroundImage, StartImage}) {
        if (!image) continue;
        RemoveActor(image);
        image->Delete();
    }
}

void BackgroundRenderer::SetupBackgrounds() {
    if (BackgroundImage || StartImage) return;
    vtkImageData* background = GetImageResource("Background");
    BackgroundImage = BitmapImageActor::New();
    BackgroundImage->SetImage(background);
    BackgroundImage->SetOpacity(1.0);
    AddActor(BackgroundImage);

    vtkImageData* start = GetImageResource("BackgroundForOpen");
    StartImage = BitmapImageActor::New();
    StartImage->SetImage(start);
    StartImage->SetOpacity(1.0);
    AddActor(StartImage);

    ShowBackground(0);
    InteractiveOff();
    ResetCamera();
    GetActiveCamera()->Zoom(3.05);
    if (background) background->Delete();
    if (start) start->Delete();
}

void BackgroundRenderer::ShowBackground(int flag) {
    if (!BackgroundImage || !StartImage || (flag != 0 && flag != 1)) return;
    BackgroundImage->SetVisibility(flag == 1);
    StartImage->SetVisibility(flag == 0);
}
