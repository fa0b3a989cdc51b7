// The program's frame on the program folder with a sample case open in its
// working panel (no parts of higher libraries), private user folders, and a
// count of the frames the panel draws.
#pragma once

#include "support/UnkeptMovesAnswer.h"
#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <memory>
#include <string>

// Where the centre of a tooth's crown lands on the panel (display pixels, y up).
inline void ToothDisplayPoint(CDisplayPanel& panel, ToothActor* tooth, int& x, int& y) {
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2}, w[3], d[3];
    world->TransformPoint(c, w);
    panel.CaseWindow().GetSceneRenderer()->WorldToDisplay(w[0], w[1], w[2], d);
    x = static_cast<int>(d[0]);
    y = static_cast<int>(d[1]);
}

class OpenPanel : public testing::Test {
protected:
    // Writes a sample case (with its arch data) and opens it.
    void Open(bool thirdMolars = false) {
        casetool::SampleOptions options;
        options.thirdMolars = thirdMolars;
        const std::string dir = user / "case";
        std::string error;
        ASSERT_TRUE(casetool::WriteSampleCase(dir, options, &error)) << error;
        ASSERT_TRUE(casetool::RebuildArchData(dir, &error)) << error;
        casePath = dir + "/toothdata.dat";

        platform::EnsureApplication();
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->CreateFrame(MALVORA_PROGRAM_FOLDER, nullptr));
        frame->MoveWindow(0, 0, 800, 640);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::WaitUntilExposed(frame->GetWidget()));
        panel = frame->GetDisplayPanel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
        panel->OpenCase(casePath);
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        arch = panel->GetCase().Arch();
        counter->SetClientData(&frames);
        counter->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
        panel->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, counter);
        QApplication::processEvents();
        frames = 0;
    }
    void TearDown() override {
        testsupport::AnswerYesToUnkeptMoves letGo;
        if (panel && panel->GetRenderWindow()) panel->GetRenderWindow()->RemoveObserver(counter);
        if (panel && panel->GetCase().Arch()) panel->CaseWindow().CloseCase();
        frame.reset();
    }
    ToothActor* Tooth(int slot) const { return arch->GetTooth(slot); }
    int Selected() const {
        return panel->CaseWindow().GetSelectedTooth() ? panel->CaseWindow().GetSelectedTooth()->GetToothNumber() : 0;
    }
    // A key as the message loop delivers it: pre-translated, then dispatched.
    void Key(UINT vk) {
        PostMessage(panel->GetSafeHwnd(), WM_KEYDOWN, vk, 0);
        QApplication::processEvents();
    }

    testsupport::IsolatedUserFolders user;
    std::string casePath;
    std::unique_ptr<CMainFrame> frame;
    CDisplayPanel* panel = nullptr;
    DentalArchAssembly* arch = nullptr;
    int frames = 0;
    vtkNew<vtkCallbackCommand> counter;
};
