// libFuzzer target for the STL loader (built only with MALVORA_FUZZ): the
// file goes through the loader as `tres pack` takes it, and a loaded mesh
// blob must read back as a mesh of finite points.
#include "LoaderSeeds.h"

#include "core/CommonMethod.h"

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv,
                                 {{"tetra-binary.stl", fuzzseeds::TetrahedronStl(true)},
                                  {"tetra-ascii.stl", fuzzseeds::TetrahedronStl(false)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::ScratchFolder() + "/input.stl";
    fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    // No blob is no bytes: the vector cannot hold a size without them.
    const std::vector<char> blob = CommonLoadStl(path.c_str());
    const int blobSize = static_cast<int>(blob.size());
    if (blob.empty()) return 0;
    fuzzsupport::Require(blobSize >= 12, "a blob shorter than its counts");
    auto mesh = CommonMeshFromBlob(blob.data(), static_cast<std::size_t>(blobSize));
    fuzzsupport::Require(mesh != nullptr, "the loader made a blob its reader refuses");
    // Each triangle of the file holds three points: a mesh cannot outgrow it.
    fuzzsupport::Require(static_cast<std::size_t>(blobSize) <= 12 + 2 * size, "a blob far larger than the file");
    if (vtkPoints* pts = mesh->GetPoints())
        for (vtkIdType i = 0; i < pts->GetNumberOfPoints(); ++i) {
            double p[3];
            pts->GetPoint(i, p);
            fuzzsupport::Require(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]),
                                 "a loaded point is not finite");
        }
    return 0;
}
