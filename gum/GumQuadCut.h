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
    // The normals of triangles p q r and p r s.
    auto normals = [](const P& p, const P& q, const P& r, const P& s, double* n1, double* n2) {
        double pq[3], pr[3], ps[3];
        for (int k = 0; k < 3; ++k) {
            pq[k] = q[k] - p[k];
            pr[k] = r[k] - p[k];
            ps[k] = s[k] - p[k];
        }
        n1[0] = pq[1] * pr[2] - pq[2] * pr[1];
        n1[1] = pq[2] * pr[0] - pq[0] * pr[2];
        n1[2] = pq[0] * pr[1] - pq[1] * pr[0];
        n2[0] = pr[1] * ps[2] - pr[2] * ps[1];
        n2[1] = pr[2] * ps[0] - pr[0] * ps[2];
        n2[2] = pr[0] * ps[1] - pr[1] * ps[0];
    };
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    // The cosine between the two normals; 1 where a triangle has no area.
    auto cosine = [&](const double* n1, const double* n2) {
        const double l = dot(n1, n1) * dot(n2, n2);
        return l > 0.0 ? dot(n1, n2) / std::sqrt(l) : 1.0;
    };
    double t1[3], t2[3];
    if (alongAD)
        normals(a, b, d, g, t1, t2);
    else
        normals(b, d, g, a, t1, t2);
    // Most quads: their own cut does not fold.
    if (dot(t1, t2) >= 0.0) return alongAD;
    double o1[3], o2[3];
    if (alongAD)
        normals(b, d, g, a, o1, o2);
    else
        normals(a, b, d, g, o1, o2);
    return cosine(o1, o2) > cosine(t1, t2) ? !alongAD : alongAD;
}

// The one rule the skin cuts a quad by, for the mesh and for every fit that
// reckons with its faces: with an outward side (+1 or -1, see
// GingivaArchSurface::SetDeepDiagonals) the diagonal lying deeper in the gum,
// the shorter where the quad is flat, so a mirrored grid is cut alike;
// without one (0) the diagonal b g; either unless it folds the quad. True
// for the diagonal a d. Reckoned in double whatever the corners hold.
template <class P>
bool SkinCutAlongAD(const P& a, const P& b, const P& d, const P& g, int outSide) {
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = static_cast<double>(d[k]) - static_cast<double>(a[k]);
        v[k] = static_cast<double>(g[k]) - static_cast<double>(b[k]);
        w[k] = (static_cast<double>(a[k]) + static_cast<double>(d[k])) -
               (static_cast<double>(b[k]) + static_cast<double>(g[k]));
    }
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double out = outSide * (n[0] * w[0] + n[1] * w[1] + n[2] * w[2]);
    const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Flat: the bend across the quad is below this share of its area.
    constexpr double kFlatShare = 1e-4;
    const bool flat = std::fabs(out) <= kFlatShare * nn;
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const bool deep = outSide != 0 && ((!flat && out < 0.0) || (flat && uu < vv));
    return UnfoldedCutAlongAD(a, b, d, g, deep);
}

}  // namespace gum
