// Small STL and BMP files for tests that pack, list or load resource files.
#pragma once

#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>

#include <filesystem>

namespace testsupport {

// A sphere with `resolution` segments each way, as an STL file.
inline void WriteSphereStl(const std::filesystem::path& path, int resolution) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(resolution);
    sphere->SetPhiResolution(resolution);
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->Write();
}

// A w x h RGB image whose pixel bytes depend on the seed.
inline void WriteBmp(const std::filesystem::path& path, int w, int h, int seed) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(w, h, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    for (int i = 0; i < w * h * 3; ++i) p[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    vtkNew<vtkBMPWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();
}

}  // namespace testsupport
