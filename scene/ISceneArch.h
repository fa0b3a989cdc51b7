// What the selected-tooth inset and the single-tooth window need of a case's
// dental arch model. The arch model implements it; the views hold it through
// its prop (one VTK reference) and reach its teeth only through these calls.
#pragma once

#include "core/VectorTypes.h"

class AxesGlyphAssembly;
class SingleToothViewInfo;
class ToothActor;
class vtkProp3D;

class ISceneArch {
public:
    virtual ~ISceneArch() = default;

    // The arch model itself, to add to a renderer and to hold.
    virtual vtkProp3D* GetArchProp() = 0;
    // The tooth in slot 0-39, null when none.
    virtual ToothActor* GetSlotTooth(int slot) = 0;
    // The planted library tooth of the slot, null when none.
    virtual ToothActor* GetPlantedTooth(int slot) = 0;
    // Shows the arch's tooth of that slot and hides the others.
    virtual void ShowOnlyTooth(int slot) = 0;
    // Shows the arch's tooth whose name equals this tooth's (of any arch) and
    // hides the others; null hides them all.
    virtual void ShowOnlyToothNamed(ToothActor* tooth) = 0;
    // Every tooth's root placed and hidden; with poseTeeth every tooth's world
    // pose first put on its actor.
    virtual void PoseTeethHideRoots(bool poseTeeth) = 0;

    // ---- one tooth (of this arch or a planted one)
    virtual void SetToothVisible(ToothActor* tooth, bool visible) = 0;
    virtual int GetToothNumber(ToothActor* tooth) = 0;
    // The rotation centre in the scene, through the tooth's jaw.
    virtual Vector3d GetToothCentreInScene(ToothActor* tooth) = 0;
    // The glyph on the tooth's move frame, at its rotation centre.
    virtual void PlaceGlyphOnMoveFrame(AxesGlyphAssembly* glyph, ToothActor* tooth) = 0;
    // The record's centre becomes the tooth's rotation centre, the record's
    // stored transforms go onto the tooth, and its pose is brought up to date.
    virtual void ApplyViewRecord(ToothActor* tooth, SingleToothViewInfo* record) = 0;
    // The record's kind (0 the tooth, 3 its frame) and tooth number.
    virtual int GetViewRecordKind(SingleToothViewInfo* record) = 0;
    virtual int GetViewRecordTooth(SingleToothViewInfo* record) = 0;
};
