// Views, zoom, jaw display, the arrow-key walk over the teeth, the keys of the
// screenshot tool, the context menus and the tool modes on an open sample case.
#include "OpenPanelFixture.h"
#include "scene/ToolButtonIds.h"
#include "support/CaseTestAccess.h"
#include "support/CollectionStub.h"

#include "support/PeripheryFixtures.h"

#include "app/CMenuList.h"
#include "app/ScreenShot.h"
#include "app/IPanelCaseParts.h"
#include "app/PlanningCase.h"
#include "app/ToolButtonTable.h"
#include "collision/CollMouthType.h"
#include "controls/SliderCtrlEx.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ArchFormChartLibrary.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "model/OcclusalPlane.h"
#include "model/ToothPointMarkers.h"
#include "platform/fs.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/ImageButton.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"
#include "support/TestOutput.h"

#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <QImage>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// The id alone selects the action. The toolbar's own button is not involved, so tests that care
// about its pressed state set that separately.
void Press(CDisplayPanel& panel, int id) {
    ImageButton button;
    button.SetId(id);
    panel.OnToolButton(&button);
}

// Directions are compared component by component with a tolerance of 0.00001, since they come out
// of float arithmetic and normalising and need not match bit for bit.
bool Same(const Vector3f& a, const Vector3f& b) {
    return std::abs(a.x - b.x) < 1e-5 && std::abs(a.y - b.y) < 1e-5 && std::abs(a.z - b.z) < 1e-5;
}

// The deepest contact of a tooth with the teeth of its own jaw.
float DeepestContact(DentalArchAssembly& arch, int tooth) {
    // A tooth that touches nothing in its jaw returns this starting value, so the result can be
    // compared without a special case for "no contact".
    float deepest = CollPairType::kNoContactDepth;
    // Numbers below 17 are the upper jaw, and two teeth share a jaw when both or neither are below
    // it. For tooth 5 the pair 5 and 6 counts, while 5 and 28 is a contact between the jaws and is
    // passed over.
    for (const CollPairType& pair : arch.GetCollisionEngine()->getPairs())
        if ((pair.toothA == tooth || pair.toothB == tooth) && (pair.toothA < 17) == (pair.toothB < 17))
            deepest = std::max(deepest, pair.depth);
    return deepest;
}


}  // namespace

// ---- zoom and views ----------------------------------------------------------------

TEST_F(OpenPanel, ZoomStepsStopAtTheirLimitsWithoutDrawingAndResetTakesThemBack) {
    Open();
    ViewCamera* camera = panel->GetCamera();
    const double scale = camera->GetParallelScale();
    for (int i = 0; i < 8; ++i) Press(*panel, toolbutton::kZoomIn);
    EXPECT_EQ(panel->GetZoomLevel(), 8);
    // Each step divides the camera's parallel scale by 1.25, so eight steps make the view about
    // 5.96 times as large. A smaller parallel scale means a closer view.
    EXPECT_NEAR(camera->GetParallelScale(), scale / std::pow(1.25, 8), scale * 1e-9);
    EXPECT_EQ(frames, 8);

    frames = 0;
    const double atEight = camera->GetParallelScale();
    Press(*panel, toolbutton::kZoomIn);
    // The high word of the wheel message holds the turn, 120 being one notch. The wheel must
    // respect the same limit as the button.
    SendMessage(panel->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(300, 300));
    EXPECT_EQ(panel->GetZoomLevel(), 8);
    EXPECT_EQ(camera->GetParallelScale(), atEight);
    EXPECT_EQ(frames, 0) << "a refused zoom draws nothing";

    panel->ResetZoom();
    EXPECT_EQ(panel->GetZoomLevel(), 0);
    EXPECT_NEAR(camera->GetParallelScale(), scale, scale * 1e-9);
    // Six presses for five permitted steps: the sixth is refused and the level stays at -5.
    for (int i = 0; i < 6; ++i) Press(*panel, toolbutton::kZoomOut);
    EXPECT_EQ(panel->GetZoomLevel(), -5);
    // A turn towards the user is negative. The cast keeps its 16 bits, which the receiver reads
    // back as a signed value.
    SendMessage(panel->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(300, 300));
    EXPECT_EQ(panel->GetZoomLevel(), -5);

    panel->ResetZoom();
    // The reset is checked from the zoomed-in side as well, after the one from -5 above. In both
    // cases the level and the scale return to where they began.
    for (int i = 0; i < 3; ++i) panel->OnZoomIn();
    panel->ResetZoom();
    EXPECT_EQ(panel->GetZoomLevel(), 0);
    EXPECT_NEAR(camera->GetParallelScale(), scale, scale * 1e-9);

    // A wheel turn away from the user zooms in and draws.
    frames = 0;
    SendMessage(panel->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(300, 300));
    EXPECT_EQ(panel->GetZoomLevel(), 1);
    EXPECT_GE(frames, 1);

    // Closing the case undoes the zoom.
    panel->CaseWindow().CloseCase();
    EXPECT_EQ(panel->GetZoomLevel(), 0);
    EXPECT_NEAR(camera->GetParallelScale(), scale, scale * 1e-9);
}

TEST_F(OpenPanel, ViewButtonsTurnTheCameraToTheStandardDirections) {
    Open();
    ViewCamera* camera = panel->GetCamera();
    const struct {
        int id;
        const Vector3f& direction;
    } views[] = {{toolbutton::kBackView, camera->GetBackDirection()},
                 {toolbutton::kSideView1, camera->GetSideDirection1()},
                 {toolbutton::kSideView2, camera->GetSideDirection2()},
                 {toolbutton::kFrontView, camera->GetFrontDirection()}};
    for (const auto& view : views) {
        // Each entry pairs a button with the direction the camera itself holds for that view, so
        // the test checks the link between button and direction and needs no fixed numbers.
        Press(*panel, view.id);
        EXPECT_TRUE(Same(camera->GetViewDirectionVector(), view.direction)) << view.id;
    }

    // Both jaws shown: the occlusal view does nothing.
    const Vector3f before = camera->GetViewDirectionVector();
    Press(*panel, toolbutton::kOcclusalView);
    EXPECT_TRUE(Same(camera->GetViewDirectionVector(), before));

    // The lower jaw alone is seen from above its own plane.
    Press(*panel, toolbutton::kLowerJawOnly);
    // The occlusal view depends on a single jaw being shown, so this must hold before the next
    // press means anything.
    ASSERT_TRUE(arch->IsUpperJawHidden());
    Press(*panel, toolbutton::kOcclusalView);
    Vector3d z;
    // The expected direction is the Z axis of the lower jaw's occlusal frame, jaw 1, brought to
    // unit length. The press also makes it the camera's front direction, so the standard views are
    // turned along with the jaw's plane.
    panel->GetCase().GetOcclusalPlane()->GetFrameZAxis(z, 1);
    Vector3f front(float(z.x), float(z.y), float(z.z));
    front.Normalize();
    EXPECT_TRUE(Same(camera->GetFrontDirection(), front));
    // The camera ends on the direction it calls upper occlusal although the lower jaw is shown,
    // because the lower teeth are looked at from above.
    EXPECT_TRUE(Same(camera->GetViewDirectionVector(), camera->GetUpperOcclusalDirection()));
}

// ---- jaws --------------------------------------------------------------------------

TEST_F(OpenPanel, HidingAJawDeselectsTheSelectedToothOfEitherJaw) {
    Open();
    // Tooth 20 is in the jaw being hidden and tooth 5 in the one that stays. The selection must go
    // in both cases, so hiding a jaw does not ask where the selected tooth belongs.
    for (int tooth : {20, 5}) {
        SCOPED_TRACE(tooth);
        // The previous pass left the lower jaw hidden. Both are shown again so that ShowJaw has
        // something to hide.
        Press(*panel, toolbutton::kBothJaws);
        panel->CaseWindow().SelectTooth(Tooth(tooth));
        ASSERT_TRUE(PanelTestAccess::GetAxesGlyph(*panel)->GetVisibility());
        panel->CaseWindow().ShowJaw(1, false);
        EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
        EXPECT_FALSE(PanelTestAccess::GetAxesGlyph(*panel)->GetVisibility())
            << "nothing of the selection stays on screen";
        EXPECT_EQ(arch->GetLabelTooth(), nullptr);
        EXPECT_TRUE(arch->IsLowerJawHidden());
        EXPECT_FALSE(Tooth(20)->GetVisibility());
        EXPECT_TRUE(Tooth(5)->GetVisibility());
    }
}

TEST_F(OpenPanel, JawButtonsShowOneOrBothJawsAndDoNothingDuringADemonstration) {
    Open();
    Press(*panel, toolbutton::kUpperJawOnly);
    EXPECT_FALSE(arch->IsUpperJawHidden());
    EXPECT_TRUE(arch->IsLowerJawHidden());
    Press(*panel, toolbutton::kLowerJawOnly);
    EXPECT_TRUE(arch->IsUpperJawHidden());
    EXPECT_FALSE(arch->IsLowerJawHidden());
    Press(*panel, toolbutton::kBothJaws);
    EXPECT_FALSE(arch->IsUpperJawHidden());
    EXPECT_FALSE(arch->IsLowerJawHidden());

    panel->CaseWindow().SelectTooth(Tooth(20));
    // The flag is set by hand, which gives the state of a running demonstration without a timeline
    // or any waiting. The buttons and the direct ShowJaw call must both leave the jaws and the
    // selection alone.
    PanelTestAccess::DemoRunning(*panel) = 1;
    for (int id : {toolbutton::kUpperJawOnly, toolbutton::kLowerJawOnly}) Press(*panel, id);
    panel->CaseWindow().ShowJaw(1, false);
    EXPECT_FALSE(arch->IsUpperJawHidden());
    EXPECT_FALSE(arch->IsLowerJawHidden());
    EXPECT_EQ(Selected(), 20);
    PanelTestAccess::DemoRunning(*panel) = 0;
}

// ---- navigation --------------------------------------------------------------------

namespace {

// One key press with its starting tooth and the tooth expected afterwards. As an expected result,
// 0 means that no tooth is selected.
struct Step {
    int from;  // 0: none selected
    UINT key;
    int to;
};

}  // namespace

class ToothWalk : public OpenPanel {
protected:
    // Every step sets its own starting selection, so a wrong result does not carry over into the
    // next one. The trace names the start and the key of the step that failed.
    void Walk(std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << step.from << " key " << step.key);
            if (step.from)
                panel->CaseWindow().SelectTooth(Tooth(step.from));
            else
                panel->CaseWindow().DeselectTooth(panel->CaseWindow().GetSelectedTooth());
            Key(step.key);
            EXPECT_EQ(Selected(), step.to);
        }
    }
};

TEST_F(ToothWalk, ArrowKeysWalkThePresentTeethOfTheSample) {
    Open();  // teeth 2-15 and 18-31
    // Left and Right follow the teeth as seen on screen, so the lower numbers fall towards the
    // right: 31 goes to 30. Up and Down change to the opposite tooth, whose number is 33 minus the
    // current one, as 3 to 30 and 20 to 13. From tooth 15, Right passes on to 18 in the lower jaw,
    // while Left at tooth 2 stays put.
    Walk({{0, VK_LEFT, 31},
          {0, VK_RIGHT, 2},
          {2, VK_LEFT, 2},
          {15, VK_RIGHT, 18},
          {31, VK_RIGHT, 30},
          {18, VK_LEFT, 19},
          {3, VK_DOWN, 30},
          {20, VK_UP, 13},
          {5, VK_UP, 5},
          {20, VK_DOWN, 20},
          {9, VK_LEFT, 8},
          {9, VK_RIGHT, 10}});

    // With one jaw hidden Up and Down do nothing.
    Press(*panel, toolbutton::kUpperJawOnly);
    panel->CaseWindow().SelectTooth(Tooth(3));
    // The opposite tooth of 3 is 30, which is in the hidden jaw, so the selection must not move
    // there.
    Key(VK_DOWN);
    EXPECT_EQ(Selected(), 3);
    Press(*panel, toolbutton::kLowerJawOnly);
    panel->CaseWindow().SelectTooth(Tooth(20));
    Key(VK_UP);
    EXPECT_EQ(Selected(), 20);
    // A tooth of a hidden jaw is not selected: the walk deselects instead.
    panel->CaseWindow().SelectTooth(Tooth(18));
    Key(VK_RIGHT);
    EXPECT_EQ(Selected(), 0);
}

TEST_F(ToothWalk, ArrowKeysReachTheThirdMolars) {
    Open(true);
    // With teeth 1, 16, 17 and 32 present the ends behave differently: Right at 16 stays at 16,
    // while the sample without third molars goes from 15 to 18. The starting teeth with nothing
    // selected also move outwards, to 32 and 1.
    Walk({{0, VK_LEFT, 32}, {0, VK_RIGHT, 1}, {1, VK_LEFT, 1}, {16, VK_RIGHT, 16}, {17, VK_RIGHT, 17},
          {16, VK_LEFT, 15}, {32, VK_LEFT, 32}});
}

TEST_F(OpenPanel, AnExtractedToothLeftExtractedStaysHiddenAndIsSelected) {
    Open();
    Tooth(7)->SetExtracted(true);
    panel->CaseWindow().SelectTooth(Tooth(6));
    platform::Responder no({platform::Answer::Id(IDNO)});
    Key(VK_RIGHT);
    // Reaching the extracted tooth 7 asks exactly one question. The answer No still lets the
    // selection arrive there, but the tooth keeps its extracted state and stays invisible.
    ASSERT_EQ(no.Prompts().size(), 1u);
    EXPECT_EQ(no.Prompts()[0].text, CDisplayPanel::kRestoreExtractedText);
    EXPECT_EQ(Selected(), 7);
    EXPECT_TRUE(Tooth(7)->IsExtracted());
    EXPECT_FALSE(Tooth(7)->GetVisibility());

    // Yes restores it and leaves nothing selected.
    panel->CaseWindow().SelectTooth(Tooth(6));
    platform::Responder yes({platform::Answer::Id(IDYES)});
    Key(VK_RIGHT);
    EXPECT_FALSE(Tooth(7)->IsExtracted());
    EXPECT_TRUE(Tooth(7)->GetVisibility());
    // A restored tooth must also be drawn as a solid surface again, and not merely be made
    // visible.
    EXPECT_EQ(Tooth(7)->GetProperty()->GetRepresentation(), VTK_SURFACE);
    EXPECT_EQ(Selected(), 0);
}

// ---- keys of the screenshot tool ---------------------------------------------------

TEST_F(OpenPanel, ShiftThenATogglesTheCaptureModeAndEscapeEndsItOnlyWhileOn) {
    Open();
    ScreenShot* shot = panel->CaseWindow().GetScreenShot();
    ASSERT_NE(shot, nullptr);
    Key(VK_ESCAPE);
    EXPECT_FALSE(shot->IsCaptureMode());
    Key(VK_SHIFT);
    Key('A');
    EXPECT_TRUE(shot->IsCaptureMode());
    // While capturing, the mouse belongs to the capture, so the camera must not follow it. Every
    // way out has to switch the camera's interaction back on, or the view would stay frozen.
    EXPECT_FALSE(panel->GetInteractorStyle()->IsCameraInteractionEnabled());
    Key('A');  // Shift still the last key: toggles again
    EXPECT_FALSE(shot->IsCaptureMode());
    Key(VK_SHIFT);
    // Another key between Shift and A breaks the sequence, because it is the last key that counts
    // and not whether Shift came at some time before.
    Key(VK_CONTROL);
    Key('A');
    EXPECT_FALSE(shot->IsCaptureMode());
    Press(*panel, toolbutton::kScreenShot);
    EXPECT_TRUE(shot->IsCaptureMode());
    Key(VK_ESCAPE);
    EXPECT_FALSE(shot->IsCaptureMode());
    EXPECT_TRUE(panel->GetInteractorStyle()->IsCameraInteractionEnabled());
    // Escape with the mode already off must change nothing, in particular not the camera
    // interaction that was just given back.
    Key(VK_ESCAPE);
    EXPECT_FALSE(shot->IsCaptureMode());
    EXPECT_TRUE(panel->GetInteractorStyle()->IsCameraInteractionEnabled());
}

// ---- context menus -----------------------------------------------------------------

TEST_F(OpenPanel, TheCaseMenuOffersOpenOrCloseByWhetherACaseIsOpen) {
    Open();
    // Returns whether the item with this id is enabled. A missing item is recorded as a failure as
    // well, since the returned false alone would satisfy the checks that expect a disabled item.
    auto offered = [](const platform::Prompt& menu, UINT id) {
        for (const platform::MenuChoice& item : menu.items)
            if (!item.separator && item.id == id) return item.enabled;
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    // Nothing that reaches nothing a user can use: the empty step range
    // window, the state match whose buttons do nothing, trim.
    auto offersNothingUnusable = [](const platform::Prompt& menu) {
        for (const platform::MenuChoice& item : menu.items) {
            for (const char* gone : {"步距调节", "状态匹配", "trim"}) EXPECT_NE(item.text, gone);
            EXPECT_NE(item.id, CMenuList::kTrim);
        }
    };
    {
        // Command 0 closes the menu without a choice, so the items can be read without running any
        // of them.
        platform::Responder dismiss({platform::Answer::Command(0)});
        Press(*panel, toolbutton::kSystemMenu);
        ASSERT_EQ(dismiss.Prompts().size(), 1u);
        const platform::Prompt& menu = dismiss.Prompts()[0];
        EXPECT_EQ(menu.items.size(), 21u);
        EXPECT_FALSE(offered(menu, CMenuList::kOpenCase));
        for (UINT id : {CMenuList::kCaseHistory, CMenuList::kImportPlanPackage, CMenuList::kPlanView})
            EXPECT_TRUE(offered(menu, id)) << id;
        // The sample's data are above version 3.0: its brackets can be fine tuned.
        EXPECT_TRUE(offered(menu, CMenuList::kAutoFineTune));
        EXPECT_TRUE(offered(menu, CMenuList::kCloseCase));
        EXPECT_TRUE(offered(menu, CMenuList::kHelp));
        EXPECT_TRUE(offered(menu, CMenuList::kToothDataSettings));
        EXPECT_TRUE(offered(menu, CMenuList::kToothNaming));
        // The frame dialog waits for a selected tooth, the plan management
        // for plans (this panel has no timeline).
        EXPECT_FALSE(offered(menu, CMenuList::kAdjustCoor));
        EXPECT_FALSE(offered(menu, CMenuList::kPlanManagement));
        offersNothingUnusable(menu);
    }
    {
        panel->CaseWindow().SelectTooth(panel->GetCase().Arch()->GetTooth(8));
        platform::Responder dismiss({platform::Answer::Command(0)});
        Press(*panel, toolbutton::kSystemMenu);
        ASSERT_EQ(dismiss.Prompts().size(), 1u);
        EXPECT_TRUE(offered(dismiss.Prompts()[0], CMenuList::kAdjustCoor));
    }
    {
        // Frame adjustment first has to be left.
        PanelTestAccess::FrameAdjustMode(*panel) = true;
        // With a case open and the mode on, the press must bring up a message box in place of the
        // menu, which is why the kind of the prompt is checked along with its text.
        platform::Responder ok({platform::Answer::Id(IDOK)});
        Press(*panel, toolbutton::kSystemMenu);
        ASSERT_EQ(ok.Prompts().size(), 1u);
        EXPECT_EQ(ok.Prompts()[0].kind, platform::PromptKind::MessageBox);
        EXPECT_EQ(ok.Prompts()[0].text, "Please Quit The Rotation Center Adjustment Mode First!");
    }
    panel->CaseWindow().CloseCase();
    {
        // Without a case the menu opens even with frame adjustment left on.
        platform::Responder dismiss({platform::Answer::Command(0)});
        Press(*panel, toolbutton::kSystemMenu);
        ASSERT_EQ(dismiss.Prompts().size(), 1u);
        const platform::Prompt& menu = dismiss.Prompts()[0];
        EXPECT_TRUE(offered(menu, CMenuList::kOpenCase));
        EXPECT_FALSE(offered(menu, CMenuList::kCloseCase));
        EXPECT_TRUE(offered(menu, CMenuList::kHelp));
        EXPECT_FALSE(offered(menu, CMenuList::kToothDataSettings));
        EXPECT_FALSE(offered(menu, CMenuList::kToothNaming));
        for (UINT id : {CMenuList::kAdjustCoor, CMenuList::kPlanManagement}) EXPECT_FALSE(offered(menu, id)) << id;
        offersNothingUnusable(menu);
    }
    {
        // A right press without a case shows nothing.
        platform::Responder none{std::initializer_list<platform::Answer>{}};
        // The tooth menu needs a case. The responder has no answers, and its list of prompts must
        // stay empty.
        panel->OnVtkRightButtonDown();
        EXPECT_TRUE(none.Prompts().empty());
    }
}

TEST_F(OpenPanel, ExtractionChosenFromTheToothMenuThenCancelledChangesNothing) {
    Open();
    // The projection to the screen and the pick both depend on the camera and window as last
    // drawn, so a frame is drawn and pending events are handled before the tooth's pixel is worked
    // out.
    panel->Render();
    QApplication::processEvents();
    int x = 0, y = 0;
    ToothDisplayPoint(*panel, Tooth(8), x, y);
    ASSERT_EQ(panel->CaseWindow().GetSceneRenderer()->PickInAssembly(x, y, panel->CaseWindow().GetTeethAssembly()),
              Tooth(8));
    // The right-button handler takes the place of the click from the interactor, so it must be set
    // to the pixel just confirmed to hit tooth 8.
    panel->GetInteractor()->SetEventPosition(x, y);
    // Two answers are used in order: the first picks extraction from the menu, the second cancels
    // the question that follows it.
    platform::Responder answers({platform::Answer::Command(CMenuList::kExtraction), platform::Answer::Id(IDCANCEL)});
    panel->OnVtkRightButtonDown();
    QApplication::processEvents();  // the chosen command arrives once the menu has closed
    ASSERT_EQ(answers.Prompts().size(), 2u);
    EXPECT_EQ(answers.Prompts()[0].items.size(), 4u);
    EXPECT_EQ(answers.Prompts()[1].text, CDisplayPanel::kExtractionQuestion);
    EXPECT_EQ(PanelTestAccess::GetMenuTooth(*panel), Tooth(8));
    EXPECT_FALSE(Tooth(8)->IsExtracted());
    EXPECT_TRUE(Tooth(8)->GetVisibility());
}

TEST_F(OpenPanel, RestoringAMovedToothClearsTheContactsItMadeThere) {
    Open();
    // Contacts between teeth of one jaw have to be switched on, as the test measures tooth 5
    // against its neighbours. The depth before the move is what restoring must bring back.
    arch->GetCollisionEngine()->setIntraArch(true);
    arch->RefreshCollisions(false);
    const float before = DeepestContact(*arch, 5);
    // Along the tooth's mesio-distal axis into one of its neighbours.
    MotionTransform* motion = Tooth(5)->GetMotionTransform();
    motion->Translate(1, 0, 0, 0, 1.5);
    Tooth(5)->UpdatePropPose();
    arch->RefreshCollisions(false);
    // The first move may lead into a gap. If the contact has not become at least 0.5 deeper,
    // moving by -3.0 from +1.5 puts the tooth at -1.5, towards the other neighbour.
    if (DeepestContact(*arch, 5) < before + 0.5f) {
        motion->Translate(1, 0, 0, 0, -3.0);
        Tooth(5)->UpdatePropPose();
        arch->RefreshCollisions(false);
    }
    ASSERT_GT(DeepestContact(*arch, 5), before + 0.5f);

    // The command acts on the tooth the menu was opened for, so that tooth is set directly and no
    // right click is needed.
    PanelTestAccess::MenuTooth(*panel) = Tooth(5);
    SendMessage(panel->GetSafeHwnd(), WM_COMMAND, CMenuList::kRestoreTooth, 0);
    // The test does not refresh the contacts itself. The command has to do that after moving the
    // tooth back, or the old depth would still be found here.
    EXPECT_NEAR(DeepestContact(*arch, 5), before, 1e-4);
    EXPECT_FLOAT_EQ(motion->GetTranslation().x, 0.0f);
}

// ---- tool modes --------------------------------------------------------------------

TEST_F(OpenPanel, PointMarkerModeKeepsPanningAndFrameAdjustmentEndsIt) {
    Open();
    Press(*panel, toolbutton::kPan);
    EXPECT_EQ(panel->GetInteractorStyle()->GetLeftButtonPans(), 1);
    panel->CaseWindow().SelectTooth(Tooth(5));
    Press(*panel, toolbutton::kPointMarkers);
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 1);
    EXPECT_TRUE(panel->GetCase().GetPointMarkers()->GetShowPoints());
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
    // Panning and point markers can be on together: starting the markers releases the selected
    // tooth but leaves the left button panning. Frame adjustment, pressed next, ends both.
    EXPECT_EQ(PanelTestAccess::IsLeftButtonPanning(*panel), 1);

    Press(*panel, toolbutton::kFrameAdjust);
    EXPECT_TRUE(PanelTestAccess::IsFrameAdjustModeOn(*panel));
    EXPECT_EQ(PanelTestAccess::IsLeftButtonPanning(*panel), 0);
    EXPECT_EQ(panel->GetInteractorStyle()->GetLeftButtonPans(), 0);
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 0);
    EXPECT_FALSE(panel->GetCase().GetPointMarkers()->GetShowPoints());
    // Frame adjustment works with a translation step of 0.5, and leaving it puts back 0.2.
    EXPECT_EQ(panel->CaseWindow().GetTranslationStep(), 0.5);
    Press(*panel, toolbutton::kFrameAdjust);
    EXPECT_FALSE(PanelTestAccess::IsFrameAdjustModeOn(*panel));
    EXPECT_EQ(panel->CaseWindow().GetTranslationStep(), 0.2);

    Press(*panel, toolbutton::kPointMarkers);
    Press(*panel, toolbutton::kPointMarkers);
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 0);
    EXPECT_FALSE(panel->GetCase().GetPointMarkers()->GetShowPoints());

    // The distance tool ends point-marker picking and releases its button;
    // point-marker picking ends the distance tool in turn.
    ToolbarButton& markerButton = panel->GetOverlayRenderer()->GetToolbar()->GetButtons()[17];
    Press(*panel, toolbutton::kPointMarkers);
    // Press does not reach the toolbar's own button, so its pressed look is brought about here.
    // Without it the later check that the distance tool releases the button would pass without
    // proving anything.
    panel->GetOverlayRenderer()->GetToolbar()->OnButtonUp(&markerButton);
    ASSERT_TRUE(markerButton.IsPressed());
    Press(*panel, toolbutton::kDistanceTool);
    EXPECT_TRUE(panel->GetDistanceTool().IsActive());
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 0);
    EXPECT_FALSE(markerButton.IsPressed());
    Press(*panel, toolbutton::kPointMarkers);
    EXPECT_FALSE(panel->GetDistanceTool().IsActive());
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 1);
    Press(*panel, toolbutton::kDistanceTool);
    Press(*panel, toolbutton::kDistanceTool);
    EXPECT_FALSE(panel->GetDistanceTool().IsActive());
}

TEST_F(OpenPanel, JawBoneButtonsToggleTheirBoneAndItsWish) {
    Open();
    JawBoneLibrary* bones = PanelTestAccess::GetJawBoneLibrary(*panel);
    ASSERT_NE(bones, nullptr);
    // The case's bones, loaded as the case open loads them.
    const std::filesystem::path folder = std::filesystem::path(casePath).parent_path() / "Working Folder" / "JawBone";
    fixtures::WriteStl(folder / "upper.stl", fixtures::Box(-20, 20, -5, 25, 14, 20));
    fixtures::WriteStl(folder / "lower.stl", fixtures::Box(-20, 20, -5, 25, -6, 0));
    // The library has to know the case before it loads, and the two mesh files must already be in
    // the case's folder.
    bones->SetCase(&panel->GetCase());
    bones->Load();
    ASSERT_TRUE(bones->GetJawBone()->HasMesh(0) && bones->GetJawBone()->HasMesh(1));
    for (int jaw : {0, 1}) {
        SCOPED_TRACE(jaw);
        // Both states are read first and compared after each press, so the test holds whether a
        // bone starts shown or hidden. The second press must restore the bone and the remembered
        // wish alike.
        const bool shown = bones->IsJawBoneShown(jaw);
        const bool wish = PanelTestAccess::IsJawBoneWanted(*panel, jaw);
        // The lower bone's button id follows directly after the upper one's, so adding the jaw
        // number, 0 or 1, selects the button.
        Press(*panel, toolbutton::kUpperJawBone + jaw);
        EXPECT_NE(bones->IsJawBoneShown(jaw), shown);
        EXPECT_EQ(PanelTestAccess::IsJawBoneWanted(*panel, jaw), bones->IsJawBoneShown(jaw));
        Press(*panel, toolbutton::kUpperJawBone + jaw);
        EXPECT_EQ(bones->IsJawBoneShown(jaw), shown);
        EXPECT_EQ(PanelTestAccess::IsJawBoneWanted(*panel, jaw), wish);
    }
    // Hiding and showing a jaw leaves its bone to its wish.
    PanelTestAccess::LowerJawBoneWanted(*panel) = false;
    Press(*panel, toolbutton::kUpperJawOnly);
    Press(*panel, toolbutton::kBothJaws);
    // Showing the lower jaw again must not bring back a bone the user had switched off, since its
    // wish was set to false above.
    EXPECT_FALSE(bones->IsJawBoneShown(1));
}

TEST_F(OpenPanel, FrameAdjustmentWritesMoveFramesThatReopenOnTheirOwnTeeth) {
    Open();
    // A header that also flags slot 1, which holds no tooth.
    const std::string folder = (std::filesystem::path(casePath).parent_path() / "Working Folder" / "CoorInfo").string();
    // The header holds one 4-byte float for each of 40 slots, 160 bytes together. A slot counts as
    // flagged when its value is 1.
    std::string head(4 * 40, '\0');
    int flagged = 0;
    for (int slot = 0; slot < 40; ++slot) {
        const float flag = (slot == 1 || Tooth(slot)) ? 1.0f : 0.0f;
        flagged += flag == 1.0f;
        std::memcpy(&head[4 * slot], &flag, 4);
    }
    ASSERT_TRUE(files::ReplaceFile(folder + "/CoorHead.dat", head));

    Vector3d origins[40];
    for (int slot = 0; slot < 40; ++slot)
        if (Tooth(slot)) origins[slot] = Tooth(slot)->GetFrame(2)->HomePoint;
    Press(*panel, toolbutton::kFrameAdjust);
    // The second press leaves frame adjustment, and by then the move frames must have been written
    // to the file read next.
    Press(*panel, toolbutton::kFrameAdjust);
    std::string written;
    ASSERT_TRUE(files::ReadFile(folder + "/MoveCoor.dat", written));
    // The file has 48 bytes for each flagged slot, with or without a tooth. For the sample's 28
    // teeth and the extra slot 1 that is 29 times 48, or 1392 bytes. Leaving out slot 1 would make
    // the records disagree with the header and shift the frames of the teeth after it.
    EXPECT_EQ(written.size(), static_cast<std::size_t>(flagged) * 48);

    panel->CaseWindow().CloseCase();
    panel->OpenCase(casePath);
    // Closing the case ends the old arch, so the fixture's pointer is taken anew before Tooth is
    // used again.
    arch = panel->GetCase().Arch();
    for (int slot = 0; slot < 40; ++slot) {
        if (!Tooth(slot)) continue;
        const Vector3d& home = Tooth(slot)->GetFrame(2)->HomePoint;
        EXPECT_NEAR(home.x, origins[slot].x, 1e-4) << slot;
        EXPECT_NEAR(home.y, origins[slot].y, 1e-4) << slot;
        EXPECT_NEAR(home.z, origins[slot].z, 1e-4) << slot;
    }
}

// ---- the dispatcher ----------------------------------------------------------------

TEST_F(OpenPanel, IdsWithoutARowChangeNothing) {
    // No row lists these: their buttons run nothing.
    std::vector<int> ids = {-1, -28, 29, 50, 63,
                            99, 131, 199, 213, 1999, 2020, 2302, 2399, 2401};
    // The arch-form tool serves its size and shape buttons itself.
    for (int id = 2011; id <= 2016; ++id) ids.push_back(id);
    // The table is checked first and needs no panel. The presses further down then show that the
    // dispatcher does nothing when the lookup finds no row.
    for (int id : ids) EXPECT_EQ(FindToolButtonAction(id), nullptr) << id;

    Open();
    panel->CaseWindow().SelectTooth(Tooth(9));
    ViewCamera* camera = panel->GetCamera();
    const Vector3f direction = camera->GetViewDirectionVector();
    const double scale = camera->GetParallelScale();
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    frames = 0;
    for (int id : ids) Press(*panel, id);
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(Selected(), 9);
    EXPECT_TRUE(Same(camera->GetViewDirectionVector(), direction));
    EXPECT_EQ(camera->GetParallelScale(), scale);
    EXPECT_EQ(panel->GetZoomLevel(), 0);
    EXPECT_FALSE(arch->IsUpperJawHidden() || arch->IsLowerJawHidden());
    // The three modes are added up, so the sum is 0 just when each of them is off.
    EXPECT_EQ(PanelTestAccess::IsLeftButtonPanning(*panel) + panel->IsPointMarkerModeOn() +
                  PanelTestAccess::IsFrameAdjustModeOn(*panel),
              0);
    EXPECT_FALSE(panel->CaseWindow().GetScreenShot()->IsCaptureMode());
}

// ---- help --------------------------------------------------------------------------

TEST_F(OpenPanel, F1AndTheHelpCommandHandTheirPagesToTheDesktopWithoutWaiting) {
    Open();
    // An opener that notes what it was given and stays running.
    const std::string opener = user / "opener.sh", opened = user / "opened.txt";
    {
        std::ofstream script(opener);
        // The script appends its first argument as one line and then sleeps for two seconds.
        // Appending lets both calls share the file, and the sleep keeps the openers running so
        // that the two overlap.
        script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\nsleep 2\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    user.env().Set("MALVORA_OPENER", opener);

    Key(VK_F1);
    SendMessage(panel->GetSafeHwnd(), WM_COMMAND, CMenuList::kHelp, 0);
    // The wait is for two line ends and not for the file to exist, as the file may be read after
    // one opener has written and before the other.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::string text;
        return files::ReadFile(opened, text) && std::count(text.begin(), text.end(), '\n') == 2;
    }, 5000));
    std::string text;
    ASSERT_TRUE(files::ReadFile(opened, text));
    // The two openers run side by side: either may write first.
    const std::string page30 = std::string(MALVORA_PROGRAM_FOLDER) + "/Vexalin3.0.html\n";
    const std::string page35 = std::string(MALVORA_PROGRAM_FOLDER) + "/Vexalin3.5.html\n";
    EXPECT_TRUE(text == page30 + page35 || text == page35 + page30) << text;

    // A missing opener is said, not silent.
    user.env().Set("MALVORA_OPENER", user / "no-such-opener");
    // With an opener that does not exist, the key must lead to one message, and that message has
    // to name the page that could not be opened.
    platform::Responder ok({platform::Answer::Id(IDOK)});
    Key(VK_F1);
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_NE(ok.Prompts()[0].text.find("Vexalin3.0.html"), std::string::npos);
}

// Leaving every mode at once: the modes that only frame adjustment ends
// otherwise (panning, plan management) go with whichever of the exclusive
// modes is on, each button released; frame adjustment itself stays.
TEST_F(OpenPanel, AllModesAreLeftAtOnceWithTheirButtonsReleased) {
    Open();
    ToolbarButton* buttons = panel->GetOverlayRenderer()->GetToolbar()->GetButtons();
    // Switches a mode on and sets its toolbar button as pressed, because Press uses a button of
    // its own. Exit can then be seen to release the real one.
    auto pressOn = [&](int id) {
        Press(*panel, id);
        buttons[id].SetPressed(true);
    };
    const struct {
        int id;
        std::function<bool()> on;
    } modes[] = {
        {toolbutton::kDistanceTool, [&] { return panel->GetDistanceTool().IsActive(); }},
        {toolbutton::kStandardArch, [&] { return panel->CaseWindow().IsStandardArchOn(); }},
        {toolbutton::kPointMarkers, [&] { return panel->IsPointMarkerModeOn() != 0; }},
        {toolbutton::kMultiSelect, [&] { return PanelTestAccess::IsMultiSelectModeOn(*panel); }},
    };
    // Frame adjustment is switched on once, before the loop, and must outlast all four passes. It
    // cannot be switched on later, since doing so would end the modes under test.
    Press(*panel, toolbutton::kFrameAdjust);
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.id);
        // These presses are toggles, so every pass relies on the one before having left its modes
        // off. If panning were still on, this press would end it and the assertion below would
        // fail.
        pressOn(toolbutton::kPan);
        pressOn(toolbutton::kPlanManagement);
        pressOn(mode.id);
        ASSERT_EQ(PanelTestAccess::IsLeftButtonPanning(*panel), 1);
        ASSERT_TRUE(PanelTestAccess::IsPlanManagementOn(*panel));
        ASSERT_TRUE(mode.on());
        panel->ExitAllModes();
        EXPECT_FALSE(mode.on());
        EXPECT_EQ(PanelTestAccess::IsLeftButtonPanning(*panel), 0);
        EXPECT_EQ(panel->GetInteractorStyle()->GetLeftButtonPans(), 0);
        EXPECT_FALSE(PanelTestAccess::IsPlanManagementOn(*panel));
        for (int id : {toolbutton::kPan, toolbutton::kPlanManagement, mode.id}) EXPECT_FALSE(buttons[id].IsPressed()) << id;
        EXPECT_TRUE(PanelTestAccess::IsFrameAdjustModeOn(*panel));
    }
    EXPECT_FALSE(panel->GetCase().GetPointMarkers()->GetShowPoints());
    EXPECT_FALSE(panel->CaseWindow().GetArchFormChartLibrary()->IsShown());
}

// Hiding the point markers ends the picking that would place unseen points.
TEST_F(OpenPanel, HidingThePointMarkersEndsTheirPicking) {
    Open();
    ToolbarButton& markerButton = panel->GetOverlayRenderer()->GetToolbar()->GetButtons()[toolbutton::kPointMarkers];
    ToothPointMarkers* markers = panel->GetCase().GetPointMarkers();
    panel->TogglePointMarkersShown();
    EXPECT_TRUE(markers->GetShowPoints());
    Press(*panel, toolbutton::kPointMarkers);
    markerButton.SetPressed(true);
    ASSERT_EQ(panel->IsPointMarkerModeOn(), 1);
    // Hiding the points has to end the picking and release the button in the same call. Showing
    // them again, next, must bring back the points alone.
    panel->TogglePointMarkersShown();
    EXPECT_FALSE(markers->GetShowPoints());
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 0);
    EXPECT_FALSE(markerButton.IsPressed());
    panel->TogglePointMarkersShown();
    EXPECT_TRUE(markers->GetShowPoints());
    EXPECT_EQ(panel->IsPointMarkerModeOn(), 0);  // showing them starts no picking
}

// The arch-form tool on its own: shown, it takes the place of the arch
// selector and releases the standard-arch button; the next switch hides it.
TEST_F(OpenPanel, TheArchFormToolShownAloneHidesTheArchSelector) {
    Open();
    ArchFormChartLibrary* charts = panel->CaseWindow().GetArchFormChartLibrary();
    ASSERT_NE(charts, nullptr);
    ToolbarButton* buttons = panel->GetOverlayRenderer()->GetToolbar()->GetButtons();
    // The standard-arch button shows the arch selector and the arch-form charts together, which is
    // why the first toggle that follows hides the charts and does not start the tool on its own.
    Press(*panel, toolbutton::kStandardArch);
    buttons[toolbutton::kStandardArch].SetPressed(true);
    ASSERT_TRUE(panel->CaseWindow().IsStandardArchOn());
    ASSERT_TRUE(charts->IsShown());
    panel->ToggleArchFormTool();  // was shown with the selector: now hidden
    EXPECT_FALSE(charts->IsShown());
    panel->ToggleArchFormTool();
    EXPECT_TRUE(charts->IsShown());
    EXPECT_FALSE(panel->CaseWindow().IsStandardArchOn());
    EXPECT_FALSE(buttons[toolbutton::kStandardArch].IsPressed());
    panel->ToggleArchFormTool();
    EXPECT_FALSE(charts->IsShown());

    // Shown, it also ends the attachment editing, the selection released.
    struct Editable : CollectionStub {
        bool IsEditMode() override { return editing; }
        void SetEditMode(bool on) override { editing = on; }
        bool ReleaseSelection() override {
            ++releases;
            return true;
        }
        bool editing = false;
        int releases = 0;
    };
    auto owned = std::make_unique<Editable>();
    // The case takes over the object in the next line. This plain pointer stays usable for the
    // checks as long as the case keeps the collection.
    Editable* attachments = owned.get();
    CaseTestAccess::SetAttachments(panel->GetCase(), std::move(owned));
    panel->GetCase().SetDataVersion(3.0f);
    Press(*panel, toolbutton::kAttachments);
    buttons[toolbutton::kAttachments].SetPressed(true);
    ASSERT_TRUE(attachments->editing);
    // Entering the edit mode may already have released the selection, so the count is noted here
    // and the later check asks for a further release.
    const int releases = attachments->releases;
    panel->ToggleArchFormTool();
    EXPECT_TRUE(charts->IsShown());
    EXPECT_FALSE(attachments->editing);
    EXPECT_GT(attachments->releases, releases);
    EXPECT_FALSE(buttons[toolbutton::kAttachments].IsPressed());
}

// The panel's colour slider takes its set-up before it has a window and shows
// it once made: positions 0-1000, an orange base, yellow bands faded in and out.
TEST(ColourSlider, SetUpBeforeItsWindowAndDrawnOnceMade) {
    // Widgets need a running application object, and this test has no fixture that would create
    // one.
    platform::EnsureApplication();
    CDisplayPanel panel;
    CSliderCtrlEx& slider = panel.GetColourSlider();
    slider.AddColorRange(10, 20, RGB(1, 2, 3));  // replaced by the set-up
    panel.SetupColourSlider();
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 1000);
    const COLORREF orange = RGB(255, 165, 0), yellow = RGB(255, 255, 0);
    // The first range lays the orange base over the whole length, and the later ones are drawn
    // over it. Each yellow band fades in over 50 positions, holds for 100 and fades out over 50,
    // as 250 to 450 shows. The range added before the set-up must be missing.
    const std::vector<std::array<int, 4>> expected = {
        {0, 1000, int(orange), int(orange)},  {250, 300, int(orange), int(yellow)},
        {300, 400, int(yellow), int(yellow)}, {400, 450, int(yellow), int(orange)},
        {650, 700, int(orange), int(yellow)}, {700, 800, int(yellow), int(yellow)},
        {800, 850, int(yellow), int(orange)}};
    std::vector<std::array<int, 4>> ranges;
    for (const SliderColorRange& r : slider.GetColorRanges())
        ranges.push_back({r.start, r.end, int(r.startColor), int(r.endColor)});
    EXPECT_EQ(ranges, expected);

    Window top;
    ASSERT_TRUE(top.Create(nullptr, RECT{0, 0, 520, 60}, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(slider.Create(&top, RECT{10, 10, 510, 50}, 1));
    // The slider was set up without a window. Its maximum must have reached the control as soon as
    // that was created.
    ASSERT_EQ(slider.Slider()->maximum(), 1000);
    EXPECT_EQ(slider.Slider()->tickInterval(), 100);
    QImage shot(slider.GetWidget()->size(), QImage::Format_RGB32);
    slider.GetWidget()->render(&shot);
    shot.save(QString::fromStdString(testsupport::TestOutputFile("colour-slider.png").string()));
    // Read the channel at a position's pixel, away from the thumb at 0.
    QStyleOptionSlider opt;
    // The option carries the control's size and state to the style, which then returns the
    // groove's rectangle. Pixel positions have to be measured within that groove, as its edges
    // depend on the style.
    opt.initFrom(slider.Slider());
    const QRect groove =
        slider.Slider()->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, slider.Slider());
    // Turns a slider position into a pixel column within the groove and reads the colour at half
    // height. The clamp keeps the column inside the picture at either end.
    auto at = [&](int pos) {
        const int x = QStyle::sliderPositionFromValue(0, 1000, pos, groove.width()) + groove.left();
        return shot.pixelColor(std::clamp(x, 0, shot.width() - 1), shot.height() / 2);
    };
    // Positions 350 and 750 lie in the solid parts of the two yellow bands; 200, 550 and 950 lie
    // outside both bands and show the orange base.
    for (int pos : {350, 750}) EXPECT_EQ(at(pos), QColor(255, 255, 0)) << pos;
    for (int pos : {200, 550, 950}) EXPECT_EQ(at(pos), QColor(255, 165, 0)) << pos;
    // Position 275 is halfway through the fade from 250 to 300, where green would be about 210.
    // The test asks just for a value between 165 and 255, so rounding of pixel positions does not
    // matter.
    const QColor fade = at(275);
    EXPECT_GT(fade.green(), 165);
    EXPECT_LT(fade.green(), 255);
}
