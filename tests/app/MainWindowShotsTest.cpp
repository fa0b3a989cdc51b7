// The program started as its main starts it, on the sample case: what a
// clinician sees once the logo has finished.
#include "app/CMalvoraApp.h"
#include "app/PanelPartFactory.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/process.h"
#include "platform/window_gl.h"
#include "scene/BackgroundRenderer.h"
#include "scene/BitmapImageActor.h"
#include "scene/LogoActors.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/ToolbarOverlay.h"
#include "support/TempEnv.h"
#include "support/TestOutput.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QTest>

#include <vtkPolyData.h>
#include <vtkTransform.h>

namespace {

// Where the centre of a tooth's crown lands in the panel's image (top-down rows).
QPoint ToothPixel(CDisplayPanel& panel, int slot, int imageHeight) {
    ToothActor* tooth = panel.GetDentalArch()->GetTooth(slot);
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2}, w[3], d[3];
    world->TransformPoint(c, w);
    panel.GetSceneRenderer()->WorldToDisplay(w[0], w[1], w[2], d);
    return QPoint(static_cast<int>(d[0]), imageHeight - 1 - static_cast<int>(d[1]));
}

}  // namespace

TEST(MainWindowShots, TheSampleCaseOpensOnTheCaseBackgroundOnceTheLogoHasRun) {
    testsupport::IsolatedUserFolders user;
    const std::string dir = user / "sample-case";
    std::string error;
    ASSERT_TRUE(casetool::WriteSampleCase(dir, casetool::SampleOptions(), &error)) << error;
    ASSERT_TRUE(casetool::RebuildArchData(dir, &error)) << error;

    platform::EnsureApplication();
    PanelPartFactory parts;
    CMalvoraApp app(&parts);
    ASSERT_TRUE(app.InitInstance(MALVORA_PROGRAM_FOLDER,
                                 process::BuildCommandLine(process::ExecutablePath(), {dir + "/toothdata.dat"})));
    CMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->GetWidget()));
    CDisplayPanel& panel = *frame->GetDisplayPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000));
    ASSERT_NE(panel.GetDentalArch(), nullptr);

    // The logo's 35 ticks of 60 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.logoProgress >= 50.0f && panel.logoTickCount == 0; }, 10000));
    panel.Render();
    auto* widget = static_cast<QOpenGLWidget*>(panel.GetWidget());
    const QImage shot = widget->grabFramebuffer();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString(testsupport::TestOutputFile("malvora-open-sample.png").string())));

    OverlayRenderer* overlay = panel.GetOverlayRenderer();
    EXPECT_TRUE(overlay->GetToolbar()->GetButtons()[0].GetVisibility());
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(overlay->GetLogo()->GetActor(i)->GetVisibility()) << i;
    EXPECT_TRUE(panel.GetBackgroundRenderer()->GetBackgroundImage()->GetVisibility());
    EXPECT_FALSE(panel.GetBackgroundRenderer()->GetStartImage()->GetVisibility());

    // The teeth stand out from the background drawn where they are.
    const QPoint upper = ToothPixel(panel, 8, shot.height()), lower = ToothPixel(panel, 25, shot.height());
    panel.GetDentalArch()->SetVisibility(false);
    panel.Render();
    const QImage bare = widget->grabFramebuffer();
    panel.GetDentalArch()->SetVisibility(true);
    for (const QPoint& p : {upper, lower}) {
        ASSERT_TRUE(shot.rect().contains(p)) << p.x() << "," << p.y();
        const QColor drawn = shot.pixelColor(p), background = bare.pixelColor(p);
        const int difference = std::abs(drawn.red() - background.red()) + std::abs(drawn.green() - background.green()) +
                               std::abs(drawn.blue() - background.blue());
        EXPECT_GT(difference, 60) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(frame->GetDisplayPanel()->CloseCase());
}
