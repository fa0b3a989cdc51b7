/*
 * Gives the directions of two edges of the box round a tooth's first attachment. Both methods
 * bring the box up to date, subtract two corners and, for the upper slots 0 to 16, take the upper
 * jaw's own matrix out of the result.
 */
#include "treatment/ToothButtonCollection.h"

#include "treatment/BaseToothButton.h"

#include <vtkMatrix4x4.h>

namespace {

Vector3d Corner(const AttachmentBox& box, int i) {
    // Splits i into its three bits: corner 1 is (0, 0, 1) and corner 2 is (0, 1, 0).
    const Vector3f c = box.GetCorner(i / 4, (i / 2) % 2, i % 2);
    return Vector3d(c.x, c.y, c.z);
}

}  // namespace

Vector3d ToothButtonCollection::GetBoxHeightDirection(int slot) {
    if (slot < 0 || slot >= kSlots) return Vector3d(0, 0, 0);
    UpdateBox(slot);
    const AttachmentBox& box = Boxes[slot];
    Vector3d v = BaseToothButton::Unit(Corner(box, 1) - Corner(box, 0));
    double inverse[16];
    if (slot < 17 && UpperInverse(inverse)) {
        // The fourth component 0 keeps the matrix's translation out of a direction.
        const double in[4] = {v.x, v.y, v.z, 0.0};
        double out[4];
        vtkMatrix4x4::MultiplyPoint(inverse, in, out);
        v = Vector3d(out[0], out[1], out[2]);
    }
    return v;
}

Vector3d ToothButtonCollection::GetBoxWidthDirection(int slot) {
    if (slot < 0 || slot >= kSlots) return Vector3d(0, 0, 0);
    UpdateBox(slot);
    const AttachmentBox& box = Boxes[slot];
    if (slot >= 17) return BaseToothButton::Unit(Corner(box, 2) - Corner(box, 0));
    // On upper teeth the width runs from corner 2 to corner 0, opposite to the lower ones.
    Vector3d v = Corner(box, 0) - Corner(box, 2);
    double inverse[16];
    if (UpperInverse(inverse)) {
        const double in[4] = {v.x, v.y, v.z, 0.0};
        double out[4];
        vtkMatrix4x4::MultiplyPoint(inverse, in, out);
        v = Vector3d(out[0], out[1], out[2]);
    }
    return BaseToothButton::Unit(v);
}
