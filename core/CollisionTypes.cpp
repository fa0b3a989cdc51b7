/*
 * Holds the geometry for collision tests: boxes that grow around points and answer point, segment,
 * box and ray queries, quaternions for rotation, and frames that pair a rotation with a
 * translation. A frame rotates a point first and then translates it, and composition and inversion
 * depend on that order. The test of box against box uses a frame to bring one box's corners into
 * the other's axes, then reduces the question to segment and point tests.
 */
#include "core/CollisionTypes.h"

#include "core/ByteIO.h"

#include <vtkMatrix4x4.h>

#include <algorithm>
#include <cmath>

// ---- BBoxType ------------------------------------------------------------

void BBoxType::extend(const Vector3d& p) {
    // While the flag is set the box holds no point, so the first one becomes both corners and
    // their earlier values are ignored.
    if (d_dirtyFlag) {
        d_maxPt = p;
        d_minPt = p;
        d_dirtyFlag = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (p[i] < d_minPt[i]) d_minPt[i] = p[i];
        if (p[i] > d_maxPt[i]) d_maxPt[i] = p[i];
    }
}

void BBoxType::extendAll(const std::vector<Vector3d>& points) {
    for (const Vector3d& p : points) extend(p);
}

bool BBoxType::contains(const Vector3d& p) const {
    return insideAlong(0, static_cast<float>(p.x)) && insideAlong(1, static_cast<float>(p.y)) &&
           insideAlong(2, static_cast<float>(p.z));
}

bool BBoxType::intersectsSegment(const Vector3d& a, const Vector3d& b) const {
    if (contains(a) || contains(b)) return true;
    for (int k = 0; k < 3; ++k) {
        // With both ends beyond the same face, nothing between them can reach the box.
        if (a[k] > d_maxPt[k] && b[k] > d_maxPt[k]) return false;
        if (a[k] < d_minPt[k] && b[k] < d_minPt[k]) return false;
    }

    // Clip the segment against the three slabs in turn (ends inclusive).
    // Clipping to the y and z ranges and testing only the clipped ends' x
    // would miss a segment that enters and leaves through the x faces.
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double d = b[k] - a[k];
        // A segment parallel to this slab would divide by zero below; its start alone tells
        // whether all of it lies between the faces.
        if (d == 0.0) {
            if (a[k] < d_minPt[k] || a[k] > d_maxPt[k]) return false;
            continue;
        }
        // For a box from 0 to 1 and a segment from -1 to 3 on this axis, enter is 0.25 and leave
        // 0.5, so only that part of the segment remains for the next axis. A segment running
        // towards lower values yields the two reversed, hence the swap.
        double enter = (d_minPt[k] - a[k]) / d;
        double leave = (d_maxPt[k] - a[k]) / d;
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) return false;
    }
    return true;
}

bool BBoxType::overlaps(const BBoxType& other, const FrameType& f) const {
    // Corner i takes x from bit 0, y from bit 1, z from bit 2 (0 min, 1 max).
    Vector3d c[8];
    // The frame maps the other box's coordinates into this box's. Corner 5, binary 101, has the
    // largest x, the smallest y and the largest z.
    for (int i = 0; i < 8; ++i) {
        const Vector3d p(other.corner(i & 1)[0], other.corner((i >> 1) & 1)[1],
                         other.corner((i >> 2) & 1)[2]);
        c[i] = f.transformPoint(p);
    }
    // The corner numbers of each pair differ in one bit, so every edge runs along one axis of the
    // other box.
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0},   // low-z face
                                      {4, 5}, {5, 7}, {7, 6}, {6, 4},   // high-z face
                                      {0, 4}, {1, 5}, {2, 6}, {3, 7}};  // along z
    for (const auto& e : kEdges)
        if (intersectsSegment(c[e[0]], c[e[1]])) return true;
    // When this box lies wholly inside the other, no edge of the other touches it. Mapping this
    // box's corners back into the other's axes finds that case.
    const FrameType back = f.inverse();
    return other.contains(back.transformPoint(d_minPt)) || other.contains(back.transformPoint(d_maxPt));
}

bool BBoxType::intersectRay(const Vector3d& origin, const Vector3d& direction, Vector3d& hit) const {
    enum Side { kBelow, kAbove, kWithin };
    Side side[3];
    double candidate[3] = {0, 0, 0};
    bool inside = true;
    // On each axis where the origin is outside, only the face on the origin's side can be the
    // entry face.
    for (int k = 0; k < 3; ++k) {
        if (origin[k] < d_minPt[k]) {
            side[k] = kBelow;
            candidate[k] = d_minPt[k];
            inside = false;
        } else if (origin[k] > d_maxPt[k]) {
            side[k] = kAbove;
            candidate[k] = d_maxPt[k];
            inside = false;
        } else {
            side[k] = kWithin;
        }
    }
    if (inside) {
        hit = origin;
        return true;
    }
    double t[3];
    // The ray is inside only after crossing the last of these planes, so the largest t marks the
    // one possible entry. With a box from 0 to 1, origin (-1, -2, 0.5) and direction (1, 2.5, 0),
    // t is 1, 0.8 and -1; the x plane wins and the hit is (0, 0.5, 0.5).
    for (int k = 0; k < 3; ++k)
        t[k] = (side[k] != kWithin && direction[k] != 0.0) ? (candidate[k] - origin[k]) / direction[k] : -1.0;
    int plane = 0;
    for (int k = 1; k < 3; ++k)
        if (t[k] > t[plane]) plane = k;
    // Negative means that the candidate planes lie behind the origin or run parallel to the ray;
    // hit is left untouched.
    if (t[plane] < 0.0) return false;
    Vector3d result;
    for (int k = 0; k < 3; ++k) {
        if (k == plane) {
            // Taking the face's own coordinate keeps rounding from moving the hit off the face.
            result[k] = candidate[k];
            continue;
        }
        // The hit must lie on the face: inside the range on every other axis,
        // whichever side the origin was on.
        result[k] = origin[k] + t[plane] * direction[k];
        if (result[k] < d_minPt[k] || result[k] > d_maxPt[k]) return false;
    }
    hit = result;
    return true;
}

// Takes 25 bytes: the smallest corner, the largest corner, then the flag. The corners are narrowed
// to float, so a box read back can differ slightly; readBytes must keep the same order.
void BBoxType::writeBytes(char* buffer, int& position) const {
    for (const Vector3d* v : {&d_minPt, &d_maxPt})
        for (int k = 0; k < 3; ++k) byteio::PutFloat(buffer, position, static_cast<float>((*v)[k]));
    buffer[position++] = d_dirtyFlag ? 1 : 0;
}

void BBoxType::readBytes(const char* buffer, int& position) {
    for (Vector3d* v : {&d_minPt, &d_maxPt})
        for (int k = 0; k < 3; ++k) (*v)[k] = static_cast<double>(byteio::GetFloat(buffer, position));
    d_dirtyFlag = buffer[position++] != 0;
}

bool BBoxType::readBytes(const char* buffer, std::size_t size, int& position) {
    // The size is checked before anything is read, so a refusal leaves both the box and the
    // position as they were.
    if (buffer == nullptr || !byteio::Fits(size, position, kByteSize)) return false;
    readBytes(buffer, position);
    return true;
}

// ---- QuaternionType -------------------------------------------------------

void QuaternionType::invert() {
    const double n = norm2();
    d_w = d_w / n;
    // Dividing by -n scales and negates the vector part in one step.
    d_v.DivideBy(-n);
}

QuaternionType QuaternionType::inverse() const {
    QuaternionType q(*this);
    q.invert();
    return q;
}

void QuaternionType::GetAxisAngle(Vector3d& axis, double& angle) const {
    const double l = d_v.Length();
    axis = d_v;
    if (l == 0.0) axis.Set(0.0, 0.0, 0.0);
    else axis.DivideBy(l);
    // The double-angle form gives the full angle in radians and needs no unit quaternion, since
    // both arguments grow by the same factor. A negative d_w gives a negative angle about the same
    // axis. Without a vector part, both axis and angle are zero.
    angle = std::atan2(2.0 * d_w * l, d_w * d_w - l * l);
}

QuaternionType QuaternionType::fromAxisAngle(const Vector3d& unitAxis, double radians) {
    // The axis must be of unit length for the result to be a unit quaternion.
    return QuaternionType(std::cos(radians / 2.0), unitAxis.Scale(std::sin(radians / 2.0)));
}

QuaternionType QuaternionType::aboutX(double degrees) {
    return fromAxisAngle(Vector3d(1, 0, 0), degrees * 3.141592653589793 / 180.0);
}
QuaternionType QuaternionType::aboutY(double degrees) {
    return fromAxisAngle(Vector3d(0, 1, 0), degrees * 3.141592653589793 / 180.0);
}
QuaternionType QuaternionType::aboutZ(double degrees) {
    return fromAxisAngle(Vector3d(0, 0, 1), degrees * 3.141592653589793 / 180.0);
}

// ---- FrameType -------------------------------------------------------------

const FrameType& FrameType::identity() {
    static const QuaternionType rotation(1.0, 0.0, 0.0, 0.0);
    static const Vector3d translation(0.0, 0.0, 0.0);
    static const FrameType frame(rotation, translation);
    return frame;
}

FrameType operator*(const FrameType& f, const FrameType& g) {
    // The product applies g first and then f, so g's translation is itself carried through f.
    return FrameType(f.d_rotation * g.d_rotation, f.transformPoint(g.d_translation));
}

FrameType FrameType::inverse() const {
    const QuaternionType r = d_rotation.inverse();
    // Undoing p' = R p + t gives R^-1 p' - R^-1 t, so the translation has to be turned back as
    // well as negated.
    return FrameType(r, r.rotate(d_translation).Negate());
}

void FrameType::rotateX(double degrees) {
    const QuaternionType q = QuaternionType::aboutX(degrees);
    // The translation turns too, so the frame swings about the x axis of the surrounding space and
    // not about its own origin.
    d_translation = q.rotate(d_translation);
    d_rotation = q * d_rotation;
}

void FrameType::rotateY(double degrees) {
    const QuaternionType q = QuaternionType::aboutY(degrees);
    d_translation = q.rotate(d_translation);
    d_rotation = q * d_rotation;
}

void FrameType::rotateZ(double degrees) {
    const QuaternionType q = QuaternionType::aboutZ(degrees);
    d_translation = q.rotate(d_translation);
    d_rotation = q * d_rotation;
}

void FrameType::setFromMatrix(vtkMatrix4x4* m) { setFromMatrix(m->Element); }

void FrameType::setFromMatrix(const double m[4][4]) {
    double w, x, y, z;
    const double trace = m[0][0] + m[1][1] + m[2][2] + 1.0;
    // The sum already includes 1, so this branch has w of at least 0.5 and divides by no less than
    // 2.
    if (trace >= 1.0) {
        w = std::sqrt(trace) / 2.0;
        const double s = 4.0 * w;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else {
        int index = 0;
        double largest = -9999999999990.0;
        for (int i = 0; i < 3; ++i) {
            if (m[i][i] > largest) {
                largest = m[i][i];
                index = i;
            }
        }
        // Starting from the largest diagonal entry keeps the divisor well away from zero for a
        // rotation matrix. A half turn about z has the diagonal -1, -1, 1: the sum is 0, index is
        // 2, z becomes 1 and w 0.
        if (index == 0) {
            x = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0) / 2.0;
            const double s = 4.0 * x;
            w = (m[2][1] - m[1][2]) / s;
            y = (m[0][1] + m[1][0]) / s;
            z = (m[0][2] + m[2][0]) / s;
        } else if (index == 1) {
            y = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0) / 2.0;
            const double s = 4.0 * y;
            w = (m[0][2] - m[2][0]) / s;
            x = (m[0][1] + m[1][0]) / s;
            z = (m[1][2] + m[2][1]) / s;
        } else {
            z = std::sqrt(m[2][2] - m[1][1] - m[0][0] + 1.0) / 2.0;
            const double s = 4.0 * z;
            w = (m[1][0] - m[0][1]) / s;
            x = (m[0][2] + m[2][0]) / s;
            y = (m[1][2] + m[2][1]) / s;
        }
    }
    d_rotation = QuaternionType(w, x, y, z);
    d_translation.Set(m[0][3], m[1][3], m[2][3]);
}

FrameType FrameType::interpolate(const FrameType& from, const FrameType& to, double s, double t) {
    const double c = QuaternionType::dot(from.d_rotation, to.d_rotation);
    const double theta = std::acos(c);
    const double sigma = std::sin(theta);
    QuaternionType rotation = from.d_rotation;
    // Spherical interpolation: s = 0 gives from's rotation and s = 1 gives to's. Near-parallel
    // quaternions would divide by almost zero, so from's rotation is kept. The same happens when
    // rounding lifts c above 1, because acos then gives NaN and the comparison fails.
    if (std::fabs(sigma) >= 1e-8) {
        rotation = QuaternionType::sum(to.d_rotation.scaled(std::sin(s * theta)),
                                       from.d_rotation.scaled(std::sin((1.0 - s) * theta)))
                       .divided(sigma);
    }
    // Translation runs linearly on its own parameter t, so it can progress at a different pace
    // from the rotation.
    const Vector3d translation = from.d_translation.Scale(1.0 - t) + to.d_translation.Scale(t);
    return FrameType(rotation, translation);
}
