// What the dental model and its tools read of the open case that owns them.
// The case (a higher layer) implements it; every getter answers null or empty
// while no case is open, and the camera and scene renderer are null for a
// case that no window shows.
#pragma once

#include <string>

class DentalArchAssembly;
class ViewCamera;
class vtkRenderer;
class ClinicalCrownMajorAxis;
class ArchFormChartLibrary;
class OcclusalPlane;
class vtkProp3D;

class IArchCase {
public:
    virtual ~IArchCase() = default;
    virtual DentalArchAssembly* GetDentalArch() = 0;
    // Folder of the open tooth data file.
    virtual std::string GetCaseFolder() const { return {}; }
    virtual std::string GetCaseNumber() const { return {}; }
    // The main camera and the scene renderer (layer 0) of the window that shows the case.
    virtual ViewCamera* GetViewCamera() { return nullptr; }
    virtual vtkRenderer* GetSceneRenderer() { return nullptr; }
    virtual ClinicalCrownMajorAxis* GetClinicalCrownAxes() { return nullptr; }
    virtual ArchFormChartLibrary* GetArchFormChartLibrary() { return nullptr; }
    // What the model hands over when it commits its pending changes. Each
    // extraction change is (tooth number, state): 1 extracted, otherwise
    // restored. The tooth numbers of moved teeth ascend; withCrownAxes: the
    // crown axes follow the teeth.
    virtual void UpdateToothExtraction(int /*jaw*/, const int (* /*changes*/)[2], int /*count*/) {}
    virtual void UpdateAfterToothMove(int /*jaw*/, const int* /*teeth*/, int /*count*/, bool /*withCrownAxes*/) {}
    // The occlusal planes of the open case (overjet and overbite are measured in the lower one).
    virtual OcclusalPlane* GetOcclusalPlane() const { return nullptr; }
    // Whether the case's attachment collection (tooth data 3.0 or below) or
    // bracket collection (above) holds an item in that attachment slot of the
    // tooth slot; false without such a collection.
    virtual bool HasAttachmentAt(int /*toothSlot*/, int /*attachmentSlot*/) const { return false; }

    // ---- what planting a library tooth needs of the window and the program
    virtual std::string GetProgramFolder() const { return {}; }
    // The flat layer drawn over the scene.
    virtual vtkRenderer* GetOverlayRenderer() { return nullptr; }
    // The assembly the window picks teeth from takes a new tooth.
    virtual void AddToTeethAssembly(vtkProp3D* /*tooth*/) {}
    // The copy of the arch model the selected-tooth inset shows (null without one).
    virtual DentalArchAssembly* GetInsetArch() { return nullptr; }
};
