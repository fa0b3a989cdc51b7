// Broadcasts over the teeth for their crown widths and annotations.
#include "model/DentalArchAssembly.h"

#include "model/IArchCase.h"
#include "model/ToothActor.h"
#include "model/ToothAnnotation.h"
#include "scene/ViewCamera.h"

// Takes in slot 0 as well as 1 to 32. Each tooth gets its crown points just before its widths, so
// keep the two calls paired and in this order.
void DentalArchAssembly::ComputeToothWidths() {
    for (int slot = 0; slot <= 32; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        if (tooth == nullptr) continue;
        tooth->BuildCrownPoints();
        tooth->ComputeWidths();
    }
}

// Jaw 0 covers slots 0 to 16 and jaw 1 slots 17 to 32. Another value returns before a tooth is
// touched.
void DentalArchAssembly::UpdateAnnotations(int jaw) {
    int first, last;
    if (jaw == 0) {
        first = 0;
        last = 16;
    } else if (jaw == 1) {
        first = 17;
        last = 32;
    } else {
        return;
    }
    // Without a case the camera is null, and that null is still handed to each tooth's annotation,
    // replacing the camera it had.
    vtkCamera* camera = Case != nullptr ? Case->GetViewCamera() : nullptr;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        if (tooth == nullptr) continue;
        tooth->GetAnnotation()->SetCamera(camera);
        tooth->InitAnnotation();
    }
}

void DentalArchAssembly::AddAnnotationsToRenderer(vtkRenderer* renderer, int layer) {
    for (int slot = 1; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->AddAnnotationToRenderer(renderer, layer);
}

void DentalArchAssembly::SetAnnotationPlane(OcclusalPlane* plane) {
    for (int slot = 1; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->SetOcclusalPlane(plane);
}
