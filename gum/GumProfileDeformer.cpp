/*
 * Reshapes the gum profiles around moved teeth, then evens out the gaps between neighbours.
 * DeformGumProfiles runs MoveTooth on the teeth that changed or have state 2, then Smooth over the
 * jaw. Of a profile's 18 points, 8 and 9 are the gum-line points of its two sides, 0 and 17 the
 * far ends. A tooth has three profiles: 0 faces the previous tooth, 2 the next. MoveTooth rebuilds
 * points from the local and rest profiles, so its shifts do not pile up over calls, and copies
 * four points of a profile to the tooth's station.
 */
#include "gum/GumProfileDeformer.h"

#include <vtkTransform.h>

#include <algorithm>
#include <cmath>

namespace gum {

namespace {

constexpr double kWeightStep = 0.125;
constexpr double kTranslationLimitMm = 1.5;
constexpr double kRotationShare = 0.3;
constexpr double kTranslationShare = 0.5;
constexpr double kZeroLengthMm = 1e-5;
constexpr float kRatioFactor = 0.8f;
constexpr float kPullShare = 0.75f;
constexpr float kAngleLimitDeg = 100.0f;

Vector3f Map(vtkTransform* t, const Vector3f& p) {
    float out[3];
    t->TransformPoint(&p.x, out);
    return Vector3f(out);
}

// The displacement of a point from its rest place: the cached length (set
// from the first point of the side, the gum-line point) and the point's own
// direction; lengths below 1e-5 move nothing.
struct Displacement {
    // -1 marks a length not set yet. The first call of Of replaces it, so each side of a profile
    // needs its own Displacement, fed from the gum line outwards.
    double length = -1.0;
    Vector3d Of(const Vector3f& moved, const Vector3f& rest) {
        const Vector3d d = Vector3d(moved) - Vector3d(rest);
        if (std::abs(length + 1.0) < 1e-8) length = d.Length();
        if (std::abs(length) < kZeroLengthMm) {
            length = 0.0;
            return Vector3d(0, 0, 0);
        }
        const double own = d.Length();
        const Vector3d u = own > 0.0 ? d * (1.0 / own) : Vector3d(0, 0, 0);
        // With a gum-line point moved by 0.4, a farther point that swung 2.0 is shifted by only
        // 0.4, in its own direction: outer points never move more than the gum line does.
        return u * length;
    }
};

// Takes the part of v along the unit axis out of v and into along; a zero
// axis leaves v whole.
void SplitAlongAxis(Vector3d& v, const Vector3d& axis, Vector3d& along) {
    along = axis * v.Dot(axis);
    v = v - along;
}

Vector3d Position(vtkTransform* t) {
    double p[3] = {0, 0, 0};
    if (t) t->GetPosition(p);
    return Vector3d(p[0], p[1], p[2]);
}

}  // namespace

// Jaw 0 uses the slot as index; the other jaw subtracts 16, so slot 17 lands at index 1, and slots
// from 36 on fall past the 20 entries and are skipped. The entry is the profile's position on the
// tooth, 0 to 2.
void GumProfileDeformer::WriteStation(int jaw, int slot, int entry, const GumProfile& profile) {
    const int index = jaw == 0 ? slot : slot - 16;
    if (index < 0 || index >= 20 || !stations_[jaw][index]) return;
    GumStation& s = *stations_[jaw][index];
    const Vector3f* p = profile.points;
    s.side0Points[entry].SetUntagged(p[8].x, p[8].y, p[8].z);
    s.side1Points[entry].SetUntagged(p[9].x, p[9].y, p[9].z);
    s.frontPoints[entry].SetUntagged(p[0].x, p[0].y, p[0].z);
    s.backPoints[entry].SetUntagged(p[17].x, p[17].y, p[17].z);
}

void GumProfileDeformer::DeformGumProfiles(int jaw) {
    const int first = arch_.GetFirstTooth(jaw, true), last = arch_.GetLastTooth(jaw, true);
    const int from = jaw == 0 ? 0 : 17, to = jaw == 0 ? 16 : 39;
    for (int s = from; s <= to; ++s)
        if (arch_.HasTooth(s) && (t_.changed[s] || t_.states[s] == 2)) MoveTooth(jaw, s, first, last);
    // Has to wait until every tooth has moved: it compares profiles of two neighbouring teeth, and
    // a later MoveTooth would overwrite what it pulled.
    Smooth(jaw, last);
}

void GumProfileDeformer::MoveTooth(int jaw, int s, int first, int last) {
    const int prev = arch_.GetPreviousTooth(s, true), next = arch_.GetNextTooth(s, true);
    vtkTransform* r = arch_.GetRotationTransform(s);
    vtkTransform* tr = arch_.GetTranslationTransform(s);
    if (!r || !tr) return;
    // A neighbour takes part in the blend only with state 0 and strictly inside the arch's ends.
    // Otherwise its profile stays as it is, and the end profile of s facing it follows s alone.
    const bool prevBlend = prev != -1 && prev > first && arch_.HasTooth(prev) && t_.states[prev] == 0;
    const bool nextBlend = next != -1 && next < last && arch_.HasTooth(next) && t_.states[next] == 0;
    vtkTransform* rp = prevBlend ? arch_.GetRotationTransform(prev) : nullptr;
    vtkTransform* tp = prevBlend ? arch_.GetTranslationTransform(prev) : nullptr;
    vtkTransform* rn = nextBlend ? arch_.GetRotationTransform(next) : nullptr;
    vtkTransform* tn = nextBlend ? arch_.GetTranslationTransform(next) : nullptr;

    for (int c = 0; c < 3; ++c) {
        GumProfile& own = t_.current[s][c];
        const GumProfile& ownRest = t_.rest[s][c];
        const GumProfile& ownLocal = t_.local[s][c];
        // The neighbour's touching profile blended at this position, if any.
        const int other = c == 0 && prevBlend ? prev : c == 2 && nextBlend ? next : -1;
        const int otherPos = c == 0 ? 2 : 0;
        vtkTransform* otherRotation = c == 0 ? rp : rn;

        // Rotation pass.
        Displacement left, right, otherLeft, otherRight;
        for (int j = 0; j <= 8; ++j) {
            // 1 at the gum-line points 8 and 9, an eighth less per step outwards: 0.5 at points 4
            // and 13, 0 at the far ends 0 and 17.
            const double w = (8 - j) * kWeightStep;
            const int kl = 8 - j, kr = 9 + j;
            // Overwrites whatever the point held before, so this pass must run ahead of the
            // translation pass, which adds to the result.
            own.points[kl] = Map(r, ownLocal.points[kl]);
            own.points[kr] = Map(r, ownLocal.points[kr]);
            const Vector3d dl = left.Of(own.points[kl], ownRest.points[kl]);
            const Vector3d dr = right.Of(own.points[kr], ownRest.points[kr]);
            if (other < 0) {
                own.points[kl] = Vector3d(ownRest.points[kl]) + dl * w;
                own.points[kr] = Vector3d(ownRest.points[kr]) + dr * w;
                continue;
            }
            GumProfile& theirs = t_.current[other][otherPos];
            const GumProfile& theirRest = t_.rest[other][otherPos];
            const GumProfile& theirLocal = t_.local[other][otherPos];
            theirs.points[kl] = Map(otherRotation, theirLocal.points[kl]);
            theirs.points[kr] = Map(otherRotation, theirLocal.points[kr]);
            const Vector3d ol = otherLeft.Of(theirs.points[kl], theirRest.points[kl]);
            const Vector3d orr = otherRight.Of(theirs.points[kr], theirRest.points[kr]);
            // Each tooth's profile takes its own rotation shift in full and 0.3 of the other's.
            // The sums mirror each other, so when both teeth are handled in turn, the second
            // rebuilds the same pair.
            own.points[kl] = Vector3d(ownRest.points[kl]) + (dl + ol * kRotationShare) * w;
            own.points[kr] = Vector3d(ownRest.points[kr]) + (dr + orr * kRotationShare) * w;
            theirs.points[kl] = Vector3d(theirRest.points[kl]) + (dl * kRotationShare + ol) * w;
            theirs.points[kr] = Vector3d(theirRest.points[kr]) + (dr * kRotationShare + orr) * w;
            if (c == 2) WriteStation(jaw, next, 0, theirs);
        }

        // Translation pass. The part of a translation beyond the limit moves
        // the profile rigidly, except along the tooth's biting axis: there it
        // fades like the rest, so a tooth moved in or out of its socket
        // leaves the gum's far edge level instead of notching it.
        Vector3d t = Position(tr);
        const double lt = t.Length();
        Vector3d rigid(0, 0, 0), fadedExcess(0, 0, 0);
        if (lt > kTranslationLimitMm) {
            const Vector3d u = t * (1.0 / lt);
            // A 4 mm sideways move splits into 2.5 mm rigid and 1.5 mm faded: the gum line travels
            // 4 mm, the far ends 2.5 mm. The same move along the biting axis leaves nothing rigid,
            // so the far ends stay put.
            rigid = u * (lt - kTranslationLimitMm);
            t = u * kTranslationLimitMm;
            SplitAlongAxis(rigid, arch_.GetBitingAxis(s), fadedExcess);
        }
        Vector3d a = t + fadedExcess, b(0, 0, 0), up(0, 0, 0), rigidOther(0, 0, 0);
        if (other >= 0) {
            const Vector3d to = Position(c == 0 ? tp : tn);
            double lo = to.Length();
            if (lo > 0.0) up = to * (1.0 / lo);
            Vector3d fadedOther(0, 0, 0);
            if (lo > kTranslationLimitMm) {
                rigidOther = up * (lo - kTranslationLimitMm);
                SplitAlongAxis(rigidOther, arch_.GetBitingAxis(other), fadedOther);
                lo = kTranslationLimitMm;
            }
            // Half of the capped part crosses over to the other tooth, while the excess beyond the
            // limit stays with its own. If s moves 1 mm and the neighbour stands still, the gum
            // line shifts 1 mm on s and 0.5 mm on the neighbour.
            a = t + fadedExcess + up * (kTranslationShare * lo);
            b = up * lo + fadedOther + t * kTranslationShare;
        }
        for (int j = 0; j <= 8; ++j) {
            const double w = (8 - j) * kWeightStep;
            for (const int k : {8 - j, 9 + j}) {
                own.points[k] = Vector3d(own.points[k]) + a * w;
                if (other >= 0) {
                    Vector3f& q = t_.current[other][otherPos].points[k];
                    q = Vector3d(q) + b * w;
                    q = Vector3d(q) + rigidOther;
                }
                if (lt > kTranslationLimitMm) own.points[k] = Vector3d(own.points[k]) + rigid;
            }
            if (other >= 0) WriteStation(jaw, other, otherPos == 0 ? 0 : 2, t_.current[other][otherPos]);
        }
        WriteStation(jaw, s, c, own);
    }
}

void GumProfileDeformer::Smooth(int jaw, int last) {
    const int from = jaw == 0 ? 0 : 17, to = jaw == 0 ? 16 : 39;
    // One sub-pass: pulls the points of `moved` (from the gum line outwards)
    // towards the line between the middle profiles of s and next.
    auto pass = [&](int s, int next, GumProfile& moved, const Vector3f& m, const Vector3f& p, const Vector3f& n,
                    bool own, int start, int step, int end) {
        const Vector3f a = m - p, b = n - p;
        const float la = a.Length(), lb = b.Length();
        if (la <= 0.0f || lb <= 0.0f) return;  // degenerate: no direction to compare
        // With la = lb the ratio is 0.4: the end profile of s aims 0.4 of the way from its middle
        // profile to the next one's, and the start of next aims at 0.6. The factor 0.8 keeps the
        // two from being drawn onto the same spot.
        const float r = kRatioFactor * (own ? la : lb) / (la + lb);
        // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents that.
        const float cosine = std::clamp(a.Scale(1.0f / la).Dot(b.Scale(1.0f / lb)), -1.0f, 1.0f);
        const float angle = static_cast<float>(std::acos(cosine) * 180.0 / 3.1415);
        // A point lying between the two middle profiles sees them at nearly 180 degrees and is
        // left alone; only one pushed well off to the side sees them at 100 or less.
        if (angle > kAngleLimitDeg) return;
        const GumProfile& mine = t_.current[s][1];
        const GumProfile& theirs = t_.current[next][1];
        // p may refer to a point this loop writes, so the ratio and angle must be settled before
        // it. The step has to lead from start exactly to end, which is itself included.
        for (int k = start; k != end + step; k += step) {
            const Vector3f target = own ? mine.points[k] + (theirs.points[k] - mine.points[k]).Scale(r)
                                        : theirs.points[k] - (theirs.points[k] - mine.points[k]).Scale(r);
            moved.points[k] = moved.points[k] + (target - moved.points[k]).Scale(kPullShare);
        }
    };
    for (int s = from; s <= to; ++s) {
        if (!arch_.HasTooth(s) || t_.states[s] == 1) continue;
        const int next = arch_.GetNextTooth(s, true);
        // The pair that ends at the last tooth is not smoothed.
        if (next == -1 || next >= last || !arch_.HasTooth(next)) continue;
        GumProfile& ownEnd = t_.current[s][2];
        GumProfile& nextStart = t_.current[next][0];
        const GumProfile& mid = t_.current[s][1];
        const GumProfile& nextMid = t_.current[next][1];
        pass(s, next, ownEnd, mid.points[8], ownEnd.points[8], nextMid.points[8], true, 7, -1, 0);
        pass(s, next, ownEnd, mid.points[9], ownEnd.points[9], nextMid.points[9], true, 9, 1, 17);
        pass(s, next, nextStart, mid.points[8], nextStart.points[8], nextMid.points[8], false, 7, -1, 0);
        pass(s, next, nextStart, mid.points[9], nextStart.points[9], nextMid.points[9], false, 9, 1, 17);
    }
}

}  // namespace gum
