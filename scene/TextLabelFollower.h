// A 3-D text label that always faces the camera: a follower drawing vector
// text, placed at its anchor point (not at its position). The facing turn is
// built from the camera and made about the translation of the label's user
// matrix, so a label inside a moved assembly turns about its own place.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkFollower.h>
#include <vtkNew.h>

class vtkPolyDataMapper;
class vtkVectorText;

class TextLabelFollower : public vtkFollower {
public:
    static TextLabelFollower* New();
    vtkTypeMacroUnderBaseName(TextLabelFollower, vtkFollower);

    void SetText(const char* text);
    const char* GetText() const;
    void SetAnchorPoint(const Vector3d& p) {
        AnchorPoint = p;
        Modified();
    }
    void SetAnchorPointXyz(float x, float y, float z) { SetAnchorPoint(Vector3d(x, y, z)); }
    const Vector3d& GetAnchorPoint() const { return AnchorPoint; }

    // The label's placement: user matrix, origin, scale and orientation, the
    // turn towards the camera, then the move to origin + anchor point.
    void GetMatrix(vtkMatrix4x4* result) override;
    vtkMatrix4x4* GetMatrix() override { return vtkFollower::GetMatrix(); }
    void GetMatrix(double result[16]) override { vtkFollower::GetMatrix(result); }
    void ComputeMatrix() override;
    // An assembly draws its parts through matrices poked in for the draw.
    void PokeMatrix(vtkMatrix4x4* matrix) override;

protected:
    TextLabelFollower();
    ~TextLabelFollower() override;

private:
    TextLabelFollower(const TextLabelFollower&) = delete;
    void operator=(const TextLabelFollower&) = delete;

    vtkNew<vtkPolyDataMapper> Mapper;
    vtkNew<vtkVectorText> Text;
    Vector3d AnchorPoint{0.0, 0.0, 0.0};
    bool Poked = false;  // a matrix is poked in for an assembly's draw
};
