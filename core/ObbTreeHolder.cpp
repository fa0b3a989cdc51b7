#include "core/ObbTreeHolder.h"

#include <vtkOBBTree.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

ObbTreeHolder::~ObbTreeHolder() = default;

vtkOBBTree* ObbTreeHolder::GetTree() const { return ObbTree; }

void ObbTreeHolder::BuildTree(vtkPolyData* mesh) {
    ObbTree = nullptr;
    ObbMesh = mesh;
    if (mesh == nullptr) return;
    ObbTree = vtkSmartPointer<vtkOBBTree>::New();
    ObbTree->SetDataSet(mesh);
    ObbTree->BuildLocator();
}
