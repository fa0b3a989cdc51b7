/*
 * Gives one root its mesh, its placement and its release, and lets the assembly release all its
 * roots at the end. The mapper is tied to Mesh once in the constructor, so loading and building
 * copy into that object and never replace it. A bound tooth takes precedence over the jaw when the
 * root is placed.
 */
#include "model/ToothRoot.h"

#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/NurbsCurve.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <algorithm>

vtkStandardNewMacro(ToothRoot);

ToothRoot::ToothRoot() {
    Mapper->SetInputData(Mesh);
    SetMapper(Mapper);
    GetProperty()->SetColor(1.0, 1.0, 1.0);
    for (Vector3d& p : ConstructionPoints) p.Set(0.0, 0.0, 0.0);
}

ToothRoot::~ToothRoot() { BuildTree(nullptr); }

void ToothRoot::SetMesh(vtkPolyData* mesh) {
    if (!mesh) return;
    // The normals filter splits points along edges sharper than the feature angle, so Mesh can
    // have more points than the input.
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(mesh);
    normals->SetFeatureAngle(70.0);
    normals->Update();
    Mesh->DeepCopy(normals->GetOutput());
    BuildTree(Mesh->GetNumberOfPoints() > 0 ? Mesh.Get() : nullptr);
}

void ToothRoot::CopyMeshFrom(ToothRoot* other) {
    if (other) SetMesh(other->GetMesh());
}

void ToothRoot::LoadStl(const std::string& path) {
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    Mesh->DeepCopy(reader->GetOutput());
}

void ToothRoot::UpdateTransform(int slot, DentalArchAssembly* arch) {
    if (Tooth) {
        vtkNew<vtkTransform> world;
        Tooth->GetWorldTransform(world, false);
        SetUserTransform(world);
        return;
    }
    if (!arch) return;
    JawAssembly* jaw = slot <= 16 ? arch->UpperJaw : arch->LowerJaw;
    // The actor keeps a reference to the jaw's motion object itself, so later changes of that
    // motion move the root without another call.
    if (jaw) SetUserTransform(jaw->GetMotion());
}

int ToothRoot::GetBlobSize() const {
    const vtkIdType parts = Mesh->GetNumberOfPoints() + Mesh->GetNumberOfPolys() + Mesh->GetNumberOfLines();
    // A mesh of 100 points, 196 triangles and no lines gives 48 + 12 x 296 = 3600.
    return static_cast<int>(48 + 12 * parts);
}

vtkSmartPointer<vtkPolyData> ToothRoot::CopyMesh() const {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    if (Mesh->GetPoints()) CommonCopyFloatPoints(Mesh, nullptr, points);
    copy->SetPoints(points);
    vtkNew<vtkCellArray> polys;
    if (Mesh->GetPolys()) polys->DeepCopy(Mesh->GetPolys());
    copy->SetPolys(polys);
    return copy;
}

void ToothRoot::ReleaseParts() {
    for (auto& section : Sections) section.reset();
    BuildTree(nullptr);
    Mesh->Initialize();
    // The renderer gives up its reference here, so the caller must hold one of its own, as Roots
    // does. Clearing Renderer makes a second call harmless.
    if (Renderer) Renderer->RemoveActor(this);
    Renderer = nullptr;
}

void ToothRoot::AddToRenderer(vtkRenderer* renderer) {
    Renderer = renderer;
    if (renderer) renderer->AddActor(this);
}

void ToothRoot::CopyWorldTransform(vtkTransform* target) {
    if (!target) return;
    if (Tooth) {
        Tooth->GetWorldTransform(target, false);
    } else if (vtkLinearTransform* placement = GetUserTransform()) {
        target->SetMatrix(placement->GetMatrix());
    }
}

// A crown of 7.5 gives 2.5; heights of 7 and less give 3, and 8 and more give 2.
double ToothRoot::ApexMargin(double crownHeight) { return std::clamp(10.0 - crownHeight, 2.0, 3.0); }

vtkStandardNewMacro(ToothRootAssembly);

ToothRootAssembly::ToothRootAssembly() = default;

ToothRootAssembly::~ToothRootAssembly() {
    for (auto& root : Roots) root->ReleaseParts();
}
