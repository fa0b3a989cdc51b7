/*
 * Length and radius go into the mesh, which stands on the origin along +y; direction and place go
 * into the actor's transform. A mark that only moves or turns therefore needs no new mesh.
 */
#include "scene/CylinderActor.h"

#include <vtkCylinderSource.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

#include <cmath>

vtkStandardNewMacro(CylinderActor);

CylinderActor* CylinderActor::New(const Vector3f& a, const Vector3f& b, float radius) {
    CylinderActor* actor = New();
    actor->Reshape(a, b, radius);
    return actor;
}

void CylinderActor::Reshape(const Vector3f& a, const Vector3f& b, float radius) {
    const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);

    if (!Geometry || length != Length || radius != Radius) {
        vtkNew<vtkCylinderSource> source;
        source->SetResolution(8);
        source->SetRadius(radius);
        source->SetHeight(length);
        // The source centres its cylinder on the origin; raised by half its height, its foot sits
        // at 0 and so stays on a.
        source->SetCenter(0.0, length / 2.0, 0.0);
        source->Update();
        if (!Geometry) {
            Geometry = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPolyDataMapper> mapper;
            mapper->SetInputData(Geometry);
            SetMapper(mapper);
        }
        Geometry->DeepCopy(source->GetOutput());
        Geometry->Modified();  // the mapper draws it afresh
        Length = length;
        Radius = radius;
    }

    // RotateWXYZ adds to the present orientation, so the last turn is cleared first.
    SetOrientation(0.0, 0.0, 0.0);
    // Two equal points have no direction: the cylinder stays unturned.
    if (length > 0.0) {
        const double u[3] = {d[0] / length, d[1] / length, d[2] / length};
        // Rounding may push u[1] past 1, where acos gives NaN. For b - a = (2, 0, 0) the turn is
        // 90 degrees about (0, 0, -1).
        const double angle = vtkMath::DegreesFromRadians(std::acos(std::fmax(-1.0, std::fmin(1.0, u[1]))));
        double axis[3] = {u[2], 0.0, -u[0]};  // (0, 1, 0) x u
        if (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0) {
            vtkMath::Normalize(axis);
            RotateWXYZ(angle, axis[0], axis[1], axis[2]);
        } else if (u[1] < 0.0) {
            RotateWXYZ(180.0, 1.0, 0.0, 0.0);
        }
    }
    SetPosition(a.x, a.y, a.z);
}
