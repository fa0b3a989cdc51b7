// How far each tooth's lingual flank reaches across the arch beyond its
// crown, seen along the jaw's biting direction as a clinician sees the arch,
// and where it bulges out as a lobe towards the palate or the tongue: beyond
// the flank beside its neighbours and beside its mirror on the other side of
// the arch. The flank's own width, whatever it is on a jaw, is much the same
// along it and on both sides. Internal to gum/.
#pragma once

#include "core/VectorTypes.h"
#include "gum/GumPlaneLoop.h"

#include <cstddef>
#include <vector>

namespace gum::repair {

// A flank standing out from those it is measured against by more than this
// is a lobe (mm).
constexpr double kLobeExcessMm = 3.0;

// A crown seen along the jaw's biting direction: the middle of its points
// and, in each of kBins directions around that, the farthest of them (the
// middle where none lies that way), all across the arch.
struct CrownOutline {
    static constexpr int kBins = 48;
    Vector3d middle{0, 0, 0};
    std::vector<Vector3d> ring;  // kBins of them, or none without points
    std::vector<char> seen;      // per direction, whether a point lies that way
};
// The outline of a crown's points (in the scene) seen along up (unit).
CrownOutline OutlineOf(const std::vector<Vector3d>& crown, const Vector3d& up);

// One tooth of the jaw, in the jaw's order.
struct FlankTooth {
    int slot = -1;
    CrownOutline outline;    // its crown's, seen along the jaw's biting direction
    Vector3d along{0, 0, 0};  // its mesio-distal axis
};

class LingualFlanks {
public:
    // What a tooth's flank stands out from where it has neither both
    // neighbours nor its mirror.
    static constexpr double kNoBase = 1e300;

    LingualFlanks() = default;
    // up: the jaw's biting direction (unit).
    LingualFlanks(const Vector3d& up, const std::vector<FlankTooth>& teeth);

    // Per tooth, how far its flank reaches towards the middle beyond where
    // the arch's crowns end beside it (0 or more): the farthest of the gum
    // points beside it (within its crown's length along the arch, nearest
    // its crown's outline or a neighbour's), outside every crown.
    std::vector<double> Reaches(const std::vector<Vector3d>& gum) const;
    // Per tooth, the reach its flank stands out from: the farther of its two
    // neighbours' (in the jaw's order), and the widest of its mirror's and
    // the mirror's neighbours' where the mirror is there; the nearer of the
    // two, kNoBase where it has neither.
    std::vector<double> Bases(const std::vector<double>& reaches) const;
    // How far gum point p reaches beyond a tooth's base and kLobeExcessMm,
    // the most over the teeth it stands beside (0 or less where it does not;
    // -kNoBase beside none), and that tooth's way towards the middle (unit).
    double BeyondAt(const Vector3d& p, const std::vector<double>& bases, Vector3d* inward = nullptr) const;

private:
    struct Outline {
        Vector3d middle{0, 0, 0}, along{0, 0, 0}, inward{0, 0, 0};
        double from = 1e300, to = -1e300;  // along the arch
        std::vector<Vector3d> ring;        // the farthest crown point in each direction around the middle
        PlaneLoop across;                  // the ring in (u, v)
    };
    // The tooth whose outline comes nearest p across the arch, -1 without.
    int NearestOutline(const Vector3d& across) const;
    // Whether teeth i and k stand beside each other along the arch.
    bool Near(std::size_t i, std::size_t k) const;
    bool WithinACrown(const Vector3d& across) const;
    // Calls f(tooth, value along its inward way) for each tooth the point
    // (seen across the arch) stands beside, within its crown's length; the
    // point's being outside every crown is left to the caller.
    template <class F>
    void ForEachToothBeside(const Vector3d& across, F&& f) const;
    // Whether the point (seen across the arch) may stand beside some tooth,
    // within its crown's length, farther towards the middle than `beyond`
    // gives for that tooth: where not, no tooth can find it farther.
    template <class Beyond>
    bool AnyToothFarther(const Vector3d& across, Beyond&& beyond) const;

    Vector3d up_{0, 0, 0}, u_{0, 0, 0}, v_{0, 0, 0};
    std::vector<int> slots_;
    std::vector<Outline> outlines_;
    std::vector<double> arch_;  // per tooth, where the arch's crowns end towards the middle
    // The outlines' points, each with its tooth, in squares of kSquareMm
    // across the arch (u, v) from (u0_, v0_).
    struct RingPoint {
        Vector3d across;
        double u, v;
        int tooth, order;
    };
    std::vector<RingPoint> ringPoints_;
    double u0_ = 0.0, v0_ = 0.0;
    int nu_ = 0, nv_ = 0;
    std::vector<int> squareStart_;
    std::vector<RingPoint> bySquare_;
};

}  // namespace gum::repair
