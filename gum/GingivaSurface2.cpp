/*
 * Cuts each tooth's gum line and its piece of gum mesh with three planes, and keeps the crossings
 * as gum points and the mesh cuts as sampled profiles. CutAllTeeth reads the cut-plane settings,
 * cuts tooth by tooth and then flattens the profile ends jaw by jaw, which carries the profiles
 * from tooth coordinates into the scene. DeformGumProfiles later hands the same tables to the
 * deformer together with the current tooth motions. In cut display mode the raw cuts are kept for
 * the line actor and no profiles are made. State and change notices are ignored until the gum
 * lines are loaded; after that they are recorded, and rebuild the jaw while automatic update and
 * the surface are on.
 */
#include "gum/GingivaSurface2.h"

#include "core/CheckedValue.h"
#include "core/MotionTransform.h"
#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "app/IGumLineInfo.h"
#include "gum/GumSurfaceCommon.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "platform/fs.h"

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkCleanPolyData.h>
#include <vtkCutter.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkTransform.h>
#include <vtkTriangle.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace gum {

namespace {

constexpr float kInsetFraction = 0.19f;
constexpr double kProfileOffsetMm = 0.5;
// An outer plane whose two gum-line points lie closer than this share of
// the middle plane's only grazes the line near a tip: both profiles would
// then start at one point and climb the same side of the gum.
constexpr double kLeastCrossingShare = 0.25;
// Each side is sampled at eight equal steps. CutTooth's fixed indices 8 and 9 + k rest on this
// number, so it can't change alone.
constexpr int kProfileSteps = 8;

// An inset scale or tilt: a factor on a tooth's width or a slope, never
// beyond what shifts a plane out of the case.
bool CutFactor(float v) { return checked::InRange(v, -checked::kCoordinateLimit, checked::kCoordinateLimit); }

}  // namespace

// The views are plain pointers into stations_, which keeps ownership, so a station must not be
// replaced without renewing its view. The cut meshes are created once here and refilled later,
// because the append filter holds on to these very objects. Every slot starts as changed, so that
// the first build takes none of them for up to date.
GingivaSurface2::GingivaSurface2() {
    for (int jaw = 0; jaw < 2; ++jaw)
        for (int i = 0; i < kStations; ++i) stationViews_[jaw][i] = stations_[jaw][i].get();
    for (auto& slot : cutPolyData_)
        for (auto& cut : slot) cut = vtkSmartPointer<vtkPolyData>::New();
    cutLineAppend_ = vtkSmartPointer<vtkAppendPolyData>::New();
    cutLineMapper_ = vtkSmartPointer<vtkPolyDataMapper>::New();
    cutLineMapper_->SetInputConnection(cutLineAppend_->GetOutputPort());
    cutLineActor_ = vtkSmartPointer<vtkActor>::New();
    cutLineActor_->SetMapper(cutLineMapper_);
    cutLineActor_->GetProperty()->SetColor(0.0, 1.0, 0.0);
    // Nothing to show until the teeth are cut.
    cutLineActor_->SetVisibility(false);
    std::fill(std::begin(tables_.changed), std::end(tables_.changed), std::uint8_t{1});
}

GingivaSurface2::~GingivaSurface2() {
    DropMeshBuild();
    // The gum meshes go with the base.
    if (renderer_) renderer_->RemoveActor(cutLineActor_);
    for (auto& slot : cutPolyData_)
        for (auto& cut : slot) cutLineAppend_->RemoveInputData(cut);
    std::fill(std::begin(gapKind_), std::end(gapKind_), 0);
}

vtkPolyData* GingivaSurface2::GetCutPolyData(int slot, int position) const { return cutPolyData_[slot][position]; }
vtkAppendPolyData* GingivaSurface2::GetCutLineAppend() const { return cutLineAppend_; }
vtkActor* GingivaSurface2::GetCutLineActor() const { return cutLineActor_; }
void GingivaSurface2::SetRenderer(vtkRenderer* renderer) {
    GumSurfaceBase::SetRenderer(renderer);
    if (renderer_) renderer_->AddActor(cutLineActor_);
}

// Cut display mode is switched on by the mere presence of a readable file at the resolved path;
// its content isn't read here. A path that can't be opened leaves the mode as it was and doesn't
// switch it off.
void GingivaSurface2::SetDebugFile(std::string path) {
    KeepDebugFile(std::move(path));
    std::ifstream file(files::ResolveCase(debugFile_), std::ios::binary);
    if (file.is_open()) cutDisplayMode_ = true;
}

// ---------------------------------------------------------------- updates

void GingivaSurface2::SetToothStates(int jaw, const SlotState* pairs, int count) {
    if (!LinesLoaded()) return;
    RecordToothStates(tables_.states, pairs, count);
    if (autoUpdate_ && enabled_) BuildJaw(jaw);
}

void GingivaSurface2::MarkTeethChanged(int jaw, const int* slots, int count) {
    if (!LinesLoaded()) return;
    RecordChangedTeeth(tables_.changed, slots, count);
    if (autoUpdate_ && enabled_) BuildJaw(jaw);
}

// Removing comes before adding even when attaching, so that a repeated call doesn't put the same
// cut into the append filter twice and draw its lines double.
void GingivaSurface2::SetCutInput(int slot, bool attached) {
    for (auto& cut : cutPolyData_[slot]) {
        cutLineAppend_->RemoveInputData(cut);
        if (attached) cutLineAppend_->AddInputData(cut);
    }
}

void GingivaSurface2::SetJawVisible(int jaw, bool visible) {
    GumSurfaceBase::SetJawVisible(jaw, visible);
    if (!cutDisplayMode_) return;
    // Jaw 0 takes slots 0 to 16 and jaw 1 slots 17 to 34. Hiding a jaw detaches its cuts from the
    // one shared line actor, since the actor's own visibility would affect both jaws.
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 34); ++s)
        if (arch_.HasTooth(s)) SetCutInput(s, visible);
}

void GingivaSurface2::RecordToothWidths() {
    for (int s = 0; s < kSlots; ++s) {
        ToothActor* tooth = arch_.GetTooth(s);
        // An empty slot gets width 0, so that no width stays behind from a tooth that has been
        // removed.
        toothWidths_[s] = tooth ? DentalArchView::GetCrownMeasures(tooth).widthY : 0.0f;
    }
}

// Builds both jaws without asking autoUpdate_ or enabled_, unlike the two notices above. The
// widths are recorded first, so that the builds don't run on those of an earlier arrangement.
void GingivaSurface2::Rebuild() {
    if (!LinesLoaded()) return;
    RecordToothWidths();
    BuildJaw(0);
    BuildJaw(1);
}

// ---------------------------------------------------------------- cut-plane file

void GingivaSurface2::LoadCutPlaneInfo(std::string caseFolder) {
    const std::string path = files::JoinPath(caseFolder, "Working Folder\\GumCutPlaneInfo.gcp");
    std::string bytes;
    if (!files::ReadFile(path, bytes) || bytes.size() != kCutPlaneFileSize) return;
    // Values are collected aside first, since a bad one in a late slot would otherwise leave the
    // earlier slots already overwritten.
    CutPlane read[kSlots];
    for (int s = 0; s < kSlots; ++s) {
        std::memcpy(&read[s].insetScale, bytes.data() + 8 * s, 4);
        std::memcpy(&read[s].tilt, bytes.data() + 8 * s + 4, 4);
        if (!CutFactor(read[s].insetScale) || !CutFactor(read[s].tilt)) return;
    }
    std::copy(std::begin(read), std::end(read), std::begin(cutPlaneInfo_));
}

// Must write the same layout and size that LoadCutPlaneInfo expects, because a file of another
// length is ignored on loading. The bytes are in the machine's own order.
bool GingivaSurface2::SaveCutPlaneInfo(std::string caseFolder) {
    std::string bytes(kCutPlaneFileSize, '\0');
    for (int s = 0; s < kSlots; ++s) {
        std::memcpy(bytes.data() + 8 * s, &cutPlaneInfo_[s].insetScale, 4);
        std::memcpy(bytes.data() + 8 * s + 4, &cutPlaneInfo_[s].tilt, 4);
    }
    return files::ReplaceFile(files::JoinPath(caseFolder, "Working Folder\\GumCutPlaneInfo.gcp"), bytes);
}

// Adds to the present scale instead of setting it, and an unknown slot is ignored. The planes
// don't move until the tooth is cut again, and CutAllTeeth first reloads the file, so a change
// that isn't saved is lost there if a valid file exists.
void GingivaSurface2::AddCutInset(int slot, float value) {
    if (slot >= 0 && slot < kSlots) cutPlaneInfo_[slot].insetScale += value;
}

void GingivaSurface2::AddCutTilt(int slot, float value) {
    if (slot >= 0 && slot < kSlots) cutPlaneInfo_[slot].tilt += value;
}

// ---------------------------------------------------------------- cuts

vtkSmartPointer<vtkPolyData> GingivaSurface2::CutWithPlane(vtkPolyData* input, const Vector3d& origin,
                                                           const Vector3d& normal) {
    auto out = vtkSmartPointer<vtkPolyData>::New();
    // A missing or empty input gives an empty mesh and not null, so callers can ask for its points
    // without a check. CutTooth relies on this for a tooth that has no piece file.
    if (!input || input->GetNumberOfPoints() == 0) return out;
    vtkNew<vtkPlane> plane;
    plane->SetOrigin(origin.x, origin.y, origin.z);
    plane->SetNormal(normal.x, normal.y, normal.z);
    vtkNew<vtkCutter> cutter;
    cutter->SetInputData(input);
    cutter->SetCutFunction(plane);
    cutter->Update();
    // The copy stands apart from the cutter, whose output ends with this call.
    out->DeepCopy(cutter->GetOutput());
    return out;
}

// Returns 2 when OuterCrossings finds a pair for out, otherwise the number of points met. With a
// single crossing out[0] is still filled; with none out is left alone, so callers test for at
// least 2 before they use both points.
int GingivaSurface2::CutGumLine(int slot, const Vector3d& origin, const Vector3d& normal, Vector3d out[2]) const {
    vtkPolyData* line = gumLineInfo_ ? gumLineInfo_->GetToothGumLine(slot) : nullptr;
    vtkSmartPointer<vtkPolyData> cut = CutWithPlane(line, origin, normal);
    std::vector<Vector3d> crossings;
    for (vtkIdType i = 0; i < cut->GetNumberOfPoints(); ++i) {
        double p[3];
        cut->GetPoint(i, p);
        crossings.emplace_back(p[0], p[1], p[2]);
    }
    if (crossings.size() == 1) out[0] = crossings[0];
    return OuterCrossings(crossings, out) ? 2 : static_cast<int>(crossings.size());
}

// Works in the tooth's own coordinates. A missing tooth, a slot out of range or a tooth without
// gum-line points returns early and keeps its earlier results, and so does a gum line that the y
// plane doesn't meet twice.
void GingivaSurface2::CutTooth(ToothActor* tooth, std::string caseFolder) {
    if (!tooth || !gumLineInfo_) return;
    const int n = std::min(gumLineInfo_->GetPointsPerSide(), 3);
    const int id = tooth->GetToothNumber();
    if (id < 0 || id >= kSlots || GumLinePointCount(gumLineInfo_, id) <= 0) return;
    ToothLocalFrame* pose = tooth->GetFrame(1);
    Vector3d o = pose->HomePoint;
    // X turned towards the previous tooth of the arch, so that position 0
    // faces the previous tooth whichever way the frames point.
    const double sx = ArchX(JawOfSlot(id));
    const Vector3d x = UnitVector(pose->GetXAxis()) * sx, y = UnitVector(pose->GetYAxis()), z = UnitVector(pose->GetZAxis());

    // Planes through the frame's origin that miss the gum line stand in the
    // line's middle instead.
    vtkPolyData* line = gumLineInfo_->GetToothGumLine(id);
    Vector3d ends[2];
    // The plane across y meets the gum line at its two ends along x. These ends give the width w
    // and the places from which the outer planes are set in.
    if (CutGumLine(id, o, y, ends) < 2) {
        o = GumLineMiddle(line, o);
        if (CutGumLine(id, o, y, ends) < 2) return;
    }
    // d is the end further along the turned x axis. With sx = -1 and ends at local x 4 and -4, the
    // comparison is -4 >= 4, so d becomes the second end.
    const bool firstIsD = sx * pose->WorldToLocalPoint(ends[0]).x >= sx * pose->WorldToLocalPoint(ends[1]).x;
    const Vector3d d = firstIsD ? ends[0] : ends[1], e = firstIsD ? ends[1] : ends[0];
    const double w = static_cast<float>((ends[0] - ends[1]).Length());
    const double w0 = kInsetFraction * w;

    const std::string name = tooth->GetName();
    const std::string piecePath =
        files::JoinPath(caseFolder, std::string(id < 10 ? "Working Folder\\GumStl\\tooth_0" : "Working Folder\\GumStl\\tooth_") +
                                        name + ".stl");
    vtkSmartPointer<vtkPolyData> piece;
    if (files::Exists(piecePath)) {
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(piecePath.c_str());
        reader->Update();
        piece = reader->GetOutput();
    }
    const CutPlane& plane = cutPlaneInfo_[id];
    GumStation* station = GetStationOfSlot(id);
    vtkTransform* world = tooth->GetWorldTransformRef(false);

    Vector3d across[2];
    const double middleWidth = CutGumLine(id, o, x, across) >= 2 ? (across[0] - across[1]).Length() : 0.0;
    // A cut counts if it has two crossings and isn't much narrower than the middle one: with a
    // middle width of 8 the points must lie at least 2 apart. If the middle plane itself misses
    // the line, the width is 0 and two crossings are enough.
    auto meets = [&](const Vector3d& origin, const Vector3d& normal, Vector3d cut[2]) {
        return CutGumLine(id, origin, normal, cut) >= 2 &&
               (cut[0] - cut[1]).Length() >= kLeastCrossingShare * middleWidth;
    };

    for (int c = 0; c < n; ++c) {
        Vector3d origin = o, normal = x;
        // Positions 0 and 2 are mirror images: each moves inwards from its own end, and the tilt
        // turns their normals opposite ways. A tilt of 0.1 turns a plane by about 5.7 degrees. A
        // negative scale moves the plane outwards past the end.
        if (c == 0) {
            origin = d - x * (w0 * plane.insetScale);
            normal = UnitVector(x + y * plane.tilt);
        } else if (c == 2) {
            origin = e + x * (w0 * plane.insetScale);
            normal = UnitVector(x - y * plane.tilt);
        }
        // A plane that misses the line, or grazes it, moves towards the
        // line's middle.
        Vector3d cut[2];
        const Vector3d middle = GumLineMiddle(line, origin);
        bool met = meets(origin, normal, cut);
        // The middle is taken once, from the first origin, and the moves add up: a plane 4 away
        // from it is tried at 2 and then at the middle itself. If that fails too, this position is
        // skipped and keeps its old data.
        for (double towards : {0.5, 1.0})
            if (!met) {
                origin = origin + (middle - origin) * towards;
                met = meets(origin, normal, cut);
            }
        if (!met) continue;
        // Side 0 is the crossing with the smaller local y, side 1 the one with the larger. The
        // order in which the cutter delivers points has no meaning, so the sides are settled here
        // for the profile as well as the gum points.
        const bool firstIsSide1 = pose->WorldToLocalPoint(cut[0]).y > pose->WorldToLocalPoint(cut[1]).y;
        const Vector3d side[2] = {firstIsSide1 ? cut[1] : cut[0], firstIsSide1 ? cut[0] : cut[1]};

        vtkSmartPointer<vtkPolyData> pieceCut = CutWithPlane(piece, origin, normal);
        if (cutDisplayMode_ && id < 17 && pieceCut->GetPoints()) {
            vtkPoints* points = pieceCut->GetPoints();
            for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
                double p[3];
                points->GetPoint(i, p);
                world->TransformPoint(p, p);
                points->SetPoint(i, p);
            }
        }
        // The content is copied into the existing mesh, as the append filter refers to that
        // object; putting a new object in its place would leave the filter showing the old cut.
        cutPolyData_[id][c]->DeepCopy(pieceCut);
        cutPolyData_[id][c]->Modified();

        if (!cutDisplayMode_) {
            // A position whose piece gives no profile keeps what it had.
            const Vector3d s = UnitVector(Vector3d::Cross(normal, z)) * kProfileOffsetMm;
            const float start0[3] = {static_cast<float>(side[0].x), static_cast<float>(side[0].y),
                                     static_cast<float>(side[0].z)};
            const float start1[3] = {static_cast<float>(side[1].x), static_cast<float>(side[1].y),
                                     static_cast<float>(side[1].z)};
            // Both walks start at a gum point, but the samples come out in opposite order: this
            // one runs from the far end up towards side 0 and leaves out the gum point, the next
            // runs from the gum point of side 1 down to its far end, included.
            const std::vector<float> p =
                SampleCutProfile(cutPolyData_[id][c], id, c, start0, kProfileSteps, false, false);
            const std::vector<float> q =
                SampleCutProfile(cutPolyData_[id][c], id, c, start1, kProfileSteps, true, true);
            // Leaving here also skips the gum points below, so that profile and gum points stay
            // from the same cut.
            if (p.empty() || q.empty()) continue;
            // The 18 points run as one line over the gum: 0 to 7 climb side 0, 8 is its gum point,
            // 9 is the start of side 1 and 17 its far end. FlattenProfileEnds depends on the far
            // ends being first and last.
            GumProfile& profile = tables_.local[id][c];
            for (int k = 0; k < kProfileSteps; ++k)
                profile.points[k] = Vector3d(p[3 * k], p[3 * k + 1], p[3 * k + 2]) + s;
            profile.points[8] = side[0] + s;
            for (int k = 0; k <= kProfileSteps; ++k)
                profile.points[9 + k] = Vector3d(q[3 * k], q[3 * k + 1], q[3 * k + 2]) - s;
            hasProfile_[id][c] = true;
        }
        for (int k = 0; k < 2; ++k) {
            gumPoints_[k][id][c].SetFromVector3d(side[k]);
            markerGumPoints_[k][id][c].SetFromVector3d(side[k]);
            if (station) (k == 0 ? station->side0Points : station->side1Points)[c].SetFromVector3d(side[k]);
        }
    }
}

namespace {

// A plane through a piece's vertices meets each of them on two faces: the
// cut holds such a vertex twice, a rounding apart, joined by a segment of no
// length. A walk started at the inner of the two rim points turns back to
// the outer one and stops there, with no profile. The doubles are merged.
vtkSmartPointer<vtkPolyData> JoinedWhereTheyTouch(vtkPolyData* cut) {
    vtkNew<vtkCleanPolyData> join;
    join->SetInputData(cut);
    join->ToleranceIsAbsoluteOn();
    join->SetAbsoluteTolerance(1e-5);
    // Merging the doubles leaves segments whose two ends are one point. With this conversion off
    // they are dropped instead of becoming vertex cells, which the walk could otherwise pick as
    // its next cell.
    join->ConvertLinesToPointsOff();
    join->ConvertPolysToLinesOff();
    join->ConvertStripsToPolysOff();
    join->Update();
    return join->GetOutput();
}

}  // namespace

// Walks the cut from the point nearest to start, then places samples at equal distances along the
// path. Gives steps points, or steps + 1 with withEnd, as x, y, z triples; an empty result means
// no usable cut or a path of 0.5 or shorter. Without reverse the samples begin at the far end of
// the walk, with reverse at its start.
std::vector<float> GingivaSurface2::SampleCutProfile(vtkPolyData* given, int slot, int, const float start[3], int steps,
                                                     bool reverse, bool withEnd) {
    if (slot == 0 || slot == 39 || !given || steps < 1 || given->GetNumberOfPoints() < 2 || given->GetNumberOfCells() < 1)
        return {};
    const vtkSmartPointer<vtkPolyData> joined = JoinedWhereTheyTouch(given);
    vtkPolyData* cut = joined;
    if (cut->GetNumberOfPoints() < 2 || cut->GetNumberOfCells() < 1) return {};
    // GetPointCells below needs these links from points to cells.
    cut->BuildLinks();
    vtkNew<vtkPointLocator> locator;
    locator->SetDataSet(cut);
    locator->BuildLocator();
    const vtkIdType count = cut->GetNumberOfPoints();
    std::vector<char> visited(static_cast<std::size_t>(count), 0);
    std::vector<Vector3d> list;
    auto point = [&](vtkIdType id) {
        double p[3];
        cut->GetPoint(id, p);
        return Vector3d(p[0], p[1], p[2]);
    };
    const double s[3] = {start[0], start[1], start[2]};
    vtkIdType current = locator->FindClosestPoint(s);
    if (current < 0) return {};
    vtkNew<vtkIdList> cells, cellPoints, near;
    cut->GetPointCells(current, cells);
    if (cells->GetNumberOfIds() == 0) return {};
    // The walk leaves the start through the first of its cells and goes one way only.
    vtkIdType cell = cells->GetId(0);
    visited[current] = 1;
    list.push_back(point(current));
    double total = 0.0;
    for (;;) {
        cut->GetCellPoints(cell, cellPoints);
        vtkIdType other = -1;
        for (vtkIdType i = 0; i < cellPoints->GetNumberOfIds() && i < 2; ++i)
            if (cellPoints->GetId(i) != current) {
                other = cellPoints->GetId(i);
                break;
            }
        // A closed cut comes back to where it began.
        if (other < 0 || visited[other]) break;
        visited[other] = 1;
        total += (point(other) - list.back()).Length();
        list.push_back(point(other));
        cut->GetPointCells(other, cells);
        // An inner point belongs to two segments, and the walk goes on through the one it didn't
        // arrive by. A single cell means a loose end.
        if (cells->GetNumberOfIds() > 1) {
            const vtkIdType a = cells->GetId(0), b = cells->GetId(1);
            cell = a != cell ? a : b;
            current = other;
            continue;
        }
        // The line ends here: jump the farthest unvisited point within 1.0.
        const Vector3d at = point(other);
        const double atd[3] = {at.x, at.y, at.z};
        locator->FindPointsWithinRadius(1.0, atd, near);
        vtkIdType chosen = -1;
        double farthest = -1.0;
        for (vtkIdType i = 0; i < near->GetNumberOfIds(); ++i) {
            const vtkIdType id = near->GetId(i);
            if (visited[id]) continue;
            // Every candidate in reach is marked, not just the chosen one, so that the walk can't
            // turn back into the patch it jumps over.
            visited[id] = 1;
            const double distance = (point(id) - at).Length();
            if (distance > farthest) {
                farthest = distance;
                chosen = id;
            }
        }
        if (chosen < 0) break;
        cut->GetPointCells(chosen, cells);
        vtkIdType next = -1;
        // The walk needs a segment that leads out of the marked patch; one with both ends visited
        // would stop it at once. The gap's length goes into the total, so samples may also fall on
        // the straight line across it.
        for (vtkIdType i = 0; i < cells->GetNumberOfIds() && next < 0; ++i) {
            cut->GetCellPoints(cells->GetId(i), cellPoints);
            if (cellPoints->GetNumberOfIds() < 2) continue;
            if (!(visited[cellPoints->GetId(0)] && visited[cellPoints->GetId(1)])) next = cells->GetId(i);
        }
        if (next < 0) break;
        total += farthest;
        list.push_back(point(chosen));
        current = chosen;
        cell = next;
    }
    if (reverse) std::reverse(list.begin(), list.end());

    const double step = total / steps;
    if (!(step > 0.0 && total > 0.5)) return {};
    std::vector<Vector3d> out;
    // Sampling runs from the back of the list to its front. For a total of 16 and 8 steps the
    // samples lie at 0, 2 and so on up to 14; the loop stops when one step remains, and the front
    // point at 16 is added just for withEnd.
    out.push_back(list.back());
    double remaining = total, walked = 0.0;
    bool done = std::abs(remaining - step) < 0.001;
    for (std::size_t i = list.size() - 1; i >= 1 && !done; --i) {
        const Vector3d from = list[i], to = list[i - 1];
        const double length = (to - from).Length();
        if (walked + length <= step + 0.001) {
            walked += length;
            continue;
        }
        double at = step - walked;
        while (at <= length && !done) {
            out.push_back(from + (to - from) * (at / length));
            remaining -= step;
            done = std::abs(remaining - step) < 0.001;
            at += step;
        }
        // Keeps the distance already covered since the last sample. With a step of 2 and segments
        // of 1.5 and 3, the second segment gets samples at 0.5 and 2.5, and 0.5 is carried into
        // the next.
        walked = length - (at - step);
    }
    // Rounding may leave the last sample short of the start of the line.
    while (static_cast<int>(out.size()) < steps) out.push_back(list.front());
    out.resize(static_cast<std::size_t>(steps));
    if (withEnd) out.push_back(list.front());
    std::vector<float> result(3 * out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        result[3 * i] = static_cast<float>(out[i].x);
        result[3 * i + 1] = static_cast<float>(out[i].y);
        result[3 * i + 2] = static_cast<float>(out[i].z);
    }
    return result;
}

// The settings are loaded before the first cut because CutTooth reads them. Flattening waits until
// every slot is done, as its plane is taken from three teeth of the jaw, and is left out in cut
// display mode, where no new profiles are written.
void GingivaSurface2::CutAllTeeth(std::string caseFolder) {
    LoadCutPlaneInfo(caseFolder);
    for (int slot = 0; slot < kSlots; ++slot) {
        ToothActor* tooth = arch_.GetTooth(slot);
        if (!tooth) continue;
        SetCutInput(slot, false);
        IGingivaSurface& surface = *this;
        surface.CutTooth(tooth, caseFolder);
        SetCutInput(slot, true);
    }
    DentalArchAssembly* arch = arch_.GetDentalArch();
    for (int jaw = 0; jaw < 2; ++jaw)
        if (arch && arch->JawHasTeeth(jaw) && !cutDisplayMode_) FlattenProfileEnds(jaw);
}

// Projects both far ends of each profile onto one plane, then fills the scene tables from the
// local ones. The second part also runs when flattening isn't possible, so the scene tables still
// get filled.
void GingivaSurface2::FlattenProfileEnds(int jaw) {
    const int first = arch_.GetFirstTooth(jaw, true), last = arch_.GetLastTooth(jaw, true);
    if (first < 0 || last < 0) return;
    const int mid = arch_.GetNextTooth((first + last) / 2, true);
    // Three distinct teeth make the base plane; with fewer (or with their
    // profile ends on one line) the ends stay where the cuts put them.
    bool flatten = mid >= 0;
    double normal[3] = {0, 0, 0}, origin[3] = {0, 0, 0};
    if (flatten) {
        auto end = [&](int slot, double p[3]) {
            const Vector3f& v = tables_.local[slot][0].points[0];
            p[0] = v.x;
            p[1] = v.y;
            p[2] = v.z;
        };
        double a[3], b[3], c[3];
        end(first, a);
        end(mid, b);
        end(last, c);
        vtkTriangle::ComputeNormal(a, b, c, normal);
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // ComputeNormal yields a zero vector for points on one line or for a tooth used twice, and
        // ProjectPoint expects a unit normal, so this one check covers both.
        flatten = std::isfinite(length) && std::abs(length - 1.0) < 1e-3;
        // The plane is shifted along its normal, whose direction follows from the order first,
        // middle, last; changing that order would move the ends the other way.
        const double lift = jaw == 0 ? 1.5 : 2.2;
        for (int k = 0; k < 3; ++k) origin[k] = a[k] + normal[k] * lift;
    }
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = arch_.GetTooth(slot);
        if (!tooth) continue;
        vtkTransform* world = tooth->GetWorldTransformRef(false);
        for (int c = 0; c < 3; ++c) {
            GumProfile& local = tables_.local[slot][c];
            if (flatten && hasProfile_[slot][c])
                for (int k : {0, GumProfile::kPoints - 1}) {
                    double p[3] = {local.points[k].x, local.points[k].y, local.points[k].z}, q[3];
                    vtkPlane::ProjectPoint(p, origin, normal, q);
                    local.points[k] = Vector3d(q[0], q[1], q[2]);
                }
            for (int k = 0; k < GumProfile::kPoints; ++k) {
                float out[3];
                // Passes the address of x as an array of three floats, so x, y and z must stay
                // next to each other in the point type.
                world->TransformPoint(&local.points[k].x, out);
                tables_.current[slot][c].points[k] = Vector3f(out);
                // Both scene tables start out equal, so a freshly cut jaw shows no deformation.
                tables_.rest[slot][c].points[k] = tables_.current[slot][c].points[k];
            }
        }
    }
}

namespace {

// The arch as the profile deformation reads it, with each tooth's translation
// taken as its own motion's translation carried into the scene. The
// translation-only world transform also carries the jaw's placement, whose
// offset would otherwise count as a tooth move and shift the far edge of the
// gum by the whole placement.
class SceneMotionArch : public IGumArch {
public:
    // A tooth without a gum line has no profiles: the deformation neither
    // moves nor blends with it, nor smooths its neighbours towards it.
    SceneMotionArch(DentalArchView& arch, IGumLineInfo* lines) : arch_(arch), lines_(lines) {}
    bool HasTooth(int slot) const override {
        return arch_.HasTooth(slot) && !LacksGumLine(lines_, arch_.GetTooth(slot), slot);
    }
    int GetFirstTooth(int jaw, bool skip) const override { return arch_.GetFirstTooth(jaw, skip); }
    int GetLastTooth(int jaw, bool skip) const override { return arch_.GetLastTooth(jaw, skip); }
    int GetPreviousTooth(int slot, bool skip) const override { return arch_.GetPreviousTooth(slot, skip); }
    int GetNextTooth(int slot, bool skip) const override { return arch_.GetNextTooth(slot, skip); }
    vtkTransform* GetRotationTransform(int slot) override { return arch_.GetRotationTransform(slot); }
    vtkTransform* GetTranslationTransform(int slot) override {
        ToothActor* tooth = arch_.GetTooth(slot);
        vtkTransform* rotation = arch_.GetRotationTransform(slot);
        if (!tooth || !rotation) return nullptr;
        // The whole pose and its rotation part differ by the translation alone.
        const double origin[3] = {0.0, 0.0, 0.0};
        double whole[3], turned[3];
        tooth->GetWorldTransformRef(false)->TransformPoint(origin, whole);
        rotation->TransformPoint(origin, turned);
        // The transform belongs to this object and is overwritten at the next call for the same
        // slot. If the whole pose takes the origin to (3, 1, 0) and the rotation part takes it to
        // (1, 1, 0), the result is a shift by (2, 0, 0).
        vtkTransform* t = translations_[slot];
        t->Identity();
        t->Translate(whole[0] - turned[0], whole[1] - turned[1], whole[2] - turned[2]);
        return t;
    }
    Vector3d GetBitingAxis(int slot) override {
        ToothActor* tooth = arch_.GetTooth(slot);
        // Only the direction matters, so the axis is brought to unit length after the jaw's
        // transform. An empty slot gives a zero vector.
        return tooth ? UnitVector(ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis())) : Vector3d(0.0, 0.0, 0.0);
    }

private:
    DentalArchView& arch_;
    IGumLineInfo* lines_;  // not owned
    vtkNew<vtkTransform> translations_[GingivaSurface2::kSlots];
};

}  // namespace

// The arch view lives just for this call, and with it the translation transforms it hands out. The
// deformer works on tables_ directly, so the profiles must have been cut and carried into the
// scene before.
void GingivaSurface2::DeformGumProfiles(int jaw) {
    SceneMotionArch arch(arch_, gumLineInfo_);
    GumProfileDeformer(arch, tables_, stationViews_).DeformGumProfiles(jaw);
}

}  // namespace gum
