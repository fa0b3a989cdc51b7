// A thin closed cylinder drawn from one point to another (the line-like marks
// of the bite sections, pins, roots and annotations).
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkOpenGLActor.h>

class CylinderActor : public vtkOpenGLActor {
public:
    // An actor without geometry (what NewInstance makes).
    static CylinderActor* New();
    // From a to b; equal points give a cylinder of height 0 at a, unturned.
    static CylinderActor* New(const Vector3f& a, const Vector3f& b, float radius);
    vtkTypeMacroUnderBaseName(CylinderActor, vtkOpenGLActor);

protected:
    CylinderActor() = default;
    ~CylinderActor() override = default;

private:
    CylinderActor(const CylinderActor&) = delete;
    void operator=(const CylinderActor&) = delete;
};
