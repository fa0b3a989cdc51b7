// The numbers of the crowding and Bolton analysis, apart from any drawing:
// where a double-clicked arch point goes, the arch length, the crown-width
// sums and indices, their texts, and the Crowd.dat file form.
#pragma once

#include "core/VectorTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class NurbsCurve;

namespace crowding {

// Places a picked point among a jaw's arch points: a point clicked within
// 0.5 mm of an existing point near that end of a segment removes it; else
// it goes into the nearest segment it projects onto within 20 mm; else it
// extends the line at the nearer end. Segments of zero length are skipped.
void InsertArchPoint(NurbsCurve& points, const float point[3]);

// Cut toward zero to hundredths, as every length and difference shown is.
float CutToHundredths(float value);

// The length of the polyline through the points, cut to hundredths.
float ArchLength(const NurbsCurve& points);

// Crown-width sums per jaw (0 upper, 1 lower) over the first molars (6-6),
// canines (3-3) and second premolars (5-5), and the Bolton indices lower
// over upper.
struct BoltonSums {
    float sum66[2] = {0, 0};
    float sum33[2] = {0, 0};
    float sum55[2] = {0, 0};
    float ratio66 = 0;
    float ratio33 = 0;
};

// The width of the tooth in a slot; none for an empty slot or an extracted tooth.
using ToothWidth = std::function<std::optional<float>(int slot)>;
BoltonSums ComputeBolton(const ToothWidth& width);

// "%0.2f" of a value, never "-0.00".
std::string FormatHundredths(float value);
// An index shown in the window: "--" when the upper sum is 0 (no index).
std::string FormatIndex(float lowerSum, float upperSum);

// Crowd.dat: the counts of upper and lower points, then each point's x, y, z
// as float32, little-endian.
std::string WriteCrowdFile(const NurbsCurve& upper, const NurbsCurve& lower);
// False, leaving the lists untouched, unless the bytes hold exactly the
// points their counts give (at most 100 a jaw), every value finite.
bool ReadCrowdFile(const std::string& bytes, std::vector<Vector3f>& upper, std::vector<Vector3f>& lower);

}  // namespace crowding
