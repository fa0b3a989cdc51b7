#include "support/DentitionVariants.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkClipPolyData.h>
#include <vtkDecimatePro.h>
#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkLinearSubdivisionFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

constexpr double kMaxTurn = 8.0;  // degrees about the crown's own axis
constexpr double kMaxTip = 5.0;   // degrees about an axis across it
constexpr int kRaggedTriangles = 8;  // border triangles taken from each crown

using Edge = std::pair<vtkIdType, vtkIdType>;
Edge EdgeOf(vtkIdType a, vtkIdType b) { return {std::min(a, b), std::max(a, b)}; }

std::vector<std::array<vtkIdType, 3>> TrianglesOf(vtkPolyData* mesh) {
    std::vector<std::array<vtkIdType, 3>> out;
    vtkNew<vtkIdList> ids;
    vtkCellArray* polys = mesh->GetPolys();
    for (polys->InitTraversal(); polys->GetNextCell(ids);)
        if (ids->GetNumberOfIds() == 3) out.push_back({ids->GetId(0), ids->GetId(1), ids->GetId(2)});
    return out;
}

// Triangles only, no unused points.
vtkSmartPointer<vtkPolyData> Cleaned(vtkPolyData* mesh) {
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputData(mesh);
    triangles->PassLinesOff();
    triangles->PassVertsOff();
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputConnection(triangles->GetOutputPort());
    clean->SetTolerance(0.0);
    clean->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(clean->GetOutput());
    return out;
}

// The geometry of `made` into the crown, which keeps its frame.
void Replace(ToothMeshPolyData* crown, vtkPolyData* made) {
    vtkSmartPointer<vtkPolyData> clean = Cleaned(made);
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToFloat();
    points->DeepCopy(clean->GetPoints());
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    polys->DeepCopy(clean->GetPolys());
    crown->Initialize();
    crown->SetPoints(points);
    crown->SetPolys(polys);
    crown->Modified();
}

// The crown's axis from its cervical end towards its top: the frame's Z,
// turned towards the crown's bulk from its open border.
Vector3d CrownUp(ToothMeshPolyData* crown) {
    Vector3d z = crown->Frame->ZVector;
    z.Normalize();
    std::map<Edge, int> uses;
    for (const auto& t : TrianglesOf(crown))
        for (int k = 0; k < 3; ++k) ++uses[EdgeOf(t[k], t[(k + 1) % 3])];
    Vector3d border(0, 0, 0), all(0, 0, 0);
    int borderCount = 0;
    for (const auto& [edge, count] : uses)
        if (count == 1) {
            double p[3];
            crown->GetPoint(edge.first, p);
            border = border + Vector3d(p[0], p[1], p[2]);
            ++borderCount;
        }
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        all = all + Vector3d(p[0], p[1], p[2]);
    }
    if (borderCount == 0 || crown->GetNumberOfPoints() == 0) return z;
    const Vector3d d = all * (1.0 / static_cast<double>(crown->GetNumberOfPoints())) -
                       border * (1.0 / static_cast<double>(borderCount));
    return d.Dot(z) < 0.0 ? z * -1.0 : z;
}

// The crown becomes the largest piece the clip left, its sliver corners on
// the cut merged; false when it left nothing.
bool KeepLargestPiece(ToothMeshPolyData* crown, vtkClipPolyData* clip) {
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputConnection(clip->GetOutputPort());
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputConnection(triangles->GetOutputPort());
    clean->ToleranceIsAbsoluteOn();
    clean->SetAbsoluteTolerance(1e-3);
    vtkNew<vtkPolyDataConnectivityFilter> largest;
    largest->SetInputConnection(clean->GetOutputPort());
    largest->SetExtractionModeToLargestRegion();
    largest->Update();
    if (largest->GetOutput()->GetNumberOfPolys() == 0) return false;
    Replace(crown, largest->GetOutput());
    return true;
}

// Cut across the crown's axis `height` above its lowest point, keeping the
// largest piece above the cut.
bool Open(ToothMeshPolyData* crown, double height) {
    const Vector3d up = CrownUp(crown);
    double lowest = 1e300, highest = -1e300;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        const double h = Vector3d(p[0], p[1], p[2]).Dot(up);
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    if (highest - lowest <= height) return false;
    vtkNew<vtkPlane> plane;
    const Vector3d o = up * (lowest + height);
    plane->SetOrigin(o.x, o.y, o.z);
    plane->SetNormal(up.x, up.y, up.z);
    vtkNew<vtkClipPolyData> clip;
    clip->SetInputData(crown);
    clip->SetClipFunction(plane);
    clip->SetValue(0.0);
    return KeepLargestPiece(crown, clip);
}

}  // namespace

double WavyCutHeight(const Vector3d& p, const Vector3d& up, const Vector3d& along, const Vector3d& middle) {
    const Vector3d side = Vector3d::Cross(up, along);
    const Vector3d d = p - middle;
    const double x = d.Dot(along), y = d.Dot(side);
    return kWavyCutHeight + x * std::tan(kWavyCutTilt * M_PI / 180.0) +
           kWavyCutAmplitude * std::sin(kWavyCutWaves * std::atan2(y, x));
}

namespace {

// The crown's mesio-distal axis across its biting axis, and the middle of its points.
void CutAxes(ToothMeshPolyData* crown, const Vector3d& up, Vector3d& along, Vector3d& middle) {
    along = crown->Frame->XVector - up * crown->Frame->XVector.Dot(up);
    along.Normalize();
    middle = Vector3d(0, 0, 0);
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        middle = middle + Vector3d(p[0], p[1], p[2]);
    }
    if (crown->GetNumberOfPoints() > 0) middle = middle * (1.0 / static_cast<double>(crown->GetNumberOfPoints()));
}

// The height along `up` the wavy cut starts from: the top of the crown's own
// open border, so that the cut takes the whole of it, or the crown's lowest
// point when it is closed.
double CutBase(ToothMeshPolyData* crown, const Vector3d& up) {
    std::map<Edge, int> uses;
    for (const auto& t : TrianglesOf(crown))
        for (int k = 0; k < 3; ++k) ++uses[EdgeOf(t[k], t[(k + 1) % 3])];
    double top = -1e300, lowest = 1e300;
    for (const auto& [edge, count] : uses)
        if (count == 1) {
            double p[3];
            crown->GetPoint(edge.first, p);
            top = std::max(top, Vector3d(p[0], p[1], p[2]).Dot(up));
        }
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        lowest = std::min(lowest, Vector3d(p[0], p[1], p[2]).Dot(up));
    }
    return top > -1e300 ? top : lowest;
}

// Cut along the wavy line: every point's height above the cut's base
// against the cut's height there, keeping the largest piece above.
bool OpenWavy(ToothMeshPolyData* crown) {
    const Vector3d up = CrownUp(crown);
    Vector3d along, middle;
    CutAxes(crown, up, along, middle);
    const double base = CutBase(crown, up);
    vtkNew<vtkPolyData> marked;
    marked->ShallowCopy(crown);
    vtkNew<vtkDoubleArray> above;
    above->SetNumberOfValues(crown->GetNumberOfPoints());
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double q[3];
        crown->GetPoint(i, q);
        const Vector3d p(q[0], q[1], q[2]);
        above->SetValue(i, p.Dot(up) - base - WavyCutHeight(p, up, along, middle));
    }
    marked->GetPointData()->SetScalars(above);
    vtkNew<vtkClipPolyData> clip;
    clip->SetInputData(marked);
    clip->SetValue(0.0);
    return KeepLargestPiece(crown, clip);
}

// Takes away triangles lying along the open border, each with one edge on
// it and its third corner inside, so the border stays one simple loop.
void Ragged(ToothMeshPolyData* crown, std::mt19937& random) {
    std::vector<std::array<vtkIdType, 3>> tris = TrianglesOf(crown);
    for (int taken = 0; taken < kRaggedTriangles; ++taken) {
        std::map<Edge, int> uses;
        for (const auto& t : tris)
            for (int k = 0; k < 3; ++k) ++uses[EdgeOf(t[k], t[(k + 1) % 3])];
        std::set<vtkIdType> onBorder;
        for (const auto& [edge, count] : uses)
            if (count == 1) {
                onBorder.insert(edge.first);
                onBorder.insert(edge.second);
            }
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < tris.size(); ++i) {
            int borderEdges = 0, inner = -1;
            for (int k = 0; k < 3; ++k)
                if (uses[EdgeOf(tris[i][k], tris[i][(k + 1) % 3])] == 1) {
                    ++borderEdges;
                    inner = (k + 2) % 3;
                }
            if (borderEdges == 1 && !onBorder.count(tris[i][inner])) candidates.push_back(i);
        }
        if (candidates.empty()) break;
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        tris.erase(tris.begin() + static_cast<long>(candidates[pick(random)]));
    }
    vtkNew<vtkCellArray> polys;
    for (const auto& t : tris) polys->InsertNextCell(3, t.data());
    vtkNew<vtkPolyData> made;
    made->SetPoints(crown->GetPoints());
    made->SetPolys(polys);
    Replace(crown, made);
}

void Decimate(ToothMeshPolyData* crown) {
    vtkNew<vtkDecimatePro> fewer;
    fewer->SetInputData(crown);
    fewer->SetTargetReduction(0.5);
    fewer->PreserveTopologyOn();
    fewer->Update();
    Replace(crown, fewer->GetOutput());
}

// Four triangles for each, then half of them merged away inside the crown:
// the border keeps its new midpoints, as a finer scan's would.
void Subdivide(ToothMeshPolyData* crown) {
    vtkNew<vtkLinearSubdivisionFilter> split;
    split->SetInputData(crown);
    split->SetNumberOfSubdivisions(1);
    vtkNew<vtkDecimatePro> fewer;
    fewer->SetInputConnection(split->GetOutputPort());
    fewer->SetTargetReduction(0.5);
    fewer->PreserveTopologyOn();
    fewer->BoundaryVertexDeletionOff();
    fewer->Update();
    Replace(crown, fewer->GetOutput());
}

// The crown and its frame carried together by a rigid transform.
void Carry(ToothMeshPolyData* crown, vtkTransform* t) {
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        t->TransformPoint(p, p);
        crown->GetPoints()->SetPoint(i, p);
    }
    crown->GetPoints()->Modified();
    ToothLocalFrame* frame = crown->Frame;
    Vector3d home;
    t->TransformPoint(&frame->HomePoint.x, &home.x);
    Vector3d ax[3] = {frame->XVector, frame->YVector, frame->ZVector};
    for (Vector3d& a : ax) t->TransformVector(&a.x, &a.x);
    frame->SetFrame(home, ax[0], ax[1], ax[2]);
    crown->Modified();
}

// Turned by `degrees` about `axis` through `at`.
void TurnAbout(ToothMeshPolyData* crown, const Vector3d& at, const Vector3d& axis, double degrees) {
    vtkNew<vtkTransform> t;
    t->PostMultiply();
    t->Translate(-at.x, -at.y, -at.z);
    t->RotateWXYZ(degrees, axis.x, axis.y, axis.z);
    t->Translate(at.x, at.y, at.z);
    Carry(crown, t);
}

void Shift(ToothMeshPolyData* crown, const Vector3d& by) {
    vtkNew<vtkTransform> t;
    t->Translate(by.x, by.y, by.z);
    Carry(crown, t);
}

// The crown turned and tipped together with its frame about its home point.
void Turn(ToothMeshPolyData* crown, std::mt19937& random) {
    std::uniform_real_distribution<double> turn(-kMaxTurn, kMaxTurn), tip(-kMaxTip, kMaxTip), way(0.0, 2.0 * M_PI);
    ToothLocalFrame* frame = crown->Frame;
    const Vector3d home = frame->HomePoint, z = frame->ZVector, x = frame->XVector, y = frame->YVector;
    const double w = way(random);
    const Vector3d across = x * std::cos(w) + y * std::sin(w);
    vtkNew<vtkTransform> t;
    t->PostMultiply();
    t->Translate(-home.x, -home.y, -home.z);
    t->RotateWXYZ(turn(random), z.x, z.y, z.z);
    t->RotateWXYZ(tip(random), across.x, across.y, across.z);
    t->Translate(home.x, home.y, home.z);
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        t->TransformPoint(p, p);
        crown->GetPoints()->SetPoint(i, p);
    }
    crown->GetPoints()->Modified();
    // The home point stays exactly where it was.
    double ax[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
    for (auto& a : ax) t->TransformVector(a, a);
    frame->SetFrame(home, Vector3d(ax[0][0], ax[0][1], ax[0][2]), Vector3d(ax[1][0], ax[1][1], ax[1][2]),
                    Vector3d(ax[2][0], ax[2][1], ax[2][2]));
    crown->Modified();
}

Vector3d Across(const Vector3d& v, const Vector3d& up) {
    Vector3d a = v - up * v.Dot(up);
    a.Normalize();
    return a;
}

// One jaw's crowns in the file and the directions of its arch: its biting
// direction, the middle of its crowns' home points, forward towards the
// incisors and across from the patient's right to left or back.
struct Jaw {
    std::vector<int> slots;
    Vector3d up, centre, front, across;
};

Jaw JawOf(const ToothDataFile& file, bool upper) {
    Jaw jaw;
    Vector3d up(0, 0, 0), centre(0, 0, 0), incisors(0, 0, 0);
    int incisorCount = 0;
    for (int slot = upper ? 1 : 17; slot <= (upper ? 16 : 32); ++slot) {
        ToothMeshPolyData* crown = file.GetToothMesh(slot);
        if (!crown) continue;
        jaw.slots.push_back(slot);
        up = up + CrownUp(crown);
        centre = centre + crown->Frame->HomePoint;
        if (PlaceFromMidline(slot) <= 2) {
            incisors = incisors + crown->Frame->HomePoint;
            ++incisorCount;
        }
    }
    if (jaw.slots.empty() || incisorCount == 0) return jaw;
    up.Normalize();
    jaw.up = up;
    jaw.centre = centre * (1.0 / static_cast<double>(jaw.slots.size()));
    jaw.front = Across(incisors * (1.0 / incisorCount) - jaw.centre, up);
    jaw.across = Vector3d::Cross(up, jaw.front);
    jaw.across.Normalize();
    return jaw;
}

// Away from the middle of the arch, across the crown's axis: towards the lip
// or cheek.
Vector3d Buccal(ToothMeshPolyData* crown, const Jaw& jaw) {
    return Across(crown->Frame->HomePoint - jaw.centre, CrownUp(crown));
}

// Towards the crown's nearest neighbour in its jaw, across its axis.
Vector3d Mesial(const ToothDataFile& file, int slot, const Jaw& jaw) {
    ToothMeshPolyData* crown = file.GetToothMesh(slot);
    double nearest = 1e300;
    Vector3d towards(0, 0, 0);
    for (int other : jaw.slots) {
        if (other == slot) continue;
        const Vector3d d = file.GetToothMesh(other)->Frame->HomePoint - crown->Frame->HomePoint;
        if (d.Length() < nearest) {
            nearest = d.Length();
            towards = d;
        }
    }
    return Across(towards, CrownUp(crown));
}

// The point in the root a crown leans about.
Vector3d TipPivot(ToothMeshPolyData* crown) {
    const Vector3d up = CrownUp(crown), home = crown->Frame->HomePoint;
    double lowest = 1e300;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        lowest = std::min(lowest, Vector3d(p[0], p[1], p[2]).Dot(up));
    }
    return home - up * (home.Dot(up) - lowest + kTipPivotDepth);
}

// The crown leaning `degrees` towards `towards`, about its root.
void Lean(ToothMeshPolyData* crown, const Vector3d& towards, double degrees) {
    const Vector3d up = CrownUp(crown);
    Vector3d axis = Vector3d::Cross(up, towards);
    axis.Normalize();
    TurnAbout(crown, TipPivot(crown), axis, degrees);
}

// Canines stand blocked out of the arch towards the cheek; about a third of
// the other teeth between the end teeth stand turned and moved in or out.
void Crowd(ToothDataFile& file, unsigned seed) {
    for (bool upper : {true, false}) {
        const Jaw jaw = JawOf(file, upper);
        for (std::size_t i = 1; i + 1 < jaw.slots.size(); ++i) {
            const int slot = jaw.slots[i];
            ToothMeshPolyData* crown = file.GetToothMesh(slot);
            std::mt19937 random(seed * 43u + static_cast<unsigned>(slot));
            std::uniform_real_distribution<double> share(0.0, 1.0), size(0.5, 1.0);
            std::bernoulli_distribution way(0.5);
            double turn = 0.0, shift = 0.0;
            if (PlaceFromMidline(slot) == 3) {
                turn = 0.5 * kCrowdedMaxTurn * (way(random) ? 1.0 : -1.0);
                shift = kCrowdedMaxShift;
            } else if (share(random) < 1.0 / 3.0) {
                turn = kCrowdedMaxTurn * size(random) * (way(random) ? 1.0 : -1.0);
                shift = kCrowdedMaxShift * size(random) * (way(random) ? 1.0 : -1.0);
            } else {
                continue;
            }
            const Vector3d out = Buccal(crown, jaw);
            TurnAbout(crown, crown->Frame->HomePoint, CrownUp(crown), turn);
            Shift(crown, out * shift);
        }
    }
}

// Each jaw's end teeth lean towards their neighbour (mesially) or away.
void TipLastMolars(ToothDataFile& file, double degrees) {
    for (bool upper : {true, false}) {
        const Jaw jaw = JawOf(file, upper);
        if (jaw.slots.size() < 2) continue;
        for (int slot : {jaw.slots.front(), jaw.slots.back()})
            Lean(file.GetToothMesh(slot), Mesial(file, slot, jaw), degrees);
    }
}

// Every crown moved across the arch so that each jaw's width changes by
// `change` of itself about its middle.
void Widen(ToothDataFile& file, double change) {
    for (bool upper : {true, false}) {
        const Jaw jaw = JawOf(file, upper);
        for (int slot : jaw.slots) {
            ToothMeshPolyData* crown = file.GetToothMesh(slot);
            const double side = (crown->Frame->HomePoint - jaw.centre).Dot(jaw.across);
            Shift(crown, jaw.across * (side * change));
        }
    }
}

void TipLowerIncisorsForward(ToothDataFile& file) {
    const Jaw jaw = JawOf(file, false);
    for (int slot : jaw.slots)
        if (PlaceFromMidline(slot) <= 2) {
            ToothMeshPolyData* crown = file.GetToothMesh(slot);
            Lean(crown, Buccal(crown, jaw), kIncisorTip);
        }
}

void TakeFirstPremolars(ToothDataFile& file) {
    for (int slot = 1; slot <= 32; ++slot)
        if (PlaceFromMidline(slot) == 4) file.SetToothMesh(slot, nullptr);
}

// Every point of the crown moved `factor` times as far from its home point;
// the frame stays.
void Resize(ToothMeshPolyData* crown, double factor) {
    const Vector3d home = crown->Frame->HomePoint;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        const Vector3d q = home + (Vector3d(p[0], p[1], p[2]) - home) * factor;
        crown->GetPoints()->SetPoint(i, q.x, q.y, q.z);
    }
    crown->GetPoints()->Modified();
    crown->Modified();
}

// Crowns sized apart one by one, the patient's left half of each arch swung
// about the arch's middle, and the lower left first molar taken out.
void MakeUneven(ToothDataFile& file, unsigned seed) {
    for (bool upper : {true, false}) {
        const Jaw jaw = JawOf(file, upper);
        for (int slot : jaw.slots) {
            ToothMeshPolyData* crown = file.GetToothMesh(slot);
            std::mt19937 random(seed * 47u + static_cast<unsigned>(slot));
            std::uniform_real_distribution<double> size(-kCrownSizeChange, kCrownSizeChange);
            Resize(crown, 1.0 + size(random));
            // Slots 9-16 and 17-24 stand on the patient's left.
            const bool left = upper ? slot >= 9 : slot <= 24;
            if (left) TurnAbout(crown, jaw.centre, jaw.up, kArchSwing);
        }
    }
    file.SetToothMesh(19, nullptr);
}

Vector3d Mirror(const Vector3d& v) { return Vector3d(-v.x, v.y, v.z); }

// x -> -x for the points, the triangles wound the other way so they still
// face out, and the frame mirrored with its mesio-distal axis turned back so
// it stays right-handed and points the way it does in its new slot.
void MirrorCrown(ToothMeshPolyData* crown) {
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        p[0] = -p[0];
        crown->GetPoints()->SetPoint(i, p);
    }
    vtkNew<vtkCellArray> polys;
    for (const auto& t : TrianglesOf(crown)) {
        const vtkIdType back[3] = {t[0], t[2], t[1]};
        polys->InsertNextCell(3, back);
    }
    crown->SetPolys(polys);
    ToothLocalFrame* frame = crown->Frame;
    frame->SetFrame(Mirror(frame->HomePoint), Mirror(frame->XVector) * -1.0, Mirror(frame->YVector),
                    Mirror(frame->ZVector));
    crown->Modified();
}

bool MirrorCase(ToothDataFile& file) {
    vtkSmartPointer<ToothMeshPolyData> crowns[ToothDataFile::kSlotCount];
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) crowns[slot] = file.GetToothMesh(slot);
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) file.SetToothMesh(slot, nullptr);
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        if (!crowns[slot]) continue;
        const int to = MirroredSlot(slot);
        if (to < 0) return false;
        MirrorCrown(crowns[slot]);
        file.SetToothMesh(to, crowns[slot]);
    }
    // The upper jaw's placement seen in the mirror: S M S.
    vtkNew<vtkMatrix4x4> m;
    const float* stored = file.GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m->SetElement(r, c, stored[4 * r + c] * ((r == 0) != (c == 0) ? -1.0 : 1.0));
    file.SetMatrix(m);
    return true;
}

}  // namespace

int PlaceFromMidline(int slot) {
    if (slot >= 1 && slot <= 8) return 9 - slot;
    if (slot >= 9 && slot <= 16) return slot - 8;
    if (slot >= 17 && slot <= 24) return 25 - slot;
    if (slot >= 25 && slot <= 32) return slot - 24;
    return 0;
}

int MirroredSlot(int slot) {
    if (slot >= 1 && slot <= 16) return 17 - slot;
    if (slot >= 17 && slot <= 32) return 49 - slot;
    return -1;
}

bool MakeDentitionVariant(ToothDataFile& file, DentitionVariant variant, unsigned seed, std::string* error) {
    if (variant == DentitionVariant::Mirrored) {
        if (MirrorCase(file)) return true;
        if (error) *error = "a crown lies in a slot without a mirror";
        return false;
    }
    // Mouths that stand otherwise: whole crowns moved, each jaw at once.
    switch (variant) {
    case DentitionVariant::Crowded: Crowd(file, seed); return true;
    case DentitionVariant::LastMolarsTippedMesially: TipLastMolars(file, kMolarTip); return true;
    case DentitionVariant::LastMolarsTippedDistally: TipLastMolars(file, -kMolarTip); return true;
    case DentitionVariant::WiderArch: Widen(file, kArchWidthChange); return true;
    case DentitionVariant::NarrowerArch: Widen(file, -kArchWidthChange); return true;
    case DentitionVariant::LowerIncisorsTippedForward: TipLowerIncisorsForward(file); return true;
    case DentitionVariant::PremolarsMissing: TakeFirstPremolars(file); return true;
    case DentitionVariant::CrowdedAndMolarsTipped:
        Crowd(file, seed);
        TipLastMolars(file, kMolarTip);
        return true;
    case DentitionVariant::UnevenMouth: MakeUneven(file, seed); return true;
    default: break;
    }
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* crown = file.GetToothMesh(slot);
        if (!crown) continue;
        std::mt19937 random(seed * 41u + static_cast<unsigned>(slot));
        bool made = true;
        switch (variant) {
        case DentitionVariant::OpenedHalfMm: made = Open(crown, 0.5); break;
        case DentitionVariant::OpenedOneMm: made = Open(crown, 1.0); break;
        case DentitionVariant::OpenedTwoMm: made = Open(crown, 2.0); break;
        case DentitionVariant::WavyCervicalCut: made = OpenWavy(crown); break;
        case DentitionVariant::RaggedBorder: Ragged(crown, random); break;
        case DentitionVariant::Decimated: Decimate(crown); break;
        case DentitionVariant::Subdivided: Subdivide(crown); break;
        case DentitionVariant::TurnedAndTipped: Turn(crown, random); break;
        default: break;
        }
        if (!made) {
            if (error) *error = "crown " + std::to_string(slot) + " could not be opened";
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
