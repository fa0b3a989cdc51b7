// The minimal tooth display panel with the sample case's teeth.
#include "app/CToothDisplayPnl.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothDataFile.h"
#include "platform/window_gl.h"
#include "scene/BackgroundRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/TestOutput.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "support/SurfaceFrame.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <vtkSmartPointer.h>

// Builds the sample case's arch, adds it to a panel inside a top-level window, then shows and
// resizes that window. The view is checked twice: by projecting the arch's bounding box to display
// coordinates, and by reading the pixels of a rendered frame. The test sets no camera itself, so
// the fit has to come from the panel.
TEST(ToothDisplayPnl, SampleTeethOnTheDarkBackgroundAllInViewAfterAResize) {
    std::string error;
    std::unique_ptr<ToothDataFile> file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
    // Stops the test with the builder's message before the null pointer is dereferenced below.
    ASSERT_TRUE(file) << error;
    vtkSmartPointer<DentalArchAssembly> arch = casetool::BuildArchModel(*file);

    platform::EnsureApplication();
    Window top;
    top.Create(nullptr, RECT{0, 0, 640, 400}, WS_OVERLAPPEDWINDOW);
    CToothDisplayPnl panel;
    ASSERT_TRUE(panel.Create(&top, RECT{0, 0, 640, 400}, WS_CHILD | WS_VISIBLE, 1));
    ASSERT_NE(panel.GetRenderWindow(), nullptr);
    const double* colour = panel.GetBackgroundRenderer()->GetBackground();
    EXPECT_NEAR(colour[0] * 255, 39, 1e-4);
    EXPECT_NEAR(colour[1] * 255, 64, 1e-4);
    EXPECT_NEAR(colour[2] * 255, 69, 1e-4);

    panel.GetSceneRenderer()->AddActor(arch);
    top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(testsupport::WaitUntilExposed(top.GetWidget()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000));
    // Shrinks the panel from 640 x 400, so the limits of 600 and 380 below hold only if the
    // projection follows the new size.
    panel.MoveWindow(0, 0, 600, 380);
    QApplication::processEvents();

    // Every corner of the teeth's box lands inside the window.
    double b[6];
    arch->GetBounds(b);
    for (int i = 0; i < 8; ++i) {
        double d[3];
        // Each bit of i picks the minimum or maximum on one axis: i = 5 takes b[1], b[2] and b[5].
        panel.GetSceneRenderer()->WorldToDisplay(b[i & 1], b[2 + ((i >> 1) & 1)], b[4 + ((i >> 2) & 1)], d);
        EXPECT_GE(d[0], 0);
        EXPECT_LE(d[0], 600);
        EXPECT_GE(d[1], 0);
        EXPECT_LE(d[1], 380);
    }

    panel.Render();
    QImage image = testsupport::SurfaceFrame(panel.GetWidget());
    image.save(QString::fromStdString(testsupport::TestOutputFile("tooth-display-panel.png").string()));
    const QRgb corner = image.pixel(2, 2);
    EXPECT_EQ(qRed(corner), 39);
    EXPECT_EQ(qGreen(corner), 64);
    EXPECT_EQ(qBlue(corner), 69);
    // The teeth cover a good part of it.
    int teeth = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) teeth += image.pixel(x, y) != corner;
    // More than a twentieth must differ from the corner pixel: over 11400 pixels in a 600 x 380
    // image.
    EXPECT_GT(teeth, image.width() * image.height() / 20);
}
