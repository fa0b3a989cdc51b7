// A thin closed cylinder drawn from one point to another (the line-like marks
// of the bite sections, pins, roots and annotations).
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkOpenGLActor.h>
#include <vtkSmartPointer.h>

class vtkPolyData;

class CylinderActor : public vtkOpenGLActor {
public:
    // An actor without geometry (what NewInstance makes).
    static CylinderActor* New();
    // From a to b; equal points give a cylinder of height 0 at a, unturned.
    static CylinderActor* New(const Vector3f& a, const Vector3f& b, float radius);
    vtkTypeMacroUnderBaseName(CylinderActor, vtkOpenGLActor);

    // The same cylinder drawn from a to b, in place: marks that follow the
    // pointer keep their actor and mapper, and their geometry while the
    // length and radius stay.
    void Reshape(const Vector3f& a, const Vector3f& b, float radius);

protected:
    CylinderActor() = default;
    ~CylinderActor() override = default;

private:
    CylinderActor(const CylinderActor&) = delete;
    void operator=(const CylinderActor&) = delete;

    vtkSmartPointer<vtkPolyData> Geometry;
    double Length = -1.0;
    float Radius = -1.0f;
};
