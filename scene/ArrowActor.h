// An actor drawing a VTK arrow glyph (built along +x from the origin) that
// can be turned onto any direction and carries a short name ("X+", "Y-", ...)
// that a pick compares.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkOpenGLActor.h>

class ArrowActor : public vtkOpenGLActor {
public:
    // An actor without a glyph (what NewInstance makes).
    static ArrowActor* New();
    static ArrowActor* New(double shaftRadius, double tipRadius, double tipLength, int shaftResolution,
                           int tipResolution, int scale);
    vtkTypeMacroUnderBaseName(ArrowActor, vtkOpenGLActor);

    using vtkOpenGLActor::SetPosition;
    void SetPosition(const Vector3d& position);
    // Turns the arrow from +x onto the direction (a fresh turn each time).
    void SetDirection(const Vector3d& direction);

    static constexpr int kNameSize = 12;
    // Zero-terminated; longer names are cut to 11 characters.
    void SetName(const char* name);
    const char* GetName() const { return name_; }

protected:
    ArrowActor() = default;
    ~ArrowActor() override = default;

private:
    ArrowActor(const ArrowActor&) = delete;
    void operator=(const ArrowActor&) = delete;

    char name_[kNameSize] = {};
};
