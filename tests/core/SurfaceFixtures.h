// A sphere surface placed by a translation, for the projection tests.
#pragma once

#include "core/ObbTreeHolder.h"

#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

// Keeps the mesh centred on the origin, where the tree is built, and applies shift through
// CopyWorldTransform: a sphere of radius 2 placed at (10, 5, -3) has its top at z = -1 in the
// world but at z = 2 in the mesh.
class PlacedSphere : public ObbTreeHolder {
public:
    PlacedSphere(double radius, double tx, double ty, double tz) : shift{tx, ty, tz} {
        vtkNew<vtkSphereSource> source;
        source->SetRadius(radius);
        source->SetThetaResolution(48);
        source->SetPhiResolution(48);
        source->Update();
        mesh = source->GetOutput();
        BuildTree(mesh);
    }
    void CopyWorldTransform(vtkTransform* target) override {
        target->Identity();
        target->Translate(shift);
        target->Update();
    }
    double shift[3];
    vtkSmartPointer<vtkPolyData> mesh;
};
