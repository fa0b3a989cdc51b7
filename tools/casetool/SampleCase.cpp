#include "tools/casetool/SampleCase.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothPinSet.h"
#include "platform/fs.h"

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

namespace casetool {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Arch curve y = kFrontY - kCurvature x^2, measured by arc length from the
// midline (positive towards +X).
constexpr double kFrontY = 20.0;
constexpr double kCurvature = 0.04;
// Overlap of neighbouring crowns along the line between their centres.
constexpr double kContactOverlap = 0.1;
// Overlap of the deepest bite contact.
constexpr double kBiteOverlap = 0.1;
// Height of the highest point of every crown.
constexpr double kOcclusalHeight = 12.0;
// Mesh resolution: points round a ring, rings on the wall and on the cap.
constexpr int kRingPoints = 72;
constexpr int kWallRings = 14;
constexpr int kCapRings = 28;

// Per position from the midline (1-8): widths and heights in mm.
struct ToothSize {
    double md, bl, height;
};
constexpr ToothSize kUpperSizes[8] = {{8.5, 7.0, 10.5}, {6.5, 6.0, 9.0}, {7.5, 8.0, 10.0},
                                      {7.0, 9.0, 8.5},  {6.5, 9.0, 7.5}, {10.0, 11.0, 7.5},
                                      {9.0, 10.5, 7.0}, {8.5, 10.0, 6.5}};
constexpr ToothSize kLowerSizes[8] = {{5.0, 6.0, 9.0},  {5.5, 6.0, 9.5},  {7.0, 7.5, 11.0},
                                      {7.0, 7.5, 8.5},  {7.0, 8.0, 8.0},  {11.0, 10.5, 7.5},
                                      {10.5, 10.0, 7.0}, {10.0, 9.5, 6.5}};

const ToothSize& SizeOf(int slot) {
    const int k = PositionFromMidline(slot) - 1;
    return IsUpperSlot(slot) ? kUpperSizes[k] : kLowerSizes[k];
}

// Side of the midline in file coordinates: +1 for slots at +X, that is
// 25-32 and 9-16; the upper jaw's half turn takes 9-16 to -X in the world,
// where 17-24 are: the patient's left.
int SideOf(int slot) {
    if (IsUpperSlot(slot)) return slot >= 9 ? 1 : -1;
    return slot >= 25 ? 1 : -1;
}

class ArchCurve {
public:
    ArchCurve() {
        constexpr double step = 0.005;
        xs_.push_back(0.0);
        ss_.push_back(0.0);
        for (double x = step; x <= 60.0; x += step) {
            const double xm = x - step / 2;
            const double slope = -2.0 * kCurvature * xm;
            ss_.push_back(ss_.back() + step * std::sqrt(1.0 + slope * slope));
            xs_.push_back(x);
        }
    }
    // x of the point at signed arc length s.
    double XAt(double s) const {
        const double a = std::fabs(s);
        const auto it = std::lower_bound(ss_.begin(), ss_.end(), a);
        if (it == ss_.begin()) return 0.0;
        const std::size_t i = static_cast<std::size_t>(it - ss_.begin());
        const std::size_t j = std::min(i, ss_.size() - 1);
        const double f = (a - ss_[j - 1]) / (ss_[j] - ss_[j - 1]);
        const double x = xs_[j - 1] + f * (xs_[j] - xs_[j - 1]);
        return s < 0 ? -x : x;
    }

private:
    std::vector<double> xs_, ss_;
};

struct Placement {
    double cx, cy;  // centre on the curve
    double tx, ty;  // unit tangent towards +X
};

Placement PlaceAt(const ArchCurve& curve, double s) {
    const double x = curve.XAt(s);
    const double slope = -2.0 * kCurvature * x;
    const double n = std::sqrt(1.0 + slope * slope);
    return {x, kFrontY - kCurvature * x * x, 1.0 / n, slope / n};
}

double Gauss(double x, double y, double cx, double cy, double sx, double sy) {
    const double u = (x - cx) / sx, v = (y - cy) / sy;
    return std::exp(-(u * u + v * v));
}

// Height added to the occlusal surface at normalised outline coordinates
// (x mesially, y along the tooth's Y axis, both within the unit disc): the
// mesial cusps are the taller. The buccal side is at -y: every frame's Y
// axis points lingually.
double CuspRelief(ToothType type, double x, double y) {
    constexpr double buccal = -1.0;
    switch (type) {
        case ToothType::Molar:
            return 1.2 * Gauss(x, y, 0.45, 0.42 * buccal, 0.3, 0.3) +
                   1.1 * Gauss(x, y, -0.45, 0.42 * buccal, 0.3, 0.3) +
                   1.0 * Gauss(x, y, 0.45, -0.42 * buccal, 0.3, 0.3) +
                   0.9 * Gauss(x, y, -0.45, -0.42 * buccal, 0.3, 0.3) -
                   1.2 * Gauss(x, y, 0.0, 0.0, 0.35, 0.3);
        case ToothType::Premolar:
            return 1.1 * Gauss(x, y, 0.0, 0.45 * buccal, 0.4, 0.35) +
                   0.8 * Gauss(x, y, 0.0, -0.45 * buccal, 0.4, 0.35) -
                   0.7 * Gauss(x, y, 0.0, 0.0, 0.6, 0.3);
        case ToothType::Canine:
            return 1.2 * Gauss(x, y, 0.0, 0.0, 0.45, 0.45);
        case ToothType::Incisor:
            return 0.0;
    }
    return 0.0;
}

// A value as the case file keeps it, rounded to a float. Out of line: GCC
// 12's vectorizer drops the round trip where it rounds two neighbouring
// doubles together (an origin's x and y), and the sample made in memory
// would then differ from the one read back by up to a float's step.
[[gnu::noinline]] float Fixpoint(double v) { return static_cast<float>(v); }

// Unit axes whose float form survives a reading (which normalises the floats
// again) unchanged, so that writing a read sample gives the same bytes.
void StableAxis(double& x, double& y, double& z) {
    float f[3] = {Fixpoint(x), Fixpoint(y), Fixpoint(z)};
    for (int it = 0; it < 20; ++it) {
        const double dx = f[0], dy = f[1], dz = f[2];
        const double n = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float g[3] = {static_cast<float>(dx / n), static_cast<float>(dy / n),
                            static_cast<float>(dz / n)};
        if (g[0] == f[0] && g[1] == f[1] && g[2] == f[2]) break;
        std::copy(g, g + 3, f);
    }
    x = f[0];
    y = f[1];
    z = f[2];
}

// How far the crown's border (its gum line) rises towards the mesial and the
// distal contact, in mm: the curvature of the cervical line of the type.
struct CervicalRise {
    double mesial, distal;
};
CervicalRise RiseOf(int slot) {
    const int k = PositionFromMidline(slot);
    if (k >= 4) return {1.0, 0.0};
    if (IsUpperSlot(slot)) return k == 1 ? CervicalRise{3.5, 2.5} : k == 2 ? CervicalRise{3.0, 2.0} : CervicalRise{2.5, 1.5};
    return k <= 2 ? CervicalRise{3.0, 2.0} : CervicalRise{2.5, 1.0};
}

// The frame's X axis points towards the previous slot: mesially on the +X
// side of the arch and distally on the other.
double MesialSign(int slot) { return SideOf(slot); }

// Height of the border at cos(theta) = c round the crown: highest at the
// contacts, level on the buccal and lingual sides.
double BorderRise(int slot, double c) {
    const CervicalRise rise = RiseOf(slot);
    const double m = c * MesialSign(slot);
    return m > 0.0 ? rise.mesial * m * m : rise.distal * m * m;
}

// Crown surface points in tooth-local coordinates (u along the frame's X
// axis, v along its Y axis, w up from the gum line): rings from the gum line
// up the wall and over the occlusal cap, then the apex.
std::vector<Vector3d> CrownPoints(int slot) {
    const ToothType type = TypeOfSlot(slot);
    const ToothSize& size = SizeOf(slot);
    const double a = size.md / 2, b = size.bl / 2, height = size.height;
    const double capHeight = type == ToothType::Incisor  ? 1.5
                             : type == ToothType::Canine ? 0.45 * height
                                                         : 0.35 * height;
    const double wallHeight = height - capHeight;
    const double cervicalScale = 0.86;
    // Incisors narrow to an edge, canines less so.
    const double taper = type == ToothType::Incisor ? 0.7 : type == ToothType::Canine ? 0.35 : 0.0;
    const double mesial = MesialSign(slot);

    std::vector<Vector3d> points;
    points.reserve(static_cast<std::size_t>(kWallRings + kCapRings) * kRingPoints + 1);
    auto surfacePoint = [&](double s, double w, double fade, double c, double sn) {
        const double relief = fade * CuspRelief(type, mesial * s * c, s * sn);
        const double t = std::clamp(w / height, 0.0, 1.0);
        const double narrow = 1.0 - taper * t * t * (3.0 - 2.0 * t);
        points.emplace_back(a * s * c, b * s * sn * narrow, w + relief);
    };
    // The border rises and dips about its mean height, which stays at the
    // gum-line level w = 0; the wall fades the border's shape out towards the
    // cap, so it stays smooth.
    double meanRise = 0.0;
    for (int j = 0; j < kRingPoints; ++j) meanRise += BorderRise(slot, std::cos(2.0 * kPi * j / kRingPoints));
    meanRise /= kRingPoints;
    auto wallHeightAt = [&](double tau, double c) {
        const double border = BorderRise(slot, c) - meanRise;
        return border + (wallHeight - border) * tau;
    };
    for (int i = 0; i < kWallRings + kCapRings; ++i) {
        double s, w, fade;
        if (i < kWallRings) {
            const double tau = static_cast<double>(i) / kWallRings;
            s = cervicalScale + (1.0 - cervicalScale) * std::sin(0.5 * kPi * tau);
            w = wallHeight * tau;
            fade = 0.0;
        } else {
            const double phi = 0.5 * kPi * (i - kWallRings) / kCapRings;
            s = std::cos(phi);
            w = wallHeight + capHeight * std::sin(phi);
            fade = std::sin(phi) * std::sin(phi);
        }
        for (int j = 0; j < kRingPoints; ++j) {
            const double theta = 2.0 * kPi * j / kRingPoints;
            const double c = std::cos(theta);
            surfacePoint(s, i < kWallRings ? wallHeightAt(static_cast<double>(i) / kWallRings, c) : w, fade, c,
                         std::sin(theta));
        }
    }
    surfacePoint(0.0, height, 1.0, 0.0, 0.0);  // apex
    return points;
}

// The frame's X axis at a place on the arch: towards the previous slot,
// which lies towards -X in file coordinates for both jaws.
void AxisAt(const Placement& at, double& xx, double& xy) {
    xx = -at.tx;
    xy = -at.ty;
}

// Height of a crown's gum line that puts its highest point on the occlusal
// level.
double BaseHeight(const std::vector<Vector3d>& crown) {
    double top = 0.0;
    for (const Vector3d& p : crown) top = std::max(top, p.z);
    return kOcclusalHeight - top;
}

// How far a crown reaches from its centre in the direction (dx, dy), per
// band of height (absolute, kBand mm each); bands it does not reach hold
// -infinity.
constexpr double kBand = 0.5;
constexpr int kBands = 40;
std::vector<double> Support(const Placement& at, const std::vector<Vector3d>& crown, double dx,
                            double dy) {
    double xx, xy;
    AxisAt(at, xx, xy);
    const double du = dx * xx + dy * xy;     // along X
    const double dv = -dx * xy + dy * xx;    // along Y = Z x X
    const double base = BaseHeight(crown);
    std::vector<double> reach(kBands, -std::numeric_limits<double>::infinity());
    for (const Vector3d& p : crown) {
        const int band = std::clamp(static_cast<int>((base + p.z) / kBand), 0, kBands - 1);
        reach[band] = std::max(reach[band], p.x * du + p.y * dv);
    }
    return reach;
}

// Separation of two crowns along the line between their centres, `d` apart,
// taken at the height where they come closest.
double Separation(double d, const std::vector<double>& a, const std::vector<double>& b) {
    double best = std::numeric_limits<double>::infinity();
    for (int band = 0; band < kBands; ++band)
        if (std::isfinite(a[band]) && std::isfinite(b[band]))
            best = std::min(best, d - a[band] - b[band]);
    return best;
}

// Arc positions of the teeth of one jaw on the +X side, by position 1-8,
// each overlapping its neighbour nearer the midline by the contact overlap
// along the line between their centres. The two sides mirror each other.
std::vector<double> ArcPositions(const ArchCurve& curve, int firstSlotOnPlusSide) {
    std::vector<double> result;
    std::vector<Vector3d> previous;
    for (int k = 0; k < 8; ++k) {
        const int slot = firstSlotOnPlusSide + k;  // position k + 1 on the +X side
        const std::vector<Vector3d> crown = CrownPoints(slot);
        auto gap = [&](double s) {
            const Placement p = PlaceAt(curve, s);
            if (k == 0) {  // against its mirror image across the midline
                const std::vector<double> reach = Support(p, crown, -1.0, 0.0);
                return Separation(2.0 * p.cx, reach, reach);
            }
            const Placement q = PlaceAt(curve, result.back());
            double dx = p.cx - q.cx, dy = p.cy - q.cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            dx /= d;
            dy /= d;
            return Separation(d, Support(p, crown, -dx, -dy), Support(q, previous, dx, dy));
        };
        double lo = k == 0 ? 1e-6 : result.back() + 1e-6;
        double hi = lo + 25.0;
        for (int it = 0; it < 50; ++it) {
            const double mid = 0.5 * (lo + hi);
            (gap(mid) < -kContactOverlap ? lo : hi) = mid;
        }
        result.push_back(0.5 * (lo + hi));
        previous = crown;
    }
    return result;
}

// The crown's triangles over its rings and apex (see CrownPoints), wound
// counter-clockwise seen from outside, or the other way round (inward).
vtkSmartPointer<vtkCellArray> CrownCells(vtkIdType pointCount, bool inward) {
    const int rings = kWallRings + kCapRings;
    const vtkIdType apex = pointCount - 1;
    auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
    auto ring = [](int i, int j) {
        return static_cast<vtkIdType>(i) * kRingPoints + (j % kRingPoints);
    };
    auto add = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
        connectivity->InsertNextValue(a);
        connectivity->InsertNextValue(inward ? c : b);
        connectivity->InsertNextValue(inward ? b : c);
    };
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < kRingPoints; ++j) {
            const vtkIdType p00 = ring(i, j), p01 = ring(i, j + 1), p10 = ring(i + 1, j),
                            p11 = ring(i + 1, j + 1);
            add(p00, p01, p11);
            add(p00, p11, p10);
        }
    }
    for (int j = 0; j < kRingPoints; ++j) add(ring(rings - 1, j), ring(rings - 1, j + 1), apex);
    const vtkIdType triangles = connectivity->GetNumberOfValues() / 3;
    auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
    offsets->SetNumberOfValues(triangles + 1);
    for (vtkIdType i = 0; i <= triangles; ++i) offsets->SetValue(i, 3 * i);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    cells->SetData(offsets, connectivity);
    return cells;
}

vtkSmartPointer<ToothMeshPolyData> BuildCrown(int slot, const Placement& at) {
    const std::vector<Vector3d> crown = CrownPoints(slot);
    const double base = BaseHeight(crown);
    // Frame: Z occlusal, X along the arch towards the previous slot, Y = Z x X.
    double xx, xy, xz = 0.0;
    AxisAt(at, xx, xy);
    StableAxis(xx, xy, xz);
    const double yx = -xy, yy = xx;

    auto coords = vtkSmartPointer<vtkFloatArray>::New();
    coords->SetNumberOfComponents(3);
    coords->SetNumberOfTuples(static_cast<vtkIdType>(crown.size()));
    for (std::size_t i = 0; i < crown.size(); ++i) {
        const Vector3d& l = crown[i];
        const double p[3] = {at.cx + l.x * xx + l.y * yx, at.cy + l.x * xy + l.y * yy, base + l.z};
        coords->SetTuple(static_cast<vtkIdType>(i), p);
    }
    vtkSmartPointer<vtkCellArray> cells = CrownCells(static_cast<vtkIdType>(crown.size()), false);

    auto mesh = vtkSmartPointer<ToothMeshPolyData>::New();
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(coords);
    mesh->SetPoints(points);
    mesh->SetPolys(cells);
    AddWhiteRgbScalars(mesh);
    // Origin inside the crown, just above the centre of its gum line.
    const Vector3d origin(Fixpoint(at.cx), Fixpoint(at.cy), Fixpoint(base + 0.5));
    mesh->Frame->SetFrame(origin, Vector3d(xx, xy, xz), Vector3d(yx, yy, 0.0),
                          Vector3d(0.0, 0.0, 1.0));
    return mesh;
}

// Lift of the upper jaw that leaves its deepest contact with the lower jaw
// at the bite overlap, measured on a grid of the crowns' points.
double BiteLift(const ToothDataFile& file) {
    constexpr double cell = 0.4;
    std::map<std::pair<long, long>, std::pair<double, double>> tops;  // lower top, upper top
    constexpr double none = -1e30;
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        if (mesh == nullptr) continue;
        const bool upper = IsUpperSlot(slot);
        for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
            double p[3];
            mesh->GetPoint(i, p);
            const double x = upper ? -p[0] : p[0];  // the half turn mirrors X
            const std::pair<long, long> key(std::lround(x / cell), std::lround(p[1] / cell));
            auto [it, fresh] = tops.try_emplace(key, none, none);
            double& top = upper ? it->second.second : it->second.first;
            top = std::max(top, p[2]);
        }
    }
    double deepest = none;
    for (const auto& [key, t] : tops)
        if (t.first > none && t.second > none) deepest = std::max(deepest, t.first + t.second);
    return deepest - kBiteOverlap;
}

}  // namespace

bool IsUpperSlot(int slot) { return slot >= 1 && slot <= 16; }

int PositionFromMidline(int slot) {
    if (slot >= 1 && slot <= 8) return 9 - slot;
    if (slot >= 9 && slot <= 16) return slot - 8;
    if (slot >= 17 && slot <= 24) return 25 - slot;
    if (slot >= 25 && slot <= 32) return slot - 24;
    return 0;
}

ToothType TypeOfSlot(int slot) {
    const int k = PositionFromMidline(slot);
    if (k <= 2) return ToothType::Incisor;
    if (k == 3) return ToothType::Canine;
    if (k <= 5) return ToothType::Premolar;
    return ToothType::Molar;
}

double MesioDistalWidth(int slot) { return SizeOf(slot).md; }
double BuccoLingualWidth(int slot) { return SizeOf(slot).bl; }
double CrownHeight(int slot) { return SizeOf(slot).height; }

vtkSmartPointer<vtkPolyData> LibraryCrown(int slot) {
    const std::vector<Vector3d> crown = CrownPoints(slot);
    double top = 0.0;
    for (const Vector3d& p : crown) top = std::max(top, p.z);
    auto coords = vtkSmartPointer<vtkFloatArray>::New();
    coords->SetNumberOfComponents(3);
    coords->SetNumberOfTuples(static_cast<vtkIdType>(crown.size()));
    for (std::size_t i = 0; i < crown.size(); ++i) {
        const double p[3] = {crown[i].x, crown[i].y, crown[i].z - top + kLibraryCrownTop};
        coords->SetTuple(static_cast<vtkIdType>(i), p);
    }
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(coords);
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(CrownCells(static_cast<vtkIdType>(crown.size()), true));
    return mesh;
}

std::vector<int> SampleSlots(const SampleOptions& options) {
    std::vector<int> slots;
    for (int slot = 1; slot <= 32; ++slot)
        if (PositionFromMidline(slot) != 8 || options.thirdMolars) slots.push_back(slot);
    return slots;
}

std::unique_ptr<ToothDataFile> BuildSampleCase(const SampleOptions& options, std::string* error) {
    auto file = std::make_unique<ToothDataFile>();
    if (static_cast<int>(options.caseNumber.size()) > ToothDataFile::kMaxWrittenCaseLength ||
        !file->SetCaseNumber(options.caseNumber)) {
        if (error != nullptr)
            *error = "invalid case number \"" + options.caseNumber + "\": 1 to " +
                     std::to_string(ToothDataFile::kMaxWrittenCaseLength) +
                     " letters or digits, looking like a number";
        return nullptr;
    }
    const ArchCurve curve;
    const std::vector<double> upper = ArcPositions(curve, 9);
    const std::vector<double> lower = ArcPositions(curve, 25);
    for (int slot : SampleSlots(options)) {
        const double s = (IsUpperSlot(slot) ? upper : lower)[PositionFromMidline(slot) - 1];
        file->SetToothMesh(slot, BuildCrown(slot, PlaceAt(curve, SideOf(slot) * s)));
    }

    vtkNew<vtkMatrix4x4> jaw;  // half turn about Y, then the lift
    jaw->SetElement(0, 0, -1.0);
    jaw->SetElement(2, 2, -1.0);
    jaw->SetElement(2, 3, static_cast<float>(BiteLift(*file)));
    file->SetMatrix(jaw);

    // Two pins on each first molar, 2 mm to either side of its frame origin
    // along X, each running 9 mm down along the root direction (pins are in
    // mesh coordinates).
    float pins[ToothPinSet::kValueCount];
    std::fill(std::begin(pins), std::end(pins), ToothPinSet::kNoPin);
    for (int slot : {3, 14, 19, 30}) {
        const ToothMeshPolyData* mesh = file->GetToothMesh(slot);
        if (mesh == nullptr) continue;
        const ToothLocalFrame* frame = mesh->Frame;
        float* p = pins + slot * 12;
        for (int pin = 0; pin < 2; ++pin) {
            const Vector3d start = frame->HomePoint + frame->XVector * (pin == 0 ? -2.0 : 2.0);
            const Vector3d end = start - frame->ZVector * 9.0;
            const double values[6] = {start.x, start.y, start.z, end.x, end.y, end.z};
            for (int i = 0; i < 6; ++i) p[6 * pin + i] = static_cast<float>(values[i]);
        }
    }
    file->GetPinSet()->SetAllLocalPins(pins);
    return file;
}

std::vector<char> EncodeSampleCase(const SampleOptions& options, std::string* error) {
    if (options.versionMajor < 0 || options.versionMajor > 9 || options.versionMinor < 0 ||
        options.versionMinor > 9) {
        if (error != nullptr) *error = "a version is two digits, such as 4.0";
        return {};
    }
    std::unique_ptr<ToothDataFile> file = BuildSampleCase(options, error);
    if (!file) return {};
    std::vector<char> bytes = file->Encode(ToothDataFile::Pins::Keep);
    if (bytes.empty()) {
        if (error != nullptr) *error = file->GetLastError();
        return {};
    }
    bytes[1] = static_cast<char>('0' + options.versionMajor);
    bytes[2] = static_cast<char>('0' + options.versionMinor);
    return bytes;
}

bool WriteSampleCase(const std::string& dir, const SampleOptions& options, std::string* error) {
    const std::vector<char> bytes = EncodeSampleCase(options, error);
    if (bytes.empty()) return false;
    if (!files::MakeFolders(dir)) {
        if (error != nullptr) *error = "cannot create the folder " + dir;
        return false;
    }
    return files::ReplaceFile(dir + "/toothdata.dat", std::string_view(bytes.data(), bytes.size()),
                              error);
}

}  // namespace casetool
