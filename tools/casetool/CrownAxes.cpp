/*
 * Works out two points on each crown and feeds them to the crown-axis tool in place of mouse
 * picks. GenerateCrownAxes opens the case through WithCaseModel, which also sets the pose frames
 * that the search relies on. For each tooth PickCrownAxes finds the gum line, lets TwoPicks choose
 * the points in mesh coordinates, moves them into the scene and passes them on. Meanwhile
 * BorderLines supplies the tool with gum lines made from the crowns' own borders.
 */
#include "tools/casetool/CrownAxes.h"

#include "core/ToothLocalFrame.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/IToothGumLines.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "tools/casetool/ArchBuilder.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>

namespace casetool {

namespace {

// The crowns' own borders as their gum lines, found as the gum-line tool finds them.
class BorderLines : public IToothGumLines {
public:
    explicit BorderLines(DentalArchAssembly* arch) : arch_(arch) {}
    // The line belongs to this object and is replaced when the next one is built, so a caller that
    // needs it longer must hold its own reference.
    vtkPolyData* GetToothGumLine(int slot) override {
        ToothActor* tooth = arch_->GetTooth(slot);
        if (!tooth || !tooth->GetGumLineIds() || tooth->GetGumLineCount() < 2) return nullptr;
        line_ = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> points;
        vtkNew<vtkCellArray> cells;
        const int n = tooth->GetGumLineCount();
        for (int i = 0; i < n; ++i) points->InsertNextPoint(tooth->GetMesh()->GetPoint(tooth->GetGumLineIds()[i]));
        for (vtkIdType i = 0; i < n; ++i) {
            // The remainder joins the last point to the first: four points give the segments 0-1,
            // 1-2, 2-3 and 3-0.
            const vtkIdType ids[2] = {i, (i + 1) % n};
            cells->InsertNextCell(2, ids);
        }
        line_->SetPoints(points);
        line_->SetLines(cells);
        return line_;
    }

private:
    DentalArchAssembly* arch_;
    vtkSmartPointer<vtkPolyData> line_;
};

Vector3d MeshPoint(ToothActor* tooth, vtkIdType id) {
    double p[3];
    tooth->GetMesh()->GetPoint(id, p);
    return Vector3d(p[0], p[1], p[2]);
}

// The incisal tip: the crown point highest along the pose frame's Z among
// those near its mid plane; the gum-line point most labial (lowest pose Y)
// near that plane. Mesh coordinates; false when either is missing.
bool TwoPicks(ToothActor* tooth, Vector3d& tip, Vector3d& cervical) {
    ToothLocalFrame* pose = tooth->GetFrame(1);
    const vtkIdType count = tooth->GetMesh()->GetNumberOfPoints();
    double best = -1e30;
    bool found = false;
    // Each band is the distance allowed on either side of the mid plane. A wider one is tried only
    // when the narrower held no suitable point, and the last takes in the whole crown, so a point
    // at x = 1.2 counts only if none lies within 0.5.
    for (double band : {0.5, 1.5, 1e9}) {
        for (vtkIdType i = 0; i < count; ++i) {
            const Vector3d p = MeshPoint(tooth, i);
            const Vector3d l = pose->WorldToLocalPoint(p);
            // Points with a positive pose Y are left out, which keeps the tip on the labial half.
            // Of equally high points the first one stays.
            if (std::fabs(l.x) > band || l.y > 0 || l.z <= best) continue;
            best = l.z;
            tip = p;
            found = true;
        }
        if (found) break;
    }
    if (!found || !tooth->GetGumLineIds()) return false;
    found = false;
    // Starts high this time, as the search is now for the lowest value.
    best = 1e30;
    for (double band : {0.5, 1.5, 1e9}) {
        for (int k = 0; k < tooth->GetGumLineCount(); ++k) {
            const Vector3d p = MeshPoint(tooth, tooth->GetGumLineIds()[k]);
            const Vector3d l = pose->WorldToLocalPoint(p);
            // No side is ruled out here; the lowest Y alone decides.
            if (std::fabs(l.x) > band || l.y >= best) continue;
            best = l.y;
            cervical = p;
            found = true;
        }
        if (found) break;
    }
    return found;
}

}  // namespace

void PickCrownAxes(DentalArchAssembly* arch, ClinicalCrownMajorAxis* axes, std::vector<int>* failed) {
    BorderLines lines(arch);
    // The tool is given the address of a local object, so it has to be taken back before this
    // function returns.
    axes->SetGumLines(&lines);
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) continue;
        Vector3d tip, cervical;
        // FindGumLine has to come first, since TwoPicks reads the gum-line points it leaves on the
        // tooth.
        if (!tooth->FindGumLine() || !TwoPicks(tooth, tip, cervical)) {
            if (failed) failed->push_back(slot);
            continue;
        }
        // Both picks are scene points, as the mouse gives them.
        double first[3] = {tip.x, tip.y, tip.z}, second[3] = {cervical.x, cervical.y, cervical.z};
        tooth->GetWorldTransformRef(false)->TransformPoint(first, first);
        tooth->GetWorldTransformRef(false)->TransformPoint(second, second);
        // The order matters: the tip goes in first, then the gum-line point.
        axes->PickAxisPoint(slot, first, 0);
        axes->PickAxisPoint(slot, second, 0);
        // A negative index means that the tool made no axis from the two picks, so the slot is
        // listed as failed too.
        if (axes->GetPointIndex(slot, true) < 0 && failed) failed->push_back(slot);
    }
    axes->SetGumLines(nullptr);
}

bool GenerateCrownAxes(const std::string& caseFolder, std::string* error, std::vector<int>* failed) {
    return WithCaseModel(caseFolder, error, [&](DentalArchAssembly& arch, ToothDataFile&) {
        vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
        axes->SetDentalArch(&arch);
        // Teeth without an axis do not stop the save. The result tells only whether the file was
        // written, so a caller who needs every axis must look at failed.
        PickCrownAxes(&arch, axes, failed);
        const bool written = axes->SaveFile(caseFolder, &arch);
        if (!written && error) *error = "the crown-axis file could not be written";
        return written;
    });
}

}  // namespace casetool
