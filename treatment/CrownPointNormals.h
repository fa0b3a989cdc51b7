// Smooth point normals of a crown mesh and a locator of its points, made
// once per crown and kept while the mesh stays as it was: placing a bracket
// asks for the normal at the mesh point nearest the pick.
#pragma once

#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>
#include <vtkType.h>

class vtkDataArray;
class vtkPolyData;
class vtkStaticPointLocator;

class CrownPointNormals {
public:
    CrownPointNormals();
    ~CrownPointNormals();
    // The unit normal at the crown point nearest to p (mesh coordinates);
    // false when the crown has no points.
    bool NormalNearest(vtkPolyData* crown, const Vector3d& p, Vector3d& normal);

private:
    void Build(vtkPolyData* crown);

    vtkPolyData* Source = nullptr;  // not owned: only compared
    vtkMTimeType SourceTime = 0;
    vtkSmartPointer<vtkPolyData> Surface;
    vtkSmartPointer<vtkStaticPointLocator> Locator;
    vtkDataArray* Normals = nullptr;  // Surface's
};
