// A thin closed cylinder drawn from one point to another (the line-like marks
// of the bite sections, pins, roots and annotations).
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkNew.h>
#include <vtkOpenGLActor.h>

class vtkCylinderSource;

class CylinderActor : public vtkOpenGLActor {
public:
    // An actor without geometry (what NewInstance makes).
    static CylinderActor* New();
    // From a to b; equal points give a cylinder of height 0 at a, unturned.
    static CylinderActor* New(const Vector3f& a, const Vector3f& b, float radius);
    vtkTypeMacroUnderBaseName(CylinderActor, vtkOpenGLActor);

    // Places the cylinder from a to b again, keeping its radius, mapper and
    // properties: it then stands and looks exactly as New(a, b, radius)
    // would make it, without a new actor and mapper for every move.
    void SetEnds(const Vector3f& a, const Vector3f& b);

protected:
    CylinderActor() = default;
    ~CylinderActor() override = default;

private:
    CylinderActor(const CylinderActor&) = delete;
    void operator=(const CylinderActor&) = delete;

    float Radius = 0.0f;
    vtkNew<vtkCylinderSource> Source;  // the mapper's input
};
