// The reference plane of each jaw laid through the clinical crown long axes:
// an occlusal plane whose three points are the axis points of the jaw's
// reference teeth (the middle one between the central incisors when both
// are there). It follows those teeth when they move.
#pragma once

#include "model/OcclusalPlane.h"

class ClinicalCrownMajorAxis;

class AndrewsPlane : public OcclusalPlane {
public:
    AndrewsPlane() = default;
    ~AndrewsPlane() override = default;

    // The jaw's three points from the crown axes; a point whose tooth has no
    // axis point keeps its value, and without the middle point nothing changes.
    void UpdateFromCrownAxes(ClinicalCrownMajorAxis* axes, int jaw);
    void UpdateIfTeethChanged(const int* slots, int count, ClinicalCrownMajorAxis* axes);
};
