// The program started as its main starts it, on the sample case: what a
// clinician sees once the logo has finished, picking a tooth with a double
// click, and the contacts after moves, each shot against its baseline.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"
#include "scene/ToolButtonIds.h"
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
#include "support/ImageBaseline.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <vtkPolyData.h>
#include <vtkTransform.h>
#include "app/CDisplayPanel.h"
#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "platform/window.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/ImageButton.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/ViewCamera.h"
#include "model/ToothAnnotation.h"
#include "model/ArchFormChartLibrary.h"
#include "scene/ArchSelectorOverlay.h"
#include "support/SurfaceFrame.h"
#include <vtkProp3DCollection.h>
#include <cmath>
#include <cmath>

namespace {

// Where the centre of a tooth's crown lands in the panel's image (top-down rows).
QPoint ToothPixel(CDisplayPanel& panel, int slot, int imageHeight) {
    int x = 0, y = 0;
    ToothDisplayPoint(panel, panel.GetCase().Arch()->GetTooth(slot), x, y);
    return QPoint(x, imageHeight - 1 - y);
}

}  // namespace

TEST_F(MainWindowShots, TheSampleCaseOpensOnTheCaseBackgroundOnceTheLogoHasRun) {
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
    ASSERT_TRUE(testsupport::WaitUntilExposed(frame->GetWidget()));
    CDisplayPanel& panel = *frame->GetDisplayPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000));
    ASSERT_NE(panel.GetCase().Arch(), nullptr);

    // The logo's 35 ticks of 60 ms (late on a busy machine).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return PanelTestAccess::GetLogoProgress(panel) >= 50.0f && PanelTestAccess::GetLogoTickCount(panel) == 0;
        },
        60000));
    panel.Render();
    const QImage shot = testsupport::SurfaceFrame(panel.GetWidget());
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(testsupport::MatchesBaseline(panel.GetRenderWindow(), "malvora-open-sample"));

    OverlayRenderer* overlay = panel.GetOverlayRenderer();
    EXPECT_TRUE(overlay->GetToolbar()->GetButtons()[0].GetVisibility());
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(overlay->GetLogo()->GetActor(i)->GetVisibility()) << i;
    EXPECT_TRUE(panel.GetBackgroundRenderer()->GetBackgroundImage()->GetVisibility());
    EXPECT_FALSE(panel.GetBackgroundRenderer()->GetStartImage()->GetVisibility());

    // The teeth stand out from the background drawn where they are.
    const QPoint upper = ToothPixel(panel, 8, shot.height()), lower = ToothPixel(panel, 25, shot.height());
    // Facing the patient: the patient's right, 8 and 25, on the viewer's left.
    EXPECT_LT(upper.x(), ToothPixel(panel, 9, shot.height()).x());
    EXPECT_LT(lower.x(), ToothPixel(panel, 24, shot.height()).x());
    panel.GetCase().Arch()->SetVisibility(false);
    panel.Render();
    const QImage bare = testsupport::SurfaceFrame(panel.GetWidget());
    panel.GetCase().Arch()->SetVisibility(true);
    for (const QPoint& p : {upper, lower}) {
        ASSERT_TRUE(shot.rect().contains(p)) << p.x() << "," << p.y();
        const QColor drawn = shot.pixelColor(p), background = bare.pixelColor(p);
        const int difference = std::abs(drawn.red() - background.red()) + std::abs(drawn.green() - background.green()) +
                               std::abs(drawn.blue() - background.blue());
        EXPECT_GT(difference, 60) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(frame->GetDisplayPanel()->CaseWindow().CloseCase());
}

TEST_F(MainWindowShots, DoubleClickSelectsAndDeselectsTooth8) {
    StartProgram();
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(8);
    ASSERT_NE(tooth, nullptr);
    int x, y;
    DisplayPointOf(tooth, x, y);
    ASSERT_EQ(panel->CaseWindow().GetSceneRenderer()->PickInAssembly(x, y, panel->CaseWindow().GetTeethAssembly()),
              tooth);

    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
    EXPECT_TRUE(PanelTestAccess::GetAxesGlyph(*panel)->GetVisibility());
    EXPECT_TRUE(panel->GetSelectedToothRenderer()->IsVisible());
    EXPECT_TRUE(panel->GetOverlayRenderer()->GetRotateHandles()->IsVisible());
    ExpectShot("malvora-select-8");

    DoubleClickAt(x, y);
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
    EXPECT_FALSE(PanelTestAccess::GetAxesGlyph(*panel)->GetVisibility());
    EXPECT_FALSE(panel->GetSelectedToothRenderer()->IsVisible());

    // Empty space: the top left corner of the view holds no tooth.
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
    DoubleClickAt(5, panel->GetWidget()->height() / 2);
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
}

TEST_F(MainWindowShots, ContactsOfTooth5WithTooth6AfterMovesTowardsIt) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ImageButton button;
    button.SetId(toolbutton::kIntraArchCollisions);
    panel->OnToolButton(&button);
    ASSERT_EQ(PanelTestAccess::IsIntraArchCollisionShown(*panel), 1);

    ToothActor* five = arch->GetTooth(5);
    ToothActor* six = arch->GetTooth(6);
    int x, y;
    DisplayPointOf(five, x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), five);

    // Step towards tooth 6 along whichever move axis points at it.
    const double* a = five->GetCenter();
    const double* b = six->GetCenter();
    Vector3d toward(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    Vector3d axis = five->GetJawAssembly()->TransformVector(five->GetFrame(2)->GetXAxis());
    const bool plus = axis.x * toward.x + axis.y * toward.y + axis.z * toward.z > 0;
    for (int i = 0; i < 5; ++i) plus ? panel->TranslatePlusX(0) : panel->TranslateMinusX(0);

    float depth = -1000;
    for (const CollPairType& r : arch->GetCollisionEngine()->getPairs())
        if (r.matches(5, 6)) depth = r.depth;
    EXPECT_GT(depth, 0.0f);
    EXPECT_GT(arch->GetCollisionLabels()->GetParts()->GetNumberOfItems(), 0);

    // Seen from the side of tooth 5, where its contact with 6 is.
    testsupport::LookFromTheSideOf(panel, five);
    ExpectShot("malvora-contacts-after-move");
}

TEST_F(MainWindowShots, WithOneJawShownTheOcclusalViewLooksAtItsBitingSurfaces) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    const struct {
        int jaw, onlyButton;
        const char* picture;
    } views[] = {{0, toolbutton::kUpperJawOnly, "malvora-occlusal-upper"},
                 {1, toolbutton::kLowerJawOnly, "malvora-occlusal-lower"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.picture);
        ImageButton button;
        button.SetId(v.onlyButton);
        panel->OnToolButton(&button);
        button.SetId(toolbutton::kOcclusalView);
        panel->OnToolButton(&button);
        panel->CaseWindow().GetSceneRenderer()->ResetCameraClippingRange();
        ExpectShot(v.picture);
        EXPECT_EQ(arch->IsUpperJawHidden(), v.jaw != 0);
        EXPECT_EQ(arch->IsLowerJawHidden(), v.jaw == 0);

        // Every crown of the jaw turns its tip to the camera, and the whole
        // arch is in the picture.
        double look[3];
        panel->GetCamera()->GetDirectionOfProjection(look);
        const Vector3d towardsCamera(-look[0], -look[1], -look[2]);
        int teeth = 0;
        for (int slot = v.jaw == 0 ? 1 : 17; slot <= (v.jaw == 0 ? 16 : 32); ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth) continue;
            ++teeth;
            double tip[3];
            tooth->GetWorldTransformRef(false)->TransformVector(&tooth->GetFrame(1)->ZVector.x, tip);
            EXPECT_GT(towardsCamera.Dot(Vector3d(tip[0], tip[1], tip[2])), 0.9) << slot;
            int x, y;
            ToothDisplayPoint(*panel, tooth, x, y);
            EXPECT_TRUE(QRect(0, 0, Widget()->width(), Widget()->height()).contains(x, y)) << slot;
        }
        EXPECT_EQ(teeth, 14);
    }
}

TEST_F(MainWindowShots, TheAnnotationOfTooth8FromTheFront) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ToothActor* tooth = arch->GetTooth(8);
    // The upper jaw alone, so that the measuring rod below the crown shows.
    ImageButton button;
    button.SetId(toolbutton::kUpperJawOnly);
    panel->OnToolButton(&button);
    button.SetId(toolbutton::kFrontView);
    panel->OnToolButton(&button);
    // Nothing in the window shows the arch selector yet; with it shown, the
    // selected tooth shows its annotation.
    panel->GetOverlayRenderer()->GetArchSelector()->SetVisible(true);
    int x, y;
    DisplayPointOf(tooth, x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
    ASSERT_TRUE(tooth->IsAnnotationShown());
    // Tipped mesially (its X points distally) in six steps of one degree:
    // the tilted axis leaves the measuring rod, which stands on the plane.
    ToothAnnotation* annotation = tooth->GetAnnotation();
    for (int i = 0; i < 6; ++i) panel->RotateMinusY(0);
    // Measured along the arch form, which runs mesially here: a mesial
    // crown tip reads positive, and no torque.
    EXPECT_NEAR(annotation->GetTip(), 6.0, 0.3);
    EXPECT_NEAR(annotation->GetTorque(), 0.0, 0.3);
    // The move made the upper arch form follow the plane: it stays over
    // the teeth, its middle by the central incisors.
    ArchFormChartLibrary* charts = panel->CaseWindow().GetArchFormChartLibrary();
    ASSERT_NE(charts, nullptr);
    const Vector3d middle = ArchFormChartLibrary::Sample(charts->GetChart(0), ArchFormChartLibrary::kSamples / 2);
    const double* c8 = tooth->GetCenter();
    const double* c9 = arch->GetTooth(9)->GetCenter();
    EXPECT_NEAR(middle.x, (c8[0] + c9[0]) / 2, 3.0);
    EXPECT_NEAR(middle.y, (c8[1] + c9[1]) / 2, 3.0);
    panel->CaseWindow().GetSceneRenderer()->ResetCameraClippingRange();
    ExpectShot("malvora-annotation-8");

    // The rod comes up from below the crown to the green ball under the
    // plane: the ball is drawn below the crown's centre, within the picture.
    DisplayPointOf(tooth, x, y);
    const double* ball = annotation->GetPlaneMarker()->GetCenter();
    double d[3];
    panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(ball[0], ball[1], ball[2], d);
    EXPECT_LT(d[1], y);
    EXPECT_GT(d[1], 0.0);
    EXPECT_NEAR(d[0], x, 40.0);
}
