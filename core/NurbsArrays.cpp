/*
 * Keeps control points and knot values packed from index 0 in fixed slots, shifting entries on
 * insertion and removal. Points are heap records whose owning pointers move between slots, while
 * knots are plain floats copied from slot to slot. The point list adds chord measurement on top,
 * and the knot vector adds span search and elementwise arithmetic. Index checks sit mainly in the
 * two arrays, so the wrappers pass indices through to them.
 */
#include "core/NurbsArrays.h"

#include "core/FloatCompare.h"

#include <cmath>

bool NurbsArray::Add(std::unique_ptr<NurbsPoint> record) {
    // Refusing null keeps slots 0 to count_ - 1 filled, which GetChordLengths relies on when it
    // dereferences neighbouring records without a check.
    if (record == nullptr || count_ >= kNurbsCapacity) return false;
    items_[count_++] = std::move(record);
    return true;
}

bool NurbsArray::InsertAt(int index, std::unique_ptr<NurbsPoint> record) {
    if (record == nullptr || count_ >= kNurbsCapacity || index < 0 || index > count_) return false;
    // Runs from the top down so that each pointer moves into a slot already vacated; the other
    // direction would destroy records not yet moved.
    for (int i = count_; i > index; --i) items_[i] = std::move(items_[i - 1]);
    items_[index] = std::move(record);
    ++count_;
    return true;
}

void NurbsArray::RemoveAt(int index) {
    if (index < 0 || index >= count_) return;
    items_[index].reset();
    // A moved-from unique_ptr is null, so the slot that falls out of use at the end holds no
    // record.
    for (int i = index; i + 1 < count_; ++i) items_[i] = std::move(items_[i + 1]);
    --count_;
}

NurbsPoint* NurbsArray::Get(int index) const {
    return index >= 0 && index < count_ ? items_[index].get() : nullptr;
}

void NurbsArray::DeleteAll() {
    for (int i = 0; i < count_; ++i) items_[i].reset();
    count_ = 0;
}

bool NurbsKnotArray::Add(float value) {
    if (count_ >= kNurbsCapacity) return false;
    values_[count_++] = value;
    return true;
}

bool NurbsKnotArray::InsertAfter(int index, float value) {
    // Index -1 is valid and stores before the first knot. FindSpan returns -1 for an empty vector
    // or a value below the first knot, so InsertValue depends on it.
    if (count_ >= kNurbsCapacity || index < -1 || index >= count_) return false;
    for (int i = count_; i > index + 1; --i) values_[i] = values_[i - 1];
    values_[index + 1] = value;
    ++count_;
    return true;
}

bool NurbsPointList::AddPoint(float x, float y, float z) {
    return points_.Add(std::make_unique<NurbsPoint>(NurbsPoint{x, y, z, 0.0f}));
}

bool NurbsPointList::InsertPoint(int index, Vector3f point) {
    return points_.InsertAt(index, std::make_unique<NurbsPoint>(NurbsPoint{point.x, point.y, point.z, 0.0f}));
}

void NurbsPointList::SetPoint(int index, float x, float y, float z) {
    if (NurbsPoint* p = points_.Get(index)) {
        p->x = x;
        p->y = y;
        p->z = z;
    }
}

void NurbsPointList::SetPoint(int index, Vector3f point) { SetPoint(index, point.x, point.y, point.z); }

void NurbsPointList::GetPointXYZ(int index, float* x, float* y, float* z) const {
    const NurbsPoint* p = points_.Get(index);
    // An index out of range leaves the outputs untouched, so the caller has to initialise them.
    if (p == nullptr) return;
    *x = p->x;
    *y = p->y;
    *z = p->z;
}

void NurbsPointList::SetParameter(int index, float parameter) {
    if (NurbsPoint* p = points_.Get(index)) p->parameter = parameter;
}

float NurbsPointList::GetParameter(int index) const {
    const NurbsPoint* p = points_.Get(index);
    return p != nullptr ? p->parameter : 0.0f;
}

std::vector<float> NurbsPointList::GetChordLengths(float* total) const {
    float sum = 0.0f;
    std::vector<float> chords;
    const int n = GetCount();
    if (n >= 2) {
        chords.resize(static_cast<std::size_t>(n - 1));
        for (int i = 0; i + 1 < n; ++i) {
            const NurbsPoint* a = points_.Get(i);
            const NurbsPoint* b = points_.Get(i + 1);
            const double dx = static_cast<double>(b->x) - a->x;
            const double dy = static_cast<double>(b->y) - a->y;
            const double dz = static_cast<double>(b->z) - a->z;
            chords[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
            sum += chords[i];
        }
    }
    if (total != nullptr) *total = sum;
    return chords;
}

// For knots 0 0 0 0 0.5 1 1 1 1, value 0.5 from start 0 stops at index 5 and gives 4, while value
// 1 finds no greater knot and gives 8.
int NurbsKnotVector::FindSpan(float value, int start) const {
    const int count = GetCount();
    if (start < 0) start = 0;
    for (int i = start; i < count; ++i)
        if (FloatCompare(knots_.Get(i), value) > 0) return i - 1;
    return count - 1;
}

int NurbsKnotVector::Multiplicity(int index, float value) const {
    // An index past the end counts from the last knot; an empty vector makes it -1 and the result
    // 0.
    if (index >= GetCount()) index = GetCount() - 1;
    int m = 0;
    for (int i = index; i >= 0 && FloatCompare(knots_.Get(i), value) == 0; --i) ++m;
    return m;
}

std::unique_ptr<NurbsKnotVector> NurbsKnotVector::Copy() const {
    auto copy = std::make_unique<NurbsKnotVector>();
    copy->knots_ = knots_;
    return copy;
}

void NurbsKnotVector::AddVector(const NurbsKnotVector& other) {
    if (GetCount() == 0) {
        for (int i = 0; i < other.GetCount(); ++i) Append(other.GetKnot(i));
        return;
    }
    // With unequal lengths, the surplus knots of this vector keep their values and those of the
    // other are ignored.
    const int n = other.GetCount() < GetCount() ? other.GetCount() : GetCount();
    float* data = knots_.GetData();
    for (int i = 0; i < n; ++i) data[i] += other.GetKnot(i);
}

void NurbsKnotVector::DivideBy(int n) {
    if (n == 0) return;
    float* data = knots_.GetData();
    for (int i = 0; i < GetCount(); ++i) data[i] /= static_cast<float>(n);
}
