/*
 * Holds the arithmetic of the crowding analysis as free functions that keep no state between
 * calls. InsertArchPoint edits a curve in place, and ArchLength measures the result. ComputeBolton
 * adds up widths that it asks for slot by slot through a callback, so it needs no knowledge of
 * teeth or scenes. WriteCrowdFile and ReadCrowdFile must agree on one byte layout: two counts,
 * then the upper points, then the lower ones.
 */
#include "analysis/CrowdingRules.h"

#include "core/ByteIO.h"
#include "core/CheckedValue.h"
#include "core/NurbsCurve.h"

#include <cmath>
#include <cstdio>

namespace crowding {

namespace {

constexpr double kRemoveDistance = 0.5;   // mm from an existing point
constexpr double kEndParameter = 0.1;     // of the segment, from that end
constexpr double kInsertDistance = 20.0;  // mm from the segment
constexpr int kMaxPoints = 100;           // a curve holds no more

Vector3d PointOf(const NurbsCurve& points, int i) {
    float x, y, z;
    points.GetControlPointXYZ(i, &x, &y, &z);
    return Vector3d(x, y, z);
}

}  // namespace

void InsertArchPoint(NurbsCurve& points, const float point[3]) {
    const int n = points.GetControlPointCount();
    if (n == 0) {
        points.AddControlPoint(point[0], point[1], point[2]);
        return;
    }
    const Vector3d p(point[0], point[1], point[2]);
    // 99999 stands for no distance yet. With a single point the loop never runs, dFirst equals
    // dLast, and the new point is appended.
    double best = 99999, dFirst = 99999, dLast = 99999;
    int bestIndex = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const Vector3d a = PointOf(points, i), b = PointOf(points, i + 1);
        const Vector3d ab = Vector3d::Subtract(b, a);
        const double squared = ab.SquaredLength();
        // Two equal points give no direction to project on.
        if (squared == 0) continue;
        // t is the place of the click's projection along the segment, 0 at a and 1 at b. For a =
        // (0,0,0), b = (10,0,0) and p = (4,3,0), t is 0.4, the closest point is (4,0,0) and d is
        // 3.
        const double t = Vector3d::Subtract(p, a).Dot(ab) / squared;
        const Vector3d closest = t < 0 ? a : t > 1 ? b : Vector3d::Add(a, ab.Scale(t));
        const double d = Vector3d::Subtract(p, closest).Length();
        if (i == 0) dFirst = d;
        if (i == n - 2) dLast = d;
        // d is the distance to the segment and t tells which end is near: on a 10 mm segment, a
        // click 0.8 mm along and 0.2 mm aside removes point i. The return must follow at once,
        // since n and the indices no longer fit the shortened list.
        if (std::fabs(t) < kEndParameter && d < kRemoveDistance) {
            points.GetPointList()->RemovePoint(i);
            return;
        }
        if (std::fabs(1 - t) < kEndParameter && d < kRemoveDistance) {
            points.GetPointList()->RemovePoint(i + 1);
            return;
        }
        // A projection beyond either end cannot win the insertion; such a segment has only served
        // the removal tests and the two end distances.
        if (t < 0 || t > 1) continue;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    const Vector3f at(point[0], point[1], point[2]);
    // Segment i joins points i and i + 1, so inserting at bestIndex + 1 puts the new point between
    // them.
    if (bestIndex != -1 && best < kInsertDistance)
        points.GetPointList()->InsertPoint(bestIndex + 1, at);
    else if (dFirst < dLast)
        points.GetPointList()->InsertPoint(0, at);
    else
        points.AddControlPoint(point[0], point[1], point[2]);
}

float CutToHundredths(float value) {
    // In double: a float product would round 1.15 up to 115 hundredths.
    return static_cast<float>(static_cast<long long>(static_cast<double>(value) * 100.0)) / 100.0f;
}

float ArchLength(const NurbsCurve& points) {
    if (points.GetControlPointCount() == 0) return 0;
    float total = 0;
    points.GetPointList()->GetChordLengths(&total);
    return CutToHundredths(total);
}

BoltonSums ComputeBolton(const ToothWidth& width) {
    // Both ends of the range are included. A slot without a width adds nothing, so a missing tooth
    // makes its jaw's sum smaller.
    auto sum = [&width](int from, int to) {
        float s = 0;
        for (int slot = from; slot <= to; ++slot)
            if (std::optional<float> w = width(slot)) s += *w;
        return s;
    };
    BoltonSums b;
    // Upper slots run from 3 to 14 and lower ones from 19 to 30; the narrower spans drop the same
    // number of slots at each end, such as 6 to 11 for the canines.
    b.sum66[0] = sum(3, 14);
    b.sum66[1] = sum(19, 30);
    b.ratio66 = b.sum66[1] / b.sum66[0];
    b.sum33[0] = sum(6, 11);
    b.sum33[1] = sum(22, 27);
    b.ratio33 = b.sum33[1] / b.sum33[0];
    b.sum55[0] = sum(4, 13);
    b.sum55[1] = sum(20, 29);
    return b;
}

std::string FormatHundredths(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(value));
    std::string s = text;
    // A small negative value such as -0.004 rounds to zero but keeps its sign in the printed text.
    if (s == "-0.00") s = "0.00";
    return s;
}

std::string FormatIndex(float lowerSum, float upperSum) {
    // The divisor is tested before the division; sums of 45 and 60 give "0.75".
    if (upperSum == 0) return "--";
    return FormatHundredths(lowerSum / upperSum);
}

std::string WriteCrowdFile(const NurbsCurve& upper, const NurbsCurve& lower) {
    const int nu = upper.GetControlPointCount(), nl = lower.GetControlPointCount();
    // Two 4-byte counts, then 12 bytes a point: two upper points and one lower make 44 bytes.
    std::string bytes(8 + 12 * std::size_t(nu + nl), '\0');
    int at = 0;
    byteio::PutInt(bytes.data(), at, nu);
    byteio::PutInt(bytes.data(), at, nl);
    for (const NurbsCurve* curve : {&upper, &lower})
        for (int i = 0; i < curve->GetControlPointCount(); ++i) {
            float x, y, z;
            curve->GetControlPointXYZ(i, &x, &y, &z);
            byteio::PutFloat(bytes.data(), at, x);
            byteio::PutFloat(bytes.data(), at, y);
            byteio::PutFloat(bytes.data(), at, z);
        }
    return bytes;
}

bool ReadCrowdFile(const std::string& bytes, std::vector<Vector3f>& upper, std::vector<Vector3f>& lower) {
    if (bytes.size() < 8) return false;
    int at = 0;
    const std::int32_t nu = byteio::GetInt(bytes.data(), at);
    const std::int32_t nl = byteio::GetInt(bytes.data(), at);
    // The counts are bounded before they are added, so nu + nl cannot overflow or go negative in
    // the size test below.
    if (nu < 0 || nl < 0 || nu > kMaxPoints || nl > kMaxPoints) return false;
    if (bytes.size() != 8 + 12 * std::size_t(nu + nl)) return false;
    // Points gather here and reach the caller's lists only after the last one has passed, so a bad
    // coordinate midway changes nothing.
    std::vector<Vector3f> read[2];
    for (int jaw = 0; jaw < 2; ++jaw)
        for (int i = 0; i < (jaw == 0 ? nu : nl); ++i) {
            Vector3f p;
            p.x = byteio::GetFloat(bytes.data(), at);
            p.y = byteio::GetFloat(bytes.data(), at);
            p.z = byteio::GetFloat(bytes.data(), at);
            // Points beyond a case would enter the arch curves.
            if (!checked::Coordinate(p.x) || !checked::Coordinate(p.y) || !checked::Coordinate(p.z)) return false;
            read[jaw].push_back(p);
        }
    upper = std::move(read[0]);
    lower = std::move(read[1]);
    return true;
}

}  // namespace crowding
