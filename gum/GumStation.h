// One station of a jaw's gum: the section curves that cross the gum at a
// tooth (or at an end cap) and the points they are built from. Station 0 of
// a jaw is its front end cap, station 19 its back end cap; the station of
// slot s is s in the upper jaw and s - 16 in the lower jaw.
#pragma once

#include "core/NurbsCurve.h"
#include "core/VectorTypes.h"

#include <memory>

namespace gum {

struct GumStation {
    static constexpr int kCurves = 4;

    GumStation() {
        for (TaggedPoint3f* row : {side0Points, side1Points, frontPoints, backPoints, gumCurvePoints})
            for (int k = 0; k < 4; ++k) row[k].SetEmpty();
        for (TaggedPoint3f& p : endPoints) p.SetEmpty();
    }
    GumStation(const GumStation&) = delete;
    GumStation& operator=(const GumStation&) = delete;

    // Section curves 0-2 at the tooth's three gum-point positions, 3 in the
    // middle of an open gap after the tooth; null when absent.
    std::unique_ptr<NurbsCurve> curves[kCurves];
    TaggedPoint3f side0Points[4];     // 0-2 the tooth's side-0 gum points; 3 the mid-gap point
    TaggedPoint3f side1Points[4];     // 0-2 the side-1 gum points
    TaggedPoint3f frontPoints[4];     // samples of the front base line around the tooth
    TaggedPoint3f backPoints[4];      // samples of the back base line
    TaggedPoint3f gumCurvePoints[4];  // samples of the jaw gum curve
    TaggedPoint3f endPoints[6];       // end-tooth gum points: 0-2 first tooth, 3-5 last tooth
};

inline Vector3d ToVector(const TaggedPoint3f& p) { return Vector3d(p.x, p.y, p.z); }

}  // namespace gum
