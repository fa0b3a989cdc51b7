// The picking side of anything drawn from a mesh (tooth, root, jaw bone): an
// OBB tree over the mesh in mesh coordinates, and the owner's present
// placement, so that a pick or projection can be brought into mesh
// coordinates and back.
#pragma once

#include <vtkSmartPointer.h>

class vtkOBBTree;
class vtkPolyData;
class vtkTransform;

class ObbTreeHolder {
public:
    ObbTreeHolder() = default;
    virtual ~ObbTreeHolder();

    // Copies the owner's present placement (mesh to scene) into target; the
    // holder alone has no placement and leaves target as it is.
    virtual void CopyWorldTransform(vtkTransform* target) { (void)target; }

    // Takes the mesh (which stays the caller's) for the tree; a null mesh
    // releases the tree. The tree itself is built on the first GetTree: most
    // teeth of a case are never picked, and building every tree made opening
    // a case slow.
    void BuildTree(vtkPolyData* mesh);
    // Null without a mesh. Build it (on the UI thread) before handing the
    // holder to other threads.
    vtkOBBTree* GetTree() const;
    vtkPolyData* GetMesh() const { return ObbMesh; }

protected:
    mutable vtkSmartPointer<vtkOBBTree> ObbTree;  // built on first use
    vtkPolyData* ObbMesh = nullptr;               // not owned

private:
    ObbTreeHolder(const ObbTreeHolder&) = delete;
    ObbTreeHolder& operator=(const ObbTreeHolder&) = delete;
};
