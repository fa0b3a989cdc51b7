/*
 * Cuts the upper teeth with the reference plane, finds a contact point between neighbouring
 * outlines and draws the result. Compute fills the sections by slot and the embrasures by running
 * number, then ComputeAxisLines measures each inner tooth's axis point against the line through
 * its two contacts. Draw reads these stored results and does nothing until a Compute has finished.
 * Gaps in the arch make slot numbers and embrasure numbers differ, so both the axis step and Draw
 * count the cut teeth again.
 */
#include "analysis/EmbrasureLine.h"

#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

#include <QPainter>
#include <QString>

#include <vtkAppendPolyData.h>
#include <vtkMath.h>
#include <vtkCutter.h>
#include <vtkIdList.h>
#include <vtkKdTreePointLocator.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWalkSteps = 7;
constexpr double kContactRadius = 5.0;   // mm around the walk's end
constexpr double kContactGap = 0.3;      // mm to the other outline
constexpr double kContactAngle = 1.57;   // rad from the across direction

vtkIdType Nearest(vtkKdTreePointLocator* locator, const double p[3]) { return locator->FindClosestPoint(p); }

Vector3d Centre(vtkPolyData* data) {
    double b[6];
    data->GetBounds(b);
    return Vector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
}

}  // namespace

// Walks back and forth between the outlines by nearest points to reach a close pair, then moves
// along a's outline to the far end of the contact on one side. Both outlines need at least one
// point, which Compute ensures by skipping empty sections. If no point qualifies in the second
// step, the walk's end is returned.
Vector3f EmbrasureLine::FindEmbrasurePoint(vtkPolyData* a, vtkPolyData* b) {
    vtkNew<vtkKdTreePointLocator> inA, inB;
    inA->SetDataSet(a);
    inA->BuildLocator();
    inB->SetDataSet(b);
    inB->BuildLocator();
    double p[3], q[3];
    a->GetPoint(0, p);
    for (int i = 0; i < kWalkSteps; ++i) {
        b->GetPoint(Nearest(inB, p), q);
        a->GetPoint(Nearest(inA, q), p);
    }
    Vector3d result(p[0], p[1], p[2]);
    Vector3d c = Vector3d::Subtract(Centre(a), Centre(b));
    // n lies in the plane, square to the line between the centres: with a on the left of b, c
    // points to -X and n to +Y.
    Vector3d n = Vector3d::Cross(c, Vector3d(0, 0, 1));
    if (n.Length() > 0) n.Normalize();

    vtkNew<vtkIdList> near;
    inA->FindPointsWithinRadius(kContactRadius, p, near);
    double longest = 0;
    for (vtkIdType k = 0; k < near->GetNumberOfIds(); ++k) {
        double r[3], s[3];
        a->GetPoint(near->GetId(k), r);
        b->GetPoint(Nearest(inB, r), s);
        if (std::sqrt(vtkMath::Distance2BetweenPoints(r, s)) > kContactGap) continue;
        Vector3d v(p[0] - r[0], p[1] - r[1], p[2] - r[2]);
        const double length = v.Length();
        if (length <= longest || length == 0) continue;
        // v runs from the candidate back to p, so an angle above 1.57 means the candidate lies on
        // n's side of p. Centres with equal x and y leave n zero; the angle is then 1.5708 and
        // either side qualifies.
        const double angle = std::acos(std::max(-1.0, std::min(1.0, v.Scale(1 / length).Dot(n))));
        if (angle > kContactAngle) {
            longest = length;
            result.Set(r[0], r[1], r[2]);
        }
    }
    return Vector3f(float(result.x), float(result.y), float(result.z));
}

void EmbrasureLine::Compute(OcclusalPlane& plane, DentalArchAssembly& arch, const AxisPoint& axisPoint) {
    dentalArch = &arch;
    const Vector3d origin = plane.GetPlanePoint(0, 0), normal = plane.GetUpperNormal();
    vtkNew<vtkPlane> cutPlane;
    cutPlane->SetOrigin(origin.x, origin.y, origin.z);
    cutPlane->SetNormal(normal.x, normal.y, normal.z);
    // Unused entries hold -1; embrasureCount tells how many embrasures are real, and an axis entry
    // left at -1 counts as not set.
    embrasures.fill(Vector3f(-1, -1, -1));
    axisEntries.fill(AxisEntry());
    embrasureCount = 0;
    // Each computation starts afresh: outlines of teeth since moved away or
    // extracted are not drawn again.
    for (auto& s : sections) s = nullptr;
    ToothLocalFrame* frame = plane.GetUpperFrame();

    for (int slot = 1; slot <= 16; ++slot) {
        ToothActor* tooth = arch.GetTooth(slot);
        if (!tooth || tooth->IsExtracted()) continue;
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        vtkNew<vtkAppendPolyData> both;
        both->AddInputData(CommonTransformDataSet(world, tooth->GetMesh(), 3, false));
        ToothRoot* root = arch.GetRootAssembly() ? arch.GetRootAssembly()->GetRoot(slot) : nullptr;
        // A tooth without a root is cut as its crown alone.
        if (root && root->GetMesh() && root->GetMesh()->GetNumberOfPoints() > 0)
            both->AddInputData(CommonTransformDataSet(world, root->GetMesh(), 3, false));
        vtkNew<vtkCutter> cutter;
        cutter->SetCutFunction(cutPlane);
        cutter->SetInputConnection(both->GetOutputPort());
        cutter->Update();
        vtkSmartPointer<vtkPolyData> flat = CommonTransformDataSet(frame, cutter->GetOutput(), 2, false);
        // An empty section is passed over like an extracted tooth.
        if (!flat || flat->GetNumberOfPoints() == 0) continue;
        sections[slot] = vtkSmartPointer<vtkPolyData>::New();
        sections[slot]->DeepCopy(flat);
        // Looks back over missing teeth, so with slots 1, 2 and 4 cut the pairs are 1-2 and 2-4,
        // stored as embrasures 0 and 1.
        int before = slot - 1;
        while (before >= 1 && !sections[before]) --before;
        if (before >= 1 && embrasureCount < kEntries)
            embrasures[embrasureCount++] = FindEmbrasurePoint(sections[before], sections[slot]);
    }
    // This has to wait for the whole loop, since an inner tooth needs the embrasure on its far
    // side too.
    ComputeAxisLines(plane, arch, axisPoint);
    computed = true;
}

void EmbrasureLine::ComputeAxisLines(OcclusalPlane& plane, DentalArchAssembly&, const AxisPoint& axisPoint) {
    std::vector<int> cut;
    for (int slot = 1; slot <= 16; ++slot)
        if (sections[slot]) cut.push_back(slot);
    ToothLocalFrame* frame = plane.GetUpperFrame();
    // Entry k: the (k+1)-th cut tooth between embrasures k and k + 1.
    for (int k = 0; k + 2 < int(cut.size()) && k + 1 < embrasureCount; ++k) {
        const std::optional<Vector3d> r = axisPoint ? axisPoint(cut[k + 1]) : std::nullopt;
        if (!r) continue;
        const Vector3d a = frame->WorldToLocalPoint(*r);
        const Vector3f& e0 = embrasures[k];
        const Vector3f& e1 = embrasures[k + 1];
        double ux = e0.x - e1.x, uy = e0.y - e1.y;
        const double length = std::hypot(ux, uy);
        if (length == 0) continue;
        ux /= length;
        uy /= length;
        // Perpendicular foot of a on the line through e0 and e1. For e0 (0, 0), e1 (10, 0) and a
        // (4, 3) the unit vector is (-1, 0), t is 4 and the foot is (4, 0), 3 away from a.
        const double t = (e0.x - a.x) * ux + (e0.y - a.y) * uy;
        AxisEntry& entry = axisEntries[k];
        entry.footX = float(e0.x - t * ux);
        entry.footY = float(e0.y - t * uy);
        entry.axisX = float(a.x);
        entry.axisY = float(a.y);
    }
}

void EmbrasureLine::ToPixel(double x, double y, int& px, int& py) {
    // The cast cuts towards zero: x = -2.5 gives 187.5 and so pixel 187.
    px = static_cast<int>(5 * x + 200);
    py = static_cast<int>(5 * y + 300);
}

void EmbrasureLine::Draw(QPainter& painter) const {
    if (!computed) return;
    auto line = [&painter](double x0, double y0, double x1, double y1) {
        int a, b, c, d;
        ToPixel(x0, y0, a, b);
        ToPixel(x1, y1, c, d);
        painter.drawLine(a, b, c, d);
    };
    int lastCut = -1;
    for (int slot = 1; slot <= 16; ++slot)
        if (sections[slot]) lastCut = slot;
    int k = 0;
    const Vector3f* previous = nullptr;
    for (int slot = 0; slot <= 16; ++slot) {
        vtkPolyData* s = sections[slot];
        if (!s) continue;
        vtkNew<vtkIdList> ids;
        for (vtkIdType c = 0; c < s->GetNumberOfCells(); ++c) {
            s->GetCellPoints(c, ids);
            if (ids->GetNumberOfIds() < 2) continue;
            double p[3], q[3];
            s->GetPoint(ids->GetId(0), p);
            s->GetPoint(ids->GetId(1), q);
            line(p[0], p[1], q[0], q[1]);
        }
        // k counts cut teeth, not slots. Entry k belongs to the next cut tooth, but its
        // coordinates are its own, so it can be drawn at this step.
        if (k >= kEntries) continue;
        const AxisEntry& entry = axisEntries[k];
        if (entry.IsSet()) {
            line(entry.footX, entry.footY, entry.axisX, entry.axisY);
            const double length = std::hypot(entry.footX - entry.axisX, entry.footY - entry.axisY);
            painter.drawText(static_cast<int>(5 * entry.axisX + 205), static_cast<int>(5 * entry.axisY + 305),
                             QString::asprintf("%f", length));
        }
        // The last cut tooth has no embrasure after it. The first embrasure only sets previous;
        // each later one is joined to the one before.
        if (slot != lastCut && k < embrasureCount) {
            const Vector3f& e = embrasures[k];
            ++k;
            if (previous) line(previous->x, previous->y, e.x, e.y);
            previous = &e;
        }
    }
}
