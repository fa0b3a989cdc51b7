// What the selected-tooth inset and the single-tooth window need of a case's
// dental arch model. The arch model implements it; the views hold it through
// its prop (one VTK reference) and reach its teeth through these calls and
// the teeth's own (ISceneTooth).
#pragma once

#include <string>

class ISceneTooth;
class vtkProp3D;

class ISceneArch {
public:
    virtual ~ISceneArch() = default;

    // The arch model itself, to add to a renderer and to hold.
    virtual vtkProp3D* GetArchProp() = 0;
    // The tooth in slot 0-39, null when none.
    virtual ISceneTooth* GetSlotTooth(int slot) = 0;
    // The planted library tooth of the slot, null when none.
    virtual ISceneTooth* GetPlantedTooth(int slot) = 0;
    // Shows the arch's tooth of that slot and hides the others.
    virtual void ShowOnlyTooth(int slot) = 0;
    // Shows the arch's tooth with this name (a tooth of any arch names it)
    // and hides the others; an empty name hides them all.
    virtual void ShowOnlyToothNamed(const std::string& name) = 0;
    // Every tooth's root placed and hidden; with poseTeeth every tooth's world
    // pose first put on its actor.
    virtual void PoseTeethHideRoots(bool poseTeeth) = 0;
};
