// Conversions between a renderer's display coordinates (pixels of the render
// window, origin lower left, depth 0 near to 1 far) and world coordinates,
// with the viewport's own aspect ratio. Display points are three values,
// world points four (homogeneous, w last).
#pragma once

class vtkRenderer;

void ViewDisplayToWorld(vtkRenderer* renderer, double x, double y, double z, double out[4]);
void ViewWorldToDisplay(vtkRenderer* renderer, double x, double y, double z, double out[3]);
// The world point of a display point at the depth of the active camera's
// focal point.
void ViewDisplayToWorldAtFocus(vtkRenderer* renderer, int x, int y, double out[4]);
