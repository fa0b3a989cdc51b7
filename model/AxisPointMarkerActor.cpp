/*
 * Leaves out the opaque draw of a ball when a larger one with the same mesh, position, orientation
 * and origin covers it. The test runs again at each opaque draw, so a ball comes back as soon as
 * its cover is moved, hidden or made see-through.
 */
#include "model/AxisPointMarkerActor.h"

#include <vtkMapper.h>
#include <vtkObjectFactory.h>
#include <vtkProperty.h>

vtkStandardNewMacro(AxisPointMarkerActor);

namespace {

bool Same(const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Only a plain solid ball hides what is inside it.
bool Solid(vtkActor* actor) {
    vtkProperty* p = actor->GetProperty();
    return p->GetOpacity() >= 1.0 && p->GetRepresentation() == VTK_SURFACE && !actor->GetTexture() &&
           !actor->GetUserMatrix() && !actor->GetUserTransform();
}

}  // namespace

bool AxisPointMarkerActor::IsEnclosed() {
    if (!Mapper || GetUserMatrix() || GetUserTransform()) return false;
    vtkDataObject* sphere = Mapper->GetInputDataObject(0, 0);
    if (!sphere) return false;
    for (vtkActor* outer : OuterMarkers) {
        // Equal shape is judged by both mappers holding the very same input object; a ball fed
        // from a copy of the sphere does not count as a cover.
        if (!outer->GetVisibility() || !outer->GetMapper() || outer->GetMapper()->GetInputDataObject(0, 0) != sphere)
            continue;
        if (!Solid(outer)) continue;
        if (!Same(outer->GetPosition(), Position) || !Same(outer->GetOrientation(), Orientation) ||
            !Same(outer->GetOrigin(), Origin))
            continue;
        const double* s = outer->GetScale();
        if (s[0] >= Scale[0] && s[1] >= Scale[1] && s[2] >= Scale[2]) return true;
    }
    return false;
}

int AxisPointMarkerActor::RenderOpaqueGeometry(vtkViewport* viewport) {
    if (IsEnclosed()) return 0;
    return Superclass::RenderOpaqueGeometry(viewport);
}
