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
    const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);

    vtkNew<vtkCylinderSource> source;
    source->SetResolution(8);
    source->SetRadius(radius);
    source->SetHeight(length);
    source->SetCenter(0.0, length / 2.0, 0.0);
    source->Modified();
    source->Update();
    vtkNew<vtkPolyData> geometry;
    geometry->DeepCopy(source->GetOutput());
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(geometry);
    actor->SetMapper(mapper);

    actor->SetOrientation(0.0, 0.0, 0.0);
    // Two equal points have no direction: the cylinder stays unturned.
    if (length > 0.0) {
        const double u[3] = {d[0] / length, d[1] / length, d[2] / length};
        const double angle = vtkMath::DegreesFromRadians(std::acos(std::fmax(-1.0, std::fmin(1.0, u[1]))));
        double axis[3] = {u[2], 0.0, -u[0]};  // (0, 1, 0) x u
        if (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0) {
            vtkMath::Normalize(axis);
            actor->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
        } else if (u[1] < 0.0) {
            actor->RotateWXYZ(180.0, 1.0, 0.0, 0.0);
        }
    }
    actor->SetPosition(a.x, a.y, a.z);
    return actor;
}
