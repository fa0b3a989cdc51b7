// Test access to state that the program reaches only through a whole plan,
// a pointer gesture or a part factory: a running demonstration, a mode, a
// part of the open case replaced by a recording one. Nothing else writes
// these members from outside.
#pragma once

#include "app/CDisplayPanel.h"
#include "app/PlanningCase.h"

#include <memory>
#include <utility>

// Forwards to the panel's fields and getters through static functions, so a test needs only a
// panel and no instance of this struct. The functions that return references let a test overwrite
// a field in place, while those taking a const panel hand back values for checking. Writing
// through a reference changes that one field and runs no panel code, so a test that fakes a state
// must set each related field itself.
struct PanelTestAccess {
    // Assigning to the call writes the panel's own field: after DemoStep(p) = 3, DemoStepOf(p)
    // returns 3. A faked demonstration usually needs the running flag, the step and the last step
    // set together. The reference must not outlive the panel.
    static int& DemoRunning(CDisplayPanel& p) { return p.demoRunning; }
    static int& DemoStep(CDisplayPanel& p) { return p.demoStep; }
    static int& DemoLastStep(CDisplayPanel& p) { return p.demoLastStep; }
    static int& CrowdingMode(CDisplayPanel& p) { return p.crowdingModeOn; }
    static int& TrackedToothNumber(CDisplayPanel& p) { return p.trackedToothNumber; }
    static int& RightClickX(CDisplayPanel& p) { return p.rightClickX; }
    static int& RightClickY(CDisplayPanel& p) { return p.rightClickY; }
    static bool& FrameAdjustMode(CDisplayPanel& p) { return p.frameAdjustModeOn; }
    // A reference to the pointer itself, so a test can point the menu at another tooth or set it
    // to null. The assignment does not touch the tooth it pointed to before.
    static ToothActor*& MenuTooth(CDisplayPanel& p) { return p.menuTooth; }
    static bool& LowerJawBoneWanted(CDisplayPanel& p) { return p.lowerJawBoneWanted; }
    // The Of variants take a const panel and return a copy, so checks can read a field without
    // being able to change it.
    static int ActiveFrameIndex(const CDisplayPanel& p) { return p.activeFrameIndex; }
    static int RightClickXOf(const CDisplayPanel& p) { return p.rightClickX; }
    static int RightClickYOf(const CDisplayPanel& p) { return p.rightClickY; }
    static int DemoStepOf(const CDisplayPanel& p) { return p.demoStep; }
    static int DemoLastStepOf(const CDisplayPanel& p) { return p.demoLastStep; }
    // The modes and tool windows as the panel keeps them.
    static auto GetTrackedToothNumber(const CDisplayPanel& p) { return p.GetTrackedToothNumber(); }
    static auto IsTrackToothOn(const CDisplayPanel& p) { return p.IsTrackToothOn(); }
    static auto IsDemoRunning(const CDisplayPanel& p) { return p.IsDemoRunning(); }
    static auto IsFrameAdjustModeOn(const CDisplayPanel& p) { return p.IsFrameAdjustModeOn(); }
    static auto IsPlanManagementOn(const CDisplayPanel& p) { return p.IsPlanManagementOn(); }
    static auto IsMultiSelectModeOn(const CDisplayPanel& p) { return p.IsMultiSelectModeOn(); }
    static auto IsLeftButtonPanning(const CDisplayPanel& p) { return p.IsLeftButtonPanning(); }
    static auto IsMousePickingEnabled(const CDisplayPanel& p) { return p.IsMousePickingEnabled(); }
    static auto IsIntraArchCollisionShown(const CDisplayPanel& p) { return p.IsIntraArchCollisionShown(); }
    static auto IsInterArchCollisionShown(const CDisplayPanel& p) { return p.IsInterArchCollisionShown(); }
    static auto IsJawBonePanelShown(const CDisplayPanel& p) { return p.IsJawBonePanelShown(); }
    static auto GetMenuTooth(const CDisplayPanel& p) { return p.GetMenuTooth(); }
    static auto GetLogoTickCount(const CDisplayPanel& p) { return p.GetLogoTickCount(); }
    static auto GetLogoProgress(const CDisplayPanel& p) { return p.GetLogoProgress(); }
    static auto GetAttachmentSelectDialog(const CDisplayPanel& p) { return p.GetAttachmentSelectDialog(); }
    static auto GetToothDataSettingDialog(const CDisplayPanel& p) { return p.GetToothDataSettingDialog(); }
    static auto GetCrowdingDialog(const CDisplayPanel& p) { return p.GetCrowdingDialog(); }
    static auto GetSingleToothDialog(const CDisplayPanel& p) { return p.GetSingleToothDialog(); }
    static auto GetJawMoveDialog(const CDisplayPanel& p) { return p.GetJawMoveDialog(); }
    static auto GetCollisionTable(const CDisplayPanel& p) { return p.GetCollisionTable(); }
    static auto GetMovementTable(const CDisplayPanel& p) { return p.GetMovementTable(); }
    static auto GetHeightVerifyDialog(const CDisplayPanel& p) { return p.GetHeightVerifyDialog(); }
    // The only getter in this group that takes a key: the command id selects which window is asked
    // for.
    static auto GetMaintenanceWindow(const CDisplayPanel& p, UINT command) { return p.GetMaintenanceWindow(command); }
    static auto GetDebugGeometry(const CDisplayPanel& p) { return p.GetDebugGeometry(); }
    static auto GetAxesGlyph(const CDisplayPanel& p) { return p.GetAxesGlyph(); }
    static auto GetJawBoneLibrary(const CDisplayPanel& p) { return p.GetJawBoneLibrary(); }
    // Takes the jaw as an argument, whereas LowerJawBoneWanted above exposes one field for
    // writing.
    static bool IsJawBoneWanted(const CDisplayPanel& p, int jaw) { return p.IsJawBoneWanted(jaw); }
    // The bar button the bookmark menu acts on, as a right press would set it.
    static void SetMenuButton(CDisplayPanel& p, ImageButton* button) { p.SetMenuButton(button); }
    // What the program keeps but never calls.
    static auto GetTranslationStep2(const CDisplayPanel& p) { return p.GetTranslationStep2(); }
    static auto GetZero(const CDisplayPanel& p) { return p.GetZero(); }
    static auto GetSpareObject(const CDisplayPanel& p) { return p.GetSpareObject(); }
    static auto GetUndefinedValue(const CDisplayPanel& p) { return p.GetUndefinedValue(); }
    static void ShowStandardArchWindow(CDisplayPanel& p) { p.ShowStandardArchWindow(); }
};

// Swaps parts of a planning case for ones a test supplies, by assigning the member directly. No
// other code of the case is called, so anything derived from the old part stays as it was.
struct CaseTestAccess {
    // Takes a raw pointer, unlike the setters below, so the signature hands over no ownership.
    // Check how PlanningCase holds its arch before choosing who deletes it.
    static void SetArch(PlanningCase& c, DentalArchAssembly* arch) { c.dentalArch = arch; }
    // The case takes over the new part, so a test that wants to read a recording part afterwards
    // must keep a raw pointer to it before moving it in. That pointer is good only while the case
    // keeps the part. Passing null leaves the case without one. The setters below work the same
    // way.
    static void SetAttachments(PlanningCase& c, std::unique_ptr<IToothButtonCollection> items) {
        c.attachments = std::move(items);
    }
    static void SetBrackets(PlanningCase& c, std::unique_ptr<IToothButtonCollection> items) {
        c.brackets = std::move(items);
    }
    static void SetGum(PlanningCase& c, std::unique_ptr<IGingivaSurface> gum) { c.gumSurface = std::move(gum); }
    static void SetBiteCheck(PlanningCase& c, std::unique_ptr<IBiteCheck> check) { c.biteCheck = std::move(check); }
};
