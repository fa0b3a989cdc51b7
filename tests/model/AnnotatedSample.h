// The sample case as the annotations see it once a case is open: occlusal
// planes of both jaws, arch-form charts fitted to the teeth, and a panel that
// hands out its camera and chart library.
#pragma once

#include "ModelFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/IArchCase.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "scene/ViewCamera.h"

#include <vtkNew.h>
#include <vtkRenderer.h>

#include <cstdio>
#include <string>

namespace fixtures {

class AnnotationPanel : public IArchCase {
public:
    AnnotationPanel(DentalArchAssembly* arch, ArchFormChartLibrary* charts) : arch_(arch), charts_(charts) {}
    DentalArchAssembly* GetDentalArch() override { return arch_; }
    ViewCamera* GetViewCamera() override { return camera_; }
    ArchFormChartLibrary* GetArchFormChartLibrary() override { return charts_; }

private:
    DentalArchAssembly* arch_;
    ArchFormChartLibrary* charts_;
    vtkNew<ViewCamera> camera_;
};

struct AnnotatedSample {
    SampleArch sample{false};
    TestFolder folder;
    vtkNew<vtkRenderer> renderer;
    OcclusalPlane plane;
    ArchFormChartLibrary charts;
    AnnotationPanel panel{sample.arch, &charts};

    AnnotatedSample() {
        DentalArchAssembly* arch = sample.arch;
        arch->ResetPoseAndMoveFrames();
        arch->SetCase(&panel);
        plane.SetDentalArch(arch);
        plane.SetCaseFolder(folder.path().string());
        for (int jaw = 0; jaw < 2; ++jaw) plane.RefreshPoints(jaw, true);
        charts.SetCase(&panel);
        charts.SetOcclusalPlane(&plane);
        charts.SetSceneRenderer(renderer);
        charts.CreateCharts();
        charts.SetCamera(renderer->GetActiveCamera());  // as the panel does: letters face the view
        // Charts run from the patient's left (-X) to the right, as the
        // program's standard form does: following a plane keeps them in place.
        const int upper[7] = {14, 12, 10, 8, 7, 5, 3}, lower[7] = {19, 21, 23, 25, 26, 28, 30};
        for (int jaw = 0; jaw < 2; ++jaw) {
            const auto file = folder.path() / (jaw == 0 ? "up.txt" : "down.txt");
            TestFolder::WriteFile(file, StandardFor(jaw == 0 ? upper : lower));
            ok = ok && charts.GetChart(jaw)->LoadStandardArchForm(jaw, file.c_str(), &plane);
        }
        ok = ok && plane.HasPlane(0) && plane.HasPlane(1);
        arch->SetAnnotationPlane(&plane);
        arch->UpdateAnnotations(0);
        arch->UpdateAnnotations(1);
    }

    DentalArchAssembly* arch() const { return sample.arch; }

    // A standard arch-form text whose seven points follow the jaw's teeth.
    std::string StandardFor(const int slots[7]) const {
        std::string text = "AFC fitted to the sample\r\nx,y\r\n";
        char line[64];
        for (int i = 0; i < 7; ++i) {
            ToothActor* tooth = sample.arch->GetTooth(slots[i]);
            const float* c = tooth->GetRotateCenter();
            const Vector3d p = World(tooth, Vector3d(c[0], c[1], c[2]));
            std::snprintf(line, sizeof line, "%.3f,%.3f\r\n", p.x, p.y);
            text += line;
        }
        return text;
    }

    bool ok = true;
};

}  // namespace fixtures
