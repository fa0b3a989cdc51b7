/*
 * Builds an arrow actor from a VTK source and mapper, then places, turns and names it. Direction
 * is kept only as the actor's orientation, so position and direction can be set in either order.
 * The name lives in a fixed buffer inside the actor.
 */
#include "scene/ArrowActor.h"

#include <vtkArrowSource.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPolyDataMapper.h>

#include <algorithm>
#include <cmath>
#include <cstring>

vtkStandardNewMacro(ArrowActor);

ArrowActor* ArrowActor::New(double shaftRadius, double tipRadius, double tipLength, int shaftResolution,
                            int tipResolution, int scale) {
    // The caller owns this reference and must release it or hand it to a smart pointer.
    ArrowActor* actor = New();
    vtkNew<vtkArrowSource> source;
    source->SetShaftRadius(static_cast<float>(shaftRadius));
    source->SetTipRadius(static_cast<float>(tipRadius));
    source->SetTipLength(static_cast<float>(tipLength));
    source->SetShaftResolution(shaftResolution);
    source->SetTipResolution(tipResolution);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(source->GetOutputPort());
    actor->SetMapper(mapper);
    actor->SetScale(scale);
    return actor;
}

void ArrowActor::SetPosition(const Vector3d& position) {
    SetPosition(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z));
}

void ArrowActor::SetDirection(const Vector3d& direction) {
    // RotateWXYZ adds to the present orientation, so without this reset successive directions
    // would pile up.
    SetOrientation(0.0, 0.0, 0.0);
    const double length = direction.Length();
    if (!(length > 0.0)) return;  // no direction (or not a number): stays along +x
    Vector3d u = direction;
    u.DivideBy(length);
    // Rounding can push u.x just past 1, where acos gives NaN. For (0, 2, 0), u is (0, 1, 0), and
    // the turn is 90 degrees about +z.
    const double angle = std::acos(std::clamp(u.x, -1.0, 1.0));
    Vector3d axis = Vector3d::Cross(Vector3d(1, 0, 0), u);
    if (!(axis.x == 0.0 && axis.y == 0.0 && axis.z == 0.0)) {
        axis.Normalize();
        RotateWXYZ(vtkMath::DegreesFromRadians(angle), axis.x, axis.y, axis.z);
    } else if (angle > 0.0) {
        RotateWXYZ(180.0, 0.0, 1.0, 0.0);  // along -x
    }
}

void ArrowActor::SetName(const char* name) {
    std::memset(name_, 0, sizeof name_);
    if (name != nullptr) std::strncpy(name_, name, kNameSize - 1);
}
