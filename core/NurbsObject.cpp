/*
 * Turns point spacing into parameters and knots, evaluates basis functions over those knots, and
 * solves for control points that make a cubic pass through given points. The chord knots place the
 * inner knots of a cubic on point parameters, and the interpolation matrix relies on this when it
 * evaluates its inner rows at knots. Its inverse is then applied to a point list. For sampling,
 * the span table tells a caller which p + 1 basis functions to evaluate.
 */
#include "core/NurbsObject.h"

#include "core/ClapackFunsPackage.h"
#include "core/NurbsArrays.h"

#include <algorithm>
#include <cmath>

float NurbsObject::BasisFunction(int i, int p, float t, const NurbsKnotVector* knots) {
    if (knots == nullptr || i < 0 || p < 0 || i + p + 1 >= knots->GetCount()) return 0.0f;
    const float* u = knots->Data();
    // One row of the triangular table at a time: row d holds N(i + j, d), and
    // ascending j reads N(i + j + 1, d - 1) before it is overwritten.
    float n[kNurbsCapacity];
    for (int j = 0; j <= p; ++j) {
        const int k = i + j;
        const bool inside = u[k] <= t && t < u[k + 1];
        // At t = 1 the empty spans between repeated end knots also start at 1. With knots
        // 0.5,1,1,1,1 all four entries do, but the zero denominators cancel the later ones and the
        // result is 1, not 4.
        const bool atEnd = t == 1.0f && u[k + 1] == 1.0f;
        n[j] = inside || atEnd ? 1.0f : 0.0f;
    }
    for (int d = 1; d <= p; ++d) {
        for (int j = 0; j <= p - d; ++j) {
            const int k = i + j;
            const float leftDen = u[k + d] - u[k];
            const float rightDen = u[k + d + 1] - u[k + 1];
            const float alpha = leftDen == 0.0f ? 0.0f : (t - u[k]) / leftDen;
            const float beta = rightDen == 0.0f ? 0.0f : (u[k + d + 1] - t) / rightDen;
            n[j] = alpha * n[j] + beta * n[j + 1];
        }
    }
    return n[0];
}

bool NurbsObject::BuildChordKnots(int p, NurbsPointList* points, NurbsKnotVector* knots,
                                  float total, const float* chords) {
    if (points == nullptr || knots == nullptr || p < 0) return false;
    const int n = points->GetCount();
    if (n < p + 1 || chords == nullptr || !(total > 0.0f) || !std::isfinite(total)) return false;
    // Knots are appended behind those already there, so the old ones count towards the capacity; a
    // caller wanting a fresh vector clears it first.
    if (knots->GetCount() + n + p + 1 > kNurbsCapacity) return false;

    points->SetParameter(0, 0.0f);
    float sum = 0.0f;
    for (int i = 1; i < n; ++i) {
        sum += chords[i - 1];
        points->SetParameter(i, sum / total);
    }

    for (int i = 0; i <= p; ++i) knots->Append(0.0f);
    const int half = p / 2;
    float s = 0.0f;
    for (int i = 0; i < half; ++i) s += chords[i];
    int j = half;
    for (int inner = 0; inner < n - p - 1; ++inner, ++j) {
        // For odd p the knot is a point's parameter, for even p the middle between two. Chords 1,
        // 2, 1, 4 (total 8) give 3/8 = 0.375 for p = 3, and 0.25 and 0.4375 for p = 2.
        const float knot = (p % 2 == 1) ? (s + chords[j]) / total : (s + chords[j] / 2.0f) / total;
        knots->Append(knot);
        s = s + chords[j];
    }
    for (int i = 0; i <= p; ++i) knots->Append(1.0f);
    return true;
}

std::vector<int> NurbsObject::BuildSpanTable(const NurbsKnotVector* knots, int p, float step,
                                             int count) {
    std::vector<int> spans(count > 0 ? static_cast<size_t>(count) : 0, 0);
    if (knots == nullptr || count <= 0 || p < 0) return spans;
    const int m = knots->GetCount();
    const int last = std::max(0, m - 2 * p - 2);  // first control point of the last span
    int start = 0;
    for (int i = p + 1; i <= m - p - 1 && start < count; ++i) {
        const double q = (static_cast<double>(knots->GetKnot(i)) / step * 10000.0 + 5.0) / 10000.0;
        // Clamped before the conversion: a NaN or a huge quotient must not
        // become an index.
        const double bounded = std::isnan(q) ? -1.0 : std::clamp(q, -1.0, count - 1.0);
        const int e = static_cast<int>(std::trunc(bounded));
        // Samples up to knot i use the span ending there, whose first control point is i - p - 1.
        // With cubic knots 0,0,0,0,0.5,1,1,1,1, step 0.25 and 5 samples, samples 0 to 2 get 0 and
        // samples 3 and 4 get 1.
        for (int k = start; k <= e; ++k) spans[k] = std::clamp(i - p - 1, 0, last);
        start = std::max(start, e + 1);
    }
    // Samples the rounding left beyond the last knot belong to the last span.
    for (int k = start; k < count; ++k) spans[k] = last;
    return spans;
}

std::vector<float> NurbsObject::BuildInterpolationMatrix(const NurbsPointList* points,
                                                         const NurbsKnotVector* knots, float a, float b) {
    constexpr int p = 3;
    if (points == nullptr || knots == nullptr) return {};
    const int n = points->GetCount();
    if (n < 7 || knots->GetCount() != n + p + 1) return {};

    std::vector<float> m(static_cast<size_t>(n) * n, 0.0f);
    auto at = [&](int r, int c) -> float& { return m[static_cast<size_t>(r) * n + c]; };
    at(0, 0) = 1.0f;
    for (int j = 0; j <= 3; ++j) at(1, j) = BasisFunction(j, p, a, knots);
    // Only three cubic basis functions are non-zero at a simple knot, hence three entries per row.
    // For n = 7, rows 2 to 4 use U[4] to U[6], which are all the inner knots.
    for (int i = 2; i <= n - 3; ++i) {
        const float tau = knots->GetKnot(i + 2);
        for (int j = 0; j <= 2; ++j) at(i, i - 1 + j) = BasisFunction(i - 1 + j, p, tau, knots);
    }
    for (int j = 0; j <= 3; ++j) at(n - 2, n - 4 + j) = BasisFunction(n - 4 + j, p, b, knots);
    at(n - 1, n - 1) = 1.0f;

    if (!ClapackFunsPackage::InvertMatrix(m.data(), n)) return {};
    return m;
}

// inverse must be n x n for this list's n. Results go to a separate buffer because each new point
// depends on all the old ones.
void NurbsObject::SolveControlPoints(const float* inverse, NurbsPointList* points) {
    const int n = points->GetCount();
    std::vector<float> in(3 * static_cast<size_t>(n)), out(3 * static_cast<size_t>(n));
    float* x = in.data();
    float* y = x + n;
    float* z = y + n;
    for (int i = 0; i < n; ++i) points->GetPointXYZ(i, &x[i], &y[i], &z[i]);
    float* xs = out.data();
    float* ys = xs + n;
    float* zs = ys + n;
    ClapackFunsPackage::MatrixVectorProduct(inverse, n, n, x, xs);
    ClapackFunsPackage::MatrixVectorProduct(inverse, n, n, y, ys);
    ClapackFunsPackage::MatrixVectorProduct(inverse, n, n, z, zs);
    for (int i = 0; i < n; ++i) points->SetPoint(i, xs[i], ys[i], zs[i]);
}
