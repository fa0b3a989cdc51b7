// Small valid STL and BMP files for the loader fuzz targets, written the way
// the resource tool extracts them (VTK's STL and BMP writers).
#pragma once

#include "support/FuzzSupport.h"

#include <vtkBMPWriter.h>
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>

#include <string>

namespace fuzzseeds {

// The mesh goes through seed.stl in the scratch folder and comes back as bytes. Both formats use
// that one name, so a later call writes over the file and only the returned string lasts.
inline std::string TetrahedronStl(bool binary) {
    vtkNew<vtkPoints> pts;
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const double* p : corners) pts->InsertNextPoint(p);
    vtkNew<vtkCellArray> tris;
    // Each face runs counter-clockwise seen from outside, so its normal points outwards: 0, 2, 1
    // gives (0,1,0) x (1,0,0) = (0,0,-1), away from the corner at z = 1.
    const vtkIdType faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    for (const auto& f : faces) tris->InsertNextCell(3, f);
    vtkNew<vtkPolyData> mesh;
    mesh->SetPoints(pts);
    mesh->SetPolys(tris);
    const std::string path = fuzzsupport::ScratchFolder() + "/seed.stl";
    vtkNew<vtkSTLWriter> writer;
    if (binary) writer->SetFileTypeToBinary();
    else writer->SetFileTypeToASCII();
    writer->SetInputData(mesh);
    writer->SetFileName(path.c_str());
    writer->Write();
    return fuzzsupport::ReadBytes(path);
}

// BMP rows are padded to a multiple of 4 bytes, so a width of 5 gives 15 bytes of pixels stored as
// 16.
inline std::string SmallBmp(int width, int height) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(width, height, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* px = static_cast<unsigned char*>(image->GetScalarPointer());
    // The cast wraps at 256: 6 * 37 = 222, then 7 * 37 = 259 becomes 3.
    for (int i = 0; i < 3 * width * height; ++i) px[i] = static_cast<unsigned char>(i * 37);
    const std::string path = fuzzsupport::ScratchFolder() + "/seed.bmp";
    vtkNew<vtkBMPWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();
    return fuzzsupport::ReadBytes(path);
}

}  // namespace fuzzseeds
