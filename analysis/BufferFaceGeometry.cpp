/*
 * Builds one mesh that shows a collision buffer's top face together with the tooth's stored
 * neighbour search. The face is carried through a chain of frames into the scene, while the search
 * points are drawn as the record holds them. The record must therefore have been searched already
 * for the lines and balls to mean anything.
 */
#include "analysis/BufferFaceGeometry.h"

#include "collision/CollBufferType.h"
#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "collision/CollidableMesh.h"
#include "collision/ToothQuad.h"

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>

#include <utility>

namespace {

// Which side of the neighbour search looks toward the next and the previous
// tooth: a tooth faces its higher-numbered neighbour on side 0.
constexpr int kTowardNext = 0;
constexpr int kTowardPrevious = 1;

}  // namespace

vtkSmartPointer<vtkPolyData> BufferFaceGeometry(const CollToothType& record, int buffer, bool hasNext,
                                                bool hasPrevious) {
    const CollBufferType* faceBuffer = record.getBuffer(buffer);  // null beyond the tooth's directions
    // A dirty box marks a buffer that is not built, whose face must not be drawn.
    if (!faceBuffer || faceBuffer->getBBox().isDirty()) return nullptr;

    // From the buffer's space to where the scene draws the tooth, the way the
    // neighbour search carries its crossing point.
    ToothQuad face = faceBuffer->getTopQuad();
    // The order matters: out of the buffer's projection, through the collidable's frame, then back
    // through the inverse of the mesh frame. Teeth numbered below 17 also follow their arch's jaw
    // frame; without an arch that last step is left out.
    face.Transform(record.getInverseProjectionFrame(buffer));
    face.Transform(record.getCollidableFrame());
    face.Transform(record.getMeshFrame().inverse());
    const CollidableMesh* tooth = record.getCollidable();
    if (record.getToothId() < 17 && tooth && tooth->GetArch()) face.Transform(tooth->GetArch()->getJawFrame());

    vtkNew<vtkPoints> points;
    for (int i = 0; i < 4; ++i) {
        const Vector3d& c = face.GetCorner(i);
        points->InsertNextPoint(c.x, c.y, c.z);
    }
    vtkNew<vtkCellArray> triangles;
    // Corners run around the face, so the two triangles share the diagonal 0-2; the outline
    // repeats corner 0 to close itself.
    const vtkIdType first[3] = {0, 1, 2}, second[3] = {0, 2, 3};
    triangles->InsertNextCell(3, first);
    triangles->InsertNextCell(3, second);
    vtkNew<vtkCellArray> lines;
    const vtkIdType outline[5] = {0, 1, 2, 3, 0};
    lines->InsertNextCell(5, outline);

    const std::pair<bool, int> sides[2] = {{hasNext, kTowardNext}, {hasPrevious, kTowardPrevious}};
    for (const auto& [exists, side] : sides) {
        if (!exists) continue;
        const Vector3d& from = record.getSidePoint(side, 0);
        const Vector3d& to = record.getSidePoint(side, 1);
        // Braced initialisers run left to right, so the ids follow the points. With both
        // neighbours the corners are 0-3, the next tooth's line is 4-5 and the previous one's 6-7.
        const vtkIdType segment[2] = {points->InsertNextPoint(from.x, from.y, from.z),
                                      points->InsertNextPoint(to.x, to.y, to.z)};
        lines->InsertNextCell(2, segment);
    }
    vtkNew<vtkPolyData> faceMesh;
    faceMesh->SetPoints(points);
    faceMesh->SetPolys(triangles);
    faceMesh->SetLines(lines);

    vtkNew<vtkAppendPolyData> append;
    append->AddInputData(faceMesh);
    for (const auto& [exists, side] : sides) {
        if (!exists) continue;
        const Vector3d& hit = record.getSidePoint(side, 2);
        vtkNew<vtkSphereSource> ball;
        ball->SetRadius(0.5);
        ball->SetThetaResolution(100);
        ball->SetCenter(hit.x, hit.y, hit.z);
        // The append filter receives the ball's data, not a pipeline connection, so the ball has
        // to be computed here. The data outlives its source.
        ball->Update();
        append->AddInputData(ball->GetOutput());
    }
    append->Update();
    vtkSmartPointer<vtkPolyData> out = vtkSmartPointer<vtkPolyData>::New();
    out->ShallowCopy(append->GetOutput());
    return out;
}
