// Parts of the tooth periphery that moves refresh: the jaw bones' hinge axis
// that whole-arch moves turn about, and the distance measuring tool. The
// libraries that build them implement these; while a member is null its
// steps are skipped.
#pragma once

#include "core/VectorTypes.h"

class ObbTreeHolder;

class IJawBoneHinge {
public:
    virtual ~IJawBoneHinge() = default;
    // A zero direction means no axis was loaded.
    virtual Vector3d GetAxisDirection() = 0;
    virtual Vector3d GetAxisCenter() = 0;
};

class IDistanceTool {
public:
    virtual ~IDistanceTool() = default;
    virtual bool IsActive() = 0;
    virtual void SetActive(bool active) = 0;
    // False when the point was not taken.
    virtual bool AddPoint(const double point[3], ObbTreeHolder* mesh) = 0;
    // The two points carried through their meshes' current transforms.
    virtual void UpdateWorldPoints() = 0;
    virtual void ShowDistance() = 0;
};
