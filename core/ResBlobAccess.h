// The entry data of the resource package: mesh and image blobs made from
// STL and BMP files and turned back into VTK objects, with every count of a
// blob checked against its bytes.
#pragma once

#include <vtkSmartPointer.h>

#include <cstddef>
#include <string>
#include <vector>

class vtkImageData;
class vtkPolyData;

namespace resblob {

// The mesh blob of an STL file (an empty mesh when the file cannot be read).
// A damaged file gives the empty mesh too, with the reason in *error.
std::vector<char> MeshFromStl(const std::string& path, std::string* error = nullptr);
// The image blob of a BMP file; empty for an empty or unreadable image.
std::vector<char> ImageFromBmp(const std::string& path);

// New objects, or null when the bytes are not exactly one sound blob of that
// kind.
vtkSmartPointer<vtkPolyData> ToMesh(const char* data, std::size_t size);
vtkSmartPointer<vtkImageData> ToImage(const char* data, std::size_t size);

}  // namespace resblob
