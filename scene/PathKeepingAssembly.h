// An assembly that keeps its paths while its parts and their matrices stay
// as they were. VTK's assembly builds its paths anew whenever a part's time
// is newer than the paths, and every draw pokes each part's matrix in and
// out again (a change of time, not of place), so a small assembly drawn in
// several passes built its paths at every pass. Paths kept are those a new
// build would make: the same parts, in the same tree, with the same matrices.
#pragma once

#include "core/VtkTypeUnderBaseName.h"

#include <vtkAssembly.h>

#include <array>
#include <vector>

class PathKeepingAssembly : public vtkAssembly {
public:
    static PathKeepingAssembly* New();
    vtkTypeMacroUnderBaseName(PathKeepingAssembly, vtkAssembly);

protected:
    PathKeepingAssembly();
    ~PathKeepingAssembly() override;

    void UpdatePaths() override;

private:
    PathKeepingAssembly(const PathKeepingAssembly&) = delete;
    void operator=(const PathKeepingAssembly&) = delete;

    // One entry a prop of the tree, depth first as the paths are built: the
    // prop, its matrix and how many parts it has.
    struct Entry {
        const void* prop;
        std::array<double, 16> matrix;
        int parts;
        bool operator==(const Entry&) const = default;
    };
    static void Collect(vtkProp3D* prop, std::vector<Entry>& out);

    std::vector<Entry> Built;  // the tree the paths were last built from
    std::vector<Entry> Now;    // the tree as it is; kept to spare its allocation
};
