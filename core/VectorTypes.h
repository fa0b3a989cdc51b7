// The point and direction value types of the geometry code and the shared
// maths constants. Plain data: copied byte for byte, passed by value.
#pragma once

#include <cmath>
#include <cstring>

// Half pi in double precision and rounded to single precision.
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr float kHalfPiF = 1.5707963267948966f;

// Declared ahead because the two vector types convert into each other; members that read a
// Vector3f are defined after it is complete.
struct Vector3f;

// The array copies and the index operators reach y and z through the address of x, so the three
// components must stay adjacent and in this order.
struct Vector3d {
    double x, y, z;

    Vector3d() = default;  // components stay unset, as with any plain double
    Vector3d(double ax, double ay, double az) { Set(ax, ay, az); }
    Vector3d(const Vector3d&) = default;
    // Deliberately usable as an implicit conversion: widening loses nothing, and it lets the
    // equality operator below accept Vector3f operands too.
    Vector3d(const Vector3f& v) { SetFromVector3f(v); }

    Vector3d& Set(double ax, double ay, double az) {
        x = ax; y = ay; z = az;
        return *this;
    }
    // The source must hold three doubles and must not overlap this vector, as memcpy requires.
    Vector3d& SetFromArray(const double a[3]) {
        std::memcpy(&x, a, sizeof(double) * 3);
        return *this;
    }
    inline Vector3d& SetFromVector3f(const Vector3f& v);
    Vector3d& operator=(const Vector3d& v) {
        // Self-assignment is skipped because memcpy may not be given overlapping memory.
        if (this != &v) SetFromArray(&v.x);
        return *this;
    }

    // The index is not checked; it must be 0, 1 or 2.
    double& operator[](int i) { return (&x)[i]; }
    const double& operator[](int i) const { return (&x)[i]; }

    // The divisor is not tested: zero yields infinities or NaN instead of an error.
    Vector3d& DivideBy(double d) {
        x /= d; y /= d; z /= d;
        return *this;
    }
    Vector3d Scale(double s) const { return Vector3d(s * x, s * y, s * z); }
    static Vector3d ScalarTimes(double s, const Vector3d& v) { return v.Scale(s); }
    Vector3d Negate() const { return Vector3d(-x, -y, -z); }
    static Vector3d Add(const Vector3d& a, const Vector3d& b) {
        return Vector3d(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    static inline Vector3d AddVector3f(const Vector3d& a, const Vector3f& b);
    static Vector3d Subtract(const Vector3d& a, const Vector3d& b) {
        return Vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    double Dot(const Vector3d& b) const { return x * b.x + y * b.y + z * b.z; }
    // Right-handed, so the order matters: X cross Y gives (0, 0, 1), and Y cross X gives (0, 0,
    // -1).
    static Vector3d Cross(const Vector3d& a, const Vector3d& b) {
        return Vector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    // Enough for comparing distances without paying for a root, as NearestVertex does.
    double SquaredLength() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(SquaredLength()); }
    // Divides by the length without a zero test: a zero vector becomes NaN.
    void Normalize() { DivideBy(Length()); }
    Vector3d Normalized() const {
        Vector3d v = *this;
        v.Normalize();
        return v;
    }

    Vector3d operator+(const Vector3d& b) const { return Add(*this, b); }
    Vector3d operator-(const Vector3d& b) const { return Subtract(*this, b); }
    Vector3d operator-() const { return Negate(); }
    Vector3d operator*(double s) const { return Scale(s); }
    friend Vector3d operator*(double s, const Vector3d& v) { return v.Scale(s); }
};

// Exact comparison without a tolerance. HeightAt relies on it to drop repeated crossings; points
// that differ by rounding are unequal, and a NaN component makes a vector unequal even to itself.
inline bool operator==(const Vector3d& a, const Vector3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Copies without the self test of the assignment operator, so the two arguments must be different
// objects.
inline void AssignVector3d(Vector3d& dst, const Vector3d& src) { dst.SetFromArray(&src.x); }

// Single-precision counterpart with the same layout rule: three adjacent components, reached from
// x by the copies and the index operators.
struct Vector3f {
    float x, y, z;

    Vector3f() = default;
    Vector3f(float ax, float ay, float az) { Set(ax, ay, az); }
    // Explicit, so that a bare float pointer does not silently become a vector; it must point to
    // three floats.
    explicit Vector3f(const float a[3]) { SetFromArray(a); }
    Vector3f(const Vector3f&) = default;
    // Also implicit, but this direction rounds: a double passed where a Vector3f is expected loses
    // digits without a cast in sight.
    Vector3f(const Vector3d& v) { SetFromVector3d(v); }

    Vector3f& Set(float ax, float ay, float az) {
        x = ax; y = ay; z = az;
        return *this;
    }
    Vector3f& SetFromArray(const float a[3]) {
        std::memcpy(&x, a, sizeof(float) * 3);
        return *this;
    }
    // Each component is rounded to float; 16777217.0, for example, becomes 16777216.
    Vector3f& SetFromDoubles(double ax, double ay, double az) {
        return Set(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az));
    }
    Vector3f& SetFromVector3d(const Vector3d& v) { return SetFromDoubles(v.x, v.y, v.z); }
    void Get(float& ax, float& ay, float& az) const { ax = x; ay = y; az = z; }
    Vector3f& operator=(const Vector3f& v) {
        if (this != &v) SetFromArray(&v.x);
        return *this;
    }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& DivideBy(float d) {
        x /= d; y /= d; z /= d;
        return *this;
    }
    Vector3f Scale(float s) const { return Vector3f(s * x, s * y, s * z); }
    static Vector3f ScalarTimes(float s, const Vector3f& v) { return v.Scale(s); }
    Vector3f Negate() const { return Vector3f(-x, -y, -z); }
    static Vector3f Add(const Vector3f& a, const Vector3f& b) {
        return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    static Vector3f Subtract(const Vector3f& a, const Vector3f& b) {
        return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    float Dot(const Vector3f& b) const { return x * b.x + y * b.y + z * b.z; }
    static Vector3f Cross(const Vector3f& a, const Vector3f& b) {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    float SquaredLength() const { return x * x + y * y + z * z; }
    // The root is taken in double, but the squares are summed in float first. Components around
    // 1e20 therefore overflow to an infinite length although the true length would fit a float.
    float Length() const {
        return static_cast<float>(std::sqrt(static_cast<double>(SquaredLength())));
    }
    // A zero vector becomes NaN, as with Vector3d, so callers must rule out zero length first.
    void Normalize() { DivideBy(Length()); }

    Vector3f operator+(const Vector3f& b) const { return Add(*this, b); }
    Vector3f operator-(const Vector3f& b) const { return Subtract(*this, b); }
    Vector3f operator-() const { return Negate(); }
    Vector3f operator*(float s) const { return Scale(s); }
};

inline Vector3d& Vector3d::SetFromVector3f(const Vector3f& v) {
    return Set(static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

// Widens b before adding, so the sum keeps the double precision of a.
inline Vector3d Vector3d::AddVector3f(const Vector3d& a, const Vector3f& b) {
    return Vector3d(a.x + static_cast<double>(b.x), a.y + static_cast<double>(b.y),
                    a.z + static_cast<double>(b.z));
}

// A float point with an integer tag; the tables that hold these mark an empty
// point with x == -1e9 exactly and tag -1.
struct TaggedPoint3f {
    // One billion is exactly representable as a float, which is why the marker can be tested with
    // plain equality.
    static constexpr float kEmpty = -1e9f;

    float x, y, z;
    int tag;

    TaggedPoint3f() {}  // left unset: the owner initialises its tables
    TaggedPoint3f(const TaggedPoint3f& o) : x(o.x), y(o.y), z(o.z), tag(o.tag) {}
    TaggedPoint3f& operator=(const TaggedPoint3f& o) = default;
    // The virtual destructor gives the type a hidden table pointer, so unlike the vectors it must
    // not be filled or copied with memcpy.
    virtual ~TaggedPoint3f() = default;

    TaggedPoint3f& Set(float ax, float ay, float az, int atag) {
        x = ax; y = ay; z = az; tag = atag;
        return *this;
    }
    TaggedPoint3f& SetUntagged(float ax, float ay, float az) { return Set(ax, ay, az, -1); }
    void SetFromVector3dTagged(const Vector3d& p, int atag) {
        Set(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), atag);
    }
    void SetFromVector3d(const Vector3d& p) { SetFromVector3dTagged(p, -1); }
    void SetEmpty() { SetUntagged(kEmpty, kEmpty, kEmpty); }
    // Looks at x alone: a point whose x equals the marker counts as empty whatever its y, z and
    // tag. The point must have been set before, as a fresh one holds indeterminate values.
    bool IsEmpty() const { return x == kEmpty; }
};
