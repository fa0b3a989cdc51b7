/*
 * Answers nearest-point normal queries on a crown from a triangulated copy that is kept between
 * calls. NormalNearest compares the crown pointer and its shape time with those of the last build
 * and runs Build only when one of them differs, so repeated picks on one mesh cost a locator
 * search each. Surface, Normals and Locator belong together: the point id the locator finds is
 * used directly as the index of the normal.
 */
#include "treatment/CrownPointNormals.h"

#include "core/CommonMethod.h"

#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkPoints.h>
#include <vtkStaticPointLocator.h>

#include <algorithm>

CrownPointNormals::CrownPointNormals() = default;
CrownPointNormals::~CrownPointNormals() = default;

namespace {

// Colours painted on the crown change its point data, not its shape.
vtkMTimeType ShapeTime(vtkPolyData* crown) {
    vtkMTimeType t = 0;
    // The later of the two times counts, so moved points and changed triangles each lead to a
    // rebuild.
    if (crown->GetPoints()) t = std::max(t, crown->GetPoints()->GetMTime());
    if (crown->GetPolys()) t = std::max(t, crown->GetPolys()->GetMTime());
    return t;
}

}  // namespace

void CrownPointNormals::Build(vtkPolyData* crown) {
    Source = crown;
    SourceTime = crown ? ShapeTime(crown) : 0;
    // Dropped before the early return, so a crown without points makes the query report false
    // instead of answering from the previous mesh.
    Surface = nullptr;
    Locator = nullptr;
    Normals = nullptr;
    vtkSmartPointer<vtkPolyData> triangles = crown ? CommonTransformDataSet(nullptr, crown, 3, false) : nullptr;
    if (!triangles || triangles->GetNumberOfPoints() == 0) return;
    // One normal per mesh point: no splitting at sharp edges, the winding as it is.
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(triangles);
    normals->SplittingOff();
    normals->ConsistencyOff();
    normals->ComputePointNormalsOn();
    normals->ComputeCellNormalsOff();
    normals->Update();
    Surface = normals->GetOutput();
    // A bare pointer into Surface's point data, good only as long as Surface is held.
    Normals = Surface->GetPointData()->GetNormals();
    Locator = vtkSmartPointer<vtkStaticPointLocator>::New();
    Locator->SetDataSet(Surface);
    Locator->BuildLocator();
}

bool CrownPointNormals::NormalNearest(vtkPolyData* crown, const Vector3d& p, Vector3d& normal) {
    if (crown != Source || !crown || ShapeTime(crown) != SourceTime) Build(crown);
    if (!Surface || !Normals || !Locator) return false;
    const double at[3] = {p.x, p.y, p.z};
    const vtkIdType id = Locator->FindClosestPoint(at);
    if (id < 0) return false;
    double n[3];
    Normals->GetTuple(id, n);
    normal.Set(n[0], n[1], n[2]);
    normal.Normalize();
    return true;
}
