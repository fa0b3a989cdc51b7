#include "core/ResBlobAccess.h"

#include "core/ByteIO.h"
#include "core/CommonMethod.h"

#include <vtkImageData.h>
#include <vtkPolyData.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

std::vector<char> TakeBlob(char* blob, int size) {
    std::unique_ptr<char[]> owned(blob);
    if (!blob || size <= 0) return {};
    return std::vector<char>(blob, blob + size);
}

}  // namespace

namespace resblob {

std::vector<char> MeshFromStl(const std::string& path) {
    int size = 0;
    char* blob = CommonLoadStl(path.c_str(), size);
    return TakeBlob(blob, size);
}

std::vector<char> ImageFromBmp(const std::string& path) {
    int size = 0;
    char* blob = CommonLoadBmp(path.c_str(), size);
    return TakeBlob(blob, size);
}

vtkPolyData* ToMesh(const char* data, std::size_t size) {
    // Counts, length and every point index are checked before VTK sees them.
    if (size < 12) return nullptr;
    int offset = 0;
    const std::int64_t points = byteio::GetInt(data, offset);
    const std::int64_t triangles = byteio::GetInt(data, offset);
    const std::int64_t lines = byteio::GetInt(data, offset);
    if (points < 0 || triangles < 0 || lines < 0 ||
        12 + 12 * points + 12 * triangles + 8 * lines != static_cast<std::int64_t>(size))
        return nullptr;
    offset = static_cast<int>(12 + 12 * points);
    for (std::int64_t i = 0; i < 3 * triangles + 2 * lines; ++i) {
        const std::int32_t id = byteio::GetInt(data, offset);
        if (id < 0 || id >= points) return nullptr;
    }
    return CommonMeshFromBlob(data);
}

vtkImageData* ToImage(const char* data, std::size_t size) {
    if (size < 32) return nullptr;
    int offset = 0;
    const std::int64_t components = byteio::GetInt(data, offset);
    const std::int64_t pixels = byteio::GetInt(data, offset);
    std::int64_t count = 1;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t d = byteio::GetInt(data, offset);
        if (d < 1 || d > 65536) return nullptr;
        count *= d;
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(byteio::GetFloat(data, offset))) return nullptr;
    // Each pixel holds three bytes, set as a tuple of three components.
    if (components != 3 || pixels != count || 32 + 3 * pixels != static_cast<std::int64_t>(size))
        return nullptr;
    return CommonImageFromBlob(data);
}

}  // namespace resblob
