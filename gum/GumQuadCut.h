// Which diagonal a quad of the gum's grid is cut along, shared by the mesh
// and by the fit that reckons with the mesh's faces. Internal to gum/.
#pragma once

#include <cmath>

namespace gum {

// A quad's corners a (r, c), b (r + 1, c), d (r + 1, c + 1), g (r, c + 1);
// alongAD: the cut the quad would take (the diagonal a d, else b g). Where
// that cut's two triangles face apart by more than a right angle (a quad
// bent back over itself, its rows skewed by a crown turned across the
// arch), the other diagonal is taken where it bends the quad less: the
// first would stand as a fold.
template <class P>
bool UnfoldedCutAlongAD(const P& a, const P& b, const P& d, const P& g, bool alongAD) {
    auto cross = [](const double* u, const double* v, double* n) {
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
    };
    // The cosine between the normals of triangles p q r and p r s.
    auto bend = [&](const P& p, const P& q, const P& r, const P& s) {
        double pq[3], pr[3], ps[3], n1[3], n2[3];
        for (int k = 0; k < 3; ++k) {
            pq[k] = q[k] - p[k];
            pr[k] = r[k] - p[k];
            ps[k] = s[k] - p[k];
        }
        cross(pq, pr, n1);
        cross(pr, ps, n2);
        const double l1 = n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2];
        const double l2 = n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2];
        if (l1 <= 0.0 || l2 <= 0.0) return 1.0;
        return (n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]) / std::sqrt(l1 * l2);
    };
    const double taken = alongAD ? bend(a, b, d, g) : bend(b, d, g, a);
    if (taken >= 0.0) return alongAD;
    const double other = alongAD ? bend(b, d, g, a) : bend(a, b, d, g);
    return other > taken ? !alongAD : alongAD;
}

}  // namespace gum
