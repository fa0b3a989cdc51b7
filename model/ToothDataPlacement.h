// What writing a case back and exporting its teeth need of the dental arch
// model: where each tooth is now. The arch model implements it; without one
// the tooth data file writes and exports its meshes as they were read.
#pragma once

class ToothLocalFrame;
class vtkMatrix4x4;

class ToothDataPlacement {
public:
    virtual ~ToothDataPlacement() = default;

    // The upper jaw's placement matrix followed by the upper jaw's motion:
    // the header matrix of a written file.
    virtual void GetUpperJawMatrix(vtkMatrix4x4* out) = 0;

    // For a tooth of the arch: the transform that carries its crown points
    // through its own motion inside its jaw (jaw and collision frames in and
    // out again, jaw placement and motion left out), and its collision frame.
    // False when the arch has no tooth in the slot.
    virtual bool GetToothBlobPose(int slot, vtkMatrix4x4* pointTransform,
                                  ToothLocalFrame** collisionFrame) = 0;

    // For a tooth of the arch: its pose frame's transform, which places the
    // crown mesh for export. False when the arch has no tooth in the slot.
    virtual bool GetToothExportTransform(int slot, vtkMatrix4x4* out) = 0;
};
