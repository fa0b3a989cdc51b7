// Knot insertion and degree elevation of NurbsCurve. Both keep the curve's
// shape; the caller rebuilds the sample table afterwards.
#include "core/FloatCompare.h"
#include "core/NurbsCurve.h"

#include <vector>

namespace {

// Marks an elevated point that the base rule leaves undefined.
const Vector3f kNoPoint(999999.0f, 999999.0f, 999999.0f);

// A point counts as defined as soon as one coordinate differs from the marker; only a match in all
// three means it is missing.
bool IsDefined(const Vector3f& v) {
    return FloatCompare(v.x, kNoPoint.x) != 0 || FloatCompare(v.y, kNoPoint.y) != 0 ||
           FloatCompare(v.z, kNoPoint.z) != 0;
}

}  // namespace

// Boehm's algorithm: p - s blended points replace p - s - 1 old ones, so points and knots each
// grow by one. k must be the span that holds t. With cubic knots 0,0,0,0,1,1,1,1, t = 0.5 and k =
// 3, each alpha is 0.5: new points 1 to 3 are midpoints of old neighbours and old point 3 becomes
// point 4.
bool NurbsCurve::InsertKnot(float t, int k) {
    const int count = knots_->GetCount();
    if (count == 0 || k == 0) return false;
    const int p = degree_;
    const int n = points_->GetCount();
    // Only inside the curve's inner spans does an insertion keep its shape; the
    // indices below stay within the arrays there.
    if (!HasValidKnots() || k < p || k > count - p - 2) return false;
    const int s = knots_->Multiplicity(k, t);
    if (s > p) return false;
    if (n >= kNurbsCapacity || count >= kNurbsCapacity) return false;

    const float* u = knots_->Data();
    std::vector<Vector3f> blended;
    for (int i = k - p + 1; i <= k - s; ++i) {
        // With U[k] <= t < U[k+1], the knots i and i + p lie on either side of that span, so the
        // divisor is positive.
        const float alpha = (t - u[i]) / (u[i + p] - u[i]);
        blended.push_back(Vector3f::Add(Vector3f::ScalarTimes(alpha, PointAt(i)),
                                        Vector3f::ScalarTimes(1.0f - alpha, PointAt(i - 1))));
    }
    points_->AddPoint(-1.0f, -1.0f, -1.0f);
    // Runs from the top down so that each point is copied before it is overwritten. The blends
    // were buffered first because they read the old neighbours.
    for (int d = n; d >= k - s + 1; --d) points_->SetPoint(d, PointAt(d - 1));
    for (int i = k - p + 1, j = 0; i <= k - s; ++i, ++j) points_->SetPoint(i, blended[j]);
    knots_->InsertAfter(k, t);
    knotsInvalid_ = false;
    solved_ = false;  // the points no longer match the given ones one to one
    return true;
}

void NurbsCurve::InsertKnotAt(float t) { InsertKnot(t, knots_->FindSpan(t, 0)); }

// A value this curve already has keeps its multiplicity, even if other repeats it more often.
// Handing s on to the next search relies on other's knots being in ascending order.
void NurbsCurve::MergeKnots(const NurbsCurve& other) {
    const int p = degree_;
    int s = p + 1;
    for (int j = p + 1; j < other.knots_->GetCount(); ++j) {
        const float tau = other.knots_->GetKnot(j);
        s = knots_->FindSpan(tau, s);
        if (s > knots_->GetCount() - 2) break;
        if (knots_->Multiplicity(s, tau) == 0) InsertKnot(tau, s);
    }
}

// Returns a flat table: the number of distinct values, then a value and its multiplicity for each.
// Knots 0 (four times), 0.5 (once) and 1 (four times) are laid out as 3, 0, 4, 0.5, 1, 1, 4.
std::vector<float> NurbsCurve::GetDistinctKnots() const {
    std::vector<float> values;
    for (int i = knots_->GetCount() - 1; i >= 0; --i) {
        const float v = knots_->GetKnot(i);
        if (knots_->Multiplicity(i, v) == 1) values.insert(values.begin(), v);
    }
    const int d = static_cast<int>(values.size());
    std::vector<float> table(1 + 2 * static_cast<size_t>(d));
    table[0] = static_cast<float>(d);
    for (int g = 0; g < d; ++g) {
        table[1 + 2 * g] = values[g];
        table[2 + 2 * g] =
            static_cast<float>(knots_->Multiplicity(knots_->FindSpan(values[g], 0), values[g]));
    }
    return table;
}

// A divided difference of order k, not the full derivative: the degree factors are left out here
// and enter as a ratio through c in GetElevatedBasePoint.
Vector3f NurbsCurve::GetDerivativePoint(int i, int k) const {
    const int n = points_->GetCount();
    // Indices outside the points or knots (a caller's error) give the zero vector.
    if (i < 0 || k < 0 || i + k >= n || i + degree_ + 1 >= knots_->GetCount())
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (k == 0) return PointAt(i);
    const float a = knots_->GetKnot(i + degree_ + 1);
    const float b = knots_->GetKnot(i + k);
    if (FloatCompare(a, b) == 0) return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f d = Vector3f::Subtract(GetDerivativePoint(i + 1, k - 1), GetDerivativePoint(i, k - 1));
    return d.DivideBy(a - b);
}

Vector3f NurbsCurve::GetElevatedBasePoint(int i, int k, int e, const float* distinct) const {
    const int p = degree_;
    const int groups = static_cast<int>(distinct[0]);
    auto multiplicity = [&](int g) { return static_cast<int>(distinct[2 + 2 * g]); };

    // Ratio of the old degree factors to the elevated ones: p = 3, e = 1, k = 2 gives 3/4 * 2/3 =
    // 0.5.
    float c = 1.0f;
    for (int j = 1; j <= k; ++j)
        c *= static_cast<float>(p + 1 - j) / static_cast<float>(p + 1 + e - j);

    // Finds the group of elevated points that holds i, and the offset r in it. With multiplicities
    // 4, 1, 4 and e = 1 the groups are 2 and 5 points wide, so i = 3 gives r = 1 and, after the
    // step back, g = 1 and base = 1.
    int acc = 0;
    int r = -1;
    int g = 1;
    for (; g < groups; ++g) {
        const int width = e + multiplicity(g);
        if (i < acc + width) {
            r = i - acc;
            break;
        }
        acc += width;
    }
    if (r < 0) return kNoPoint;  // beyond the last group: no defined point
    g = g - 1;
    int base = 0;
    for (int h = 1; h <= g; ++h) base += multiplicity(h);

    if (g != 0) {
        if ((r == 0 && p >= k && k >= p + 1 - multiplicity(g)) || (k == p && e >= r))
            return Vector3f::ScalarTimes(c, GetDerivativePoint(base, k));
    } else if (r == 0 || (k == p && e >= r)) {
        return Vector3f::ScalarTimes(c, GetDerivativePoint(0, k));
    }
    return kNoPoint;
}

Vector3f NurbsCurve::GetElevatedPoint(int i, int k, int e, const float* distinct,
                                      const float* elevatedKnots) const {
    const int p = degree_;
    if (i <= 0 || k >= p) return GetElevatedBasePoint(i, k, e, distinct);
    // Reverses the difference quotient: a point is its left neighbour plus the knot distance times
    // the next higher difference. For cubic knots with one inner knot 0.5 and e = 1, point 1 is P0
    // + 0.5 * 0.75 * (P1 - P0) / 0.5, that is P0 / 4 + 3 * P1 / 4.
    const float delta = elevatedKnots[p + e + i] - elevatedKnots[i + k];
    const Vector3f a = GetElevatedPoint(i - 1, k, e, distinct, elevatedKnots);
    const Vector3f b = GetElevatedPoint(i - 1, k + 1, e, distinct, elevatedKnots);
    if (IsDefined(a) && IsDefined(b)) return Vector3f::Add(a, Vector3f::ScalarTimes(delta, b));
    return GetElevatedBasePoint(i, k, e, distinct);
}

void NurbsCurve::ElevateDegree(int e) {
    if (e <= 0 || !HasValidKnots()) return;
    const int p = degree_;
    const std::vector<float> table = GetDistinctKnots();
    const float* distinct = table.data();
    const int groups = static_cast<int>(distinct[0]);
    auto multiplicity = [&](int g) { return static_cast<int>(distinct[2 + 2 * g]); };

    std::vector<float> elevated;
    for (int g = 0; g < groups; ++g)
        for (int r = 0; r < multiplicity(g) + e; ++r) elevated.push_back(distinct[1 + 2 * g]);
    // Each distinct knot gains e repeats. A cubic with one simple inner knot and e = 1 gets 5 + 2
    // = 7 points and 5 + 2 + 5 = 12 knots, which is 7 + 3 + 1 + 1.
    int newCount = e + p + 1;
    for (int g = 1; g <= groups - 2; ++g) newCount += e + multiplicity(g);
    // The elevated curve must fit in the fixed arrays, and its knots must match
    // its points, or nothing changes.
    if (groups < 2 || newCount > kNurbsCapacity ||
        static_cast<int>(elevated.size()) > kNurbsCapacity ||
        static_cast<int>(elevated.size()) != newCount + p + e + 1)
        return;
    // The recursion reads U'[p + e + i] up to i = n' - 1, inside U'.
    std::vector<Vector3f> q;
    q.reserve(static_cast<size_t>(newCount));
    for (int r = 0; r < newCount; ++r)
        q.push_back(GetElevatedPoint(r, 0, e, distinct, elevated.data()));

    // The old points, knots and degree are replaced only now, because the recursion above reads
    // all three for each new point.
    points_->RemoveAll();
    for (const Vector3f& v : q) points_->AddPoint(v.x, v.y, v.z);
    knots_->Clear();
    for (float v : elevated) knots_->Append(v);
    knotsInvalid_ = false;
    solved_ = false;
    degree_ += e;
}
