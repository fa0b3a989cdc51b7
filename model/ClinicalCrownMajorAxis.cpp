/*
 * Keeps for each tooth slot a line cut over the crown and two point indices into it, one for the
 * axis arrow and one for the ball. A second pick cuts the tooth mesh, resamples the cut and sets
 * both indices to its middle; a drag or a loaded file supplies other ones. All of these end in
 * SetAxisFromMeshPoint, which turns an index into a world position through the tooth's transform.
 * Contours stay in mesh coordinates, so the indices must be applied again after a tooth has moved.
 * A marker index of -1 means that the slot has no axis yet.
 */
#include "model/ClinicalCrownMajorAxis.h"

#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/IToothGumLines.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/ArrowActor.h"
#include "scene/ToothRenderer.h"

#include <vtkAssembly.h>
#include <vtkCellArray.h>
#include <vtkClipPolyData.h>
#include <vtkCutter.h>
#include <vtkIdList.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLActor.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

vtkStandardNewMacro(ClinicalCrownMajorAxis);

namespace {

constexpr int kRecordSlots = 33;  // slots 0-32 are saved
constexpr double kMarkerScale = 2.0;

Vector3d PointOf(vtkPolyData* mesh, vtkIdType id) {
    double p[3];
    mesh->GetPoint(id, p);
    return Vector3d(p[0], p[1], p[2]);
}

Vector3d Through(vtkLinearTransform* t, const Vector3d& p) {
    double in[3] = {p.x, p.y, p.z}, out[3];
    t->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

// The four bytes go out in the machine's own order and GetInt copies them back the same way, so
// the file format depends on that order.
void PutInt(std::string& bytes, std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }

bool GetInt(const std::string& bytes, std::size_t& at, std::int32_t& v) {
    // The subtraction is unsigned: with at beyond the end it wraps to a huge number and passes the
    // first test, which is why the second one is needed.
    if (bytes.size() - at < 4 || at > bytes.size()) return false;
    std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return true;
}

int PointCount(vtkPolyData* mesh) { return mesh ? static_cast<int>(mesh->GetNumberOfPoints()) : 0; }

}  // namespace

vtkSmartPointer<ClinicalCrownMajorAxis> ClinicalCrownMajorAxis::New(float markerRadius) {
    // Take adopts the reference that New() hands out; a plain assignment would add another one
    // that nobody gives back.
    auto axes = vtkSmartPointer<ClinicalCrownMajorAxis>::Take(New());
    axes->SetMarkerRadius(markerRadius);
    // All balls have to share one input object, because AxisPointMarkerActor::IsEnclosed compares
    // the mappers' inputs by pointer.
    for (vtkPolyDataMapper* mapper : axes->MarkerMappers) mapper->SetInputData(axes->MarkerSphere);
    return axes;
}

ClinicalCrownMajorAxis::ClinicalCrownMajorAxis() {
    SetRemoveOnPick(false);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ContourMappers[slot]->SetInputData(Contours[slot]);
        ContourActors[slot]->SetMapper(ContourMappers[slot]);
        ContourActors[slot]->GetProperty()->SetColor(1, 0, 0);

        Arrows[slot] = vtkSmartPointer<ArrowActor>::Take(ArrowActor::New(0.004, 0, 0, 60, 60, 10));
        // The name carries the slot number: SelectAt reads it back with atoi after an arrow has
        // been picked.
        Arrows[slot]->SetName(std::to_string(slot).c_str());
        Arrows[slot]->VisibilityOff();
        ArrowPickSet->AddPart(Arrows[slot]);

        MarkerMappers[slot]->SetInputData(MarkerSphere);
        AxisMarkers[slot]->SetMapper(MarkerMappers[slot]);
        AxisMarkers[slot]->GetProperty()->SetColor(0, 1, 0);
        // The scale doubles as the ball's slot number for SlotOfMarkerScale, and it gives the
        // balls distinct sizes so that those waiting on one spot have a clear outermost one. Slot
        // 5 gets 2.005.
        AxisMarkers[slot]->SetScale(kMarkerScale + 0.001 * slot);
        MarkerPickSet->AddPart(AxisMarkers[slot]);
        // The balls of the higher slots are the larger ones.
        std::vector<vtkActor*> outer;
        // Listing just the larger balls keeps the relation one-way, so two balls on one spot
        // cannot both leave out their draw.
        for (int larger = slot + 1; larger < kSlotCount; ++larger) outer.push_back(AxisMarkers[larger]);
        AxisMarkers[slot]->SetOuterMarkers(std::move(outer));

        PlanePoints[slot].Set(-1, -1, -1);
        WorldAxes[slot].Set(0, 0, 0);
        LocalAxes[slot].Set(0, 0, 0);
        HighestPoints[slot].Set(0, 0, 0);
        AxisIndices[slot] = -1;
        MarkerIndices[slot] = -1;
    }
}

ClinicalCrownMajorAxis::~ClinicalCrownMajorAxis() {
    // A renderer may keep a ball a little longer than the others.
    for (auto& marker : AxisMarkers) marker->SetOuterMarkers({});
    // The renderer is a borrowed pointer, so the one given to AddToRenderer must still exist when
    // this object goes.
    if (!Renderer) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Renderer->RemoveActor(ContourActors[slot]);
        Renderer->RemoveActor(Arrows[slot]);
        Renderer->RemoveActor(AxisMarkers[slot]);
    }
}

ArrowActor* ClinicalCrownMajorAxis::GetAxisArrow(int slot) const { return Arrows[slot]; }

void ClinicalCrownMajorAxis::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        renderer->AddActor(ContourActors[slot]);
        renderer->AddActor(Arrows[slot]);
        renderer->AddActor(AxisMarkers[slot]);
    }
    Renderer = renderer;
}

ToothActor* ClinicalCrownMajorAxis::ToothOf(int slot) const { return Arch ? Arch->GetTooth(slot) : nullptr; }

int ClinicalCrownMajorAxis::SlotOfMarkerScale(double scale) {
    // The added half rounds to the nearest slot. A scale of 2.007 may come out as 6.9999 after the
    // subtraction and the product; 7.4999 then truncates to 7, where 6.9999 would have given 6.
    return static_cast<int>((scale - kMarkerScale) * 1000 + 0.5);
}

// The result points into one buffer shared by all slots, so the next successful call overwrites
// it; copy the values to keep them.
const float* ClinicalCrownMajorAxis::GetReferencePoint(int slot) {
    if (!DentalArchAssembly::ValidSlot(slot) || MarkerIndices[slot] == -1) return nullptr;
    const double* p = AxisMarkers[slot]->GetPosition();
    for (int i = 0; i < 3; ++i) ReferencePoint[i] = static_cast<float>(p[i]);
    return ReferencePoint;
}

int ClinicalCrownMajorAxis::GetPointIndex(int slot, bool axis) const {
    if (!DentalArchAssembly::ValidSlot(slot)) return -1;
    return axis ? AxisIndices[slot] : MarkerIndices[slot];
}

Vector3d ClinicalCrownMajorAxis::GetAxisVector(int slot, bool local) const {
    return local ? LocalAxes[slot] : WorldAxes[slot];
}

Vector3d ClinicalCrownMajorAxis::GetPlanePoint(int slot) {
    // The triple of -1 from the constructor marks a plane point not yet computed. The ball's
    // position then takes its place and is stored, so it stays until UpdateSlotPlanePoint writes
    // another.
    if (PlanePoints[slot] == Vector3d(-1, -1, -1) && MarkerIndices[slot] != -1) {
        const double* p = AxisMarkers[slot]->GetPosition();
        PlanePoints[slot].Set(p[0], p[1], p[2]);
    }
    return PlanePoints[slot];
}

void ClinicalCrownMajorAxis::SetAxisFromMeshPoint(int slot, ToothActor* tooth, int which, int index) {
    // The marker index must be set before the first call, even for the arrow: callers that build a
    // new axis write both indices first, or nothing would be placed.
    if (!DentalArchAssembly::ValidSlot(slot) || !tooth || MarkerIndices[slot] == -1) return;
    vtkPolyData* contour = Contours[slot];
    // An index from a file or a drag that lies off the contour places nothing.
    if (index < 0 || index >= PointCount(contour)) return;
    vtkNew<vtkTransform> t;
    tooth->GetWorldTransform(t, false);
    // The contour's points are in mesh coordinates, so its actor needs the tooth's pose to be
    // drawn on the tooth.
    ContourActors[slot]->SetUserTransform(t);
    const Vector3d p = PointOf(contour, index);
    const Vector3d pw = Through(t, p);
    if (which == 1) {
        // Five points back along the contour; near its start the first point
        // serves, and at the start itself the axis keeps its direction.
        const Vector3d q = PointOf(contour, index >= 5 ? index - 5 : 0);
        const Vector3d qw = Through(t, q);
        if (!(pw == qw)) {
            // The direction is kept in both systems: the world one holds for the present pose, the
            // mesh one for any pose. Index 12 takes it from point 7 to point 12, index 3 from
            // point 0 to point 3.
            Vector3d world = pw - qw, local = p - q;
            world.Normalize();
            local.Normalize();
            WorldAxes[slot] = world;
            LocalAxes[slot] = local;
        }
        Arrows[slot]->SetPosition(pw);
        Arrows[slot]->SetDirection(WorldAxes[slot]);
        // Outside edit mode the visibility is left as it was, so loading a file does not bring up
        // arrows or balls by itself.
        if (EditMode) Arrows[slot]->VisibilityOn();
        AxisIndices[slot] = index;
    } else {
        MarkerIndices[slot] = index;
        AxisMarkers[slot]->SetPosition(pw.x, pw.y, pw.z);
        if (EditMode) AxisMarkers[slot]->VisibilityOn();
    }
}

// Walks the contour from e by way of beforeE, going on to a neighbour not yet visited until there
// is none, and numbers the new points in walking order. The visited marks end the walk in a closed
// loop as well as at an open end. The contour must have its links built, since GetPointCells is
// used to find the neighbours.
vtkSmartPointer<vtkPolyData> ClinicalCrownMajorAxis::Resample(vtkPolyData* contour, int e, int beforeE) {
    auto out = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    const vtkIdType n = contour->GetNumberOfPoints();
    std::vector<char> visited(static_cast<std::size_t>(n), 0);
    auto line = [&lines](vtkIdType a, vtkIdType b) {
        const vtkIdType ids[2] = {a, b};
        lines->InsertNextCell(2, ids);
    };
    vtkIdType a = e, b = beforeE;
    vtkIdType newA = points->InsertNextPoint(contour->GetPoint(a));
    vtkNew<vtkIdList> cells;
    // A negative beforeE skips the walk and leaves the single point e, a result that PickAxisPoint
    // turns down.
    while (b >= 0) {
        const Vector3d pa = PointOf(contour, a), pb = PointOf(contour, b);
        // Lengths and counts in float, as the contour's own points are.
        const float fa[3] = {static_cast<float>(pa.x), static_cast<float>(pa.y), static_cast<float>(pa.z)};
        const float fb[3] = {static_cast<float>(pb.x), static_cast<float>(pb.y), static_cast<float>(pb.z)};
        const float d = CommonPointDistance(fa, fb);
        visited[a] = visited[b] = 1;
        // Numbered along the contour, the inner points before b: the half-way
        // walk from point 0 through point 1 and the axis from the point five
        // back both count indices as steps along the contour.
        vtkIdType previous = newA;
        if (d > 0.07f) {
            // A length of 0.18 gives k = 3, so two inner points make three pieces of 0.06. A
            // length of 0.08 passes the test above but gives k = 1 and stays whole.
            const int k = static_cast<int>(d / 0.05f);
            for (int i = 1; i < k; ++i) {
                const Vector3d p = pa + (pb - pa) * (static_cast<double>(i) / k);
                const vtkIdType id = points->InsertNextPoint(p.x, p.y, p.z);
                line(previous, id);
                previous = id;
            }
        }
        const vtkIdType newB = points->InsertNextPoint(pb.x, pb.y, pb.z);
        line(previous, newB);
        vtkIdType next = -1;
        contour->GetPointCells(b, cells);
        // The contour is taken as a chain of two-point segments, where a point has at most two
        // cells; further cells at a branch are not followed.
        for (vtkIdType c = 0; c < std::min<vtkIdType>(2, cells->GetNumberOfIds()) && next < 0; ++c) {
            vtkIdType count;
            const vtkIdType* ids;
            contour->GetCellPoints(cells->GetId(c), count, ids);
            for (vtkIdType i = 0; i < count && i < 2; ++i)
                if (!visited[ids[i]]) {
                    next = ids[i];
                    break;
                }
        }
        a = b;
        newA = newB;
        b = next;
    }
    out->SetPoints(points);
    out->SetLines(lines);
    out->BuildLinks();
    return out;
}

// The first pick on a slot just stores a reference point. A later one lays a plane through the
// last reference point, the tooth frame's home point and the new pick, cuts the mesh with it, and
// keeps the part on one side of the reference point as the contour. Each early return comes before
// Contours and the indices are touched, so a failed pick leaves the former axis in place.
void ClinicalCrownMajorAxis::PickAxisPoint(int slot, const double point[3], int cellId) {
    ToothActor* tooth = ToothOf(slot);
    if (!DentalArchAssembly::ValidSlot(slot) || !tooth) return;
    if (GetPointCount(slot) < 1) {
        AddPointWithTag(slot, Vector3d(point[0], point[1], point[2]), cellId);
        return;
    }
    const TaggedPoint3f& last = GetPoint(slot, GetPointCount(slot) - 1);
    const Vector3d q(last.x, last.y, last.z);
    const Vector3d o = tooth->GetFrame(0)->HomePoint;
    vtkNew<vtkTransform> inverse;
    tooth->GetWorldTransform(inverse, true);
    // The pick arrives in world coordinates but the mesh is cut in its own, so it goes through the
    // inverse pose first.
    const Vector3d p = Through(inverse, Vector3d(point[0], point[1], point[2]));
    // The product is perpendicular to both lines from o, so the plane through q with this normal
    // also holds o and p.
    const Vector3d normal = Vector3d::Cross(q - o, p - o);

    vtkNew<vtkPlane> plane;
    plane->SetOrigin(q.x, q.y, q.z);
    plane->SetNormal(normal.x, normal.y, normal.z);
    vtkNew<vtkCutter> cutter;
    cutter->SetCutFunction(plane);
    cutter->SetInputData(tooth->GetMesh());
    cutter->Update();
    vtkSmartPointer<vtkPolyData> section = cutter->GetOutput();

    vtkPolyData* gum = GumLines ? GumLines->GetToothGumLine(slot) : nullptr;
    // The gum line serves as a condition only: the plane has to meet it somewhere, and the points
    // of that cut are not used further on.
    bool gumCut = false;
    if (gum) {
        vtkNew<vtkCutter> gumCutter;
        gumCutter->SetCutFunction(plane);
        gumCutter->SetInputData(gum);
        gumCutter->Update();
        gumCut = gumCutter->GetOutput()->GetNumberOfPoints() > 0;
    }
    if (!gumCut) {
        ::AppMessageBox("此功能只应用于3.0以上版本");
        return;
    }

    // vtkClipPolyData keeps the side its plane's normal points to, so what remains of the section
    // lies on the -Y side of the reference point and begins there.
    const Vector3d down = -tooth->GetFrame(1)->YVector;
    vtkNew<vtkPlane> clipPlane;
    clipPlane->SetOrigin(q.x, q.y, q.z);
    clipPlane->SetNormal(down.x, down.y, down.z);
    vtkNew<vtkClipPolyData> clip;
    clip->SetClipFunction(clipPlane);
    clip->SetInputData(section);
    clip->Update();
    vtkSmartPointer<vtkPolyData> c = vtkSmartPointer<vtkPolyData>::New();
    c->DeepCopy(clip->GetOutput());
    // Without a segment there is no contour to walk: the slot keeps its axis.
    if (c->GetNumberOfPoints() < 2 || c->GetNumberOfLines() < 1) return;
    c->BuildLinks();

    // The clipped line has its own point numbers, so the reference point is looked up by position.
    // Its neighbour u in the first cell tells the walk below which way to go.
    const vtkIdType s = c->FindPoint(q.x, q.y, q.z);
    vtkNew<vtkIdList> cells;
    c->GetPointCells(s, cells);
    if (cells->GetNumberOfIds() < 1) return;
    vtkIdType count;
    const vtkIdType* ids;
    c->GetCellPoints(cells->GetId(0), count, ids);
    vtkIdType u = -1;
    for (vtkIdType i = 0; i < count; ++i)
        if (ids[i] != s) {
            u = ids[i];
            break;
        }
    if (u < 0) return;
    // The walk starts with a length of -1 and its result is used as the whole length, with e as
    // the point reached and beforeE as the one before it.
    float total = -1.0f;
    int e = 0, beforeE = 0;
    CommonMeshPathLength(c, static_cast<int>(s), static_cast<int>(u), total, e, beforeE);
    // Resampling starts at e, so index 0 is the far end of the contour and the indices grow
    // towards the reference point.
    vtkSmartPointer<vtkPolyData> resampled = Resample(c, e, beforeE);
    if (resampled->GetNumberOfPoints() < 2) return;
    Contours[slot]->DeepCopy(resampled);
    Contours[slot]->BuildLinks();
    // The second walk covers half the length on the finer points, from point 0 by way of point 1.
    // For a contour 9 long it looks for the point about 4.5 from the far end.
    float half = std::fabs(total / 2);
    int m = 0, beforeM = 0;
    CommonMeshPathLength(Contours[slot], 0, 1, half, m, beforeM);
    // Both indices are written before the calls below, because SetAxisFromMeshPoint returns at
    // once while the marker index is -1.
    AxisIndices[slot] = m;
    MarkerIndices[slot] = m;
    SetAxisFromMeshPoint(slot, tooth, 1, m);
    SetAxisFromMeshPoint(slot, tooth, 0, m);
}

void ClinicalCrownMajorAxis::SelectAt(int x, int y) {
    auto* renderer = ToothRenderer::SafeDownCast(Renderer);
    if (!renderer) return;
    // Balls are tried before arrows, so a ball wins where both lie under the cursor. Picking
    // against the sets keeps teeth and other actors out of the choice.
    if (vtkProp* hit = renderer->PickProp(x, y, MarkerPickSet)) {
        if (auto* actor = vtkActor::SafeDownCast(hit)) {
            SelectedSlot = SlotOfMarkerScale(actor->GetScale()[0]);
            SelectedKind = 0;
            return;
        }
    }
    if (auto* arrow = ArrowActor::SafeDownCast(renderer->PickProp(x, y, ArrowPickSet))) {
        SelectedSlot = std::atoi(arrow->GetName());
        SelectedKind = 1;
        return;
    }
    SelectedSlot = -1;
}

// The first call just records where the mouse is. After that each call moves the selected ball or
// arrow by at most one contour point, however far the mouse has gone.
void ClinicalCrownMajorAxis::DragSelected(int x, int y) {
    if (SelectedSlot == -1) return;
    if (AnchorX == -1 && AnchorY == -1) {
        AnchorX = x;
        AnchorY = y;
        return;
    }
    const int which = SelectedKind == 0 ? 0 : 1;
    const int c = which == 1 ? AxisIndices[SelectedSlot] : MarkerIndices[SelectedSlot];
    const int n = PointCount(Contours[SelectedSlot]);
    int next;
    bool allowed;
    if (AnchorY > y) {
        next = c - 1;
        // Index 1 is the lowest a drag reaches: from 2 the step to 1 is allowed, from 1 it is
        // refused. That leaves the arrow a point behind it to take its direction from. The other
        // way the limit is n - 1.
        allowed = c - 2 >= 0;
    } else {
        next = c + 1;
        allowed = c + 1 < n;
    }
    if (!allowed) return;
    SetAxisFromMeshPoint(SelectedSlot, ToothOf(SelectedSlot), which, next);
    AnchorX = x;
    AnchorY = y;
}

void ClinicalCrownMajorAxis::UpdateSlotVisibility(int slot, bool show) {
    if (!DentalArchAssembly::ValidSlot(slot) || MarkerIndices[slot] == -1) return;
    ToothActor* tooth = ToothOf(slot);
    // An extracted tooth keeps its axis data but shows none of it, even when asked to.
    // HideAxisArrows affects the arrow alone, and a change of that flag shows when this method
    // next runs.
    const bool on = show && !(tooth && tooth->IsExtracted());
    Arrows[slot]->SetVisibility(on && !HideAxisArrows);
    AxisMarkers[slot]->SetVisibility(on);
    ContourActors[slot]->SetVisibility(on);
}

void ClinicalCrownMajorAxis::ShowJaw(bool show, int jaw) {
    if (jaw != 0 && jaw != 1) return;
    // The ranges are wider than the 16 teeth of a jaw: slot 0 goes with the upper one, 33 and 34
    // with the lower one.
    const int from = jaw == 0 ? 0 : 17, to = jaw == 0 ? 16 : 34;
    for (int slot = from; slot <= to; ++slot) UpdateSlotVisibility(slot, show);
}

// Contour, indices and axis stay stored, so UpdateSlotVisibility can bring the arrow and the ball
// back.
void ClinicalCrownMajorAxis::ClearSlot(int slot) {
    if (!DentalArchAssembly::ValidSlot(slot)) return;
    ClearTooth(slot);
    Arrows[slot]->VisibilityOff();
    AxisMarkers[slot]->VisibilityOff();
}

void ClinicalCrownMajorAxis::UpdateSlotPlanePoint(int slot, ToothActor* tooth, const Vector3d& origin,
                                                  const Vector3d& normal) {
    // The plane is given in world coordinates, so the contour is moved there before it is cut. The
    // first cut point is taken; if there is none the ball's position serves, and a slot without a
    // ball keeps its former value.
    vtkSmartPointer<vtkPolyData> world =
        CommonTransformDataSet(tooth->GetWorldTransformRef(false), Contours[slot], 2, false);
    if (world && world->GetNumberOfPoints() > 0) {
        vtkNew<vtkPlane> plane;
        plane->SetOrigin(origin.x, origin.y, origin.z);
        plane->SetNormal(normal.x, normal.y, normal.z);
        vtkNew<vtkCutter> cutter;
        cutter->SetCutFunction(plane);
        cutter->SetInputData(world);
        cutter->Update();
        if (cutter->GetOutput()->GetNumberOfPoints() > 0) {
            PlanePoints[slot] = PointOf(cutter->GetOutput(), 0);
            return;
        }
    }
    if (MarkerIndices[slot] != -1) {
        const double* p = AxisMarkers[slot]->GetPosition();
        PlanePoints[slot].Set(p[0], p[1], p[2]);
    }
}

void ClinicalCrownMajorAxis::UpdatePlanePoints(const int* slots, int count, OcclusalPlane* plane,
                                               DentalArchAssembly* arch) {
    if (!plane || !arch) return;
    auto update = [&](int slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) return;
        const int jaw = slot >= 17 ? 1 : 0;
        const Vector3d normal = jaw == 0 ? plane->GetUpperNormal() : plane->GetLowerNormal();
        UpdateSlotPlanePoint(slot, tooth, plane->GetPlanePoint(jaw, 1), normal);
    };
    // When UsesReferenceTooth answers yes for a jaw, all 16 slots of that jaw are done and not
    // just the listed ones, as their plane points depend on the plane as well as on the tooth.
    if (plane->UsesReferenceTooth(0, slots, count)) {
        for (int slot = 1; slot <= 16; ++slot) update(slot);
    } else if (plane->UsesReferenceTooth(1, slots, count)) {
        for (int slot = 17; slot <= 32; ++slot) update(slot);
    } else if (slots) {
        for (int i = 0; i < count; ++i)
            if (DentalArchAssembly::ValidSlot(slots[i])) update(slots[i]);
    }
}

void ClinicalCrownMajorAxis::FindHighestPoints(int jaw, DentalArchAssembly* arch) {
    if (!arch) return;
    const int from = jaw == 0 ? 1 : 17;
    for (int slot = from; slot < from + 16; ++slot) FindHighestPoint(slot, arch->GetTooth(slot));
}

// Heights are compared as z in the tooth's frame, but the point is stored in contour coordinates.
// The search starts at height 0: of the heights -1, 0.4, 2.1 and 1.8 the third wins, while a
// contour with no point above 0 leaves the stored point as it was.
void ClinicalCrownMajorAxis::FindHighestPoint(int slot, ToothActor* tooth) {
    if (!tooth || !DentalArchAssembly::ValidSlot(slot)) return;
    Vector3d best(0, 0, 0);
    ToothLocalFrame* frame = tooth->GetFrame(0);
    const vtkIdType n = Contours[slot]->GetNumberOfPoints();
    for (vtkIdType i = 0; i < n; ++i) {
        const Vector3d p = PointOf(Contours[slot], i);
        const Vector3d l = frame->WorldToLocalPoint(p);
        if (best.z < l.z) {
            best = l;
            HighestPoints[slot] = p;
        }
    }
}

// Writes for each tooth present the contour's size and bytes, then the axis and marker indices,
// and at the end the size and bytes of the base's markers. Everything is gathered in memory first,
// so a contour that cannot be sized ends the save before the file is replaced.
bool ClinicalCrownMajorAxis::SaveFile(const std::string& caseFolder, DentalArchAssembly* arch) {
    if (!arch) return false;
    const std::string folder = files::FindPath(caseFolder, "\\Working Folder\\");
    if (!files::MakeFolders(folder)) return false;
    std::string bytes;
    for (int slot = 0; slot < kRecordSlots; ++slot) {
        if (!arch->GetTooth(slot)) continue;
        const int size = CommonMeshBlobSize(Contours[slot]);
        if (size < 0) return false;
        PutInt(bytes, size);
        std::string blob(static_cast<std::size_t>(size), '\0');
        int offset = 0;
        CommonMeshToBlob(nullptr, blob.data(), offset, Contours[slot]);
        bytes += blob;
        PutInt(bytes, AxisIndices[slot]);
        PutInt(bytes, MarkerIndices[slot]);
    }
    PutInt(bytes, GetByteSize());
    bytes += WriteBytes();
    return files::ReplaceFile(files::FindPath(folder, kFileName), bytes);
}

bool ClinicalCrownMajorAxis::LoadFile(const std::string& caseFolder, DentalArchAssembly* arch) {
    if (!arch) return false;
    std::string bytes;
    if (!files::ReadFile(files::FindPath(caseFolder, std::string("\\Working Folder\\") + kFileName), bytes))
        return false;
    // The records carry no slot numbers: the whole file is parsed against the
    // teeth present before anything is taken from it.
    struct Record {
        int slot;
        vtkSmartPointer<vtkPolyData> contour;
        std::int32_t axis, marker;
    };
    std::vector<Record> records;
    std::size_t at = 0;
    // The loop must visit the slots in the same order and skip them by the same test as SaveFile,
    // since the position in the file is all that ties a record to its tooth.
    for (int slot = 0; slot < kRecordSlots; ++slot) {
        if (!arch->GetTooth(slot)) continue;
        std::int32_t n;
        // GetInt has left at no larger than the size, so the subtraction cannot wrap. The sign is
        // tested first because a negative n would turn into a huge unsigned number.
        if (!GetInt(bytes, at, n) || n < 0 || static_cast<std::size_t>(n) > bytes.size() - at) return false;
        Record r{slot, nullptr, -1, -1};
        r.contour = CommonMeshFromBlob(bytes.data() + at, static_cast<std::size_t>(n));
        if (!r.contour) return false;
        at += static_cast<std::size_t>(n);
        if (!GetInt(bytes, at, r.axis) || !GetInt(bytes, at, r.marker)) return false;
        const int points = PointCount(r.contour);
        // An index of -1 is valid and stands for a slot without an axis; it is also the sole value
        // an empty contour can have.
        if (r.axis < -1 || r.axis >= points || r.marker < -1 || r.marker >= points) return false;
        records.push_back(r);
    }
    std::int32_t m;
    // The marker block has to fill the rest of the file exactly, so a file with bytes left over is
    // refused like one cut short.
    if (!GetInt(bytes, at, m) || m != GetByteSize() || bytes.size() - at != static_cast<std::size_t>(m) ||
        !IsSoundBlock(bytes.data() + at, m))
        return false;
    for (const Record& r : records) {
        Contours[r.slot]->DeepCopy(r.contour);
        Contours[r.slot]->BuildLinks();
        // The indices go in before the calls below, which check the marker index. For a record
        // with marker -1 both calls return without placing anything.
        AxisIndices[r.slot] = r.axis;
        MarkerIndices[r.slot] = r.marker;
        ToothActor* tooth = arch->GetTooth(r.slot);
        SetAxisFromMeshPoint(r.slot, tooth, 1, r.axis);
        SetAxisFromMeshPoint(r.slot, tooth, 0, r.marker);
        Loaded = true;
    }
    ReadBytes(bytes.data() + at, m);
    return true;
}
