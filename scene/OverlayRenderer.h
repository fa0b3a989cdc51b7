// The top layer of a panel: the in-scene tools. The panel hit-tests them
// itself, so the renderer is not interactive and the style's look-up of the
// renderer under the pointer passes on to the scene below.
#pragma once

#include "scene/ToothRenderer.h"

class OverlayRenderer : public ToothRenderer {
public:
    static OverlayRenderer* New();
    vtkTypeMacro(OverlayRenderer, ToothRenderer);

protected:
    OverlayRenderer();
    ~OverlayRenderer() override = default;

private:
    OverlayRenderer(const OverlayRenderer&) = delete;
    void operator=(const OverlayRenderer&) = delete;
};
