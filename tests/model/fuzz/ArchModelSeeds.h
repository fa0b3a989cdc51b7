// A small case for the model fuzz targets: two small crowns under the
// sample case's header, built into an arch model as opening a case does.
#pragma once

#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "support/FuzzSupport.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <memory>
#include <string>

namespace fuzzseeds {

// A closed tetrahedron crown of about 2 mm at x, with a plain frame.
inline vtkSmartPointer<ToothMeshPolyData> SmallCrown(double x) {
    auto mesh = vtkSmartPointer<ToothMeshPolyData>::New();
    vtkNew<vtkPoints> pts;
    pts->SetDataTypeToFloat();
    pts->InsertNextPoint(x, 0, 0);
    pts->InsertNextPoint(x + 2, 0, 0);
    pts->InsertNextPoint(x, 2, 0);
    pts->InsertNextPoint(x + 0.5, 0.5, 2);
    vtkNew<vtkCellArray> tris;
    const vtkIdType cells[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    for (const auto& c : cells) tris->InsertNextCell(3, c);
    mesh->SetPoints(pts);
    mesh->SetPolys(tris);
    AddWhiteRgbScalars(mesh);
    mesh->Frame->SetFrame(Vector3d(x + 0.5, 0.5, 0.5), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    return mesh;
}

// A case of two small crowns, one in each jaw, with the sample's header.
inline std::unique_ptr<ToothDataFile> SmallCase() {
    std::string error;
    std::unique_ptr<ToothDataFile> file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
    if (!file) std::abort();
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) file->SetToothMesh(slot, nullptr);
    file->SetToothMesh(8, SmallCrown(0));
    file->SetToothMesh(25, SmallCrown(5));
    return file;
}

// A frame read from a file must be usable: finite, with axes of length.
inline bool SoundFrame(const ToothLocalFrame* f) {
    for (const Vector3d& v : {f->HomePoint, f->XVector, f->YVector, f->ZVector})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    for (const Vector3d& v : {f->XVector, f->YVector, f->ZVector})
        if (v.x == 0 && v.y == 0 && v.z == 0) return false;
    return true;
}

// The byte forms of every frame of the model, to see whether a read changed
// any of them.
inline std::string FrameState(DentalArchAssembly* arch) {
    std::string out;
    auto add = [&out](ToothLocalFrame* f) {
        char b[ToothLocalFrame::kByteSize];
        int p = 0;
        f->WriteBytes(b, p);
        out.append(b, sizeof b);
    };
    for (JawAssembly* jaw : {arch->UpperJaw, arch->LowerJaw})
        if (jaw) add(jaw->GetFrame());
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot)
        if (ToothActor* t = arch->GetTooth(slot))
            for (int k = 0; k < 3; ++k) add(t->GetFrame(k));
    return out;
}

}  // namespace fuzzseeds
