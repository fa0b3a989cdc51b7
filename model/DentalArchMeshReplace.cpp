// Replacing the selected tooth's crown mesh from an STL file (a maintenance
// command): the tooth data file's mesh, the tooth's picking structures, its
// collision adaptor and its collision state all take the new mesh.
#include "collision/CollToothType.h"
#include "model/CollidableTooth.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothMeshPolyData.h"

#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSTLReader.h>

#include <filesystem>
#include <system_error>

namespace {

// The file's triangles, or false when the file cannot be read as STL.
bool ReadStl(const std::string& path, vtkPolyData* out) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    vtkPolyData* read = reader->GetOutput();
    if (reader->GetErrorCode() != 0 || !read || read->GetNumberOfPoints() == 0 || read->GetNumberOfPolys() == 0)
        return false;
    out->DeepCopy(read);
    return true;
}

}  // namespace

bool DentalArchAssembly::ReplaceToothMesh(const std::string& stlPath) {
    ToothActor* tooth = LabelTooth;
    vtkPolyData* mesh = tooth ? tooth->GetMesh() : nullptr;
    if (!mesh) return false;
    vtkNew<vtkPolyData> read;
    if (!ReadStl(stlPath, read)) return false;

    // The tooth's mesh is the tooth data file's mesh of its slot: replace its
    // content in place, so the file, the mapper and every holder see it.
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(read);
    normals->SetFeatureAngle(30.0);
    normals->SplittingOff();  // the crown keeps its own topology, as at case open
    normals->Update();
    mesh->DeepCopy(normals->GetOutput());
    AddWhiteRgbScalars(mesh);

    // Links, cell locator and OBB tree over the new cells.
    tooth->SetMesh(mesh);
    if (CollidableTooth* adaptor = tooth->GetCollidable()) {
        adaptor->SetMesh(mesh);
        adaptor->BuildLocalMesh();
    }
    if (CollToothType* state = tooth->GetCollToothType()) {
        // Buffers and per-point marks for the new points; the tooth's pairs
        // are compared again at the next detection.
        state->rebuildAll();
        state->resetPose();
    }
    return true;
}
