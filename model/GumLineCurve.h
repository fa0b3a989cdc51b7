// A path of up to 50 points over a crown surface. The gum-line file stores
// these records verbatim (little-endian, no padding), and the surface walk
// returns its paths in the same record, so layout is fixed at 3032 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct GumLineCurve {
    static constexpr int kMaxPoints = 50;

    double points[kMaxPoints][3];    // mesh coordinates; after the last point (-1,-1,-1) when there is room
    int32_t edgeIds[kMaxPoints][2];  // crown edge the point lies on, (-1, point id) on a mesh vertex
    int32_t cellIds[kMaxPoints];     // crown triangle the path runs through from the point
    double normals[kMaxPoints][3];   // unit vector per point
    int32_t lastIndex;               // index of the last valid point; below 1: empty record
    int32_t endCell;                 // triangle reached at the end, -1 none (the walk: -1/-2 end states)
    float startPoint[3];             // the walk leaves its last start-search plane normal here
    float targetPoint[3];            // the walk leaves the start point it was given here

    bool IsEmpty() const { return lastIndex < 1; }
};

static_assert(sizeof(GumLineCurve) == 3032, "gum-line records are 3032 bytes on disk");
static_assert(offsetof(GumLineCurve, edgeIds) == 1200, "record layout");
static_assert(offsetof(GumLineCurve, cellIds) == 1600, "record layout");
static_assert(offsetof(GumLineCurve, normals) == 1800, "record layout");
static_assert(offsetof(GumLineCurve, lastIndex) == 3000, "record layout");
static_assert(offsetof(GumLineCurve, endCell) == 3004, "record layout");
static_assert(offsetof(GumLineCurve, startPoint) == 3008, "record layout");
static_assert(offsetof(GumLineCurve, targetPoint) == 3020, "record layout");
