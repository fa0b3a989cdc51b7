// libFuzzer target for the BMP loader (built only with MALVORA_FUZZ): the
// file goes through the loader as `tres pack` takes it, and a loaded image
// blob must read back as an image.
#include "LoaderSeeds.h"

#include "core/CommonMethod.h"

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv,
                                 {{"5x3.bmp", fuzzseeds::SmallBmp(5, 3)}, {"1x1.bmp", fuzzseeds::SmallBmp(1, 1)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::ScratchFolder() + "/input.bmp";
    fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    // No blob is no bytes: the vector cannot hold a size without them.
    const std::vector<char> blob = CommonLoadBmp(path.c_str());
    const int blobSize = static_cast<int>(blob.size());
    if (blob.empty()) return 0;
    // Every pixel comes from at least one bit of the file.
    fuzzsupport::Require(static_cast<std::size_t>(blobSize) <= 32 + 3 * 8 * size, "a blob far larger than the file");
    auto image = CommonImageFromBlob(blob.data(), static_cast<std::size_t>(blobSize));
    fuzzsupport::Require(image != nullptr, "the loader made a blob its reader refuses");
    return 0;
}
