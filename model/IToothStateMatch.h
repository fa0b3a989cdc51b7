// What a tooth hands the bite-state match when the match's data are saved:
// where the tooth now stands in the scene. The state match (a higher layer)
// implements it; the model only ever holds a pointer.
#pragma once

class vtkMatrix4x4;

class IToothStateMatch {
public:
    virtual ~IToothStateMatch() = default;
    // The world transform of the tooth of the slot, as it stands now.
    virtual void KeepToothPlacement(int slot, vtkMatrix4x4* world) = 0;
};
