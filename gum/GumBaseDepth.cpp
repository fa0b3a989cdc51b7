// How deep a jaw's gum reaches below its occlusal plane. Below long crowns
// the gum lines come close to a base at the usual depth, and the gum between
// them and a back line far behind the teeth runs out as a flat shelf behind
// the crowns instead of falling away from them.
#include "gum/GumSurfaceBase.h"

#include "gum/GumBasePlane.h"
#include "gum/GumLineFit.h"

#include <algorithm>

namespace gum {

double GumSurfaceBase::BaseDepthBeneathGumLines(int jaw, GumBasePlane& plane, const Vector3d& normal,
                                                const BaseLineSettings& settings) {
    double depth = settings.depth;
    if (settings.gumBeneathLines <= 0.0f) return depth;
    for (const SceneGumLine& line : JawGumLines(arch_, gumLineInfo_, jaw))
        for (const Vector3d& p : line.points)
            depth = std::max(depth, (plane.ProjectPoint(p) - p).Dot(normal) + settings.gumBeneathLines);
    return depth;
}

}  // namespace gum
