#include "core/ObbTreeHolder.h"

#include <vtkOBBTree.h>
#include <vtkPolyData.h>

ObbTreeHolder::~ObbTreeHolder() {
    if (ObbTree != nullptr) ObbTree->Delete();
}

void ObbTreeHolder::BuildTree(vtkPolyData* mesh) {
    if (ObbTree != nullptr) {
        ObbTree->Delete();
        ObbTree = nullptr;
    }
    ObbMesh = mesh;
    if (mesh == nullptr) return;
    ObbTree = vtkOBBTree::New();
    ObbTree->SetDataSet(mesh);
    ObbTree->BuildLocator();
}
