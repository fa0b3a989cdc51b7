// The geometry the grid fit's passes share: polylines along a column, a
// plane crossing a gum line, the skin cut by a plane, a crown's axis.
#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"


#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gum::fit {

namespace {

// Points per row of a column taken along the curve through the rows.
constexpr int kDensity = 4;
// A plane cuts the skin's rows within this many columns of where it stands.
constexpr int kCutWindow = 20;

}  // namespace

// Walks the column piece by piece and gives the length along it where it comes nearest q, held
// within from..to. When no piece reaches into that range, as with a column of one point, it gives
// back from and a distance of 1e150, so a caller that may ask for an empty range must test the
// distance.
double NearestAlong(const Column& col, const Vector3d& q, double* distance, double from, double to) {
    const std::size_t n = col.points.size();
    // The squared distance from q to piece i (clipped to from..to) and the
    // length along the column where it comes nearest; false for a piece
    // lying wholly outside from..to.
    auto piece = [&](std::size_t i, double* d, double* s) {
        const double s0 = col.along[i - 1], s1 = col.along[i];
        if (s1 < from || s0 > to) return false;
        const Vector3d a = col.points[i - 1], e = col.points[i] - a;
        const double ee = e.Dot(e);
        // Only a piece reaching past from or to is clipped.
        const double lo = s1 > s0 && s0 < from ? std::max(0.0, (from - s0) / (s1 - s0)) : 0.0;
        const double hi = s1 > s0 && s1 > to ? std::min(1.0, (to - s0) / (s1 - s0)) : 1.0;
        // Clamping t to lo..hi keeps the answer in range. On a piece running from 2 to 4 with from
        // at 3, lo is 0.5, so a q beside the piece's start is measured to its middle, at length 3.
        // A piece of no length has no direction to project on and takes lo.
        const double t = ee > 0.0 ? std::clamp((q - a).Dot(e) / ee, lo, hi) : lo;
        const Vector3d off = a + e * t - q;
        *d = off.Dot(off);  // squared: one root at the end
        *s = col.along[i - 1] + t * (col.along[i] - col.along[i - 1]);
        return true;
    };
    // A piece near q, taken first, bounds how near the nearest lies: a piece
    // whose start lies farther from q than that and its own length comes no
    // nearer and is passed over. The nearest is still the first piece, in
    // order, that comes as near as any.
    constexpr std::size_t kEvery = 8;
    double bound = 1e300;
    {
        std::size_t guess = 0;
        double nearest = 1e300;
        // A coarse look at one point in eight. It need not find the nearest piece: a poor guess
        // loosens the bound and costs time, but doesn't change the answer.
        for (std::size_t i = 0; i < n; i += kEvery) {
            const Vector3d off = col.points[i] - q;
            if (off.Dot(off) < nearest) {
                nearest = off.Dot(off);
                guess = i;
            }
        }
        // The two pieces that meet at the guessed point. If both lie outside from..to the bound
        // stays at 1e300 and the search below passes over nothing.
        for (const std::size_t i : {guess, guess + 1})
            if (i >= 1 && i < n) {
                double d = 0.0, s = 0.0;
                if (piece(i, &d, &s)) bound = std::min(bound, d);
            }
    }
    // With slack for rounding: a piece passed over lies well beyond it.
    const double reach = bound < 1e300 ? std::sqrt(bound) + 1e-9 : 1e300;
    double best = 1e300, at = from;
    for (std::size_t i = 1; i < n; ++i) {
        if (reach < 1e300) {
            const Vector3d off = col.points[i - 1] - q;
            // With reach 2 and a piece 0.5 long, a start more than 2.5 from q leaves the whole
            // piece farther than 2.
            const double far = reach + (col.along[i] - col.along[i - 1]) * (1.0 + 1e-9) + 1e-9;
            if (off.Dot(off) > far * far * (1.0 + 1e-9)) continue;
        }
        double d = 0.0, s = 0.0;
        if (!piece(i, &d, &s)) continue;
        if (d < best) {
            best = d;
            at = s;
        }
    }
    if (distance) *distance = std::sqrt(best);
    return at;
}

// Runs a Catmull-Rom curve through the raw rows, four points to a row, and records the chord
// length walked up to each point. Row r lands unchanged at index 4r, so 5 rows give 17 points. The
// column needs at least one row, and along has one entry for each point, which NearestAlong and
// CrestTop count on.
Column SmoothColumn(const std::vector<Vector3d>& raw) {
    Column col;
    const int rows = static_cast<int>(raw.size());
    col.points.reserve(static_cast<std::size_t>(std::max(rows - 1, 0)) * kDensity + 1);
    col.along.reserve(col.points.capacity());
    for (int r = 0; r + 1 < rows; ++r) {
        // At either end the missing neighbour is replaced by the end row itself.
        const Vector3d &p0 = raw[r > 0 ? r - 1 : 0], &p1 = raw[r], &p2 = raw[r + 1],
                       &p3 = raw[r + 2 < rows ? r + 2 : rows - 1];
        for (int k = 0; k < kDensity; ++k) {
            const double t = static_cast<double>(k) / kDensity, t2 = t * t, t3 = t2 * t;
            col.points.push_back(
                (p1 * 2.0 + (p2 - p0) * t + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * t2 + (p1 * 3.0 - p0 - p2 * 3.0 + p3) * t3) *
                0.5);
        }
    }
    // The loop stops short of t = 1 on its last piece, so the last row is added here.
    col.points.push_back(raw.back());
    double walked = 0.0;
    for (std::size_t i = 0; i < col.points.size(); ++i) {
        if (i > 0) walked += (col.points[i] - col.points[i - 1]).Length();
        col.along.push_back(walked);
    }
    return col;
}

// Measures each point's distance from the straight line through the first and last points. The
// first of equals wins, and a straight run gives index 0 and distance 0. The list must not be
// empty and distance must not be null.
std::size_t FarthestFromEnds(const std::vector<Vector3d>& p, double* distance) {
    const Vector3d a = p.front(), u = UnitVector(p.back() - a);
    double far = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector3d d = p[i] - a, across = d - u * d.Dot(u);
        const double off = across.Dot(across);  // squared: one root at the end
        if (off > far) {
            far = off;
            at = i;
        }
    }
    *distance = std::sqrt(far);
    return at;
}

double CrestTop(const Column& col) {
    double far = 0.0;
    return col.along[FarthestFromEnds(col.points, &far)];
}

// The normal of the plane through the column's two ends and its farthest point. Ends at (0,0,0)
// and (4,0,0) with a top at (2,3,0) give (0,0,1); the same points in reverse order give the
// opposite sign. Ends that meet or a nearly straight column fix no plane and give the zero vector,
// which callers must test for.
Vector3d ColumnNormal(const std::vector<Vector3d>& p) {
    const Vector3d a = p.front(), e = p.back() - a;
    if (e.Length() < 1e-6) return Vector3d(0, 0, 0);
    double far = 0.0;
    const Vector3d top = p[FarthestFromEnds(p, &far)];
    if (far < 1e-3) return Vector3d(0, 0, 0);
    return UnitVector(Vector3d::Cross(e, top - a));
}

// Appends steps + 1 points to out, keeping each of the line's own points among them and sharing
// the steps by length. Pieces 3 and 1 long with 8 steps put the corner at step 6. The line needs
// two points or more, and steps must be no fewer than its pieces.
void PlaceAlong(const std::vector<Vector3d>& line, int steps, std::vector<Vector3d>& out) {
    const int pieces = static_cast<int>(line.size()) - 1;
    std::vector<double> upTo{0.0};
    for (int i = 0; i < pieces; ++i) upTo.push_back(upTo.back() + (line[i + 1] - line[i]).Length());
    std::vector<int> at{0};
    for (int i = 1; i < pieces; ++i) {
        const int k = upTo.back() > 0.0 ? static_cast<int>(std::lround(steps * upTo[i] / upTo.back())) : i;
        // Gives each piece at least one step and leaves one for each piece still to come. With
        // pieces 0.1 and 9.9 long and 10 steps, the corner rounds to step 0 and is moved to 1;
        // otherwise the division below would be by zero.
        at.push_back(std::clamp(k, at.back() + 1, steps - (pieces - i)));
    }
    at.push_back(steps);
    out.push_back(line.front());
    for (int i = 0; i < pieces; ++i)
        for (int k = at[i] + 1; k <= at[i + 1]; ++k)
            out.push_back(Mix(line[i], line[i + 1], static_cast<double>(k - at[i]) / (at[i + 1] - at[i])));
}

// Cuts the closed gum line with the plane through o and gives the spread of the crossings along
// line.across as a share of the line's width: crossings at -3 and 3 on a width of 8 give 0.75.
// With more than two crossings the outermost pair counts. With none it gives 0 and leaves out and
// places as they were.
double CrossLine(const SceneGumLine& line, const Vector3d& o, const Vector3d& n, Vector3d out[2],
                 double places[2]) {
    const std::vector<Vector3d>& q = line.points;
    const std::size_t count = q.size();
    double lo = 1e300, hi = -1e300;
    int found = 0;
    // Starting from the last point makes the first piece the one that closes the loop.
    double da = (q[count - 1] - o).Dot(n);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3d& a = q[i == 0 ? count - 1 : i - 1];
        const Vector3d& b = q[i];
        const double db = (b - o).Dot(n);
        // A point lying on the plane counts as the positive side, so a line passing through it is
        // counted once, and da - db can't be zero below.
        if ((da < 0.0) != (db < 0.0)) {
            const double t = da / (da - db);
            const Vector3d x = a + (b - a) * t;
            const double s = x.Dot(line.across);
            // Index of the piece's start plus the share along it; on the closing piece of a
            // 100-point line, a quarter of the way is 99.25.
            const double place = (i == 0 ? static_cast<double>(count - 1) : i - 1.0) + t;
            if (s < lo) {
                lo = s;
                out[0] = x;
                if (places) places[0] = place;
            }
            if (s > hi) {
                hi = s;
                out[1] = x;
                if (places) places[1] = place;
            }
            ++found;
        }
        da = db;
    }
    return found >= 2 && line.width > 0.0 ? (hi - lo) / line.width : 0.0;
}

std::vector<Vector3d> LineBeyond(const SceneGumLine& line, const Vector3d& o, const Vector3d& n, double sign,
                                 double ends[2]) {
    std::vector<Vector3d> beyond;
    double lo = 1e300, hi = -1e300;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Vector3d& p = line.points[i];
        if ((p - o).Dot(n) * sign <= 0.0) continue;
        beyond.push_back(p);
        const double s = p.Dot(line.across);
        if (s < lo) {
            lo = s;
            ends[0] = static_cast<double>(i);
        }
        if (s > hi) {
            hi = s;
            ends[1] = static_cast<double>(i);
        }
    }
    std::sort(beyond.begin(), beyond.end(),
              [&](const Vector3d& a, const Vector3d& b) { return a.Dot(line.across) < b.Dot(line.across); });
    return beyond;
}

// Copies the packed x, y, z floats into one array of doubles per axis, so CutSkin can load
// neighbouring columns together. Being a copy, it must be built again whenever the grid's points
// change.
GridAxes::GridAxes(const Grid& grid) {
    const std::size_t count = static_cast<std::size_t>(grid.rows) * grid.columns;
    x.resize(count);
    y.resize(count);
    z.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = grid.points[3 * i];
        y[i] = grid.points[3 * i + 1];
        z[i] = grid.points[3 * i + 2];
    }
}

// Takes one point from each row where the plane crosses it, looking near the given column. On
// false, out holds just the rows before the one that failed. The axes must come from this same
// grid, since distances are read from them and points from the grid.
bool CutSkin(const Grid& skin, const GridAxes& axes, const Vector3d& o, const Vector3d& n, int near, bool toEnd,
             std::vector<Vector3d>& out) {
    const float* grid = skin.points;
    const int rows = skin.rows, columns = skin.columns;
    out.clear();
    const int from = std::max(0, near - kCutWindow), to = std::min(columns - 1, near + kCutWindow);
    const int width = to - from + 1;
    double side[2 * kCutWindow + 2];  // each point's distance from the plane, in a plain loop of its own
    for (int r = 0; r < rows; ++r) {
        const std::size_t row = static_cast<std::size_t>(r) * columns + from;
        const double *px = axes.x.data() + row, *py = axes.y.data() + row, *pz = axes.z.data() + row;
        int k = 0;
#if defined(__SSE2__)
        // Two at a time, the same sums in the same order.
        const __m128d ox = _mm_set1_pd(o.x), oy = _mm_set1_pd(o.y), oz = _mm_set1_pd(o.z);
        const __m128d nx = _mm_set1_pd(n.x), ny = _mm_set1_pd(n.y), nz = _mm_set1_pd(n.z);
        // A full window of 41 columns goes as 20 pairs, and the plain loop below takes the last
        // one.
        for (; k + 1 < width; k += 2) {
            const __m128d a = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(px + k), ox), nx);
            const __m128d b = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(py + k), oy), ny);
            const __m128d d = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(pz + k), oz), nz);
            _mm_storeu_pd(side + k, _mm_add_pd(_mm_add_pd(a, b), d));
        }
#endif
        for (; k < width; ++k) side[k] = (px[k] - o.x) * n.x + (py[k] - o.y) * n.y + (pz[k] - o.z) * n.z;
        double best = 1e300;
        Vector3d at;
        for (int c = from + 1; c <= to; ++c) {
            const double da = side[c - 1 - from], db = side[c - from];
            if ((da < 0.0) == (db < 0.0)) continue;
            const Vector3d a = GridPoint(grid, columns, r, c - 1);
            const Vector3d x = a + (GridPoint(grid, columns, r, c) - a) * (da / (da - db));
            const Vector3d off = x - o;
            const double d = off.Dot(off);
            // A row the plane crosses more than once gives the crossing nearest o.
            if (d < best) {
                best = d;
                at = x;
            }
        }
        // The plane misses this row within the window. With toEnd the row's point nearest the
        // plane stands in, so out still has one point for each row.
        if (best == 1e300) {
            if (!toEnd) return false;
            double closest = 1e300;
            for (int c = from; c <= to; ++c)
                if (std::abs(side[c - from]) < closest) {
                    closest = std::abs(side[c - from]);
                    at = GridPoint(grid, columns, r, c);
                }
        }
        out.push_back(at);
    }
    return true;
}

// The axis is the difference of two transformed points, so the shift in toScene cancels out. It
// isn't brought to unit length here. The line must have an underside and must outlive the result,
// which keeps its address.
CrownAxis CrownAxisOf(const SceneGumLine& line) {
    const Vector3d axisAt = Apply(line.toScene, line.underside->GetOrigin());
    return {&line, axisAt, Apply(line.toScene, line.underside->GetOrigin() + line.underside->GetAxis()) - axisAt,
            line.underside->GetReach()};
}

// Lines without an underside are left out, so an index here need not match one in lines. The
// results point into lines, which must not be resized while they are in use.
std::vector<CrownAxis> CrownAxes(const std::vector<SceneGumLine>& lines) {
    std::vector<CrownAxis> crowns;
    for (const SceneGumLine& line : lines)
        if (line.underside) crowns.push_back(CrownAxisOf(line));
    return crowns;
}

// The tests depend on their order, each taking for granted that the earlier ones failed. For
// corners (0,0,0), (4,0,0), (0,4,0) and p at (2,-3,0), the test for edge ab holds, the nearest
// point is (2,0,0) and the result is 9.
double SquaredDistanceToTriangle(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c) {
    // The nearest point lies at a corner, on an edge or inside, as the
    // point's place against the edges' ends tells.
    const Vector3d ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    auto squared = [&](const Vector3d& q) { return (p - q).Dot(p - q); };
    if (d1 <= 0.0 && d2 <= 0.0) return squared(a);
    const Vector3d bp = p - b;
    const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0.0 && d4 <= d3) return squared(b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return squared(a + ab * (d1 / (d1 - d3)));
    const Vector3d cp = p - c;
    const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0.0 && d5 <= d6) return squared(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return squared(a + ac * (d2 / (d2 - d6)));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
        return squared(b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    // Here p lies over the inside, and vb and vc over the sum weigh the two edges. In the same
    // triangle, p at (1,1,2) gives 64 / 256 for each, so the nearest point is (1,1,0) and the
    // result 4.
    const double denom = 1.0 / (va + vb + vc);
    return squared(a + ab * (vb * denom) + ac * (vc * denom));
}

}  // namespace gum::fit
