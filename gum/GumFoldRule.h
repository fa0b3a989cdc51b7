// When neighbouring faces of the gum fold, and where they may: the one rule
// the fit passes reckon with and the gum's fit is measured by. Between two
// teeth the gum rises to a papilla, an edge that may stand folded; anywhere
// else faces turned apart by more than kFoldApartDegrees fold. Internal to
// gum/.
#pragma once

#include "core/VectorTypes.h"

#include <cmath>
#include <vector>

namespace gum {

// Neighbouring faces whose normals turn apart by more than this fold.
constexpr double kFoldApartDegrees = 150.0;
// Points of two neighbouring crowns' gum lines this close together make a papilla ...
constexpr double kLinesMeetMm = 3.0;
// ... and a fold this close to one of them is the papilla's edge.
constexpr double kPapillaReachMm = 2.0;

inline double FoldApartCosine() { return std::cos(kFoldApartDegrees * M_PI / 180.0); }

// Whether faces with normals m and n (of any length, given) fold.
inline bool FacesFold(const Vector3d& m, double mLength, const Vector3d& n, double nLength) {
    return m.Dot(n) < FoldApartCosine() * mLength * nLength;
}
// Whether faces with normals m and n (of any length) fold.
inline bool FacesFold(const Vector3d& m, const Vector3d& n) { return FacesFold(m, m.Length(), n, n.Length()); }

// The papillae of a jaw: the points of each gum line lying within
// kLinesMeetMm of a point of the next line, and those points, the lines in
// the jaw's order.
class Papillae {
public:
    explicit Papillae(std::vector<const std::vector<Vector3d>*> lines) : lines_(std::move(lines)) {}
    // Whether p lies within kPapillaReachMm of a papilla; the papillae are
    // found on first asking.
    bool Near(const Vector3d& p) {
        if (!found_) Find();
        for (const Vector3d& q : points_)
            if ((q - p).Dot(q - p) < kPapillaReachMm * kPapillaReachMm) return true;
        return false;
    }

private:
    void Find() {
        for (std::size_t i = 0; i + 1 < lines_.size(); ++i)
            for (const Vector3d& a : *lines_[i])
                for (const Vector3d& b : *lines_[i + 1])
                    if ((a - b).Dot(a - b) < kLinesMeetMm * kLinesMeetMm) {
                        points_.push_back(a);
                        points_.push_back(b);
                    }
        found_ = true;
    }

    std::vector<const std::vector<Vector3d>*> lines_;
    std::vector<Vector3d> points_;
    bool found_ = false;
};

}  // namespace gum
