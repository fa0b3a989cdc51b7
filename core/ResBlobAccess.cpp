#include "core/ResBlobAccess.h"

#include "core/ByteIO.h"
#include "core/CommonMethod.h"

#include <vtkImageData.h>
#include <vtkPolyData.h>

#include <cstdint>

namespace resblob {

std::vector<char> MeshFromStl(const std::string& path, std::string* error) {
    return CommonLoadStl(path.c_str(), error);
}

std::vector<char> ImageFromBmp(const std::string& path) { return CommonLoadBmp(path.c_str()); }

// The blob readers check counts and point ids against the bytes; an entry
// must in addition be exactly one blob, and an image must have pixels.
vtkSmartPointer<vtkPolyData> ToMesh(const char* data, std::size_t size) {
    if (size < 12) return nullptr;
    int offset = 0;
    const std::int64_t points = byteio::GetInt(data, offset);
    const std::int64_t triangles = byteio::GetInt(data, offset);
    const std::int64_t lines = byteio::GetInt(data, offset);
    if (12 + 12 * points + 12 * triangles + 8 * lines != static_cast<std::int64_t>(size)) return nullptr;
    return CommonMeshFromBlob(data, size);
}

vtkSmartPointer<vtkImageData> ToImage(const char* data, std::size_t size) {
    if (size < 32) return nullptr;
    int offset = 4;
    const std::int64_t pixels = byteio::GetInt(data, offset);
    if (pixels <= 0 || 32 + 3 * pixels != static_cast<std::int64_t>(size)) return nullptr;
    return CommonImageFromBlob(data, size);
}

}  // namespace resblob
