// The working panel in a window of its own with the sample case open, its
// arch data rebuilt so that collisions are detected.
#pragma once

#include "support/UnkeptMovesAnswer.h"
#include "app/CDisplayPanel.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "tests/support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

#include <memory>
#include <string>

namespace fixtures {

// The sample case on disk with its arch data, written once per test program.
inline const std::string& SampleCaseFolder() {
    // Removed when the program ends: every test runs in a process of its own,
    // and a folder left behind by each would fill the disk.
    static const testsupport::TempFolder folder;
    static const bool written = [] {
        std::string error;
        if (!casetool::WriteSampleCase(folder.path(), casetool::SampleOptions(), &error) ||
            !casetool::RebuildArchData(folder.path(), &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return true;
    }();
    (void)written;
    return folder.path();
}

class OpenPanel : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string sample = SampleCaseFolder();
        // The case is opened from a copy: closing it writes into its folder.
        std::filesystem::copy(sample, user / "case", std::filesystem::copy_options::recursive);
        platform::EnsureApplication();
        top.Create(nullptr, RECT{0, 0, 800, 600}, WS_OVERLAPPEDWINDOW);
        panel.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
        BeforeCreate();
        ASSERT_TRUE(panel.Create(&top, RECT{0, 0, 800, 600}, WS_CHILD | WS_VISIBLE, 1));
        top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::WaitUntilExposed(top.GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000));
        panel.OpenCase(user / "case/toothdata.dat");
        ASSERT_NE(panel.GetCase().Arch(), nullptr);
        ASSERT_TRUE(panel.GetCase().Arch()->IsDataLoaded());
        arch = panel.GetCase().Arch();
        renders->SetClientData(&renderCount);
        renders->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
        panel.GetRenderWindow()->AddObserver(vtkCommand::EndEvent, renders);
    }
    void TearDown() override {
        testsupport::AnswerYesToUnkeptMoves letGo;
        if (panel.GetRenderWindow()) panel.GetRenderWindow()->RemoveObserver(renders);
        if (panel.GetCase().Arch()) panel.CaseWindow().CloseCase();
    }
    ToothActor* Tooth(int n) const { return arch->GetTooth(n); }
    // Parts handed to the panel before its window exists.
    virtual void BeforeCreate() {}

    testsupport::IsolatedUserFolders user;
    Window top;
    CDisplayPanel panel;
    DentalArchAssembly* arch = nullptr;
    int renderCount = 0;
    vtkNew<vtkCallbackCommand> renders;
};

}  // namespace fixtures
