// Test access to state that the program reaches only through a whole plan,
// a pointer gesture or a part factory: a running demonstration, a mode, a
// part of the open case replaced by a recording one. Nothing else writes
// these members from outside.
#pragma once

#include "app/CDisplayPanel.h"
#include "app/PlanningCase.h"

#include <memory>
#include <utility>

struct PanelTestAccess {
    static int& DemoRunning(CDisplayPanel& p) { return p.demoRunning; }
    static int& DemoStep(CDisplayPanel& p) { return p.demoStep; }
    static int& DemoLastStep(CDisplayPanel& p) { return p.demoLastStep; }
    static int& CrowdingMode(CDisplayPanel& p) { return p.crowdingModeOn; }
    static int& TrackedToothNumber(CDisplayPanel& p) { return p.trackedToothNumber; }
    static int& RightClickX(CDisplayPanel& p) { return p.rightClickX; }
    static int& RightClickY(CDisplayPanel& p) { return p.rightClickY; }
    static bool& FrameAdjustMode(CDisplayPanel& p) { return p.frameAdjustModeOn; }
    static ToothActor*& MenuTooth(CDisplayPanel& p) { return p.menuTooth; }
    static bool& LowerJawBoneWanted(CDisplayPanel& p) { return p.lowerJawBoneWanted; }
    static int ActiveFrameIndex(const CDisplayPanel& p) { return p.activeFrameIndex; }
    static int RightClickXOf(const CDisplayPanel& p) { return p.rightClickX; }
    static int RightClickYOf(const CDisplayPanel& p) { return p.rightClickY; }
    static int DemoStepOf(const CDisplayPanel& p) { return p.demoStep; }
    static int DemoLastStepOf(const CDisplayPanel& p) { return p.demoLastStep; }
};

struct CaseTestAccess {
    static void SetArch(PlanningCase& c, DentalArchAssembly* arch) { c.dentalArch = arch; }
    static void SetAttachments(PlanningCase& c, std::unique_ptr<IToothButtonCollection> items) {
        c.attachments = std::move(items);
    }
    static void SetGum(PlanningCase& c, std::unique_ptr<IGingivaSurface> gum) { c.gumSurface = std::move(gum); }
    static void SetBiteCheck(PlanningCase& c, std::unique_ptr<IBiteCheck> check) { c.biteCheck = std::move(check); }
};
