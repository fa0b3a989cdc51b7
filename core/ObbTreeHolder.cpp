/*
 * Remembers a mesh and builds its OBB tree on first request; taking another mesh drops the old
 * tree, so the two always match.
 */
#include "core/ObbTreeHolder.h"

#include <vtkOBBTree.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

ObbTreeHolder::~ObbTreeHolder() = default;

vtkOBBTree* ObbTreeHolder::GetTree() const {
    if (!ObbTree && ObbMesh) {
        ObbTree = vtkSmartPointer<vtkOBBTree>::New();
        ObbTree->SetDataSet(ObbMesh);
        ObbTree->BuildLocator();
    }
    return ObbTree;
}

void ObbTreeHolder::BuildTree(vtkPolyData* mesh) {
    ObbTree = nullptr;
    ObbMesh = mesh;
}
