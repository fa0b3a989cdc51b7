// The renderer of a panel's main scene (and of the single-tooth window).
#pragma once

#include "scene/ToothRenderer.h"

class SceneRenderer : public ToothRenderer {
public:
    static SceneRenderer* New();
    vtkTypeMacro(SceneRenderer, ToothRenderer);

    // The part of the assembly under the display point; null for a null assembly.
    vtkProp* PickInAssembly(int x, int y, vtkAssembly* assembly);
    void OnResize(int /*width*/, int /*height*/) {}

protected:
    SceneRenderer() = default;
    ~SceneRenderer() override = default;

private:
    SceneRenderer(const SceneRenderer&) = delete;
    void operator=(const SceneRenderer&) = delete;
};
