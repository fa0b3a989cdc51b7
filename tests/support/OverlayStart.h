// An overlay renderer in a 1010 x 500 window over a resource package, its
// outside tools made by the given factory, initialised and laid out.
#pragma once

#include "core/ResFilesCollection.h"
#include "scene/OverlayRenderer.h"

#include <vtkRenderWindow.h>

namespace overlaytest {

inline void StartOverlay(vtkRenderWindow* window, OverlayRenderer* overlay, ResFilesCollection* package,
                         OverlayToolFactory* factory) {
    window->SetSize(1010, 500);
    window->AddRenderer(overlay);
    overlay->SetResourcePackage(package);
    overlay->SetToolFactory(factory);
    overlay->Init();
    overlay->Layout(1010, 500);
}

}  // namespace overlaytest
