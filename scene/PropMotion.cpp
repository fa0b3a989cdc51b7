/*
 * Composes a turn about a point onto a prop's matrix and writes the result back into its user
 * matrix when it has one, otherwise into its position, scale and orientation.
 */
#include "scene/PropMotion.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkProp3D.h>
#include <vtkTransform.h>

void RotatePropAbout(vtkProp3D* prop, double angle, double ax, double ay, double az, Vector3d centre) {
    if (!prop) return;
    const double c[3] = {double(float(centre.x)), double(float(centre.y)), double(float(centre.z))};
    vtkNew<vtkTransform> t;
    // Post-multiplied steps act after the pose already held: with 90 degrees about z and centre
    // (10, 0, 0), a point at (11, 0, 0) goes to (1, 0, 0), then (0, 1, 0), then (10, 1, 0).
    t->PostMultiply();
    if (prop->GetUserMatrix())
        t->SetMatrix(prop->GetUserMatrix());
    else
        t->SetMatrix(prop->GetMatrix());
    t->Translate(-c[0], -c[1], -c[2]);
    t->RotateWXYZ(angle, ax, ay, az);
    t->Translate(c[0], c[1], c[2]);
    // As VTK's trackball-actor style: the prop's origin taken out and put
    // back so that position, scale and orientation compose to the result.
    double origin[3];
    prop->GetOrigin(origin);
    t->Translate(-origin[0], -origin[1], -origin[2]);
    t->PreMultiply();
    t->Translate(origin[0], origin[1], origin[2]);
    if (prop->GetUserMatrix()) {
        vtkNew<vtkMatrix4x4> m;
        t->GetMatrix(m);
        // Written in place, so the prop keeps the same matrix object.
        prop->GetUserMatrix()->DeepCopy(m);
        prop->Modified();
    } else {
        prop->SetPosition(t->GetPosition());
        prop->SetScale(t->GetScale());
        prop->SetOrientation(t->GetOrientation());
    }
}

void AddPropPosition(vtkProp3D* prop, float dx, float dy, float dz) {
    if (prop) prop->AddPosition(dx, dy, dz);
}
