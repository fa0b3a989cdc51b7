// The program's frame with its working panel on the program folder, private
// user folders (registry, runtime) and sample cases written by code.
#pragma once

#include "support/UnkeptMovesAnswer.h"
#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "support/PanelFakes.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

class PanelCase : public testing::Test {
protected:
    // A sample case in its own folder below the test's folder; its tooth data path.
    std::string WriteSample(const std::string& name, int versionMajor = 4, int versionMinor = 0,
                            bool archData = false) {
        const std::string dir = user / name;
        casetool::SampleOptions options;
        options.versionMajor = versionMajor;
        options.versionMinor = versionMinor;
        std::string error;
        EXPECT_TRUE(casetool::WriteSampleCase(dir, options, &error)) << error;
        if (archData) {
            EXPECT_TRUE(casetool::RebuildArchData(dir, &error)) << error;
        }
        return dir + "/toothdata.dat";
    }
    std::string WorkingFile(const std::string& casePath, const std::string& name) const {
        return std::filesystem::path(casePath).parent_path() / "Working Folder" / name;
    }

    // The frame, its view and panel; with fakes every part records into log.
    void Start(bool withFakes) {
        platform::EnsureApplication();
        if (withFakes) fakes::RegisterAll(parts, &log);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->CreateFrame(MALVORA_PROGRAM_FOLDER, &parts));
        frame->MoveWindow(0, 0, 800, 640);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::WaitUntilExposed(frame->GetWidget()));
        panel = frame->GetDisplayPanel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
        log.clear();
    }
    void TearDown() override {
        testsupport::AnswerYesToUnkeptMoves letGo;
        if (panel && panel->GetCase().Arch()) panel->CaseWindow().CloseCase();
        frame.reset();
    }

    testsupport::IsolatedUserFolders user;
    fakes::Log log;
    PanelPartFactory parts;
    std::unique_ptr<CMainFrame> frame;
    CDisplayPanel* panel = nullptr;
};
