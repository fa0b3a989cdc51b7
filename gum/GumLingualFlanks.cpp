#include "gum/GumLingualFlanks.h"

#include "gum/GingivaSurface2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gum::repair {

namespace {

constexpr int kOutlineBins = CrownOutline::kBins;
constexpr double kPi = 3.14159265358979323846;
// A neighbour farther than a wide molar's length stands across a gap or
// across the arch (mm).
constexpr double kNeighbourReachMm = 13.0;
// The outlines' points are found through squares this wide (mm); a nearest
// point is settled this much sooner than the squares alone would settle it,
// the distance being reckoned in space and the squares across the arch.
constexpr double kSquareMm = 2.0;
constexpr double kSettledMarginMm = 1e-6;

Vector3d Across(const Vector3d& p, const Vector3d& up) { return p - up * p.Dot(up); }

Vector3d Middle(const std::vector<Vector3d>& points) {
    Vector3d sum(0, 0, 0);
    for (const Vector3d& p : points) sum = sum + p;
    return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// The plane across up, as the outlines and the flanks are seen in.
void AcrossAxes(const Vector3d& up, Vector3d& u, Vector3d& v) {
    u = Vector3d::Cross(up, Vector3d(1, 0, 0));
    if (u.Length() < 0.5) u = Vector3d::Cross(up, Vector3d(0, 1, 0));
    u.Normalize();
    v = Vector3d::Cross(up, u);
    v.Normalize();
}

}  // namespace

CrownOutline OutlineOf(const std::vector<Vector3d>& crown, const Vector3d& up) {
    CrownOutline o;
    if (crown.empty()) return o;
    Vector3d u, v;
    AcrossAxes(up, u, v);
    o.middle = Across(Middle(crown), up);
    std::vector<double> far(kOutlineBins, -1.0);
    o.ring.assign(kOutlineBins, o.middle);
    for (const Vector3d& p : crown) {
        const Vector3d d = Across(p, up) - o.middle;
        const double angle = std::atan2(d.Dot(v), d.Dot(u));
        const int bin = std::min(kOutlineBins - 1, static_cast<int>((angle + kPi) / (2.0 * kPi) * kOutlineBins));
        if (d.Length() > far[static_cast<std::size_t>(bin)]) {
            far[static_cast<std::size_t>(bin)] = d.Length();
            o.ring[static_cast<std::size_t>(bin)] = o.middle + d;
        }
    }
    for (const double f : far) o.seen.push_back(f >= 0.0 ? 1 : 0);
    return o;
}

LingualFlanks::LingualFlanks(const Vector3d& up, const std::vector<FlankTooth>& teeth) : up_(up) {
    AcrossAxes(up, u_, v_);
    const std::size_t n = teeth.size();
    outlines_.resize(n);
    std::vector<Vector3d> middles;
    for (std::size_t i = 0; i < n; ++i) {
        slots_.push_back(teeth[i].slot);
        Outline& o = outlines_[i];
        const CrownOutline& seen = teeth[i].outline;
        if (seen.ring.size() != static_cast<std::size_t>(kOutlineBins)) continue;
        o.middle = seen.middle;
        o.ring = seen.ring;
        for (int k = 0; k < kOutlineBins; ++k)
            if (seen.seen[static_cast<std::size_t>(k)]) {
                const Vector3d& q = o.ring[static_cast<std::size_t>(k)];
                ringPoints_.push_back(
                    {q, q.Dot(u_), q.Dot(v_), static_cast<int>(i), static_cast<int>(ringPoints_.size())});
            }
        for (const Vector3d& q : o.ring) o.across.Add(q.Dot(u_), q.Dot(v_));
        middles.push_back(o.middle);
    }
    arch_.assign(n, 0.0);
    if (ringPoints_.empty()) return;
    // Along the arch at each tooth: from the neighbour before to the one
    // after, not the crown's own axis, which a crown turned in its place
    // would carry askew across the flank.
    for (std::size_t i = 0; i < n; ++i) {
        Outline& o = outlines_[i];
        const std::size_t before = i > 0 && Near(i, i - 1) ? i - 1 : i;
        const std::size_t after = i + 1 < n && Near(i, i + 1) ? i + 1 : i;
        o.along = before == after ? Across(teeth[i].along, up) : outlines_[after].middle - outlines_[before].middle;
        o.along.Normalize();
        o.inward = Vector3d::Cross(up, o.along);
        o.inward.Normalize();
        for (const Vector3d& p : o.ring) {
            o.from = std::min(o.from, p.Dot(o.along));
            o.to = std::max(o.to, p.Dot(o.along));
        }
    }
    const Vector3d middle = Middle(middles);
    for (Outline& o : outlines_)
        if (o.inward.Dot(middle - o.middle) < 0.0) o.inward = o.inward * -1.0;
    // The flank is read from where the crowns end towards the middle beside
    // each tooth: the crown's own lingual extent, or the arch's (the middle
    // one of its own and its neighbours') where the crown stands out of the
    // arch towards the cheek, so that a crown moved out of the arch either
    // way leaves the flank's measure where it would be.
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> extents;
        double own = -1e300;
        for (std::size_t j = i == 0 ? 0 : i - 1; j <= i + 1 && j < n; ++j) {
            double e = -1e300;
            for (const Vector3d& p : outlines_[j].ring) e = std::max(e, p.Dot(outlines_[i].inward));
            extents.push_back(e);
            if (j == i) own = e;
        }
        std::sort(extents.begin(), extents.end());
        arch_[i] = std::max(own, extents.size() == 3 ? extents[1] : extents.back());
    }
    // The outlines' points by square, in their own order within each.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const RingPoint& q : ringPoints_) {
        lo[0] = std::min(lo[0], q.u);
        hi[0] = std::max(hi[0], q.u);
        lo[1] = std::min(lo[1], q.v);
        hi[1] = std::max(hi[1], q.v);
    }
    u0_ = lo[0];
    v0_ = lo[1];
    nu_ = static_cast<int>((hi[0] - lo[0]) / kSquareMm) + 1;
    nv_ = static_cast<int>((hi[1] - lo[1]) / kSquareMm) + 1;
    squareStart_.assign(static_cast<std::size_t>(nu_) * nv_ + 1, 0);
    const auto squareOf = [&](const RingPoint& q) {
        const int i = std::min(nu_ - 1, static_cast<int>((q.u - u0_) / kSquareMm));
        const int j = std::min(nv_ - 1, static_cast<int>((q.v - v0_) / kSquareMm));
        return static_cast<std::size_t>(j) * nu_ + i;
    };
    for (const RingPoint& q : ringPoints_) ++squareStart_[squareOf(q) + 1];
    for (std::size_t k = 1; k < squareStart_.size(); ++k) squareStart_[k] += squareStart_[k - 1];
    bySquare_.resize(ringPoints_.size());
    std::vector<int> next(squareStart_.begin(), squareStart_.end() - 1);
    for (const RingPoint& q : ringPoints_) bySquare_[static_cast<std::size_t>(next[squareOf(q)]++)] = q;
}

bool LingualFlanks::Near(std::size_t i, std::size_t k) const {
    return (outlines_[k].middle - outlines_[i].middle).Length() < kNeighbourReachMm;
}

int LingualFlanks::NearestOutline(const Vector3d& across) const {
    if (ringPoints_.empty()) return -1;
    const double u = across.Dot(u_), v = across.Dot(v_);
    const int i0 = static_cast<int>(std::floor((u - u0_) / kSquareMm)),
              j0 = static_cast<int>(std::floor((v - v0_) / kSquareMm));
    double nearest = 1e300;
    int order = -1, tooth = -1;
    // Ring by ring of squares around the point's own, until none farther
    // out can hold a nearer point; the first of equals in the outlines'
    // order.
    const int rings = nu_ + nv_ + std::abs(i0) + std::abs(j0);
    for (int ring = 0; ring <= rings; ++ring) {
        if (ring > 0 && nearest < (ring - 1) * kSquareMm - kSettledMarginMm) break;
        for (int j = j0 - ring; j <= j0 + ring; ++j) {
            if (j < 0 || j >= nv_) continue;
            const bool edgeRow = j == j0 - ring || j == j0 + ring;
            for (int i = i0 - ring; i <= i0 + ring; i += edgeRow ? 1 : 2 * std::max(ring, 1)) {
                if (i < 0 || i >= nu_) continue;
                const std::size_t square = static_cast<std::size_t>(j) * nu_ + i;
                for (int s = squareStart_[square]; s < squareStart_[square + 1]; ++s) {
                    const RingPoint& q = bySquare_[static_cast<std::size_t>(s)];
                    const double d = (q.across - across).Length();
                    if (d < nearest || (d == nearest && q.order < order)) {
                        nearest = d;
                        order = q.order;
                        tooth = q.tooth;
                    }
                }
            }
        }
    }
    return tooth;
}

bool LingualFlanks::WithinACrown(const Vector3d& across) const {
    const double px = across.Dot(u_), py = across.Dot(v_);
    for (const Outline& o : outlines_)
        if (!o.ring.empty() && o.across.Surrounds(px, py)) return true;
    return false;
}

template <class F>
void LingualFlanks::ForEachToothBeside(const Vector3d& across, F&& f) const {
    const int nearest = NearestOutline(across);
    if (nearest < 0) return;
    // Beside its nearest crown or either neighbour of it: a crown moved out
    // of the arch towards the cheek is nearest to little of the flank
    // beside it.
    const std::size_t k = static_cast<std::size_t>(nearest);
    for (std::size_t i = k == 0 ? 0 : k - 1; i <= k + 1 && i < outlines_.size(); ++i) {
        if (!Near(i, k)) continue;
        const Outline& o = outlines_[i];
        const double at = across.Dot(o.along);
        if (at < o.from || at > o.to) continue;
        f(i, across.Dot(o.inward));
    }
}

template <class Beyond>
bool LingualFlanks::AnyToothFarther(const Vector3d& across, Beyond&& beyond) const {
    // No outline lies farther from the point than the far corner of the
    // nearest box round one: an outline whose box lies farther still holds
    // no point nearest it.
    const double u = across.Dot(u_), v = across.Dot(v_);
    double within = -1.0;
    const auto mayBeNearest = [&](const Outline& o) {
        if (o.ring.empty()) return false;
        if (within < 0.0) {
            double within2 = 1e300;
            for (const Outline& b : outlines_) {
                if (b.ring.empty()) continue;
                const double du = std::max(std::abs(u - b.across.lo[0]), std::abs(u - b.across.hi[0]));
                const double dv = std::max(std::abs(v - b.across.lo[1]), std::abs(v - b.across.hi[1]));
                within2 = std::min(within2, du * du + dv * dv);
            }
            within = std::sqrt(within2) + kSettledMarginMm;
        }
        const double du = std::max({0.0, o.across.lo[0] - u, u - o.across.hi[0]});
        const double dv = std::max({0.0, o.across.lo[1] - v, v - o.across.hi[1]});
        return du * du + dv * dv <= within * within;
    };
    for (std::size_t i = 0; i < outlines_.size(); ++i) {
        const Outline& o = outlines_[i];
        const double at = across.Dot(o.along);
        if (at < o.from || at > o.to || !(across.Dot(o.inward) > beyond(i))) continue;
        // Beside tooth i only where the outline nearest is its own or a
        // neighbour's.
        for (std::size_t k = i == 0 ? 0 : i - 1; k <= i + 1 && k < outlines_.size(); ++k)
            if (Near(i, k) && mayBeNearest(outlines_[k])) return true;
    }
    return false;
}

std::vector<double> LingualFlanks::Reaches(const std::vector<Vector3d>& gum) const {
    std::vector<double> reach(outlines_.size(), 0.0);
    if (ringPoints_.empty()) return reach;
    std::vector<double> edge(outlines_.size(), -1e300);
    // The farthest is the same whichever way the points are taken; from the
    // last, the gum's foot on a grid, most are found no farther than what
    // is found already, or than where the arch's crowns end, and are passed
    // over at once.
    for (auto it = gum.rbegin(); it != gum.rend(); ++it) {
        const Vector3d a = Across(*it, up_);
        if (!AnyToothFarther(a, [&](std::size_t i) { return std::max(arch_[i], edge[i]); })) continue;
        bool outside = false, asked = false;
        ForEachToothBeside(a, [&](std::size_t i, double in) {
            if (in <= edge[i]) return;
            if (!asked) {
                outside = !WithinACrown(a);
                asked = true;
            }
            if (outside) edge[i] = in;
        });
    }
    for (std::size_t i = 0; i < outlines_.size(); ++i)
        reach[i] = edge[i] == -1e300 ? 0.0 : std::max(0.0, edge[i] - arch_[i]);
    return reach;
}

std::vector<double> LingualFlanks::Bases(const std::vector<double>& reaches) const {
    const std::size_t n = outlines_.size();
    std::vector<double> bases(n, kNoBase);
    for (std::size_t i = 0; i < n && i < reaches.size(); ++i) {
        if (i > 0 && i + 1 < n) bases[i] = std::max(reaches[i - 1], reaches[i + 1]);
        // The mirror across the arch's middle, and its neighbours there: a
        // lobe on one side stands out from the whole flank facing it.
        const int slot = slots_[i];
        const int mirror = GingivaSurface2::MirrorSlot(slot);
        bool mirrored = false;
        double facing = -1e300;
        for (std::size_t j = 0; j < n; ++j) {
            const int other = slots_[j];
            mirrored = mirrored || other == mirror;
            if (other == mirror || (std::abs(other - mirror) == 1 && (other <= 16) == (mirror <= 16)))
                facing = std::max(facing, reaches[j]);
        }
        if (mirrored) bases[i] = std::min(bases[i], facing);
    }
    return bases;
}

double LingualFlanks::BeyondAt(const Vector3d& p, const std::vector<double>& bases, Vector3d* inward) const {
    double most = -kNoBase;
    if (bases.size() != outlines_.size()) return most;
    const Vector3d a = Across(p, up_);
    // Looked at first with a hair to spare: the sum is rounded otherwise.
    if (!AnyToothFarther(a, [&](std::size_t i) { return (arch_[i] + bases[i]) + kLobeExcessMm - kSettledMarginMm; }))
        return most;
    bool outside = false, asked = false;
    ForEachToothBeside(a, [&](std::size_t i, double in) {
        if (bases[i] == kNoBase) return;
        const double beyond = ((in - arch_[i]) - bases[i]) - kLobeExcessMm;
        if (beyond <= most) return;
        if (!asked) {
            outside = !WithinACrown(a);
            asked = true;
        }
        if (!outside) return;
        most = beyond;
        if (inward) *inward = outlines_[i].inward;
    });
    return most;
}

}  // namespace gum::repair
