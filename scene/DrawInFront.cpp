/*
 * Patches the fragment shader to write depth 0, repeating VTK's own tag so that its replacement
 * still takes place.
 */
#include "scene/DrawInFront.h"

#include <vtkActor.h>
#include <vtkShaderProperty.h>

void DrawInFront(vtkActor* actor) {
    if (!actor) return;
    // After whatever depth the mapper writes itself.
    actor->GetShaderProperty()->AddFragmentShaderReplacement("//VTK::Depth::Impl", true,
                                                             "//VTK::Depth::Impl\n  gl_FragDepth = 0.0;\n", false);
}
