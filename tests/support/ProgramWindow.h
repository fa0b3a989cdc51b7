// Steps shared by the tests that drive the program's own window: waiting
// until the opened case is on screen, and turning the view to a tooth's side.
#pragma once

#include "support/CaseTestAccess.h"
#include "app/CDisplayPanel.h"
#include "model/ToothActor.h"
#include "platform/window_gl.h"
#include "scene/SceneRenderer.h"
#include "scene/ViewCamera.h"
#include "support/WindowExposed.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace testsupport {

// The window is shown with its surface, the case is open and the logo has
// run its 35 ticks (late on a busy machine, where many tests draw at once).
inline void WaitUntilCaseShown(CDisplayPanel* panel) {
    ASSERT_TRUE(testsupport::WaitUntilExposed(panel->GetWidget()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return PanelTestAccess::GetLogoProgress(*panel) >= 50.0f && PanelTestAccess::GetLogoTickCount(*panel) == 0;
        },
        60000));
    QTest::qWait(200);
}

// Turns the camera from the front view to the side of the arch where the
// tooth is, a little from above, so that its contacts with its neighbours show.
inline void LookFromTheSideOf(CDisplayPanel* panel, ToothActor* tooth) {
    ViewCamera* camera = panel->GetCamera();
    auto distance = [&] {
        double p[3];
        camera->GetPosition(p);
        const double* c = tooth->GetCenter();
        return std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]);
    };
    const double front = distance();
    camera->Azimuth(50);
    if (distance() > front) camera->Azimuth(-100);
    camera->Elevation(15);
    camera->OrthogonalizeViewUp();
    panel->OnCameraChanged(camera);
    panel->CaseWindow().GetSceneRenderer()->ResetCameraClippingRange();
}

}  // namespace testsupport
