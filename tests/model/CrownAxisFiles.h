// Crown-axis files built in code for the tests.
#pragma once

#include "core/CommonMethod.h"
#include "model/DentalArchAssembly.h"

#include <vtkNew.h>
#include <vtkPolyData.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace fixtures {

inline void PutInt(std::string& bytes, std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }

// A crown-axis file for the teeth present: the given contours and indices,
// empty records elsewhere, then an empty marker block of `markerBytes`.
inline std::string AxisFile(DentalArchAssembly* arch, const std::map<int, std::pair<vtkPolyData*, int>>& axes,
                     std::int32_t markerBytes = 64000) {
    std::string bytes;
    vtkNew<vtkPolyData> empty;
    for (int slot = 0; slot <= 32; ++slot) {
        if (!arch->GetTooth(slot)) continue;
        const auto it = axes.find(slot);
        vtkPolyData* contour = it != axes.end() ? it->second.first : empty.Get();
        const int size = CommonMeshBlobSize(contour);
        PutInt(bytes, size);
        std::string blob(static_cast<std::size_t>(size), '\0');
        int offset = 0;
        CommonMeshToBlob(nullptr, blob.data(), offset, contour);
        bytes += blob;
        const int index = it != axes.end() ? it->second.second : -1;
        PutInt(bytes, index);
        PutInt(bytes, index);
    }
    PutInt(bytes, markerBytes);
    std::string block(64000, '\0');
    for (std::size_t i = 0; i < block.size(); i += 16) {
        const float empty3[3] = {-1e9f, -1e9f, -1e9f};
        const std::int32_t tag = -1;
        std::memcpy(&block[i], empty3, 12);
        std::memcpy(&block[i + 12], &tag, 4);
    }
    return bytes + block;
}

}  // namespace fixtures
