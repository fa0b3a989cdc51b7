/*
 * Moves each jaw's reference plane to the axis points of its reference teeth. UpdateIfTeethChanged
 * picks the jaws touched by the changed slots, has UpdateFromCrownAxes set their three points, and
 * then refreshes the plane's actors.
 */
#include "model/AndrewsPlane.h"

#include "model/ClinicalCrownMajorAxis.h"

void AndrewsPlane::UpdateFromCrownAxes(ClinicalCrownMajorAxis* axes, int jaw) {
    if (!axes) return;
    jaw = Jaw(jaw);
    int first, middle, last;
    ChooseReferenceTeeth(jaw, first, middle, last);
    const int left = jaw == 0 ? 8 : 24;
    Vector3d points[3] = {GetPlanePoint(jaw, 0), GetPlanePoint(jaw, 1), GetPlanePoint(jaw, 2)};
    // Here the middle point is halfway between teeth 8 and 9, or 24 and 25 in the lower jaw.
    if (middle == 10) {
        const float* a = axes->GetReferencePoint(left);
        if (!a) return;
        // The coordinates are copied before the next call, so the sum does not depend on the first
        // pointer staying valid.
        const double ax = a[0], ay = a[1], az = a[2];
        const float* b = axes->GetReferencePoint(left + 1);
        if (!b) return;
        points[1] = Vector3d(ax + b[0], ay + b[1], az + b[2]) * 0.5;
    } else {
        const float* m = middle > 0 ? axes->GetReferencePoint(middle) : nullptr;
        if (!m) return;
        points[1].Set(m[0], m[1], m[2]);
    }
    // A reference tooth without an axis point leaves its point as it was.
    if (const float* a = first > 0 ? axes->GetReferencePoint(first) : nullptr) points[0].Set(a[0], a[1], a[2]);
    if (const float* c = last > 0 ? axes->GetReferencePoint(last) : nullptr) points[2].Set(c[0], c[1], c[2]);
    SetPlanePoints(jaw, points[0], points[1], points[2]);
}

void AndrewsPlane::UpdateIfTeethChanged(const int* slots, int count, ClinicalCrownMajorAxis* axes) {
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!UsesReferenceTooth(jaw, slots, count)) continue;
        UpdateFromCrownAxes(axes, jaw);
        if (RefreshPoints(jaw, false)) UpdatePlaneActors(jaw, "");
    }
}
