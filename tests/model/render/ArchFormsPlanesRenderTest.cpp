// The sample case with both occlusal planes drawn, both arch-form charts
// over their jaws and the crown axes of two incisors, seen from the front
// and above, as the doctor sees them while fitting an arch form.
#include "../CrownAxisFiles.h"
#include "../ModelFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/CommonMethod.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/IArchCase.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using fixtures::ArchPanel;

using fixtures::World;

// The rotation centre goes through World together with its tooth, so StandardFor writes the
// converted point and not the one stored in the tooth.
Vector3d Centre(ToothActor* tooth) {
    const float* c = tooth->GetRotateCenter();
    return World(tooth, Vector3d(c[0], c[1], c[2]));
}

// A standard arch-form text whose seven points follow the jaw's teeth.
std::string StandardFor(DentalArchAssembly* arch, const int slots[7]) {
    // A title line and a column line come before the seven rows, and each line ends in CR LF.
    std::string text = "AFC fitted to the sample\r\nx,y\r\n";
    char line[64];
    for (int i = 0; i < 7; ++i) {
        // Each of the seven slots must hold a tooth, because the pointer goes on to Centre
        // unchecked.
        const Vector3d c = Centre(arch->GetTooth(slots[i]));
        // Only x and y are kept, to three decimals: a centre at (1.23456, -7.8, 4) becomes
        // "1.235,-7.800".
        std::snprintf(line, sizeof line, "%.3f,%.3f\r\n", c.x, c.y);
        text += line;
    }
    return text;
}

// A straight axis up the middle of the crown, on its front side, pointing at 10.
vtkSmartPointer<vtkPolyData> UpTheCrown(ToothActor* tooth) {
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    auto contour = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    // Twenty-one points from the lowest to the highest z of the crown. Index 10, the one named in
    // the axis file below, lies halfway: z from 0 to 10 puts it at 5.
    for (int i = 0; i <= 20; ++i)
        points->InsertNextPoint((b[0] + b[1]) / 2, (b[2] + b[3]) / 2 + 3.5, b[4] + (b[5] - b[4]) * i / 20.0);
    // Twenty two-point segments join the 21 points; the last is {19, 20}.
    for (vtkIdType i = 0; i < 20; ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        lines->InsertNextCell(2, ids);
    }
    // The contour takes references to both objects, so they outlive the local vtkNew holders.
    contour->SetPoints(points);
    contour->SetLines(lines);
    return contour;
}

}  // namespace

TEST(ArchFormsPlanesRender, PlanesChartsAndCrownAxesOverTheSample) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.file && sample.arch);
    DentalArchAssembly* arch = sample.arch;
    TestFolder folder;

    vtkNew<vtkRenderWindow> window;
    window->SetSize(640, 480);
    // Without multisampling the edge pixels depend less on the graphics driver, which matters for
    // a comparison with a stored picture.
    window->SetMultiSamples(0);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(0.17, 0.22, 0.3);
    renderer->AddViewProp(arch);
    window->AddRenderer(renderer);

    OcclusalPlane plane;
    plane.SetDentalArch(arch);
    plane.SetSceneRenderer(renderer);
    plane.SetCamera(renderer->GetActiveCamera());
    plane.SetCaseFolder(folder.path().string());
    for (int jaw = 0; jaw < 2; ++jaw) {
        plane.BuildPlane(jaw, true);
        plane.UpdatePlaneActors(jaw, "");
    }
    plane.SetForceUpdate(true);
    plane.SetVisible(true, 0);
    plane.SetVisible(true, 1);
    plane.SetForceUpdate(false);
    ASSERT_TRUE(plane.HasPlane(0) && plane.HasPlane(1));

    // Locals are destroyed in reverse order, so the panel and the plane outlive the chart library
    // that is given their addresses.
    ArchPanel panel(arch);
    ArchFormChartLibrary charts;
    charts.SetCase(&panel);
    charts.SetOcclusalPlane(&plane);
    charts.SetSceneRenderer(renderer);
    charts.CreateCharts();
    charts.SetCamera(renderer->GetActiveCamera());
    // From the patient's left (-X) to the right, as the program's standard form runs.
    const int upperSlots[7] = {14, 12, 10, 8, 7, 5, 3}, lowerSlots[7] = {19, 21, 23, 25, 26, 28, 30};
    for (int jaw = 0; jaw < 2; ++jaw) {
        const auto file = folder.path() / (jaw == 0 ? "up.txt" : "down.txt");
        TestFolder::WriteFile(file, StandardFor(arch, jaw == 0 ? upperSlots : lowerSlots));
        ASSERT_TRUE(charts.GetChart(jaw)->LoadStandardArchForm(jaw, file.c_str(), &plane));
        charts.ShowChart(true, jaw);
    }

    vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
    axes->SetDentalArch(arch);
    axes->AddToRenderer(renderer);
    axes->SetEditMode(true);
    // The folder has to exist before the axis file is written into it. LoadFile is then given the
    // folder above it, not this one.
    std::filesystem::create_directories(folder.path() / "Working Folder");
    auto up8 = UpTheCrown(arch->GetTooth(8)), up24 = UpTheCrown(arch->GetTooth(24));
    TestFolder::WriteFile(folder.path() / "Working Folder" / ClinicalCrownMajorAxis::kFileName,
                          fixtures::AxisFile(arch, {{8, {up8, 10}}, {24, {up24, 10}}}));
    ASSERT_TRUE(axes->LoadFile(folder.path().string(), arch));
    axes->ShowJaw(true, 0);
    axes->ShowJaw(true, 1);

    double b[6];
    arch->GetBounds(b);
    const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(c);
    // The offset (0, -120, 90) looks down at about 37 degrees. Only this direction lasts, since
    // ResetCamera picks the distance anew.
    camera->SetPosition(c[0], c[1] - 120, c[2] + 90);
    camera->SetViewUp(0, 0, 1);
    // The z axis is not square to the tilted view; this turns the up vector to about (0, 0.6,
    // 0.8).
    camera->OrthogonalizeViewUp();
    renderer->ResetCamera();
    // Zoom comes after ResetCamera. In perspective it narrows the view angle, and a later reset
    // would move the camera back to fit that angle and undo the enlargement.
    camera->Zoom(1.25);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "archforms-planes"));
}
