/*
 * Flattens the assembly tree into a list of props, matrices and part counts and compares it with
 * the list of the last build, so that only a real difference reaches the superclass's rebuild.
 */
#include "scene/PathKeepingAssembly.h"

#include <vtkAssemblyPaths.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>

#include <algorithm>

vtkStandardNewMacro(PathKeepingAssembly);

PathKeepingAssembly::PathKeepingAssembly() = default;

PathKeepingAssembly::~PathKeepingAssembly() = default;

void PathKeepingAssembly::Collect(vtkProp3D* prop, std::vector<Entry>& out) {
    Entry entry{prop, {}, 0};
    const double* m = prop->GetMatrix()->GetData();
    std::copy(m, m + 16, entry.matrix.begin());
    auto* assembly = vtkAssembly::SafeDownCast(prop);
    vtkProp3DCollection* parts = assembly ? assembly->GetParts() : nullptr;
    // The count tells apart trees that list the same props: a root holding two leaves gives 2, 0,
    // 0, a chain of three gives 1, 1, 0.
    entry.parts = parts ? parts->GetNumberOfItems() : 0;
    out.push_back(entry);
    if (!parts) return;
    vtkCollectionSimpleIterator it;
    parts->InitTraversal(it);
    while (vtkProp3D* part = parts->GetNextProp3D(it)) Collect(part, out);
}

void PathKeepingAssembly::UpdatePaths() {
    // Nothing newer than the paths: the superclass would keep them too.
    // (The paths' own time is their props' times, which the pokes change.)
    if (GetMTime() <= PathTime && !(Paths && Paths->GetMTime() > PathTime)) return;
    Now.clear();
    Collect(this, Now);
    if (Paths && Now == Built) {
        // Stamped so that the next call can return early, without collecting.
        PathTime.Modified();
        return;
    }
    Superclass::UpdatePaths();
    std::swap(Built, Now);
}
