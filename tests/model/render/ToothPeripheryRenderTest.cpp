// The sample case with what lies around its crowns: roots built from the gum
// lines, the pins of the first molars, the jaw bones (drawn see-through so
// that the roots and pins show) and a measurement from an upper to a lower
// central incisor; from the front and from the right.
#include "../AnnotatedSample.h"
#include "support/PeripheryFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "model/DistanceMeasureTool.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "model/ToothAnnotation.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothPinSet.h"
#include "model/ToothRoot.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <map>

namespace {

// A bone-like band under one jaw's crowns in the crowns' file coordinates:
// the arch curve y = 20 - 0.04 x^2, 7 mm to either side, from 2 mm to 12 mm
// below the gum line.
vtkSmartPointer<vtkPolyData> ArchBand(double gumZ) {
    constexpr int kSteps = 40;
    vtkNew<vtkPoints> points;
    const double zs[2] = {gumZ - 12.0, gumZ - 2.0};
    for (int i = 0; i <= kSteps; ++i) {
        const double x = -30.0 + 60.0 * i / kSteps;
        const double y = 20.0 - 0.04 * x * x;
        double nx = 0.08 * x, ny = 1.0;  // outward normal of the curve
        const double n = std::hypot(nx, ny);
        nx /= n;
        ny /= n;
        for (double side : {7.0, -7.0})
            for (double z : zs) points->InsertNextPoint(x + side * nx, y + side * ny, z);
    }
    vtkNew<vtkCellArray> cells;
    auto quad = [&cells](vtkIdType a, vtkIdType b, vtkIdType c, vtkIdType d) {
        const vtkIdType t1[3] = {a, b, c}, t2[3] = {a, c, d};
        cells->InsertNextCell(3, t1);
        cells->InsertNextCell(3, t2);
    };
    // Per step: 0 outer low, 1 outer high, 2 inner low, 3 inner high.
    for (int i = 0; i < kSteps; ++i) {
        const vtkIdType p = 4 * i, q = 4 * (i + 1);
        quad(p + 0, q + 0, q + 1, p + 1);
        quad(p + 1, q + 1, q + 3, p + 3);
        quad(p + 3, q + 3, q + 2, p + 2);
        quad(p + 2, q + 2, q + 0, p + 0);
    }
    quad(0, 1, 3, 2);
    const vtkIdType e = 4 * kSteps;
    quad(e, e + 2, e + 3, e + 1);
    auto band = vtkSmartPointer<vtkPolyData>::New();
    band->SetPoints(points);
    band->SetPolys(cells);
    return band;
}

// The upper band carried where the upper crowns stand.
vtkSmartPointer<vtkPolyData> Placed(vtkPolyData* band, vtkMatrix4x4* matrix) {
    vtkNew<vtkTransform> t;
    t->SetMatrix(matrix);
    t->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(band);
    vtkNew<vtkPoints> points;
    t->TransformPoints(band->GetPoints(), points);
    out->SetPoints(points);
    return out;
}

// The mesh point with the largest z: the incisal edge of a crown.
void TopPoint(ToothActor* tooth, float out[3]) {
    vtkPolyData* mesh = tooth->GetMesh();
    double best[3] = {0, 0, -1e9};
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        if (p[2] > best[2]) std::copy(p, p + 3, best);
    }
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(best[i]);
}

void Aim(vtkRenderer* renderer, const double eye[3], const double centre[3], double scale) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(centre);
    camera->SetPosition(centre[0] + 150 * eye[0], centre[1] + 150 * eye[1], centre[2] + 150 * eye[2]);
    camera->SetViewUp(0, 0, 1);
    camera->OrthogonalizeViewUp();
    camera->SetParallelScale(scale);
    renderer->ResetCameraClippingRange();
}

}  // namespace

TEST(ToothPeripheryRender, RootsPinsJawBonesAndAMeasurement) {
    TestFolder dir;
    fixtures::AnnotatedSample annotated;  // planes and arch forms: what the annotation measures against
    ASSERT_TRUE(annotated.ok);
    fixtures::SampleArch& sample = annotated.sample;
    ASSERT_TRUE(sample.file && sample.arch);
    DentalArchAssembly* arch = sample.arch;
    arch->UpperJaw->SyncTeeth();  // each crown drawn where its jaw puts it
    arch->LowerJaw->SyncTeeth();

    vtkNew<vtkRenderWindow> window;
    window->SetSize(1200, 520);
    window->SetMultiSamples(0);
    vtkNew<vtkRenderer> front, side;
    front->SetViewport(0.0, 0.0, 0.55, 1.0);
    side->SetViewport(0.55, 0.0, 1.0, 1.0);
    for (vtkRenderer* r : {front.Get(), side.Get()}) {
        r->SetBackground(0.17, 0.22, 0.3);
        window->AddRenderer(r);
    }

    // Jaw bones from the case folder.
    const double gumZ = sample.file->GetToothMesh(19)->GetBounds()[4];
    auto band = ArchBand(gumZ);
    const auto bones = dir.path() / "Working Folder" / "JawBone";
    fixtures::WriteStl(bones / "lower.stl", band);
    fixtures::WriteStl(bones / "upper.stl", Placed(band, arch->UpperJaw->GetMatrix()));
    fixtures::CasePanel panel(arch, dir.path().string(), "100001", front);
    arch->SetCase(&panel);
    JawBoneLibrary library;
    library.SetCase(&panel);
    library.Load();
    library.ShowJawBone(0, true);
    library.ShowJawBone(1, true);
    for (int jaw = 0; jaw < 2; ++jaw) {
        JawBoneActor* bone = library.GetJawBone()->GetActor(jaw);
        bone->GetProperty()->SetOpacity(0.3);
        side->AddActor(bone);
    }

    // Roots from each crown's gum line.
    std::map<int, fixtures::GumLineRecords> gumLines;
    ToothRootAssembly* roots = arch->GetRootAssembly();
    for (int slot = 1; slot <= 32; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) continue;
        std::vector<Vector3d> points, across;
        fixtures::CrownBorder(tooth, 2, points, across);
        gumLines[slot].Set(slot, points, across);
        ToothRoot* root = roots->GetRoot(slot);
        root->SetTooth(tooth);
        root->SetGumLineInfo(&gumLines[slot]);
        root->BuildFromGumLine();
        ASSERT_GT(root->GetMesh()->GetNumberOfPolys(), 0) << slot;
        roots->SetHasRoot(slot, true);
        roots->AddPart(root);
    }
    arch->AddPart(roots);

    // Pins, drawn in steel grey.
    ToothPinSet* pins = sample.file->GetPinSet();
    pins->UpdateAllPins(arch);
    for (int slot : {3, 14, 19, 30})
        for (int pin = 0; pin < 2; ++pin) pins->GetPinActor(slot, pin)->GetProperty()->SetColor(0.55, 0.6, 0.68);

    for (vtkRenderer* r : {front.Get(), side.Get()}) {
        r->AddViewProp(arch);
        r->AddViewProp(pins);
    }

    double b[6];
    arch->GetBounds(b);
    const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    const double fromFront[3] = {0, 1, 0}, fromRight[3] = {1, 0.25, 0};
    // The whole arch across, and the bones' depth below and above it.
    const double high = (b[5] - b[4]) / 2 + 8.0;
    Aim(front, fromFront, centre, 1.05 * std::max(high, (b[1] - b[0]) / 2 / (0.55 * 1200 / 520)));
    Aim(side, fromRight, centre, 1.05 * std::max(high, (b[3] - b[2]) / 2 / (0.45 * 1200 / 520)));

    // From the upper to the lower right central incisor's edge.
    DistanceMeasureTool tool;
    tool.SetCamera(front->GetActiveCamera());
    tool.AttachRenderer(front);
    tool.SetActive(true);
    float upper[3], lower[3];
    TopPoint(arch->GetTooth(8), upper);
    TopPoint(arch->GetTooth(24), lower);
    ASSERT_TRUE(tool.AddPoint(upper, arch->GetTooth(8)));
    ASSERT_TRUE(tool.AddPoint(lower, arch->GetTooth(24)));
    ASSERT_TRUE(tool.IsDistanceShown());
    EXPECT_GT(tool.GetDistance(), 0.5);
    EXPECT_LT(tool.GetDistance(), 15.0);
    // The annotation of an upper canine and a lower incisor: axis, rod, tip and torque.
    arch->AddAnnotationsToRenderer(front, 0);
    for (int slot : {6, 26}) {
        ToothActor* tooth = arch->GetTooth(slot);
        tooth->UpdateAnnotation();
        tooth->GetAnnotation()->SetCamera(front->GetActiveCamera());
        tooth->GetAnnotation()->BuildLabels();
        tooth->SetAnnotationVisible(true);
    }
    front->ResetCameraClippingRange();

    EXPECT_TRUE(testsupport::MatchesBaseline(window, "tooth-periphery"));
}
