// The depth labels of collision detection: one camera-facing text label per
// reported tooth pair at its contact point, showing the depth with two
// decimals, red for a collision (depth above 0) and blue for a gap or touch.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"
#include "scene/PathKeepingAssembly.h"

#include <vtkSmartPointer.h>

#include <string>
#include <vector>

class TextLabelFollower;
class vtkCamera;

class CollDisplayAssembly : public PathKeepingAssembly {
public:
    static CollDisplayAssembly* New();
    vtkTypeMacroUnderBaseName(CollDisplayAssembly, PathKeepingAssembly);

    // Adds a label five units from the point towards the viewer. The text is
    // read as a number; its absolute value is shown with "%0.2f".
    void AddDepthLabel(const std::string& text, const Vector3d& point, vtkCamera* camera);
    // Removes every label; marks the assembly modified. The labels are kept
    // aside for the next ones added (a move redoes them all), which take the
    // one of their own text where there is one.
    void RemoveAllParts();
    // Lays the labels out for reading from the camera: each beside its point,
    // above, below or to a side, where it covers no earlier label. Several
    // contacts round one tooth lie within a few millimetres.
    void SpreadLabels(vtkCamera* camera);

protected:
    CollDisplayAssembly();
    ~CollDisplayAssembly() override;

private:
    CollDisplayAssembly(const CollDisplayAssembly&) = delete;
    void operator=(const CollDisplayAssembly&) = delete;

    // A kept label showing text, else any kept one, else a new one.
    vtkSmartPointer<TextLabelFollower> TakeLabel(const char* text);

    std::vector<vtkSmartPointer<TextLabelFollower>> Kept;
};
