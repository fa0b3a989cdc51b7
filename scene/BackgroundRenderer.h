// The bottom layer of a panel: the start picture while no case is open, the
// background picture while one is.
#pragma once

#include "scene/ToothRenderer.h"

#include <vtkSmartPointer.h>

class BitmapImageActor;

class BackgroundRenderer : public ToothRenderer {
public:
    static BackgroundRenderer* New();
    vtkTypeMacro(BackgroundRenderer, ToothRenderer);

    // Builds both pictures from the package ("Background", "BackgroundForOpen"),
    // shows the start picture and frames the camera on it. Once.
    void SetupBackgrounds();
    // 0: start picture; 1: background picture; anything else changes nothing.
    void ShowBackground(int flag);
    void OnResize(int /*width*/, int /*height*/) {}

    BitmapImageActor* GetBackgroundImage() const;
    BitmapImageActor* GetStartImage() const;

protected:
    BackgroundRenderer() = default;
    ~BackgroundRenderer() override;

private:
    BackgroundRenderer(const BackgroundRenderer&) = delete;
    void operator=(const BackgroundRenderer&) = delete;

    vtkSmartPointer<BitmapImageActor> BackgroundImage;
    vtkSmartPointer<BitmapImageActor> StartImage;
};
