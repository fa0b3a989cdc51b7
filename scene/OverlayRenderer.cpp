#include "scene/OverlayRenderer.h"

#include <vtkObjectFactory.h>

vtkStandardNewMacro(OverlayRenderer);

OverlayRenderer::OverlayRenderer() { InteractiveOff(); }
