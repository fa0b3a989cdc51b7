// The program as it starts on the sample case: picking a tooth with a double
// click and the contacts after moves, drawn into test-output.
#include "app/CMalvoraApp.h"
#include "app/CDisplayPanel.h"
#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/process.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/ImageButton.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SceneRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/ViewCamera.h"
#include "tests/app/PanelFixture.h"
#include "tests/support/TestOutput.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QTest>

#include <vtkProp3DCollection.h>

#include <cmath>

namespace {

class MainWindowShots : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(fixtures::SampleCaseFolder(), user / "case", std::filesystem::copy_options::recursive);
        platform::EnsureApplication();
        const std::string commandLine = CMalvoraApp::AbsoluteCommandLine(
            process::ExecutablePath(), {user / "case/toothdata.dat"}, "");
        app = std::make_unique<CMalvoraApp>();
        ASSERT_TRUE(app->InitInstance(MALVORA_PROGRAM_FOLDER, commandLine));
        panel = app->GetMainWnd()->GetDisplayPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
        ASSERT_NE(panel->dentalArch, nullptr);
        QTest::qWait(200);
        panel->Render();
    }
    void TearDown() override {
        if (app) app->CloseMainWindow();
        app.reset();
    }
    // A double click at a display point (origin bottom left, as VTK counts).
    void DoubleClickAt(int x, int y) {
        QWidget* widget = panel->GetWidget();
        const QPoint p(x, widget->height() - 1 - y);
        // The press and release before it, as a mouse makes them.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    // Where the centre of a tooth's crown is drawn.
    void DisplayPointOf(ToothActor* tooth, int& x, int& y) {
        const double* c = tooth->GetCenter();
        double d[3];
        panel->GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
        x = int(d[0] + 0.5);
        y = int(d[1] + 0.5);
    }
    void Save(const std::string& name) {
        panel->Render();
        QImage image = static_cast<QOpenGLWidget*>(panel->GetWidget())->grabFramebuffer();
        EXPECT_TRUE(image.save(QString::fromStdString(testsupport::TestOutputFile(name).string())));
    }

    testsupport::IsolatedUserFolders user;
    std::unique_ptr<CMalvoraApp> app;
    CDisplayPanel* panel = nullptr;
};

TEST_F(MainWindowShots, DoubleClickSelectsAndDeselectsTooth8) {
    ToothActor* tooth = panel->dentalArch->GetTooth(8);
    ASSERT_NE(tooth, nullptr);
    int x, y;
    DisplayPointOf(tooth, x, y);
    ASSERT_EQ(panel->GetSceneRenderer()->PickInAssembly(x, y, panel->teethAssembly), tooth);

    DoubleClickAt(x, y);
    ASSERT_EQ(panel->GetSelectedTooth(), tooth);
    EXPECT_TRUE(panel->axesGlyph->GetVisibility());
    EXPECT_TRUE(panel->GetSelectedToothRenderer()->IsVisible());
    EXPECT_TRUE(panel->GetOverlayRenderer()->GetRotateHandles()->IsVisible());
    Save("malvora-select-8.png");

    DoubleClickAt(x, y);
    EXPECT_EQ(panel->GetSelectedTooth(), nullptr);
    EXPECT_FALSE(panel->axesGlyph->GetVisibility());
    EXPECT_FALSE(panel->GetSelectedToothRenderer()->IsVisible());

    // Empty space: the top left corner of the view holds no tooth.
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->GetSelectedTooth(), tooth);
    DoubleClickAt(5, panel->GetWidget()->height() / 2);
    EXPECT_EQ(panel->GetSelectedTooth(), tooth);
}

TEST_F(MainWindowShots, ContactsOfTooth5WithTooth6AfterMovesTowardsIt) {
    DentalArchAssembly* arch = panel->dentalArch;
    ImageButton button;
    button.SetId(13);
    panel->OnToolButton(&button);
    ASSERT_EQ(panel->intraArchCollisionShown, 1);

    ToothActor* five = arch->GetTooth(5);
    ToothActor* six = arch->GetTooth(6);
    int x, y;
    DisplayPointOf(five, x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->GetSelectedTooth(), five);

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
    ViewCamera* camera = panel->GetCamera();
    auto distanceToFive = [&] {
        double p[3];
        camera->GetPosition(p);
        const double* c = five->GetCenter();
        return std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]);
    };
    const double front = distanceToFive();
    camera->Azimuth(50);
    if (distanceToFive() > front) camera->Azimuth(-100);
    camera->Elevation(15);
    camera->OrthogonalizeViewUp();
    panel->OnCameraChanged(camera);
    panel->GetSceneRenderer()->ResetCameraClippingRange();
    Save("malvora-contacts-after-move.png");
}

}  // namespace
