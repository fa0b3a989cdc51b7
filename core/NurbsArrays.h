// Fixed-capacity containers of the NURBS code: point records with their
// chord-length parameters, and knot values.
//
// Every container holds at most kNurbsCapacity entries; an insertion that would
// go beyond it is refused (false) and changes nothing. A curve therefore has at
// most 100 control points and 100 knots.
#pragma once

#include "core/VectorTypes.h"

#include <array>
#include <memory>
#include <vector>

inline constexpr int kNurbsCapacity = 100;

// One control point (x, y, z first, so the record reads as three floats in
// place) and its chord-length parameter, 0 until knots are built.
struct NurbsPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float parameter = 0.0f;

    Vector3f ToVector() const { return Vector3f(x, y, z); }
};

// Point records, owned by the array. A record keeps its address while it is
// in the array, whatever is inserted or removed around it.
class NurbsArray {
public:
    NurbsArray() = default;
    NurbsArray(const NurbsArray&) = delete;
    NurbsArray& operator=(const NurbsArray&) = delete;
    virtual ~NurbsArray() = default;

    // Appends; false (record dropped) when the array is full or record is null.
    bool Add(std::unique_ptr<NurbsPoint> record);
    // Stores record at index 0 .. count, moving later entries up; false (record
    // dropped) when full or index is out of range.
    bool InsertAt(int index, std::unique_ptr<NurbsPoint> record);
    // Drops the record at index and moves the later entries down.
    void RemoveAt(int index);
    NurbsPoint* Get(int index) const;
    int GetCount() const { return count_; }
    void DeleteAll();

private:
    std::array<std::unique_ptr<NurbsPoint>, kNurbsCapacity> items_{};
    int count_ = 0;
};

// Knot values.
class NurbsKnotArray {
public:
    virtual ~NurbsKnotArray() = default;

    bool Add(float value);
    // Stores value at index + 1, moving the entries after index up.
    bool InsertAfter(int index, float value);
    float Get(int index) const { return index >= 0 && index < count_ ? values_[index] : 0.0f; }
    void Set(int index, float value) {
        if (index >= 0 && index < count_) values_[index] = value;
    }
    int GetCount() const { return count_; }
    void DeleteAll() { count_ = 0; }
    const float* GetData() const { return values_.data(); }
    float* GetData() { return values_.data(); }

private:
    std::array<float, kNurbsCapacity> values_{};
    int count_ = 0;
};

class NurbsPointList {
public:
    NurbsPointList() = default;
    NurbsPointList(const NurbsPointList&) = delete;
    NurbsPointList& operator=(const NurbsPointList&) = delete;
    virtual ~NurbsPointList() = default;

    // Appends a point with parameter 0; false when the list is full.
    bool AddPoint(float x, float y, float z);
    // Inserts a point (parameter 0) at index 0 .. count; false when full.
    bool InsertPoint(int index, Vector3f point);
    // Coordinates only: the parameter stays.
    void SetPoint(int index, float x, float y, float z);
    void SetPoint(int index, Vector3f point);
    NurbsPoint* GetPoint(int index) const { return points_.Get(index); }
    void GetPointXYZ(int index, float* x, float* y, float* z) const;
    int GetCount() const { return points_.GetCount(); }
    void SetParameter(int index, float parameter);
    float GetParameter(int index) const;
    void RemovePoint(int index) { points_.RemoveAt(index); }
    void RemoveAll() { points_.DeleteAll(); }

    // The count - 1 distances between consecutive points (empty for fewer than
    // two points), each computed in double and stored as float; *total
    // receives their running float sum.
    std::vector<float> GetChordLengths(float* total) const;

private:
    NurbsArray points_;
};

class NurbsKnotVector {
public:
    virtual ~NurbsKnotVector() = default;

    float GetKnot(int index) const { return knots_.Get(index); }
    void SetKnot(int index, float value) { knots_.Set(index, value); }
    int GetCount() const { return knots_.GetCount(); }
    const float* Data() const { return knots_.GetData(); }
    bool Append(float value) { return knots_.Add(value); }
    void Clear() { knots_.DeleteAll(); }
    bool InsertAfter(int index, float value) { return knots_.InsertAfter(index, value); }
    // Inserts value after the last knot not above it, keeping the vector sorted.
    bool InsertValue(float value) { return InsertAfter(FindSpan(value, 0), value); }
    // From start upward, the index before the first knot greater than value
    // (within the FloatCompare tolerance); count - 1 when none is.
    int FindSpan(float value, int start) const;
    // Number of consecutive knots from index downward equal to value.
    int Multiplicity(int index, float value) const;
    std::unique_ptr<NurbsKnotVector> Copy() const;
    // Empty: takes the other's values. Otherwise adds the other's value i to
    // value i for every index both vectors have.
    void AddVector(const NurbsKnotVector& other);
    void DivideBy(int n);

private:
    NurbsKnotArray knots_;
};
