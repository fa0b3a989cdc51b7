// Steps of a prop's own pose, as the scene's moves take them: a turn about
// an axis through a point, the way VTK's trackball-actor style turns a
// prop, and a shift. A null prop is left alone.
#pragma once

#include "core/VectorTypes.h"

class vtkProp3D;

void RotatePropAbout(vtkProp3D* prop, double angle, double ax, double ay, double az, Vector3d centre);
void AddPropPosition(vtkProp3D* prop, float dx, float dy, float dz);
