// The value types the collision engine computes with: an axis-aligned box, a
// rotation quaternion, a rigid frame (rotation then translation) and a
// triangle with its box. Plain classes, copied byte for byte. Arithmetic is
// in double precision; angles are in degrees unless a name says radians.
//
// They sit in core because the triangle queries, the typed matrix and the
// dental model all use them; the collision engine builds on them.
#pragma once

#include "core/VectorTypes.h"

#include <cstddef>
#include <vector>

class Markup;
class vtkMatrix4x4;
class FrameType;

class BBoxType {
public:
    BBoxType() : d_dirtyFlag(true) {}  // empty; the corners carry no meaning yet
    BBoxType(const BBoxType&) = default;
    BBoxType& operator=(const BBoxType&) = default;

    void clear() { d_dirtyFlag = true; }
    void clearDirty() { d_dirtyFlag = false; }
    bool isDirty() const { return d_dirtyFlag; }

    Vector3d& corner(bool upper) { return upper ? d_maxPt : d_minPt; }
    const Vector3d& corner(bool upper) const { return upper ? d_maxPt : d_minPt; }
    void setMin(float x, float y, float z) { d_minPt.Set(x, y, z); }
    void setMax(float x, float y, float z) { d_maxPt.Set(x, y, z); }
    void getBounds(int axis, float& low, float& high) const {
        low = static_cast<float>(d_minPt[axis]);
        high = static_cast<float>(d_maxPt[axis]);
    }

    void extend(const Vector3d& p);
    void extendAll(const std::vector<Vector3d>& points);

    // Bounds inclusive.
    bool insideAlong(int axis, float value) const {
        return d_minPt[axis] <= value && value <= d_maxPt[axis];
    }
    // Each coordinate is rounded to float before the test.
    bool contains(const Vector3d& p) const;
    bool intersectsSegment(const Vector3d& a, const Vector3d& b) const;
    // f carries the other box's coordinates into this box's.
    bool overlaps(const BBoxType& other, const FrameType& f) const;
    bool intersectRay(const Vector3d& origin, const Vector3d& direction, Vector3d& hit) const;

    // One "Member" element with d_minPtX .. d_maxPtZ ("%f") and d_dirtyFlag.
    void writeXml(Markup& xml) const;
    void readXml(Markup& xml);

    // 6 float32 (min, max) and one flag byte.
    static constexpr int kByteSize = 25;
    int byteSize() const { return kByteSize; }
    void writeBytes(char* buffer, int& position) const;
    // The caller guarantees 25 bytes.
    void readBytes(const char* buffer, int& position);
    // For bytes from a file: false (nothing changed) when 25 bytes do not fit.
    bool readBytes(const char* buffer, std::size_t size, int& position);

    Vector3d d_minPt;
    Vector3d d_maxPt;
    bool d_dirtyFlag;
};

class QuaternionType {
public:
    QuaternionType() : d_w(1.0), d_v(0.0, 0.0, 0.0) {}
    QuaternionType(double w, double x, double y, double z) : d_w(w), d_v(x, y, z) {}
    QuaternionType(double w, const Vector3d& v) : d_w(w), d_v(v) {}
    QuaternionType(const QuaternionType&) = default;
    QuaternionType& operator=(const QuaternionType&) = default;

    Vector3d& vec() { return d_v; }
    const Vector3d& vec() const { return d_v; }
    double w() const { return d_w; }

    // Inline: every point a frame carries goes through two of these products.
    friend QuaternionType operator*(const QuaternionType& a, const QuaternionType& b) {
        const Vector3d& u = a.d_v;
        const Vector3d& v = b.d_v;
        return QuaternionType(a.d_w * b.d_w - u.x * v.x - u.y * v.y - u.z * v.z,
                              a.d_w * v.x + u.x * b.d_w + u.y * v.z - u.z * v.y,
                              a.d_w * v.y - u.x * v.z + u.y * b.d_w + u.z * v.x,
                              a.d_w * v.z + u.x * v.y - u.y * v.x + u.z * b.d_w);
    }
    // Hamilton product with this quaternion on the left.
    QuaternionType& operator*=(const QuaternionType& q) { return *this = *this * q; }
    // Unit axis of the vector part ((0, 0, 0) when it is zero) and the angle in radians.
    void GetAxisAngle(Vector3d& axis, double& angle) const;
    double norm2() const { return d_w * d_w + d_v.Dot(d_v); }
    void invert();
    QuaternionType inverse() const;
    QuaternionType conjugate() const { return QuaternionType(d_w, d_v.Negate()); }
    // q (0, p) q*; meant for unit quaternions.
    Vector3d rotate(const Vector3d& p) const { return ((*this) * QuaternionType(0.0, p) * conjugate()).d_v; }

    static QuaternionType fromAxisAngle(const Vector3d& unitAxis, double radians);
    static QuaternionType aboutX(double degrees);
    static QuaternionType aboutY(double degrees);
    static QuaternionType aboutZ(double degrees);

    bool operator==(const QuaternionType& o) const { return d_w == o.d_w && d_v == o.d_v; }

    // Four-dimensional operations used by interpolation.
    static double dot(const QuaternionType& a, const QuaternionType& b) {
        return a.d_w * b.d_w + a.d_v.Dot(b.d_v);
    }
    QuaternionType scaled(double s) const { return QuaternionType(d_w * s, d_v.Scale(s)); }
    QuaternionType divided(double d) const { return scaled(1.0 / d); }
    static QuaternionType sum(const QuaternionType& a, const QuaternionType& b) {
        return QuaternionType(a.d_w + b.d_w, a.d_v + b.d_v);
    }

    double d_w;
    Vector3d d_v;
};

class FrameType {
public:
    FrameType() : d_rotation(1.0, 0.0, 0.0, 0.0), d_translation(0.0, 0.0, 0.0) {}
    FrameType(const QuaternionType& rotation, const Vector3d& translation)
        : d_rotation(rotation), d_translation(translation) {}
    FrameType(const FrameType&) = default;
    FrameType& operator=(const FrameType&) = default;

    // One shared identity frame, built on first use.
    static const FrameType& identity();

    Vector3d transformPoint(const Vector3d& p) const {
        return d_rotation.rotate(p) + d_translation;
    }
    // f * g applies g first, then f.
    friend FrameType operator*(const FrameType& f, const FrameType& g);
    FrameType inverse() const;
    bool operator==(const FrameType& o) const {
        return d_rotation == o.d_rotation && d_translation == o.d_translation;
    }

    // Turns the frame in place about the parent's axis through the origin.
    void rotateX(double degrees);
    void rotateY(double degrees);
    void rotateZ(double degrees);
    void setTranslation(const Vector3d& t) { d_translation = t; }
    // A zero rotation: compares unequal to every real pose.
    void invalidate() { d_rotation = QuaternionType(0.0, 0.0, 0.0, 0.0); }
    // Rotation from the upper-left 3x3 (a rotation), translation from column 3.
    void setFromMatrix(vtkMatrix4x4* m);
    void setFromMatrix(const double m[4][4]);

    // Spherical blend of the rotations by s (no shorter-arc flip), linear
    // blend of the translations by t.
    static FrameType interpolate(const FrameType& from, const FrameType& to, double s, double t);

    const QuaternionType& rotation() const { return d_rotation; }
    const Vector3d& translation() const { return d_translation; }

    QuaternionType d_rotation;
    Vector3d d_translation;
};

// A triangle with its bounding box. Triangle3D is the same type; the
// geometric queries on a triangle (height above a point, nearest vertex, ray
// intersection) live with the mesh geometry helpers.
class TriangleType {
public:
    TriangleType() = default;  // vertices unset, box empty
    TriangleType(const TriangleType&) = default;
    TriangleType& operator=(const TriangleType&) = default;

    // (vertex 1 - vertex 0) x (vertex 2 - vertex 0), not normalised.
    Vector3d getNormal() const {
        return Vector3d::Cross(d_vertex[1] - d_vertex[0], d_vertex[2] - d_vertex[0]);
    }

    // Vertices A, B, C in this order; the box is emptied.
    void SetVertices(const Vector3d& first, const Vector3d& second, const Vector3d& third);
    void SetVertices(const double first[3], const double second[3], const double third[3]);
    // Extends an empty box by A, B and C; a box already built stays.
    void UpdateBounds();
    // Where the edge p-q meets the plane y = level (ends included).
    static bool EdgeCrossingAtY(const Vector3d& p, const Vector3d& q, float level, Vector3d& out);
    // The z of the triangle above (x, y).
    bool HeightAt(float x, float y, float& z);
    // The same by area weights.
    bool InterpolateAt(float x, float y, float& z);
    // The line from start through `through` against the triangle; points
    // behind start count.
    bool IntersectRay(const Vector3d& start, const Vector3d& through, Vector3d& hit, double eps) const;
    // 0 (A), 1 (B) or 2 (C): the nearest vertex; the later vertex wins a tie.
    int NearestVertex(const Vector3d& p) const;

    Vector3d d_vertex[3];
    BBoxType d_bbox;
};

using Triangle3D = TriangleType;
