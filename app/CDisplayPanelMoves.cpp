// The twelve move commands, MoveTarget with its targets, and the refreshes
// that follow moved teeth.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"
#include "app/ToothMoveReadout.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothRoot.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/SphereMarker.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/PropMotion.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

namespace {

// Upper 8 and 9 and lower 24 and 25. ShowToothMove renews overjet and overbite only when one of
// them is in its list.
bool IsCentralIncisor(int n) { return n == 8 || n == 9 || n == 24 || n == 25; }

// Targets that draw by themselves; their command does not draw again.
bool DrawsItself(int target) { return target == 0 || target == 13 || target == 6 || target == 7 || target == 12; }

}  // namespace

// ---- commands ------------------------------------------------------------------------

#define MALVORA_MOVE_COMMAND(Name, Kind, Axis, Amount)   \
    void CDisplayPanel::Name(int target, int) {          \
        MoveTarget(Kind, target, Axis, Amount);          \
        if (!DrawsItself(target)) Render();              \
    }

// Each command reads the step when it is called, so a changed step counts from the next press.
// Either way there is one draw at most: target 0 is drawn inside MoveTarget and skipped here,
// while target 3 is left undrawn there and drawn here.
MALVORA_MOVE_COMMAND(TranslatePlusX, kTranslate, 0, translationStep)
MALVORA_MOVE_COMMAND(TranslateMinusX, kTranslate, 0, -translationStep)
MALVORA_MOVE_COMMAND(TranslatePlusY, kTranslate, 1, translationStep)
MALVORA_MOVE_COMMAND(TranslateMinusY, kTranslate, 1, -translationStep)
MALVORA_MOVE_COMMAND(TranslatePlusZ, kTranslate, 2, translationStep)
MALVORA_MOVE_COMMAND(TranslateMinusZ, kTranslate, 2, -translationStep)
MALVORA_MOVE_COMMAND(RotatePlusX, kRotate, 0, rotationStep)
MALVORA_MOVE_COMMAND(RotateMinusX, kRotate, 0, -rotationStep)
MALVORA_MOVE_COMMAND(RotatePlusY, kRotate, 1, rotationStep)
MALVORA_MOVE_COMMAND(RotateMinusY, kRotate, 1, -rotationStep)
MALVORA_MOVE_COMMAND(RotatePlusZ, kRotate, 2, rotationStep)
MALVORA_MOVE_COMMAND(RotateMinusZ, kRotate, 2, -rotationStep)

#undef MALVORA_MOVE_COMMAND

// ---- MoveTarget ----------------------------------------------------------------------

void CDisplayPanel::MoveTarget(unsigned char kind, int target, int axis, double amount) {
    // One draw shows the whole move, the distance included.
    if (MoveTargetUndrawn(kind, target, axis, amount) && DrawsItself(target)) Render();
}

// Moves the selected tooth without a draw, so a caller can make several moves and draw once. The
// distance tool is still brought up to date.
void CDisplayPanel::TranslateSelectedUndrawn(int axis, bool positive) {
    MoveTargetUndrawn(kTranslate, 0, axis, positive ? translationStep : -translationStep);
}

// The result tells MoveTarget whether a draw is due. It is false for an axis outside 0 to 2, for
// the occlusal plane with both jaws hidden, and for targets 9 to 11, which also skip the distance
// update below. An unknown target moves nothing but still returns true.
bool CDisplayPanel::MoveTargetUndrawn(unsigned char kind, int target, int axis, double amount) {
    if (axis < 0 || axis > 2) return false;
    switch (target) {
    case 0:
    case 13: MoveSelectedTooth(kind, axis, amount); break;
    case 3: MoveSelectedToothFrame(kind, axis, amount); break;
    case 4:
        if (!MoveOcclusalPlane(kind, axis, amount)) return false;
        break;
    case 5:
        // Without an active state match the command moves nothing, yet the distance update below
        // still runs.
        if (planningCase->GetStateMatch() && planningCase->GetStateMatch()->IsActive()) {
            if (kind == kRotate)
                planningCase->GetStateMatch()->RotateJaw(axis, amount);
            else
                planningCase->GetStateMatch()->TranslateJaw(axis, amount);
        }
        break;
    case 6:
    case 7: MoveArchAboutHinge(kind, target, axis, amount); break;
    case 8:
        if (IPanelMultiToothMove* buttons = MultiToothButtons()) buttons->MoveFlaggedTeeth(axis, amount);
        break;
    case 9:
    // Targets 9 and 10 become jaw index 0 and 1.
    case 10: MoveJawBonePlacement(kind, target - 9, axis, amount); return false;
    case 11: MoveRoot(kind, axis, amount); return false;
    case 12: MoveUpperArchInPlane(kind, axis, amount); break;
    default: break;
    }
    if (distanceTool.IsActive()) {
        distanceTool.UpdateWorldPoints();
        distanceTool.ShowDistance();
    }
    return true;
}

void CDisplayPanel::MoveSelectedTooth(unsigned char kind, int axis, double amount) {
    planningCase->MoveTooth(selectedTooth, kind, axis, amount, activeFrameIndex);
}

// This moves one of the tooth's frames rather than the tooth. The frame changes in its own
// coordinates while the axes glyph stands in the scene, so both are moved by the same amount, and
// then whatever depends on the active frame is renewed.
void CDisplayPanel::MoveSelectedToothFrame(unsigned char kind, int axis, double amount) {
    ToothActor* tooth = selectedTooth;
    if (!tooth) return;
    JawAssembly* jaw = tooth->GetJawAssembly();
    ToothLocalFrame* frame = tooth->GetFrame(activeFrameIndex);
    // The axis is taken through the jaw's transform into the scene's directions and brought to
    // length 1, so that the glyph travels exactly the given amount. Without a jaw the frame's own
    // axis is used.
    const Vector3d v = (jaw ? jaw->TransformVector(frame->GetAxis(axis)) : frame->GetAxis(axis)).Normalized();
    if (kind == kRotate) {
        if (axis == 0) frame->RotateAboutX(amount);
        if (axis == 1) frame->RotateAboutY(amount);
        if (axis == 2) frame->RotateAboutZ(amount);
        const Vector3d origin = jaw ? jaw->TransformPoint(frame->HomePoint) : frame->HomePoint;
        // The glyph turns about the frame's home point, also taken through the jaw, so it stays on
        // the frame instead of swinging about its own origin.
        RotatePropAbout(axesGlyph, amount, v.x, v.y, v.z, origin);
    } else {
        double d[3] = {0, 0, 0};
        // Only the chosen axis gets the amount: axis 1 with 0.1 gives 0, 0.1, 0.
        d[axis] = amount;
        frame->TranslateAlongAxes(d[0], d[1], d[2]);
        AddPropPosition(axesGlyph, float(amount * v.x), float(amount * v.y), float(amount * v.z));
        // A shift of frame 2 resets the tooth's centre of rotation; a rotation of that frame does
        // not.
        if (activeFrameIndex == 2) tooth->ResetRotateCenter();
    }
    // The holder is refitted only for frame 1, and only with the older attachments of data up to
    // version 3.0.
    if (activeFrameIndex == 1 && planningCase->GetDataVersion() <= 3.0f && planningCase->GetAttachmentCollection()) planningCase->GetAttachmentCollection()->RefitToothHolder(tooth);
    tooth->UpdateCrownGeometry(activeFrameIndex, planningCase->GetPointMarkers());
    if (activeFrameIndex == 1 && planningCase->GetGingivaSurface()) {
        // For frame 1 the gum is cut again once the crown geometry has been updated, and its
        // points on the tooth are shown after the cut.
        planningCase->GetGingivaSurface()->CutTooth(tooth, planningCase->GetCaseFolder());
        planningCase->GetGingivaSurface()->ShowToothGumPoints(tooth);
    }
    // A moved tooth turns about its collision frame: a new frame 0 puts it
    // elsewhere, and what stands on it goes along.
    if (activeFrameIndex == 0) {
        tooth->UpdatePropPose();
        planningCase->FollowMovedTeeth(tooth->GetToothNumber() < 17 ? 0 : 1, tooth,
                                       PlanningCase::kEveryPart & ~PlanningCase::kUnkept);
    }
}

// The plane moves only when exactly one jaw is shown, and that jaw decides which side moves. With
// both shown it returns true and changes nothing; with both hidden it returns false, which also
// stops the distance update.
bool CDisplayPanel::MoveOcclusalPlane(unsigned char kind, int axis, double amount) {
    if (!Arch()) return true;
    const bool upperHidden = Arch()->IsUpperJawHidden(), lowerHidden = Arch()->IsLowerJawHidden();
    if (upperHidden && lowerHidden) return false;
    if (!upperHidden && !lowerHidden) return true;
    if (!planningCase->GetOcclusalPlane()) return true;
    const int jaw = upperHidden ? 1 : 0;
    // The plane shifts along X and Y and turns about Z. Other combinations leave it where it is.
    if (kind == kTranslate && axis < 2)
        planningCase->GetOcclusalPlane()->Translate(jaw, axis, static_cast<float>(amount));
    else if (kind == kRotate && axis == 2)
        planningCase->GetOcclusalPlane()->Rotate(jaw, static_cast<float>(amount));
    ToothLocalFrame* frame = jaw == 0 ? planningCase->GetOcclusalPlane()->GetUpperFrame() : planningCase->GetOcclusalPlane()->GetLowerFrame();
    // The frame's axes are read from its matrix, so they would be out of date after a move without
    // this step.
    if (frame) frame->UpdateAxesFromMatrix();
    return true;
}

void CDisplayPanel::MoveArchAboutHinge(unsigned char kind, int target, int axis, double amount) {
    // Target 6 is passed on as jaw 0 and target 7 as jaw 1.
    planningCase->MoveArchAboutHinge(target == 6 ? 0 : 1, kind, axis, amount, JawBones());
}

void CDisplayPanel::MoveJawBonePlacement(unsigned char kind, int jawIndex, int axis, double amount) {
    planningCase->MoveJawBonePlacement(jawIndex, kind, axis, amount);
}

void CDisplayPanel::MoveRoot(unsigned char kind, int axis, double amount) {
    planningCase->MoveRoot(selectedTooth, kind, axis, amount);
}

void CDisplayPanel::MoveUpperArchInPlane(unsigned char kind, int axis, double amount) {
    planningCase->MoveUpperArchInPlane(kind, axis, amount);
}

std::vector<int> CDisplayPanel::UnextractedTeeth(int jaw) const {
    std::vector<int> slots;
    if (!Arch()) return slots;
    // The upper jaw covers slots 0 to 16 and the lower jaw 17 to the last slot. Empty slots and
    // extracted teeth are left out, so the list may be empty.
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : DentalArchAssembly::kSlotCount - 1;
    for (int slot = first; slot <= last; ++slot)
        if (ToothActor* t = Arch()->GetTooth(slot); t && !t->IsExtracted()) slots.push_back(slot);
    return slots;
}

// ---- refreshes -------------------------------------------------------------------------

void CDisplayPanel::RefreshToothDisplay(ToothActor* tooth, bool asSelected) {
    if (!tooth) return;
    // In multi-select the axes and the readout are not moved to the tooth, but what follows the
    // tooth is still brought up to date.
    if (asSelected && multiSelectModeOn == 0) {
        PlaceAxesGlyph(tooth, true);
        ShowAxesGlyph(true);
        ShowReadoutFor(tooth);
    }
    planningCase->FollowTooth(tooth);
}

void CDisplayPanel::RefreshArchDisplay(JawAssembly* jaw) {
    if (!jaw || !Arch()) return;
    // The jaw is recognised by its name: anything other than exactly "Upper Arch" is treated as
    // the lower jaw. Changing that name means changing this test.
    const bool upper = jaw->GetName() == "Upper Arch";
    const int first = upper ? 0 : 17, last = upper ? 16 : 32;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = Arch()->GetTooth(slot);
        // The selected tooth is left out of the loop and refreshed last, as selected and whichever
        // jaw it is in, so that the axes and the readout end on it.
        if (tooth && tooth != selectedTooth) RefreshToothDisplay(tooth, false);
    }
    if (selectedTooth) RefreshToothDisplay(selectedTooth, true);
}

// The list says which teeth moved, but the readout shows the selected tooth. For 7 and 8, overjet
// and overbite are set once, for tooth 8, while the readout of the selected tooth is shown on both
// passes. An empty list changes nothing.
void CDisplayPanel::ShowToothMove(const int* teeth, int count) {
    MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr;
    DentalArchAssembly* arch = Arch();
    if (!readout || !arch) return;
    for (int i = 0; i < count; ++i) {
        if (IsCentralIncisor(teeth[i])) readout->SetOverjetOverbite(arch->GetOverjet(), arch->GetOverbite());
        if (multiSelectModeOn == 0 && selectedTooth) {
            // The panel owns this object, and the readout gets only a plain pointer to it. A local
            // object would be gone when the call ends. The old one is destroyed here, so the new
            // pointer must be passed on at once.
            readoutTooth = std::make_unique<ToothMoveReadout>(selectedTooth);
            readout->ShowToothMove(readoutTooth.get());
        }
    }
}

void CDisplayPanel::OnTrim() {
    DentalArchAssembly* arch = Arch();
    if (!arch) return;
    // The jaw motions are reset before the axes and the ball are placed, so that both are set by
    // the jaws' reset positions.
    planningCase->ResetJawMotions();
    // Each jaw in turn takes the axes and the ball: the lower jaw's stay shown.
    for (JawAssembly* jaw : {arch->UpperJaw, arch->LowerJaw}) {
        if (!jaw) continue;
        if (axesGlyph) axesGlyph->PlaceAtTooth(jaw, 1);
        if (sphereMarker) sphereMarker->PlaceAtJaw(jaw);
    }
    ShowAxesGlyph(true);
    if (sphereMarker) sphereMarker->SetVisible(true);
    Render();
}
