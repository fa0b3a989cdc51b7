/*
 * Builds the placement matrix of a text label so that the text faces the camera. Text flows from
 * the vector text source through the mapper to the follower, while GetMatrix composes the
 * placement and ComputeMatrix stores it for drawing. During an assembly's draw, PokeMatrix
 * switches GetMatrix to the matrix handed in, so the placement is not applied twice.
 */
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPolyDataMapper.h>
#include <vtkShaderProperty.h>
#include <vtkTransform.h>
#include <vtkVectorText.h>

vtkStandardNewMacro(TextLabelFollower);

TextLabelFollower::TextLabelFollower() {
    Text->SetText("");
    Mapper->SetInputConnection(Text->GetOutputPort());
    SetMapper(Mapper);
    // The follower draws through its device actor, which is not handed the
    // shader property: share it, so that shader changes reach the text.
    Device->SetShaderProperty(GetShaderProperty());
}

TextLabelFollower::~TextLabelFollower() = default;

// A null text becomes an empty one.
void TextLabelFollower::SetText(const char* text) { Text->SetText(text ? text : ""); }

const char* TextLabelFollower::GetText() const { return Text->GetText(); }

void TextLabelFollower::ComputeMatrix() {
    // The renderer reads the prop's matrix: keep it on this label's rule.
    GetMatrix(Matrix);
    // The matrix is rebuilt without a check for changes, because a camera move alone alters it.
    MatrixMTime.Modified();
}

void TextLabelFollower::PokeMatrix(vtkMatrix4x4* matrix) {
    // A null matrix ends the poked state, and GetMatrix composes the placement again.
    Poked = matrix != nullptr;
    vtkFollower::PokeMatrix(matrix);
}

void TextLabelFollower::GetMatrix(vtkMatrix4x4* result) {
    if (!result) return;
    // Drawn as a part of an assembly: the matrix poked in for the draw is the
    // path's, which already holds this label's own placement.
    if (Poked && UserMatrix) {
        result->DeepCopy(UserMatrix);
        return;
    }
    // Transform is a shared member: Push saves its state, and the Pop at the end restores it once
    // the result is copied.
    Transform->Push();
    double orientation[3];
    GetOrientation(orientation);
    Transform->Identity();
    // With post-multiplication the steps below act on the text in the order they are written.
    Transform->PostMultiply();
    if (!UserMatrix) {
        vtkNew<vtkMatrix4x4> identity;
        // The turn below reads the user matrix's translation, so a label without one is given an
        // identity matrix and keeps it.
        SetUserMatrix(identity);
    }
    Transform->Concatenate(UserMatrix);
    Transform->Translate(-Origin[0], -Origin[1], -Origin[2]);
    Transform->Scale(Scale);
    Transform->RotateY(orientation[1]);
    Transform->RotateX(orientation[0]);
    Transform->RotateZ(orientation[2]);

    if (Camera) {
        double rz[3], a[3], b[3], c[3];
        double* dop = Camera->GetDirectionOfProjection();
        if (Camera->GetParallelProjection()) {
            // In a parallel view every label faces straight back along the projection; in
            // perspective each faces the camera from its own anchor point.
            for (int i = 0; i < 3; ++i) rz[i] = -dop[i];
        } else {
            const double* position = Camera->GetPosition();
            const double anchor[3] = {AnchorPoint.x, AnchorPoint.y, AnchorPoint.z};
            for (int i = 0; i < 3; ++i) rz[i] = position[i] - anchor[i];
            vtkMath::Normalize(rz);
        }
        double* up = Camera->GetViewUp();
        // Looking along (0, 0, -1) with up (0, 1, 0), a is (1, 0, 0), b is (0, 1, 0) and c is (1,
        // 0, 0), so the turn is the identity. The second cross product makes c perpendicular to
        // both b and rz even when rz is not opposite to dop.
        vtkMath::Cross(dop, up, a);
        vtkMath::Normalize(a);
        vtkMath::Cross(rz, a, b);
        vtkMath::Normalize(b);
        vtkMath::Cross(b, rz, c);
        vtkNew<vtkMatrix4x4> turn;
        for (int i = 0; i < 3; ++i) {
            turn->SetElement(i, 0, c[i]);
            turn->SetElement(i, 1, b[i]);
            turn->SetElement(i, 2, rz[i]);
        }
        const double tx = UserMatrix->GetElement(0, 3);
        const double ty = UserMatrix->GetElement(1, 3);
        const double tz = UserMatrix->GetElement(2, 3);
        // Moving the user matrix's translation to zero and back makes the turn leave that point in
        // place.
        Transform->Translate(-tx, -ty, -tz);
        Transform->Concatenate(turn);
        Transform->Translate(tx, ty, tz);
    }
    Transform->Translate(Origin[0] + AnchorPoint.x, Origin[1] + AnchorPoint.y, Origin[2] + AnchorPoint.z);
    result->DeepCopy(Transform->GetMatrix());
    Transform->Pop();
}
